/*
 * A popup controller for benchmarks that shows nothing. It hands out heap-allocated handles and
 * groups and keeps live_handles_ and live_groups_ counts of those not yet freed. Each handle
 * starts with one reference, and AddRef and Release count up and down from there. Its pages keep
 * only their type and event handler. Show only marks the handle visible and then calls the
 * optional on_show hook.
 */
#include "support/null_popup_controller.h"

#include <array>

namespace bench {
namespace {

// Ignores every page setting but the handler, which it owns until the popup is freed.
class NullPage final : public popup::PageBuilder {
 public:
  // Releasing here means a handler given to a page is released when its handle is deleted, since
  // the pages are members of the handle.
  ~NullPage() {
    if (handler_ != nullptr) handler_->Release();
  }
  uint32_t Reserved0() override { return 0; }
  uint32_t Reserved1() override { return 0; }
  // The page keeps the caller's reference without adding one; a different handler releases the one
  // held before.
  PageBuilder& SetEventHandler(popup::EventHandler* handler) override {
    if (handler_ != nullptr && handler_ != handler) handler_->Release();
    handler_ = handler;
    return *this;
  }
  PageBuilder& SetTypePair(popup::PopupType, popup::PopupType) override { return *this; }
  PageBuilder& SetTitle(const char16_t*) override { return *this; }
  PageBuilder& SetText(const char16_t*) override { return *this; }
  PageBuilder& SetIcon(const char16_t*) override { return *this; }
  PageBuilder& SetCaption(const char16_t*) override { return *this; }
  uint32_t Reserved8() override { return 0; }
  PageBuilder& AddButton(uint32_t, const char16_t*, uint32_t) override { return *this; }
  PageBuilder& SetLinkCaption(const char16_t*) override { return *this; }
  PageBuilder& SetTimeout(uint32_t) override { return *this; }

  popup::PopupType type = 0;

 private:
  popup::EventHandler* handler_ = nullptr;
};

// Up to four pages; a fifth type reuses the last page (no popup of the product has more than two).
class NullHandle final : public popup::Handle {
 public:
  // A type already seen gets its own page back; a new type takes the next free page. Once all four
  // pages are used, the last one is retyped, so types A to E leave pages_[3] answering E instead
  // of D.
  popup::PageBuilder& Page(popup::PopupType type) override {
    for (size_t i = 0; i < used_; ++i) {
      if (pages_[i].type == type) return pages_[i];
    }
    NullPage& page = pages_[used_ < pages_.size() ? used_++ : pages_.size() - 1];
    page.type = type;
    return page;
  }
  uint32_t State() override { return state.load(); }
  void Close() override { state.store(popup::kHandleStateClosed); }
  void SetDisplayTime(uint32_t) override {}

  // The one reference belongs to whoever called MakeUnique.
  std::atomic<uint32_t> references{1};
  std::atomic<uint32_t> state{1};

 private:
  std::array<NullPage, 4> pages_;
  size_t used_ = 0;
};

class NullGroup final : public popup::HandleGroup {
 public:
  void Remove(popup::Handle*) override {}
  void Add(popup::Handle*) override {}
};

}  // namespace

popup::Handle* NullPopupController::MakeUnique(popup::PopupType) {
  live_handles_.fetch_add(1);
  return new NullHandle();
}

void NullPopupController::AddRef(popup::Handle* handle) { static_cast<NullHandle*>(handle)->references.fetch_add(1); }

// fetch_sub returns the count before the decrement, so only the call that takes it from 1 to 0
// deletes the handle; after one AddRef, two Releases are needed.
void NullPopupController::Release(popup::Handle* handle) {
  if (static_cast<NullHandle*>(handle)->references.fetch_sub(1) != 1) return;
  delete static_cast<NullHandle*>(handle);
  live_handles_.fetch_sub(1);
}

popup::HandleGroup* NullPopupController::CreateHandleGroup() {
  live_groups_.fetch_add(1);
  return new NullGroup();
}

void NullPopupController::DestroyHandleGroup(popup::HandleGroup* group) {
  delete static_cast<NullGroup*>(group);
  live_groups_.fetch_sub(1);
}

// on_show runs on the calling thread after the state is already visible, so the hook sees the
// handle as shown.
void NullPopupController::Show(popup::Handle* handle, uint32_t) {
  static_cast<NullHandle*>(handle)->state.store(popup::kHandleStateVisible);
  if (on_show) on_show(handle);
}

void NullPopupController::Close(popup::Handle* handle) { static_cast<NullHandle*>(handle)->Close(); }

}  // namespace bench
