#pragma once
// The description a file's version information gives it (what Windows shows as the file's
// description), read through the suite's utilities library. Callable from any thread.

#include <string>

namespace common {

// The "FileDescription" of the file at `path`, as the utilities library of `library_folder` (with
// its trailing separator) reads it; empty when the library or its entry point is missing, the file
// has no version information or no description. The library is loaded for the call and freed after.
std::u16string FileDescription(const std::u16string& library_folder, const std::u16string& path);
// The same with the library beside this module.
std::u16string FileDescription(const std::u16string& path);

}  // namespace common
