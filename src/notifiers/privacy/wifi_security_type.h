#pragma once
// The classes of the security types the Wi-Fi agent names, as the unsafe-network popup tells them
// apart: an open network is told so, any other gets the weak-security texts.

#include <cstdint>
#include <string_view>

namespace wifi {

enum class SecurityClass : int32_t {
  kUnknown = -1,  // empty or any other name
  kOpen = 0,      // "open"
  kShared = 1,    // "shared", "WEP"
  kWpa = 2,       // "WPA"
  kWpaPsk = 3,    // "WPAPSK"
  kWpa2 = 4,      // "RSNA", "WPA2"
  kWpa2Psk = 5,   // "RSNAPSK", "WPA2PSK"
};

// The class of `security_type`, whose letters may be of either case.
SecurityClass ClassOfSecurityType(std::u16string_view security_type);

}  // namespace wifi
