#pragma once
// "ransomware_recover_client": the suite's ransomware remediation. After an attack it restores the
// files it kept copies of and reports each restored pack; it also reports an encryption key it
// restored.

#include <cstdint>

#include "components/observer_registry.h"
#include "host/guid.h"
#include "host/qv_base.h"

inline constexpr const char16_t* kRansomwareRecoverClientName = u"ransomware_recover_client";

namespace rwr {

// Pack statuses and recovery types the alerts carry (others may come).
inline constexpr uint32_t kPackRestored = 1;
inline constexpr uint32_t kPackPartlyRestored = 2;
inline constexpr uint32_t kPackNotRestored = 4;
inline constexpr uint32_t kRecoverTypeNone = 0;

// The component object; its first operation answers the interfaces below by id (null when it has
// none).
class iclient : public IQvBaseInterface {
 public:
  static constexpr qv::Guid iid = qv::Guid::Parse("{F8BD5EF8-7913-843F-D645-A6CB2A62F797}");

 protected:
  ~iclient() = default;
};

// One restored pack, borrowed for the observer call.
struct restored_alert {
  const char16_t* packid;  // may be null
  uint32_t pack_status;
  uint32_t recover_type;
  uint64_t eventid;
};

// The observers below are called on the component's threads, several at once; see
// qv::observer_registry for what holds once one is removed.
class ialerts_observer {
 public:
  // Slot 1: `alert` may be null from a careless component.
  virtual void on_restored(const restored_alert* alert) = 0;

 protected:
  ~ialerts_observer() = default;
};

class isecure_efs_observer {
 public:
  virtual void reserved1() = 0;
  // Slot 2: an encryption key the attack took was restored.
  virtual void on_key_restored() = 0;

 protected:
  ~isecure_efs_observer() = default;
};

class ialerts : public IQvBaseInterface, public qv::observer_registry<ialerts_observer> {
 public:
  static constexpr qv::Guid iid = qv::Guid::Parse("{92EEC48E-F05E-8359-7F49-89AFA111B28D}");

 protected:
  ~ialerts() = default;
};

class isecure_efs_events : public IQvBaseInterface, public qv::observer_registry<isecure_efs_observer> {
 public:
  static constexpr qv::Guid iid = qv::Guid::Parse("{0CF1A000-D1DD-BBE7-2943-38421653C32E}");

 protected:
  ~isecure_efs_events() = default;
};

}  // namespace rwr
