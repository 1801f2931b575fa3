#pragma once
// Private to the agent: one product library, shared by the agent (which unloads it at shutdown, after
// everything that could call into it is gone) and the Product objects created from it.

#include <string>

#include "host/qv_base.h"
#include "platform/library.h"

namespace agent {

class Agent;

struct LoadedLibrary {
  std::u16string path;
  platform::Library library;
  QvCreateObjectFn create = nullptr;
  QvDestroyObjectFn destroy = nullptr;
  Agent* agent = nullptr;  // null once the agent has shut down
  int live_objects = 0;    // created and not yet destroyed
};

}  // namespace agent
