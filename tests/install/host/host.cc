// Loads the installed module by path, creates the hub through the exports and checks what the public
// headers promise: the object answers its interfaces, Init without a service host answers 160.

#include <dlfcn.h>

#include <cstdio>

#include "host/errors.h"
#include "host/qv_base.h"
#include "hub/ibrenwick.h"

int main() {
  void* module = dlopen(BRENWICK_MODULE, RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    std::fprintf(stderr, "cannot load %s: %s\n", BRENWICK_MODULE, dlerror());
    return 1;
  }
  const auto create = reinterpret_cast<QvCreateObjectFn>(dlsym(module, "QvCreateObject"));
  const auto destroy = reinterpret_cast<QvDestroyObjectFn>(dlsym(module, "QvDestroyObject"));
  if (create == nullptr || destroy == nullptr) return 2;
  void* object = nullptr;
  if (create(kBrenwickObjectName, &IServPlugin::iid, &object) != winerr::kSuccess || object == nullptr) return 3;
  auto* hub = static_cast<IServPlugin*>(object);
  if (hub->QueryInterface(IBrenwick::iid) == nullptr) return 4;
  if (hub->Init(nullptr) != winerr::kBadArguments) return 5;
  destroy(kBrenwickObjectName, object);
  std::printf("tiny host: the installed module answered\n");
  return 0;
}
