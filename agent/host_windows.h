#pragma once
// The windows the suite's programs have open, as the product sees them through the platform's window
// hook (platform/window.h): a table by window class that tests and scenarios open and close. The
// agent that runs now answers the hook; agents that run one after another each install their own.
// Every show and foreground request of the product is recorded in the timeline. Thread-safe: the
// product calls on any thread.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "common/mutex.h"
#include "platform/window.h"

namespace agent {

class Timeline;

class HostWindows {
 public:
  struct Window {
    uint64_t handle = 0;
    bool visible = true;
    bool minimized = false;
  };

  explicit HostWindows(Timeline& timeline);
  ~HostWindows();
  HostWindows(const HostWindows&) = delete;
  HostWindows& operator=(const HostWindows&) = delete;

  // Opens a window of `class_name`, minimised when asked; a class that has a window keeps it (and
  // takes the new minimised state). Answers the window's handle.
  uint64_t Open(const std::u16string& class_name, bool minimized) EXCLUDES(mutex_);
  // Closes the window of `class_name`; its handle is stale from now on.
  void Close(const std::u16string& class_name) EXCLUDES(mutex_);
  std::optional<Window> Find(const std::u16string& class_name) const EXCLUDES(mutex_);
  // The window the product last brought to the foreground, while it is open; 0 otherwise.
  uint64_t foreground() const EXCLUDES(mutex_);

 private:
  static uint64_t HostFind(void* context, const char16_t* class_name);
  static uint32_t HostShow(void* context, uint64_t window, int32_t command);
  static uint32_t HostSetForeground(void* context, uint64_t window);
  // The class of the open window `handle`; null when it is stale.
  const std::u16string* ClassOf(uint64_t handle) const REQUIRES(mutex_);

  Timeline& timeline_;
  const BrenwickWindowHost host_;
  mutable common::Mutex mutex_;
  std::map<std::u16string, Window> windows_ GUARDED_BY(mutex_);
  uint64_t last_handle_ GUARDED_BY(mutex_) = 0;
  uint64_t foreground_ GUARDED_BY(mutex_) = 0;
};

}  // namespace agent
