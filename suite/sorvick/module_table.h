#pragma once
// What the product agent would know, read from the JSON file named by the environment variable
// BRENWICK_PRODUCT_AGENT (the substitute agent sets it; agent/product_agent_data.h writes it):
//
//   {"init_result": 0,
//    "modules": {"com.quenvale.vpn": {"status": 0, "controller_app_path": "C:\\...\\QvVpn.exe"}}}
//
// "init_result" is what the client's init answers (default 0). A module listed has its status
// (default 0, installed) and, when given, its controller application's path; a module not listed is
// unknown to the agent. No variable, or no file, is an agent that knows no module.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace sorvick {

struct ModuleRecord {
  int32_t status = 0;
  std::optional<std::u16string> controller_app_path;
};

struct ModuleTable {
  uint32_t init_result = 0;
  std::map<std::u16string, ModuleRecord> modules;
};

// The table of the file in force; a file that cannot be read as such a document answers an
// init_result of 13 (invalid data).
ModuleTable ReadModuleTable();

}  // namespace sorvick
