#pragma once
// Whether an online-banking alert concerns the user session the agent runs in. Each step of the
// decision is logged under `function`.

#include "notifiers/network/qel_alert.h"

namespace qel {

// True for an alert of the agent's own session, of an unknown session, or when the agent's session
// cannot be read (the user then rather sees one alert too many than misses one).
bool IsForThisSession(const CQELAlert& alert, const char16_t* function);

}  // namespace qel
