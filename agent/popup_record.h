#pragma once
// Private to the popup controller: one popup as the controller keeps it (its handle, pages and
// screen state) and the handle groups. Every field is guarded by the controller's mutex (the analysis
// cannot name another object's lock, so the fields here are not annotated). A record is shared with
// the tasks that refer to it, so that it outlives the controller's forgetting it.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "agent/popup_controller.h"
#include "agent/scheduler.h"

namespace agent {

struct PopupRecord;

// One page of a popup; the setters record each call and update the page under the controller's lock.
class PopupPage final : public popup::PageBuilder {
 public:
  PopupPage(PopupController& controller, PopupRecord& record, popup::PopupType type);
  ~PopupPage() = default;

  uint32_t Reserved0() override;
  uint32_t Reserved1() override;
  PageBuilder& SetEventHandler(popup::EventHandler* handler) override;
  PageBuilder& SetTypePair(popup::PopupType compact, popup::PopupType details) override;
  PageBuilder& SetTitle(const char16_t* title) override;
  PageBuilder& SetText(const char16_t* text) override;
  PageBuilder& SetIcon(const char16_t* icon) override;
  PageBuilder& SetCaption(const char16_t* caption) override;
  uint32_t Reserved8() override;
  PageBuilder& AddButton(uint32_t button, const char16_t* caption, uint32_t is_default) override;
  PageBuilder& SetLinkCaption(const char16_t* caption) override;
  PageBuilder& SetTimeout(uint32_t seconds) override;

  PopupPageView view;                      // what the page shows
  popup::EventHandler* handler = nullptr;  // owned by the controller

 private:
  template <class Update>
  PageBuilder& Record(std::u16string call, Update update);

  PopupController& controller_;
  PopupRecord& record_;
};

class PopupHandleImpl final : public popup::Handle {
 public:
  PopupHandleImpl(PopupController& controller, PopupRecord& record) : controller_(controller), record_(record) {}
  ~PopupHandleImpl() = default;

  popup::PageBuilder& Page(popup::PopupType type) override;
  uint32_t State() override;
  void Close() override;
  void SetDisplayTime(uint32_t seconds) override;

 private:
  PopupController& controller_;
  PopupRecord& record_;
};

struct PopupRecord : std::enable_shared_from_this<PopupRecord> {
  PopupRecord(PopupController& controller, size_t number, popup::PopupType type, popup::DialogController* dialog)
      : handle(controller, *this), number(number), type(type), dialog(dialog) {}

  PopupPage& PageLocked(PopupController& controller, popup::PopupType page_type);
  // The page of the handle's own type, or null.
  PopupPage* OwnPage() const;
  // Handlers set on its pages, each once.
  std::vector<popup::EventHandler*> DistinctHandlers() const;
  bool Visible() const { return state == popup::kHandleStateVisible; }
  // Off screen, released by the product, its handlers and dialog given back: nothing refers to it.
  bool Over() const {
    return !on_screen && product_refs == 0 && handlers_released && (dialog == nullptr || dialog_released) &&
           callback_on == std::thread::id();
  }
  PopupView View() const;

  PopupHandleImpl handle;
  const size_t number;
  const popup::PopupType type;
  popup::DialogController* const dialog;  // owned by the controller; null for toasts
  std::vector<std::unique_ptr<PopupPage>> pages;

  uint32_t state = kHandleStateCreated;
  uint32_t product_refs = 1;
  bool on_screen = false;  // the controller holds its own reference while set
  bool mouse_over = false;
  std::optional<size_t> shown_index;
  std::optional<uint32_t> display_time_s;
  std::u16string closed_reason;
  int64_t made_at_ms = 0;

  TaskId expiry = 0;
  uint64_t expiry_generation = 0;

  bool closing = false;         // between the product's BeforeClose and AfterClose
  bool end_deferred = false;    // the end notification waits for AfterClose
  std::thread::id callback_on;  // the thread running one of its callbacks

  bool modal_started = false;
  bool modal_returned = false;
  bool handlers_released = false;
  bool dialog_released = false;
  bool over = false;  // counted among the popups that are over
};

class PopupGroup final : public popup::HandleGroup {
 public:
  PopupGroup(PopupController& controller, size_t number) : number(number), controller_(controller) {}
  ~PopupGroup() = default;

  void Remove(popup::Handle* handle) override;
  void Add(popup::Handle* handle) override;

  const size_t number;
  std::vector<PopupRecord*> members;
  bool destroyed = false;

 private:
  PopupController& controller_;
};

}  // namespace agent
