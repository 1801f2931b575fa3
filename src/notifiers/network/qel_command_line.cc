#include "notifiers/network/qel_command_line.h"

#include "common/text_utils.h"
#include "common/wformat.h"

namespace qel {
namespace {

// The application path is cut to the length of a Windows path before its file name is taken.
constexpr size_t kMaxApplicationPath = 259;

}  // namespace

std::u16string BlanksEscaped(std::u16string_view text) { return common::ReplaceAll(text, u" ", u"%20"); }

std::u16string UrlEscaped(std::u16string_view url) { return BlanksEscaped(common::ReplaceAll(url, u"\"", u"&quot;")); }

std::u16string AutoStartArguments(const CQELAlert& alert, uint32_t agent_pid) {
  std::u16string arguments = u"--ppid=" + common::ToDecimal(static_cast<uint64_t>(agent_pid));
  if (!alert.url.empty()) arguments += u" --url=" + UrlEscaped(alert.url);
  arguments += u" --auto";
  if (alert.process_id != 0 && alert.process_id != -1) {
    arguments += u" --opid=" + common::ToDecimal(static_cast<int64_t>(alert.process_id));
  }
  if (!alert.application.empty()) {
    const std::u16string_view path = std::u16string_view(alert.application).substr(0, kMaxApplicationPath);
    arguments += u" --oapp=" + BlanksEscaped(common::FileNamePart(path));
  }
  if (!alert.referrer.empty()) arguments += u" --oref=" + BlanksEscaped(alert.referrer);
  if (!alert.desktop.empty()) arguments += u" --dk=" + BlanksEscaped(alert.desktop);
  if (alert.creation_time != 0) arguments += u" --crtm=" + common::ToDecimal(alert.creation_time);
  return arguments;
}

std::u16string PopupStartArguments(std::u16string_view url, uint32_t agent_pid) {
  // Escaped as for a start without asking: a blank or a quote of the url must not split it or add
  // arguments of the site's choosing.
  return common::FormatWideArgs(u"--url=%s --ppid=%ld --v-pp-type=alert", UrlEscaped(url), agent_pid);
}

}  // namespace qel
