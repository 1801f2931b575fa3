#include "hub/notifier_list.h"

namespace hub {

NotifierList ProductionNotifiers() {
  NotifierList notifiers;
  return notifiers;
}

}  // namespace hub
