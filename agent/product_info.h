#pragma once
// Product information ("productinfo"): product texts by (id, section) and expansion of "<#name>"
// placeholders from a name -> text table. An unknown placeholder is left as written. Every capacity
// offered to ExpandPlaceholders is recorded, so tests can follow how a caller grows its buffer.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/mutex.h"
#include "host/product_info.h"

namespace agent {

class ProductInfo final : public IProductInfoUI {
 public:
  ProductInfo() = default;
  ProductInfo(const ProductInfo&) = delete;
  ProductInfo& operator=(const ProductInfo&) = delete;

  void SetText(uint32_t id, std::u16string section, std::u16string text) EXCLUDES(mutex_);
  void RemoveText(uint32_t id, const std::u16string& section) EXCLUDES(mutex_);
  void SetPlaceholder(std::u16string name, std::u16string text) EXCLUDES(mutex_);
  void RemovePlaceholder(const std::u16string& name) EXCLUDES(mutex_);
  // Adds the texts and placeholders of a JSON document:
  //   {"texts": [{"id": 2, "section": "BASE", "text": "..."}], "placeholders": {"name": "text"}}
  // Throws std::runtime_error naming what is wrong.
  void LoadJson(std::string_view json_text);
  // The texts and placeholders as such a document.
  std::string Json() const EXCLUDES(mutex_);
  void LoadJsonFile(const std::string& path);

  // `input` with every known placeholder expanded.
  std::u16string Expand(std::u16string_view input) const;
  std::vector<uint32_t> OfferedCapacities() const;

  // IQvBaseInterface / IServPlugin / IProductInfoUI
  void* QueryInterface(const qv::Guid& iid) override;
  uint32_t Init(IServMain* serv_main) override;
  uint32_t UnInit() override;
  uint32_t Start() override;
  uint32_t Stop() override;
  bool GetText(uint32_t id, const char16_t* section, char16_t* buffer, uint32_t capacity, uint32_t* needed) override;
  uint32_t Reserved6() override;
  uint32_t Reserved7() override;
  uint32_t Reserved8() override;
  uint32_t Reserved9() override;
  uint32_t Reserved10() override;
  uint32_t Reserved11() override;
  uint32_t Reserved12() override;
  uint32_t Reserved13() override;
  bool ExpandPlaceholders(char16_t* output, uint32_t capacity, const char16_t* input) override;

 private:
  mutable common::Mutex mutex_;
  std::map<std::pair<uint32_t, std::u16string>, std::u16string> texts_ GUARDED_BY(mutex_);
  std::map<std::u16string, std::u16string, std::less<>> placeholders_ GUARDED_BY(mutex_);
  std::vector<uint32_t> capacities_ GUARDED_BY(mutex_);
};

}  // namespace agent
