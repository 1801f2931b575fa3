/*
 * Shows a critical popup saying that an application was blocked, and its buttons either keep the
 * block or open the console on that application's page. The constructor registers the popup type
 * and creates the handle group, and `Show` relies on both. Each call to `Show` makes a new
 * `FerrixAttemtPopupHandler` that holds the application path. The popup code then takes ownership
 * of it, and `OnButtonClicked` builds the console arguments from the stored path. Every click
 * reports one result through `Report`.
 */
#include "notifiers/threats/ferrix_popups.h"

#include <memory>
#include <new>
#include <string_view>

#include "common/application_identity.h"
#include "common/console_target.h"
#include "common/exception_guard.h"
#include "common/file_description.h"
#include "common/logging.h"

namespace {

using popup::Text;

constexpr const char16_t* kShow = u"FerrixPopups::Show";
constexpr const char16_t* kOnButtonClicked = u"FerrixAttemtPopupHandler::OnButtonClicked";

// The console's settings page 24, task 801 on the application given as the task's parameter.
constexpr std::u16string_view kApplicationPage = u"sett24 task801 executetaskonly tparam";

// The popup has a single page. Its text is a formatted string filled with the one value `Show`
// passes, the application's name.
constexpr popup::Popup kAttemptPopup{
    .type = 0,
    .pages = {{.type = 0,
               .handler = FerrixAttemtPopupHandler::kPopupCode,
               .title = Text::String(301),
               .text = Text::FormattedString(300),
               .icon = popup::kIconCritical,
               .buttons = {{FerrixAttemtPopupHandler::kKeepBlockingButton, Text::String(303), false},
                           {FerrixAttemtPopupHandler::kOpenApplicationButton, Text::String(302), true}}}},
    .route = popup::Route::kForce};

// The name the popup gives the application: its description without leading blanks, else its file
// name.
std::u16string ApplicationName(const std::u16string& application) {
  // For a description of u"\t  App", find_first_not_of returns 3 and the name shown is u"App".
  const std::u16string description = common::FileDescription(application);
  const size_t start = description.find_first_not_of(u" \t");
  // An empty or all-blank description gives npos, so an empty string goes to
  // `common::ApplicationName` along with the path.
  const std::u16string shown = start == std::u16string::npos ? std::u16string() : description.substr(start);
  return common::ApplicationName(shown.c_str(), application.c_str());
}

}  // namespace

std::u16string FerrixAttemtPopupHandler::ConsoleArguments(const std::u16string& application) {
  // The id text is appended straight after the page prefix, with nothing added between them.
  return std::u16string(kApplicationPage) + common::ApplicationIdText(application.c_str());
}

int FerrixAttemtPopupHandler::OnButtonClicked(uint32_t button) {
  const logging::tracer trace(kOnButtonClicked);
  // Any button other than 1 or 2 leaves the result as closed.
  uint32_t result = kPopupResultClosed;
  if (button == kOpenApplicationButton) {
    // The guard contains a failure while the console is opened. The click still reports
    // interacted.
    common::Guarded(kOnButtonClicked, [&] {
      const common::ConsoleTarget target = common::ConsoleTarget::Arguments(ConsoleArguments(application_));
      // `Open` returns a nonzero error code on failure; only that code is logged.
      if (const uint32_t code = target.Open())
        logging::LogError(kOnButtonClicked, u"OpenHalvornWithParam failed err:", code);
    });
    result = kPopupResultInteracted;
  } else if (button == kKeepBlockingButton) {
    result = kPopupResultInteracted;
  }
  // Exactly one result is reported per click, and the method returns 0 whatever the button.
  Report(result);
  return 0;
}

FerrixPopups::FerrixPopups(INotificationsInternal& hub) : hub_(hub) {
  popup::PopupController* controller = hub_.GetPopupController();
  types_.register_all(controller);
  // The group is created after the type is registered. If the controller makes no group,
  // `has_group` turns false.
  group_.create(controller);
}

std::span<const popup::Popup> FerrixPopups::Popups() {
  // The array is static, so the returned span stays valid for the life of the program.
  static constexpr popup::Popup kPopups[] = {kAttemptPopup};
  return kPopups;
}

void FerrixPopups::Show(const std::u16string& application) const {
  const logging::tracer trace(kShow);
  // Made first, so that a handler that cannot be made shows nothing rather than a popup without it.
  std::unique_ptr<FerrixAttemtPopupHandler> handler(new (std::nothrow) FerrixAttemtPopupHandler(&hub_, application));
  // The unique_ptr keeps ownership until the page factory releases it. If the factory is never
  // called, the handler is destroyed when `Show` returns.
  if (handler == nullptr) {
    logging::LogError(kShow, u"NOT ENOUGH MEMMORY");
    return;
  }
  const std::u16string name = ApplicationName(application);
  const popup::Shown shown =
      popup::BuildAndShow({hub_, types_.all(), group_.get(), kShow}, kAttemptPopup, {name},
                          [&](const popup::Page&) -> popup::EventHandler* { return handler.release(); });
  // Only a refused popup is logged, and nothing is retried.
  if (shown.outcome == popup::Outcome::kRefused) logging::LogError(kShow, u"popup::MakeUnique failed");
}
