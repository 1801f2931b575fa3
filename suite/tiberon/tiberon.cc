// The product-information library stand-in ("tiberon.dll"): exports QvCreateObject and QvDestroyObject
// for the object "productinfo", whose texts and placeholders come from the JSON file named by the
// environment variable BRENWICK_PRODUCT_INFO (the agent sets it). The file is read on every lookup,
// so that an object made once answers what the agent says now. Besides the agent's product
// information format the file may say "answer_interface": false, for a component that refuses its
// product-information interface (read when the object is made).

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>

#include "agent/product_info.h"
#include "common/mutex.h"
#include "host/errors.h"
#include "host/qv_base.h"
#include "platform/environment.h"
#include "platform/export.h"

namespace {

// The agent's product information as its file holds it now; empty when the file is missing or broken.
std::unique_ptr<agent::ProductInfo> CurrentInfo() {
  auto info = std::make_unique<agent::ProductInfo>();
  const auto path = platform::GetEnvironmentVariable("BRENWICK_PRODUCT_INFO");
  if (!path) return info;
  try {
    info->LoadJsonFile(*path);
  } catch (const std::exception&) {
    // A broken file leaves the texts empty: lookups answer nothing, as for an unknown text.
  }
  return info;
}

bool AnswersInterface() {
  const auto path = platform::GetEnvironmentVariable("BRENWICK_PRODUCT_INFO");
  if (!path) return true;
  std::ifstream file(*path, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  const auto document = nlohmann::json::parse(content.str(), nullptr, false);
  return !document.is_object() || document.value("answer_interface", true);
}

// Stands for the suite's product information; refuses the interface when told to.
class ProductInfoObject final : public IProductInfoUI {
 public:
  void* QueryInterface(const qv::Guid& iid) override {
    if (iid == IQvBaseInterface::iid) return static_cast<IQvBaseInterface*>(this);
    if (!answer_interface_) return nullptr;
    if (iid == IServPlugin::iid) return static_cast<IServPlugin*>(this);
    if (iid == IProductInfoUI::iid) return static_cast<IProductInfoUI*>(this);
    return nullptr;
  }
  uint32_t Init(IServMain*) override { return winerr::kSuccess; }
  uint32_t UnInit() override { return winerr::kSuccess; }
  uint32_t Start() override { return winerr::kSuccess; }
  uint32_t Stop() override { return winerr::kSuccess; }
  bool GetText(uint32_t id, const char16_t* section, char16_t* buffer, uint32_t capacity, uint32_t* needed) override {
    return CurrentInfo()->GetText(id, section, buffer, capacity, needed);
  }
  uint32_t Reserved6() override { return winerr::kNotSupported; }
  uint32_t Reserved7() override { return winerr::kNotSupported; }
  uint32_t Reserved8() override { return winerr::kNotSupported; }
  uint32_t Reserved9() override { return winerr::kNotSupported; }
  uint32_t Reserved10() override { return winerr::kNotSupported; }
  uint32_t Reserved11() override { return winerr::kNotSupported; }
  uint32_t Reserved12() override { return winerr::kNotSupported; }
  uint32_t Reserved13() override { return winerr::kNotSupported; }
  bool ExpandPlaceholders(char16_t* output, uint32_t capacity, const char16_t* input) override {
    return CurrentInfo()->ExpandPlaceholders(output, capacity, input);
  }

 private:
  const bool answer_interface_ = AnswersInterface();
};

common::Mutex g_mutex;
// Guarded by g_mutex (the analysis cannot annotate a function's result).
std::set<std::unique_ptr<ProductInfoObject>>& Objects() {
  static std::set<std::unique_ptr<ProductInfoObject>> objects;
  return objects;
}

bool IsProductInfoName(const char16_t* name) { return name != nullptr && std::u16string_view(name) == u"productinfo"; }

}  // namespace

BRENWICK_EXPORT_C uint32_t QvCreateObject(const char16_t* name, const qv::Guid* iid, void** out) {
  if (out == nullptr) return winerr::kInvalidData;
  *out = nullptr;
  if (name == nullptr || iid == nullptr) return winerr::kInvalidData;
  if (!IsProductInfoName(name)) return winerr::kNotFound;
  auto object = std::make_unique<ProductInfoObject>();
  *out = object->QueryInterface(*iid);
  if (*out == nullptr) return winerr::kNoInterface;
  common::MutexLock lock(g_mutex);
  Objects().insert(std::move(object));
  return winerr::kSuccess;
}

BRENWICK_EXPORT_C void QvDestroyObject(const char16_t* name, void* object) {
  if (!IsProductInfoName(name) || object == nullptr) return;
  common::MutexLock lock(g_mutex);
  auto& objects = Objects();
  for (auto it = objects.begin(); it != objects.end(); ++it) {
    if ((*it)->QueryInterface(IQvBaseInterface::iid) == object) {
      objects.erase(it);
      return;
    }
  }
}
