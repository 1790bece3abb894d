// The multiprecision function library through mpmath_call.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "engine/mp/mpfloat.h"
#include "engine/numlib/library.h"
#include "engine/numlib/zetagamma.h"
#include "engine/script/value.h"
#include "tests/engine/numlib/library_calls.h"

namespace ov {
namespace {

using namespace numlibtest;

// Exercises the function library by name, from elementary and special functions to quadrature,
// root finding and polynomial roots. The working precision in force at the call decides the path:
// at 53 bits results are Floats or Complexes, while above that most functions answer with an Mpf
// and refuse real arguments whose result would be complex with "mpc". Prec sets that precision for
// a scope and restores it on exit, so its place relative to the calls matters. Expected values
// come from closed forms, long decimals or MPFR run at a higher precision, compared either exactly
// or within a few units of the last place.
Value C(double re, double im) { return Value::from_complex(re, im); }
Value S(const char* s) { return value_from_str(s); }

// Error in units of the spacing between b and the next double above it: for b = 1 the unit is
// 2^-52, so a result of 1 + 2^-51 is 2 units off. b must be finite, and a b of 0 would make the
// unit the smallest subnormal.
double ulps(double a, double b) { return std::fabs(a - b) / std::fabs(std::nextafter(b, INFINITY) - b); }

std::complex<double> cx(const Value& v) { return {v.complex_re(), v.complex_im()}; }

// The reference is good only as long as the result it was taken from. Passing a call directly
// works because the temporary lives to the end of the full expression; keeping the reference
// beyond that would leave it dangling.
const MpFloat& as_mpf(const PyResult& r) {
  EXPECT_TRUE(r.ok() && r->is_mpf());
  return r->mpf();
}

// An Mpf equal to the decimal text read at `bits` bits.
void expect_mpf_text(const PyResult& r, const char* text, std::uint64_t bits, double rel_bits_lost = 2) {
  ASSERT_TRUE(r.ok());
  ASSERT_TRUE(r->is_mpf());
  // The extra 32 bits keep the rounding of the reference out of the measured error.
  MpFloat want = mpf_from_decimal(text, bits + 32);
  MpFloat diff(bits + 32);
  mpfr_sub(diff.raw(), r->mpf().raw(), want.raw(), MPFR_RNDN);
  mpfr_div(diff.raw(), diff.raw(), want.raw(), MPFR_RNDN);
  double rel = std::fabs(mpf_to_f64(diff));
  // The bound is 2^(rel_bits_lost - bits), so 136 bits with the default 2 allows a relative error
  // of 2^-134. That is well inside the range of a double, which is why the error can be compared
  // as one.
  EXPECT_LE(rel, std::ldexp(1.0, -static_cast<int>(bits) + static_cast<int>(rel_bits_lost))) << text;
}

// ---- Dispatcher -------------------------------------------------------------------

TEST(MpLibrary, DispatchAndDoublePrecisionRows) {
  Prec p(53);
  PyResult lg = call("log", {I(-1)});
  ASSERT_TRUE(lg.ok() && lg->is_complex());
  EXPECT_EQ(cx(*lg).imag(), std::numbers::pi);
  // The pole of log at 0 is reported as a value, minus infinity, and not as an error.
  EXPECT_EQ(as_f(call("log", {I(0)})), -INFINITY);
  expect_error(call("factorial", {I(-1)}), PyErrorKind::Value, "factorial");
  EXPECT_EQ(as_f(call("factorial", {F(0.5)})), std::tgamma(1.5));
  expect_error(call("chebyt", {I(5001), F(0.5)}), PyErrorKind::Unsupported,
               "mpmath.orthogonal polynomial of this degree");
  expect_error(call("legendre", {F(2.5), F(0.1)}), PyErrorKind::Unsupported,
               "mpmath.orthogonal polynomial of this degree");
  // T_n(cos t) = cos(n t), and acos(0.5) is pi/3, so the values repeat every 6 degrees. 5000 = 6 *
  // 833 + 2 gives cos(2 pi/3) = -0.5, the second branch. This is also the highest degree accepted.
  EXPECT_EQ(as_f(call("chebyt", {I(5000), F(0.5)})), std::cos(5000 * std::acos(0.5)) > 0 ? 1.0 : -0.5);
  // P2(x) = (3x^2 - 1)/2, so 0.5 gives (0.75 - 1)/2.
  EXPECT_EQ(as_f(call("legendre", {I(2), F(0.5)})), -0.125);
  expect_error(call("foo", {I(1)}), PyErrorKind::Unsupported, "mpmath.foo");
  // Names are matched with their case, so "Sin" is as unknown as "foo".
  expect_error(call("Sin", {I(1)}), PyErrorKind::Unsupported, "mpmath.Sin");
  expect_error(call("diff", {I(1), I(2)}), PyErrorKind::Type, "object is not callable");
  expect_error(call("taylor", {I(1), I(2), I(3)}), PyErrorKind::Unsupported,
               "mpmath.taylor of a function with no expression");
  expect_error(call("beta", {I(1)}), PyErrorKind::Type, "beta() missing an argument");
  expect_error(call("beta", {I(0), I(1)}), PyErrorKind::Value, "beta");
  // beta(a, 1) is 1/a, here -2; a route through logarithms of |Gamma| has to restore this sign.
  EXPECT_LT(as_f(call("beta", {F(-0.5), I(1)})), 0.0);
  expect_error(call("cot", {I(0)}), PyErrorKind::ZeroDivision);
  EXPECT_EQ(as_f(call("sec", {I(0)})), 1.0);
  PyResult sq = call("sqrt", {I(-4)});
  ASSERT_TRUE(sq.ok() && sq->is_complex());
  EXPECT_EQ(cx(*sq), std::complex<double>(0.0, 2.0));
  EXPECT_TRUE(call("asin", {I(2)})->is_complex());
  EXPECT_EQ(as_f(call("ceil", {F(2.5)})), 3.0);
  expect_error(call("besselj", {F(1.5), I(2)}), PyErrorKind::Unsupported, "mpmath.besselj of a non-integer order");
  EXPECT_EQ(as_f(call("besselj", {I(1), I(2)})), ::jn(1, 2.0));
  // Coefficients run from the highest power down: 1 * 4 + 2 * 2 + 3 = 11. An empty list is the
  // zero polynomial.
  EXPECT_EQ(as_f(call("polyval", {L({I(1), I(2), I(3)}), I(2)})), 11.0);
  EXPECT_EQ(as_f(call("polyval", {L({}), I(3)})), 0.0);
  expect_error(call("linspace", {I(0), I(1), I(5), I(7)}), PyErrorKind::Type, "linspace() missing an argument");
  PyResult ls = call("linspace", {I(0), I(1), I(5)});
  ASSERT_TRUE(ls.ok());
  ASSERT_EQ(ls->list_items().size(), 5u);
  // Both ends are among the points, so five of them on [0, 1] are 1/4 apart.
  EXPECT_EQ(ls->list_items()[1].as_float(), 0.25);
  EXPECT_EQ(call("linspace", {I(0), I(1), I(0)})->list_items().size(), 0u);
  EXPECT_EQ(as_f(call("mpf", {S("1.5")})), 1.5);
  expect_error(call("sin", {}), PyErrorKind::Type, "sin() missing an argument");
  EXPECT_EQ(as_f(call("re", {C(2, 3)})), 2.0);
  EXPECT_EQ(as_f(call("im", {C(2, 3)})), 3.0);
  // The extended path wants exactly one argument.
  EXPECT_EQ(as_f(call("exp", {I(1), I(2)})), std::exp(1.0));
}

TEST(MpLibrary, ComplexConstructor) {
  PyResult a = call("mpc", {I(1), I(2)});
  ASSERT_TRUE(a.ok());
  EXPECT_EQ(cx(*a), std::complex<double>(1, 2));
  // The result is a + i b even for complex parts: i + i * i = -1 + i.
  PyResult b = call("mpc", {C(0, 1), C(0, 1)});
  ASSERT_TRUE(b.ok());
  EXPECT_EQ(cx(*b), std::complex<double>(-1, 1));
  // A string is refused here, although mpf accepts one.
  expect_error(call("mpc", {S("1")}), PyErrorKind::Type, "unsupported operand for complex");
  expect_error(call("mpc", {I(1), I(2), I(3)}), PyErrorKind::Type, "unsupported operand for complex");
}

// ---- Special functions ---------------------------------------------------------------

TEST(MpLibrary, ZetaGammaincE1InDoublePrecision) {
  Prec p(53);
  // Two arguments integrate from the second to infinity: for order 2 that is e^-3 (3 + 1). Three
  // arguments give both limits, and one gives the whole Gamma.
  EXPECT_LE(ulps(as_f(call("gammainc", {I(2), I(3)})), 0.19914827347145578), 4.0);
  EXPECT_LE(ulps(as_f(call("gammainc", {I(1), I(0), I(1)})), 1.0 - std::exp(-1.0)), 4.0);
  EXPECT_EQ(as_f(call("gammainc", {I(1)})), 1.0);
  EXPECT_LE(ulps(as_f(call("gammainc", {I(2), I(0), I(1), I(9)})), 1.0), 4.0);
  expect_error(call("gammainc", {I(0), I(1)}), PyErrorKind::Unsupported, "mpmath.gammainc of an order <= 0");
  expect_error(call("gammainc", {I(-1), I(1)}), PyErrorKind::Unsupported, "mpmath.gammainc of an order <= 0");
  expect_error(call("zeta", {I(1)}), PyErrorKind::Value, "zeta(1) is a pole");
  expect_error(call("zeta", {F(0.5)}), PyErrorKind::Unsupported, "mpmath.zeta for s <= 1");
  // zeta(61) exceeds 1 by about 2^-61, less than half the spacing of doubles at 1, so exactly 1 is
  // the rounded answer.
  EXPECT_EQ(as_f(call("zeta", {I(61)})), 1.0);
  EXPECT_LE(ulps(as_f(call("zeta", {I(2)})), std::numbers::pi * std::numbers::pi / 6), 4.0);
  EXPECT_LE(ulps(as_f(call("e1", {I(1)})), 0.21938393439552029), 1.0);
  EXPECT_LE(ulps(as_f(call("e1", {I(30)})), 3.0215520106888125e-15), 4.0);
  EXPECT_EQ(as_f(call("e1", {I(0)})), INFINITY);
  expect_error(call("e1", {I(-1)}), PyErrorKind::Unsupported, "mpmath.e1 of a negative argument (complex)");
  expect_error(call("e1", {S("x")}), PyErrorKind::Type, "e1 of a non-number");
}

TEST(MpLibrary, SpecialFunctionsAtWorkingPrecision) {
  {
    Prec p(400);
    expect_error(call("e1", {I(1)}), PyErrorKind::Unsupported, "mpmath.e1 above 300 bits");
    // The answer at 0 is infinity and needs no series, so it comes back even above the 300-bit
    // limit.
    EXPECT_TRUE(call("e1", {I(0)})->is_mpf());
  }
  Prec p(136);
  expect_mpf_text(call("e1", {I(1)}), "0.21938393439552027367716377546012164903104729340690820757", 136);
  expect_mpf_text(call("e1", {I(25)}), "5.3488997553402166403254711180859241687472e-13", 136);
  // 60! = 8320987112741390144276341183223364380754172606361245952449277696409600000000000000
  PyResult f60 = call("factorial", {I(60)});
  // 60! has 56 factors of two and an odd part of over 200 bits, so it doesn't fit in 136. The test
  // therefore asks for the same rounding as MPFR's factorial, not for the exact integer.
  MpFloat want(136);
  mpfr_fac_ui(want.raw(), 60, MPFR_RNDN);
  EXPECT_TRUE(mpfr_equal_p(as_mpf(f60).raw(), want.raw()));
  expect_error(call("factorial", {I(-1)}), PyErrorKind::Value, "factorial");
  // An argument too large to have a representable factorial gives the same error as a pole.
  expect_error(call("factorial", {F(1e300)}), PyErrorKind::Value, "factorial");
  expect_mpf_text(call("factorial", {F(0.5)}), "0.88622692545275801364908374167057259139877472806119356410690", 136);
  // gammainc(3, 0, 1e6) = Gamma(3) = 2 at once.
  PyResult g = call("gammainc", {I(3), I(0), F(1e6)});
  // What lies beyond 1e6 is of the order of e^-1000000, far below the last of 136 bits, so the
  // rounded result is exactly 2.
  EXPECT_EQ(mpfr_cmp_ui(as_mpf(g).raw(), 2), 0);
  PyResult far = call("gammainc", {I(3), I(0), F(4e10)});
  EXPECT_EQ(mpfr_cmp_ui(as_mpf(far).raw(), 2), 0);
  // gamma(3, x) = 2 - e^-x (x^2 + 2x + 2): about x^3/3 for tiny x.
  expect_mpf_text(call("gammainc", {I(3), I(0), F(3.8e-10)}),
                  "1.829066666145382381411828213764613610142222925379998870858221e-29", 136, 2);
  expect_mpf_text(call("gammainc", {I(2), I(3)}), "1.991482734714557719173696626002471065267983687536928622705109e-01", 136, 2);
  // Equals 5 e^-1 - 37 e^-5, from e^-x (x^2 + 2x + 2) at both limits.
  expect_mpf_text(call("gammainc", {I(3), I(1), I(5)}), "1.590093166891049325402085059150812640021621009146701011617879", 136, 2);
  // About 2602 e^-50. Taken as a difference of two lower integrals, both close to 2, it would lose
  // some 62 bits; the tolerance grants only four.
  expect_mpf_text(call("gammainc", {I(3), I(50), I(60)}), "5.018281187071526506924127457968443207746989902960672177089616e-19", 136, 4);
  EXPECT_TRUE(mpfr_nan_p(as_mpf(call("gammainc", {I(3), I(0), F(NAN)})).raw()));
  expect_error(call("gammainc", {I(0), I(1)}), PyErrorKind::Unsupported, "mpmath.gammainc of an order <= 0");
  // A NaN order isn't above 0 and is refused like one, whereas a NaN limit passes through into the
  // result.
  expect_error(call("gammainc", {F(NAN), I(1)}), PyErrorKind::Unsupported, "mpmath.gammainc of an order <= 0");
}

// The three-argument integral against MPFR's upper incomplete gamma at 400
// bits, over lower, upper and mixed ranges and high orders.
TEST(MpLibrary, GammaincAgainstReference) {
  struct Case {
    double a, x0, x1;
  };
  // The ranges lie below, across and above the peak of the integrand, with whole and half-whole
  // orders. In {3, 1e-8, 2e-8} both upper integrals agree with 2 to many digits, which punishes
  // plain subtraction.
  const Case cases[] = {{60.5, 0, 40},  {60.5, 0, 80},     {61, 30, 70},     {0.5, 2.5, INFINITY},
                        {30, 29, 31},   {3, 1e-8, 2e-8},   {2.5, 0.1, 3.4},  {121, 100, 140},
                        {1, 0, 1},      {3, 4, 4.5},       {7.5, 8.6, 200}};
  for (std::uint64_t bits : {86u, 136u}) {
    Prec p(bits);
    for (const Case& c : cases) {
      PyResult r = call("gammainc", {F(c.a), F(c.x0), F(c.x1)});
      ASSERT_TRUE(r.ok() && r->is_mpf()) << c.a;
      // 64 bits hold a double exactly, so the reference sees the same arguments as the call.
      MpFloat a = MpFloat::from_double(c.a, 64), x0 = MpFloat::from_double(c.x0, 64),
              x1 = MpFloat::from_double(c.x1, 64);
      // The reference itself subtracts, and 400 bits pay for it: for order 3 on [1e-8, 2e-8] the
      // integral is about 2.3e-24 against terms near 2, which costs some 80 bits and leaves about
      // 320, still far more than 136.
      MpFloat u0(400), u1(400), want(400), diff(400);
      mpfr_gamma_inc(u0.raw(), a.raw(), x0.raw(), MPFR_RNDN);
      if (std::isinf(c.x1)) {
        // Nothing lies above infinity, so the integral is the upper function at x0 alone.
        mpfr_set_zero(u1.raw(), 1);
      } else {
        mpfr_gamma_inc(u1.raw(), a.raw(), x1.raw(), MPFR_RNDN);
      }
      mpfr_sub(want.raw(), u0.raw(), u1.raw(), MPFR_RNDN);
      mpfr_sub(diff.raw(), r->mpf().raw(), want.raw(), MPFR_RNDN);
      mpfr_div(diff.raw(), diff.raw(), want.raw(), MPFR_RNDN);
      EXPECT_LE(std::fabs(mpf_to_f64(diff)), std::ldexp(1.0, 3 - static_cast<int>(bits)))
          << bits << " bits, a=" << c.a << " [" << c.x0 << ", " << c.x1 << "]";
    }
  }
}

// Gamma(a) and ln x are remembered per thread between calls: a repeated
// question must give the bits a fresh thread computes, whatever was asked
// before, including orders equal to 64 bits and different beyond, whole
// orders (divided by a word in the series) and more orders than are kept.
TEST(MpLibrary, GammaincRepeatsGiveTheBitsOfAFreshThread) {
  struct Ask {
    double a;
    // For 60.5 the nudge sits in about the 106th bit: present at every precision asked for here,
    // but invisible to a lookup that compares only the leading 64 bits.
    bool nudged;  // a + 2^-100
    double x;
    std::uint64_t bits;
  };
  // The same order is asked at 300 bits and then at 136, so a value remembered at one precision
  // must not change the rounding at another.
  const Ask asks[] = {{60.5, false, 80, 300}, {60.5, true, 80, 300}, {60.5, false, 80, 136}, {30, false, 20, 300},
                      {30, true, 20, 300},    {30, false, 20, 136},  {7, false, 3.5, 200},   {0.5, false, 121, 200}};
  auto evaluate = [](const Ask& q) {
    MpFloat a(q.bits);
    mpfr_set_d(a.raw(), q.a, MPFR_RNDN);
    if (q.nudged) mpfr_add_d(a.raw(), a.raw(), std::ldexp(1.0, -100), MPFR_RNDN);
    PyResultOf<MpFloat> r =
        gammainc_mp(a, MpFloat::from_double(0.0, 64), MpFloat::from_double(q.x, 64), q.bits);
    // A new MpFloat is NaN, which equals nothing, so a failed evaluation can't pass the comparison
    // below.
    return r.ok() ? r.value() : MpFloat(2);
  };
  std::vector<MpFloat> fresh;
  // A new thread starts with nothing remembered. Each one is joined before the next begins, so the
  // shared vector needs no lock and its order is that of the asks.
  for (const Ask& q : asks) std::thread([&] { fresh.push_back(evaluate(q)); }).join();
  // The first round runs with what earlier asks left behind; the second follows the 200 other
  // orders, which have pushed the remembered ones out.
  for (int round = 0; round < 2; ++round) {
    for (std::size_t i = 0; i < std::size(asks); ++i) {
      MpFloat again = evaluate(asks[i]);
      // The precision is compared too, since mpfr_equal_p looks only at the value.
      EXPECT_TRUE(again.prec() == fresh[i].prec() && mpfr_equal_p(again.raw(), fresh[i].raw()))
          << "round " << round << ", ask " << i;
    }
    for (int k = 1; k <= 200; ++k) evaluate({k + 0.25, false, 90, 136});
  }
}

// ---- Elementary functions at working precision ---------------------------------------------

TEST(MpLibrary, ElementaryAtWorkingPrecision) {
  Value x = mpf_value(MpFloat::from_double(0.5, 64));
  {
    Prec p(53);
    // The working precision decides the kind of the result, not the argument: an Mpf goes in and a
    // Float comes out. 54 bits is the first precision to give an Mpf.
    EXPECT_TRUE(call("exp", {x})->is_float());
  }
  {
    Prec p(54);
    EXPECT_TRUE(call("exp", {x})->is_mpf());
  }
  Prec p(100);
  EXPECT_TRUE(call("mpf", {S("1.5")})->is_mpf());
  // At 53 bits the same sort of call returns a Complex.
  expect_error(call("sqrt", {I(-2)}), PyErrorKind::Unsupported, "mpc");
  expect_error(call("log", {I(-1)}), PyErrorKind::Unsupported, "mpc");
  EXPECT_TRUE(mpfr_inf_p(as_mpf(call("log", {I(0)})).raw()));
  expect_error(call("asin", {F(1.5)}), PyErrorKind::Unsupported, "mpc");
  expect_mpf_text(call("asin", {I(1)}), "1.5707963267948966192313216916397514", 100, 1);
  expect_error(call("cot", {I(0)}), PyErrorKind::ZeroDivision);
  EXPECT_EQ(mpfr_cmp_ui(as_mpf(call("sec", {I(0)})).raw(), 1), 0);
  // expm1(1e-30) keeps all 100 bits of 1e-30 + 5e-61.
  MpFloat tiny = mpf_from_decimal("1e-30", 100);
  PyResult em = call("expm1", {mpf_value(tiny)});
  // The next term, x^2/2 = 5e-61, is about 0.4 of a unit in the last place of 1e-30 at 100 bits,
  // so the correctly rounded result is x itself.
  EXPECT_TRUE(mpfr_equal_p(as_mpf(em).raw(), tiny.raw()));
  EXPECT_TRUE(call("expm1", {I(0)})->is_mpf());
  // Far below the doubles x is its own expm1 and log1p.
  MpFloat tinier = mpf_from_decimal("1e-2000", 100);
  EXPECT_TRUE(mpfr_equal_p(as_mpf(call("expm1", {mpf_value(tinier)})).raw(), tinier.raw()));
  EXPECT_TRUE(mpfr_equal_p(as_mpf(call("log1p", {mpf_value(tinier)})).raw(), tinier.raw()));
  PyResult l1 = call("log1p", {I(-1)});
  EXPECT_TRUE(mpfr_inf_p(as_mpf(l1).raw()) && as_mpf(l1).is_negative());
  expect_error(call("log1p", {I(-2)}), PyErrorKind::Unsupported, "mpc");
  // The series is x - x^2/2 + x^3/3. Forming 1 + x first would drop about 83 of the 100 bits, and
  // the 5e-51 term with them.
  expect_mpf_text(call("log1p", {mpf_value(mpf_from_decimal("1e-25", 100))}),
                  "9.999999999999999999999999500000000000000000000000033333333333e-26", 100, 1);
  expect_mpf_text(call("sin", {I(1)}), "0.84147098480789650665250232163029899962", 100, 1);
  expect_mpf_text(call("tan", {I(1)}), "1.55740772465490223050697480745836017308", 100, 1);
  // A Complex argument goes to the double-precision table.
  PyResult ce = call("exp", {C(0, 1)});
  ASSERT_TRUE(ce.ok());
  EXPECT_TRUE(ce->is_complex());
}

// ---- Quadrature -----------------------------------------------------------------------

Value square_fn(int* calls = nullptr) {
  // The counter is held by pointer and must outlive the callable; a null pointer means no
  // counting.
  return function_value([calls](std::span<const Value> a) -> PyResult {
    if (calls) ++*calls;
    double x = a[0].as_float();
    return Value::from_float(x * x);
  });
}

TEST(MpLibrary, Quad) {
  Prec p(53);
  EXPECT_LE(ulps(as_f(call("quad", {square_fn(), L({I(0), I(1)})})), 1.0 / 3.0), 4.0);
  // Reversed limits change the sign.
  EXPECT_LE(ulps(as_f(call("quad", {square_fn(), L({I(1), I(0)})})), -1.0 / 3.0), 4.0);
  // Points between the ends split the range, and the pieces add up: 1/3 + 7/3 = 8/3.
  EXPECT_LE(ulps(as_f(call("quad", {square_fn(), L({I(0), I(1), I(2)})})), 8.0 / 3.0), 4.0);
  int calls = 0;
  PyResult zero = call("quad", {square_fn(&calls), L({I(2), I(2)})});
  EXPECT_EQ(as_f(zero), 0.0);
  // An interval of zero width must not sample the function at all.
  EXPECT_EQ(calls, 0);
  expect_error(call("quad", {square_fn(), L({I(1)})}), PyErrorKind::Type, "quad needs at least two points");
  expect_error(call("quad", {square_fn(), L({})}), PyErrorKind::Type, "quad needs at least two points");
  expect_error(call("quad", {I(3), L({I(0), I(1)})}), PyErrorKind::Type, "object is not callable");
  // The integral of (x - 1)^(-1/2) over [1, 2] is 2. Losing a strip of width 1.1e-16 at the
  // singular end costs 2 sqrt(1.1e-16), about 2.1e-8, which is why the tolerance is as wide as
  // 3e-8.
  Value inv_sqrt = function_value([](std::span<const Value> a) -> PyResult {
    double d = a[0].as_float() - 1.0;
    if (d == 0.0) return err_zero_division();
    return Value::from_float(1.0 / std::sqrt(d));
  });
  // Nodes closer to 1 than half an ulp round onto the end and count as
  // zero, so the part of the integral below about 1e-16 is lost in doubles.
  EXPECT_NEAR(as_f(call("quad", {inv_sqrt, L({I(1), I(2)})})), 2.0, 3e-8);
  Value gauss = function_value([](std::span<const Value> a) -> PyResult {
    double x = a[0].as_float();
    return Value::from_float(std::exp(-x * x));
  });
  EXPECT_NEAR(as_f(call("quad", {gauss, L({F(-INFINITY), F(INFINITY)})})), std::sqrt(std::numbers::pi), 1e-14);
  Value decay = function_value([](std::span<const Value> a) -> PyResult {
    return Value::from_float(std::exp(-a[0].as_float()));
  });
  EXPECT_NEAR(as_f(call("quad", {decay, L({I(0), F(INFINITY)})})), 1.0, 1e-14);
  Value cis = function_value([](std::span<const Value> a) -> PyResult {
    double x = a[0].as_float();
    return Value::from_complex(std::cos(x), std::sin(x));
  });
  // The integral of e^(ix) from 0 to pi/2 is 1 + i, so both parts are tested at once.
  PyResult cr = call("quad", {cis, L({I(0), F(std::numbers::pi / 2)})});
  ASSERT_TRUE(cr.ok() && cr->is_complex());
  EXPECT_NEAR(cx(*cr).real(), 1.0, 1e-14);
  EXPECT_NEAR(cx(*cr).imag(), 1.0, 1e-14);
  // Only a division by zero is taken as a zero sample, as inv_sqrt relies on; any other error from
  // the function ends the integration and is handed on unchanged.
  Value fails = function_value([](std::span<const Value>) -> PyResult { return err_value("inside"); });
  expect_error(call("quad", {fails, L({I(0), I(1)})}), PyErrorKind::Value, "inside");
  {
    Prec hi(136);
    // Even at 136 bits the result is a Float, because the integrand returns Floats.
    EXPECT_LE(ulps(as_f(call("quad", {square_fn(), L({I(0), I(1)})})), 1.0 / 3.0), 4.0);
  }
}

TEST(MpLibrary, Fsum) {
  {
    Prec p(53);
    // Adding these doubles from left to right gives 0.6000000000000001; the sum must be rounded
    // only once to reach 0.6.
    EXPECT_EQ(as_f(call("fsum", {L({F(0.1), F(0.2), F(0.3)})})), 0.6);
  }
  Prec p(100);
  PyResult s = call("fsum", {L({F(0.1), F(0.2), F(0.3)})});
  // The reference adds the doubles nearest 0.1, 0.2 and 0.3, not the decimals. 164 bits hold that
  // sum exactly, leaving a single rounding to 100 bits.
  MpFloat want(164);
  mpfr_set_d(want.raw(), 0.1, MPFR_RNDN);
  mpfr_add_d(want.raw(), want.raw(), 0.2, MPFR_RNDN);
  mpfr_add_d(want.raw(), want.raw(), 0.3, MPFR_RNDN);
  mpfr_prec_round(want.raw(), 100, MPFR_RNDN);
  EXPECT_TRUE(mpfr_equal_p(as_mpf(s).raw(), want.raw()));
  expect_error(call("fsum", {L({F(1), S("x")})}), PyErrorKind::Type, "fsum of a non-number");
}

// ---- Roots ----------------------------------------------------------------------------

TEST(MpLibrary, FindRoot) {
  Value f = function_value([](std::span<const Value> a) -> PyResult {
    double x = a[0].as_float();
    return Value::from_float(x * x - 2.0);
  });
  double r = as_f(call("findroot", {f, L({I(0), I(2)})}));
  // About one unit in the last place of sqrt(2).
  EXPECT_LE(std::fabs(r - std::sqrt(2.0)), 2.3e-16);
  // f is 2 at one end and 7 at the other. A root needs a sign change, as on [0, 2], where f runs
  // from -2 to 2.
  expect_error(call("findroot", {f, L({I(2), I(3)})}), PyErrorKind::Unsupported,
               "mpmath.findroot: no sign change in the bracket");
  expect_error(call("findroot", {f, L({I(0), I(1), I(2)})}), PyErrorKind::Unsupported,
               "mpmath.findroot without a bracket");
  expect_error(call("findroot", {f, I(2)}), PyErrorKind::Type, "object is not iterable");
}

TEST(MpLibrary, PolyrootsDouble) {
  Prec p(53);
  PyResult a = call("polyroots", {L({I(1), I(-3), I(2)})});
  ASSERT_TRUE(a.ok());
  ASSERT_EQ(a->list_items().size(), 2u);
  // Real roots come in ascending order, and these must be exact.
  EXPECT_EQ(a->list_items()[0].as_float(), 1.0);
  EXPECT_EQ(a->list_items()[1].as_float(), 2.0);
  PyResult b = call("polyroots", {L({I(1), I(0), I(1)})});
  ASSERT_TRUE(b.ok());
  ASSERT_EQ(b->list_items().size(), 2u);
  for (const Value& v : b->list_items()) {
    ASSERT_TRUE(v.is_complex());
    EXPECT_EQ(cx(v).real(), 0.0);
    EXPECT_EQ(std::fabs(cx(v).imag()), 1.0);
  }
  // Only the opposite signs of the pair are required, not which of i and -i comes first.
  EXPECT_EQ(cx(b->list_items()[0]).imag(), -cx(b->list_items()[1]).imag());
  PyResult c = call("polyroots", {L({I(1), I(0), I(-1)})});
  EXPECT_EQ(c->list_items()[0].as_float(), -1.0);
  EXPECT_EQ(c->list_items()[1].as_float(), 1.0);
  // At 53 bits an empty list simply has no roots; above that it is an error, as the next test
  // shows.
  EXPECT_EQ(call("polyroots", {L({})})->list_items().size(), 0u);
  EXPECT_EQ(call("polyroots", {L({I(5)})})->list_items().size(), 0u);
  expect_error(call("polyroots", {L({I(0), I(1), I(2)})}), PyErrorKind::Value,
               "Input to polyroots must not be the zero polynomial");
  PyResult z = call("polyroots", {L({I(1), I(-1), I(0)})});
  EXPECT_EQ(z->list_items()[0].as_float(), 0.0);
}

TEST(MpLibrary, PolyrootsWorkingPrecision) {
  Prec p(100);
  PyResult a = call("polyroots", {L({I(1), I(0), I(1)})});
  ASSERT_TRUE(a.ok());
  ASSERT_EQ(a->list_items().size(), 2u);
  for (const Value& v : a->list_items()) {
    ASSERT_TRUE(v.is_complex());
    EXPECT_EQ(cx(v).real(), 0.0);
    // 0.0 == -0.0 holds, so the comparison above would accept a negative zero; the sign bit rules
    // it out.
    EXPECT_FALSE(std::signbit(cx(v).real()));
    EXPECT_EQ(std::fabs(cx(v).imag()), 1.0);
  }
  PyResult b = call("polyroots", {L({I(1), I(0), I(-1)})});
  ASSERT_TRUE(b.ok());
  // Real roots are Mpfs at this precision, while the complex pair above was read as doubles.
  EXPECT_EQ(mpfr_cmp_si(b->list_items()[0].mpf().raw(), -1), 0);
  EXPECT_EQ(mpfr_cmp_si(b->list_items()[1].mpf().raw(), 1), 0);
  PyResult lin = call("polyroots", {L({I(2), I(-4)})});
  ASSERT_TRUE(lin.ok());
  EXPECT_EQ(mpfr_cmp_ui(lin->list_items()[0].mpf().raw(), 2), 0);
  expect_error(call("polyroots", {L({})}), PyErrorKind::Value, "Input to polyroots must not be the zero polynomial");
  expect_error(call("polyroots", {L({I(0)})}), PyErrorKind::Value,
               "Input to polyroots must not be the zero polynomial");
  EXPECT_EQ(call("polyroots", {L({I(5)})})->list_items().size(), 0u);
  // A zero leading coefficient gives a different error here than at 53 bits, and a Complex zero
  // counts as zero too.
  expect_error(call("polyroots", {L({I(0), I(1), I(2)})}), PyErrorKind::ZeroDivision);
  expect_error(call("polyroots", {L({C(0, 0), I(1)})}), PyErrorKind::ZeroDivision);
  {
    // The inner guard puts back 100 bits, not the default, when this block ends.
    Prec wide(2000);
    PyResult d = call("polyroots", {L({I(1), I(-3), I(2)})});
    ASSERT_TRUE(d.ok());
    EXPECT_EQ(d->list_items()[1].as_float(), 2.0);
  }
}

}  // namespace
}  // namespace ov
