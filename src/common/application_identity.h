#pragma once
// How the notifiers about one application name it to the user and to the console: its name in texts,
// and its id, the console's task parameter for pages about that application.

#include <cstdint>
#include <string>

namespace common {

// The display name when there is one, else the file name of `process_path`, else "[null]". Either may
// be null.
std::u16string ApplicationName(const char16_t* display_name, const char16_t* process_path);

// The 32-bit FNV-1 hash (multiply, then exclusive-or) of the path's UTF-16LE bytes without the
// terminator, exactly as given (letter case matters): 0 for a null path, the offset basis
// 2166136261 for an empty one.
uint32_t ApplicationId(const char16_t* process_path);
// The id in unsigned decimal, as the console reads it.
std::u16string ApplicationIdText(const char16_t* process_path);

}  // namespace common
