#pragma once
// A popup controller that records nothing: the least a controller must do for the product to run
// correctly (handles counted and freed with their handlers, types and groups handed out), so that a
// benchmark can weigh the product's own work against the controller calls it makes. Safe from any
// thread. An optional observer hears every Show (for latency figures).

#include <atomic>
#include <cstdint>
#include <functional>

#include "host/popup_controller.h"

namespace bench {

class NullPopupController final : public popup::PopupController {
 public:
  NullPopupController() = default;
  NullPopupController(const NullPopupController&) = delete;
  NullPopupController& operator=(const NullPopupController&) = delete;

  // Called on the showing thread with the handle, after the handle is marked visible. Set it before
  // any show; it is not guarded.
  std::function<void(popup::Handle*)> on_show;

  // Handles and groups made and not yet freed.
  int64_t live_handles() const { return live_handles_.load(); }
  int64_t live_groups() const { return live_groups_.load(); }

  popup::PopupType RegisterPopupType() override { return next_type_.fetch_add(1) + 1; }
  void UnregisterPopupType(popup::PopupType) override {}
  popup::Handle* MakeDialogUnique(popup::PopupType, popup::DialogController*) override { return nullptr; }
  popup::Handle* MakeUnique(popup::PopupType type) override;
  void AddRef(popup::Handle* handle) override;
  void Release(popup::Handle* handle) override;
  popup::HandleGroup* CreateHandleGroup() override;
  void DestroyHandleGroup(popup::HandleGroup* group) override;
  void Show(popup::Handle* handle, uint32_t value) override;
  void BeforeClose(popup::Handle*) override {}
  void AfterClose(popup::Handle*) override {}
  void Close(popup::Handle* handle) override;

 private:
  std::atomic<popup::PopupType> next_type_{0};
  std::atomic<int64_t> live_handles_{0};
  std::atomic<int64_t> live_groups_{0};
};

}  // namespace bench
