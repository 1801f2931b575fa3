#pragma once
// The component manager: plug-ins registered by name with the interfaces they answer. Counts every
// get and give-back per name, so that the leak check can name what was not given back.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/mutex.h"
#include "host/guid.h"
#include "host/serv_main.h"

namespace agent {

class Timeline;

// One interface a plug-in answers: the pointer handed out for `iid`.
struct PluginInterface {
  qv::Guid iid;
  void* pointer = nullptr;
};

struct PluginCounts {
  uint32_t gets = 0;          // successful gets
  uint32_t refused_gets = 0;  // gets answered with an error
  uint32_t give_backs = 0;    // give-backs matched with a get
};

class ComponentManager final : public IComponentManager {
 public:
  explicit ComponentManager(Timeline& timeline) : timeline_(timeline) {}
  ComponentManager(const ComponentManager&) = delete;
  ComponentManager& operator=(const ComponentManager&) = delete;

  // Registers (or replaces) the plug-in `name`. The pointers must outlive the registration.
  void Register(std::u16string name, std::vector<PluginInterface> interfaces);
  void Unregister(std::u16string_view name);
  // Every later get of `name` answers `code` (also for names not registered).
  void Refuse(std::u16string name, uint32_t code);
  void StopRefusing(std::u16string_view name);

  PluginCounts Counts(std::u16string_view name) const;
  // Gets not matched by a give-back yet.
  uint32_t Outstanding(std::u16string_view name) const;
  // One line per plug-in with outstanding gets.
  std::vector<std::u16string> Leaks() const;

  // IComponentManager: 1168 for an unknown name, 632 when the plug-in does not answer `iid`.
  uint32_t GetPlugin(const char16_t* name, const qv::Guid& iid, void** out) override;
  // Giving back a name with no outstanding get is a fault (recorded in the timeline); answers 1168.
  uint32_t ReleasePlugin(const char16_t* name) override;

 private:
  Timeline& timeline_;
  mutable common::Mutex mutex_;
  std::map<std::u16string, std::vector<PluginInterface>, std::less<>> plugins_ GUARDED_BY(mutex_);
  std::map<std::u16string, uint32_t, std::less<>> refusals_ GUARDED_BY(mutex_);
  std::map<std::u16string, PluginCounts, std::less<>> counts_ GUARDED_BY(mutex_);
};

}  // namespace agent
