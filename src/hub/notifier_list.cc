/*
 * Builds the hub's production notifiers and collects the string ids their popups need, both from
 * the one class list Production. Make heap-allocates each listed class in list order. Popups calls
 * each class's static Popups in that same order, so the table at index i belongs to the class at
 * index i. ProductStringIds walks those tables, then adds the ids the firewall notifier reports
 * apart from its tables.
 */
#include "hub/notifier_list.h"

#include <new>
#include <set>

#include "notifiers/network/firewall_notifier.h"
#include "notifiers/network/qel_notifier.h"
#include "notifiers/privacy/camera_notifier.h"
#include "notifiers/privacy/microphone_notifier.h"
#include "notifiers/privacy/wifi_adviser_notifier.h"
#include "notifiers/threats/amsi_notifier.h"
#include "notifiers/threats/disinfect_notifier.h"
#include "notifiers/threats/ferrix_notifier.h"
#include "notifiers/threats/http_notifier.h"
#include "notifiers/threats/mail_scan_notifier.h"
#include "notifiers/threats/ransomware_recover_notifier.h"
#include "notifiers/threats/vshield_notifier.h"
#include "notifiers/threats/vyx_notifier.h"

namespace hub {
namespace {

// One list of the notifier classes makes both the notifiers and their popup tables.
template <class... Notifiers>
struct NotifierClasses {
  // An allocation that fails leaves that notifier out; the others still run.
  static NotifierList Make() {
    NotifierList notifiers;
    (notifiers.emplace_back(new (std::nothrow) Notifiers()), ...);
    return notifiers;
  }
  static std::vector<std::span<const popup::Popup>> Popups() { return {Notifiers::Popups()...}; }
};

using Production =
    NotifierClasses<CVyxNotifier, DisinfectNotifier, FerrixNotifier, VShieldNotifier, WifiAdviserNotifier,
                    FirewallNotifier, MailScanNotifier, HttpNotifier, PrivacyProtect::Camera::CCameraNotifier,
                    PrivacyProtect::Microphone::CMicrophoneNotifier, QelNotifier, RansomwareRecoverNotifier, AmsiNotifier>;

}  // namespace

NotifierList ProductionNotifiers() { return Production::Make(); }

std::vector<std::span<const popup::Popup>> ProductionPopups() { return Production::Popups(); }

std::vector<uint32_t> ProductStringIds() {
  // A set holds the ids, so an id shared by several popups is kept once and the result comes out
  // in ascending order.
  std::set<uint32_t> ids;
  for (const auto& popups : ProductionPopups()) {
    for (const popup::Popup& popup : popups) {
      popup::ForEachText(popup, [&](const popup::Text& text) {
        // Texts of kind kValue are left out; the id of a text of any other kind is collected.
        if (text.kind() != popup::Text::Kind::kValue) ids.insert(text.id());
      });
    }
  }
  // Ids from FirewallNotifier::ComposedStringIds join the same set, beside those found in the
  // popup tables.
  for (const uint32_t id : FirewallNotifier::ComposedStringIds()) ids.insert(id);
  return {ids.begin(), ids.end()};
}

}  // namespace hub
