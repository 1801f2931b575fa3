/*
 * Turns blocked-application reports from the protected-files component into popups. Init makes the
 * popups and the observer. It then gets the component and subscribes the observer, whose callback
 * forwards to ProcessAppBlocked. UnInit unsubscribes first, so no callback reaches popups or the
 * observer as they are destroyed. Any Init failure runs UnInit before returning its code.
 */
#include "notifiers/threats/ferrix_notifier.h"

#include <new>
#include <string>

#include "common/exception_guard.h"
#include "common/logging.h"
#include "common/text_utils.h"
#include "host/errors.h"
#include "host/serv_main.h"

namespace {

constexpr const char16_t* kInit = u"FerrixNotifier::Init";
constexpr const char16_t* kUnInit = u"FerrixNotifier::UnInit";
constexpr const char16_t* kProcessAppBlocked = u"FerrixNotifier::ProcessAppBlocked";
// Logged both when subscribing finds the interface missing and when unsubscribing does.
constexpr const char16_t* kInterfaceMissing = u"GetInterface ferrix::iapplications nullptr";

}  // namespace

void FerrixAppsObserver::on_application_blocked(const char16_t* application, const char16_t* accessed, bool first) {
  // The forwarding runs inside common::Guarded under the observer's own name.
  common::Guarded(u"FerrixAppsObserver::on_application_blocked",
                  [&] { notifier_.ProcessAppBlocked(application, accessed, first); });
}

uint32_t FerrixNotifier::Init(INotificationsInternal* internal, IServMain* serv_main) {
  const logging::tracer trace(kInit);
  const auto fail = [this](uint32_t code) {
    UnInit();
    return code;
  };

  // Even this earliest failure goes through UnInit.
  if (internal == nullptr || serv_main == nullptr) return fail(winerr::kInvalidParameter);
  popups_.reset(new (std::nothrow) FerrixPopups(*internal));
  observer_.reset(new (std::nothrow) FerrixAppsObserver(*this));
  // Both objects are made before a single check, so one null is enough to fail. UnInit frees the
  // other.
  if (popups_ == nullptr || observer_ == nullptr) {
    logging::LogError(kInit, u"NOT ENOUGH MEMMORY");
    return fail(winerr::kOutOfMemory);
  }
  // Popups without a handle group fail Init with kFunctionFailed.
  if (!popups_->has_group()) {
    logging::LogError(kInit, u"Failed to create HandleGroup");
    return fail(winerr::kFunctionFailed);
  }
  IComponentManager* components = serv_main->GetComponentManager();
  if (components == nullptr) return fail(winerr::kGenFailure);
  // A non-zero code from the lookup is logged with the plugin name and returned.
  if (const uint32_t code = qv::framework::get_plugin(components, kFerrixClientName, component_)) {
    logging::LogError(kInit, u"get plugin " + std::u16string(kFerrixClientName) + u" err=", code);
    return fail(code);
  }
  uint32_t code = winerr::kSuccess;
  // A false result means the component lacks the interface. code separately holds the
  // registration's own result, which is checked below.
  if (!subscription_.subscribe(*component_.get(), observer_.get(), code)) {
    logging::LogError(kInit, kInterfaceMissing);
    return fail(winerr::kGenFailure);
  }
  // The component keeps no observer it refused; the notifier runs without events then.
  if (code != winerr::kSuccess) logging::LogError(kInit, u"register observer failed err=", code);
  return winerr::kSuccess;
}

uint32_t FerrixNotifier::UnInit() {
  const logging::tracer trace(kUnInit);
  // A failed unsubscribe is only logged; the remaining members are still released, in the order
  // the header requires.
  if (!subscription_.reset()) logging::LogError(kUnInit, kInterfaceMissing);
  component_.reset();
  observer_.reset();
  popups_.reset();
  return winerr::kSuccess;
}

void FerrixNotifier::ProcessAppBlocked(const char16_t* application, const char16_t* accessed, bool first) {
  const logging::tracer trace(kProcessAppBlocked);
  logging::logger_stream(logging::kLevelInfo, kProcessAppBlocked)
      << u"app=" << application << u" accessed=" << accessed << u" first=" << first;
  // Each attempt is logged. Only the first attempt of an application goes on to a popup.
  if (!first) {
    logging::logger_stream(logging::kLevelInfo, kProcessAppBlocked) << u"ignore";
    return;
  }
  // Only the application's name reaches the popup; the accessed file is only logged. Without
  // popups, as after UnInit, nothing is shown.
  if (popups_ != nullptr) popups_->Show(common::TextOrEmpty(application));
}
