#pragma once
// What the camera and the microphone notifiers share: the privacy protection component and one of
// its protection interfaces with the notifier's sink on it, the serial executor their popups are
// built on (one at a time, in the order of the events), two popup types and a handle group.

#include <cstdint>

#include "common/plugin_holder.h"
#include "common/popup_building.h"
#include "common/serial_executor_holder.h"
#include "common/work_items.h"
#include "components/privacy_protection.h"
#include "hub/notifications.h"

namespace PrivacyProtect {

class AccessNotifier : public INotificationsPlg {
 public:
  enum PopupType : popup::TypeIndex { kFirstType, kSecondType, kTypeCount };

  // Gets the component and the protection interface, registers the popup types, creates the handle
  // group and the serial executor, and registers the sink; a failure is logged under the notifier's
  // Init name, undone by UnInit and answered.
  uint32_t Init(INotificationsInternal* internal, IServMain* serv_main) final;
  // Unregisters the sink (no event arrives once this starts the rest), gives back the executor (no
  // work item runs once that returns), destroys the group, unregisters the types, gives back the
  // component.
  uint32_t UnInit() final;

 protected:
  struct Names {
    const char16_t* init;    // "<namespace>::<class>::Init"
    const char16_t* uninit;  // "<namespace>::<class>::UnInit"
  };

  explicit AccessNotifier(Names names) : names_(names) {}
  ~AccessNotifier() override = default;

  // Runs `member(data)` on the serial executor as the work item `task_name`, on a copy of `data`.
  // Called on the component's threads.
  template <class Notifier, class Data>
  void Post(const char16_t* task_name, void (Notifier::*member)(const Data&), const Data& data) {
    Post(task_name, WorkItemPtr(new EqWorkItemMember1<Notifier, Data>(static_cast<Notifier*>(this), data, member)));
  }

  // Where the notifier's popups go, failures logged under `function`.
  popup::Target PopupTarget(const char16_t* function) const {
    return {*internal_, types_.all(), group_.get(), function};
  }

  // Null before Init and after UnInit; set while the sink is registered.
  INotificationsInternal* internal() const { return internal_; }

 private:
  // The protection interface of `client`, kept by the notifier; false when the component has none.
  virtual bool BindProtection(IPrivacyProtectClient& client) = 0;
  virtual void ForgetProtection() = 0;
  // Registers the sink on the protection interface, answering its code.
  virtual uint32_t RegisterEvents() = 0;
  virtual void UnregisterEvents() = 0;

  void Post(const char16_t* task_name, WorkItemPtr item);

  const Names names_;
  INotificationsInternal* internal_ = nullptr;
  qv::framework::plugin_holder<IPrivacyProtectClient> component_;
  qv::framework::serial_executor_holder executor_;
  popup::registered_types<kTypeCount> types_;
  popup::group_holder group_;
};

}  // namespace PrivacyProtect
