#pragma once
// The file version information of the suite's general utilities library ("grisholm.dll"), which
// the product loads by file name from its own folder. The library exports one C function that makes
// a CFileVersionInfo object; the object is used through the table below and destroyed by Release.
// The library keeps no state between objects: objects may be made and used on any thread, each by
// one thread at a time.

#include <cstdint>

inline constexpr const char16_t* kUtilitiesLibrary = u"grisholm.dll";

namespace grisholm {

class IFileVersionInfo {
 public:
  // Slot 1: reads the version information of the file at `path`, replacing what was read before.
  // 0; 87 for a null path; 2 when the file has no version information; 13 when it cannot be read.
  virtual uint32_t Create(const char16_t* path) = 0;
  // Slot 2: the "FileDescription" string of what Create read; null when there is none (or Create
  // failed). Valid until the next Create or the Release.
  virtual const char16_t* GetFileDescription() const = 0;
  // Slot 3: destroys the object.
  virtual void Release() = 0;

 protected:
  ~IFileVersionInfo() = default;
};

extern "C" {
// Answers a new object, or null when none can be made.
using CreateFileVersionInfoFn = IFileVersionInfo* (*)();
}
inline constexpr const char* kCreateFileVersionInfoSymbol = "GrisholmCreateFileVersionInfo";

}  // namespace grisholm
