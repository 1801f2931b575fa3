/*
 * Keeps one window per class in a map and publishes a callback record, with this object as
 * context, through the exported BrenwickWindowHost function. Tests change the table with Open and
 * Close. The product reaches it through HostFind, HostShow and HostSetForeground, and the last two
 * look a window up by handle through ClassOf while holding mutex_. Timeline entries are appended
 * only after the lock is released, using a copy of the class name.
 */
#include "agent/host_windows.h"

#include <atomic>
#include <utility>

#include "agent/text.h"
#include "agent/timeline.h"
#include "platform/export.h"

namespace {

// The exported function below shares the struct's name; this alias keeps the type nameable.
using WindowHostRecord = BrenwickWindowHost;

std::atomic<const WindowHostRecord*> g_installed{nullptr};

}  // namespace

BRENWICK_EXPORT_C const WindowHostRecord* BrenwickWindowHost() { return g_installed.load(); }

namespace agent {

HostWindows::HostWindows(Timeline& timeline)
    : timeline_(timeline),
      host_{this, &HostWindows::HostFind, &HostWindows::HostShow, &HostWindows::HostSetForeground} {
  g_installed.store(&host_);
}

HostWindows::~HostWindows() {
  const WindowHostRecord* mine = &host_;
  // The export is cleared only while it still names this object's record, so a later agent's
  // record stays installed.
  g_installed.compare_exchange_strong(mine, nullptr);
}

uint64_t HostWindows::Open(const std::u16string& class_name, bool minimized) {
  common::MutexLock lock(mutex_);
  // operator[] adds an entry with handle 0 for a new class, and only such an entry is numbered, so
  // handles start at 1 and are never reused: open A gives 1, open B gives 2, close A, then open A
  // gives 3.
  Window& window = windows_[class_name];
  if (window.handle == 0) window.handle = ++last_handle_;
  window.visible = true;
  window.minimized = minimized;
  return window.handle;
}

void HostWindows::Close(const std::u16string& class_name) {
  common::MutexLock lock(mutex_);
  const auto found = windows_.find(class_name);
  if (found == windows_.end()) return;
  // Closing the foreground window resets foreground_ to 0, so foreground() answers 0 once that
  // window is gone.
  if (foreground_ == found->second.handle) foreground_ = 0;
  windows_.erase(found);
}

std::optional<HostWindows::Window> HostWindows::Find(const std::u16string& class_name) const {
  common::MutexLock lock(mutex_);
  const auto found = windows_.find(class_name);
  if (found == windows_.end()) return std::nullopt;
  return found->second;
}

uint64_t HostWindows::foreground() const {
  common::MutexLock lock(mutex_);
  return foreground_;
}

const std::u16string* HostWindows::ClassOf(uint64_t handle) const {
  // This is a linear scan, because the map is keyed by class rather than by handle.
  for (const auto& [class_name, window] : windows_) {
    if (window.handle == handle) return &class_name;
  }
  return nullptr;
}

uint64_t HostWindows::HostFind(void* context, const char16_t* class_name) {
  auto& self = *static_cast<HostWindows*>(context);
  // Answering 0 means no window, and no open window has that handle because numbering starts at 1.
  if (class_name == nullptr) return 0;
  common::MutexLock lock(self.mutex_);
  const auto found = self.windows_.find(class_name);
  return found != self.windows_.end() ? found->second.handle : 0;
}

uint32_t HostWindows::HostShow(void* context, uint64_t handle, int32_t command) {
  auto& self = *static_cast<HostWindows*>(context);
  std::u16string class_name;
  bool was_visible = false;
  {
    common::MutexLock lock(self.mutex_);
    const std::u16string* found = self.ClassOf(handle);
    // A stale handle answers 0 and records nothing in the timeline.
    if (found == nullptr) return 0;
    class_name = *found;
    Window& window = self.windows_[class_name];
    was_visible = window.visible;
    // Restoring also clears the minimised flag, while other commands leave it unchanged.
    if (command == platform::kShowRestore) window.minimized = false;
    window.visible = command != 0;  // 0 hides it; every other command shows it
  }
  const std::u16string what =
      command == platform::kShowRestore ? u"restored" : u"shown with command " + Decimal(command);
  self.timeline_.Append(TimelineKind::kWindow, u"window \"" + class_name + u"\" " + what,
                        {std::nullopt, {{"class", ToUtf8(class_name)}, {"show_command", command}}});
  // The answer tells whether the window was visible before this call.
  return was_visible ? 1 : 0;
}

uint32_t HostWindows::HostSetForeground(void* context, uint64_t handle) {
  auto& self = *static_cast<HostWindows*>(context);
  std::u16string class_name;
  {
    common::MutexLock lock(self.mutex_);
    const std::u16string* found = self.ClassOf(handle);
    // A stale handle answers 0 and leaves the foreground unchanged; otherwise the answer is 1.
    if (found == nullptr) return 0;
    class_name = *found;
    self.foreground_ = handle;
  }
  self.timeline_.Append(TimelineKind::kWindow, u"window \"" + class_name + u"\" brought to the foreground",
                        {std::nullopt, {{"class", ToUtf8(class_name)}, {"foreground", true}}});
  return 1;
}

}  // namespace agent
