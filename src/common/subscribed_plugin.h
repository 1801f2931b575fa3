#pragma once
// A component the notifier watches: the plug-in obtained through the component manager and the sink
// (observer, listener, callback) registered on it. Emptying it unregisters the sink, then gives the
// plug-in back, the reverse of how they were obtained, so a notifier's UnInit is a few resets.
//
//   statistics_.get(components, kFyrStatisticsClientName);
//   statistics_.subscribe(&IFyrStatisticsClient::RegisterSink, &IFyrStatisticsClient::UnregisterSink,
//                         static_cast<IFyrStatisticsEvents*>(this));
//   ...
//   statistics_.reset();  // no callback of the sink runs once this returns (the component's contract)

#include <cstdint>
#include <functional>
#include <string>
#include <tuple>
#include <utility>

#include "common/plugin_holder.h"

namespace qv::framework {

template <class T>
class subscribed_plugin {
 public:
  subscribed_plugin() = default;
  subscribed_plugin(const subscribed_plugin&) = delete;
  subscribed_plugin& operator=(const subscribed_plugin&) = delete;
  ~subscribed_plugin() { reset(); }

  // Gets plug-in `name` as `iid` (giving back what was held); answers the component manager's code.
  uint32_t get(IComponentManager* manager, std::u16string name, const qv::Guid& iid = T::iid) {
    reset();
    return get_plugin(manager, std::move(name), plugin_, iid);
  }

  // Registers a sink through `register_sink` with `args` and remembers to unregister it through
  // `unregister_sink` with the same arguments, whatever the component answered (the notifiers
  // unregister what they asked to register). Answers the component's code. Needs the plug-in.
  template <class... Params, class... Args>
  uint32_t subscribe(uint32_t (T::*register_sink)(Params...), uint32_t (T::*unregister_sink)(Params...),
                     Args&&... args) {
    unsubscribe();
    std::tuple<Params...> arguments(std::forward<Args>(args)...);
    unsubscribe_ = [unregister_sink, arguments](T& plugin) {
      std::apply([&](auto... a) { (plugin.*unregister_sink)(a...); }, arguments);
    };
    return std::apply([&](auto... a) { return (plugin_.get()->*register_sink)(a...); }, arguments);
  }

  // The same for a component whose registration and removal take different arguments:
  // `register_sink(plugin)` registers and answers what the component answered; `unregister_sink(plugin)`
  // is kept to remove the sink again.
  template <class Register, class Unregister>
  auto subscribe_with(Register&& register_sink, Unregister unregister_sink) {
    unsubscribe();
    unsubscribe_ = std::move(unregister_sink);
    return std::forward<Register>(register_sink)(*plugin_.get());
  }

  // Unregisters the sink, if one is registered; the plug-in stays held.
  void unsubscribe() {
    if (unsubscribe_ && plugin_) std::exchange(unsubscribe_, nullptr)(*plugin_.get());
  }
  // Unregisters the sink and gives the plug-in back; nothing when nothing is held.
  void reset() {
    unsubscribe();
    plugin_.reset();
  }

  T* get() const { return plugin_.get(); }
  T* operator->() const { return plugin_.get(); }
  explicit operator bool() const { return static_cast<bool>(plugin_); }

 private:
  plugin_holder<T> plugin_;
  std::function<void(T&)> unsubscribe_;
};

}  // namespace qv::framework
