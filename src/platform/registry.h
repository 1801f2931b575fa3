#pragma once
// The registry: hives of keys holding typed values. Key paths use backslashes ("Software\\SetID"); key
// and value names compare case-insensitively; the empty value name is the key's default value.
//
// Every operation answers a Windows error number: 0, 2 when the key or the value is missing, 13 when
// the value has another type or size than asked for; storage failures answer 5 (denied), 1460 (the
// store stayed locked), 1015 (corrupt store) or 1016 (store I/O failed).
//
// On Linux the registry is one SQLite database file. A host process may choose the file by exporting
// kBrenwickRegistryPathSymbol (below); otherwise the environment variable BRENWICK_REGISTRY_DB names it,
// else $XDG_CONFIG_HOME/brenwick/registry.db or ~/.config/brenwick/registry.db. The choice is made
// again for every operation. Safe from any thread and from several processes at once. Reads need no
// write access, change nothing and never wait long: a store another program keeps locked answers 1460.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform::registry {

// The predefined keys, with the numbers Windows gives their handles.
enum class Hive : uint32_t {
  kCurrentUser = 0x80000001u,
  kLocalMachine = 0x80000002u,
  kUsers = 0x80000003u,
};

// Which registry a 32-bit program sees on 64-bit Windows; there is one registry elsewhere.
enum class View { kDefault, k64Bit };

// Value types, numbered as Windows numbers them.
inline constexpr uint32_t kRegSz = 1;     // UTF-16 text stored with its terminating zero
inline constexpr uint32_t kRegDword = 4;  // 32-bit number, 4 bytes

struct Value {
  uint32_t type = 0;
  std::vector<uint8_t> data;
};

// 0 when `key` exists (opening it for reading would succeed), 2 when it does not.
uint32_t OpenKey(Hive hive, std::u16string_view key, View view = View::kDefault);

// The value's type and bytes as stored.
uint32_t QueryValue(Hive hive, std::u16string_view key, std::u16string_view name, Value* value,
                    View view = View::kDefault);

// A REG_SZ value's text without its terminating zero. A value stored without the terminator keeps all
// its characters; an odd last byte, which is no character, is left out.
uint32_t ReadString(Hive hive, std::u16string_view key, std::u16string_view name, std::u16string* text,
                    View view = View::kDefault);

// A REG_DWORD value; 13 unless the value is REG_DWORD of exactly 4 bytes.
uint32_t ReadDword(Hive hive, std::u16string_view key, std::u16string_view name, uint32_t* number,
                   View view = View::kDefault);

// Stores `data` as a value of `type`, creating the key and the keys above it as needed, and replacing
// a value of the same name (whose spelling stays the first one written).
uint32_t WriteValue(Hive hive, std::u16string_view key, std::u16string_view name, uint32_t type,
                    std::span<const uint8_t> data, View view = View::kDefault);
// WriteValue of a REG_SZ holding `text` and its terminator.
uint32_t WriteString(Hive hive, std::u16string_view key, std::u16string_view name, std::u16string_view text,
                     View view = View::kDefault);
// WriteValue of a REG_DWORD.
uint32_t WriteDword(Hive hive, std::u16string_view key, std::u16string_view name, uint32_t number,
                    View view = View::kDefault);

// Removes the value; 2 when the key or the value is missing.
uint32_t DeleteValue(Hive hive, std::u16string_view key, std::u16string_view name, View view = View::kDefault);

}  // namespace platform::registry

// What a host exports to choose the database file. Plain C so that every module of the process agrees.
extern "C" {
// Answers the UTF-8 path of the database file to use, or null to leave the choice to the environment.
using BrenwickRegistryPathFn = const char* (*)();
inline constexpr const char* kBrenwickRegistryPathSymbol = "BrenwickRegistryPath";
}
