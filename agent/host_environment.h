#pragma once
// What the agent chooses for the whole process while it runs: a scratch folder of its own holding the
// registry database the product reads and writes (exported through the platform's registry hook),
// the launch log the suite's stub programs append to, the product-information file the
// product-information library reads, the product agent's file the product-agent data-provider
// library reads and the files' version information the utilities library reads; the watcher of the
// programs the product starts (the platform's process hook), which records each start in the
// timeline the moment it is made; the windows of the suite's programs (the platform's window hook);
// and the sessions and the input desktop (the platform's session hook).
// Environment variables it sets are put back when it goes.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "agent/file_versions.h"
#include "agent/host_sessions.h"
#include "agent/host_windows.h"
#include "agent/launch_log.h"
#include "agent/product_agent_data.h"
#include "platform/process.h"

namespace agent {

// The folder of the running program, with its separator; empty when its path cannot be read.
std::u16string ExecutableFolder();

class Timeline;

class HostEnvironment {
 public:
  explicit HostEnvironment(Timeline& timeline);
  ~HostEnvironment();
  HostEnvironment(const HostEnvironment&) = delete;
  HostEnvironment& operator=(const HostEnvironment&) = delete;

  const std::filesystem::path& folder() const { return folder_; }
  const std::filesystem::path& registry_path() const { return registry_path_; }
  const std::filesystem::path& product_info_path() const { return product_info_path_; }

  // Replaces what the product-information library reads (the agent's product information format).
  void WriteProductInfo(const std::string& json) const;

  // What the product agent knows of the suite's modules (the product-agent data-provider library).
  ProductAgentData& product_agent() { return product_agent_; }
  // The version information of files (the utilities library), as the popups naming a file read it.
  FileVersions& file_versions() { return file_versions_; }
  // The windows of the suite's programs the product can find.
  HostWindows& windows() { return windows_; }
  // The sessions and the input desktop the product sees.
  HostSessions& sessions() { return sessions_; }

  // Every start the stub programs recorded so far.
  std::vector<LaunchRecord> Launches() const { return ReadLaunchLog(launch_log_path_); }
  // Waits until at least `count` starts are recorded (see agent::WaitForLaunches).
  std::vector<LaunchRecord> WaitForLaunches(size_t count) const {
    return agent::WaitForLaunches(launch_log_path_, count);
  }

  // A start the product made (the platform's process hook), recorded in the timeline.
  void RecordStart(const BrenwickProcessStart& start) const;

 private:
  struct SavedVariable {
    std::string name;
    std::optional<std::string> value;
  };
  void SetVariable(const std::string& name, const std::string& value);

  Timeline& timeline_;
  std::filesystem::path folder_;
  std::filesystem::path registry_path_;
  std::filesystem::path launch_log_path_;
  std::filesystem::path product_info_path_;
  ProductAgentData product_agent_;
  FileVersions file_versions_;
  HostWindows windows_;
  HostSessions sessions_;
  std::string registry_path_utf8_;
  std::vector<SavedVariable> saved_;
};

}  // namespace agent
