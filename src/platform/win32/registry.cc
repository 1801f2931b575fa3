#include "platform/registry.h"

#include <windows.h>

#include "host/errors.h"
#include "platform/registry_key_paths.h"
#include "platform/text.h"
#include "platform/win32/host_export.h"
#include "platform/win32/wide.h"

// The system's registry. A host that chooses a store (kBrenwickRegistryPathSymbol: a test, the
// substitute agent) gets a registry of its own instead of the user's: the hives are keys under
// HKEY_CURRENT_USER "Software\\Brenwick\\Registries\\<the host's answer>", so that test runs never
// touch, nor see, the values of the machine or of one another.
namespace platform::registry {
namespace {

constexpr std::u16string_view kHostRegistries = u"Software\\Brenwick\\Registries\\";

// Owns one open key.
class Key {
 public:
  Key() = default;
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  ~Key() {
    if (key_ != nullptr) RegCloseKey(key_);
  }
  HKEY* out() { return &key_; }
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

std::u16string HiveName(Hive hive) {
  switch (hive) {
    case Hive::kCurrentUser: return u"HKEY_CURRENT_USER";
    case Hive::kLocalMachine: return u"HKEY_LOCAL_MACHINE";
    case Hive::kUsers: return u"HKEY_USERS";
  }
  return u"HKEY_" + Utf8ToUtf16(std::to_string(static_cast<uint32_t>(hive)));
}

// Where `key` of `hive` lives: the predefined key and the path below it.
struct Location {
  HKEY root;
  std::u16string path;
};

Location Locate(Hive hive, std::u16string_view key) {
  static const auto host_choice = win32::HostExport<BrenwickRegistryPathFn>(kBrenwickRegistryPathSymbol);
  const char* chosen = host_choice != nullptr ? host_choice() : nullptr;
  if (chosen == nullptr) {
    return {reinterpret_cast<HKEY>(static_cast<uintptr_t>(static_cast<uint32_t>(hive))), KeyPath(key)};
  }
  std::u16string path = std::u16string(kHostRegistries) + KeyPath(Utf8ToUtf16(chosen)) + u'\\' + HiveName(hive);
  if (const std::u16string below = KeyPath(key); !below.empty()) path += u'\\' + below;
  return {HKEY_CURRENT_USER, std::move(path)};
}

REGSAM Access(REGSAM access, View view) { return view == View::k64Bit ? access | KEY_WOW64_64KEY : access; }

uint32_t Open(Hive hive, std::u16string_view key, REGSAM access, View view, Key* out) {
  const Location location = Locate(hive, key);
  return RegOpenKeyExW(location.root, win32::Wide(location.path), 0, Access(access, view), out->out());
}

}  // namespace

uint32_t OpenKey(Hive hive, std::u16string_view key, View view) {
  Key opened;
  return Open(hive, key, KEY_READ, view, &opened);
}

uint32_t QueryValue(Hive hive, std::u16string_view key, std::u16string_view name, Value* value, View view) {
  Key opened;
  if (const uint32_t error = Open(hive, key, KEY_QUERY_VALUE, view, &opened)) return error;
  const std::u16string value_name(name);
  // The value may grow between the size query and the read: ask again until it fits.
  DWORD size = 0;
  DWORD type = 0;
  LSTATUS status = RegQueryValueExW(opened.get(), win32::Wide(value_name), nullptr, &type, nullptr, &size);
  std::vector<uint8_t> data;
  while (status == ERROR_SUCCESS || status == ERROR_MORE_DATA) {
    data.resize(size);
    status = RegQueryValueExW(opened.get(), win32::Wide(value_name), nullptr, &type, data.data(), &size);
    if (status == ERROR_SUCCESS) {
      data.resize(size);
      value->type = type;
      value->data = std::move(data);
      return winerr::kSuccess;
    }
  }
  return status;
}

uint32_t WriteValue(Hive hive, std::u16string_view key, std::u16string_view name, uint32_t type,
                    std::span<const uint8_t> data, View view) {
  const Location location = Locate(hive, key);
  Key created;
  if (const LSTATUS status = RegCreateKeyExW(location.root, win32::Wide(location.path), 0, nullptr, 0,
                                             Access(KEY_SET_VALUE, view), nullptr, created.out(), nullptr)) {
    return status;
  }
  const std::u16string value_name(name);
  return RegSetValueExW(created.get(), win32::Wide(value_name), 0, type, data.data(), static_cast<DWORD>(data.size()));
}

uint32_t DeleteValue(Hive hive, std::u16string_view key, std::u16string_view name, View view) {
  Key opened;
  if (const uint32_t error = Open(hive, key, KEY_SET_VALUE, view, &opened)) return error;
  const std::u16string value_name(name);
  return RegDeleteValueW(opened.get(), win32::Wide(value_name));
}

}  // namespace platform::registry
