#pragma once
// The command lines of the suite's secure browser. Only these arguments come from the alert; the
// program is always the suite's own (qel_secure_browser.h).

#include <cstdint>
#include <string>
#include <string_view>

#include "notifiers/network/qel_alert.h"

namespace qel {

// `text` with every blank as "%20".
std::u16string BlanksEscaped(std::u16string_view text);
// `url` with every double quote as "&quot;", then every blank as "%20": one argument that adds none.
std::u16string UrlEscaped(std::u16string_view url);

// The arguments of a start without asking: the agent's process id, the url (UrlEscaped), " --auto",
// and each of the originating process, application file name, referrer, desktop and creation time
// that the alert has, blanks as "%20".
std::u16string AutoStartArguments(const CQELAlert& alert, uint32_t agent_pid);
// The arguments of a start the user asked for in the popup (the url UrlEscaped too).
std::u16string PopupStartArguments(std::u16string_view url, uint32_t agent_pid);

}  // namespace qel
