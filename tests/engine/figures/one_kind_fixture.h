// A test of one figure kind that re-solves the kinds fixture's procedures:
// draw() solves a request, samples it with a manual clock and draws the kind;
// whatever it draws must render.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "tests/engine/figures/fixture.h"
#include "tests/engine/figures/kinds_fixture.h"
#include "tests/engine/figures/render_check.h"

namespace ov::figfix {

template <auto DrawKind>
class OneKind : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }

  std::optional<fig::DrawnFigure> draw(const std::string& key, RequestInputs inputs,
                                       std::optional<std::uint64_t> budget = std::nullopt) {
    request_ = solve_kinds(key, std::move(inputs));
    fig::SamplerState s = kinds_sampler(request_, clock_, budget);
    auto figure = DrawKind(s, request_.context);
    if (figure) {
      EXPECT_TRUE(fig::testing::renders(figure->body)) << figure->caption;
    }
    return figure;
  }

  ManualClock clock_;
  KindsRequest request_;
};

}  // namespace ov::figfix
