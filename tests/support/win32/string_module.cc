/*
 * Builds a test string module on Windows by copying the built English module and replacing its
 * string tables through the system's resource update calls, so the result keeps the module's form
 * but holds the given strings.
 */
#include "support/string_module.h"

#include <windows.h>

#include <stdexcept>
#include <vector>

#include "support/built_files.h"

namespace test {

// A copy of the English string module with its resources replaced: the system's resource update
// writes string tables as blocks of 16 length-prefixed strings, block n holding ids 16(n-1) to 16n-1.
void WriteStringModule(const std::filesystem::path& path, const std::map<uint32_t, std::u16string>& strings) {
  std::filesystem::create_directories(path.parent_path());
  std::filesystem::copy_file(std::filesystem::path(BuiltFile("lang/en-us/brenwick.txtui")), path,
                             std::filesystem::copy_options::overwrite_existing);
  std::map<uint32_t, std::vector<char16_t>> blocks;
  for (const auto& [id, text] : strings) {
    // The length prefix is one 16-bit unit, so a longer text could not be written.
    if (text.size() > 0xFFFF) throw std::length_error("a string table entry holds at most 65535 characters");
    // Id 35 lands in block 35 / 16 + 1 = 3, which covers ids 32 to 47.
    std::vector<char16_t>& block = blocks[id / 16 + 1];
    if (block.empty()) block.assign(16, u'\0');  // 16 empty entries
  }
  for (auto& [number, block] : blocks) {
    std::vector<char16_t> filled;
    // Each entry is its length followed by its characters with no terminator; ids without a string
    // get length 0 so the block keeps all 16 slots.
    for (uint32_t id = (number - 1) * 16; id < number * 16; ++id) {
      const auto found = strings.find(id);
      const std::u16string text = found != strings.end() ? found->second : u"";
      filled.push_back(static_cast<char16_t>(text.size()));
      filled.insert(filled.end(), text.begin(), text.end());
    }
    block = std::move(filled);
  }
  // TRUE drops the copied module's existing resources, so only the blocks written below remain.
  HANDLE update = BeginUpdateResourceW(path.c_str(), TRUE);
  if (update == nullptr) throw std::runtime_error("BeginUpdateResourceW failed");
  for (auto& [number, block] : blocks) {
    UpdateResourceW(update, MAKEINTRESOURCEW(6) /* RT_STRING */, MAKEINTRESOURCEW(number),
                    MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL), block.data(),
                    static_cast<DWORD>(block.size() * sizeof(char16_t)));
  }
  // FALSE commits the updates to the file.
  if (!EndUpdateResourceW(update, FALSE)) throw std::runtime_error("EndUpdateResourceW failed");
}

}  // namespace test
