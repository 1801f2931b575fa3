#pragma once
// Dynamic libraries. The product names libraries by their Windows file names ("lethrin.dll"); the
// platform maps such a name to its own file name ("lethrin.so" here) wherever a name or path is given.

#include <cstdint>
#include <string>
#include <utility>

namespace platform {

// Opaque identity of a loaded module (the value the logging library receives as "module").
using ModuleHandle = const void*;

// Owns one reference on a loaded library and gives it back when emptied.
class Library {
 public:
  Library() = default;
  Library(Library&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  Library& operator=(Library&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
  }
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
  ~Library() { Reset(); }

  // Takes a reference on the library of that file name only when the process has it loaded already
  // (matched by file name, wherever it was loaded from). Searches no folder.
  static Library IfLoaded(const std::u16string& file_name);
  // Takes a reference on the library at the full `path` only when the process has loaded that very
  // file already. Never loads it.
  static Library IfLoadedAt(const std::u16string& path);
  // Where the libraries a loaded library itself needs are looked for.
  enum class Dependencies {
    kDefault,        // the platform's usual search (on Windows from the executable's folder)
    kBesideLibrary,  // first in the library's own folder (LOAD_WITH_ALTERED_SEARCH_PATH on Windows; a
                     // library's run path gives it elsewhere, so there it is the default)
  };

  // Loads the library at `path` (or by bare file name through the platform's search).
  static Library Load(const std::u16string& path, Dependencies dependencies = Dependencies::kDefault);

  explicit operator bool() const { return handle_ != nullptr; }
  void Reset();

  // The exported symbol `name`, or null.
  void* Symbol(const char* name) const;
  template <class Fn>
  Fn Function(const char* name) const {
    return reinterpret_cast<Fn>(Symbol(name));
  }

  // The last loader error, for messages (empty when none).
  static std::string LastError();

 private:
  explicit Library(void* handle) : handle_(handle) {}
  void* handle_ = nullptr;
};

// A number that changes whenever a library is loaded into the process (it may change at other times
// too): equal answers mean nothing was loaded in between. Cheap; safe from any thread.
uint64_t LoadedLibrariesGeneration();

// The file name of a library without the platform's library suffix and any version after it
// ("brenwick.so.0.1.0" -> "brenwick"); a name without that suffix is answered unchanged.
std::u16string LibraryStem(const std::u16string& file_name);

// Maps a product file name or path ending in ".dll" to the platform's; other names are unchanged.
std::u16string PlatformLibraryName(const std::u16string& name);

}  // namespace platform
