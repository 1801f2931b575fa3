#pragma once
// A plug-in that lives in a library of its own, reached through the library's QvCreateObject and
// QvDestroyObject rather than the host's component manager.

#include <cstdint>
#include <string>

#include "host/guid.h"
#include "host/qv_base.h"
#include "platform/library.h"

namespace qv::framework {

// A plug-in library loaded by path and its two entry points.
struct plugin_library {
  platform::Library library;
  QvCreateObjectFn create_object = nullptr;
  QvDestroyObjectFn destroy_object = nullptr;
};

// Loads `path` (again with the library's folder searched first for its own dependencies when the
// plain load fails and the path is absolute) and finds both entry points. 0, 126 when the library does
// not load, or 127 when an entry point is missing; on failure nothing stays loaded.
uint32_t load_plugin_library(const std::u16string& path, plugin_library& loaded);

// Gives a plug-in back the way it came: stops and uninitialises it, destroys it under the name it was
// created with, and frees its library.
class iplugin_releaser {
 public:
  virtual void release() = 0;

 protected:
  ~iplugin_releaser() = default;
};

class exported_plugin_releaser final : public iplugin_releaser {
 public:
  exported_plugin_releaser() = default;
  exported_plugin_releaser(const exported_plugin_releaser&) = delete;
  exported_plugin_releaser& operator=(const exported_plugin_releaser&) = delete;
  ~exported_plugin_releaser() { release(); }

  // Loads `library_path`, creates `name` asking for the root interface. On 0 the plug-in is held;
  // otherwise nothing is (126 library missing, 127 an export missing, or the library's own code).
  uint32_t create(const std::u16string& library_path, const std::u16string& name);

  // The held object, seen as the root interface.
  IQvBaseInterface* object() const { return object_; }
  // Asks the held object for `iid`; null when nothing is held or it does not answer.
  void* query(const qv::Guid& iid) const { return object_ != nullptr ? object_->QueryInterface(iid) : nullptr; }

  // Stops and uninitialises `plugin` (the held object seen as a service plug-in, when the owner
  // started it), destroys the object and frees the library; nothing when nothing is held.
  void release() override;
  void set_started(IServPlugin* plugin) { started_ = plugin; }
  // Frees the library without calling the object: for this module's unload, when the library may
  // have been finalised before it (at process exit a library loaded later is finalised first). The
  // library frees its objects when it unloads.
  void abandon();

 private:
  platform::Library library_;
  QvDestroyObjectFn destroy_ = nullptr;
  std::u16string name_;
  IQvBaseInterface* object_ = nullptr;
  IServPlugin* started_ = nullptr;
};

}  // namespace qv::framework
