#pragma once
// Top-level windows of other programs: finding one by its window class, showing it and bringing it to
// the foreground. A window is named by an opaque handle that may go stale at any time (its program may
// close it); every operation accepts a stale handle and then does nothing.
//
// Where the host exports BrenwickWindowHost (below) and answers a window host, the host's windows are
// the only ones: the substitute agent keeps a table of the windows it pretends the suite's programs
// have open. Otherwise Windows answers its own windows, and Linux has none.
//
// Safe from any thread.

#include <cstdint>
#include <string_view>

namespace platform {

using WindowHandle = uint64_t;
inline constexpr WindowHandle kNoWindow = 0;

// Show commands, as Windows numbers them.
inline constexpr int32_t kShowRestore = 9;  // un-minimise, back to its size and place

// A top-level window of class `class_name`, or kNoWindow.
WindowHandle FindWindowByClass(std::u16string_view class_name);
// Shows `window` as `command` says; answers whether it was visible before.
bool ShowWindowAs(WindowHandle window, int32_t command);
// Activates `window` in front of the others; answers whether it came to the foreground.
bool BringWindowToForeground(WindowHandle window);

}  // namespace platform

// What a host that keeps windows of its own exports: the function answers the window host in force, or
// null when none is (the system's windows then). Calls come on any thread, several at once. Plain C so
// that every module of the process agrees on it.
extern "C" {
struct BrenwickWindowHost {
  void* context;
  uint64_t (*find_window)(void* context, const char16_t* class_name);        // 0: none
  uint32_t (*show_window)(void* context, uint64_t window, int32_t command);  // 1: was visible
  uint32_t (*set_foreground)(void* context, uint64_t window);                // 1: came to the foreground
};
using BrenwickWindowHostFn = const BrenwickWindowHost* (*)();
inline constexpr const char* kBrenwickWindowHostSymbol = "BrenwickWindowHost";
}
