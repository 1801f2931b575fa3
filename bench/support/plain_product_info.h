/*
 * Implements the product-information interface with lifecycle calls that do nothing and succeed, a
 * text lookup that always fails, and reserved slots that report not supported. Only placeholder
 * expansion does work: it copies the input into the caller's buffer, replaces each placeholder
 * with the name, and ends the result with a zero.
 */
#pragma once
// Product information as cheap as a host can offer it: one product name for "<#ProductName>", other
// placeholders left as written, no texts. Stands in for the agent's recording one where a benchmark
// weighs the product's own work.

#include <cstdint>
#include <string_view>

#include "host/errors.h"
#include "host/product_info.h"

namespace bench {

class PlainProductInfo final : public IProductInfoUI {
 public:
  // Returns itself for its own interface id and for the two it derives from, and null for any
  // other id.
  void* QueryInterface(const qv::Guid& iid) override {
    return iid == IProductInfoUI::iid || iid == IServPlugin::iid || iid == IQvBaseInterface::iid ? this : nullptr;
  }
  uint32_t Init(IServMain*) override { return 0; }
  uint32_t UnInit() override { return 0; }
  uint32_t Start() override { return 0; }
  uint32_t Stop() override { return 0; }
  bool GetText(uint32_t, const char16_t*, char16_t*, uint32_t, uint32_t*) override { return false; }
  // The reserved slots all answer not supported.
  uint32_t Reserved6() override { return winerr::kNotSupported; }
  uint32_t Reserved7() override { return winerr::kNotSupported; }
  uint32_t Reserved8() override { return winerr::kNotSupported; }
  uint32_t Reserved9() override { return winerr::kNotSupported; }
  uint32_t Reserved10() override { return winerr::kNotSupported; }
  uint32_t Reserved11() override { return winerr::kNotSupported; }
  uint32_t Reserved12() override { return winerr::kNotSupported; }
  uint32_t Reserved13() override { return winerr::kNotSupported; }

  // `capacity` counts the output's units, terminating zero included; the call fails on null
  // buffers or when the result does not fit.
  bool ExpandPlaceholders(char16_t* output, uint32_t capacity, const char16_t* input) override {
    static constexpr std::u16string_view kPlaceholder = u"<#ProductName>";
    static constexpr std::u16string_view kName = u"Brenwick Security";
    if (output == nullptr || input == nullptr) return false;
    uint32_t used = 0;
    const auto put = [&](std::u16string_view text) {
      // Accepts only text strictly shorter than the room left, so one unit always stays free for
      // the zero. For example, with capacity 5 and nothing written yet, 4 units fit and 5 do not.
      if (capacity - used <= text.size()) return false;
      text.copy(output + used, text.size());
      used += static_cast<uint32_t>(text.size());
      return true;
    };
    std::u16string_view rest = input;
    // Occurrences are replaced from left to right, and the name is never searched again because
    // `rest` moves past the placeholder in the input.
    for (size_t at; (at = rest.find(kPlaceholder)) != std::u16string_view::npos;) {
      // On overflow the call returns false, leaving the output partly written and without a
      // terminating zero.
      if (!put(rest.substr(0, at)) || !put(kName)) return false;
      rest.remove_prefix(at + kPlaceholder.size());
    }
    if (!put(rest)) return false;
    if (used >= capacity) return false;
    output[used] = u'\0';
    return true;
  }
};

}  // namespace bench
