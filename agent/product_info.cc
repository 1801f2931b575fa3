/*
 * Holds product texts keyed by (id, section) and placeholder texts by name, both under one mutex.
 * They are filled through the setters or from JSON and served to the product through the interface
 * methods. `GetText` copies one text into the caller's buffer. `ExpandPlaceholders` first records
 * the capacity it was offered, then writes the expansion from `Expand`. The lifecycle methods
 * succeed without doing anything, and the reserved slots answer not supported.
 */
#include "agent/product_info.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "agent/text.h"
#include "host/errors.h"

namespace agent {
namespace {

// A placeholder starts with this marker and ends at the next `>`.
constexpr std::u16string_view kOpen = u"<#";

}  // namespace

void ProductInfo::SetText(uint32_t id, std::u16string section, std::u16string text) {
  common::MutexLock lock(mutex_);
  texts_.insert_or_assign({id, std::move(section)}, std::move(text));
}

void ProductInfo::RemoveText(uint32_t id, const std::u16string& section) {
  common::MutexLock lock(mutex_);
  texts_.erase({id, section});
}

std::string ProductInfo::Json() const {
  common::MutexLock lock(mutex_);
  nlohmann::json document = {{"texts", nlohmann::json::array()}, {"placeholders", nlohmann::json::object()}};
  for (const auto& [key, text] : texts_) {
    document["texts"].push_back({{"id", key.first}, {"section", ToUtf8(key.second)}, {"text", ToUtf8(text)}});
  }
  for (const auto& [name, text] : placeholders_) document["placeholders"][ToUtf8(name)] = ToUtf8(text);
  return document.dump();
}

void ProductInfo::RemovePlaceholder(const std::u16string& name) {
  common::MutexLock lock(mutex_);
  // Removing a name that is not known does nothing.
  if (const auto found = placeholders_.find(name); found != placeholders_.end()) placeholders_.erase(found);
}

void ProductInfo::SetPlaceholder(std::u16string name, std::u16string text) {
  common::MutexLock lock(mutex_);
  placeholders_.insert_or_assign(std::move(name), std::move(text));
}

// Existing entries are never cleared, and each entry is stored as soon as it passes its checks. A
// bad entry therefore throws after the earlier ones were already added. Parsing without exceptions
// turns malformed JSON into the same `runtime_error`.
void ProductInfo::LoadJson(std::string_view json_text) {
  const nlohmann::json document = nlohmann::json::parse(json_text, nullptr, /*allow_exceptions=*/false);
  if (document.is_discarded() || !document.is_object()) throw std::runtime_error("product info: not a JSON object");
  if (const auto texts = document.find("texts"); texts != document.end()) {
    if (!texts->is_array()) throw std::runtime_error("product info: \"texts\" must be an array");
    for (const auto& text : *texts) {
      if (!text.is_object() || !text.contains("id") || !text["id"].is_number_unsigned() || !text.contains("text") ||
          !text["text"].is_string()) {
        throw std::runtime_error("product info: every text needs an unsigned \"id\" and a string \"text\"");
      }
      // A text with no section is stored under the empty section.
      const std::string section = text.value("section", std::string());
      SetText(text["id"].get<uint32_t>(), FromUtf8(section), FromUtf8(text["text"].get<std::string>()));
    }
  }
  if (const auto placeholders = document.find("placeholders"); placeholders != document.end()) {
    if (!placeholders->is_object()) throw std::runtime_error("product info: \"placeholders\" must be an object");
    for (const auto& [name, text] : placeholders->items()) {
      if (!text.is_string()) throw std::runtime_error("product info: placeholder \"" + name + "\" must be a string");
      SetPlaceholder(FromUtf8(name), FromUtf8(text.get<std::string>()));
    }
  }
}

void ProductInfo::LoadJsonFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("product info: cannot open " + path);
  std::ostringstream content;
  content << file.rdbuf();
  LoadJson(content.str());
}

// The scan runs from one `<#` to the next `>`. With placeholders `{"app": "Foo"}`, the input `Run
// <#app> now <#x>` becomes `Run Foo now <#x>`. An unclosed `<#` stops the scan, and the rest is
// copied as is, so `a<#b` stays `a<#b`.
std::u16string ProductInfo::Expand(std::u16string_view input) const {
  common::MutexLock lock(mutex_);
  std::u16string out;
  size_t at = 0;
  while (at < input.size()) {
    const size_t open = input.find(kOpen, at);
    if (open == std::u16string_view::npos) break;
    // The search for `>` starts after the marker, so the `>` cannot be taken from the marker
    // itself.
    const size_t close = input.find(u'>', open + kOpen.size());
    if (close == std::u16string_view::npos) break;
    out.append(input.substr(at, open - at));
    const auto name = input.substr(open + kOpen.size(), close - open - kOpen.size());
    if (const auto found = placeholders_.find(name); found != placeholders_.end()) {
      out += found->second;
    } else {
      out.append(input.substr(open, close + 1 - open));  // unknown: left as written
    }
    at = close + 1;
  }
  out.append(input.substr(std::min(at, input.size())));
  return out;
}

std::vector<uint32_t> ProductInfo::OfferedCapacities() const {
  common::MutexLock lock(mutex_);
  return capacities_;
}

void* ProductInfo::QueryInterface(const qv::Guid& iid) {
  // All three ids give the same pointer, and any other id gives null.
  if (iid == IQvBaseInterface::iid || iid == IServPlugin::iid || iid == IProductInfoUI::iid) {
    return static_cast<IProductInfoUI*>(this);
  }
  return nullptr;
}

uint32_t ProductInfo::Init(IServMain*) { return winerr::kSuccess; }
uint32_t ProductInfo::UnInit() { return winerr::kSuccess; }
uint32_t ProductInfo::Start() { return winerr::kSuccess; }
uint32_t ProductInfo::Stop() { return winerr::kSuccess; }

// An unknown (id, section) answers false and leaves `needed` untouched. A null or too small buffer
// answers false and reports the length plus one for the terminator. For example, the text `Hello`
// needs 6, so a capacity of 5 fails with `needed` set to 6.
bool ProductInfo::GetText(uint32_t id, const char16_t* section, char16_t* buffer, uint32_t capacity, uint32_t* needed) {
  std::u16string text;
  {
    common::MutexLock lock(mutex_);
    const auto found = texts_.find({id, TextOf(section)});
    if (found == texts_.end()) return false;
    text = found->second;
  }
  if (buffer == nullptr || capacity < text.size() + 1) {
    if (needed != nullptr) *needed = static_cast<uint32_t>(text.size() + 1);
    return false;
  }
  std::copy(text.begin(), text.end(), buffer);
  buffer[text.size()] = u'\0';
  return true;
}

uint32_t ProductInfo::Reserved6() { return winerr::kNotSupported; }
uint32_t ProductInfo::Reserved7() { return winerr::kNotSupported; }
uint32_t ProductInfo::Reserved8() { return winerr::kNotSupported; }
uint32_t ProductInfo::Reserved9() { return winerr::kNotSupported; }
uint32_t ProductInfo::Reserved10() { return winerr::kNotSupported; }
uint32_t ProductInfo::Reserved11() { return winerr::kNotSupported; }
uint32_t ProductInfo::Reserved12() { return winerr::kNotSupported; }
uint32_t ProductInfo::Reserved13() { return winerr::kNotSupported; }

bool ProductInfo::ExpandPlaceholders(char16_t* output, uint32_t capacity, const char16_t* input) {
  {
    common::MutexLock lock(mutex_);
    // The capacity is recorded before the arguments are checked, so calls with null pointers are
    // counted too.
    capacities_.push_back(capacity);
  }
  if (output == nullptr || input == nullptr) return false;
  const std::u16string expanded = Expand(input);
  // A buffer that is too small answers false with `output` left untouched and no size reported.
  // For example, a 10-character expansion fails with capacity 10 and succeeds with 11.
  if (capacity < expanded.size() + 1) return false;
  std::copy(expanded.begin(), expanded.end(), output);
  output[expanded.size()] = u'\0';
  return true;
}

}  // namespace agent
