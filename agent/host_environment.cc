#include "agent/host_environment.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <random>
#include <thread>

#include "agent/text.h"
#include "agent/timeline.h"
#include "platform/environment.h"
#include "platform/registry.h"

namespace {

// The registry database of the agent that runs now; agents that run one after another each install
// their own.
std::atomic<const char*> g_registry_path{nullptr};

std::filesystem::path MakeFolder() {
  std::random_device random;
  auto folder = std::filesystem::temp_directory_path() /
                ("brenwick-agent-" + std::to_string(random()) + std::to_string(random()));
  std::filesystem::create_directories(folder);
  return folder;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const char* BrenwickRegistryPath() { return g_registry_path.load(); }

namespace agent {

HostEnvironment::HostEnvironment(Timeline& timeline)
    : timeline_(timeline),
      folder_(MakeFolder()),
      registry_path_(folder_ / "registry.db"),
      launch_log_path_(folder_ / "launches.jsonl"),
      product_info_path_(folder_ / "productinfo.json") {
  registry_path_utf8_ = registry_path_.string();
  g_registry_path.store(registry_path_utf8_.c_str());
  SetVariable(kLaunchLogVariable, launch_log_path_.string());
  SetVariable("BRENWICK_PRODUCT_INFO", product_info_path_.string());
}

HostEnvironment::~HostEnvironment() {
  const char* mine = registry_path_utf8_.c_str();
  g_registry_path.compare_exchange_strong(mine, nullptr);
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) platform::SetEnvironmentVariable(it->name, it->value);
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

void HostEnvironment::SetVariable(const std::string& name, const std::string& value) {
  saved_.push_back({name, platform::GetEnvironmentVariable(name)});
  platform::SetEnvironmentVariable(name, value);
}

void HostEnvironment::WriteProductInfo(const std::string& json) const {
  std::ofstream(product_info_path_, std::ios::binary | std::ios::trunc) << json;
}

void HostEnvironment::CollectLaunches(std::chrono::milliseconds quiet) {
  std::vector<LaunchRecord> records = Launches();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  for (auto last_change = std::chrono::steady_clock::now();
       std::chrono::steady_clock::now() - last_change < quiet && std::chrono::steady_clock::now() < deadline;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    std::vector<LaunchRecord> now = Launches();
    if (now.size() != records.size()) last_change = std::chrono::steady_clock::now();
    records = std::move(now);
  }
  for (; collected_ < records.size(); ++collected_) {
    std::u16string text = FromUtf8(records[collected_].program);
    for (const auto& argument : records[collected_].argv) text += u" " + Quoted(FromUtf8(argument));
    timeline_.Append(TimelineKind::kLaunch, std::move(text));
  }
}

}  // namespace agent
