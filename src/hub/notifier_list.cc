#include "hub/notifier_list.h"

#include <new>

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
  return notifiers;
}

}  // namespace hub
