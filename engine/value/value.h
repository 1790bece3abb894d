// The runtime's value: its kind tag and payload, the error-or-value result,
// and the operations that need no kind beyond the plain ones.
//
// Module layout of the runtime core (engine/value/), each header beside its
// sources:
//   rc.h     Rc<T>, RcBox: intrusive non-atomic reference counts; the
//            thread's kept payload blocks (rc.cpp)
//   error.h  PyError, PyErrorKind, PyResultOf<T>, err_* constructors, OV_TRY
//   value.h  Value and its payload records; constructors, integer arguments,
//            calls (value.cpp); exact numbers, iteration and slicing
//            (convert.cpp)
// The symbolic and multiprecision kinds keep their payloads beside their
// types: engine/sym/expr.h (Expr, Poly, Value::expr, Value::poly) and
// engine/mp/mpfloat.h (MpFloat, Value::mpf). Operations over every kind
// (truth, text forms, equality and order, operators) are the script's:
// engine/script/value.h and the modules beside it.
//
// Values and everything reachable from them stay on the thread that made
// them: the counts are not atomic.
#pragma once

#include <gmpxx.h>

#include <complex>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/value/error.h"
#include "engine/value/rc.h"

struct pcre2_real_code_8;

namespace ov {

// The kinds whose payloads live above this layer.
class Expr;
struct SymNode;
struct Poly;
class MpFloat;

// Tag order matters (it is the kind order of the runtime).
enum class ValueKind : std::uint8_t {
  None, Bool, Int, BigInt, Float, Complex, Fraction, Str, List, Tuple, Dict, Set,
  Function, Pattern, Match, Expr, Poly, Mpf
};

class Value;
using PyResult = PyResultOf<Value>;
using ValueVec = std::vector<Value>;
using DictPair = std::pair<Value, Value>;
using NativeFn = std::function<PyResult(std::span<const Value>)>;

// Largest magnitude of an integer result, in bits.
inline constexpr std::size_t kMaxIntBits = 4194304;

// --- Payload records ----------------------------------------------------------

struct BigIntBox : RcBox { mpz_class z; explicit BigIntBox(mpz_class v) : z(std::move(v)) {} };
struct FractionBox : RcBox {
  mpq_class q;
  FractionBox() = default;  // 0, to be set in place
  explicit FractionBox(mpq_class&& v) : q(std::move(v)) {}
};
struct StrBox : RcBox { std::string s; explicit StrBox(std::string v) : s(std::move(v)) {} };
struct ListBox;   // List and Tuple: std::vector<Value> items
struct DictBox;   // std::vector<DictPair> items
struct FunctionBox;
struct CompiledPattern;
struct MatchRecord;

// --- Value ---------------------------------------------------------------------

class Value {
 public:
  // None. Scalars (None, Bool, Int, Float, Complex) allocate nothing.
  Value() noexcept : tag_(ValueKind::None) { u_.i = 0; }
  Value(const Value& o) noexcept : tag_(o.tag_), u_(o.u_) {
    if (is_shared()) u_.p->rc_retain();
  }
  // GCC 12 warns falsely here where a PyResult's move is inlined: it reads
  // the Value of a result whose flag it cannot see is set. Clang has no such
  // warning (and would warn about the unknown name).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
  Value(Value&& o) noexcept : tag_(o.tag_), u_(o.u_) { o.tag_ = ValueKind::None; }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
  // Both assignments read the source before releasing the old payload, which
  // may own the source (v = v.list_items()[0]).
  Value& operator=(const Value& o) noexcept {
    ValueKind t = o.tag_;
    U u = o.u_;
    if (o.is_shared()) u.p->rc_retain();
    drop();
    tag_ = t;
    u_ = u;
    return *this;
  }
  Value& operator=(Value&& o) noexcept {
    if (this != &o) {
      ValueKind t = o.tag_;
      U u = o.u_;
      o.tag_ = ValueKind::None;
      drop();
      tag_ = t;
      u_ = u;
    }
    return *this;
  }
  ~Value() { drop(); }

  // --- Scalars ---
  static Value none() noexcept { return Value(); }
  static Value from_bool(bool b) noexcept { Value v; v.tag_ = ValueKind::Bool; v.u_.b = b; return v; }
  static Value from_int(std::int64_t i) noexcept { Value v; v.tag_ = ValueKind::Int; v.u_.i = i; return v; }
  static Value from_float(double f) noexcept { Value v; v.tag_ = ValueKind::Float; v.u_.f = f; return v; }
  static Value from_complex(double re, double im) noexcept {
    Value v; v.tag_ = ValueKind::Complex; v.u_.c[0] = re; v.u_.c[1] = im; return v;
  }
  // Takes over one reference of a payload box of the given kind (BigIntBox
  // for BigInt, ListBox for List and Tuple, SymNode for Expr, ...).
  static Value adopt(ValueKind kind, RcBox* box) noexcept {
    Value v; v.tag_ = kind; v.u_.p = box; return v;
  }

  ValueKind kind() const noexcept { return tag_; }
  bool is(ValueKind k) const noexcept { return tag_ == k; }
  bool is_none() const noexcept { return tag_ == ValueKind::None; }
  bool is_bool() const noexcept { return tag_ == ValueKind::Bool; }
  bool is_int() const noexcept { return tag_ == ValueKind::Int; }
  bool is_bigint() const noexcept { return tag_ == ValueKind::BigInt; }
  bool is_float() const noexcept { return tag_ == ValueKind::Float; }
  bool is_complex() const noexcept { return tag_ == ValueKind::Complex; }
  bool is_fraction() const noexcept { return tag_ == ValueKind::Fraction; }
  bool is_str() const noexcept { return tag_ == ValueKind::Str; }
  bool is_list() const noexcept { return tag_ == ValueKind::List; }
  bool is_tuple() const noexcept { return tag_ == ValueKind::Tuple; }
  bool is_dict() const noexcept { return tag_ == ValueKind::Dict; }
  bool is_set() const noexcept { return tag_ == ValueKind::Set; }
  bool is_function() const noexcept { return tag_ == ValueKind::Function; }
  bool is_pattern() const noexcept { return tag_ == ValueKind::Pattern; }
  bool is_match() const noexcept { return tag_ == ValueKind::Match; }
  bool is_expr() const noexcept { return tag_ == ValueKind::Expr; }
  bool is_poly() const noexcept { return tag_ == ValueKind::Poly; }
  bool is_mpf() const noexcept { return tag_ == ValueKind::Mpf; }
  // Bool or Int.
  bool is_small_int() const noexcept { return tag_ == ValueKind::Bool || tag_ == ValueKind::Int; }
  // Kinds with a shared payload (BigInt, Fraction and everything from Str on).
  bool is_shared() const noexcept { return (kSharedKinds >> static_cast<unsigned>(tag_)) & 1u; }

  // --- Accessors: the caller checks the kind first ---
  bool as_bool() const noexcept { return u_.b; }
  std::int64_t as_int() const noexcept { return u_.i; }
  // Bool as 0/1 or Int.
  std::int64_t small_int() const noexcept { return tag_ == ValueKind::Bool ? (u_.b ? 1 : 0) : u_.i; }
  double as_float() const noexcept { return u_.f; }
  double complex_re() const noexcept { return u_.c[0]; }
  double complex_im() const noexcept { return u_.c[1]; }
  const mpz_class& as_bigint() const noexcept { return static_cast<const BigIntBox*>(u_.p)->z; }
  const mpq_class& as_fraction() const noexcept { return static_cast<const FractionBox*>(u_.p)->q; }
  const std::string& as_str() const noexcept { return static_cast<const StrBox*>(u_.p)->s; }
  // List and Tuple items. A List is shared and changed in place: every holder
  // sees a change made through any of them. A Tuple is never changed.
  std::vector<Value>& list_items() const noexcept;
  const std::vector<Value>& tuple_items() const noexcept;
  // List or Tuple items.
  const std::vector<Value>& seq_items() const noexcept;
  std::vector<DictPair>& dict_items() const noexcept;
  // Set items (distinct under value_eq, insertion order), changed in place.
  std::vector<Value>& set_items() const noexcept;
  const NativeFn& function() const noexcept;
  const CompiledPattern& pattern() const noexcept;
  const MatchRecord& match() const noexcept;
  // Defined with their kinds: expr, expr_node and poly in engine/sym/expr.h,
  // mpf in engine/mp/mpfloat.h.
  inline Expr expr() const noexcept;
  inline const SymNode& expr_node() const noexcept;
  inline const Poly& poly() const noexcept;
  inline const MpFloat& mpf() const noexcept;

  // The shared payload (nullptr for scalars); identity of shared payloads.
  RcBox* payload() const noexcept { return is_shared() ? u_.p : nullptr; }
  bool same_payload(const Value& o) const noexcept {
    return is_shared() && o.is_shared() && u_.p == o.u_.p;
  }

 private:
  void drop() noexcept {
    if (is_shared()) u_.p->rc_release();
    tag_ = ValueKind::None;
  }

  // One bit per kind with a shared payload, so that the test behind every
  // copy and drop is a shift and a test.
  static constexpr std::uint32_t kSharedKinds =
      (1u << static_cast<unsigned>(ValueKind::BigInt)) | (1u << static_cast<unsigned>(ValueKind::Fraction)) |
      ~((1u << static_cast<unsigned>(ValueKind::Str)) - 1u);

  // The first member: a PyResult holding an error lays its mark over it.
  friend class PyResultOf<Value>;
  ValueKind tag_;
  union U {
    bool b;
    std::int64_t i;
    double f;
    double c[2];
    RcBox* p;
  } u_;
};

// PyResult: a Value or a PyError, as PyResultOf<T>, held in a plain tagged
// union so that moving and dropping a result (every step of every formula)
// are a test and the Value's own move or drop, inline; an error's, rare,
// out of line. An error lives in a heap block of its own, and its mark is
// a kind byte no Value has, laid over the Value's kind: a result takes no
// more room than a Value.
template <>
class PyResultOf<Value> {
 public:
  using value_type = Value;

  PyResultOf(const Value& v) noexcept : v_(v) {}
  PyResultOf(Value&& v) noexcept : v_(std::move(v)) {}
  // The mark is set inline, so that the code at hand knows the result is an
  // error; the block is made out of line (where memory runs out, its
  // std::bad_alloc reaches the caller, as a Value's own blocks' does).
  PyResultOf(const PyError& e) { hold(copied_in(e)); }
  PyResultOf(PyError&& e) { hold(moved_in(std::move(e))); }
  PyResultOf(const PyResultOf& o) {
    if (o.ok()) [[likely]]
      new (&v_) Value(o.v_);
    else
      copy_error(o);
  }
  PyResultOf(PyResultOf&& o) noexcept {
    if (o.ok()) [[likely]]
      new (&v_) Value(std::move(o.v_));
    else
      move_error(o);
  }
  PyResultOf& operator=(const PyResultOf& o) {
    if (this != &o) *this = PyResultOf(o);
    return *this;
  }
  // A value over a value (the common case) inline; anything with an error
  // out of line.
  PyResultOf& operator=(PyResultOf&& o) noexcept {
    if (ok() && o.ok()) [[likely]] {
      v_ = std::move(o.v_);  // safe for o == *this
      return *this;
    }
    assign_with_error(std::move(o));
    return *this;
  }
  ~PyResultOf() { destroy(); }

  // The mark is read through the error's view whichever member is active:
  // both begin with the kind byte (a common initial sequence).
  bool ok() const noexcept { return x_.mark != kErrorMark; }
  bool is_err() const noexcept { return x_.mark == kErrorMark; }
  explicit operator bool() const noexcept { return ok(); }

  // Accessors: the caller checks ok() first.
  Value& value() & { return v_; }
  const Value& value() const& { return v_; }
  Value&& value() && { return std::move(v_); }
  Value& operator*() & { return v_; }
  const Value& operator*() const& { return v_; }
  Value* operator->() { return &v_; }
  const Value* operator->() const { return &v_; }

  // An error moved out of as a whole result has given its block away; it
  // reads as an error of the same kind with no message, as a moved-from
  // error did when it was held in place.
  PyError& error() & { return x_.e ? *x_.e : renewed_error(); }
  const PyError& error() const& { return x_.e ? *x_.e : given_away_error(x_.kind); }
  PyError&& error() && { return std::move(error()); }

 private:
  static constexpr ValueKind kErrorMark = static_cast<ValueKind>(0xff);
  static_assert(std::is_standard_layout_v<Value> && offsetof(Value, tag_) == 0 &&
                std::is_same_v<decltype(Value::tag_), ValueKind>);

  // The error's view of the union. kind is kept only once the block has been
  // given away (e is then null); while the block is held, its own kind is
  // the one read.
  struct Held {
    ValueKind mark;  // kErrorMark
    PyErrorKind kind;
    PyError* e;  // owned
  };

  // Inline wherever a result is dropped (every step of a long formula): a
  // test and the Value's own drop.
  [[gnu::always_inline]] void destroy() noexcept {
    if (ok()) [[likely]]
      v_.~Value();
    else
      drop_error();
  }
  void hold(PyError* e) noexcept { new (&x_) Held{kErrorMark, PyErrorKind::Other, e}; }
  // The block of an error moved out of as a whole result passes to the new
  // one: the source keeps the kind and no block (a source with no block
  // passes on its kind).
  void take_block(PyResultOf& o) noexcept {
    new (&x_) Held(o.x_);
    if (o.x_.e) {
      o.x_.kind = o.x_.e->kind;
      o.x_.e = nullptr;
    }
  }
  // Out of line: errors are rare, and the hot paths stay small.
  [[gnu::noinline, gnu::cold]] static PyError* copied_in(const PyError& e) { return new PyError(e); }
  [[gnu::noinline, gnu::cold]] static PyError* moved_in(PyError&& e) { return new PyError(std::move(e)); }
  [[gnu::noinline, gnu::cold]] void drop_error() noexcept { delete x_.e; }
  [[gnu::noinline, gnu::cold]] void copy_error(const PyResultOf& o) {
    if (o.x_.e) hold(new PyError(*o.x_.e));
    else new (&x_) Held(o.x_);
  }
  [[gnu::noinline, gnu::cold]] void move_error(PyResultOf& o) noexcept { take_block(o); }
  [[gnu::noinline, gnu::cold]] void assign_with_error(PyResultOf&& o) noexcept {
    if (this == &o) return;
    if (!ok() && !o.ok()) {
      // An error over an error keeps its own block, so that a reference to
      // error() stays good, and leaves the source's block in place, moved from.
      if (!x_.e) take_block(o);
      else if (o.x_.e) *x_.e = std::move(*o.x_.e);
      else *x_.e = PyError{o.x_.kind, {}};
      return;
    }
    destroy();
    if (o.ok()) new (&v_) Value(std::move(o.v_));
    else take_block(o);
  }
  // error() of an error whose block has been given away: a new block of the
  // same kind, or (read only) a shared empty error of that kind.
  [[gnu::noinline, gnu::cold]] PyError& renewed_error() {
    x_.e = new PyError{x_.kind, {}};
    return *x_.e;
  }
  [[gnu::cold]] static const PyError& given_away_error(PyErrorKind kind) noexcept;

  union {
    Value v_;
    Held x_;
  };
};
static_assert(sizeof(PyResultOf<Value>) == sizeof(Value), "a result is a Value's size: its error is held apart");

// Item vectors of released Lists, Tuples and Sets kept (empty) on the thread
// that released them, for the next list of a few items: a list then costs no
// heap block for its items. Only vectors of up to kLargest items are kept,
// at most kKeep of them; they are given back when the thread ends.
namespace item_buffers {

inline constexpr std::size_t kLargest = 8;
inline constexpr std::uint32_t kKeep = 64;

// An empty vector with room for n items: a kept one when one fits.
std::vector<Value> take(std::size_t n);
// Keeps the buffer of v (emptied first) when it is small and there is room.
void give(std::vector<Value>& v) noexcept;

}  // namespace item_buffers

// The same for the pair vectors of released dicts.
namespace pair_buffers {

// An empty vector with room for n pairs: a kept one when one fits.
std::vector<DictPair> take(std::size_t n);
// Keeps the buffer of v (emptied first) when it is small and there is room.
void give(std::vector<DictPair>& v) noexcept;

}  // namespace pair_buffers

struct ListBox : RcBox {
  std::vector<Value> items;
  explicit ListBox(std::vector<Value> v) : items(std::move(v)) {}
  ~ListBox() override { item_buffers::give(items); }
};
struct DictBox : RcBox {
  std::vector<DictPair> items;
  explicit DictBox(std::vector<DictPair> v) : items(std::move(v)) {}
  ~DictBox() override { pair_buffers::give(items); }
};

// A Function's callable. Weak references (WeakFunction) name it without
// owning it.
struct FunctionBox : RcBox {
  NativeFn fn;
  explicit FunctionBox(NativeFn f) : fn(std::move(f)) {}
  ~FunctionBox() override;
  struct WeakCell* weak = nullptr;
};

// Owns one compiled regex of the regular-expression engine (PCRE2, 8-bit).
class RegexCode {
 public:
  RegexCode() = default;
  explicit RegexCode(pcre2_real_code_8* c) : code_(c) {}
  RegexCode(RegexCode&& o) noexcept : code_(std::exchange(o.code_, nullptr)) {}
  RegexCode& operator=(RegexCode&& o) noexcept;
  RegexCode(const RegexCode&) = delete;
  RegexCode& operator=(const RegexCode&) = delete;
  ~RegexCode();
  pcre2_real_code_8* get() const { return code_; }

 private:
  pcre2_real_code_8* code_ = nullptr;
};

struct GroupName {
  std::string name;
  std::uint32_t number = 0;  // group 1 is the first capturing group
};

// The record behind a Pattern value; never changed after it is built.
struct CompiledPattern : RcBox {
  RegexCode search_form;     // searches anywhere
  RegexCode match_form;      // anchored at the start
  RegexCode fullmatch_form;  // anchored at the start and the end
  RegexCode tail_form;       // anchored at the end only
  std::string source;        // the pattern text as given
  std::vector<GroupName> names;
  std::int64_t flags = 0;
  std::uint32_t groups = 0;  // capture groups, not counting group 0
};

struct GroupSpan {
  bool matched = false;
  std::size_t start = 0;  // byte offsets, meaningful when matched
  std::size_t end = 0;
};

// The record behind a Match value; never changed after it is built.
struct MatchRecord : RcBox {
  std::vector<GroupSpan> spans;  // group 0 .. groups
  std::vector<GroupName> names;
  Value text;                    // the searched Str
};

inline std::vector<Value>& Value::list_items() const noexcept { return static_cast<ListBox*>(u_.p)->items; }
inline const std::vector<Value>& Value::tuple_items() const noexcept { return static_cast<ListBox*>(u_.p)->items; }
inline const std::vector<Value>& Value::seq_items() const noexcept { return static_cast<ListBox*>(u_.p)->items; }
inline std::vector<DictPair>& Value::dict_items() const noexcept { return static_cast<DictBox*>(u_.p)->items; }
inline std::vector<Value>& Value::set_items() const noexcept { return static_cast<ListBox*>(u_.p)->items; }
inline const NativeFn& Value::function() const noexcept { return static_cast<const FunctionBox*>(u_.p)->fn; }
inline const CompiledPattern& Value::pattern() const noexcept { return *static_cast<const CompiledPattern*>(u_.p); }
inline const MatchRecord& Value::match() const noexcept { return *static_cast<const MatchRecord*>(u_.p); }

// A reference to a Function's callable that does not keep it alive.
class WeakFunction {
 public:
  WeakFunction() = default;
  explicit WeakFunction(const Value& f);  // f must be a Function
  WeakFunction(const WeakFunction& o);
  WeakFunction& operator=(const WeakFunction& o);
  ~WeakFunction();
  bool alive() const;
  // The Function value while the callable lives.
  std::optional<Value> upgrade() const;

 private:
  struct WeakCell* cell_ = nullptr;
};

// --- Constructors (each makes one new shared payload) ---------------------------

Value value_from_str(std::string_view text);
Value value_from_string(std::string text);  // takes the text over
Value list_from_vec(std::vector<Value> items);
Value list_from_floats(std::span<const double> xs);
Value tuple_from_vec(std::vector<Value> items);
// Pairs taken as they are: the caller guarantees distinct keys.
Value dict_from_pairs(std::vector<DictPair> pairs);
// Items taken as they are: the caller guarantees no two are ==.
Value set_from_vec(std::vector<Value> items);
// A rational, kept in lowest terms with a positive denominator.
Value fraction_value(mpq_class q);
// The integer as a signed 64-bit word when it fits one (as mpz_fits_slong_p
// and mpz_get_si, read in place); none otherwise.
inline std::optional<std::int64_t> mpz_word(mpz_srcptr z) noexcept {
  static_assert(GMP_NUMB_BITS == 64 && sizeof(long) == 8, "one limb must be a 64-bit word");
  const int size = z->_mp_size;
  if (size == 0) return std::int64_t{0};
  if (size > 1 || size < -1) return std::nullopt;
  const mp_limb_t limb = z->_mp_d[0];
  constexpr mp_limb_t kMaxWord = static_cast<mp_limb_t>(INT64_MAX);
  if (size > 0) {
    if (limb > kMaxWord) return std::nullopt;
    return static_cast<std::int64_t>(limb);
  }
  if (limb > kMaxWord + 1) return std::nullopt;
  return static_cast<std::int64_t>(~(limb - 1));  // -limb, INT64_MIN included
}
// A plain number (an Int or a Float) as a double; false for any other value.
inline bool plain_double(const Value& v, double& x) noexcept {
  if (v.is_float()) {
    x = v.as_float();
  } else if (v.is_int()) {
    x = static_cast<double>(v.as_int());
  } else {
    return false;
  }
  return true;
}
// Int when the integer fits 64 bits signed, else BigInt.
Value bigint_to_value(mpz_class z);
// As bigint_to_value; more than 4,194,304 bits fails with Unsupported
// "an integer beyond 64 bits".
PyResult bigint_to_value_checked(mpz_class z);
Value function_value(NativeFn fn);
Value pattern_value(Rc<CompiledPattern> p);
Value match_value(Rc<MatchRecord> m);

// --- Integer arguments, calls --------------------------------------------------------

// Bool 0/1 and Int; BigInt: Unsupported "an integer beyond 64 bits"; any
// other kind: Type "an integer is required".
PyResultOf<std::int64_t> value_to_i64(const Value& v);
// Type "object is not callable" for anything but a Function.
PyResult call_value(const Value& f, std::span<const Value> args);

// Type name used in messages: "NoneType", "bool", "int", "float", "complex",
// "Fraction", "str", "list", "tuple", "dict", "set", "function", "re.Pattern",
// "re.Match", "Expr", "Poly", "mpf".
const char* value_type_name(const Value& v);

// --- Exact numbers to doubles -----------------------------------------------------

// The nearest double (ties to even, subnormals included); beyond the double
// range: an infinity of the right sign.
double nearest_double(const mpz_class& z);
double nearest_double(const mpq_class& q);
// Number of binary digits of |z| (0 for zero).
std::size_t bit_length(const mpz_class& z);

// --- Conversions and iteration -----------------------------------------------------

// Bool, Int, BigInt as n/1; a Fraction; else none (Float included).
std::optional<mpq_class> value_to_ratio(const Value& v);
// A Bool, Int, BigInt or Fraction read in place as a GMP rational: an
// integer n is n/1 over the value's own limbs (or one local limb), so nothing
// is copied or allocated. Only ever a source operand of GMP's functions, and
// only while the value lives.
class RatioView {
 public:
  explicit RatioView(const Value& v) noexcept;
  RatioView(const RatioView&) = delete;
  RatioView& operator=(const RatioView&) = delete;
  mpq_srcptr get() const noexcept { return p_; }

 private:
  mp_limb_t limb_ = 0;
  mp_limb_t one_ = 1;
  __mpq_struct view_;
  mpq_srcptr p_ = nullptr;
};
// Whether RatioView takes v: Bool, Int, BigInt or Fraction.
inline bool is_ratio_kind(const Value& v) noexcept {
  return v.is_small_int() || v.is_bigint() || v.is_fraction();
}
// The Fraction of op(x, y) for one of GMP's rational operations (mpq_add,
// mpq_sub, mpq_mul, mpq_div): they keep lowest terms, so the result is
// stored as it is. A zero divisor is the caller's to refuse first.
Value fraction_of(void (*op)(mpq_ptr, mpq_srcptr, mpq_srcptr), mpq_srcptr x, mpq_srcptr y);
// The exact rational of a double: Value "cannot convert NaN to integer
// ratio" for NaN, Overflow for an infinity.
PyResultOf<mpq_class> float_to_ratio(double x);
// An integral finite double as an Int or a BigInt.
Value float_to_int(double x);
// A snapshot of the items: a Str's characters, a List's, Tuple's or Set's
// items, a Dict's keys; else Type "object is not iterable".
PyResultOf<std::vector<Value>> value_iter(const Value& v);

// The state of one for-loop: a live List (read afresh at each step) or a
// snapshot of items.
class ValueIter {
 public:
  ValueIter() = default;
  static ValueIter live(Value list);
  static ValueIter snapshot(std::vector<Value> items);
  // The next item, or none when the loop is over.
  std::optional<Value> next();

 private:
  Value list_;                 // Live: the List
  std::vector<Value> items_;   // Snapshot
  std::size_t index_ = 0;
  bool live_ = false;
};

PyResultOf<ValueIter> iter_start(const Value& x);
inline std::optional<Value> iter_next(ValueIter& it) { return it.next(); }
// x[start:stop] with step 1 (Str -> Str, Tuple -> Tuple, others -> List).
PyResult value_slice(const Value& x, std::int64_t start, bool has_stop, std::int64_t stop);

}  // namespace ov
