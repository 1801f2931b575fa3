#include "platform/process.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>

#include "host/errors.h"
#include "platform/module.h"
#include "platform/posix/errno_to_win.h"
#include "platform/text.h"

// How a start works here. The caller forks an intermediate child, which forks the process that
// executes the program and exits at once; the caller reaps the intermediate child right away, so the
// program is adopted by init (or the session's subreaper) and never lingers as a zombie of the host,
// and the host needs no reaper thread nor any SIGCHLD policy of its own. A close-on-exec pipe brings
// the outcome back synchronously: the pipe closes without data when exec succeeds, or carries the
// errno of the failed fork or exec.
//
// Between fork and exec only async-signal-safe calls are made: the host is multi-threaded, and a lock
// another thread held at the fork would stay held in the child forever.

namespace platform {
namespace {

constexpr uint32_t kFilenameTooLong = 206;
constexpr std::u16string_view kWindowsExecutableSuffix = u".exe";
constexpr const char* kDefaultSearchPath = "/usr/local/bin:/usr/bin:/bin";

// The host's watcher is looked up once; a process without one reports nothing.
void ReportStart(const char16_t* application, std::u16string_view command_line, bool shell_open, uint32_t result) {
  static const auto watcher =
      reinterpret_cast<BrenwickProcessStartedFn>(dlsym(RTLD_DEFAULT, kBrenwickProcessStartedSymbol));
  if (watcher == nullptr) return;
  const std::u16string line(command_line);
  const BrenwickProcessStart start{application, line.c_str(), shell_open ? 1u : 0u, result};
  watcher(&start);
}

char16_t AsciiLower(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c; }

// Owns one file descriptor.
class UniqueFd {
 public:
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { Reset(); }
  int get() const { return fd_; }
  void Reset() {
    if (fd_ >= 0) close(std::exchange(fd_, -1));
  }

 private:
  int fd_ = -1;
};

// A null-terminated array of C strings over `strings`, for exec.
std::vector<char*> CStringArray(std::vector<std::string>& strings) {
  std::vector<char*> array;
  array.reserve(strings.size() + 1);
  for (auto& s : strings) array.push_back(s.data());
  array.push_back(nullptr);
  return array;
}

// Everything the child needs, prepared before the fork: the paths to try in order and argv.
struct ExecPlan {
  std::vector<std::string> candidates;
  std::vector<std::string> arguments;
  bool searched = false;  // candidates come from a search, not from a path the caller gave
};

// Marks every descriptor above standard error close-on-exec, so that the program inherits only stdio.
void CloseOnExecAboveStdio() {
  if (close_range(3, ~0u, CLOSE_RANGE_CLOEXEC) == 0) return;
  rlimit limit{};
  const bool bounded = getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
  const rlim_t last = bounded ? limit.rlim_cur : 65536;
  for (rlim_t fd = 3; fd < last; ++fd) fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
}

// Signal mask and ignored signals survive exec; the program starts with the defaults instead of
// whatever the host chose for itself.
void ResetSignals() {
  struct sigaction defaults {};
  defaults.sa_handler = SIG_DFL;
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) sigaction(signal_number, &defaults, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

void Report(int report_fd, int error) {
  while (write(report_fd, &error, sizeof error) < 0 && errno == EINTR) {
  }
}

// Runs in the grandchild: tries the candidates like execvp does (a missing file moves on to the next
// one; a denied one is remembered and reported when nothing else works).
[[noreturn]] void ExecProgram(char* const* candidates, char* const* argv, int report_fd) {
  ResetSignals();
  CloseOnExecAboveStdio();
  int error = ENOENT;
  bool denied = false;
  for (char* const* candidate = candidates; *candidate != nullptr; ++candidate) {
    execve(*candidate, argv, environ);
    error = errno;
    if (error == EACCES) {
      denied = true;
    } else if (error != ENOENT && error != ENOTDIR) {
      break;
    }
  }
  Report(report_fd, denied && (error == ENOENT || error == ENOTDIR) ? EACCES : error);
  _exit(127);
}

// Answers 0 once the program runs, or the errno of the failed fork or exec.
int Spawn(ExecPlan& plan) {
  std::vector<char*> candidates = CStringArray(plan.candidates);
  std::vector<char*> argv = CStringArray(plan.arguments);

  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) return errno;
  UniqueFd read_end(pipe_fds[0]);
  UniqueFd write_end(pipe_fds[1]);

  const pid_t intermediate = fork();
  if (intermediate < 0) return errno;
  if (intermediate == 0) {
    const pid_t program = fork();
    if (program == 0) ExecProgram(candidates.data(), argv.data(), write_end.get());
    if (program < 0) Report(write_end.get(), errno);
    _exit(0);
  }
  write_end.Reset();
  // The host may have told the system to reap its children (SIGCHLD ignored): then there is nothing
  // to wait for, and ECHILD is fine.
  while (waitpid(intermediate, nullptr, 0) < 0 && errno == EINTR) {
  }

  int error = 0;
  ssize_t n;
  while ((n = read(read_end.get(), &error, sizeof error)) < 0 && errno == EINTR) {
  }
  return n == static_cast<ssize_t>(sizeof error) ? error : 0;
}

bool DirectoryExists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

uint32_t ToWindowsError(int error, const ExecPlan& plan) {
  switch (error) {
    case ENOENT: {
      // Windows tells a missing folder from a missing file; so do we for a path the caller gave.
      if (plan.searched) return winerr::kFileNotFound;
      const std::string& path = plan.candidates.front();
      const size_t separator = path.rfind('/');
      const std::string folder = separator == std::string::npos ? "." : path.substr(0, separator + 1);
      return DirectoryExists(folder) ? winerr::kFileNotFound : winerr::kPathNotFound;
    }
    case ENOEXEC: return winerr::kBadExeFormat;
    case EAGAIN:  // no room for another process
      return winerr::kOutOfMemory;
    case E2BIG:  // the command line is too long
      return kFilenameTooLong;
    default: return posix::WinErrorFromErrno(error);
  }
}

uint32_t Run(ExecPlan plan) {
  if (plan.candidates.empty()) return winerr::kInvalidParameter;
  return ToWindowsError(Spawn(plan), plan);
}

// A program named with a path is used as given. A bare name is looked for where Windows looks first,
// beside the host's executable, then along PATH. The current directory is not searched: a file
// planted there must not be started in place of the suite's program.
void AddCandidates(const std::string& program, ExecPlan& plan) {
  if (program.empty()) return;
  if (program.find('/') != std::string::npos) {
    plan.candidates.push_back(program);
    return;
  }
  plan.searched = true;
  uint32_t error = 0;
  const std::string executable = Utf16ToUtf8(ExecutablePath(&error));
  const size_t separator = executable.rfind('/');
  if (separator != std::string::npos) plan.candidates.push_back(executable.substr(0, separator + 1) + program);

  const char* search_path = std::getenv("PATH");
  std::string_view folders = search_path != nullptr ? search_path : kDefaultSearchPath;
  while (true) {
    const size_t colon = folders.find(':');
    const std::string_view folder = folders.substr(0, colon);
    if (!folder.empty()) plan.candidates.push_back(std::string(folder).append("/").append(program));
    if (colon == std::string_view::npos) break;
    folders.remove_prefix(colon + 1);
  }
}

std::vector<std::string> Utf8Arguments(const std::vector<std::u16string>& arguments) {
  std::vector<std::string> utf8;
  for (const auto& argument : arguments) utf8.push_back(Utf16ToUtf8(argument));
  return utf8;
}

}  // namespace


std::u16string PlatformExecutableName(std::u16string_view name) {
  const auto suffix = kWindowsExecutableSuffix;
  if (name.size() < suffix.size()) return std::u16string(name);
  const std::u16string_view tail = name.substr(name.size() - suffix.size());
  for (size_t k = 0; k < suffix.size(); ++k) {
    if (AsciiLower(tail[k]) != suffix[k]) return std::u16string(name);
  }
  return std::u16string(name.substr(0, name.size() - suffix.size()));
}

uint32_t StartProcess(std::u16string_view application, std::u16string_view command_line,
                      const ProcessOptions& /*options: one desktop only*/) {
  ExecPlan plan;
  if (!application.empty()) plan.candidates.push_back(Utf16ToUtf8(PlatformExecutableName(application)));
  plan.arguments = Utf8Arguments(SplitCommandLine(command_line));
  const uint32_t result = Run(std::move(plan));
  ReportStart(std::u16string(application).c_str(), command_line, false, result);
  return result;
}

uint32_t StartCommandLine(std::u16string_view command_line, const ProcessOptions& /*options: one desktop only*/) {
  const std::vector<std::u16string> arguments = SplitCommandLine(command_line);
  ExecPlan plan;
  AddCandidates(Utf16ToUtf8(PlatformExecutableName(arguments.front())), plan);
  plan.arguments = Utf8Arguments(arguments);
  const uint32_t result = Run(std::move(plan));
  ReportStart(nullptr, command_line, false, result);
  return result;
}

uint32_t ShellOpen(std::u16string_view target) {
  const char* opener = std::getenv("BRENWICK_SHELL_OPEN");
  if (opener == nullptr || *opener == '\0') opener = "xdg-open";
  ExecPlan plan;
  plan.arguments = {opener, Utf16ToUtf8(target)};
  AddCandidates(plan.arguments.front(), plan);
  const uint32_t result = Run(std::move(plan));
  ReportStart(nullptr, target, true, result);
  return result;
}

uint32_t CurrentProcessId() { return static_cast<uint32_t>(getpid()); }

std::optional<int64_t> CurrentProcessCreationTime() {
  // The start in clock ticks after boot is the 22nd field of /proc/self/stat, counted after the
  // program's name (which may hold blanks and parentheses, so the count starts at its last ")").
  std::ifstream stat("/proc/self/stat");
  const std::string line((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const size_t name_end = line.rfind(')');
  if (name_end == std::string::npos) return std::nullopt;
  std::istringstream fields(line.substr(name_end + 1));
  std::string field;
  for (int index = 3; index <= 22 && fields >> field; ++index) {
  }
  const long ticks_per_second = sysconf(_SC_CLK_TCK);
  int64_t start_ticks = 0;
  if (!fields || ticks_per_second <= 0 || !(std::istringstream(field) >> start_ticks)) return std::nullopt;
  std::ifstream system_stat("/proc/stat");
  int64_t boot_seconds = -1;
  for (std::string key; system_stat >> key;) {
    if (key == "btime") {
      system_stat >> boot_seconds;
      break;
    }
  }
  if (boot_seconds < 0) return std::nullopt;
  constexpr int64_t kUnitsPerSecond = 10'000'000;
  constexpr int64_t kUnixEpochInUnits = 116'444'736'000'000'000;  // 1970 counted from 1601
  return kUnixEpochInUnits + boot_seconds * kUnitsPerSecond + start_ticks * kUnitsPerSecond / ticks_per_second;
}

std::vector<std::string> ProgramArguments(int argc, char** argv) { return {argv, argv + argc}; }

}  // namespace platform
