/*
 * Fills a Session from any ISession by calling each getter once and keeping the results, with
 * every string getter's value passed through common::TextOrEmpty into an owned u16string, so the
 * copy never reads the source again.
 */
#include "notifiers/privacy/microphone_session.h"

#include "common/text_utils.h"

namespace PrivacyProtect::Microphone {

// Members are initialized in their declaration order, which this list follows, so the source's
// getters are called in that order.
Session::Session(const ISession& source)
    : process_id_(source.GetProcessId()),
      first_string_(common::TextOrEmpty(source.GetFirstString())),
      second_string_(common::TextOrEmpty(source.GetSecondString())),
      process_path_(common::TextOrEmpty(source.GetProcessPath())),
      display_name_(common::TextOrEmpty(source.GetApplicationDisplayName())),
      fifth_string_(common::TextOrEmpty(source.GetFifthString())),
      device_name_(common::TextOrEmpty(source.GetDeviceName())),
      first_flag_(source.GetFirstFlag()),
      second_flag_(source.GetSecondFlag()),
      notify_(source.IsNotify()),
      flags_(source.GetFlags()),
      event_id_(source.GetEventId()),
      first_value_(source.GetFirstValue()),
      second_value_(source.GetSecondValue()) {}

}  // namespace PrivacyProtect::Microphone
