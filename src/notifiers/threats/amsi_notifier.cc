/*
 * Shows a popup for each script-scan detection read from the events storage. Init makes the popups
 * first, then gets the storage client and registers this object as its observer. UnInit undoes
 * that in reverse: it gives back the storage and then destroys the popups. In between, OnEvent
 * picks PowerShell or Office detections by source and type, decodes the payload and passes the
 * detected name to AmsiPopups::show with the event's id.
 */
#include "notifiers/threats/amsi_notifier.h"

#include <new>
#include <optional>

#include "common/exception_guard.h"
#include "common/logging.h"
#include "common/text_utils.h"
#include "host/errors.h"
#include "host/serv_main.h"
#include "notifiers/threats/scan_payloads.h"

namespace {

// The detection the payload tells of; none (and logged) when the event has no sound payload.
std::optional<threats::ScriptDetection> ReadDetection(const events::Event& event, const char16_t* function) {
  // An event without payload bytes is logged and dropped before any decoding is tried.
  const std::span<const uint8_t> payload = events::PayloadOf(event);
  if (payload.empty()) {
    logging::LogError(function, u"The event has no payload");
    return std::nullopt;
  }
  // A payload that fails to decode gives no detection, so no popup is shown for that event.
  std::optional<threats::ScriptDetection> detection = threats::ReadScriptDetection(payload);
  if (!detection) logging::LogError(function, u"flatbuffers::Verifier failed");
  return detection;
}

}  // namespace

// The destructor only traces; releasing the popups and the storage is left to UnInit and the
// members' own destructors.
AmsiNotifier::~AmsiNotifier() { const logging::tracer trace(u"AmsiNotifier::~AmsiNotifier"); }

uint32_t AmsiNotifier::Init(INotificationsInternal* internal, IServMain* serv_main) {
  static constexpr const char16_t* kFunction = u"AmsiNotifier::Init";
  const logging::tracer trace(kFunction);
  if (internal == nullptr || serv_main == nullptr) return winerr::kInvalidParameter;
  // The nothrow new gives null instead of throwing when memory runs out, which the next line turns
  // into kOutOfMemory.
  popups_.reset(new (std::nothrow) AmsiPopups(*internal));
  if (popups_ == nullptr) return winerr::kOutOfMemory;
  IComponentManager* components = serv_main->GetComponentManager();
  // A host without a component manager takes the same logging and cleanup path as a failed lookup,
  // with kGenFailure.
  const uint32_t code =
      components != nullptr ? storage_.get(components, kEventsStorageClientName) : winerr::kGenFailure;
  if (code != winerr::kSuccess) {
    logging::LogError(kFunction,
                      u"Failed to get plugin"
                      u"EventsStorage"
                      u": err = ",
                      code);
    // UnInit destroys the popups just made, so a failed Init leaves nothing behind.
    UnInit();
    return code;
  }
  // The pointer is cast to the EventsObserver base because that base is what the storage is given.
  // The same value is captured for removal, so the observer removed is the one that was added.
  auto* observer = static_cast<events::EventsObserver*>(this);
  // The removal lambda captures the pointer by value because it may run after this stack frame is
  // gone.
  const bool registered =
      storage_.subscribe_with([&](IEventsStorageClient& storage) { return storage.AddObserver(observer, 0); },
                              [observer](IEventsStorageClient& storage) { storage.RemoveObserver(observer, nullptr); });
  if (!registered) {
    logging::LogError(kFunction, u"Failed to register events storage event handler");
    UnInit();
    return winerr::kGenFailure;
  }
  return winerr::kSuccess;
}

uint32_t AmsiNotifier::UnInit() {
  const logging::tracer trace(u"AmsiNotifier::UnInit");
  // The storage goes before the popups, so observer calls that use popups_ have stopped before it
  // is destroyed.
  storage_.reset();
  popups_.reset();
  return winerr::kSuccess;
}

void AmsiNotifier::OnEvent(const events::Event& event) {
  common::Guarded(u"AmsiNotifier::OnEvent", [&] {
    // Events from any other source, and other types from this source, are ignored.
    if (event.source() != kScriptScanSource) return;
    const qv::Guid type = event.type();
    if (type == kPowerShellDetectionType) {
      on_powershell_detection_event(event);
    } else if (type == kOfficeDetectionType) {
      on_office_detection_event(event);
    }
  });
}

void AmsiNotifier::on_powershell_detection_event(const events::Event& event) {
  static constexpr const char16_t* kFunction = u"AmsiNotifier::on_powershell_detection_event";
  const logging::tracer trace(kFunction);
  if (const std::optional<threats::ScriptDetection> detection = ReadDetection(event, kFunction)) {
    popups_->show(event.id(), detection->name);
  }
}

void AmsiNotifier::on_office_detection_event(const events::Event& event) {
  static constexpr const char16_t* kFunction = u"AmsiNotifier::on_office_detection_event";
  const logging::tracer trace(kFunction);
  if (const std::optional<threats::ScriptDetection> detection = ReadDetection(event, kFunction)) {
    // Office detections show only the file-name part of the detected name. PowerShell detections
    // show the name whole.
    popups_->show(event.id(), common::FileNamePart(detection->name));
  }
}
