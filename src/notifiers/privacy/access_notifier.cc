/*
 * Sets up and tears down what the camera and microphone notifiers share. Init acquires its
 * resources one after another. At the first failure it logs under the notifier's Init name, calls
 * UnInit to release what was already acquired, and answers the failing code. UnInit releases in a
 * fixed order: first the sink, then the executor, then the popup objects, then the component. Post
 * hands work items to the serial executor and only logs when that fails.
 */
#include "notifiers/privacy/access_notifier.h"

#include "common/logging.h"
#include "host/errors.h"
#include "host/serv_main.h"

namespace PrivacyProtect {

uint32_t AccessNotifier::Init(INotificationsInternal* internal, IServMain* serv_main) {
  const logging::tracer trace(names_.init);
  // Every failure path goes through this lambda, so a partial Init is always followed by UnInit
  // before the code is answered.
  const auto fail = [&](const char16_t* message, uint32_t code) {
    logging::LogError(names_.init, message);
    UnInit();
    return code;
  };

  if (internal == nullptr) return fail(u"The parent is null.", winerr::kBadArguments);
  if (serv_main == nullptr) return fail(u"The ServMain is null.", winerr::kBadArguments);
  // internal_ is set long before RegisterEvents, the last step, so the sinks' internal() check
  // already passes when the first event arrives.
  internal_ = internal;
  IComponentManager* components = serv_main->GetComponentManager();
  if (components == nullptr) return fail(u"Failed to get component manager", winerr::kGenFailure);
  // A nonzero code from get_plugin is answered as it is; a zero code that leaves the holder empty
  // is still treated as a failure on the next line.
  if (const uint32_t code = qv::framework::get_plugin(components, kPrivacyProtectClientName, component_)) {
    return fail(u"Failed to get privprot client plugin", code);
  }
  if (!component_) return fail(u"Failed to get privprot client plugin", winerr::kGenFailure);
  // BindProtection stores the derived notifier's interface pointer, which RegisterEvents depends
  // on later.
  if (!BindProtection(*component_.get())) return fail(u"Failed to get camprot interface", winerr::kNoInterface);
  types_.register_all(internal_->GetPopupController());
  if (!group_.create(internal_->GetPopupController())) {
    return fail(u"Failed to create handle group", winerr::kGenFailure);
  }
  IEventQueue* queue = serv_main->GetEventQueue();
  if (queue == nullptr) return fail(u"Failed to get event queue", winerr::kGenFailure);
  if (const uint32_t code = executor_.create(queue)) return fail(u"Failed to get serial exec", code);
  // Registering the sink comes last because an event may post a work item at once, and that work
  // item needs the executor, the types and the group.
  if (const uint32_t code = RegisterEvents()) return fail(u"Failed to register camera events", code);
  return winerr::kSuccess;
}

uint32_t AccessNotifier::UnInit() {
  const logging::tracer trace(names_.uninit);
  // The sink goes first so that no new work is posted while the executor is reset, and the
  // executor goes before the group and the types.
  UnregisterEvents();
  executor_.reset();
  group_.reset();
  types_.reset();
  internal_ = nullptr;
  component_.reset();
  ForgetProtection();
  return winerr::kSuccess;
}

void AccessNotifier::Post(const char16_t* task_name, WorkItemPtr item) {
  // A failed post drops the item; it is only logged under the task's name, and the caller is not
  // told.
  if (const uint32_t code = qv::framework::post(*executor_.get(), task_name, std::move(item))) {
    logging::LogError(task_name, u"Failed to post the work item, err: ", code);
  }
}

}  // namespace PrivacyProtect
