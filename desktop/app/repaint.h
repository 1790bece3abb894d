// Repaint requests: how a job thread asks the window for a new frame.
#pragma once

#include <functional>
#include <memory>
#include <utility>

namespace tamsel {

// A shared handle through which any thread asks the window for a new frame.
// A default handle does nothing.
class RepaintHandle {
 public:
  RepaintHandle() = default;
  explicit RepaintHandle(std::function<void()> request)
      : request_(std::make_shared<const std::function<void()>>(std::move(request))) {}
  void request_repaint() const {
    if (request_ && *request_) (*request_)();
  }

 private:
  std::shared_ptr<const std::function<void()>> request_;
};

}  // namespace tamsel
