/*
 * Keeps three name-keyed maps under one mutex: registered plug-ins with their interfaces, refusal
 * codes, and per-name counts. GetPlugin tries a refusal first, then the registration, then the
 * interface, and counts the outcome. ReleasePlugin matches a give-back only against an outstanding
 * get. Both append to the timeline after releasing the lock, and Leaks and Outstanding read the
 * same counts.
 */
#include "agent/component_manager.h"

#include <algorithm>

#include "agent/text.h"
#include "agent/timeline.h"
#include "host/errors.h"

namespace agent {

void ComponentManager::Register(std::u16string name, std::vector<PluginInterface> interfaces) {
  common::MutexLock lock(mutex_);
  // Replacing a plug-in keeps its counts, so gets made before the replacement still need
  // give-backs.
  plugins_.insert_or_assign(std::move(name), std::move(interfaces));
}

void ComponentManager::Unregister(std::u16string_view name) {
  common::MutexLock lock(mutex_);
  // Counts survive unregistration, so outstanding gets of a removed plug-in still appear in Leaks;
  // unknown names are ignored.
  if (const auto found = plugins_.find(name); found != plugins_.end()) plugins_.erase(found);
}

void ComponentManager::Refuse(std::u16string name, uint32_t code) {
  common::MutexLock lock(mutex_);
  refusals_.insert_or_assign(std::move(name), code);
}

void ComponentManager::StopRefusing(std::u16string_view name) {
  common::MutexLock lock(mutex_);
  // A name with no refusal is ignored.
  if (const auto found = refusals_.find(name); found != refusals_.end()) refusals_.erase(found);
}

PluginCounts ComponentManager::Counts(std::u16string_view name) const {
  common::MutexLock lock(mutex_);
  const auto found = counts_.find(name);
  // A name never asked for reads as all zeros.
  return found != counts_.end() ? found->second : PluginCounts{};
}

uint32_t ComponentManager::Outstanding(std::u16string_view name) const {
  const PluginCounts counts = Counts(name);
  // Cannot go below zero, because ReleasePlugin raises give_backs only while gets exceed them.
  return counts.gets - counts.give_backs;
}

std::vector<std::u16string> ComponentManager::Leaks() const {
  common::MutexLock lock(mutex_);
  std::vector<std::u16string> leaks;
  for (const auto& [name, counts] : counts_) {
    const uint32_t outstanding = counts.gets - counts.give_backs;
    if (outstanding == 0) continue;
    leaks.push_back(u"component manager: plug-in " + Quoted(name) + u" got " + Decimal(counts.gets) +
                    u" times, given back " + Decimal(counts.give_backs) + u" times (" + Decimal(outstanding) +
                    u" not given back)");
  }
  return leaks;
}

uint32_t ComponentManager::GetPlugin(const char16_t* name, const qv::Guid& iid, void** out) {
  // A null out returns before anything is written through it.
  if (out == nullptr || name == nullptr) return winerr::kInvalidParameter;
  *out = nullptr;
  const std::u16string key(name);
  uint32_t result = winerr::kSuccess;
  {
    common::MutexLock lock(mutex_);
    // operator[] creates a counts entry for every name asked about, including unknown and refused
    // ones, so their refused gets are kept.
    PluginCounts& counts = counts_[key];
    const auto plugin = plugins_.find(key);
    // A refusal wins over a registration: a registered plug-in that is refused still answers the
    // refusal code.
    if (const auto refusal = refusals_.find(key); refusal != refusals_.end()) {
      result = refusal->second;
    } else if (plugin == plugins_.end()) {
      result = winerr::kNotFound;
    } else {
      const auto& interfaces = plugin->second;
      const auto match =
          std::find_if(interfaces.begin(), interfaces.end(), [&iid](const PluginInterface& i) { return i.iid == iid; });
      if (match == interfaces.end()) {
        result = winerr::kNoInterface;
      } else {
        *out = match->pointer;
      }
    }
    if (result == winerr::kSuccess) {
      ++counts.gets;
    } else {
      ++counts.refused_gets;
    }
  }
  // Appended outside the lock, so timeline work never runs while the manager's mutex is held.
  timeline_.Append(TimelineKind::kPluginGot,
                   u"got " + Quoted(key) + (result == winerr::kSuccess ? u"" : u": refused with " + Decimal(result)));
  return result;
}

uint32_t ComponentManager::ReleasePlugin(const char16_t* name) {
  const std::u16string key = TextOf(name);
  bool matched = false;
  {
    common::MutexLock lock(mutex_);
    const auto counts = counts_.find(key);
    // Extra give-backs, and give-backs of names never got, leave the counts untouched and are
    // recorded as faults below.
    if (counts != counts_.end() && counts->second.gets > counts->second.give_backs) {
      ++counts->second.give_backs;
      matched = true;
    }
  }
  if (!matched) {
    timeline_.Append(TimelineKind::kFault, u"component manager: " + Quoted(name) + u" given back without a get");
    return winerr::kNotFound;
  }
  timeline_.Append(TimelineKind::kPluginGivenBack, u"gave back " + Quoted(key));
  return winerr::kSuccess;
}

}  // namespace agent
