// Value constructors, integer arguments, calls and the nearest double of
// exact numbers.
#include "engine/value/value.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <mpfr.h>
#include <pcre2.h>

#include <cmath>

namespace ov {

// --- Results ---------------------------------------------------------------------

const PyError& PyResultOf<Value>::given_away_error(PyErrorKind kind) noexcept {
  static const PyError empty[] = {
      {PyErrorKind::Value, {}},       {PyErrorKind::ZeroDivision, {}}, {PyErrorKind::Overflow, {}},
      {PyErrorKind::Type, {}},        {PyErrorKind::Key, {}},          {PyErrorKind::Index, {}},
      {PyErrorKind::Unsupported, {}}, {PyErrorKind::Other, {}},
  };
  return empty[static_cast<std::size_t>(kind)];
}

// --- Payload pieces --------------------------------------------------------------

struct WeakCell {
  std::uint32_t weak_refs = 0;
  FunctionBox* target = nullptr;
};

FunctionBox::~FunctionBox() {
  if (weak) {
    if (weak->weak_refs == 0) delete weak;
    else weak->target = nullptr;
  }
}

WeakFunction::WeakFunction(const Value& f) {
  auto* box = static_cast<FunctionBox*>(f.payload());
  if (!box->weak) {
    box->weak = new WeakCell;
    box->weak->target = box;
  }
  cell_ = box->weak;
  ++cell_->weak_refs;
}

WeakFunction::WeakFunction(const WeakFunction& o) : cell_(o.cell_) {
  if (cell_) ++cell_->weak_refs;
}

WeakFunction& WeakFunction::operator=(const WeakFunction& o) {
  if (o.cell_) ++o.cell_->weak_refs;
  WeakFunction old;
  old.cell_ = cell_;
  cell_ = o.cell_;
  return *this;
}

WeakFunction::~WeakFunction() {
  if (cell_ && --cell_->weak_refs == 0) {
    if (cell_->target) cell_->target->weak = nullptr;
    delete cell_;
  }
}

bool WeakFunction::alive() const { return cell_ && cell_->target; }

std::optional<Value> WeakFunction::upgrade() const {
  if (!alive()) return std::nullopt;
  cell_->target->rc_retain();
  return Value::adopt(ValueKind::Function, cell_->target);
}

RegexCode& RegexCode::operator=(RegexCode&& o) noexcept {
  if (this != &o) {
    if (code_) pcre2_code_free_8(code_);
    code_ = std::exchange(o.code_, nullptr);
  }
  return *this;
}

RegexCode::~RegexCode() {
  if (code_) pcre2_code_free_8(code_);
}

// --- Constructors ------------------------------------------------------------------

Value value_from_str(std::string_view text) {
  return Value::adopt(ValueKind::Str, new StrBox(std::string(text)));
}

Value value_from_string(std::string text) {
  return Value::adopt(ValueKind::Str, new StrBox(std::move(text)));
}

namespace {

#if defined(__SANITIZE_ADDRESS__)
// Under the address sanitizer every list and dict has its own heap block, so
// that a use after release is still found.
template <class T, std::size_t>
struct Shelf {
  static std::vector<T> take(std::size_t n) {
    std::vector<T> out;
    out.reserve(n);
    return out;
  }
  static void give(std::vector<T>&) noexcept {}
};
#else
// The kept vectors of items of type T on this thread (Values of lists,
// pairs of dicts). Kept vectors have room for at least kSmallest items, so
// that a kept one fits any list of up to that many; a fresh small vector is
// made with that much room.
template <class T, std::size_t kSmallest>
class Shelf {
 public:
  static std::vector<T> take(std::size_t n) {
    if (n <= kSmallest && count_ > 0) {
      Items& top = slot(count_ - 1);
      Items out(std::move(top));
      top.~Items();
      --count_;
      return out;
    }
    std::vector<T> out;
    out.reserve(n <= kSmallest ? kSmallest : n);
    return out;
  }

  static void give(std::vector<T>& v) noexcept {
    const std::size_t room = v.capacity();
    if (room < kSmallest || room > item_buffers::kLargest || state_ == State::Closed) return;
    v.clear();  // may release inner lists and dicts, which keep theirs first
    if (count_ >= item_buffers::kKeep) return;
    if (state_ == State::Unused) open();
    new (slots_[count_]) Items(std::move(v));
    ++count_;
  }

 private:
  using Items = std::vector<T>;
  enum class State : std::uint8_t { Unused, Open, Closed };

  // Gives the kept vectors back when the thread ends; lists and dicts
  // released after that free their own items.
  struct Closer {
    ~Closer() {
      state_ = State::Closed;
      for (std::uint32_t i = 0; i < count_; ++i) slot(i).~Items();
      count_ = 0;
    }
  };

  static Items& slot(std::uint32_t i) noexcept { return *std::launder(reinterpret_cast<Items*>(slots_[i])); }

  static void open() noexcept {
    thread_local Closer closer;  // constructed here, so destroyed at thread end
    (void)closer;
    state_ = State::Open;
  }

  // The kept vectors live in plain storage, so that the thread's slots need
  // no constructor or destructor of their own (Closer empties them).
  alignas(Items) static thread_local constinit unsigned char slots_[item_buffers::kKeep][sizeof(Items)];
  static thread_local constinit std::uint32_t count_;
  static thread_local constinit State state_;
};

template <class T, std::size_t kSmallest>
alignas(std::vector<T>) thread_local constinit unsigned char
    Shelf<T, kSmallest>::slots_[item_buffers::kKeep][sizeof(std::vector<T>)];
template <class T, std::size_t kSmallest>
thread_local constinit std::uint32_t Shelf<T, kSmallest>::count_ = 0;
template <class T, std::size_t kSmallest>
thread_local constinit typename Shelf<T, kSmallest>::State Shelf<T, kSmallest>::state_ =
    Shelf<T, kSmallest>::State::Unused;
#endif

// Lists of up to four items, the common ones, share the kept vectors; a
// dict of a body's outputs (up to eight of them) takes one of eight.
using ItemShelf = Shelf<Value, 4>;
using PairShelf = Shelf<DictPair, item_buffers::kLargest>;

}  // namespace

namespace item_buffers {
std::vector<Value> take(std::size_t n) { return ItemShelf::take(n); }
void give(std::vector<Value>& v) noexcept { ItemShelf::give(v); }
}  // namespace item_buffers

namespace pair_buffers {
std::vector<DictPair> take(std::size_t n) { return PairShelf::take(n); }
void give(std::vector<DictPair>& v) noexcept { PairShelf::give(v); }
}  // namespace pair_buffers

Value list_from_vec(std::vector<Value> items) {
  return Value::adopt(ValueKind::List, new ListBox(std::move(items)));
}

Value list_from_floats(std::span<const double> xs) {
  std::vector<Value> items = item_buffers::take(xs.size());
  for (double x : xs) items.push_back(Value::from_float(x));
  return list_from_vec(std::move(items));
}

Value tuple_from_vec(std::vector<Value> items) {
  return Value::adopt(ValueKind::Tuple, new ListBox(std::move(items)));
}

Value dict_from_pairs(std::vector<DictPair> pairs) {
  return Value::adopt(ValueKind::Dict, new DictBox(std::move(pairs)));
}

Value set_from_vec(std::vector<Value> items) {
  return Value::adopt(ValueKind::Set, new ListBox(std::move(items)));
}

Value fraction_value(mpq_class q) {
  q.canonicalize();  // cheap when already in lowest terms
  return Value::adopt(ValueKind::Fraction, new FractionBox(std::move(q)));
}

RatioView::RatioView(const Value& v) noexcept {
  static_assert(GMP_NUMB_BITS == 64, "one limb must hold a 64-bit integer");
  if (v.is_fraction()) {
    p_ = v.as_fraction().get_mpq_t();
    return;
  }
  if (v.is_bigint()) {
    *mpq_numref(&view_) = *v.as_bigint().get_mpz_t();  // shares the limbs
  } else {
    // A read-only integer over one local limb, as mpz_roinit_n makes it.
    const std::int64_t i = v.small_int();
    limb_ = i < 0 ? -static_cast<mp_limb_t>(i) : static_cast<mp_limb_t>(i);
    __mpz_struct& num = *mpq_numref(&view_);
    num._mp_alloc = 0;
    num._mp_size = i < 0 ? -1 : (i > 0 ? 1 : 0);
    num._mp_d = &limb_;
  }
  __mpz_struct& den = *mpq_denref(&view_);
  den._mp_alloc = 0;
  den._mp_size = 1;
  den._mp_d = &one_;
  p_ = &view_;
}

Value fraction_of(void (*op)(mpq_ptr, mpq_srcptr, mpq_srcptr), mpq_srcptr x, mpq_srcptr y) {
  auto* box = new FractionBox();
  op(box->q.get_mpq_t(), x, y);
  return Value::adopt(ValueKind::Fraction, box);
}

Value bigint_to_value(mpz_class z) {
  static_assert(sizeof(long) == 8, "signed long must be 64 bits");
  if (const std::optional<std::int64_t> word = mpz_word(z.get_mpz_t())) return Value::from_int(*word);
  return Value::adopt(ValueKind::BigInt, new BigIntBox(std::move(z)));
}

PyResult bigint_to_value_checked(mpz_class z) {
  if (bit_length(z) > kMaxIntBits) return err_unsupported("an integer beyond 64 bits");
  return bigint_to_value(std::move(z));
}

Value function_value(NativeFn fn) {
  return Value::adopt(ValueKind::Function, new FunctionBox(std::move(fn)));
}

Value pattern_value(Rc<CompiledPattern> p) { return Value::adopt(ValueKind::Pattern, p.release()); }

Value match_value(Rc<MatchRecord> m) { return Value::adopt(ValueKind::Match, m.release()); }

// --- Integer arguments, calls --------------------------------------------------------

PyResultOf<std::int64_t> value_to_i64(const Value& v) {
  if (v.is_small_int()) return v.small_int();
  if (v.is_bigint()) return err_unsupported("an integer beyond 64 bits");
  return err_type("an integer is required");
}

PyResult call_value(const Value& f, std::span<const Value> args) {
  if (!f.is_function()) return err_type("object is not callable");
  return f.function()(args);
}

const char* value_type_name(const Value& v) {
  switch (v.kind()) {
    case ValueKind::None: return "NoneType";
    case ValueKind::Bool: return "bool";
    case ValueKind::Int:
    case ValueKind::BigInt: return "int";
    case ValueKind::Float: return "float";
    case ValueKind::Complex: return "complex";
    case ValueKind::Fraction: return "Fraction";
    case ValueKind::Str: return "str";
    case ValueKind::List: return "list";
    case ValueKind::Tuple: return "tuple";
    case ValueKind::Dict: return "dict";
    case ValueKind::Set: return "set";
    case ValueKind::Function: return "function";
    case ValueKind::Pattern: return "re.Pattern";
    case ValueKind::Match: return "re.Match";
    case ValueKind::Expr: return "Expr";
    case ValueKind::Poly: return "Poly";
    case ValueKind::Mpf: return "mpf";
  }
  return "object";
}

// --- Exact numbers to doubles ------------------------------------------------------------

std::size_t bit_length(const mpz_class& z) {
  if (sgn(z) == 0) return 0;
  return mpz_sizeinbase(z.get_mpz_t(), 2);
}

namespace {

// MPFR's exponent range narrowed to that of a double for the life of the
// guard (the range is per thread).
struct DoubleExponentRange {
  mpfr_exp_t emin = mpfr_get_emin();
  mpfr_exp_t emax = mpfr_get_emax();
  DoubleExponentRange() {
    mpfr_set_emin(-1073);
    mpfr_set_emax(1024);
  }
  ~DoubleExponentRange() {
    mpfr_set_emin(emin);
    mpfr_set_emax(emax);
  }
};

}  // namespace

double nearest_double(const mpz_class& z) {
  std::size_t bits = bit_length(z);
  if (bits <= 53) return mpz_get_d(z.get_mpz_t());  // exact
  if (bits > 1100) return sgn(z) < 0 ? -HUGE_VAL : HUGE_VAL;
  mpfr_t x;
  mpfr_init2(x, static_cast<mpfr_prec_t>(bits));
  mpfr_set_z(x, z.get_mpz_t(), MPFR_RNDN);  // exact
  double d = mpfr_get_d(x, MPFR_RNDN);      // one correct rounding
  mpfr_clear(x);
  return d;
}

double nearest_double(const mpq_class& q) {
  if (sgn(q) == 0) return 0.0;
  if (q.get_den() == 1) return nearest_double(q.get_num());
  // A numerator and a denominator that doubles hold: their quotient is one
  // correct rounding, and of at least 2^-53 it is a normal double.
  if (bit_length(q.get_num()) <= 53 && bit_length(q.get_den()) <= 53)
    return mpz_get_d(q.get_num_mpz_t()) / mpz_get_d(q.get_den_mpz_t());
  DoubleExponentRange range;
  mpfr_t x;
  mpfr_init2(x, 53);
  int t = mpfr_set_q(x, q.get_mpq_t(), MPFR_RNDN);
  t = mpfr_check_range(x, t, MPFR_RNDN);
  mpfr_subnormalize(x, t, MPFR_RNDN);
  double d = mpfr_get_d(x, MPFR_RNDN);
  mpfr_clear(x);
  return d;
}

}  // namespace ov
