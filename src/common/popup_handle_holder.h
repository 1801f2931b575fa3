#pragma once
// A popup handle and the controller it belongs to; each holder owns one reference on the handle.

#include <utility>

#include "host/popup_controller.h"

namespace popup {

class handle_holder {
 public:
  handle_holder() = default;
  // Takes a reference of its own on `handle`.
  handle_holder(PopupController* controller, Handle* handle) : controller_(controller), handle_(handle) {
    if (handle_ != nullptr) controller_->AddRef(handle_);
  }
  // Takes over a reference the caller already owns (a fresh MakeUnique result).
  static handle_holder adopt(PopupController* controller, Handle* handle) {
    handle_holder holder;
    holder.controller_ = controller;
    holder.handle_ = handle;
    return holder;
  }
  handle_holder(const handle_holder& other) : handle_holder(other.controller_, other.handle_) {}
  handle_holder(handle_holder&& other) noexcept
      : controller_(std::exchange(other.controller_, nullptr)), handle_(std::exchange(other.handle_, nullptr)) {}
  handle_holder& operator=(handle_holder other) noexcept {
    std::swap(controller_, other.controller_);
    std::swap(handle_, other.handle_);
    return *this;
  }
  ~handle_holder() { reset(); }

  void reset() {
    if (handle_ != nullptr) controller_->Release(std::exchange(handle_, nullptr));
  }

  Handle* get() const { return handle_; }
  Handle* operator->() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }

 private:
  PopupController* controller_ = nullptr;
  Handle* handle_ = nullptr;
};

}  // namespace popup
