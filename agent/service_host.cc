/*
 * Hands the product the agent's component manager and event queue, each null while marked
 * unavailable; QueryInterface recognises only the base interface id.
 */
#include "agent/service_host.h"

#include "agent/component_manager.h"
#include "agent/event_queue.h"

namespace agent {

void* ServiceHost::QueryInterface(const qv::Guid& iid) {
  return iid == IQvBaseInterface::iid ? static_cast<IQvBaseInterface*>(this) : nullptr;
}

IComponentManager* ServiceHost::GetComponentManager() { return components_available_ ? &components_ : nullptr; }

IEventQueue* ServiceHost::GetEventQueue() { return event_queue_available_ ? &event_queue_ : nullptr; }

}  // namespace agent
