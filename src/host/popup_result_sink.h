#pragma once
// The "eceventsclient" plug-in: where the product reports what users did with its popups.

#include <cstdint>

#include "host/guid.h"
#include "host/qv_base.h"

inline constexpr qv::Guid kEcEventsClientIid = qv::Guid::Parse("{B2923F5D-1A05-8E4D-AE44-1EA767E0EFC4}");

// Report kinds understood by the sink; popup results are kind 3.
inline constexpr uint32_t kReportKindPopupResult = 3;

// Callable from any thread, the popup controller's included; it calls nothing of the caller's.
class IEcEventSink : public IQvBaseInterface {
 public:
  static constexpr qv::Guid iid = qv::Guid::Parse("{3A5062F7-47FC-BB63-6242-F7E436AFBDD9}");

  virtual uint32_t Reserved1() = 0;
  // Slot 2: `result` is "closed", "expired" or "interacted".
  virtual uint32_t Report(uint32_t kind, uint32_t notifier_code, uint32_t popup_code, const char16_t* result) = 0;

 protected:
  ~IEcEventSink() = default;
};
