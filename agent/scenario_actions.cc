#include "agent/scenario_actions.h"

#include <limits>

#include <map>
#include <mutex>

#include "agent/popup_controller.h"

namespace agent {
namespace {

struct ActionTable {
  std::mutex mutex;
  std::map<std::string, ScenarioAction, std::less<>> actions;
};

// Built on first use: registrations run from other files' static initialisers.
ActionTable& Table() {
  static ActionTable table;
  return table;
}

}  // namespace

bool RegisterScenarioAction(std::string name, ScenarioAction action) {
  ActionTable& table = Table();
  std::lock_guard lock(table.mutex);
  if (!table.actions.emplace(name, std::move(action)).second) {
    throw std::logic_error("scenario action \"" + name + "\" registered twice");
  }
  return true;
}

const ScenarioAction* FindScenarioAction(std::string_view name) {
  ActionTable& table = Table();
  std::lock_guard lock(table.mutex);
  const auto found = table.actions.find(name);
  return found != table.actions.end() ? &found->second : nullptr;
}

const nlohmann::json& StepArgs::Get(const std::string& name) {
  read_.insert(name);
  const auto found = step_.find(name);
  if (found == step_.end()) throw ScenarioError("missing argument \"" + name + "\"");
  return *found;
}

int64_t StepArgs::Integer(const std::string& name) {
  const nlohmann::json& value = Get(name);
  if (!value.is_number_integer()) throw ScenarioError("argument \"" + name + "\" must be an integer");
  return value.get<int64_t>();
}

int64_t StepArgs::Integer(const std::string& name, int64_t fallback) {
  return step_.contains(name) ? Integer(name) : (read_.insert(name), fallback);
}

uint64_t StepArgs::Unsigned(const std::string& name) {
  const nlohmann::json& value = Get(name);
  if (value.is_number_unsigned()) return value.get<uint64_t>();
  if (value.is_number_integer()) throw ScenarioError("argument \"" + name + "\" must not be negative");
  throw ScenarioError("argument \"" + name + "\" must be an integer");
}

uint32_t StepArgs::Unsigned32(const std::string& name) {
  const uint64_t value = Unsigned(name);
  if (value > std::numeric_limits<uint32_t>::max()) throw ScenarioError("argument \"" + name + "\" is out of range");
  return static_cast<uint32_t>(value);
}

uint32_t StepArgs::Unsigned32(const std::string& name, uint32_t fallback) {
  return step_.contains(name) ? Unsigned32(name) : (read_.insert(name), fallback);
}

bool StepArgs::Boolean(const std::string& name) {
  const nlohmann::json& value = Get(name);
  if (!value.is_boolean()) throw ScenarioError("argument \"" + name + "\" must be true or false");
  return value.get<bool>();
}

std::string StepArgs::String(const std::string& name) {
  const nlohmann::json& value = Get(name);
  if (!value.is_string()) throw ScenarioError("argument \"" + name + "\" must be a string");
  return value.get<std::string>();
}

size_t StepArgs::Popup() {
  if (!step_.contains("popup")) {
    read_.insert("popup");
    return kLastShown;
  }
  const nlohmann::json& value = Get("popup");
  if (value.is_string() && value.get<std::string>() == "last") return kLastShown;
  if (value.is_number_unsigned()) return value.get<size_t>();
  throw ScenarioError("argument \"popup\" must be \"last\" or an index in show order (0 is the first shown)");
}

std::set<std::string> StepArgs::Unread() const {
  std::set<std::string> unread;
  for (const auto& [key, value] : step_.items()) {
    if (!read_.contains(key)) unread.insert(key);
  }
  return unread;
}

}  // namespace agent
