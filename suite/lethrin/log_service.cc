/*
 * Keeps the library's settings, the open log file and the line observer behind one mutex, and
 * turns each entry-point call into either a settings change or a written line. Setters and the
 * settings file both go through UpdateSettings, which drops the file when its path, size limit or
 * mode changes and republishes refusal_ so that Write can refuse without the lock. Write and
 * TrackEvent call Admit under the lock to check the switches and open the file lazily, then format
 * and append outside the lock on the shared_ptr Admit returned. Flush flushes the file only when
 * unflushed_ says lines are waiting.
 */
#include "log_service.h"

#include <spdlog/details/os.h>

#include <filesystem>
#include <utility>

#include "common/wformat.h"
#include "line.h"
#include "nesting.h"
#include "platform/clock.h"
#include "platform/text.h"

namespace lethrin {

void LogService::Append(LogFile& file, const LineFields& fields, bool urgent) {
  file.Write(ComposeLine(platform::LocalNow(), spdlog::details::os::thread_id(), fields), urgent);
  if (!urgent) unflushed_.store(true);  // an urgent line reached the file at once
}

LogService& LogService::Instance() {
  static LogService service;
  return service;
}

uint32_t LogService::Init() { return 0; }

void LogService::Deinit() { Flush(); }

template <class Change>
uint32_t LogService::Modify(Change change) {
  // The lock is held across the change and UpdateSettings, so Admit sees either the old settings
  // or the new ones, never a mix; every setter answers 0.
  common::MutexLock lock(mutex_);
  Settings next = settings_;
  change(next);
  UpdateSettings(std::move(next));
  return 0;
}

void LogService::UpdateSettings(Settings next) {
  // Level, depth, type or enabled changes keep the file open; a different path, max_size or mode
  // drops it, and the next admitted line reopens it. Writers already holding the old file finish
  // on their own reference.
  if (!next.SameFile(settings_)) {
    file_.reset();
  }
  settings_ = std::move(next);
  // These mirror the first two checks in Admit, so Write can answer disabled or no-path without
  // taking the mutex.
  refusal_.store(!settings_.enabled       ? logging::kLogResultDisabled
                 : settings_.path.empty() ? logging::kLogResultNoPath
                                          : 0);
}

uint32_t LogService::SetPath(const char16_t* path) {
  // A null path is stored as empty, which refuses lines with kLogResultNoPath.
  return Modify([&](Settings& s) { s.path = path != nullptr ? path : u""; });
}
uint32_t LogService::Enable(bool enable) {
  return Modify([&](Settings& s) { s.enabled = enable; });
}
uint32_t LogService::SetLevel(uint32_t max_level) {
  return Modify([&](Settings& s) { s.max_level = max_level; });
}
uint32_t LogService::SetType(uint32_t type) {
  return Modify([&](Settings& s) { s.type = type; });
}
uint32_t LogService::SetMode(uint32_t mode) {
  return Modify([&](Settings& s) { s.mode = mode; });
}
uint32_t LogService::SetMaxSize(uint32_t max_bytes) {
  return Modify([&](Settings& s) { s.max_size = max_bytes; });
}
uint32_t LogService::SetDepth(uint32_t max_depth) {
  return Modify([&](Settings& s) { s.depth = max_depth; });
}

uint32_t LogService::Level() {
  common::MutexLock lock(mutex_);
  return settings_.max_level;
}

bool LogService::IsEnabled() {
  common::MutexLock lock(mutex_);
  return settings_.enabled && !settings_.path.empty();
}

uint32_t LogService::SetSettingsFile(const char16_t* path) {
  if (path == nullptr) return logging::kLogResultInvalidParameter;
  {
    common::MutexLock lock(mutex_);
    settings_file_ = path;
    // Forgetting the applied text makes a later MonitorSettings apply the new file even when its
    // text equals the old file's.
    applied_settings_text_.clear();
  }
  return ReadSettings(/*only_if_changed=*/false);
}

uint32_t LogService::ApplySettings() { return ReadSettings(/*only_if_changed=*/false); }

uint32_t LogService::MonitorSettings() { return ReadSettings(/*only_if_changed=*/true); }

uint32_t LogService::ReadSettings(bool only_if_changed) {
  std::u16string settings_file;
  {
    common::MutexLock lock(mutex_);
    settings_file = settings_file_;
  }
  // Until a settings file is chosen, all three readers answer kLogResultSettingsMissing.
  if (settings_file.empty()) return logging::kLogResultSettingsMissing;
  // Read without the lock: writers must not wait on the disk.
  const std::filesystem::path path(settings_file);
  std::string text;
  if (const uint32_t result = ReadSettingsFile(path, text); result != 0) return result;

  common::MutexLock lock(mutex_);
  // Raw text is compared, so an unchanged file is skipped and does not undo a setter's change made
  // since it was applied.
  if (only_if_changed && text == applied_settings_text_) return 0;
  Settings next = settings_;
  // The JSON goes over the current settings, so keys absent from the file keep what the setters
  // chose. On failure nothing is applied and the text is not remembered, so the next
  // MonitorSettings tries again.
  if (const uint32_t result = ApplySettingsJson(text, path.parent_path(), next); result != 0) return result;
  applied_settings_text_ = std::move(text);
  UpdateSettings(std::move(next));
  return 0;
}

LogService::Admission LogService::Admit(uint32_t level, int depth, Filter filter) {
  common::MutexLock lock(mutex_);
  if (!settings_.enabled) return {logging::kLogResultDisabled, nullptr};
  if (settings_.path.empty()) return {logging::kLogResultNoPath, nullptr};
  // Example: with max_level 16 and depth 3, a line at level 8 and depth 4 is dropped, one at level
  // 16 and depth 3 passes; depth 0 means no depth limit.
  if (filter == Filter::kLevelAndDepth &&
      (level > settings_.max_level || (settings_.depth != 0 && static_cast<uint32_t>(depth) > settings_.depth))) {
    // Result 0 with no file means filtered out: Write answers success without writing.
    return {};
  }
  // When opening fails, file_ stays null and each later admitted line tries again.
  if (!file_) {
    file_ = LogFile::Open(settings_);
    if (!file_) return {logging::kLogResultCannotOpen, nullptr};
    // Each file opens with the settings it is written under.
    const std::u16string report =
        common::FormatWideArgs(u"log opened: type=%u mode=%u level=%u depth=%u max_size=%u", settings_.type,
                               settings_.mode, settings_.max_level, settings_.depth, settings_.max_size);
    // The report is the first line of the new file, written while the lock is still held.
    Append(*file_, {"INFO", u"lethrin", 0, report}, false);
  }
  // The observer and its context are copied under the lock, so the caller gets a matching pair
  // even if SetLineObserver runs meanwhile.
  return {0, file_, observer_, observer_context_};
}

void LogService::Flush() {
  // Called around every line a product writes: no lock and no system call when nothing waits.
  if (!unflushed_.load() || !unflushed_.exchange(false)) return;
  std::shared_ptr<LogFile> file;
  {
    common::MutexLock lock(mutex_);
    // The flush runs outside the lock on a copied reference, so a settings change may drop file_
    // without closing the file being flushed.
    file = file_;
  }
  if (file) file->Flush();
}

uint32_t LogService::Write(uint16_t nesting, const uint32_t* level, const char16_t* function, const char16_t* format,
                           va_list args) {
  // The depth follows the calls even while their lines are dropped.
  const int depth = StepNesting(nesting);
  if (format == nullptr) return logging::kLogResultInvalidParameter;
  // A fast path before the lock; Admit checks the same switches again, since a setter may run in
  // between.
  if (const uint32_t refusal = refusal_.load()) return refusal;
  // A null level means info.
  const uint32_t line_level = level != nullptr ? *level : logging::kLevelInfo;
  const Admission admission = Admit(line_level, depth, Filter::kLevelAndDepth);
  if (!admission.file) return admission.result;
  // Formatting only after admission and outside the lock, so dropped lines cost no formatting.
  const std::u16string text = common::FormatWideV(format, args);
  const std::string level_name = LevelName(line_level);
  // Lines at kLevelError or a smaller number are urgent and reach the file at once; the others
  // wait for Flush.
  Append(*admission.file, {level_name, function != nullptr ? function : u"", depth, text},
            line_level <= logging::kLevelError);
  // The observer gets the same level name, function, depth and text, after the line is written and
  // outside the lock.
  if (admission.observer != nullptr) {
    admission.observer(admission.observer_context, level_name.c_str(), function != nullptr ? function : u"", depth,
                       text.c_str());
  }
  return 0;
}

uint32_t LogService::TrackEvent(const char16_t* category, const char16_t* name, const char16_t* data) {
  if (name == nullptr) return logging::kLogResultInvalidParameter;
  // Events skip the level and depth limits but still obey enabled and path; they are written at
  // depth 0 under the level name EVENT, with the category in the function field.
  const Admission admission = Admit(logging::kLevelInfo, 0, Filter::kNone);
  if (!admission.file) return admission.result;
  std::u16string text = name;
  // Example: name "start" with data "42" gives the text "start: 42"; without data, the name alone.
  if (data != nullptr) text.append(u": ").append(data);
  Append(*admission.file, {"EVENT", category != nullptr ? category : u"", 0, text}, false);
  return 0;
}

uint32_t LogService::SetLineObserver(logging::LogLineObserverFn observer, void* context) {
  common::MutexLock lock(mutex_);
  observer_ = observer;
  observer_context_ = context;
  return 0;
}

// A module leaving must find its lines in the file; the stand-in keeps no other record of modules.
void LogService::RemoveModule(const char* /*module_name*/) { Flush(); }

// Only a flush, so EVENT lines buffered so far reach the file.
void LogService::UninitDeskMetrics() { Flush(); }

}  // namespace lethrin
