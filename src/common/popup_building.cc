#include "common/popup_building.h"

#include "common/popup_handle_holder.h"

namespace popup {

bool group_holder::create(PopupController* controller) {
  reset();
  group_ = controller->CreateHandleGroup();
  if (group_ != nullptr) controller_ = controller;
  return group_ != nullptr;
}

void group_holder::reset() {
  if (group_ != nullptr) controller_->DestroyHandleGroup(group_);
  group_ = nullptr;
  controller_ = nullptr;
}

BuildResult BuildAndShow(INotificationsInternal& hub, HandleGroup* group, PopupType type, uint32_t mode,
                         const std::function<void(Handle&)>& fill) {
  PopupController* controller = hub.GetPopupController();
  const handle_holder handle = handle_holder::adopt(controller, controller->MakeUnique(type));
  if (!handle) return BuildResult::kRefused;
  fill(*handle.get());
  if (group != nullptr) group->Add(handle.get());
  switch (hub.ShowNotification(handle.get(), mode)) {
    case kShowShown: return BuildResult::kShown;
    case kShowPostponed: return BuildResult::kPostponed;
    default: return BuildResult::kDiscarded;
  }
}

}  // namespace popup
