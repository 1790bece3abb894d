// Fixture models for the self-test's worker and driver: capabilities that
// solve, refuse, throw, lack a form or return figures, a fake clock that each
// computation advances by its own cost, and captured output streams.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "desktop/model/model_data.h"
#include "desktop/model/records.h"
#include "desktop/selftest/driver.h"

namespace selftest_fixture {

using namespace tamsel;

// Advanced only by the fixtures' computations; safe on several threads.
struct FakeClock {
  std::atomic<std::int64_t> now_ns{1'000'000'000};
  void advance_ms(double ms) { now_ns += static_cast<std::int64_t>(ms * 1e6); }
  SelftestClock clock() {
    return [this] { return std::chrono::nanoseconds(now_ns.load()); };
  }
};

// One capability of a fixture model and how its test goes.
struct Cap {
  std::string key;
  std::string outcome = "SOLVED";
  std::string message{};
  bool has_form = true;
  bool throws = false;
  bool explained = true;
  double cost_ms = 1.0;
  std::vector<std::pair<std::string, bool>> figures{};  // slug, drawn
  std::function<void()> body{};                       // runs inside run_capability
  std::string question{};
  std::optional<ov::Json> math{};
  std::vector<std::optional<ov::Json>> cond_math{};
};

inline Cap solved(std::string key) { return Cap{.key = std::move(key)}; }
inline Cap refused(std::string key, std::string message) {
  return Cap{.key = std::move(key), .outcome = "INVALID_INPUT", .message = std::move(message)};
}
inline Cap throwing(std::string key) { return Cap{.key = std::move(key), .throws = true}; }

// What the figure road was asked, from any worker thread.
struct Calls {
  std::mutex mutex;
  std::vector<std::string> figure_requests;
  std::vector<std::pair<bool, float>> figure_styles;  // dark, scale
};

// A model whose catalogue lists its capabilities in one topic, in order.
struct Model {
  std::string id;
  std::vector<Cap> caps;
  bool in_catalogue = true;
  IndexModel catalogue;
  ModelDescription description;
  std::shared_ptr<Calls> calls = std::make_shared<Calls>();

  Model(std::string model_id, std::vector<Cap> list) : id(std::move(model_id)), caps(std::move(list)) {
    catalogue.id = id;
    IndexTopic topic{"Topic", {}};
    for (const Cap& cap : caps) {
      topic.caps.push_back(IndexCap{cap.key, cap.key, "procedure"});
      CapData data;
      data.name = cap.key;
      data.question = cap.question;
      data.math = cap.math;
      data.cond_math = cap.cond_math;
      for (std::size_t i = 0; i < cap.cond_math.size(); ++i) data.conditions.push_back(ov::Json::string("c"));
      description.caps.emplace(cap.key, std::move(data));
    }
    catalogue.topics.push_back(std::move(topic));
  }

  const Cap* find(std::string_view key) const {
    for (const Cap& cap : caps)
      if (cap.key == key) return &cap;
    return nullptr;
  }

  SelftestModel selftest_model(FakeClock& clock) const {
    SelftestCompute compute;
    compute.build_form = [this](std::string_view key) -> std::optional<CapabilityForm> {
      const Cap* cap = find(key);
      if (cap == nullptr || !cap->has_form) return std::nullopt;
      CapabilityForm form;
      form.key = std::string(key);
      return form;
    };
    compute.run_capability = [this, &clock](const CapabilityForm& form) {
      const Cap& cap = *find(form.key);
      clock.advance_ms(cap.cost_ms);
      if (cap.body) cap.body();
      if (cap.throws) throw std::runtime_error("fixture failure in " + cap.key);
      ComputeRun run;
      run.result.outcome = cap.outcome;
      run.result.message = cap.message;
      run.result.solved = cap.outcome == "SOLVED";
      if (cap.explained) run.result.explanation = "explained";
      run.request = "request of " + cap.key;
      return run;
    };
    compute.build_figures = [this](std::string_view request, bool dark, float scale) {
      {
        std::lock_guard<std::mutex> lock(calls->mutex);
        calls->figure_requests.emplace_back(request);
        calls->figure_styles.emplace_back(dark, scale);
      }
      const Cap& cap = *find(request.substr(std::string_view("request of ").size()));
      std::vector<Figure> figures;
      for (const auto& [slug, drawn] : cap.figures) {
        Figure figure;
        figure.slug = slug;
        if (drawn) figure.image = std::make_shared<RasterImage>();
        figures.push_back(std::move(figure));
      }
      return figures;
    };
    return SelftestModel{id, in_catalogue ? &catalogue : nullptr, std::move(compute)};
  }
};

// Standard output and error, captured.
struct Streams {
  std::mutex mutex;
  std::string out;
  std::string err;
  LineWriter writer(std::string& into) {
    return [this, &into](std::string_view text) {
      std::lock_guard<std::mutex> lock(mutex);
      into.append(text);
    };
  }
};

// Every line of a text that begins with `prefix`.
inline std::vector<std::string> lines_starting(const std::string& text, std::string_view prefix) {
  std::vector<std::string> found;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(pos, end - pos);
    if (line.starts_with(prefix)) found.push_back(line);
    pos = end + 1;
  }
  return found;
}

}  // namespace selftest_fixture
