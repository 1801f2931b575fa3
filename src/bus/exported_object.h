#pragma once
// A library loaded by full path and one object created in it, seen as the interface `T`. Emptying it
// destroys the object under the name it was created with and frees the library.

#include <cstdint>
#include <string>

#include "common/exported_plugin.h"
#include "host/errors.h"
#include "host/qv_base.h"

template <class T>
class ExportedObject {
 public:
  ExportedObject() = default;
  ExportedObject(const ExportedObject&) = delete;
  ExportedObject& operator=(const ExportedObject&) = delete;
  ~ExportedObject() { release(); }

  // Loads `library_path`, creates `name` and asks it for T. 0 when T is held; otherwise nothing is
  // held and the code is the library's create result, 632 when the object has no T, or the loading
  // step's (126, 127).
  uint32_t create(const std::u16string& library_path, const std::u16string& name) {
    release();
    name_ = name;
    qv::framework::plugin_library loaded;
    if (const uint32_t code = qv::framework::load_plugin_library(library_path, loaded)) return code;
    library_ = std::move(loaded.library);
    create_ = loaded.create_object;
    destroy_ = loaded.destroy_object;
    void* object = nullptr;
    const uint32_t code = create_(name_.c_str(), &IQvBaseInterface::iid, &object);
    object_ = code == winerr::kSuccess ? static_cast<IQvBaseInterface*>(object) : nullptr;
    interface_ = object_ != nullptr ? static_cast<T*>(object_->QueryInterface(T::iid)) : nullptr;
    if (interface_ == nullptr) {
      release();
      return code != winerr::kSuccess ? code : winerr::kNoInterface;
    }
    return winerr::kSuccess;
  }

  // Destroys the object (when one was created), frees the library and clears every field.
  void release() {
    if (destroy_ != nullptr && object_ != nullptr) destroy_(name_.c_str(), object_);
    interface_ = nullptr;
    object_ = nullptr;
    destroy_ = nullptr;
    create_ = nullptr;
    library_.Reset();
    name_.clear();
  }

  T* get() const { return interface_; }
  T* operator->() const { return interface_; }
  explicit operator bool() const { return interface_ != nullptr; }

 private:
  platform::Library library_;
  IQvBaseInterface* object_ = nullptr;
  T* interface_ = nullptr;
  QvDestroyObjectFn destroy_ = nullptr;
  QvCreateObjectFn create_ = nullptr;
  std::u16string name_;
};
