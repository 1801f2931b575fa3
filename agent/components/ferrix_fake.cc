/*
 * Fake protected-files component. The component object answers ferrix::iclient itself and hands
 * out an ObserverRegistryFake for its applications interface. That fake shares the observers_
 * registry, so observers registered through it are the ones RaiseBlockedAttempt notifies.
 * SetInterfaceMissing, under the mutex, hides only that interface from QueryInterface.
 */
#include "agent/components/ferrix_fake.h"

#include "agent/text.h"

namespace agent {
namespace {

// An absent optional becomes a null pointer; a present one points into the attempt, which outlives
// every observer call.
const char16_t* OrNull(const std::optional<std::u16string>& text) { return text ? text->c_str() : nullptr; }

}  // namespace

FerrixFake::FerrixFake(Timeline& timeline)
    : ComponentFakeOf(timeline, kFerrixClientName),
      applications_(std::make_unique<Applications>(static_cast<ferrix::iclient&>(*this), observers_)) {}

FerrixFake::~FerrixFake() = default;

void* FerrixFake::QueryInterface(const qv::Guid& iid) {
  if (iid == ferrix::iclient::iid) return static_cast<ferrix::iclient*>(this);
  if (iid == ferrix::iapplications::iid) {
    common::MutexLock lock(mutex_);
    // Only the applications interface is hidden; ferrix::iclient is still answered while missing_
    // is set.
    if (!missing_) return static_cast<ferrix::iapplications*>(applications_.get());
  }
  return nullptr;
}

void FerrixFake::RaiseBlockedAttempt(const BlockedAttempt& attempt) {
  RecordEvent(u"blocked " + Quoted(OrNull(attempt.application)) + u" changing " + Quoted(OrNull(attempt.accessed)) +
              (attempt.first ? u", its first attempt" : u", a repeated attempt"));
  observers_.ForEach([&](ferrix::iapplications_observer* observer) {
    observer->on_application_blocked(OrNull(attempt.application), OrNull(attempt.accessed), attempt.first);
  });
}

void FerrixFake::SetInterfaceMissing(bool missing) {
  common::MutexLock lock(mutex_);
  missing_ = missing;
}

}  // namespace agent
