/*
 * Loads a plug-in library by path and resolves its two entry points, and exported_plugin_releaser
 * holds one object created through them. create first gives back whatever was held, then stores
 * the library, destroy function, name and object only once creation has succeeded. release undoes
 * this in reverse order, stopping a started plug-in first. abandon drops everything without
 * calling into the library.
 */
#include "common/exported_plugin.h"

#include "host/errors.h"
#include "platform/module.h"

namespace qv::framework {

uint32_t load_plugin_library(const std::u16string& path, plugin_library& loaded) {
  // Cleared first, so the caller's earlier library is freed even when this load fails.
  loaded = {};
  platform::Library library = platform::Library::Load(path);
  // A library whose own dependencies sit beside it loads when the loader looks in its folder first.
  if (!library && platform::IsAbsolutePath(path)) {
    library = platform::Library::Load(path, platform::Library::Dependencies::kBesideLibrary);
  }
  if (!library) return winerr::kModNotFound;
  const auto create_object = library.Function<QvCreateObjectFn>("QvCreateObject");
  const auto destroy_object = library.Function<QvDestroyObjectFn>("QvDestroyObject");
  if (create_object == nullptr || destroy_object == nullptr) return winerr::kProcNotFound;
  loaded = {std::move(library), create_object, destroy_object};
  return winerr::kSuccess;
}

uint32_t exported_plugin_releaser::create(const std::u16string& library_path, const std::u16string& name) {
  // Releasing first means a failed create leaves nothing held, not even the earlier object.
  release();
  plugin_library loaded;
  if (const uint32_t code = load_plugin_library(library_path, loaded)) return code;
  void* object = nullptr;
  if (const uint32_t code = loaded.create_object(name.c_str(), &IQvBaseInterface::iid, &object)) return code;
  // A zero result with no object is still a failure.
  if (object == nullptr) return winerr::kNotFound;
  // On the early returns above, `loaded` goes out of scope and frees the library.
  library_ = std::move(loaded.library);
  destroy_ = loaded.destroy_object;
  name_ = name;
  object_ = static_cast<IQvBaseInterface*>(object);
  return winerr::kSuccess;
}

void exported_plugin_releaser::release() {
  if (object_ == nullptr) return;
  // Stop and UnInit come before destroy_, and destroy_ before the library is freed, since destroy_
  // is code inside that library.
  if (started_ != nullptr) {
    started_->Stop();
    started_->UnInit();
    started_ = nullptr;
  }
  destroy_(name_.c_str(), object_);
  object_ = nullptr;
  destroy_ = nullptr;
  library_.Reset();
}

void exported_plugin_releaser::abandon() {
  // Nothing is stopped or destroyed; the pointers are only forgotten.
  object_ = nullptr;
  started_ = nullptr;
  destroy_ = nullptr;
  library_.Reset();
}

}  // namespace qv::framework
