/*
 * Fills and shows one popup from its table description. BuildAndShow asks the hub's controller for
 * a handle and fills each page through a ResolvedTexts cache that loads and composes each distinct
 * text once. It then sets the display time, joins the target's group before or after the show as
 * the table asks, and shows the popup either directly or through the hub. Every text is capped at
 * kMaxTextLength, and each cut is logged.
 */
#include "common/popup_building.h"

#include <array>
#include <exception>
#include <string>
#include <utility>

#include "common/logging.h"
#include "common/text_utils.h"
#include "common/wformat.h"

namespace popup {
namespace {

// An index past the supplied values gives an empty view, so a table that names a value the caller
// did not pass shows nothing in its place.
std::u16string_view ValueAt(std::span<const std::u16string_view> values, uint8_t index) {
  return index < values.size() ? values[index] : std::u16string_view();
}

std::u16string Compose(INotificationsInternal& hub, const Text& text, std::span<const std::u16string_view> values,
                       bool* cut) {
  const std::u16string_view value = ValueAt(values, text.value());
  switch (text.kind()) {
    case Text::Kind::kNone: return {};
    case Text::Kind::kString: return hub.LoadString(text.id());
    case Text::Kind::kStringWithValue:
      // Every occurrence of the text's token is replaced by the value, bounded by kMaxTextLength;
      // *cut is set when it stopped short.
      return common::ReplaceAll(hub.LoadString(text.id()), text.token(), value, kMaxTextLength, cut);
    case Text::Kind::kFormattedString: return common::FormatWideArgs(hub.LoadString(text.id()), value);
    case Text::Kind::kValue: return std::u16string(value);
  }
  return {};
}

// The text as the page shows it, no longer than kMaxTextLength.
std::u16string Resolve(const Target& target, const Text& text, std::span<const std::u16string_view> values) {
  bool cut = false;
  std::u16string resolved = Compose(target.hub, text, values, &cut);
  // The limit applies to whatever Compose answered, a plain string or a bare value included; a
  // 40000-character value keeps its first 32768.
  if (resolved.size() > kMaxTextLength) {
    resolved.resize(kMaxTextLength);
    cut = true;
  }
  if (cut) {
    // A bare value came with the event rather than from a string, so this warning names no string
    // id.
    if (text.kind() == Text::Kind::kValue) {
      logging::Printf(logging::kLevelWarning, target.function, u"A value was cut to %u characters",
                      static_cast<uint32_t>(kMaxTextLength));
    } else {
      logging::Printf(logging::kLevelWarning, target.function, u"The text of string %u was cut to %u characters",
                      text.id(), static_cast<uint32_t>(kMaxTextLength));
    }
  }
  return resolved;
}

bool SameText(const Text& a, const Text& b) {
  return a.kind() == b.kind() && a.id() == b.id() && a.value() == b.value() && a.token() == b.token();
}

// The texts of one popup, each resolved once: its pages repeat titles and link captions.
class ResolvedTexts {
 public:
  ResolvedTexts(const Target& target, std::span<const std::u16string_view> values)
      : target_(target), values_(values) {}

  // Valid until the next call.
  const std::u16string& operator()(const Text& text) {
    for (size_t i = 0; i < count_; ++i) {
      if (SameText(texts_[i].first, text)) return texts_[i].second;
    }
    // With all eight slots taken, the text is resolved again into spare_ on each call, which is
    // why a reference lasts only until the next call.
    if (count_ == texts_.size()) return spare_ = Resolve(target_, text, values_);
    texts_[count_] = {text, Resolve(target_, text, values_)};
    return texts_[count_++].second;
  }

 private:
  const Target& target_;
  std::span<const std::u16string_view> values_;
  std::array<std::pair<Text, std::u16string>, 8> texts_;
  size_t count_ = 0;
  std::u16string spare_;  // a text past the eighth
};

void Fill(const Target& target, Handle& handle, const Page& page, ResolvedTexts& text,
          const HandlerMaker& make_handler) {
  PageBuilder& builder = handle.Page(target.types[page.type]);
  if (page.handler) {
    // When make_handler answers null, the page gets no handler.
    if (EventHandler* handler = make_handler(page)) builder.SetEventHandler(handler);
  }
  if (page.title) builder.SetTitle(text(page.title).c_str());
  if (page.text) builder.SetText(text(page.text).c_str());
  if (page.caption) builder.SetCaption(text(page.caption).c_str());
  if (page.icon != nullptr) builder.SetIcon(page.icon);
  for (const TypePair& pair : page.pairs) builder.SetTypePair(target.types[pair.compact], target.types[pair.details]);
  for (const Button& button : page.buttons) {
    builder.AddButton(button.number, text(button.caption).c_str(), button.is_default ? 1 : 0);
  }
  if (page.link) builder.SetLinkCaption(text(page.link).c_str());
  if (page.timeout) builder.SetTimeout(*page.timeout);
}

uint32_t ShowMode(Route route) {
  switch (route) {
    case Route::kPostponeWhileBusy: return kShowPostponeWhileBusy;
    case Route::kDiscardWhileBusy: return kShowDiscardWhileBusy;
    // Any route other than the postponing and discarding ones maps to kShowForce; BuildAndShow
    // shows kDirect itself and does not ask this.
    default: return kShowForce;
  }
}

}  // namespace

bool group_holder::create(PopupController* controller) {
  // Any group held before is destroyed first, so a second create does not leave the first one
  // behind.
  reset();
  group_ = controller->CreateHandleGroup();
  // The controller is kept only together with a group, so reset has nothing to give back after a
  // failed create.
  if (group_ != nullptr) controller_ = controller;
  return group_ != nullptr;
}

void group_holder::reset() {
  if (group_ != nullptr) controller_->DestroyHandleGroup(group_);
  group_ = nullptr;
  controller_ = nullptr;
}

Shown BuildAndShow(const Target& target, const Popup& popup, std::initializer_list<std::u16string_view> values,
                   const HandlerMaker& make_handler) {
  PopupController* controller = target.hub.GetPopupController();
  // The outcome starts as kRefused, and that is the answer when MakeUnique gives no handle.
  Shown shown{Outcome::kRefused, handle_holder::adopt(controller, controller->MakeUnique(target.types[popup.type]))};
  if (!shown.handle) return shown;
  ResolvedTexts texts(target, std::span<const std::u16string_view>(values.begin(), values.size()));
  for (const Page& page : popup.pages) {
    // Each page is filled under its own try: a throw skips only the remaining setters of that
    // page, and the other pages and the show go ahead.
    try {
      Fill(target, *shown.handle.get(), page, texts, make_handler);
    } catch (const std::exception& e) {
      logging::Printf(logging::kLevelWarning, target.function, u"%S", e.what());
    }
  }
  if (popup.display_time) shown.handle->SetDisplayTime(*popup.display_time);
  const auto join_group = [&] {
    if (target.group != nullptr) target.group->Add(shown.handle.get());
  };
  if (popup.group_join == GroupJoin::kBeforeShow) join_group();
  if (popup.route == Route::kDirect) {
    controller->Show(shown.handle.get(), popup.show_value);
    shown.outcome = Outcome::kShown;
  } else {
    // The hub's result converts directly, because Outcome's first three enumerators equal the
    // ShowResult values.
    shown.outcome = static_cast<Outcome>(target.hub.ShowNotification(shown.handle.get(), ShowMode(popup.route)));
  }
  if (popup.group_join == GroupJoin::kAfterShow) join_group();
  return shown;
}

}  // namespace popup
