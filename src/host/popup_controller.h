#pragma once
// The host's popup controller ("DialogQueue"): draws and queues toast popups and runs dialog popups.
// This module only calls it; every callback into the module comes on the controller's own threads,
// never inside a call the product makes.
//
// What a caller may rely on: a handler's callbacks for one popup come one at a time; its Release is
// the last call it receives. Once BeforeClose returns, no callback of that popup runs until
// AfterClose; once DestroyHandleGroup returns, no callback of the group's popups runs on another
// thread and only their end notifications and releases are still to come. Those three wait for
// callbacks in flight, so their caller holds no lock a popup callback takes. Show, Close and Release
// never wait.

#include <cstdint>

#include "host/guid.h"

namespace popup {

using PopupType = uint32_t;

// Icons a page can carry.
inline constexpr const char16_t* kIconCritical = u"qvui_icon_critical";
inline constexpr const char16_t* kIconWarn = u"qvui_icon_warn";
inline constexpr const char16_t* kIconInformative = u"qvui_icon_informative";
inline constexpr const char16_t* kIconSafe = u"qvui_icon_safe";
inline constexpr const char16_t* kIconVarrow = u"qvui_icon_varrow";

// Handle states the product tests for.
inline constexpr uint32_t kHandleStateVisible = 2;  // on screen, not yet answered
inline constexpr uint32_t kHandleStateClosed = 6;   // withdrawn, answered or discarded

// The value every show request passes to the controller.
inline constexpr uint32_t kShowDefault = 20;

// What a popup reports back. The controller owns a handler from the moment it is set on a page and
// ends it with Release once the popup is gone. Callbacks come on the controller's threads.
class EventHandler {
 public:
  virtual void Release() = 0;
  virtual int OnButtonClicked(uint32_t button) = 0;
  virtual int OnLinkClicked() = 0;
  virtual int OnCloseClicked() = 0;
  virtual int OnMouseEnter() = 0;
  virtual int OnMouseLeave() = 0;
  virtual void OnShow() = 0;
  virtual int OnExpired() = 0;
  // The popup has left the screen, however it went.
  virtual void OnEndNotification() = 0;
  virtual ~EventHandler() = default;
};

// A dialog popup: the controller calls DoModal on its dialog thread, which returns when the dialog
// closes. The controller owns it from the moment the handle is made and ends it with Release.
class DialogController {
 public:
  virtual void Release() = 0;
  virtual bool DoModal() = 0;
  // Asks the dialog to close; may come from any of the controller's threads.
  virtual void Close() = 0;
  virtual void OnExpired() = 0;
  virtual bool Reserved4() { return false; }
  virtual void Reserved5() {}
  virtual ~DialogController() = default;
};

// One page (layout) of a popup. Every setter answers the page so that calls chain.
class PageBuilder {
 public:
  virtual uint32_t Reserved0() = 0;
  virtual uint32_t Reserved1() = 0;
  virtual PageBuilder& SetEventHandler(EventHandler* handler) = 0;
  // The compact and the details layout this page belongs to.
  virtual PageBuilder& SetTypePair(PopupType compact, PopupType details) = 0;
  virtual PageBuilder& SetTitle(const char16_t* title) = 0;
  virtual PageBuilder& SetText(const char16_t* text) = 0;
  virtual PageBuilder& SetIcon(const char16_t* icon) = 0;
  // An extra line under the title (a blocked address, a drive's name).
  virtual PageBuilder& SetCaption(const char16_t* caption) = 0;
  virtual uint32_t Reserved8() = 0;
  // `button` is 1 or 2; OnButtonClicked receives it.
  virtual PageBuilder& AddButton(uint32_t button, const char16_t* caption, uint32_t is_default) = 0;
  virtual PageBuilder& SetLinkCaption(const char16_t* caption) = 0;
  // Seconds until the popup expires unanswered.
  virtual PageBuilder& SetTimeout(uint32_t seconds) = 0;

 protected:
  ~PageBuilder() = default;
};

// A popup, reference counted through the controller (AddRef/Release).
class Handle {
 public:
  // The page of `type` within this popup; made on first use.
  virtual PageBuilder& Page(PopupType type) = 0;
  virtual uint32_t State() = 0;
  virtual void Close() = 0;
  // Seconds a dialog popup stays before it expires unanswered.
  virtual void SetDisplayTime(uint32_t seconds) = 0;

 protected:
  ~Handle() = default;
};

// Popups of one owner; destroying the group closes those still on screen.
class HandleGroup {
 public:
  virtual void Remove(Handle* handle) = 0;
  virtual void Add(Handle* handle) = 0;

 protected:
  ~HandleGroup() = default;
};

class PopupController {
 public:
  static constexpr qv::Guid iid = qv::Guid::Parse("{42F4A4DA-8EBC-B635-AB4F-EB614BD26725}");

  virtual PopupType RegisterPopupType() = 0;
  virtual void UnregisterPopupType(PopupType type) = 0;
  // A dialog popup for `dialog`; null when refused (the caller still owns `dialog` then).
  virtual Handle* MakeDialogUnique(PopupType type, DialogController* dialog) = 0;
  // A new popup of `type` holding one reference for the caller; null when refused.
  virtual Handle* MakeUnique(PopupType type) = 0;
  virtual void AddRef(Handle* handle) = 0;
  virtual void Release(Handle* handle) = 0;
  virtual HandleGroup* CreateHandleGroup() = 0;
  virtual void DestroyHandleGroup(HandleGroup* group) = 0;
  virtual void Show(Handle* handle, uint32_t value) = 0;
  // Around a close the product performs itself: no callback of the popup runs in between.
  virtual void BeforeClose(Handle* handle) = 0;
  virtual void AfterClose(Handle* handle) = 0;
  virtual void Close(Handle* handle) = 0;

 protected:
  ~PopupController() = default;
};

}  // namespace popup
