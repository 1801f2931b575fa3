/*
 * Maps a security-type string to a SecurityClass by a case-insensitive match against a fixed name
 * table, and returns kUnknown when no entry matches.
 */
#include "notifiers/privacy/wifi_security_type.h"

#include <algorithm>
#include <utility>

namespace wifi {
namespace {

// Only A to Z are folded; every other unit, non-ASCII included, compares as it is.
char16_t AsciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

// `text` equals `lower` (small ASCII letters) but for the case of its letters.
bool EqualsIgnoringCase(std::u16string_view text, std::u16string_view lower) {
  // The four-iterator std::equal also requires equal lengths, so "WPA2" matches only "wpa2" and
  // not "wpa", and an empty string matches no entry.
  return std::equal(text.begin(), text.end(), lower.begin(), lower.end(),
                    [](char16_t a, char16_t b) { return AsciiLower(a) == b; });
}

constexpr std::pair<std::u16string_view, SecurityClass> kNames[] = {
    {u"open", SecurityClass::kOpen}, {u"shared", SecurityClass::kShared},   {u"wep", SecurityClass::kShared},
    {u"wpa", SecurityClass::kWpa},   {u"wpapsk", SecurityClass::kWpaPsk},   {u"rsna", SecurityClass::kWpa2},
    {u"wpa2", SecurityClass::kWpa2}, {u"rsnapsk", SecurityClass::kWpa2Psk}, {u"wpa2psk", SecurityClass::kWpa2Psk},
};

}  // namespace

SecurityClass ClassOfSecurityType(std::u16string_view security_type) {
  for (const auto& [name, security_class] : kNames) {
    if (EqualsIgnoringCase(security_type, name)) return security_class;
  }
  return SecurityClass::kUnknown;
}

}  // namespace wifi
