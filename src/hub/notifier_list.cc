#include "hub/notifier_list.h"

#include <new>
#include <set>

#include "notifiers/network/firewall_notifier.h"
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
  Add<FirewallNotifier>(notifiers);
  return notifiers;
}

std::vector<uint32_t> ProductStringIds() {
  std::set<uint32_t> ids;
  for (const auto& popups : {CVyxNotifier::Popups(), DisinfectNotifier::Popups(), FirewallNotifier::Popups()}) {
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
