/*
 * Keeps one record per popup handle the product makes and plays the screen side: showing, closing,
 * expiry, handle groups, references and history trimming, each step logged to the timeline. mutex_
 * guards all records. Calls into the product (event handlers, dialog controllers) are posted to
 * lane_, or for a modal dialog to dialog_thread_, rather than made while holding mutex_. Posted
 * tasks carry a shared pointer, so a record outlives its removal from records_. A record is over
 * once it has no product references and is off screen; its handlers and dialog are released then,
 * and only the newest history_limit_ over records are kept. Shutdown takes everything down once
 * and reports unreleased references and undestroyed groups.
 */
#include "agent/popup_controller.h"

#include <algorithm>

#include "agent/callback_lane.h"
#include "agent/popup_record.h"
#include "agent/text.h"
#include "agent/timeline.h"

namespace agent {
namespace {

// The structured counterpart of Show's text. It describes only the record's own page and leaves
// out entries that are empty or unset. show_value appears only when it differs from the default,
// and held_back_ms only when positive.
nlohmann::json ShownFields(const PopupRecord& record, uint32_t value, int64_t held_ms) {
  nlohmann::json fields = {{"type", record.type}, {"dialog", record.dialog != nullptr}};
  if (const PopupPage* page = record.OwnPage()) {
    const PopupPageView& view = page->view;
    fields["title"] = ToUtf8(view.title);
    fields["text"] = ToUtf8(view.text);
    if (!view.caption.empty()) fields["caption"] = ToUtf8(view.caption);
    if (!view.icon.empty()) fields["icon"] = ToUtf8(view.icon);
    if (!view.buttons.empty()) {
      nlohmann::json buttons = nlohmann::json::array();
      for (const PopupButton& button : view.buttons) {
        buttons.push_back(
            {{"number", button.number}, {"caption", ToUtf8(button.caption)}, {"default", button.is_default}});
      }
      fields["buttons"] = std::move(buttons);
    }
    if (!view.link_caption.empty()) fields["link"] = ToUtf8(view.link_caption);
    if (view.timeout_s) fields["timeout_s"] = *view.timeout_s;
  }
  if (record.display_time_s) fields["display_time_s"] = *record.display_time_s;
  if (value != popup::kShowDefault) fields["show_value"] = value;
  if (held_ms > 0) fields["held_back_ms"] = held_ms;
  return fields;
}

}  // namespace

PopupController::PopupController(Scheduler& scheduler, Timeline& timeline, std::unique_ptr<CallbackLane> lane)
    : scheduler_(scheduler),
      timeline_(timeline),
      lane_(std::move(lane)),
      dialog_thread_(std::make_unique<ThreadLane>()) {}

// Shutdown acts only once, so if it was already called this does nothing.
PopupController::~PopupController() { Shutdown(); }

// --- Inspection ---

std::vector<PopupView> PopupController::Popups() const {
  common::MutexLock lock(mutex_);
  std::vector<PopupView> views;
  // Views are copied under the lock, so callers never touch a record that another thread may
  // change.
  for (const auto& [number, record] : records_) views.push_back(record->View());
  return views;
}

std::optional<PopupView> PopupController::Find(PopupNumber number) const {
  common::MutexLock lock(mutex_);
  // Holding a copy of the shared pointer keeps the record alive while its view is taken.
  const Record record = FindLocked(number);
  if (!record) return std::nullopt;
  return record->View();
}

std::optional<PopupView> PopupController::Shown(size_t shown) const {
  common::MutexLock lock(mutex_);
  for (const auto& [number, record] : records_) {
    // A linear search; a popup that was shown and then forgotten under the history limit is no
    // longer found.
    if (record->shown_index == shown) return record->View();
  }
  return std::nullopt;
}

size_t PopupController::ShownCount() const {
  common::MutexLock lock(mutex_);
  return shown_count_;
}

size_t PopupController::VisibleCount() const {
  common::MutexLock lock(mutex_);
  return static_cast<size_t>(
      std::count_if(records_.begin(), records_.end(), [](const auto& entry) { return entry.second->Visible(); }));
}

size_t PopupController::RegisteredTypeCount() const {
  common::MutexLock lock(mutex_);
  return registered_types_.size();
}

size_t PopupController::GroupCount() const {
  common::MutexLock lock(mutex_);
  // Destroyed groups stay in groups_, so only those not yet destroyed are counted.
  return static_cast<size_t>(
      std::count_if(groups_.begin(), groups_.end(), [](const auto& g) { return !g->destroyed; }));
}

void PopupController::SetHistoryLimit(size_t popups) {
  common::MutexLock lock(mutex_);
  history_limit_ = popups;
  // Lowering the limit trims the history at once, not at the next popup that ends.
  ForgetOldLocked();
}

void PopupController::RefuseMakeUnique(bool refuse) {
  common::MutexLock lock(mutex_);
  refuse_make_ = refuse;
}

void PopupController::RefuseHandleGroups(bool refuse) {
  common::MutexLock lock(mutex_);
  refuse_groups_ = refuse;
}

PopupController::Record PopupController::FindLocked(PopupNumber number) const {
  // kLastShown stands for the most recently shown popup; if that record was forgotten, the lookup
  // gives null.
  const size_t wanted = number == kLastShown ? last_shown_ : number.value;
  const auto found = records_.find(wanted);
  return found != records_.end() ? found->second : nullptr;
}

PopupRecord* PopupController::FindLocked(popup::Handle* handle, const char16_t* operation) {
  const auto found = by_handle_.find(handle);
  if (found != by_handle_.end()) return found->second;
  // An unknown or null handle is a fault, and the caller skips its operation.
  Fault(std::u16string(operation) + (handle == nullptr ? u" with a null handle" : u" with an unknown handle"));
  return nullptr;
}

// For example, dialog 3 titled Save reads "dialog #3" followed by the quoted title. Without an own
// page, the first page's title is used.
std::u16string PopupController::Describe(const PopupRecord& record) const {
  std::u16string text =
      (record.dialog != nullptr ? u"dialog #" : u"popup #") + Decimal(static_cast<int64_t>(record.number));
  const PopupPage* page = record.OwnPage();
  if (page == nullptr && !record.pages.empty()) page = record.pages.front().get();
  if (page != nullptr && !page->view.title.empty()) text += u" " + Quoted(page->view.title);
  return text;
}

void PopupController::Fault(std::u16string text) {
  timeline_.Append(TimelineKind::kFault, u"popup controller: " + std::move(text));
}

// over_ holds record numbers in the order they ended; while it is longer than the limit, the
// oldest goes. With a limit of 2 and over_ holding 4, 7, 9, record 4 is dropped. A number whose
// record is already gone is simply popped.
void PopupController::ForgetOldLocked() {
  while (over_.size() > history_limit_) {
    const auto found = records_.find(over_.front());
    over_.pop_front();
    if (found == records_.end()) continue;
    by_handle_.erase(&found->second->handle);
    for (const auto& group : groups_) std::erase(group->members, found->second.get());
    // Erasing drops only the map's shared pointer; queued tasks that hold one keep the record
    // alive.
    records_.erase(found);
  }
}

// --- Types, handles and references ---

popup::PopupType PopupController::RegisterPopupType() {
  common::MutexLock lock(mutex_);
  // Types come from a counter that only grows, so a type that was handed out is not handed out
  // again.
  registered_types_.push_back(next_type_);
  return next_type_++;
}

void PopupController::UnregisterPopupType(popup::PopupType type) {
  common::MutexLock lock(mutex_);
  const auto found = std::find(registered_types_.begin(), registered_types_.end(), type);
  if (found == registered_types_.end()) {
    Fault(u"UnregisterPopupType(" + Decimal(type) + u") of a type not registered");
    return;
  }
  registered_types_.erase(found);
}

popup::Handle* PopupController::MakeUnique(popup::PopupType type) { return Make(type, nullptr); }

popup::Handle* PopupController::MakeDialogUnique(popup::PopupType type, popup::DialogController* dialog) {
  if (dialog == nullptr) {
    Fault(u"MakeDialogUnique with a null dialog controller");
    return nullptr;
  }
  return Make(type, dialog);
}

popup::Handle* PopupController::Make(popup::PopupType type, popup::DialogController* dialog) {
  common::MutexLock lock(mutex_);
  // Refusing or shutting down returns null without a fault.
  if (refuse_make_ || shutting_down_) return nullptr;
  if (std::find(registered_types_.begin(), registered_types_.end(), type) == registered_types_.end()) {
    // An unregistered type is logged as a fault, yet the popup is still made.
    Fault(u"a popup was made of type " + Decimal(type) + u", which is not registered");
  }
  const size_t number = next_number_++;
  const Record record = std::make_shared<PopupRecord>(*this, number, type, dialog);
  // Show uses this time to report how long the popup was held back.
  record->made_at_ms = scheduler_.Now();
  records_.emplace(number, record);
  by_handle_.emplace(&record->handle, record.get());
  return &record->handle;
}

void PopupController::AddRef(popup::Handle* handle) {
  common::MutexLock lock(mutex_);
  PopupRecord* record = FindLocked(handle, u"AddRef");
  if (record == nullptr) return;
  // Once the count has reached zero, AddRef cannot bring the reference back.
  if (record->product_refs == 0) {
    Fault(u"AddRef on " + Describe(*record) + u" after its last reference was released");
    return;
  }
  ++record->product_refs;
}

void PopupController::Release(popup::Handle* handle) {
  common::MutexLock lock(mutex_);
  PopupRecord* record = FindLocked(handle, u"Release");
  if (record == nullptr) return;
  if (record->product_refs == 0) {
    Fault(u"Release of " + Describe(*record) + u", which holds no reference");
    return;
  }
  --record->product_refs;
  // Any release may be the one that ends the popup, so the end check runs every time.
  DropReferenceLocked(*record);
}

void PopupController::DropReferenceLocked(PopupRecord& record) {
  // Nothing is released while the product holds a reference or the popup is still on screen.
  if (record.product_refs > 0 || record.on_screen) return;
  if (!record.handlers_released) {
    record.handlers_released = true;
    // The handlers are de-duplicated, so a handler set on several pages is released once. The
    // pages are cleared first, and the releases run on the lane rather than under mutex_.
    std::vector<popup::EventHandler*> handlers = record.DistinctHandlers();
    for (auto& page : record.pages) page->handler = nullptr;
    if (!handlers.empty()) {
      lane_->Post([handlers] {
        for (popup::EventHandler* handler : handlers) handler->Release();
      });
    }
  }
  // A dialog's controller goes once nothing refers to it and its DoModal is over (or never began).
  if (record.dialog != nullptr && !record.dialog_released && (!record.modal_started || record.modal_returned)) {
    // The flag makes sure the dialog controller's Release is posted only once.
    record.dialog_released = true;
    lane_->Post([dialog = record.dialog] { dialog->Release(); });
  }
  NoteIfOverLocked(record);
}

void PopupController::NoteIfOverLocked(PopupRecord& record) {
  // The over flag keeps a record from entering over_ twice.
  if (!record.Over() || record.over) return;
  record.over = true;
  over_.push_back(record.number);
  ForgetOldLocked();
}

void PopupController::SetHandler(PopupRecord& record, popup::PopupType page_type, popup::EventHandler* handler) {
  popup::EventHandler* replaced = nullptr;
  {
    common::MutexLock lock(mutex_);
    PopupPage& page = record.PageLocked(*this, page_type);
    // The call is logged on the page even when it changes nothing or is refused.
    page.view.calls.push_back(handler != nullptr ? u"SetEventHandler(handler)" : u"SetEventHandler(null)");
    if (page.handler == handler) return;
    if (record.handlers_released) {
      Fault(u"SetEventHandler on " + Describe(record) + u" after its last reference was released");
      return;
    }
    popup::EventHandler* old = std::exchange(page.handler, handler);
    // Checked after the swap, so it asks whether any other page still uses the old handler. With
    // pages A and B both on h1, moving A to h2 keeps h1 alive for B.
    const auto still_used =
        std::any_of(record.pages.begin(), record.pages.end(), [old](const auto& p) { return p->handler == old; });
    if (old != nullptr && !still_used) {
      // Never release a handler under a callback that is running it.
      WaitForCallbacksLocked(lock, {&record});
      replaced = old;
    }
  }
  // The release runs after the lock is dropped, so the handler may call back into the controller.
  if (replaced != nullptr) replaced->Release();
}

// Waits on changed_ while any of these records is in a callback on another thread. A callback on
// this thread is ignored, because waiting for it from inside it would never end.
void PopupController::WaitForCallbacksLocked(common::MutexLock& lock, const std::vector<PopupRecord*>& records) {
  const auto me = std::this_thread::get_id();
  const auto elsewhere = [&] {
    return std::any_of(records.begin(), records.end(), [me](const PopupRecord* record) {
      return record->callback_on != std::thread::id() && record->callback_on != me;
    });
  };
  while (elsewhere()) changed_.Wait(lock);
}

// --- Showing and closing ---

void PopupController::Show(popup::Handle* handle, uint32_t value) {
  common::MutexLock lock(mutex_);
  PopupRecord* record = FindLocked(handle, u"Show");
  if (record == nullptr) return;
  // Only a created popup that the product still references may be shown; a created popup with no
  // reference is reported as closed.
  if (record->state != kHandleStateCreated || record->product_refs == 0) {
    Fault(u"Show of " + Describe(*record) +
          (record->Visible() ? u", which is on screen already" : u", which is closed"));
    return;
  }
  record->state = popup::kHandleStateVisible;
  record->on_screen = true;
  // shown_index counts shows from 0 across all popups and backs Shown(); last_shown_ backs
  // kLastShown.
  record->shown_index = shown_count_++;
  last_shown_ = record->number;

  std::u16string text = Describe(*record) + u" (type " + Decimal(record->type) + u")";
  if (const PopupPage* page = record->OwnPage()) {
    const PopupPageView& view = page->view;
    if (!view.text.empty()) text += u": " + Quoted(view.text);
    if (!view.caption.empty()) text += u" caption " + Quoted(view.caption);
    if (!view.icon.empty()) text += u" [" + view.icon + u"]";
    for (const PopupButton& button : view.buttons) {
      text += u" button " + Decimal(button.number) + u" " + Quoted(button.caption) +
              (button.is_default ? u" (default)" : u"");
    }
    if (!view.link_caption.empty()) text += u" link " + Quoted(view.link_caption);
    if (view.timeout_s) text += u" time-out " + Decimal(*view.timeout_s) + u" s";
  }
  if (record->display_time_s) text += u" display time " + Decimal(*record->display_time_s) + u" s";
  if (value != popup::kShowDefault) text += u" show value " + Decimal(value);
  // For example, made at 1000 ms and shown at 1250 ms gives "held back 250 ms"; a popup shown at
  // once adds nothing.
  const int64_t held_ms = scheduler_.Now() - record->made_at_ms;
  if (held_ms > 0) text += u" (held back " + Decimal(held_ms) + u" ms)";
  timeline_.Append(TimelineKind::kPopupShown, std::move(text), {record->number, ShownFields(*record, value, held_ms)});

  // Each posted task keeps the record alive through this pointer, even if the record is forgotten
  // meanwhile.
  const Record self = record->shared_from_this();
  if (record->dialog != nullptr) {
    // A dialog's show goes to the dialog thread; no expiry is started and no OnShow is posted
    // here.
    dialog_thread_->Post([this, self] { RunDialog(self); });
    return;
  }
  // An expiry is started only when the popup's own page has a positive time-out.
  if (const PopupPage* page = record->OwnPage(); page != nullptr && page->view.timeout_s.value_or(0) > 0) {
    StartExpiryLocked(*record, *page->view.timeout_s);
  }
  // OnShow runs on the lane, not under mutex_.
  lane_->Post([this, self] {
    CallHandler(*self, [](popup::EventHandler& handler) {
      handler.OnShow();
      return 0;
    });
  });
}

bool PopupController::TakeDownLocked(PopupRecord& record, std::u16string reason) {
  // Returns false for a popup that is not on screen, so a second take-down posts nothing.
  if (!record.Visible()) return false;
  record.state = popup::kHandleStateClosed;
  record.closed_reason = reason;
  record.mouse_over = false;
  ++record.expiry_generation;
  // Any pending expiry task is cancelled and its id cleared.
  if (record.expiry != 0) scheduler_.Cancel(std::exchange(record.expiry, 0));
  timeline_.Append(TimelineKind::kPopupClosed, Describe(record) + u" closed: " + reason,
                   {record.number, {{"reason", ToUtf8(reason)}}});
  return true;
}

// Runs on the lane. The popup leaves the screen only here, after the end notification, so
// DropReferenceLocked cannot end it while a notification is pending.
void PopupController::EndOnLane(const Record& record, bool notify_product) {
  if (notify_product) {
    const auto answered = CallHandler(*record, [](popup::EventHandler& handler) {
      handler.OnEndNotification();
      return 0;
    });
    // If CallHandler gives no answer while the product is between BeforeClose and AfterClose, the
    // end is held back and the record stays on screen.
    if (!answered) {
      common::MutexLock lock(mutex_);
      if (record->closing && !shutting_down_) {
        record->end_deferred = true;  // AfterClose delivers it
        return;
      }
    }
  }
  common::MutexLock lock(mutex_);
  record->on_screen = false;
  DropReferenceLocked(*record);
}

void PopupController::Close(popup::Handle* handle) {
  common::MutexLock lock(mutex_);
  PopupRecord* record = FindLocked(handle, u"Close");
  if (record != nullptr) CloseLocked(*record, u"closed by the product");
}

void PopupController::CloseLocked(PopupRecord& record, std::u16string reason) {
  // A popup that was never shown is closed at once, with no lane work.
  if (record.state == kHandleStateCreated) {
    record.state = popup::kHandleStateClosed;
    record.closed_reason = reason + u" before it was shown";
    timeline_.Append(TimelineKind::kPopupClosed, Describe(record) + u" discarded without being shown",
                     {record.number, {{"reason", ToUtf8(record.closed_reason)}}});
    return;
  }
  // Closing a popup that is already closed does nothing.
  if (!record.Visible()) return;
  if (record.dialog != nullptr && record.modal_started) {
    // The dialog closes itself; it leaves the screen when its DoModal returns.
    lane_->Post([dialog = record.dialog] { dialog->Close(); });
    return;
  }
  if (TakeDownLocked(record, std::move(reason))) {
    // The product hears OnEndNotification on the lane, after the timeline already shows the close.
    lane_->Post([this, self = record.shared_from_this()] { EndOnLane(self, true); });
  }
}

void PopupController::BeforeClose(popup::Handle* handle) {
  common::MutexLock lock(mutex_);
  PopupRecord* record = FindLocked(handle, u"BeforeClose");
  if (record == nullptr) return;
  record->closing = true;
  // Blocks until callbacks for this popup on other threads have finished.
  WaitForCallbacksLocked(lock, {record});
}

void PopupController::AfterClose(popup::Handle* handle) {
  common::MutexLock lock(mutex_);
  PopupRecord* record = FindLocked(handle, u"AfterClose");
  if (record == nullptr) return;
  record->closing = false;
  // An end notification that EndOnLane held back during the close is delivered now.
  if (std::exchange(record->end_deferred, false)) {
    lane_->Post([this, self = record->shared_from_this()] { EndOnLane(self, true); });
  }
}

// --- Handle groups ---

popup::HandleGroup* PopupController::CreateHandleGroup() {
  common::MutexLock lock(mutex_);
  if (shutting_down_ || refuse_groups_) return nullptr;
  // Group numbers are 1-based positions in groups_, which never shrinks, so no two groups share a
  // number.
  groups_.push_back(std::make_unique<PopupGroup>(*this, groups_.size() + 1));
  return groups_.back().get();
}

void PopupController::DestroyHandleGroup(popup::HandleGroup* group) {
  common::MutexLock lock(mutex_);
  const auto found = std::find_if(groups_.begin(), groups_.end(), [group](const auto& g) { return g.get() == group; });
  if (found == groups_.end() || (*found)->destroyed) {
    Fault(found == groups_.end() ? u"DestroyHandleGroup of an unknown group"
                                 : u"DestroyHandleGroup of a destroyed group");
    return;
  }
  (*found)->destroyed = true;
  // The members are taken out first, so the group lists nobody while its popups close.
  const std::vector<PopupRecord*> members = std::move((*found)->members);
  (*found)->members.clear();
  for (PopupRecord* member : members) {
    if (member->Visible()) CloseLocked(*member, u"its handle group was destroyed");
  }
  // Waits for callbacks on other threads for every former member, visible or not.
  WaitForCallbacksLocked(lock, members);
}

// --- Shutdown ---

void PopupController::Flush() { lane_->Flush(); }

std::vector<std::u16string> PopupController::Shutdown() {
  std::vector<popup::DialogController*> running_dialogs;
  {
    common::MutexLock lock(mutex_);
    // A second call returns nothing, so leaks are reported only once.
    if (shutting_down_) return {};
    shutting_down_ = true;
    for (const auto& [number, record] : records_) {
      if (!record->Visible()) continue;
      // A running modal dialog is not taken down here; it is closed after the lock is released.
      if (record->dialog != nullptr && record->modal_started) {
        running_dialogs.push_back(record->dialog);
      } else if (TakeDownLocked(*record, u"the agent shut down")) {
        // notify_product is false, so no handler hears OnEndNotification during shutdown and the
        // end is never deferred.
        lane_->Post([this, self = record] { EndOnLane(self, false); });
      }
    }
  }
  // Closing outside the lock lets dialog code call back into the controller.
  for (popup::DialogController* dialog : running_dialogs) dialog->Close();
  dialog_thread_->Stop();  // waits for the dialogs to return
  lane_->Stop();

  std::vector<std::u16string> leaks;
  common::MutexLock lock(mutex_);
  for (const auto& [number, record] : records_) {
    // Each record the product still references is reported with its count, for example "2
    // references not released".
    if (record->product_refs > 0) {
      leaks.push_back(u"popup controller: " + Describe(*record) + u" (type " + Decimal(record->type) + u"): " +
                      Decimal(record->product_refs) + (record->product_refs == 1 ? u" reference" : u" references") +
                      u" not released");
    }
  }
  for (const auto& group : groups_) {
    if (!group->destroyed) {
      leaks.push_back(u"popup controller: handle group #" + Decimal(static_cast<int64_t>(group->number)) +
                      u" was never destroyed");
    }
  }
  return leaks;
}

}  // namespace agent
