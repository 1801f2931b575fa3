#pragma once
// Opens the suite's VPN application for the user: brings its window back when it runs, else starts it,
// and opens the product console's VPN page when the VPN module is not installed.

#include <cstdint>
#include <string>
#include <string_view>

namespace common {
class ProductIdentifierSource;
}

struct vpn_app_helper_t {
  // Asks the product-agent data provider about the VPN module and opens the application or the console
  // page. 0 once something was opened; 575 when the data provider could not be loaded or initialised;
  // else the Windows error number of the step that failed. Callable from any thread.
  static uint32_t Open();

  // Starts the console on the VPN page by the command line "<console path> sett27 task1200
  // executetaskonly", on the desktop "Default"; the path is quoted when it has blanks. The host's
  // executable path and the console path must each fit in 260 characters with a terminator (else 122).
  // Failures are logged under "vpn_app_helper_t::OpenHalvornApp".
  static uint32_t OpenHalvornApp();
};

namespace vpn_app {

// The window class of the VPN application's main window.
inline constexpr const char16_t* kWindowClass = u"QvVpn_ui_window_class_name";

// The VPN module's id for a product identifier: the identifier cut before its last "." followed by
// ".vpn" ("com.quenvale.desktop" gives "com.quenvale.vpn"); "com.quenvale.vpn" when it has no ".".
std::u16string VpnModuleId(std::u16string_view product_identifier);

// vpn_app_helper_t::Open with the data-provider library of `library_folder` (with its trailing
// separator) and the product identifier `identifier` answers; Open passes this module's folder and
// the module-wide source.
uint32_t Open(const std::u16string& library_folder, common::ProductIdentifierSource& identifier);

}  // namespace vpn_app
