/*
 * Finds the bus library beside the executable. It opens a bus from that library only when the
 * process already has the library loaded, and it creates private buses by loading the library
 * through an exported object that the returned `owned_bus` keeps. When a bus is created,
 * `product_folder_strings` supplies the one wide string handed to the library through
 * `bus_config`. Resetting an `owned_bus` destroys its bus by name before the library is released.
 */
#include "bus/bus.h"

#include <new>
#include <vector>

#include "bus/bus_config.h"
#include "common/console_launcher.h"
#include "common/product_info_binding.h"
#include "platform/library.h"

namespace msgbus {
namespace {

constexpr const char16_t* kLibraryName = u"orvane.dll";
constexpr const char16_t* kObjectName = u"msgbus";

// The product's folder as product information tells it (beside the executable), as the bus
// library's only wide string; none when it cannot be told.
std::vector<std::u16string> product_folder_strings(const std::u16string& executable_directory) {
  // With no directory, or no folder text below, the bus is created without any wide string.
  if (executable_directory.empty()) return {};
  std::u16string folder =
      common::ReadProductText(common::kTextProductFolder, common::kSectionDesktop, executable_directory);
  if (folder.empty()) return {};
  return {std::move(folder)};
}

}  // namespace

std::u16string bus_library_path() {
  uint32_t error = 0;
  const std::u16string directory = GetProcessDirectory(error);
  // The file name is appended with no separator added here.
  return directory.empty() ? std::u16string() : directory + kLibraryName;
}

ibus* open_bus(const char* name) {
  const std::u16string path = bus_library_path();
  if (path.empty()) return nullptr;
  // The reference is given back at once: whoever loaded the library keeps it loaded.
  const platform::Library library = platform::Library::IfLoadedAt(path);
  const auto get_interface = library.Function<QvGetInterfaceFn>("QvGetInterface");
  if (get_interface == nullptr) return nullptr;
  // The root interface is asked for the bus by name, and the result is narrowed to `ibus` through
  // `QueryInterface`; it is null when the bus does not offer that interface.
  auto* root = static_cast<imsgbus*>(get_interface(&imsgbus::iid));
  if (root == nullptr) return nullptr;
  IQvBaseInterface* bus = root->get_bus(name);
  return bus != nullptr ? static_cast<ibus*>(bus->QueryInterface(ibus::iid)) : nullptr;
}

void owned_bus::reset() {
  // The bus is destroyed only when the exported object is present and reports itself valid.
  if (library_ != nullptr && *library_) (*library_)->destroy_bus(name_.c_str());
  library_.reset();
  name_.clear();
}

owned_bus create_owned_bus(const bus_definition& definition) {
  uint32_t error = 0;
  // The folder strings are gathered before the path check, and the error code is ignored.
  const std::vector<std::u16string> wide_strings = product_folder_strings(GetProcessDirectory(error));
  const std::u16string path = bus_library_path();
  if (path.empty()) return {};
  // `nothrow` turns a failed allocation into an empty result instead of an exception.
  std::unique_ptr<ExportedObject<imsgbus>> library(new (std::nothrow) ExportedObject<imsgbus>());
  if (library == nullptr || library->create(path, kObjectName) != winerr::kSuccess) return {};
  // The configuration refers to `definition` and lives on the stack only for the `create_bus`
  // call.
  bus_config config(definition, wide_strings);
  if ((*library)->create_bus(definition.name.c_str(), &config) == nullptr) return {};
  return owned_bus(std::move(library), definition.name);
}

}  // namespace msgbus
