/*
 * Implements opening the VPN application. `Open` loads the product agent's client from the library
 * folder, derives the VPN module id from the product identifier and asks the client for the
 * module's status. A module that is not installed leads to the console page. For an installed
 * module, a running application's window is brought forward, or else the launcher beside the
 * controller application named by the module information is started. `ModuleInfoRef` gives back
 * each module information reference when it goes out of scope, and the client is given back when
 * `Open` returns.
 */
#include "common/vpn_app_helper.h"

#include <utility>

#include "bus/exported_object.h"
#include "common/console_launcher.h"
#include "common/logging.h"
#include "common/module_directory.h"
#include "common/product_identifier.h"
#include "components/product_agent_comm.h"
#include "host/errors.h"
#include "platform/module.h"
#include "platform/process.h"
#include "platform/window.h"

namespace vpn_app {
namespace {

using product_agent::IModuleInfo;
using product_agent::IProductAgentCommClient;

constexpr const char16_t* kOpen = u"vpn_app_helper_t::Open";
constexpr const char16_t* kGetModuleStatus = u"vpn_app_helper_t::GetModuleStatus";
constexpr const char16_t* kIsAppInstalled = u"vpn_app_helper_t::IsAppInstalled";
constexpr const char16_t* kOpenApp = u"vpn_app_helper_t::OpenApp";
// The VPN application's launcher, beside its controller application.
constexpr std::u16string_view kLauncherFileName = u"Zellock.exe";

// One reference on a module information object, given back when emptied.
class ModuleInfoRef {
 public:
  ModuleInfoRef() = default;
  ModuleInfoRef(const ModuleInfoRef&) = delete;
  ModuleInfoRef& operator=(const ModuleInfoRef&) = delete;
  ~ModuleInfoRef() {
    if (info_ != nullptr) info_->release();
  }

  // Where the client puts the reference it gives.
  IModuleInfo** put() { return &info_; }
  IModuleInfo* operator->() const { return info_; }
  explicit operator bool() const { return info_ != nullptr; }

 private:
  IModuleInfo* info_ = nullptr;
};

// What the product agent says of the module; on failure nothing is known of it.
uint32_t GetModuleInfo(IProductAgentCommClient& client, const std::u16string& module_id, ModuleInfoRef& info) {
  const uint32_t code = client.get_module_info(module_id.c_str(), info.put());
  // Success is decided by the reference, not the code. A success code with no object becomes the
  // generic failure, and an object that comes with a failure code still counts as success.
  if (info) return winerr::kSuccess;
  return code != winerr::kSuccess ? code : winerr::kGenFailure;
}

uint32_t GetModuleStatus(IProductAgentCommClient* client, const std::u16string& module_id, int32_t& status) {
  const logging::tracer trace(kGetModuleStatus);
  if (client == nullptr) {
    logging::LogError(kGetModuleStatus, u"pProdAgCommClient is null");
    return winerr::kGenFailure;
  }
  ModuleInfoRef info;
  // Any nonzero code is a failure that is passed on unchanged, and `status` is not written then.
  if (const uint32_t code = GetModuleInfo(*client, module_id, info)) {
    logging::LogError(kGetModuleStatus, u"spModuleInfo is null");
    return code;
  }
  status = info->get_status();
  logging::Printf(logging::kLevelDebug, kGetModuleStatus, u"Vpn get module status:%d", status);
  return winerr::kSuccess;
}

bool IsAppInstalled(IProductAgentCommClient* client, const std::u16string& module_id) {
  const logging::tracer trace(kIsAppInstalled);
  int32_t status = 0;
  if (const uint32_t code = GetModuleStatus(client, module_id, status)) {
    logging::Printf(logging::kLevelError, kIsAppInstalled, u"GetModuleStatus failed:%d", code);
    return false;
  }
  // A failed lookup counts as not installed, so `Open` turns to the console page instead of
  // failing.
  return status == product_agent::kModuleInstalled;
}

// The launcher beside the controller application `controller`; empty when the path names no folder
// of its own (a bare or relative name would leave the program to whatever the current folder holds).
std::u16string LauncherBeside(const std::u16string& controller) {
  // When the last separator sits at index 6, the first seven characters are kept, separator
  // included, and the launcher file name is appended.
  const size_t separator = controller.rfind(platform::kPathSeparator);
  // Both checks must pass. An absolute path with no separator and a relative path with one each
  // give the empty result.
  if (separator == std::u16string::npos || !platform::IsAbsolutePath(controller)) return {};
  return controller.substr(0, separator + 1) + std::u16string(kLauncherFileName);
}

uint32_t StartFromController(IProductAgentCommClient& client, const std::u16string& module_id) {
  ModuleInfoRef info;
  if (const uint32_t code = GetModuleInfo(client, module_id, info)) {
    logging::LogError(kOpenApp, u"Module info is null");
    return code;
  }
  const char16_t* path = info->get_controller_app_path();
  if (path == nullptr) {
    logging::LogError(kOpenApp, u"Path for controller is null");
    return winerr::kGenFailure;
  }
  const std::u16string controller(path);
  logging::Printf(logging::kLevelDebug, kOpenApp, u"controller app path is %s", controller.c_str());
  const std::u16string launcher = LauncherBeside(controller);
  if (launcher.empty()) {
    logging::Printf(logging::kLevelError, kOpenApp, u"controller app path has no folder: %s", controller.c_str());
    // An unusable path is reported as a bad path name rather than the generic failure.
    return winerr::kBadPathName;
  }
  const std::u16string command_line = console_launcher::QuotedProgramPath(launcher);
  // The launcher starts on the desktop named "Default", and its start error becomes the result of
  // the open.
  const uint32_t error = platform::StartProcess(launcher, command_line, {.desktop = u"Default"});
  if (error != winerr::kSuccess) {
    logging::Printf(logging::kLevelError, kOpenApp, u"error %d launching command line: %s", error,
                    command_line.c_str());
  }
  return error;
}

uint32_t OpenApp(IProductAgentCommClient& client, const std::u16string& module_id) {
  const logging::tracer trace(kOpenApp);
  // A window of the application's class means it already runs. That window is restored and brought
  // forward, no second instance is started and the client is not asked for module information.
  if (const platform::WindowHandle window = platform::FindWindowByClass(kWindowClass)) {
    platform::ShowWindowAs(window, platform::kShowRestore);
    platform::BringWindowToForeground(window);
    logging::Printf(logging::kLevelDebug, kOpenApp, u"Show vpn ui");
    return winerr::kSuccess;
  }
  return StartFromController(client, module_id);
}

}  // namespace

std::u16string VpnModuleId(std::u16string_view product_identifier) {
  const size_t dot = product_identifier.rfind(u'.');
  // Without a dot the fixed VPN module id is answered. "a.b.c" has its last dot at index 3 and
  // gives "a.b.vpn".
  if (dot == std::u16string_view::npos) return product_agent::kVpnModuleId;
  return std::u16string(product_identifier.substr(0, dot)) + u".vpn";
}

uint32_t Open(const std::u16string& library_folder, common::ProductIdentifierSource& identifier) {
  const logging::tracer trace(kOpen);
  // Given back (the object destroyed, the library unloaded) when the open ends, whatever it did.
  ExportedObject<IProductAgentCommClient> client;
  uint32_t code = client.create(library_folder + kProductAgentDataProviderLibrary, kProductAgentCommClientName);
  // `init` runs only after creation succeeded. Either failure becomes the app-init failure code,
  // and the raw code appears only in the log.
  if (code == winerr::kSuccess) code = client->init();
  if (code != winerr::kSuccess) {
    logging::LogError(kOpen, u"The product agent's client could not be started, err=", code);
    return winerr::kAppInitFailure;
  }
  const std::u16string module_id = VpnModuleId(identifier.Identifier());
  // The console page is opened while the client is still loaded. The client is given back when
  // `client` leaves scope on each return.
  if (!IsAppInstalled(client.get(), module_id)) return vpn_app_helper_t::OpenHalvornApp();
  return OpenApp(*client.get(), module_id);
}

}  // namespace vpn_app

uint32_t vpn_app_helper_t::Open() {
  // The client library is looked up in this module's directory, and the module-wide product
  // identifier source is passed along.
  return vpn_app::Open(common::GetModuleDirectory(), common::ModuleProductIdentifier());
}

uint32_t vpn_app_helper_t::OpenHalvornApp() {
  // The console is started on behalf of this host's own executable.
  return console_launcher::OpenHalvornApp(console_launcher::ThisHostExecutable());
}
