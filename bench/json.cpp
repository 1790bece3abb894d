// bench-deps: ov_base
// JSON reading and writing of a document of about 100 KB, and the number
// text functions.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "engine/base/json.h"
#include "engine/base/num.h"

namespace {

// A document shaped like the built-in data: records with texts, numbers,
// nested arrays and a few escapes and non-ASCII characters.
std::string sample_document() {
  std::string s = "{\"procedures\":[";
  // The size is tested before each record, so the last one is whole and the text ends a little
  // past 100,000 bytes.
  for (int i = 0; s.size() < 100'000; ++i) {
    if (i > 0) s += ',';
    const std::string n = std::to_string(i);
    s += "{\"key\":\"cap_" + n + "\",\"name\":\"Capability n\\u00b0" + n +
         " \\\"quoted\\\" é\",\"inputs\":[{\"symbol\":\"v\",\"kind\":\"speed\",\"min\":0,\"max\":2.99792458e8},"
         "{\"symbol\":\"m\",\"kind\":\"mass\",\"required\":true,\"min\":1e-31}],"
         "\"terms\":[[1.5,-2,\"x\"],[0.000123,6.02214076e23,null]],\"primary\":false}";
  }
  s += "]}";
  return s;
}

void BM_JsonRead(benchmark::State& state) {
  const std::string doc = sample_document();
  for (auto _ : state) {
    // The result is destroyed at the end of each pass, so the time includes freeing the parsed
    // tree.
    ov::JsonParse r = ov::parse_json(doc);
    benchmark::DoNotOptimize(r);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(doc.size()));
}
BENCHMARK(BM_JsonRead);

void BM_JsonWrite(benchmark::State& state) {
  const std::string doc = sample_document();
  const ov::Json j = *ov::parse_json(doc).value;
  std::string out;
  for (auto _ : state) {
    // On the usual library implementations clear keeps the capacity, so later passes time the
    // writing and not the growth of the buffer.
    out.clear();
    j.dump_to(out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(doc.size()));
}
BENCHMARK(BM_JsonWrite);

void BM_FloatRepr(benchmark::State& state) {
  const double xs[] = {0.1, 1.0 / 3.0, 6.02214076e23, 1e-7, 123.456, 2.0, 5e-324, 1.7976931348623157e308};
  std::size_t i = 0;
  for (auto _ : state) {
    // The mask walks the indices 0 to 7 and round again, so the array has to keep eight entries.
    std::string s = ov::float_repr(xs[i++ & 7]);
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_FloatRepr);

void BM_FormatNumber6(benchmark::State& state) {
  const double xs[] = {0.1, 1.0 / 3.0, 6.02214076e23, 1e-7, 123.456, 2.0, 5e-324, 1.7976931348623157e308};
  std::size_t i = 0;
  for (auto _ : state) {
    std::string s = ov::format_number(xs[i++ & 7], 6);
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_FormatNumber6);

void BM_ParseFloatText(benchmark::State& state) {
  // Beside plain numbers stand outer spaces, a digit separator, an infinity, a nan and 1e-400,
  // which lies below the smallest double, 5e-324.
  const char* xs[] = {"0.1", " 1_000.5 ", "6.02214076e23", "-inf", "1e-400", "123.456", "2", "nan"};
  std::size_t i = 0;
  for (auto _ : state) {
    auto v = ov::parse_float_text(xs[i++ & 7]);
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(BM_ParseFloatText);

}  // namespace
