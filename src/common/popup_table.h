#pragma once
// A popup described as data: its pages (the layouts of one handle), what each page shows and how the
// popup reaches the screen. A notifier's popups are constant tables of these, filled with the event's
// values when one is shown (popup::BuildAndShow):
//
//   constexpr popup::Popup kItemPopup{
//       .type = kItemShort,
//       .pages = {{.type = kItemShort, .handler = 34, .title = Text::String(155),
//                  .text = Text::StringWithValue(156), .icon = popup::kIconCritical,
//                  .pairs = {{kItemShort, kItemDetails}}, .link = Text::String(163), .timeout = 30},
//                 ...},
//       .route = Route::kPostponeWhileBusy};
//
// Popup types are named by their index among the notifier's registered types.

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <type_traits>

#include "host/popup_controller.h"

namespace popup {

// The index of a popup type among the types a notifier registered.
using TypeIndex = uint8_t;

// A short list of constant size, written as a braced list in a table.
template <class T, size_t N>
class List {
 public:
  constexpr List() = default;
  // More than N entries do not compile in a constant table (and are left out elsewhere).
  constexpr List(std::initializer_list<T> items) {
    if (std::is_constant_evaluated() && items.size() > N) throw "too many entries for this list";
    for (const T& item : items) {
      if (size_ < N) items_[size_++] = item;
    }
  }
  constexpr const T* begin() const { return items_.data(); }
  constexpr const T* end() const { return items_.data() + size_; }
  constexpr size_t size() const { return size_; }
  constexpr bool empty() const { return size_ == 0; }

 private:
  std::array<T, N> items_{};
  size_t size_ = 0;
};

// A text of a page. A popup is shown with a few values (an item name, a payload's title); a text is a
// product string as loaded, a product string with one of the values put in, or a value itself.
class Text {
 public:
  enum class Kind : uint8_t { kNone, kString, kStringWithValue, kFormattedString, kValue };

  // Not set on the page.
  constexpr Text() = default;
  // Product string `id` as loaded.
  static constexpr Text String(uint32_t id) { return Text(Kind::kString, id, 0, nullptr); }
  // Product string `id` with every `token` replaced by value `value` (text put in is not searched again).
  static constexpr Text StringWithValue(uint32_t id, uint8_t value = 0, const char16_t* token = u"{0}") {
    return Text(Kind::kStringWithValue, id, value, token);
  }
  // Product string `id` used as a printf-style format with value `value` as its one argument.
  static constexpr Text FormattedString(uint32_t id, uint8_t value = 0) {
    return Text(Kind::kFormattedString, id, value, nullptr);
  }
  // Value `value` itself.
  static constexpr Text Value(uint8_t value = 0) { return Text(Kind::kValue, 0, value, nullptr); }

  constexpr Kind kind() const { return kind_; }
  constexpr uint32_t id() const { return id_; }
  constexpr uint8_t value() const { return value_; }
  constexpr const char16_t* token() const { return token_; }
  constexpr explicit operator bool() const { return kind_ != Kind::kNone; }

 private:
  constexpr Text(Kind kind, uint32_t id, uint8_t value, const char16_t* token)
      : kind_(kind), value_(value), id_(id), token_(token) {}

  Kind kind_ = Kind::kNone;
  uint8_t value_ = 0;
  uint32_t id_ = 0;
  const char16_t* token_ = nullptr;
};

struct TypePair {
  TypeIndex compact = 0;
  TypeIndex details = 0;
};

struct Button {
  uint32_t number = 0;  // what OnButtonClicked receives
  Text caption;
  bool is_default = false;
};

// One page (layout) of a popup. Its calls are made in this order, each only when set: event handler,
// title, text, caption, icon, type pairs, buttons, link caption, time-out.
struct Page {
  TypeIndex type = 0;
  // The popup code of the handler the page carries (the notifier makes it); none: no handler.
  std::optional<uint32_t> handler;
  Text title;
  Text text;
  Text caption;  // the extra line under the title
  const char16_t* icon = nullptr;
  List<TypePair, 2> pairs;
  List<Button, 3> buttons;
  Text link;
  std::optional<uint32_t> timeout;  // seconds until it expires unanswered
};

// How a built popup reaches the screen.
enum class Route : uint8_t {
  kPostponeWhileBusy,  // the hub's gate: held back while the user must not be disturbed
  kDiscardWhileBusy,   // the hub's gate: closed while the user must not be disturbed
  kForce,              // the hub's gate: shown anyway
  kDirect,             // the controller's show, bypassing the hub's gate
};

// When the handle joins the notifier's handle group: before it is shown (as most notifiers do) or
// after.
enum class GroupJoin : uint8_t { kBeforeShow, kAfterShow };

// The most pages (layouts) one popup has.
inline constexpr size_t kMaxPages = 3;

struct Popup {
  TypeIndex type = 0;  // the type the handle is made of
  List<Page, kMaxPages> pages;
  Route route = Route::kPostponeWhileBusy;
  uint32_t show_value = kShowDefault;    // what the controller's show receives on the direct route
  std::optional<uint32_t> display_time;  // seconds, set on the handle
  GroupJoin group_join = GroupJoin::kBeforeShow;
};

// Calls `visit` with every text a popup's pages set (titles, texts, captions, button captions, links).
template <class Visit>
constexpr void ForEachText(const Popup& popup, Visit&& visit) {
  for (const Page& page : popup.pages) {
    for (const Text* text : {&page.title, &page.text, &page.caption, &page.link}) {
      if (*text) visit(*text);
    }
    for (const Button& button : page.buttons) {
      if (button.caption) visit(button.caption);
    }
  }
}

}  // namespace popup
