#include "notifiers/threats/vyx_notifier.h"

#include <exception>
#include <memory>

#include "common/console_launcher.h"
#include "common/logging.h"
#include "common/text_utils.h"
#include "host/errors.h"
#include "host/serv_main.h"

namespace {

// Product strings.
constexpr uint32_t kItemTitle = 155;
constexpr uint32_t kItemText = 156;
constexpr uint32_t kItemDetailsText = 157;
constexpr uint32_t kGroupTitle = 158;
constexpr uint32_t kGroupText = 159;
constexpr uint32_t kExploitTitle = 160;
constexpr uint32_t kExploitText = 161;
constexpr uint32_t kExploitDetailsText = 162;
constexpr uint32_t kLinkCaption = 163;

// The console page and task that show one event.
constexpr int32_t kEventsPage = 15;
constexpr uint32_t kShowEventTask = 912;

constexpr uint32_t kTimeout = 30;

}  // namespace

int InfectedItemEventHandler::OnLinkClicked() {
  if (const uint32_t code = OpenHalvornTask(kEventsPage, kShowEventTask, common::ToDecimal(event_id_))) {
    logging::logger_stream(logging::kLevelError, u"InfectedItemEventHandler::OnLinkClicked")
        << u"Failed to open halvorn err:" << code;
  }
  Report(kPopupResultInteracted);
  return 0;
}

CVyxNotifier::~CVyxNotifier() { const logging::tracer trace(u"CVyxNotifier::~CVyxNotifier"); }

uint32_t CVyxNotifier::Init(INotificationsInternal* internal, IServMain* serv_main) {
  static constexpr const char16_t* kFunction = u"CVyxNotifier::Init";
  const logging::tracer trace(kFunction);
  const auto fail = [this](uint32_t code) {
    UnInit();
    return code;
  };

  internal_ = internal;
  if (internal_ == nullptr) {
    logging::Printf(logging::kLevelError, kFunction, u"The parent is NULL.");
    return fail(winerr::kBadArguments);
  }
  popup::PopupController* controller = internal_->GetPopupController();
  types_.register_all(controller);
  if (serv_main == nullptr) {
    logging::Printf(logging::kLevelError, kFunction, u"The ServMain is NULL.");
    return fail(winerr::kBadArguments);
  }
  IComponentManager* components = serv_main->GetComponentManager();
  if (components == nullptr) return fail(winerr::kBadArguments);
  if (!group_.create(controller)) {
    logging::Printf(logging::kLevelError, kFunction, u"Failed to create HandleGroup");
    return fail(winerr::kFunctionFailed);
  }
  if (const uint32_t code = qv::framework::get_plugin(components, kFyrStatisticsClientName, statistics_)) {
    logging::logger_stream(logging::kLevelError, kFunction) << u"Failed to get IFyrStatisticsClient: " << code;
    return fail(code);
  }
  statistics_->RegisterSink(this);  // the component answers nothing worth acting on
  return winerr::kSuccess;
}

uint32_t CVyxNotifier::UnInit() {
  const logging::tracer trace(u"CVyxNotifier::UnInit");
  if (statistics_) {
    statistics_->UnregisterSink(this);
    statistics_.reset();
  }
  group_.reset();
  types_.reset();
  internal_ = nullptr;
  return winerr::kSuccess;
}

void CVyxNotifier::OnNewFyrStatistics(uint64_t event_id, int32_t item_count, const void* /*details*/,
                                      const char16_t* item_name) {
  const logging::tracer trace(u"CVyxNotifier::OnNewFyrStatistics");
  if (item_count <= 1) {
    ShowInfectedItemPopup(event_id, item_name);
  } else {
    ShowInfectedGroupPopup(event_id);
  }
}

void CVyxNotifier::OnNewExploit(uint64_t event_id, const void* /*details*/, const char16_t* exploit_name) {
  ShowExploitPopup(event_id, exploit_name);
}

void CVyxNotifier::ShowInfectedItemPopup(uint64_t event_id, const char16_t* item_name) {
  const logging::tracer trace(u"CVyxNotifier::ShowInfectedItemPopup");
  ShowTwoPagePopup({kItemShort, kItemDetails, kItemPopupCode, kItemTitle, kItemText, kItemDetailsText,
                    kShowPostponeWhileBusy},
                   event_id, item_name);
}

void CVyxNotifier::ShowExploitPopup(uint64_t event_id, const char16_t* exploit_name) {
  const logging::tracer trace(u"CVyxNotifier::ShowExploitPopup");
  ShowTwoPagePopup({kExploitShort, kExploitDetails, kExploitPopupCode, kExploitTitle, kExploitText,
                    kExploitDetailsText, kShowForce},
                   event_id, exploit_name);
}

void CVyxNotifier::ShowInfectedGroupPopup(uint64_t event_id) {
  const logging::tracer trace(u"CVyxNotifier::ShowInfectedGroupPopup");
  if (internal_ == nullptr) return;
  popup::BuildAndShow(*internal_, group_.get(), types_[kGroup], kShowForce, [&](popup::Handle& handle) {
    BuildBasicPopupHandle(handle, kGroup, kGroupPopupCode, event_id);
    handle.Page(types_[kGroup])
        .SetTitle(internal_->LoadString(kGroupTitle).c_str())
        .SetText(internal_->LoadString(kGroupText).c_str());
  });
}

void CVyxNotifier::ShowTwoPagePopup(const TwoPagePopup& popup, uint64_t event_id, const char16_t* name) {
  if (internal_ == nullptr) return;
  const popup::PopupType compact = types_[popup.compact];
  const popup::PopupType details = types_[popup.details];
  popup::BuildAndShow(*internal_, group_.get(), compact, popup.mode, [&](popup::Handle& handle) {
    const std::u16string title = internal_->LoadString(popup.title);
    BuildBasicPopupHandle(handle, popup.compact, popup.popup_code, event_id);
    const std::u16string text =
        common::ReplaceAll(internal_->LoadString(popup.compact_text), u"{0}", name != nullptr ? name : u"");
    handle.Page(compact).SetTitle(title.c_str()).SetText(text.c_str()).SetTypePair(compact, details);

    BuildBasicPopupHandle(handle, popup.details, popup.popup_code, event_id);
    handle.Page(details)
        .SetTitle(title.c_str())
        .SetText(internal_->LoadString(popup.details_text).c_str())
        .SetTypePair(compact, details);
  });
}

void CVyxNotifier::BuildBasicPopupHandle(popup::Handle& handle, PopupTypeIndex type, uint32_t popup_code,
                                         uint64_t event_id) {
  popup::PageBuilder& page = handle.Page(types_[type]);
  try {
    auto handler = std::make_unique<InfectedItemEventHandler>(internal_, popup_code, event_id);
    page.SetEventHandler(handler.release());  // the popup owns it from here on
    page.SetLinkCaption(internal_->LoadString(kLinkCaption).c_str());
  } catch (const std::exception& e) {
    logging::Printf(logging::kLevelWarning, u"CVyxNotifier::BuildBasicPopupHandle", u"%S", e.what());
  }
  page.SetTimeout(kTimeout).SetIcon(popup::kIconCritical);
}
