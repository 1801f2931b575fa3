/*
 * Listeners are made on demand by create_listener, owned by made_ for the fake's lifetime, and
 * also entered into listeners_, which Deliver walks. Each Listener keeps one callback and context.
 * set_callback stores them unless the refusal code captured when the listener was made is nonzero.
 * RefuseListener and RefuseCallback therefore affect only listeners made after they are called.
 */
#include "agent/components/ignis_traffic_fake.h"

#include <utility>

namespace agent {

class IgnisTrafficFake::Listener final : public ignis::ilistener {
 public:
  explicit Listener(uint32_t refusal) : refusal_(refusal) {}

  uint32_t set_callback(msgbus::message_callback callback, void* context) override EXCLUDES(mutex_) {
    if (callback == nullptr) return winerr::kInvalidParameter;
    // The null check comes first, so a null callback gets kInvalidParameter even while a refusal
    // is set.
    if (refusal_ != 0) return refusal_;
    common::MutexLock lock(mutex_);
    // A later call replaces the earlier callback and context; only one pair is kept.
    callback_ = callback;
    context_ = context;
    return winerr::kSuccess;
  }

  void Deliver(msgbus::imessage* message) EXCLUDES(mutex_) {
    msgbus::message_callback callback = nullptr;
    void* context = nullptr;
    {
      common::MutexLock lock(mutex_);
      callback = callback_;
      context = context_;
    }
    if (callback != nullptr) callback(message, context);
  }

 private:
  const uint32_t refusal_;
  common::Mutex mutex_;
  msgbus::message_callback callback_ GUARDED_BY(mutex_) = nullptr;
  void* context_ GUARDED_BY(mutex_) = nullptr;
};

IgnisTrafficFake::IgnisTrafficFake(Timeline& timeline) : ComponentFakeOf(timeline, kIgnisTrafficCommName) {}

IgnisTrafficFake::~IgnisTrafficFake() = default;

ignis::ilistener* IgnisTrafficFake::create_listener() {
  Listener* listener = nullptr;
  {
    common::MutexLock lock(mutex_);
    if (refuse_listener_) return nullptr;
    // The current callback_refusal_ is copied into the new listener; changing it later leaves this
    // listener as it is.
    made_.push_back(std::make_unique<Listener>(callback_refusal_));
    listener = made_.back().get();
  }
  // Added to the registry after mutex_ is released; the registry's result is not checked.
  listeners_.Add(listener);
  return listener;
}

uint32_t IgnisTrafficFake::remove_listener(ignis::ilistener* listener) {
  // Removal only takes the listener out of delivery; it stays owned in made_.
  return listeners_.Remove(static_cast<Listener*>(listener));
}

void IgnisTrafficFake::Deliver(msgbus::imessage* message, const std::u16string& what) {
  RecordEvent(what);
  // Every registered listener gets the same borrowed message; a listener with no callback ignores
  // it.
  listeners_.ForEach([message](Listener* listener) { listener->Deliver(message); });
}

void IgnisTrafficFake::RefuseListener(bool refuse) {
  common::MutexLock lock(mutex_);
  refuse_listener_ = refuse;
}

void IgnisTrafficFake::RefuseCallback(uint32_t code) {
  common::MutexLock lock(mutex_);
  callback_refusal_ = code;
}

}  // namespace agent
