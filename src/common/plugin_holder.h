#pragma once
// Plug-ins obtained through the host's component manager, given back by name when the holder empties.

#include <cstdint>
#include <string>
#include <utility>

#include "host/guid.h"
#include "host/serv_main.h"

namespace qv::framework {

template <class T>
class plugin_holder {
 public:
  plugin_holder() = default;
  plugin_holder(plugin_holder&& other) noexcept
      : manager_(std::exchange(other.manager_, nullptr)),
        name_(std::move(other.name_)),
        plugin_(std::exchange(other.plugin_, nullptr)) {}
  plugin_holder& operator=(plugin_holder&& other) noexcept {
    if (this != &other) {
      reset();
      manager_ = std::exchange(other.manager_, nullptr);
      name_ = std::move(other.name_);
      plugin_ = std::exchange(other.plugin_, nullptr);
    }
    return *this;
  }
  plugin_holder(const plugin_holder&) = delete;
  plugin_holder& operator=(const plugin_holder&) = delete;
  ~plugin_holder() { reset(); }

  // Gives the plug-in back; nothing when none is held.
  void reset() {
    if (plugin_ != nullptr) manager_->ReleasePlugin(name_.c_str());
    plugin_ = nullptr;
    manager_ = nullptr;
  }

  T* get() const { return plugin_; }
  T* operator->() const { return plugin_; }
  explicit operator bool() const { return plugin_ != nullptr; }
  IComponentManager* manager() const { return manager_; }
  const std::u16string& name() const { return name_; }

 private:
  template <class U>
  friend uint32_t get_plugin(IComponentManager*, std::u16string, plugin_holder<U>&, const qv::Guid&);

  IComponentManager* manager_ = nullptr;
  std::u16string name_;
  T* plugin_ = nullptr;
};

// Gets plug-in `name` as interface `iid` into `holder` (giving back what it held). Answers the
// component manager's code; the holder stays empty on failure.
template <class T>
uint32_t get_plugin(IComponentManager* manager, std::u16string name, plugin_holder<T>& holder,
                    const qv::Guid& iid = T::iid) {
  holder.reset();
  void* plugin = nullptr;
  const uint32_t result = manager->GetPlugin(name.c_str(), iid, &plugin);
  if (result != 0) return result;
  holder.manager_ = manager;
  holder.name_ = std::move(name);
  holder.plugin_ = static_cast<T*>(plugin);
  return 0;
}

}  // namespace qv::framework
