#pragma once
// Product information: product texts by id and section, and expansion of "<#...>" placeholders.

#include <cstdint>

#include "host/guid.h"
#include "host/qv_base.h"

// Callable from any thread; it calls nothing of the caller's.
class IProductInfoUI : public IServPlugin {
 public:
  static constexpr qv::Guid iid = qv::Guid::Parse("{1623905A-2177-944E-C742-7A10B1E0F0A0}");

  // Slot 5: copies text `id` of `section` into `buffer` (zero-terminated) and answers its length in
  // characters. When `capacity` is too small nothing is copied and the needed capacity, terminator
  // included, is answered in `*needed`. Answers false for an unknown text.
  virtual bool GetText(uint32_t id, const char16_t* section, char16_t* buffer, uint32_t capacity, uint32_t* needed) = 0;
  // Slots 6 to 13 belong to other clients.
  virtual uint32_t Reserved6() = 0;
  virtual uint32_t Reserved7() = 0;
  virtual uint32_t Reserved8() = 0;
  virtual uint32_t Reserved9() = 0;
  virtual uint32_t Reserved10() = 0;
  virtual uint32_t Reserved11() = 0;
  virtual uint32_t Reserved12() = 0;
  virtual uint32_t Reserved13() = 0;
  // Slot 14: writes `input` with every "<#name>" placeholder expanded into `output` (zero-terminated).
  // Answers false, leaving the output unspecified, when `capacity` characters are not enough.
  virtual bool ExpandPlaceholders(char16_t* output, uint32_t capacity, const char16_t* input) = 0;

 protected:
  ~IProductInfoUI() = default;
};
