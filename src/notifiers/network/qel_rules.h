#pragma once
// The local rules that exempt sites from online-banking alerts ("tressol.restrictions.xml"): each
// rule compares a pattern of the rules file with the alert's url or referrer, or with its domain.

#include <string>
#include <string_view>
#include <vector>

#include "notifiers/network/qel_alert.h"

namespace pemberly {
class IXmlElement;
}

namespace qel {

inline constexpr const char16_t* kRulesFileName = u"tressol.restrictions.xml";

struct AlertRule {
  std::u16string kind;       // "url", "referrer", or empty (the url)
  std::u16string url;        // compared with the whole url (or referrer)
  std::u16string domain;     // compared with its domain
  std::u16string operation;  // "eq", "startswith" or "contains"
};

// The host of `url` as the rules compare it: the text after the first "://", cut at the first "/",
// without a leading "www." or, failing that, the first of "www1." to "www9." it starts with. Case and
// a port are kept.
std::u16string DomainOf(std::u16string_view url);

// Whether `rule_text` and `alert_text`, both lowered, relate as `operation` says: "eq" equal,
// "startswith" the rule text begins with the alert text, "contains" the rule text holds the alert
// text (so that one pattern can list several hosts). False for an empty text or another operation.
bool OperationHolds(std::u16string_view rule_text, std::u16string_view alert_text, std::u16string_view operation);

// Whether `rule` exempts `alert`.
bool RuleMatches(const AlertRule& rule, const CQELAlert& alert);
bool AnyRuleMatches(const std::vector<AlertRule>& rules, const CQELAlert& alert);

// The rules under `root`: every "rule" of the first "skipped-domains" of every "alert-rules".
std::vector<AlertRule> ReadAlertRules(const pemberly::IXmlElement& root);

// Where the rules file is: under the product's folder, when that is known and the file is there;
// otherwise under the agent's folder (whether or not it is there).
std::u16string RulesFilePath(const std::u16string& product_folder, const std::u16string& agent_folder);

// The rules of the file at `path`, read with the XML helper library in `library_folder`; none when
// the library or the file cannot be used.
std::vector<AlertRule> LoadAlertRulesFile(const std::u16string& library_folder, const std::u16string& path);

}  // namespace qel
