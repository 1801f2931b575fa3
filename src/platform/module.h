#pragma once
// Paths of this module and of the process's executable.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/library.h"

namespace platform {

// The platform's path separator; the product cuts paths after the last one.
#if defined(_WIN32)
inline constexpr char16_t kPathSeparator = u'\\';
#else
inline constexpr char16_t kPathSeparator = u'/';
#endif

// Whether `path` names a file from a root ("/x" here; "C:\\x" or "\\\\server\\x" on Windows) rather than
// from the current folder.
bool IsAbsolutePath(std::u16string_view path);

// This module (the library the calling code is linked into).
ModuleHandle ThisModule();
// Full path of this module; empty with `*error` set on failure.
std::u16string ThisModulePath(uint32_t* error);
// Full path of the executable of the current process; empty with `*error` set on failure.
std::u16string ExecutablePath(uint32_t* error);

}  // namespace platform
