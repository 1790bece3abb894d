#include "engine/core/plain_request.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/base/json.h"
#include "tests/xorshift.h"

namespace ov {
namespace {

bool same_value(const EngineValue& a, const EngineValue& b) {
  if (a.kind() != b.kind() || a.written != b.written) return false;
  switch (a.kind()) {
    case EngineValue::Kind::Text: return a.as_text() == b.as_text();
    case EngineValue::Kind::Int: return a.as_int() == b.as_int();
    case EngineValue::Kind::Float: {
      const double x = a.as_float(), y = b.as_float();
      return std::memcmp(&x, &y, sizeof x) == 0;
    }
    case EngineValue::Kind::Json: return a.as_json() == b.as_json();
  }
  return false;
}

// What the general route reads from the same text.
void expect_as_general(const std::string& text) {
  std::optional<PlainRequest> plain = read_plain_request(text);
  ASSERT_TRUE(plain) << text;
  JsonParse parsed = parse_json(text);
  ASSERT_TRUE(parsed.ok()) << text;
  const Request general = read_request(*parsed.value);
  EXPECT_EQ(plain->key, general.key) << text;
  EXPECT_EQ(plain->target, general.target) << text;
  ASSERT_EQ(plain->inputs.size(), general.inputs.size()) << text;
  for (std::size_t i = 0; i < general.inputs.size(); ++i) {
    EXPECT_EQ(plain->inputs[i].first, general.inputs[i].first) << text;
    EXPECT_TRUE(same_value(plain->inputs[i].second, general.inputs[i].second)) << text;
  }
  EXPECT_EQ(plain->fingerprint, request_fingerprint(*parsed.value)) << text;
}

TEST(PlainRequest, ReadsAsTheGeneralRoute) {
  for (const char* text : {
           R"({"key":"lorentz_factor","inputs":{"v":"0.6 c"}})",
           " {\n\t\"inputs\" : { \"E1\" : 50 , \"p1\":\"30, 0, 40\", \"E1\": -1.5e-3 } ,\r\n \"key\":\"k\" } ",
           R"({"key":"k","target":"gamma","inputs":{}})",
           R"({"key":"k"})",
           R"({"key":"","inputs":{"n":12345678901234567890,"x":1e400,"z":-0,"w":2.50}})",
           R"({"key":"k","inputs":{"i":-9223372036854775808,"j":9223372036854775808,"f":0.1,"g":-1E+2}})",
           R"({"key":"k","inputs":{"a":999999999999999999,"b":-999999999999999999,"c":1000000000000000000,"d":0}})",
           // Strings of eight bytes and more, white space inside strings and between tokens.
           R"({"key":"abcdefgh","inputs":{"long_symbol_name":"179875474.79999998 m/s","v":"a b ~"}})",
           "{\"key\":\"relativistic_momentum_energy\",\"inputs\":{\"m\" :\"1 kg\",\n\"v\": \"0.6 c\"}}",
           "{\"key\":\"k\",\"inputs\" : {\"m\":\"1 \x7F kg\"},\"target\":\"0123456789abcdefg\"}",
           // The window's request names no target as null.
           R"({"key":"lorentz_factor","inputs":{"v":"179875474.79999998 m/s"},"target":null})",
           "{\"key\":\"k\", \"target\" :\tnull , \"inputs\":{}}",
           R"({"target":null,"key":"k"})",
       })
    expect_as_general(text);
}

// Random requests of the plain form and near it (members in any order and
// repeated, white space, numbers of every form, strings with escapes, control
// and non-ASCII bytes, other values, broken ends): whenever the plain reader
// reads one, it reads what the general reader reads.
TEST(PlainRequest, ReadsRandomRequestsAsTheGeneralRoute) {
  ov::testing_random::Xorshift64 next{0x2545f4914f6cdd1dull};
  const auto pick = [&](std::initializer_list<const char*> options) {
    return std::string(options.begin()[next() % options.size()]);
  };
  const auto space = [&] { return pick({"", "", "", " ", "\n\t", "  \r\n"}); };
  const auto string = [&] {
    return "\"" + pick({"v", "E1", "0.6 c", "kinetic_energy", "a b ~", "1 \x7F kg", "abcdefghijklmnopq", "",
                        "a\\\"b", "caf\xC3\xA9", "tab\there", "\x01"}) +
           "\"";
  };
  const auto number = [&] {
    return pick({"0", "-0", "12", "-1.5e-3", "1E+2", "0.1", "2.50", "1e400", "12345678901234567890",
                 "-9223372036854775808", "9223372036854775808", "999999999999999999", "01", "1.", ".5", "-"});
  };
  const auto value = [&] {
    switch (next() % 6) {
      case 0: return number();
      case 1: return pick({"true", "null", "[1,2]", "{}"});
      default: return string();
    }
  };
  std::size_t read = 0;
  for (int i = 0; i < 20000; ++i) {
    std::vector<std::string> members;
    const std::size_t count = next() % 4;
    for (std::size_t m = 0; m < count; ++m) {
      switch (next() % 6) {
        case 0: members.push_back("\"target\":" + space() + (next() % 3 ? string() : pick({"null", "1", "nul"}))); break;
        case 1: members.push_back("\"other\":" + value()); break;
        default: {
          std::string inputs = "{";
          const std::size_t n = next() % 4;
          for (std::size_t k = 0; k < n; ++k)
            inputs += (k ? "," : "") + space() + string() + space() + ":" + space() + value() + space();
          members.push_back("\"inputs\":" + space() + inputs + "}");
        }
      }
    }
    members.insert(members.begin() + static_cast<std::ptrdiff_t>(next() % (members.size() + 1)),
                   "\"key\"" + space() + ":" + space() + string());
    std::string text = space() + "{";
    for (std::size_t m = 0; m < members.size(); ++m) text += (m ? "," : "") + space() + members[m] + space();
    text += pick({"}", "}", "}", "} x", "", ",}"}) + space();
    if (!read_plain_request(text)) continue;
    ++read;
    expect_as_general(text);
    if (testing::Test::HasFailure()) break;
  }
  EXPECT_GT(read, 1000u);  // the common forms are read
}

// Every other form is left to the general reader (which also words the
// errors of malformed ones).
TEST(PlainRequest, LeavesOtherFormsToTheGeneralReader) {
  for (const char* text : {
           R"({"key":"a\"b"})", R"({"key":"caf)" "\xC3\xA9" R"("})", R"({"key":"k","key":"k"})",
           R"({"key":"k","inputs":[["v","0.6 c"]]})", R"({"key":"k","inputs":{"v":true}})",
           R"({"key":"k","inputs":{"v":[1,2]}})", R"({"key":"k","inputs":{"v":01}})",
           R"({"key":"k","inputs":{"v":1.}})", R"({"key":"k","other":1})",
           R"({"key":"k","target":nul})", R"({"key":"k","target":nullx})", R"({"key":"k","target":Null})",
           R"({"key":"k","target":null,"target":"x"})", R"({"key":"k","target":"x","target":null})",
           R"({"key":"k","target":1})", R"({"key":"k","target":null)",
           R"({"inputs":{}})", R"({"key":"k",})", R"({"key":"k"} x)", R"({"key":"k")", R"([])", "",
           "{\"key\":\"k\"}\xC2\xA0",
           // An escape, a control byte or a byte above ASCII anywhere in a long string.
           R"({"key":"abcdefgh\"ijklmnop"})", R"({"key":"abcdefghijklmno\n"})", "{\"key\":\"abcdefghij\x01klmnop\"}",
           "{\"key\":\"abcdefghijklmnop\x80\"}", "{\"key\":\"k\",\"inputs\":{\"v\":\"0.6\tc long text\"}}",
           "{\"key\":\"k\",\"inputs\":{\"v\":\"0123456789abcdef\xE2\x80\xAF\"}}", R"({"key":"abcdefghijklmnopq)",
       })
    EXPECT_FALSE(read_plain_request(text)) << text;
}

// Strings are read eight bytes at a time: the closing quote, and a byte that
// sends the text to the general reader, at every place within those words.
TEST(PlainRequest, FindsTheEndOfAStringAtEveryOffset) {
  for (std::size_t n = 0; n <= 19; ++n) {
    const std::string key(n, 'k');
    const std::string request = "{\"key\":\"" + key + "\"}";  // the key is read in place
    const std::optional<PlainRequest> plain = read_plain_request(request);
    ASSERT_TRUE(plain) << n;
    EXPECT_EQ(plain->key, key);
    for (std::size_t at = 0; at < n; ++at)
      for (const char bad : {'\\', '\x01', '\x80', '"'}) {
        std::string text = "{\"key\":\"" + key + "\"}";
        text[8 + at] = bad;
        EXPECT_FALSE(read_plain_request(text)) << n << " " << at << " " << int(bad);
      }
  }
}

}  // namespace
}  // namespace ov
