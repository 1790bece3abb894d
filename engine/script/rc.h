// Intrusive, non-atomic reference counting for the script runtime's shared
// payloads. Counted objects never leave the thread that made them, so the
// count is a plain integer: copying a reference is one increment.
#pragma once

#include <cstdint>
#include <utility>

namespace ov {

// Base of every shared payload. The virtual destructor lets a holder release
// a payload without knowing its concrete type.
class RcBox {
 public:
  RcBox() = default;
  RcBox(const RcBox&) : refs_(1) {}
  RcBox& operator=(const RcBox&) { return *this; }
  virtual ~RcBox() = default;

  void rc_retain() const noexcept { ++refs_; }
  void rc_release() const noexcept {
    if (--refs_ == 0) delete this;
  }
  std::uint32_t rc_count() const noexcept { return refs_; }

 private:
  mutable std::uint32_t refs_ = 1;  // a new box starts with its creator's reference
};

// An owning pointer to a counted object (T derives from RcBox).
template <class T>
class Rc {
 public:
  Rc() noexcept = default;
  Rc(std::nullptr_t) noexcept {}
  Rc(const Rc& o) noexcept : p_(o.p_) {
    if (p_) p_->rc_retain();
  }
  Rc(Rc&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  template <class U>
  Rc(const Rc<U>& o) noexcept : p_(o.get()) {
    if (p_) p_->rc_retain();
  }
  template <class U>
  Rc(Rc<U>&& o) noexcept : p_(o.release()) {}
  ~Rc() {
    if (p_) p_->rc_release();
  }
  Rc& operator=(Rc o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }

  // Takes over a reference the caller already holds (a new box has one).
  static Rc adopt(T* p) noexcept {
    Rc r;
    r.p_ = p;
    return r;
  }
  // Adds a reference to an object held elsewhere.
  static Rc share(T* p) noexcept {
    if (p) p->rc_retain();
    return adopt(p);
  }
  template <class... A>
  static Rc make(A&&... a) {
    return adopt(new T(std::forward<A>(a)...));
  }

  T* get() const noexcept { return p_; }
  T* release() noexcept { return std::exchange(p_, nullptr); }
  T& operator*() const noexcept { return *p_; }
  T* operator->() const noexcept { return p_; }
  explicit operator bool() const noexcept { return p_ != nullptr; }
  friend bool operator==(const Rc& a, const Rc& b) noexcept { return a.p_ == b.p_; }

 private:
  T* p_ = nullptr;
};

}  // namespace ov
