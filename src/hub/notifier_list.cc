#include "hub/notifier_list.h"

#include <new>
#include <set>

#include "notifiers/network/firewall_notifier.h"
#include "notifiers/privacy/camera_notifier.h"
#include "notifiers/privacy/microphone_notifier.h"
#include "notifiers/privacy/wifi_adviser_notifier.h"
#include "notifiers/threats/disinfect_notifier.h"
#include "notifiers/threats/vyx_notifier.h"

namespace hub {
namespace {

// An allocation that fails leaves that notifier out; the others still run.
template <class Notifier>
void Add(NotifierList& notifiers) {
  notifiers.emplace_back(new (std::nothrow) Notifier());
}

}  // namespace

NotifierList ProductionNotifiers() {
  NotifierList notifiers;
  Add<CVyxNotifier>(notifiers);
  Add<DisinfectNotifier>(notifiers);
  Add<WifiAdviserNotifier>(notifiers);
  Add<FirewallNotifier>(notifiers);
  Add<PrivacyProtect::Camera::CCameraNotifier>(notifiers);
  Add<PrivacyProtect::Microphone::CMicrophoneNotifier>(notifiers);
  return notifiers;
}

std::vector<uint32_t> ProductStringIds() {
  std::set<uint32_t> ids;
  for (const auto& popups :
       {CVyxNotifier::Popups(), DisinfectNotifier::Popups(), WifiAdviserNotifier::Popups(), FirewallNotifier::Popups(),
        PrivacyProtect::Camera::CCameraNotifier::Popups(), PrivacyProtect::Microphone::CMicrophoneNotifier::Popups()}) {
    for (const popup::Popup& popup : popups) {
      popup::ForEachText(popup, [&](const popup::Text& text) {
        if (text.kind() != popup::Text::Kind::kValue) ids.insert(text.id());
      });
    }
  }
  for (const uint32_t id : FirewallNotifier::ComposedStringIds()) ids.insert(id);
  return {ids.begin(), ids.end()};
}

}  // namespace hub
