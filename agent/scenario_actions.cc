/*
 * Runs scenario actions: a table with lookup and a nearest-name suggestion, argument checking that
 * turns a step's JSON into StepArgs, the type names, and the --list-actions text. ScenarioActions
 * builds the single table on first use from each family's Add function. CheckArguments validates
 * each declared argument by type, fills in defaults, and refuses missing required arguments and
 * undeclared keys; runners then read the values by name through StepArgs.
 */
#include "agent/scenario_actions.h"

#include <algorithm>
#include <limits>
#include <sstream>

#include "agent/text.h"

namespace agent {
namespace {

std::string Describe(const nlohmann::json& value) { return value.dump(); }

// The edit distance of `a` and `b` (insertions, deletions and substitutions).
size_t Distance(std::string_view a, std::string_view b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// `value` checked as `type`; kPopup values become the popup's number (0 for the last shown).
nlohmann::json Check(const ArgSpec& spec, const nlohmann::json& value) {
  // Always throws; it returns json only so that it fits in the ternaries below.
  const auto fail = [&](const std::string& what) -> nlohmann::json {
    throw ScenarioError("argument \"" + spec.name + "\" " + what);
  };
  // Floats fail is_number_integer. Unsigned values are checked against high, signed (always
  // negative) ones against low, so kUInt64 accepts any unsigned value.
  const auto integer_in = [&](int64_t low, uint64_t high, const char* what) -> nlohmann::json {
    if (!value.is_number_integer()) return fail(std::string("must be ") + what);
    if (value.is_number_unsigned() ? value.get<uint64_t>() > high : value.get<int64_t>() < low) {
      return fail(std::string("is out of range (") + what + ")");
    }
    return value;
  };
  switch (spec.type) {
    case ArgType::kInt32:
      return integer_in(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(),
                        "an integer of 32 bits");
    case ArgType::kUInt32: return integer_in(0, std::numeric_limits<uint32_t>::max(), "an unsigned integer of 32 bits");
    case ArgType::kUInt64: return integer_in(0, std::numeric_limits<uint64_t>::max(), "an unsigned integer");
    case ArgType::kDuration: return integer_in(0, kMaxScenarioMs, "milliseconds from 0 to 10^12");
    case ArgType::kBoolean: return value.is_boolean() ? value : fail("must be true or false");
    case ArgType::kObject: return value.is_object() ? value : fail("must be a JSON object");
    case ArgType::kString: return value.is_string() ? value : fail("must be a string");
    case ArgType::kPopup: {
      if (value.is_string()) {
        const std::string text = value.get<std::string>();
        // 0 stands for the last popup, since numbered popups start at 1.
        if (text == "last") return size_t{0};
        // "#" and 1 to 10 digits, short enough that stoull cannot overflow; "#12" gives 12, and
        // "#0" is refused.
        if (text.size() > 1 && text[0] == '#' && text.find_first_not_of("0123456789", 1) == std::string::npos &&
            text.size() < 12) {
          const size_t number = std::stoull(text.substr(1));
          if (number > 0) return number;
        }
      } else if (value.is_number_unsigned() && value.get<uint64_t>() > 0 && value.get<uint64_t>() < (1ull << 40)) {
        return value.get<size_t>();
      }
      return fail("must be \"last\" or a popup's number as the timeline names it (1 or \"#1\" for popup #1)");
    }
  }
  // Reached only for a value outside the enumerators.
  return fail("has an unknown type");
}

}  // namespace

std::string_view ArgTypeName(ArgType type) {
  switch (type) {
    case ArgType::kInt32: return "int32";
    case ArgType::kUInt32: return "uint32";
    case ArgType::kUInt64: return "uint64";
    case ArgType::kBoolean: return "boolean";
    case ArgType::kString: return "string";
    case ArgType::kDuration: return "ms";
    case ArgType::kPopup: return "popup";
    case ArgType::kObject: return "object";
  }
  return "?";
}

std::u16string StepArgs::Text(std::string_view name) const { return FromUtf8(String(name)); }

// An argument that is undeclared, or optional and absent, is a fault in the action rather than the
// scenario, hence logic_error; actions call Has() first for optional arguments.
const nlohmann::json& StepArgs::Get(std::string_view name) const {
  const auto found = values_.find(name);
  if (found == values_.end()) throw std::logic_error("scenario action read an argument it did not declare");
  return found->second;
}

void ActionTable::Add(ScenarioAction action) {
  if (Find(action.name) != nullptr) throw std::logic_error("scenario action \"" + action.name + "\" added twice");
  actions_.push_back(std::move(action));
}

const ScenarioAction* ActionTable::Find(std::string_view name) const {
  const auto found =
      std::find_if(actions_.begin(), actions_.end(), [name](const ScenarioAction& a) { return a.name == name; });
  return found != actions_.end() ? &*found : nullptr;
}

// Only a strictly smaller distance replaces the best, so ties keep the earlier action, and an
// empty table gives "".
std::string ActionTable::Nearest(std::string_view name) const {
  std::string nearest;
  size_t best = std::numeric_limits<size_t>::max();
  for (const ScenarioAction& action : actions_) {
    if (const size_t distance = Distance(name, action.name); distance < best) {
      best = distance;
      nearest = action.name;
    }
  }
  return nearest;
}

const ActionTable& ScenarioActions() {
  // The static local is initialised once, thread-safely by the language. The call order fixes the
  // order --list-actions prints and the tie-break in Nearest.
  static const ActionTable table = [] {
    ActionTable all;
    AddProductStateActions(all);
    AddUserActions(all);
    AddScenarioFlowActions(all);
    AddThreatActions(all);
    AddScanActions(all);
    AddNetworkActions(all);
    AddTrafficActions(all);
    AddOnlineBankingActions(all);
    AddPrivacyActions(all);
    AddProtectionActions(all);
    AddWifiActions(all);
    AddVpnActions(all);
    AddFailureActions(all);
    return all;
  }();
  return table;
}

StepArgs CheckArguments(const ScenarioAction& action, const nlohmann::json& step) {
  std::map<std::string, nlohmann::json, std::less<>> values;
  for (const ArgSpec& spec : action.args) {
    if (const auto given = step.find(spec.name); given != step.end()) {
      values.emplace(spec.name, Check(spec, *given));
    } else if (spec.fallback) {
      // Defaults pass through Check as well, so a popup default of "last" also becomes 0. An
      // optional argument without a default stays absent.
      values.emplace(spec.name, Check(spec, *spec.fallback));
    } else if (!spec.optional) {
      throw ScenarioError("missing argument \"" + spec.name + "\" (" + std::string(ArgTypeName(spec.type)) + ")");
    }
  }
  // Second pass: every key other than "at" and "do" must be a declared argument.
  for (const auto& item : step.items()) {
    const std::string& key = item.key();
    if (key == "at" || key == "do") continue;
    const bool declared =
        std::any_of(action.args.begin(), action.args.end(), [&key](const ArgSpec& spec) { return spec.name == key; });
    if (!declared) throw ScenarioError("unknown argument \"" + key + "\"");
  }
  return StepArgs(std::move(values));
}

std::string DescribeActions(const ActionTable& table) {
  std::ostringstream out;
  std::string family;
  for (const ScenarioAction& action : table.actions()) {
    // A family heading is printed whenever the family changes, so a family prints under one
    // heading only if its actions are added together; a blank line separates headings after the
    // first.
    if (action.family != family) {
      family = action.family;
      out << (out.tellp() > 0 ? "\n" : "") << family << ":\n";
    }
    out << "  " << action.name;
    for (const ArgSpec& spec : action.args) {
      out << ' ' << spec.name << ':' << ArgTypeName(spec.type);
      if (spec.fallback) {
        out << '=' << Describe(*spec.fallback);
      } else if (spec.optional) {
        out << "=(none)";
      }
    }
    out << "\n      " << action.help << '\n';
    for (const ArgSpec& spec : action.args) out << "      " << spec.name << ": " << spec.help << '\n';
  }
  return out.str();
}

}  // namespace agent
