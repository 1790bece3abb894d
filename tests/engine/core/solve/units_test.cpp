/*
 * Pins down how unit text becomes a dimension, a factor and an offset, and how exponent text
 * becomes an exact fraction. The cases call read_unit or read_dimension and compare the result
 * with values written by hand, with the reading of a plainer spelling, or with the table entry
 * that unit_symbol returns. Refusals are checked by their message text as well, so rewording an
 * error breaks these tests. The tests share no state, just the dim helper that builds expected
 * dimensions.
 */
#include "engine/core/units.h"

#include <gtest/gtest.h>

#include <cmath>

#include <string>

namespace ov {
namespace {

// Fills the exponents from the first slot on, and slots not named keep their default. The cases
// show the order: kg, m, s, A, K, mol, cd, angle. So N*m^2/C^2 is kg*m*s^-2 times m^2 over
// (A*s)^2, written {1, 3, -4, -2}.
Dimension dim(std::initializer_list<std::int64_t> exps) {
  Dimension d;
  int i = 0;
  for (std::int64_t e : exps) d.exp[i++] = Rational{e, 1};
  return d;
}

TEST(ReadUnit, DimensionsAndFactors) {
  struct Case {
    const char* text;
    Dimension dim;
    double factor;
  } cases[] = {
      {"m/s^2", dim({0, 1, -2}), 1},
      {"kg*m^2/s", dim({1, 2, -1}), 1},
      {"J/(mol*K)", dim({1, 2, -2, 0, -1, -1}), 1},
      {"W/(m^2*K^4)", dim({1, 0, -3, 0, -4}), 1},
      {"N*m^2/C^2", dim({1, 3, -4, -2}), 1},
      {"1/m^3", dim({0, -3}), 1},
      {"1", dim({}), 1},
      {"1/s", dim({0, 0, -1}), 1},
      {"km", dim({0, 1}), 1000},
      {"kg", dim({1}), 1},
      {"mg", dim({1}), 1e-6},
      {"keV", dim({1, 2, -2}), 1.602176634e-16},
      {"kWh", dim({1, 2, -2}), 3600000},
      {"\u00B5m", dim({0, 1}), 1e-6},
      {"\u03BCm", dim({0, 1}), 1e-6},
      {"um", dim({0, 1}), 1e-6},
      {"min", dim({0, 0, 1}), 60},
      {"mi", dim({0, 1}), 1609.344},
      {"cd", dim({0, 0, 0, 0, 0, 0, 1}), 1},
      {"k\u03A9", dim({1, 2, -3, -2}), 1000},
      {"%", dim({}), 0.01},
      {"rpm", dim({0, 0, -1, 0, 0, 0, 0, 1}), 0.10471975511965977},
      {"m/s/s", dim({0, 1, -2}), 1},
      {"deg", dim({0, 0, 0, 0, 0, 0, 0, 1}), 0.017453292519943295},
      {"\u00B0", dim({0, 0, 0, 0, 0, 0, 0, 1}), 0.017453292519943295},
  };
  for (const Case& c : cases) {
    auto u = read_unit(c.text);
    // ASSERT ends the test here, because the lines below dereference u and need a value in it.
    ASSERT_TRUE(u.ok()) << c.text << ": " << u.error();
    EXPECT_EQ(u->dim, c.dim) << c.text;
    EXPECT_DOUBLE_EQ(u->factor, c.factor) << c.text;
    EXPECT_EQ(u->offset, 0) << c.text;
  }
  // EXPECT_DOUBLE_EQ in the loop forgives a few units in the last place. These two factors must be
  // the very double that the literal gives.
  EXPECT_EQ(read_unit("keV")->factor, 1.602176634e-16);
  EXPECT_EQ(read_unit("kWh")->factor, 3600000);
}

TEST(ReadUnit, TypographicFormsEqualPlainOnes) {
  const std::pair<const char*, const char*> pairs[] = {
      {"m\u00B2", "m^2"}, {"kg\u00B7m", "kg*m"}, {"kg\u22C5m", "kg*m"},
      {"m^\u22121", "m^-1"}, {"s**2", "s^2"}, {"m\u00B3", "m^3"},
  };
  for (auto [a, b] : pairs) {
    // Both spellings are read and compared with each other, so a pair needs no expected numbers of
    // its own.
    auto ua = read_unit(a), ub = read_unit(b);
    ASSERT_TRUE(ua.ok() && ub.ok()) << a;
    EXPECT_EQ(ua->dim, ub->dim) << a;
    EXPECT_EQ(ua->factor, ub->factor) << a;
  }
}

TEST(ReadUnit, OffsetUnits) {
  auto c = read_unit("degC");
  ASSERT_TRUE(c.ok());
  EXPECT_EQ(c->offset, 273.15);
  EXPECT_EQ(c->dim, dim({0, 0, 0, 0, 1}));
  // Parentheses around a lone offset unit combine it with nothing, so the offset survives them.
  auto paren = read_unit("(degC)");
  ASSERT_TRUE(paren.ok());
  EXPECT_EQ(paren->offset, 273.15);
  EXPECT_EQ(read_unit("\u00B0C")->offset, 273.15);
  // An offset has no meaning inside a product, quotient or power, so the unit is refused on either
  // side of an operator.
  EXPECT_EQ(read_unit("degC*m").error(), "an offset unit cannot be combined with another unit");
  EXPECT_EQ(read_unit("m/degC").error(), "an offset unit cannot be combined with another unit");
  EXPECT_EQ(read_unit("degC^2").error(), "an offset unit cannot be raised to a power");
}

TEST(ReadUnit, RationalPowers) {
  auto half = read_unit("m^(1/2)");
  ASSERT_TRUE(half.ok());
  EXPECT_EQ(half->dim[BaseDim::Length], (Rational{1, 2}));
  // The decimal must give the same exact fraction as 1/2, not a nearby one, since dimensions are
  // compared for equality.
  auto point = read_unit("m^0.5");
  ASSERT_TRUE(point.ok());
  EXPECT_EQ(point->dim, half->dim);
  // Sign and spaces are accepted inside the parentheses. The power applies to the prefix too:
  // 1000^(-1/2) is about 0.0316.
  auto km = read_unit("km^( -1 / 2 )");
  ASSERT_TRUE(km.ok());
  EXPECT_EQ(km->dim[BaseDim::Length], (Rational{-1, 2}));
  EXPECT_DOUBLE_EQ(km->factor, 1 / std::sqrt(1000.0));
}

// Two kinds of message: a well-formed word that names no unit is quoted alone, while text that
// breaks the grammar is quoted whole. Some cases sit right beside accepted forms: m^0.5 reads but
// m^(0.5) does not, and 1/s reads but 10/s does not.
TEST(ReadUnit, Errors) {
  const std::pair<const char*, const char*> cases[] = {
      {"kh", "unknown unit: kh"},
      {"kft", "unknown unit: kft"},
      {"mdeg", "unknown unit: mdeg"},
      {"m^(0.5)", "not a unit: m^(0.5)"},
      {"m^+2", "not a unit: m^+2"},
      {"m s", "not a unit: m s"},
      {"2 m", "not a unit: 2 m"},
      {"10/s", "not a unit: 10/s"},
      {"m^2^3", "not a unit: m^2^3"},
      {"(m/s", "unbalanced parenthesis"},
      {"m)", "not a unit: m)"},
      {"", "empty or oversized unit"},
      {"   ", "empty or oversized unit"},
      {"m/", "not a unit: m/"},
      {"kg_m", "not a unit: kg_m"},
      {"1m", "not a unit: 1m"},
      {"\u2212m", "not a unit: \u2212m"},
  };
  for (auto [text, msg] : cases) {
    auto u = read_unit(text);
    ASSERT_FALSE(u.ok()) << text;
    EXPECT_EQ(u.error(), msg) << text;
  }
}

TEST(ReadUnit, LengthLimitCountsCharacters) {
  std::string sixty = "mm";
  // "mm" has 2 characters and 29 times "*m" adds 58, which makes 60, the longest text accepted.
  // Starting from "mol" gives 61 and is refused.
  for (int i = 0; i < 29; ++i) sixty += "*m";
  ASSERT_EQ(sixty.size(), 60u);
  EXPECT_TRUE(read_unit(sixty).ok());
  std::string sixty_one = "mol";
  for (int i = 0; i < 29; ++i) sixty_one += "*m";
  ASSERT_EQ(sixty_one.size(), 61u);
  EXPECT_EQ(read_unit(sixty_one).error(), "empty or oversized unit");
  // 60 characters in 79 bytes: characters are counted, not bytes.
  std::string micro = "mol";
  for (int i = 0; i < 19; ++i) micro += "*\u00B5m";
  auto u = read_unit(micro);
  ASSERT_TRUE(u.ok()) << u.error();
  // mol carries no length, so the exponent comes from the 19 factors alone and shows that the
  // whole text was read.
  EXPECT_EQ(u->dim[BaseDim::Length], (Rational{19, 1}));
}

TEST(ReadUnit, HugeExponentsAreNotUnits) {
  // One exponent fits in 64 bits, but their product is about 1e20, above the limit of about
  // 9.2e18. The reader must report this instead of wrapping round.
  auto u = read_unit("(m^9999999999)^9999999999");
  ASSERT_FALSE(u.ok());
  EXPECT_EQ(u.error(), "not a unit: (m^9999999999)^9999999999");
}

TEST(ReadUnit, SpeedOfLight) {
  auto c = read_unit("c");
  ASSERT_TRUE(c.ok()) << c.error();
  EXPECT_EQ(c->dim, dim({0, 1, -1}));
  EXPECT_EQ(c->factor, 299792458);
  auto p = read_unit("kg*c");
  ASSERT_TRUE(p.ok());
  EXPECT_EQ(p->dim, dim({1, 1, -1}));
  // "c" takes no prefix, and stays the prefix centi before other symbols.
  EXPECT_EQ(read_unit("kc").error(), "unknown unit: kc");
  EXPECT_EQ(read_unit("mc").error(), "unknown unit: mc");
  EXPECT_EQ(read_unit("cm/s")->factor, 0.01);
}

// Every word of the table, alone and after every prefix, means what the
// table and the prefix rule say: the speed of light changed no other word.
TEST(ReadUnit, WholeTableWithPrefixes) {
  // Symbols are listed by hand, so a new table entry is covered here once it is added to this
  // list.
  const char* const symbols[] = {"m",  "g",  "kg",  "t",   "s",   "h",   "hr",  "min",  "day",  "yr",
                                 "A",  "K",  "mol", "cd",  "rad", "L",   "Hz",  "N",    "Pa",   "bar",
                                 "atm", "mmHg", "J", "Nm", "eV",  "Wh",  "cal", "Cal",  "W",    "VA",
                                 "var", "VAr", "hp", "C",  "V",   "ohm", "\u03A9", "S", "mho", "F",
                                 "H",  "T",  "Wb",  "ft",  "yd",  "mi",  "mph", "rpm",  "c"};
  const std::pair<const char*, double> prefixes[] = {
      {"G", 1e9}, {"M", 1e6}, {"k", 1e3}, {"c", 0.01}, {"m", 0.001}, {"u", 1e-6},
      {"\u00B5", 1e-6}, {"\u03BC", 1e-6}, {"n", 1e-9}, {"p", 1e-12}, {"f", 1e-15}};
  for (const char* sym : symbols) {
    auto entry = unit_symbol(sym);
    ASSERT_TRUE(entry.has_value()) << sym;
    auto u = read_unit(sym);
    ASSERT_TRUE(u.ok()) << sym;
    EXPECT_EQ(u->factor, entry->factor) << sym;
    for (auto [prefix, factor] : prefixes) {
      const std::string word = std::string(prefix) + sym;
      auto w = read_unit(word);
      // A word with its own entry wins over prefix plus symbol. "f" and "t" spell "ft", which must
      // read as the table's ft and not as a prefixed t, so this test has to come before the prefix
      // rule.
      if (auto own = unit_symbol(word)) {  // "kg", "cd", "mi", "min", ...
        ASSERT_TRUE(w.ok()) << word;
        EXPECT_EQ(w->factor, own->factor) << word;
      } else if (entry->prefix) {
        ASSERT_TRUE(w.ok()) << word;
        // Compared exactly: the factor must be the double that one multiplication of prefix and
        // table factor gives.
        EXPECT_EQ(w->factor, factor * entry->factor) << word;
      } else if (w.ok()) {
        ADD_FAILURE() << word << " reads although " << sym << " takes no prefix";
      }
    }
  }
}

TEST(ReadUnit, FactorsThatLeaveTheDoubles) {
  // km^200 is 1e600 and fm^30 is 1e-450, both outside what a double can hold. The first two texts
  // are refused although their quotients, 1000 and 1e-15, would fit.
  for (const char* text : {"km^200/km^199/s", "fm^30/fm^29/s", "Gm^400", "fm^400"}) {
    auto u = read_unit(text);
    ASSERT_FALSE(u.ok()) << text;
    EXPECT_EQ(u.error(), "not a unit: " + std::string(text));
  }
}

TEST(ReadDimension, Cases) {
  EXPECT_EQ(read_dimension("1/2"), (Rational{1, 2}));
  // Fractions come back reduced with the sign on top, so -2/4 and 2/-4 both give -1/2. Decimals
  // follow the same rule: -1.25 is -125/100, hence -5/4.
  EXPECT_EQ(read_dimension("-2/4"), (Rational{-1, 2}));
  EXPECT_EQ(read_dimension("2/-4"), (Rational{-1, 2}));
  EXPECT_EQ(read_dimension(" 3 / 6 "), (Rational{1, 2}));
  EXPECT_EQ(read_dimension("0.5"), (Rational{1, 2}));
  EXPECT_EQ(read_dimension("-1.25"), (Rational{-5, 4}));
  EXPECT_EQ(read_dimension(".5"), (Rational{1, 2}));
  EXPECT_EQ(read_dimension("-2"), (Rational{-2, 1}));
  EXPECT_EQ(read_dimension("0/5"), (Rational{0, 1}));
  EXPECT_EQ(read_dimension("2/0"), std::nullopt);
  EXPECT_EQ(read_dimension(""), std::nullopt);
  EXPECT_EQ(read_dimension("+"), std::nullopt);
  EXPECT_EQ(read_dimension("."), std::nullopt);
  EXPECT_EQ(read_dimension("1e3"), std::nullopt);
  // This is 2^63, one more than a signed 64-bit integer holds. The next case would need the
  // denominator 10^19, and the last one has the quotient 2^63, so they overflow as well.
  EXPECT_EQ(read_dimension("9223372036854775808"), std::nullopt);
  EXPECT_EQ(read_dimension("0.1234567890123456789"), std::nullopt);
  EXPECT_EQ(read_dimension("-9223372036854775808/-1"), std::nullopt);
}

}  // namespace
}  // namespace ov
