#pragma once
// The hooks a host exports to the product (platform/clock.h, file.h, process.h, registry.h): looked
// up by name in the executable and then in every module of the process, as the platform's global
// symbol look-up does elsewhere.

namespace platform::win32 {

// The exported function `name` of the first module that has one, or null.
void* FindHostExport(const char* name);

template <class Fn>
Fn HostExport(const char* name) {
  return reinterpret_cast<Fn>(FindHostExport(name));
}

}  // namespace platform::win32
