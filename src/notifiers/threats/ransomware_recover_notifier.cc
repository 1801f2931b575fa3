/*
 * Shows popups when the ransomware-recovery component reports a restored set of files or a
 * restored secure-EFS key. Two small observers receive the component's events and forward them,
 * inside exception guards, to the notifier, which passes them to `RansomwareRecoverPopups`. `Init`
 * first creates the popups and the alerts observer and checks the group, then fetches the
 * component. It requires the alerts subscription but treats the EFS subscription as optional.
 * Every failure goes through `UnInit`, which unsubscribes both before releasing the component, the
 * observers and the popups.
 */
#include "notifiers/threats/ransomware_recover_notifier.h"

#include <new>
#include <string>

#include "common/exception_guard.h"
#include "common/logging.h"
#include "host/errors.h"
#include "host/serv_main.h"

namespace {

constexpr const char16_t* kInit = u"RansomwareRecoverNotifier::Init";
constexpr const char16_t* kUnInit = u"RansomwareRecoverNotifier::UnInit";
constexpr const char16_t* kProcessRestoredAlert = u"RansomwareRecoverNotifier::ProcessRestoredAlert";

}  // namespace

// A null alert is logged and dropped. The guard keeps an exception from leaving the component's
// calling thread.
void RansomwareRecoverAlertsObserver::on_restored(const rwr::restored_alert* alert) {
  static constexpr const char16_t* kFunction = u"RansomwareRecoverAlertsObserver::on_restored";
  common::Guarded(kFunction, [&] {
    if (alert == nullptr) {
      logging::LogError(kFunction, u"The alert is null.");
      return;
    }
    notifier_.ProcessRestoredAlert(*alert);
  });
}

void SecureEFSObserver::on_key_restored() {
  common::Guarded(u"SecureEFSObserver::on_key_restored", [&] { notifier_.ProcessSecureEFSEvent(); });
}

uint32_t RansomwareRecoverNotifier::Init(INotificationsInternal* internal, IServMain* serv_main) {
  const logging::tracer trace(kInit);
  // Each early failure runs `UnInit`, so a partly made state is undone before the code is
  // returned.
  const auto fail = [this](uint32_t code) {
    UnInit();
    return code;
  };

  if (internal == nullptr || serv_main == nullptr) return fail(winerr::kInvalidParameter);
  // Both objects are made with nothrow before either is checked, and a null from either is
  // reported as out of memory.
  popups_.reset(new (std::nothrow) RansomwareRecoverPopups(*internal));
  alerts_observer_.reset(new (std::nothrow) RansomwareRecoverAlertsObserver(*this));
  if (popups_ == nullptr || alerts_observer_ == nullptr) {
    logging::LogError(kInit, u"NOT ENOUGH MEMMORY");
    return fail(winerr::kOutOfMemory);
  }
  // No popup can be shown without a handle group, so Init stops here.
  if (!popups_->has_group()) {
    logging::LogError(kInit, u"Failed to create HandleGroup");
    return fail(winerr::kFunctionFailed);
  }
  IComponentManager* components = serv_main->GetComponentManager();
  if (components == nullptr) return fail(winerr::kGenFailure);
  if (const uint32_t code = qv::framework::get_plugin(components, kRansomwareRecoverClientName, component_)) {
    logging::LogError(kInit, u"get plugin " + std::u16string(kRansomwareRecoverClientName) + u" err=", code);
    return fail(code);
  }
  uint32_t code = winerr::kSuccess;
  // False means the alerts interface is missing, and Init fails. True with a nonzero code only
  // logs the error.
  if (!alerts_.subscribe(*component_.get(), alerts_observer_.get(), code)) {
    logging::LogError(kInit, u"GetInterface rwr::ialerts nullptr");
    return fail(winerr::kGenFailure);
  }
  if (code != winerr::kSuccess) logging::LogError(kInit, u"register alerts observer failed err=", code);

  // From here on, a failure returns success, and the notifier keeps the restored-alert popups
  // without the EFS ones.
  efs_observer_.reset(new (std::nothrow) SecureEFSObserver(*this));
  if (efs_observer_ == nullptr) {
    logging::LogError(kInit, u"NOT ENOUGH MEMMORY");
    return winerr::kSuccess;
  }
  if (!efs_.subscribe(*component_.get(), efs_observer_.get(), code)) {
    logging::LogError(kInit, u"GetInterface rwr::isecure_efs_events nullptr");
    // The observer is dropped when there is no EFS interface to subscribe it to.
    efs_observer_.reset();
    return winerr::kSuccess;
  }
  if (code != winerr::kSuccess) logging::LogError(kInit, u"register secure EFS observer failed err=", code);
  return winerr::kSuccess;
}

uint32_t RansomwareRecoverNotifier::UnInit() {
  const logging::tracer trace(kUnInit);
  // Both subscriptions end before the component and the observers go, so no event reaches a
  // destroyed observer. A false result is only logged.
  if (!efs_.reset()) logging::LogError(kUnInit, u"GetInterface rwr::isecure_efs_events nullptr");
  if (!alerts_.reset()) logging::LogError(kUnInit, u"GetInterface RansomwareRecover::ialerts nullptr");
  component_.reset();
  efs_observer_.reset();
  alerts_observer_.reset();
  popups_.reset();
  return winerr::kSuccess;
}

void RansomwareRecoverNotifier::ProcessRestoredAlert(const rwr::restored_alert& alert) {
  const logging::tracer trace(kProcessRestoredAlert);
  logging::logger_stream(logging::kLevelInfo, kProcessRestoredAlert)
      << u"packid=" << alert.packid << u" pack_status=" << alert.pack_status << u" recover_type=" << alert.recover_type
      << u" eventid=" << alert.eventid;
  // `popups_` is null once `UnInit` has run, and a late alert is then only logged.
  if (popups_ != nullptr) popups_->Show(alert);
}

void RansomwareRecoverNotifier::ProcessSecureEFSEvent() {
  const logging::tracer trace(u"RansomwareRecoverNotifier::ProcessSecureEFSEvent");
  if (popups_ != nullptr) popups_->ShowSecureEFS();
}
