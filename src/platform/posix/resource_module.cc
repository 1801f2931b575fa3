/*
 * Turns bundle bytes into a module's string table and resource table and answers look-ups from
 * them. BundleReader walks the bytes in the order the bundle format lays them out, and FromBundle
 * fills a Content from it. Load maps a library name to its bundle file, reads the file and passes
 * the bytes to FromBundle. String and Find only read the shared Content, and an empty module
 * answers nothing.
 */
#include "platform/resource_module.h"

#include <cstring>
#include <map>
#include <vector>

#include "host/errors.h"
#include "platform/file.h"
#include "platform/resource_bundle_format.h"
#include "platform/text.h"

namespace platform {

struct ResourceModule::Content {
  std::map<uint32_t, std::u16string> strings;
  // Keys are built by ResourceKey, so look-ups match types and names whatever their ASCII case.
  std::map<std::u16string, std::vector<uint8_t>> resources;  // key: upper-case "TYPE/NAME"
};

namespace {

// Reads little-endian numbers and UTF-16 text from bundle bytes; any read past the end fails the reader.
class BundleReader {
 public:
  explicit BundleReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  bool ok() const { return ok_; }
  bool at_end() const { return offset_ == bytes_.size(); }

  uint32_t U32() {
    if (!Has(4)) return 0;
    const uint8_t* p = bytes_.data() + offset_;
    offset_ += 4;
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
  }

  // The count is widened before doubling, so 0x80000000 characters ask for 2^32 bytes instead of
  // wrapping to 0 and passing the check.
  std::u16string Text(uint32_t chars) {
    std::u16string text;
    if (!Has(uint64_t{chars} * 2)) return text;
    text.resize(chars);
    for (uint32_t i = 0; i < chars; ++i) {
      text[i] = static_cast<char16_t>(bytes_[offset_] | bytes_[offset_ + 1] << 8);
      offset_ += 2;
    }
    return text;
  }

  std::vector<uint8_t> Bytes(uint32_t count) {
    if (!Has(count)) return {};
    std::vector<uint8_t> out(bytes_.begin() + static_cast<ptrdiff_t>(offset_),
                             bytes_.begin() + static_cast<ptrdiff_t>(offset_ + count));
    offset_ += count;
    return out;
  }

  // This compares the first four bytes, not the bytes at the current offset, so it is meant to be
  // the reader's first call.
  bool Magic() {
    if (!Has(4) || std::memcmp(bytes_.data(), bundle::kMagic, 4) != 0) return ok_ = false;
    offset_ += 4;
    return true;
  }

 private:
  // Once a read fails, ok_ stays false and every later read fails too. For example, with 10 bytes
  // and the offset at 8, Has(4) finds only 2 bytes left, and U32 answers 0 from then on.
  bool Has(uint64_t count) {
    if (ok_ && count <= bytes_.size() - offset_) return true;
    ok_ = false;
    return false;
  }

  std::span<const uint8_t> bytes_;
  size_t offset_ = 0;
  bool ok_ = true;
};

// Only ASCII letters are folded; every other character must match exactly.
std::u16string Upper(std::u16string_view text) {
  std::u16string out(text);
  for (auto& c : out) {
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  }
  return out;
}

std::u16string ResourceKey(std::u16string_view type, std::u16string_view name) {
  return Upper(type) + u'/' + Upper(name);
}

// Resource-only libraries are bundle files here.
std::u16string BundleFileName(const std::u16string& path) {
  static constexpr std::u16string_view kDll = u".dll";
  if (path.size() >= kDll.size() && Upper(std::u16string_view(path).substr(path.size() - kDll.size())) == u".DLL") {
    return path.substr(0, path.size() - kDll.size()) + u".res";
  }
  return path;
}

}  // namespace

ResourceModule ResourceModule::FromBundle(std::span<const uint8_t> bytes) {
  BundleReader in(bytes);
  auto content = std::make_shared<Content>();
  if (!in.Magic() || in.U32() != bundle::kVersion) return {};
  const uint32_t strings = in.U32();
  if (strings > bundle::kMaxEntries) return {};
  // The loop stops as soon as the reader fails, so a huge count in a short file costs no more than
  // its bytes. A repeated id keeps the last text read.
  for (uint32_t i = 0; i < strings && in.ok(); ++i) {
    const uint32_t id = in.U32();
    content->strings[id] = in.Text(in.U32());
  }
  const uint32_t resources = in.U32();
  if (resources > bundle::kMaxEntries) return {};
  for (uint32_t i = 0; i < resources && in.ok(); ++i) {
    // Type and name are read in separate statements, so the reads follow the format's order. Keys
    // that differ only in case collapse, and the last entry read wins.
    std::u16string type = in.Text(in.U32());
    std::u16string name = in.Text(in.U32());
    content->resources[ResourceKey(type, name)] = in.Bytes(in.U32());
  }
  // Trailing bytes after the last resource make the whole bundle malformed.
  if (!in.ok() || !in.at_end()) return {};
  ResourceModule module;
  module.content_ = std::move(content);
  return module;
}

ResourceModule ResourceModule::Load(const std::u16string& path, uint32_t /*flags*/, uint32_t* error) {
  std::vector<uint8_t> bytes;
  // A failure from reading the file is answered unchanged; only a malformed bundle becomes
  // kBadExeFormat.
  if (const uint32_t read = ReadRegularFile(BundleFileName(path), bundle::kMaxFileBytes, &bytes)) {
    *error = read;
    return {};
  }
  ResourceModule module = FromBundle(bytes);
  if (!module) {
    *error = winerr::kBadExeFormat;
    return {};
  }
  // The module keeps the name the caller gave, not the ".res" name actually read.
  module.path_ = path;
  *error = winerr::kSuccess;
  return module;
}

std::optional<std::u16string> ResourceModule::String(uint32_t id) const {
  if (content_ == nullptr) return std::nullopt;
  const auto it = content_->strings.find(id);
  if (it == content_->strings.end()) return std::nullopt;
  return it->second;
}

std::optional<std::span<const uint8_t>> ResourceModule::Find(std::u16string_view type,
                                                             std::u16string_view name) const {
  if (content_ == nullptr) return std::nullopt;
  const auto it = content_->resources.find(ResourceKey(type, name));
  if (it == content_->resources.end()) return std::nullopt;
  // The span points into the shared Content, so it stays valid as long as some module holds that
  // content.
  return std::span<const uint8_t>(it->second);
}

}  // namespace platform
