/*
 * Keeps the module table and the init result under one mutex and rewrites the whole file after
 * every change. The constructor also writes, so the file exists from the start with an
 * `init_result` of 0 and no modules. `Write` builds `{"init_result": n, "modules": {id: {"status":
 * s, "controller_app_path": p}}}`, leaving out the path when it is unknown. It writes to the path
 * with `.new` appended, then renames that file over the real one.
 */
#include "agent/product_agent_data.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <utility>

#include "agent/text.h"

namespace agent {

ProductAgentData::ProductAgentData(std::filesystem::path path) : path_(std::move(path)) {
  common::MutexLock lock(mutex_);
  Write();
}

void ProductAgentData::SetModule(const std::u16string& id, int32_t status,
                                 const std::optional<std::u16string>& controller_app_path) {
  common::MutexLock lock(mutex_);
  modules_.insert_or_assign(id, Module{status, controller_app_path});
  Write();
}

void ProductAgentData::RemoveModule(const std::u16string& id) {
  common::MutexLock lock(mutex_);
  modules_.erase(id);
  Write();
}

void ProductAgentData::SetInitResult(uint32_t result) {
  common::MutexLock lock(mutex_);
  init_result_ = result;
  Write();
}

// The layout suite/sorvick/module_table.h reads. Replaced in one step: the product may be reading it
// on another thread.
void ProductAgentData::Write() const {
  nlohmann::json modules = nlohmann::json::object();
  for (const auto& [id, module] : modules_) {
    nlohmann::json fields = {{"status", module.status}};
    if (module.controller_app_path) fields["controller_app_path"] = ToUtf8(*module.controller_app_path);
    modules[ToUtf8(id)] = std::move(fields);
  }
  const nlohmann::json document = {{"init_result", init_result_}, {"modules", std::move(modules)}};
  std::filesystem::path written = path_;
  written += ".new";
  // The temporary stream is flushed and closed at the end of this statement, before the rename.
  std::ofstream(written, std::ios::binary | std::ios::trunc) << document.dump();
  std::error_code ignored;
  // A failed rename is ignored, and the previous file stays in place.
  std::filesystem::rename(written, path_, ignored);
}

}  // namespace agent
