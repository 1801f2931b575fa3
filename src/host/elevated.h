#pragma once
// Registry writes carried out by the elevated operations service on the user's behalf.

#include <cstdint>

#include "host/guid.h"
#include "host/qv_base.h"

enum class RegHive : uint32_t { kCurrentUser = 1, kLocalMachine = 2, kUsers = 3 };
enum class RegValueType : uint32_t { kString = 1, kDword = 4 };

// One value to write. Owned by the caller; the strings must outlive the call (the asynchronous save
// copies what it needs before it returns).
struct RegValueRecord {
  RegHive hive;
  const char16_t* key;
  const char16_t* value_name;
  RegValueType type;
  const char16_t* string_value;  // for kString
  uint32_t dword_value;          // for kDword
};

// Callable from any thread; it calls nothing of the caller's (an asynchronous save reports nothing back).
class IRegistryOperations : public IQvBaseInterface {
 public:
  static constexpr qv::Guid iid = qv::Guid::Parse("{5C823AB5-9AF2-A550-6B4B-73BEDB86CA84}");

  // Slot 1: writes the value before returning; true on success.
  virtual bool SaveRegValue(const RegValueRecord* record) = 0;
  virtual uint32_t Reserved2() = 0;
  // Slot 3: queues the write; true when it was accepted.
  virtual bool SaveRegValueAsync(const RegValueRecord* record) = 0;

 protected:
  ~IRegistryOperations() = default;
};
