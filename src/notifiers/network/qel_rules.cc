/*
 * Reads exemption rules from an XML file and matches alerts against them. Each rule's url pattern
 * is compared with the alert's url or referrer, and its domain pattern with that text's DomainOf.
 * The comparisons are case-insensitive for ASCII only. The file is looked for under the product
 * folder first, then under the agent folder.
 */
#include "notifiers/network/qel_rules.h"

#include <algorithm>

#include "common/xml_file.h"
#include "components/xml_document.h"
#include "platform/file.h"
#include "platform/module.h"

namespace qel {
namespace {

// Hosts are ASCII (international names travel in their punycode form): only A to Z are lowered.
std::u16string Lowered(std::u16string_view text) {
  std::u16string lowered(text);
  for (char16_t& unit : lowered) {
    if (unit >= u'A' && unit <= u'Z') unit = static_cast<char16_t>(unit - u'A' + u'a');
  }
  return lowered;
}

bool Tests(std::u16string_view url_pattern, std::u16string_view domain_pattern, std::u16string_view operation,
           std::u16string_view text) {
  // Either pattern is enough. An empty pattern never holds, so a rule with only a domain is tested
  // on the domain alone.
  return OperationHolds(url_pattern, text, operation) || OperationHolds(domain_pattern, DomainOf(text), operation);
}

// `folder` and `name` with one separator between them.
std::u16string Joined(std::u16string folder, std::u16string_view name) {
  // Both the platform separator and '/' count as already present. An empty folder gets no
  // separator, so the result is `name` alone.
  if (!folder.empty() && folder.back() != platform::kPathSeparator && folder.back() != u'/') {
    folder += platform::kPathSeparator;
  }
  return folder.append(name);
}

}  // namespace

std::u16string DomainOf(std::u16string_view url) {
  std::u16string_view host = url;
  if (const size_t scheme = host.find(u"://"); scheme != std::u16string_view::npos) host.remove_prefix(scheme + 3);
  host = host.substr(0, host.find(u'/'));
  if (host.starts_with(u"www.")) {
    host.remove_prefix(4);
  } else if (host.starts_with(u"www")) {
    for (char16_t digit = u'1'; digit <= u'9'; ++digit) {
      const char16_t prefix[] = {u'w', u'w', u'w', digit, u'.'};
      if (host.starts_with(std::u16string_view(prefix, 5))) {
        host.remove_prefix(5);
        break;
      }
    }
  }
  return std::u16string(host);
}

bool OperationHolds(std::u16string_view rule_text, std::u16string_view alert_text, std::u16string_view operation) {
  if (rule_text.empty() || alert_text.empty()) return false;
  const std::u16string rule = Lowered(rule_text);
  const std::u16string alert = Lowered(alert_text);
  if (operation == u"eq") return rule == alert;
  // The rule text must begin with the alert text: rule "bank.example/login" holds for alert
  // "bank.example", not the other way round.
  if (operation == u"startswith") return rule.starts_with(alert);
  if (operation == u"contains") return rule.find(alert) != std::u16string::npos;
  return false;
}

bool RuleMatches(const AlertRule& rule, const CQELAlert& alert) {
  // A kind other than empty, "url" or "referrer" never exempts anything.
  if (rule.kind.empty() || rule.kind == u"url") return Tests(rule.url, rule.domain, rule.operation, alert.url);
  if (rule.kind == u"referrer") return Tests(rule.url, rule.domain, rule.operation, alert.referrer);
  return false;
}

bool AnyRuleMatches(const std::vector<AlertRule>& rules, const CQELAlert& alert) {
  return std::any_of(rules.begin(), rules.end(), [&](const AlertRule& rule) { return RuleMatches(rule, alert); });
}

std::vector<AlertRule> ReadAlertRules(const pemberly::IXmlElement& root) {
  std::vector<AlertRule> rules;
  for (const pemberly::IXmlElement* group = root.NextChild(u"alert-rules", nullptr); group != nullptr;
       group = root.NextChild(u"alert-rules", group)) {
    // Only the first "skipped-domains" of each group is read.
    const pemberly::IXmlElement* skipped = group->NextChild(u"skipped-domains", nullptr);
    if (skipped == nullptr) continue;
    for (const pemberly::IXmlElement* rule = skipped->NextChild(u"rule", nullptr); rule != nullptr;
         rule = skipped->NextChild(u"rule", rule)) {
      rules.push_back({rule->Attribute(u"type"), rule->Attribute(u"url"), rule->Attribute(u"domain"),
                       rule->Attribute(u"op")});
    }
  }
  return rules;
}

std::u16string RulesFilePath(const std::u16string& product_folder, const std::u16string& agent_folder) {
  // A product-information text that begins with "<error-" names no folder, it reports a failure.
  if (!product_folder.empty() && !product_folder.starts_with(u"<error-")) {
    std::u16string path = Joined(Joined(product_folder, u"settings"), kRulesFileName);
    // Only the product path is checked for existence. The agent path is returned unchecked, and a
    // missing file there leads to empty rules.
    if (platform::IsExistingFile(path)) return path;
  }
  return Joined(Joined(agent_folder, u"settings"), kRulesFileName);
}

std::vector<AlertRule> LoadAlertRulesFile(const std::u16string& library_folder, const std::u16string& path) {
  const common::XmlFile file = common::XmlFile::Load(library_folder, path);
  // An unusable library or file gives no rules, so every alert goes on.
  if (!file) return {};
  return ReadAlertRules(*file.root());
}

}  // namespace qel
