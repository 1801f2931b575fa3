// The online-banking rules file with any bytes: parsed as the XML helper library stand-in parses it
// and read into rules, then matched against an alert. A document is taken whole or refused whole, and
// no element tree is deeper than the library's limit.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "notifiers/network/qel_rules.h"
#include "suite/pemberly/xml_tree.h"

namespace {

size_t Depth(const pemberly::IXmlElement& element) {
  size_t deepest = 0;
  for (const pemberly::IXmlElement* child = element.NextChild(nullptr, nullptr); child != nullptr;
       child = element.NextChild(nullptr, child)) {
    const size_t depth = Depth(*child);
    if (depth > deepest) deepest = depth;
  }
  return deepest + 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<pemberly::Element> root;
  const uint32_t result = pemberly::ParseDocument(std::span<const uint8_t>(data, size), &root);
  if (result != 0) {
    if (root != nullptr || (result != 13 && result != 14)) __builtin_trap();
    return 0;
  }
  if (root == nullptr || Depth(*root) > pemberly::kMaxXmlDepth) __builtin_trap();
  CQELAlert alert;
  alert.url = u"https://www2.bank.example/login";
  alert.referrer = u"https://news.example/";
  for (const qel::AlertRule& rule : qel::ReadAlertRules(*root)) qel::RuleMatches(rule, alert);
  return 0;
}
