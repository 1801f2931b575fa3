/*
 * Sets up a scratch folder for each agent, points the product's environment variables at files
 * inside it, and publishes two things through exported C functions: the registry database path and
 * the object that records process starts. The constructor installs both globals and sets each
 * variable through SetVariable, which first saves the value the variable had. The destructor
 * clears each global only if it still points at this object, puts the variables back and deletes
 * the folder. BrenwickProcessStarted calls RecordStart, which turns one start into a timeline
 * entry.
 */
#include "agent/host_environment.h"

#include <atomic>
#include <fstream>
#include <random>

#include "agent/text.h"
#include "agent/timeline.h"
#include "platform/environment.h"
#include "platform/export.h"
#include "platform/module.h"
#include "platform/process.h"
#include "platform/registry.h"

namespace {

// The registry database and the watcher of the agent that runs now; agents that run one after another
// each install their own.
std::atomic<const char*> g_registry_path{nullptr};
std::atomic<const agent::HostEnvironment*> g_watcher{nullptr};

std::filesystem::path MakeFolder() {
  // Two random numbers are joined into the folder name so that each agent gets its own folder;
  // create_directories throws if the folder cannot be made.
  std::random_device random;
  auto folder = std::filesystem::temp_directory_path() /
                ("brenwick-agent-" + std::to_string(random()) + std::to_string(random()));
  std::filesystem::create_directories(folder);
  return folder;
}

}  // namespace

BRENWICK_EXPORT_C const char* BrenwickRegistryPath() { return g_registry_path.load(); }

BRENWICK_EXPORT_C void BrenwickProcessStarted(const BrenwickProcessStart* start) {
  // A start that arrives with no watcher installed, or with a null record, is dropped.
  if (const agent::HostEnvironment* watcher = g_watcher.load(); watcher != nullptr && start != nullptr) {
    watcher->RecordStart(*start);
  }
}

namespace agent {

std::u16string ExecutableFolder() {
  uint32_t error = 0;
  std::u16string path = platform::ExecutablePath(&error);
  const size_t separator = path.rfind(platform::kPathSeparator);
  // The result keeps its trailing separator, so a file name can be appended directly, as the
  // BRENWICK_SHELL_OPEN value in the constructor does.
  return separator == std::u16string::npos ? std::u16string() : path.substr(0, separator + 1);
}

HostEnvironment::HostEnvironment(Timeline& timeline)
    : timeline_(timeline),
      folder_(MakeFolder()),
      registry_path_(folder_ / "registry.db"),
      launch_log_path_(folder_ / "launches.jsonl"),
      product_info_path_(folder_ / "productinfo.json"),
      product_agent_(folder_ / "productagent.json"),
      file_versions_(folder_ / "fileversions.json"),
      windows_(timeline),
      sessions_(timeline) {
  // The UTF-8 copy is kept as a member so that the pointer stored in g_registry_path stays valid
  // for as long as this object lives.
  registry_path_utf8_ = registry_path_.string();
  g_registry_path.store(registry_path_utf8_.c_str());
  g_watcher.store(this);
  SetVariable(kLaunchLogVariable, launch_log_path_.string());
  SetVariable("BRENWICK_PRODUCT_INFO", product_info_path_.string());
  SetVariable(kProductAgentVariable, product_agent_.path().string());
  SetVariable(kFileVersionsVariable, file_versions_.path().string());
  // What the desktop would open (a folder, a page) is recorded instead, by the opener stub beside
  // the agent.
  SetVariable("BRENWICK_SHELL_OPEN",
              ToUtf8(ExecutableFolder() + platform::PlatformExecutableName(u"brenwick-shell-open.exe")));
}

HostEnvironment::~HostEnvironment() {
  const char* mine = registry_path_utf8_.c_str();
  // compare_exchange_strong clears each global only while it still points at this object, so
  // destroying an earlier agent after a later one has installed itself leaves the later agent's
  // hooks in place.
  g_registry_path.compare_exchange_strong(mine, nullptr);
  const HostEnvironment* me = this;
  g_watcher.compare_exchange_strong(me, nullptr);
  // Restoring the newest saved entry first means that a variable set twice ends with the value
  // saved before its first set.
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) platform::SetEnvironmentVariable(it->name, it->value);
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

void HostEnvironment::SetVariable(const std::string& name, const std::string& value) {
  saved_.push_back({name, platform::GetEnvironmentVariable(name)});
  platform::SetEnvironmentVariable(name, value);
}

void HostEnvironment::WriteProductInfo(const std::string& json) const {
  // Truncating replaces the whole file, so no tail of a longer earlier write is left for the
  // library to read.
  std::ofstream(product_info_path_, std::ios::binary | std::ios::trunc) << json;
}

void HostEnvironment::RecordStart(const BrenwickProcessStart& start) const {
  std::vector<std::u16string> arguments = platform::SplitCommandLine(TextOf(start.command_line));
  std::u16string program;
  // The program name is chosen in this order: a shell open, then the explicit application, then
  // the first word of the command line.
  if (start.shell_open != 0) {
    program = u"shell open";
  } else if (start.application != nullptr) {
    program = start.application;
  } else {
    program = arguments.front();
    arguments.erase(arguments.begin());
  }
  // A command line the shell writes names the program first, by its path: it is shown once.
  if (start.application != nullptr && !arguments.empty() && arguments.front() == start.application) {
    arguments.erase(arguments.begin());
  }
  // find_last_of answers npos when there is no slash or backslash, and npos plus one wraps to 0,
  // so a bare name is kept whole; "C:\tools\x.exe" becomes "x.exe".
  program = program.substr(program.find_last_of(u"/\\") + 1);
  std::u16string text = program;
  nlohmann::json fields = {
      {"program", ToUtf8(program)}, {"arguments", nlohmann::json::array()}, {"result", start.result}};
  // The agent's process id, which some programs are given, differs from run to run.
  for (const std::u16string& argument : arguments) {
    const std::u16string shown = WithAgentPidMasked(argument);
    text += u" " + Quoted(shown);
    fields["arguments"].push_back(ToUtf8(shown));
  }
  // A nonzero result appears in the text and is also kept in the fields under "result".
  if (start.result != 0) text += u": failed with " + Decimal(start.result);
  timeline_.Append(TimelineKind::kLaunch, std::move(text), {std::nullopt, std::move(fields)});
}

}  // namespace agent
