// Questions read against procedures of the built-in package.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brellan/model.h"
#include "engine/ask/cache.h"
#include "engine/ask/capability.h"
#include "engine/ask/index.h"
#include "engine/ask/tokens.h"
#include "engine/base/num.h"
#include "engine/core/pack.h"

namespace {

using Strings = std::vector<std::string>;

const ov::Package& package() { return brellan::get_model().package; }

const ov::ask::AskIndex& index() {
  static const ov::ask::AskIndex built = ov::ask::build_ask_index(package());
  return built;
}

ov::ask::Reading read(std::string_view key, std::string_view question) {
  const ov::Procedure* proc = ov::find_procedure(package(), key);
  EXPECT_NE(proc, nullptr) << key;
  if (proc == nullptr) return {};
  return ov::ask::match_capability(package(), index(), *proc, ov::ask::tokenize_words(question));
}

Strings inputs_of(const ov::ask::Reading& r) {
  Strings out;
  for (const auto& [symbol, value] : r.inputs) {
    switch (value.kind()) {
      case ov::EngineValue::Kind::Text: out.push_back(symbol + "=" + value.as_text()); break;
      case ov::EngineValue::Kind::Float: out.push_back(symbol + "=" + ov::float_repr(value.as_float())); break;
      case ov::EngineValue::Kind::Int: out.push_back(symbol + "=" + std::to_string(value.as_int())); break;
      case ov::EngineValue::Kind::Json: out.push_back(symbol + "=" + value.as_json().dump()); break;
    }
  }
  return out;
}

TEST(BuiltInReading, AssignmentsAndTarget) {
  const ov::ask::Reading step = read("step_potential", "E = 5 eV, V0 = 3 eV. What is the transmission probability?");
  EXPECT_EQ(inputs_of(step), (Strings{"E=5 eV", "V0=3 eV"}));
  EXPECT_EQ(step.target, "T");
  EXPECT_EQ(step.match_score, 3.5f);
  EXPECT_TRUE(step.complete()) << testing::PrintToString(step.doubts);

  const ov::ask::Reading bohr = read("bohr_energy_level", "What is the energy of level n = 3 of hydrogen with Z = 1?");
  EXPECT_EQ(inputs_of(bohr), (Strings{"Z=1.0", "n=3.0"}));
  EXPECT_TRUE(bohr.needs.empty());
  EXPECT_EQ(bohr.target, "E_eV");
}

TEST(BuiltInReading, ListsAndNeeds) {
  const ov::ask::Reading purity = read("qubit_entropy_purity", "Find the purity of the Bloch vector [0.3, 0.4, 0.5].");
  EXPECT_EQ(inputs_of(purity), Strings{"r=[0.3,0.4,0.5]"});
  EXPECT_EQ(purity.target, "purity");

  const char* question = "A rocket moves at v = 150000 km/s. What is its Lorentz factor?";
  const ov::ask::Reading lorentz = read("lorentz_factor", question);
  EXPECT_EQ(inputs_of(lorentz), Strings{"v=150000 km/s"});
  EXPECT_EQ(lorentz.target, "gamma");
  EXPECT_TRUE(lorentz.complete()) << testing::PrintToString(lorentz.doubts);
  const ov::ask::Reading dilation = read("time_dilation", question);
  EXPECT_EQ(dilation.needs, Strings{"t0"});
  EXPECT_FALSE(dilation.complete());
}

}  // namespace
