// Values, errors, truth, integer arguments, calls and ownership.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>
#include <thread>
#include <utility>
#include <vector>

#include "engine/script/value.h"
#include "tests/engine/script/value/values.h"

using namespace ov;
using namespace ov::valuetest;

// --- Counting allocator -----------------------------------------------------------

namespace {
std::atomic<long> g_allocs{0};
}

void* operator new(std::size_t n) {
  g_allocs.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  g_allocs.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
// Kept out of line: inlined into a test, a delete that frees what the
// counting new took from malloc looks mismatched to the compiler.
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

Value big(const char* text) { return bigint_to_value(mpz_class(text)); }

}  // namespace

TEST(Value, ScalarsAllocateNothingAndContainersCopyByCount) {
  Value list = list_from_vec({Value::from_int(1), value_from_str("a")});
  Value scalars[] = {Value(), Value::from_bool(true), Value::from_int(-5), Value::from_float(2.5),
                     Value::from_complex(1.0, -0.0)};
  long before = g_allocs.load();
  for (const Value& s : scalars) {
    Value a = s;                 // copy
    Value b = std::move(a);      // move
    Value c;
    c = b;                       // copy-assign, then all three drop
  }
  Value l2 = list;               // a shared payload: one count update
  EXPECT_EQ(g_allocs.load() - before, 0);
  EXPECT_EQ(list.payload()->rc_count(), 2u);
  { Value l3 = l2; EXPECT_EQ(list.payload()->rc_count(), 3u); }
  EXPECT_EQ(list.payload()->rc_count(), 2u);
  EXPECT_EQ(sizeof(Value), 24u);
}

TEST(Value, BigIntBoundaries) {
  Value lo = bigint_to_value(-pow2(63));
  ASSERT_TRUE(lo.is_int());
  EXPECT_EQ(lo.as_int(), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(value_repr(lo), "-9223372036854775808");
  Value hi = bigint_to_value(pow2(63));
  ASSERT_TRUE(hi.is_bigint());
  EXPECT_EQ(value_repr(hi), "9223372036854775808");
  EXPECT_TRUE(bigint_to_value(-pow2(63) - 1).is_bigint());
  EXPECT_TRUE(bigint_to_value(pow2(63) - 1).is_int());
  Value zero = bigint_to_value(mpz_class(0));
  ASSERT_TRUE(zero.is_int());
  EXPECT_EQ(zero.as_int(), 0);

  auto ok = bigint_to_value_checked(pow2(4194304) - 1);
  ASSERT_TRUE(ok.ok());
  EXPECT_TRUE(ok->is_bigint());
  EXPECT_EQ(bit_length(ok->as_bigint()), 4194304u);
  auto neg = bigint_to_value_checked(-(pow2(4194304) - 1));
  EXPECT_TRUE(neg.ok());
  auto refused = bigint_to_value_checked(pow2(4194304));
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), err_unsupported("an integer beyond 64 bits"));
  EXPECT_TRUE(bigint_to_value_checked(mpz_class(7)).ok());
}

TEST(Value, IntegerArguments) {
  EXPECT_EQ(*value_to_i64(Value::from_bool(true)), 1);
  EXPECT_EQ(*value_to_i64(Value::from_int(-3)), -3);
  EXPECT_EQ(value_to_i64(big("100000000000000000000")).error(), err_unsupported("an integer beyond 64 bits"));
  EXPECT_EQ(value_to_i64(Value::from_float(2.0)).error(), err_type("an integer is required"));
  EXPECT_EQ(value_to_i64(value_from_str("2")).error(), err_type("an integer is required"));
}

TEST(Value, Truth) {
  struct Case {
    Value v;
    bool truth;
  };
  Poly zero_poly{{}, "x", nullptr};
  Poly one_poly{{mpq_class(1)}, "x", nullptr};
  Case cases[] = {
      {Value(), false},
      {Value::from_bool(false), false},
      {Value::from_int(0), false},
      {Value::from_int(-1), true},
      {big("100000000000000000000"), true},
      {Value::from_float(0.0), false},
      {Value::from_float(-0.0), false},
      {Value::from_float(NAN), true},
      {Value::from_complex(0.0, NAN), true},
      {Value::from_complex(0.0, 0.0), false},
      {Value::from_complex(0.0, -0.0), false},
      {fraction_value(mpq_class(0)), false},
      {fraction_value(mpq_class(1, 3)), true},
      {value_from_str(""), false},
      {value_from_str("a"), true},
      {list_from_vec({}), false},
      {tuple_from_vec({Value()}), true},
      {dict_from_pairs({}), false},
      {set_from_vec({}), false},
      {function_value([](std::span<const Value>) -> PyResult { return Value(); }), true},
      {expr_to_value(Expr::symbol("x")), true},
      {expr_to_value(Expr::integer(0)), false},
      {expr_to_value(Expr::nan()), true},
      {poly_to_value(zero_poly), false},
      {poly_to_value(one_poly), true},
      {mpf_value(MpFloat::from_double(0.0, 64)), false},
      {mpf_value(MpFloat(64)), true},  // NaN
  };
  for (const Case& c : cases) EXPECT_EQ(truth_value(c.v), c.truth) << value_repr(c.v);
}

TEST(Value, SharedListsAndDistinctLists) {
  std::vector<Value> items = {Value::from_int(1), Value::from_int(2)};
  Value a = list_from_vec(items);
  Value b = list_from_vec(items);
  Value a2 = a;
  a.list_items().push_back(Value::from_int(3));
  EXPECT_EQ(value_repr(a2), "[1, 2, 3]");
  EXPECT_EQ(value_repr(b), "[1, 2]");
}

TEST(Value, ErrorDebugText) {
  EXPECT_EQ(error_kind_name(err_type("bad \"x\"")), "Type(\"bad \\\"x\\\"\")");
  EXPECT_EQ(error_kind_name(err_zero_division()), "ZeroDivision");
  EXPECT_EQ(error_kind_name(err_overflow()), "Overflow");
  EXPECT_EQ(error_kind_name(err_index()), "Index");
  EXPECT_EQ(error_kind_name(err_value("a\\b\nc")), "Value(\"a\\\\b\\nc\")");
  EXPECT_EQ(error_kind_name(err_unsupported("work limit")), "Unsupported(\"work limit\")");
  EXPECT_EQ(error_kind_name(err_key("'k'")), "Key(\"'k'\")");
  EXPECT_EQ(error_kind_name(err_other(std::string("\x01", 1))), "Other(\"\\u{1}\")");
}

// A result changes between a value and an error by assignment, copied or
// moved; the value's payload count and the error's text follow each step.
TEST(Value, ResultsAssignedAcrossValueAndError) {
  const std::string refusal = "a refusal long enough to need its own heap block";
  PyResult a = value_from_str("kept by count");
  PyResult b = err_value(refusal);
  const RcBox* box = a->payload();
  PyResult c = a;
  EXPECT_EQ(box->rc_count(), 2u);
  c = b;  // value <- error, copied
  ASSERT_TRUE(c.is_err());
  EXPECT_EQ(c.error().message, refusal);
  EXPECT_EQ(box->rc_count(), 1u);
  c = a;  // error <- value, copied
  ASSERT_TRUE(c.ok());
  EXPECT_EQ(c->as_str(), "kept by count");
  EXPECT_EQ(box->rc_count(), 2u);
  c = std::move(b);  // value <- error, moved
  EXPECT_EQ(c.error(), err_value(refusal));
  EXPECT_EQ(box->rc_count(), 1u);
  b = std::move(a);  // error <- value, moved
  ASSERT_TRUE(b.ok());
  EXPECT_EQ(b->payload(), box);
  EXPECT_EQ(box->rc_count(), 1u);
  PyResult d = std::move(c);
  EXPECT_EQ(d.error().kind, PyErrorKind::Value);
}

// An error moved out of as a whole result gives its block to the new one.
// The source stays an error of the same kind with no message, for every
// kind, read through a const or a mutable reference or taken by move; it
// copies, takes an assignment either way and drops like any error.
TEST(Value, MovedFromErrorResultsKeepTheirKind) {
  const std::string text = "a message long enough to need its own heap block";
  const PyError errors[] = {err_value(text), err_zero_division(), err_overflow(),         err_type(text),
                            err_key(text),   err_index(),         err_unsupported(text), err_other(text)};
  for (const PyError& e : errors) {
    SCOPED_TRACE(error_kind_name(e));
    const PyError empty{e.kind, {}};
    PyResult a = e;
    PyResult b = std::move(a);
    EXPECT_EQ(b.error(), e);
    ASSERT_TRUE(a.is_err());
    EXPECT_EQ(std::as_const(a).error(), empty);
    PyResult copy = a;
    EXPECT_EQ(copy.error(), empty);
    EXPECT_EQ(a.error(), empty);  // a mutable reference: a block of its own again
    a.error().message = "set through error()";
    EXPECT_EQ(a.error().message, "set through error()");
    EXPECT_EQ(copy.error(), empty);

    PyResult c = std::move(b);
    PyResult d = std::move(b);  // moved from twice: the kind passes on
    EXPECT_EQ(std::as_const(d).error(), empty);
    d = std::move(b);
    EXPECT_EQ(std::as_const(d).error(), empty);
    PyError taken = std::move(b).error();
    EXPECT_EQ(taken, empty);
    b = std::move(c);  // a moved-from error <- an error
    EXPECT_EQ(b.error(), e);
    EXPECT_EQ(std::as_const(c).error(), empty);
    d = err_other("to be overwritten");
    d = std::move(c);  // an error <- a moved-from error
    EXPECT_EQ(d.error(), empty);
    c = Value::from_int(1);  // a moved-from error <- a value
    ASSERT_TRUE(c.ok());
    EXPECT_EQ(c->as_int(), 1);
    taken = std::move(b).error();
    EXPECT_EQ(taken, e);
    EXPECT_EQ(b.error(), empty);
  }
}

// An error assigned over an error is written into the block already held: a
// reference to error() taken before still reads the error held. Values move
// in and out of results without an allocation.
TEST(Value, ResultsKeepTheirErrorAndAllocateNoValue) {
  PyResult a = err_type("the first error, long enough to need its own heap block");
  const PyError& held = a.error();
  a = PyResult(err_index());
  EXPECT_EQ(&a.error(), &held);
  EXPECT_EQ(held, err_index());
  a = a;
  a = std::move(a);
  EXPECT_EQ(a.error(), err_index());

  const long before = g_allocs.load();
  PyResult r = Value::from_float(0.5);
  PyResult s = std::move(r);
  PyResult t = s;
  r = t;
  t = std::move(s);
  EXPECT_EQ(g_allocs.load() - before, 0);
  EXPECT_EQ(r->as_float(), 0.5);
  EXPECT_EQ(t->as_float(), 0.5);
}

TEST(Value, CallsAndWeakFunctions) {
  Value f = function_value([](std::span<const Value> args) -> PyResult {
    return Value::from_int(static_cast<std::int64_t>(args.size()));
  });
  Value args[] = {Value(), Value()};
  auto r = call_value(f, args);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->as_int(), 2);
  EXPECT_EQ(call_value(Value::from_int(1), {}).error(), err_type("object is not callable"));

  WeakFunction w(f);
  EXPECT_TRUE(w.alive());
  {
    auto g = w.upgrade();
    ASSERT_TRUE(g.has_value());
    EXPECT_TRUE(g->same_payload(f));
  }
  WeakFunction w2 = w;
  f = Value();
  EXPECT_FALSE(w.alive());
  EXPECT_FALSE(w2.upgrade().has_value());
}

TEST(Value, DictAndSetHelpers) {
  Value d = dict_from_pairs({});
  dict_set(d, Value::from_int(1), value_from_str("a"));
  dict_set(d, Value::from_float(1.0), value_from_str("b"));  // same key: value replaced, key kept
  dict_set(d, Value::from_bool(false), value_from_str("c"));
  EXPECT_EQ(value_repr(d), "{1: 'b', False: 'c'}");
  ASSERT_NE(dict_get(d, Value::from_bool(true)), nullptr);
  EXPECT_EQ(dict_get(d, Value::from_int(2)), nullptr);
  // A Str key: the very Str stored, or an equal one made apart.
  const Value key = value_from_str("E_eV");
  dict_set(d, key, value_from_str("d"));
  ASSERT_NE(dict_get(d, key), nullptr);
  EXPECT_EQ(dict_get(d, key)->as_str(), "d");
  ASSERT_NE(dict_get(d, value_from_str("E_eV")), nullptr);
  EXPECT_EQ(dict_get(d, value_from_str("E_eV"))->as_str(), "d");
  EXPECT_EQ(dict_get(d, value_from_str("E")), nullptr);

  Value s = set_from_vec({});
  EXPECT_TRUE(set_add(s, Value::from_int(1)));
  EXPECT_FALSE(set_add(s, Value::from_bool(true)));
  EXPECT_TRUE(set_add(s, value_from_str("1")));
  EXPECT_EQ(value_repr(s), "{1, '1'}");
}

TEST(Value, TypeNames) {
  EXPECT_STREQ(value_type_name(Value()), "NoneType");
  EXPECT_STREQ(value_type_name(big("100000000000000000000")), "int");
  EXPECT_STREQ(value_type_name(Value::from_complex(1, 1)), "complex");
  EXPECT_STREQ(value_type_name(mpf_value(MpFloat(64))), "mpf");
}

TEST(Value, AssignFromItemOfOwnPayload) {
  Value v = list_from_vec({list_from_vec({Value::from_int(7)})});
  v = v.list_items()[0];  // the old list owned the source
  EXPECT_EQ(value_repr(v), "[7]");
  v = std::move(v.list_items()[0]);
  EXPECT_EQ(value_repr(v), "7");
  Value t = tuple_from_vec({value_from_str("s")});
  Value& self = t;
  t = self;
  EXPECT_EQ(value_repr(t), "('s',)");
}

TEST(Value, MultiprecisionExponentRangeIsPerThread) {
  // nearest_double narrows MPFR's exponent range for a moment; that state
  // must belong to the calling thread.
  EXPECT_TRUE(mpfr_buildopt_tls_p());
  mpfr_exp_t emin = mpfr_get_emin();
  EXPECT_EQ(nearest_double(mpq_class(1, 3)), 1.0 / 3.0);
  EXPECT_EQ(mpfr_get_emin(), emin);
}

TEST(Value, KeptItemBuffersComeBackEmpty) {
  // Lists of lists of texts released: the inner lists' buffers are kept
  // while the outer one is emptied. Every vector taken afterwards is empty,
  // has the room asked for, and a list built in it holds only its own items.
  for (int round = 0; round < 3; ++round) {
    std::vector<Value> rows;
    for (int i = 0; i < 100; ++i)
      rows.push_back(list_from_vec({value_from_str("kept"), Value::from_int(i), list_from_floats(std::vector{1.0, 2.0})}));
    Value outer = list_from_vec(std::move(rows));
  }
  for (std::size_t n : {0u, 1u, 3u, 4u, 6u, 8u, 20u}) {
    std::vector<Value> items = item_buffers::take(n);
    EXPECT_TRUE(items.empty());
    EXPECT_GE(items.capacity(), n);
    for (std::size_t i = 0; i < n; ++i) items.push_back(Value::from_int(static_cast<std::int64_t>(i)));
    Value list = list_from_vec(std::move(items));
    ASSERT_EQ(list.list_items().size(), n);
    for (std::size_t i = 0; i < n; ++i) EXPECT_TRUE(value_eq(list.list_items()[i], Value::from_int(static_cast<std::int64_t>(i))));
  }
}

TEST(Value, KeptPairBuffersComeBackEmpty) {
  // Dicts of dicts released: every pair vector taken afterwards is empty, has
  // the room asked for, and a dict built in it holds only its own pairs.
  for (int round = 0; round < 3; ++round) {
    std::vector<DictPair> rows;
    for (int i = 0; i < 100; ++i) {
      std::vector<DictPair> inner = pair_buffers::take(2);
      inner.emplace_back(value_from_str("kept"), Value::from_int(i));
      inner.emplace_back(value_from_str("row"), list_from_floats(std::vector{1.0, 2.0}));
      rows.emplace_back(Value::from_int(i), dict_from_pairs(std::move(inner)));
    }
    Value outer = dict_from_pairs(std::move(rows));
  }
  for (std::size_t n : {0u, 1u, 5u, 8u, 9u, 20u}) {
    std::vector<DictPair> pairs = pair_buffers::take(n);
    EXPECT_TRUE(pairs.empty());
    EXPECT_GE(pairs.capacity(), n);
    for (std::size_t i = 0; i < n; ++i)
      pairs.emplace_back(Value::from_int(static_cast<std::int64_t>(i)), Value::from_float(0.5));
    Value dict = dict_from_pairs(std::move(pairs));
    ASSERT_EQ(dict.dict_items().size(), n);
    for (std::size_t i = 0; i < n; ++i)
      EXPECT_TRUE(value_eq(dict.dict_items()[i].first, Value::from_int(static_cast<std::int64_t>(i))));
  }
}

#if !defined(__SANITIZE_ADDRESS__)
TEST(Value, SmallDictFromKeptBufferAllocatesNothing) {
  auto dict = [] {
    std::vector<DictPair> pairs = pair_buffers::take(3);
    for (int i = 0; i < 3; ++i) pairs.emplace_back(Value::from_int(i), Value::from_float(1.5));
    return dict_from_pairs(std::move(pairs));
  };
  { Value warm = dict(); }
  long before = g_allocs.load();
  { Value again = dict(); }
  EXPECT_EQ(g_allocs.load() - before, 0);
}

TEST(Value, SmallListFromKeptBufferAllocatesNothing) {
  const double xs[] = {4.0, 5.0, 6.0};
  { Value warm = list_from_floats(xs); }
  long before = g_allocs.load();
  { Value again = list_from_floats(xs); }
  EXPECT_EQ(g_allocs.load() - before, 0);
}
#endif

TEST(Value, ThreadEndsWithKeptItemBuffers) {
  // A thread that keeps buffers gives them back when it ends; a list the
  // main thread still holds is untouched.
  Value held = list_from_floats(std::vector{7.0, 8.0, 9.0});
  std::thread worker([] {
    for (int i = 0; i < 200; ++i) {
      Value l = list_from_floats(std::vector{1.0, 2.0, 3.0});
      Value t = tuple_from_vec(item_buffers::take(4));
    }
  });
  worker.join();
  ASSERT_EQ(held.list_items().size(), 3u);
  EXPECT_EQ(held.list_items()[2].as_float(), 9.0);
}
