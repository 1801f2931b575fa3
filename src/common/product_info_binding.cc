/*
 * Loads the product-information library, gets its object's interface, initialises and starts it,
 * and reads texts from it, retrying once in a larger buffer when the first read is too small;
 * ReadProductText wraps a one-off binding.
 */
#include "common/product_info_binding.h"

#include <vector>

#include "common/module_directory.h"
#include "host/errors.h"

namespace common {

uint32_t ProductInfoBinding::Bind() { return Bind(GetModuleDirectory()); }

uint32_t ProductInfoBinding::Bind(const std::u16string& folder) {
  // Unbinding first means a failed rebind leaves nothing bound rather than the previous object.
  Unbind();
  if (const uint32_t code = plugin_.create(folder + u"tiberon.dll", u"productinfo")) return code;
  auto* info = static_cast<IProductInfoUI*>(plugin_.query(IProductInfoUI::iid));
  if (info == nullptr) {
    plugin_.release();
    return winerr::kNoInterface;
  }
  if (const uint32_t code = info->Init(nullptr)) {
    plugin_.release();
    return code;
  }
  plugin_.set_started(info);  // from here on, giving it back stops and uninitialises it
  if (const uint32_t code = info->Start()) {
    plugin_.release();
    return code;
  }
  // info_ is set only after Start succeeds, so bound() is true only for an object that is fully
  // started.
  info_ = info;
  return winerr::kSuccess;
}

void ProductInfoBinding::Unbind() {
  info_ = nullptr;
  plugin_.release();
}

void ProductInfoBinding::Abandon() {
  info_ = nullptr;
  plugin_.abandon();
}

std::u16string ProductInfoBinding::Text(uint32_t id, const char16_t* section) const {
  // An unbound or abandoned binding answers empty without calling the component.
  if (info_ == nullptr) return {};
  uint32_t needed = 0;
  std::vector<char16_t> buffer(260);
  const auto read = [&] {
    const bool ok = info_->GetText(id, section, buffer.data(), static_cast<uint32_t>(buffer.size()), &needed);
    buffer.back() = u'\0';  // the component's terminator is not trusted
    return ok;
  };
  if (read()) return buffer.data();
  if (needed <= buffer.size()) return {};  // unknown text
  // For example, a first read that fails with needed 600 grows the buffer from 260 to 600 units
  // and reads once more; a second failure answers empty.
  buffer.assign(needed, u'\0');
  return read() ? std::u16string(buffer.data()) : std::u16string();
}

std::u16string ReadProductText(uint32_t id, const char16_t* section) {
  return ReadProductText(id, section, GetModuleDirectory());
}

std::u16string ReadProductText(uint32_t id, const char16_t* section, const std::u16string& folder) {
  ProductInfoBinding binding;
  return binding.Bind(folder) == winerr::kSuccess ? binding.Text(id, section) : std::u16string();
}

}  // namespace common
