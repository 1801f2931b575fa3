// The product-information library stand-in ("tiberon.dll"): exports QvCreateObject and QvDestroyObject
// for the object "productinfo", whose texts and placeholders come from the JSON file named by the
// environment variable BRENWICK_PRODUCT_INFO (the agent sets it). Besides the agent's product
// information format the file may say "answer_interface": false, for a component that refuses its
// product-information interface.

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

// Stands for the suite's product information; refuses the interface when told to.
class ProductInfoObject final : public IQvBaseInterface {
 public:
  void* QueryInterface(const qv::Guid& iid) override {
    if (iid == IQvBaseInterface::iid) return static_cast<IQvBaseInterface*>(this);
    return answer_interface_ ? info_.QueryInterface(iid) : nullptr;
  }

  void Load(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    const auto document = nlohmann::json::parse(content.str(), nullptr, false);
    if (document.is_object()) answer_interface_ = document.value("answer_interface", true);
    try {
      info_.LoadJson(content.str());
    } catch (const std::exception&) {
      // A broken file leaves the texts empty: lookups answer nothing, as for an unknown text.
    }
  }

 private:
  agent::ProductInfo info_;
  bool answer_interface_ = true;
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
  if (const auto path = platform::GetEnvironmentVariable("BRENWICK_PRODUCT_INFO")) object->Load(*path);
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
