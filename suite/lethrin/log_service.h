#pragma once
// The library's one instance: its settings, the open file and the users, behind the entry points.
// It lives until the library is unloaded, so the settings outlast every LogInit/LogDeinit cycle.

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <memory>
#include <string>

#include "common/log_abi.h"
#include "common/mutex.h"
#include "line.h"
#include "log_file.h"
#include "settings.h"

namespace lethrin {

class LogService {
 public:
  static LogService& Instance();

  LogService() = default;
  LogService(const LogService&) = delete;
  LogService& operator=(const LogService&) = delete;

  // A product initialises around every isolated line, so both are cheap: Init does nothing, Deinit
  // flushes.
  uint32_t Init();
  void Deinit();

  uint32_t SetPath(const char16_t* path);  // null or empty: no file
  uint32_t Enable(bool enable);
  uint32_t SetLevel(uint32_t max_level);
  uint32_t SetType(uint32_t type);
  uint32_t SetMode(uint32_t mode);
  uint32_t SetMaxSize(uint32_t max_bytes);
  uint32_t SetDepth(uint32_t max_depth);
  uint32_t Level();
  // Whether lines would reach a file: enabled and a path chosen.
  bool IsEnabled();

  // Chooses the settings file and applies it at once.
  uint32_t SetSettingsFile(const char16_t* path);
  // Reads the settings file again and applies it.
  uint32_t ApplySettings();
  // Applies the settings file only when its text changed since it was last applied.
  uint32_t MonitorSettings();

  uint32_t Write(uint16_t nesting, const uint32_t* level, const char16_t* function, const char16_t* format,
                 va_list args);
  // Events are lines of their own, written whatever the level and depth limits.
  uint32_t TrackEvent(const char16_t* category, const char16_t* name, const char16_t* data);
  void RemoveModule(const char* module_name);
  // The host's observer of every line written to the file (see common/log_abi.h); null ends it.
  uint32_t SetLineObserver(logging::LogLineObserverFn observer, void* context);
  // Ends the event-tracking session: events written so far reach the file.
  void UninitDeskMetrics();

 private:
  // Whether a line passes the switches, and the file it goes to.
  struct Admission {
    uint32_t result = 0;
    std::shared_ptr<LogFile> file;  // null with result 0: the line is filtered out
    logging::LogLineObserverFn observer = nullptr;
    void* observer_context = nullptr;
  };
  enum class Filter { kLevelAndDepth, kNone };

  Admission Admit(uint32_t level, int depth, Filter filter);
  // Changes the settings through `change`, closing the file when it is no longer the one they choose.
  template <class Change>
  uint32_t Modify(Change change);
  void UpdateSettings(Settings next) REQUIRES(mutex_);
  // Writes one line to `file` and notes that it waits for a flush.
  void Append(LogFile& file, const LineFields& fields, bool urgent);
  uint32_t ReadSettings(bool only_if_changed);
  void Flush();

  common::Mutex mutex_;  // never held while a line is formatted
  Settings settings_ GUARDED_BY(mutex_);
  std::u16string settings_file_ GUARDED_BY(mutex_);
  std::string applied_settings_text_ GUARDED_BY(mutex_);
  // Read by every line and every flush without the lock: why lines are refused now (0: they are
  // written, as far as the level and depth allow), and whether lines wait for a flush.
  std::atomic<uint32_t> refusal_{logging::kLogResultNoPath};
  std::atomic<bool> unflushed_{false};
  // Open from the first line after the file settings change; writers hold their own reference while
  // they write, so a change never closes a file under a writer.
  std::shared_ptr<LogFile> file_ GUARDED_BY(mutex_);
  logging::LogLineObserverFn observer_ GUARDED_BY(mutex_) = nullptr;
  void* observer_context_ GUARDED_BY(mutex_) = nullptr;
};

}  // namespace lethrin
