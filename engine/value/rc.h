// Intrusive, non-atomic reference counting for the script runtime's shared
// payloads. Counted objects never leave the thread that made them, so the
// count is a plain integer: copying a reference is one increment.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

namespace ov {

// Freed payload blocks kept on the thread that freed them, for the next
// payload of the same size class (16-byte steps up to 128 bytes). glibc
// keeps only a few freed blocks per size in its fast cache, and a run that
// builds lists of lists frees many more; taking a block from here costs a
// few instructions. Each block is a whole heap block, so a payload freed on
// another thread than the one that made it is sound; each thread keeps at
// most kKeep blocks per class and gives them back when it ends.
namespace box_blocks {

inline constexpr std::size_t kStep = 16;
inline constexpr std::size_t kClasses = 8;
inline constexpr std::size_t kLargest = kStep * kClasses;
inline constexpr std::uint32_t kKeep = 128;

struct Shelf {
  void* head = nullptr;
  std::uint32_t count = 0;
};

enum class State : std::uint8_t { Unused, Open, Closed };

extern thread_local constinit Shelf t_shelves[kClasses];
extern thread_local constinit State t_state;

// First keep on this thread: arranges the release at thread end, then keeps p.
void keep_first(void* p, std::size_t n) noexcept;
// Gives every kept block back to the heap (at thread end; kept blocks only).
void release_all() noexcept;

inline std::size_t class_of(std::size_t n) noexcept { return (n - 1) / kStep; }

#if defined(__SANITIZE_ADDRESS__)
// Under the address sanitizer every payload is its own heap block, so that
// a use after release is still found.
inline void* take(std::size_t n) { return ::operator new(n); }
inline void give(void* p, std::size_t) noexcept { ::operator delete(p); }
#else
inline void* take(std::size_t n) {
  if (n == 0 || n > kLargest) return ::operator new(n);
  const std::size_t c = class_of(n);
  Shelf& shelf = t_shelves[c];
  if (void* p = shelf.head) {
    shelf.head = *static_cast<void**>(p);
    --shelf.count;
    return p;
  }
  return ::operator new((c + 1) * kStep);  // the whole class, so that any size of it fits later
}

inline void give(void* p, std::size_t n) noexcept {
  if (n != 0 && n <= kLargest) {
    Shelf& shelf = t_shelves[class_of(n)];
    if (t_state == State::Open && shelf.count < kKeep) {
      *static_cast<void**>(p) = shelf.head;
      shelf.head = p;
      ++shelf.count;
      return;
    }
    if (t_state == State::Unused) return keep_first(p, n);
  }
  ::operator delete(p);
}
#endif

}  // namespace box_blocks

// Base of every shared payload. The virtual destructor lets a holder release
// a payload without knowing its concrete type.
class RcBox {
 public:
  RcBox() = default;
  RcBox(const RcBox&) : refs_(1) {}
  RcBox& operator=(const RcBox&) { return *this; }
  virtual ~RcBox() = default;

  // Payload blocks come from, and go back to, the thread's kept blocks (the
  // virtual destructor passes the size of the payload's own type).
  static void* operator new(std::size_t n) { return box_blocks::take(n); }
  static void operator delete(void* p, std::size_t n) noexcept { box_blocks::give(p, n); }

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
