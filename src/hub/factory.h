#pragma once
// The chain of object factories behind QvCreateObject and QvDestroyObject. Each factory owns one
// shared instance of its class, made on the first request and destroyed when the last holder gives
// it back. Factories are static objects: they join the chain while the module loads and leave it when
// it unloads, when no export call can come.

#include <array>
#include <cstdint>
#include <new>

#include "common/mutex.h"
#include "host/errors.h"
#include "host/guid.h"
#include "host/qv_base.h"

namespace qv {

class qvFactoryBase {
 public:
  qvFactoryBase(const qvFactoryBase&) = delete;
  qvFactoryBase& operator=(const qvFactoryBase&) = delete;
  virtual ~qvFactoryBase();

  // The instance seen as `iid`, from this factory or a later one; null when none answers. Creates
  // nothing and leaves the holder counts alone.
  virtual void* QueryInstance(const Guid& iid) = 0;
  // Answers 0 with the shared instance at `out`; 13 for a missing `out`, name or unsupported
  // interface id; 1168 when no factory of the chain owns the name; 14 when the instance does not
  // answer `iid` or cannot be made.
  virtual uint32_t CreateObject(const char16_t* name, const Guid* iid, void** out) = 0;
  // Gives back one holder of the named object; the last one destroys it.
  virtual void DestroyObject(const char16_t* name, void* object) = 0;

  // The head of this module's chain, or null.
  static qvFactoryBase* Head();

 protected:
  // `name` is matched case-sensitively; an empty alias matches nothing.
  qvFactoryBase(const char16_t* name, const char16_t* alias);

  bool Owns(const char16_t* name) const;
  qvFactoryBase* next() const { return next_; }

  common::Mutex mutex_;  // guards the instance and the holder count of the derived factory

 private:
  static constexpr size_t kNameCapacity = 1024;

  qvFactoryBase* next_;
  std::array<char16_t, kNameCapacity> name_{};
  std::array<char16_t, kNameCapacity> alias_{};
};

// T answers QueryInterface and Destroy (which frees it); its constructor only sets fields.
template <class T>
class qvFactory final : public qvFactoryBase {
 public:
  explicit qvFactory(const char16_t* name, const char16_t* alias = u"") : qvFactoryBase(name, alias) {}

  void* QueryInstance(const Guid& iid) override {
    {
      common::MutexLock lock(mutex_);
      if (instance_ != nullptr) {
        if (void* answer = instance_->QueryInterface(iid)) return answer;
      }
    }
    return next() != nullptr ? next()->QueryInstance(iid) : nullptr;
  }

  uint32_t CreateObject(const char16_t* name, const Guid* iid, void** out) override {
    if (out == nullptr) return winerr::kInvalidData;
    *out = nullptr;
    if (name == nullptr) return winerr::kInvalidData;
    // Checked before the name: the first factory decides which ids any object may be asked for.
    if (iid == nullptr || !(*iid == IServPlugin::iid || *iid == IQvBaseInterface::iid)) return winerr::kInvalidData;
    if (!Owns(name)) return next() != nullptr ? next()->CreateObject(name, iid, out) : winerr::kNotFound;

    common::MutexLock lock(mutex_);
    if (holders_ == 0) {
      instance_ = new (std::nothrow) T();
      if (instance_ == nullptr) return winerr::kOutOfMemory;  // nothing counted
    }
    *out = instance_->QueryInterface(*iid);
    ++holders_;
    return *out != nullptr ? winerr::kSuccess : winerr::kOutOfMemory;
  }

  void DestroyObject(const char16_t* name, void* object) override {
    if (object == nullptr || name == nullptr || !Owns(name)) {
      if (next() != nullptr) next()->DestroyObject(name, object);
      return;
    }
    common::MutexLock lock(mutex_);
    if (holders_ <= 0) return;  // a give-back without a holder must not destroy a later instance
    if (--holders_ == 0) {
      instance_->Destroy();
      instance_ = nullptr;
    }
  }

  int32_t holders() {
    common::MutexLock lock(mutex_);
    return holders_;
  }

 private:
  T* instance_ GUARDED_BY(mutex_) = nullptr;
  int32_t holders_ GUARDED_BY(mutex_) = 0;
};

}  // namespace qv
