/*
 * Implements what the product touches through a handle: page builders, the handle's own calls, the
 * record's page lookup and snapshot, and the handle groups. Every setter and handle call takes the
 * controller's mutex, so a concurrent Popups() snapshot never sees half an update. Pages are found
 * or made per type through PageLocked, and View copies them out with has_handler filled in.
 */
#include "agent/popup_record.h"

#include <algorithm>

#include "agent/text.h"
#include "host/errors.h"

namespace agent {

PopupPage::PopupPage(PopupController& controller, PopupRecord& record, popup::PopupType type)
    : controller_(controller), record_(record) {
  view.type = type;
}

// The call text is built before the lock is taken. The entry is then appended and the field
// updated under one lock, so `calls` and the field always agree. Returning *this lets the product
// chain setters.
template <class Update>
popup::PageBuilder& PopupPage::Record(std::u16string call, Update update) {
  common::MutexLock lock(controller_.mutex_);
  view.calls.push_back(std::move(call));
  update();
  return *this;
}

// Reserved slots answer kNotSupported and leave no entry in `calls`.
uint32_t PopupPage::Reserved0() { return winerr::kNotSupported; }
uint32_t PopupPage::Reserved1() { return winerr::kNotSupported; }
uint32_t PopupPage::Reserved8() { return winerr::kNotSupported; }

// Not routed through Record, so it adds no entry to `calls`. The controller's SetHandler takes the
// lock itself, which is why it is not called under it here.
popup::PageBuilder& PopupPage::SetEventHandler(popup::EventHandler* new_handler) {
  controller_.SetHandler(record_, view.type, new_handler);
  return *this;
}

popup::PageBuilder& PopupPage::SetTypePair(popup::PopupType compact, popup::PopupType details) {
  return Record(u"SetTypePair(" + Decimal(compact) + u", " + Decimal(details) + u")", [&] {
    view.compact = compact;
    view.details = details;
  });
}

popup::PageBuilder& PopupPage::SetTitle(const char16_t* title) {
  return Record(u"SetTitle(" + Quoted(title) + u")", [&] { view.title = TextOf(title); });
}

popup::PageBuilder& PopupPage::SetText(const char16_t* text) {
  return Record(u"SetText(" + Quoted(text) + u")", [&] { view.text = TextOf(text); });
}

popup::PageBuilder& PopupPage::SetIcon(const char16_t* icon) {
  return Record(u"SetIcon(" + Quoted(icon) + u")", [&] { view.icon = TextOf(icon); });
}

popup::PageBuilder& PopupPage::SetCaption(const char16_t* caption) {
  return Record(u"SetCaption(" + Quoted(caption) + u")", [&] { view.caption = TextOf(caption); });
}

// Any nonzero is_default counts as default (2 gives true). A repeated button number is appended
// again.
popup::PageBuilder& PopupPage::AddButton(uint32_t button, const char16_t* caption, uint32_t is_default) {
  return Record(u"AddButton(" + Decimal(button) + u", " + Quoted(caption) + u", " + Decimal(is_default) + u")", [&] {
    view.buttons.push_back({button, TextOf(caption), is_default != 0});
  });
}

popup::PageBuilder& PopupPage::SetLinkCaption(const char16_t* caption) {
  return Record(u"SetLinkCaption(" + Quoted(caption) + u")", [&] { view.link_caption = TextOf(caption); });
}

// A later call overwrites the earlier one. Zero is kept as a set value, unlike a page that never
// called this.
popup::PageBuilder& PopupPage::SetTimeout(uint32_t seconds) {
  return Record(u"SetTimeout(" + Decimal(seconds) + u")", [&] { view.timeout_s = seconds; });
}

// Pages are held by unique_ptr, so the reference returned stays valid when later pages are added.
popup::PageBuilder& PopupHandleImpl::Page(popup::PopupType type) {
  common::MutexLock lock(controller_.mutex_);
  return record_.PageLocked(controller_, type);
}

uint32_t PopupHandleImpl::State() {
  common::MutexLock lock(controller_.mutex_);
  return record_.state;
}

void PopupHandleImpl::Close() { controller_.Close(this); }

// A later call overwrites the earlier one. It is not listed among the page calls.
void PopupHandleImpl::SetDisplayTime(uint32_t seconds) {
  common::MutexLock lock(controller_.mutex_);
  record_.display_time_s = seconds;
}

// The caller holds the mutex. Lookup is a linear scan by type, and the first use of a type appends
// a page, which keeps pages in order of first use.
PopupPage& PopupRecord::PageLocked(PopupController& controller, popup::PopupType page_type) {
  for (auto& page : pages) {
    if (page->view.type == page_type) return *page;
  }
  pages.push_back(std::make_unique<PopupPage>(controller, *this, page_type));
  return *pages.back();
}

PopupPage* PopupRecord::OwnPage() const {
  for (const auto& page : pages) {
    if (page->view.type == type) return page.get();
  }
  return nullptr;
}

// A handler shared by several pages is listed once, in order of first appearance: pages with h1,
// h1, h2 give [h1, h2].
std::vector<popup::EventHandler*> PopupRecord::DistinctHandlers() const {
  std::vector<popup::EventHandler*> handlers;
  for (const auto& page : pages) {
    if (page->handler != nullptr && std::find(handlers.begin(), handlers.end(), page->handler) == handlers.end()) {
      handlers.push_back(page->handler);
    }
  }
  return handlers;
}

// has_handler is filled here because the setters never maintain it. `references` counts only the
// product's references.
PopupView PopupRecord::View() const {
  PopupView out;
  out.number = number;
  out.shown_index = shown_index;
  out.type = type;
  out.dialog = dialog != nullptr;
  out.state = state;
  out.references = product_refs;
  out.on_screen = on_screen;
  out.mouse_over = mouse_over;
  out.display_time_s = display_time_s;
  out.closed_reason = closed_reason;
  for (const auto& page : pages) {
    out.pages.push_back(page->view);
    out.pages.back().has_handler = page->handler != nullptr;
  }
  return out;
}

const PopupPageView* PopupView::OwnPage() const {
  for (const auto& page : pages) {
    if (page.type == type) return &page;
  }
  return nullptr;
}

// Removing a handle that is not a member leaves `members` unchanged.
void PopupGroup::Remove(popup::Handle* handle) {
  common::MutexLock lock(controller_.mutex_);
  PopupRecord* record = controller_.FindLocked(handle, u"HandleGroup::Remove");
  members.erase(std::remove(members.begin(), members.end(), record), members.end());
}

// A handle already in the group is not added twice. The lock is released before Fault is called.
void PopupGroup::Add(popup::Handle* handle) {
  common::MutexLock lock(controller_.mutex_);
  PopupRecord* record = controller_.FindLocked(handle, u"HandleGroup::Add");
  if (record == nullptr) return;
  if (destroyed) {
    lock.Unlock();
    controller_.Fault(u"HandleGroup::Add on destroyed handle group #" + Decimal(static_cast<int64_t>(number)));
    return;
  }
  if (std::find(members.begin(), members.end(), record) == members.end()) members.push_back(record);
}

}  // namespace agent
