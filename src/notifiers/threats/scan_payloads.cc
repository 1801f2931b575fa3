/*
 * Turns the event payloads into plain structs. VerifiedRoot runs the flatbuffers verifier over the
 * whole span before GetRoot touches it, and each Read function returns nullopt for an empty or
 * unverifiable buffer. Otherwise it copies the fields out, so the result holds nothing that points
 * into the buffer. Names are copied as UTF-16 up to the first zero unit.
 */
#include "notifiers/threats/scan_payloads.h"

#include <algorithm>

#include "notifiers/threats/file_detection_generated.h"
#include "notifiers/threats/script_detection_generated.h"
#include "notifiers/threats/unwanted_application_generated.h"

namespace threats {
namespace {

// The code units up to the first 0, or all of them.
std::u16string TextUpToNul(const flatbuffers::Vector<uint16_t>* units) {
  // A missing vector gives an empty name, not a failure.
  if (units == nullptr) return {};
  // For example, the units {0x41, 0x42, 0, 0x43} give a two-unit text, and a vector with no 0 is
  // copied whole.
  const auto end = std::find(units->begin(), units->end(), uint16_t{0});
  std::u16string text;
  text.reserve(static_cast<size_t>(end - units->begin()));
  for (auto it = units->begin(); it != end; ++it) text.push_back(static_cast<char16_t>(*it));
  return text;
}

template <class Root>
const Root* VerifiedRoot(std::span<const uint8_t> payload) {
  // An empty span returns null before any verifier is built.
  if (payload.empty()) return nullptr;
  flatbuffers::Verifier verifier(payload.data(), payload.size());
  // Passing nullptr as the identifier means no file identifier is required in the buffer.
  if (!verifier.VerifyBuffer<Root>(nullptr)) return nullptr;
  return flatbuffers::GetRoot<Root>(payload.data());
}

}  // namespace

std::optional<ScriptDetection> ReadScriptDetection(std::span<const uint8_t> payload) {
  const auto* root = VerifiedRoot<payload::ScriptDetection>(payload);
  if (root == nullptr) return std::nullopt;
  // A verified buffer whose object table is absent still yields a value, with an empty name.
  return ScriptDetection{.name = root->object() != nullptr ? TextUpToNul(root->object()->name()) : u""};
}

std::optional<FileDetection> ReadFileDetection(std::span<const uint8_t> payload) {
  const auto* root = VerifiedRoot<payload::FileDetection>(payload);
  if (root == nullptr) return std::nullopt;
  return FileDetection{.process_stopped = root->process_stopped()};
}

std::optional<UnwantedApplication> ReadUnwantedApplication(std::span<const uint8_t> payload) {
  const auto* root = VerifiedRoot<payload::UnwantedApplication>(payload);
  if (root == nullptr) return std::nullopt;
  return UnwantedApplication{.name = root->application() != nullptr ? TextUpToNul(root->application()->name()) : u""};
}

}  // namespace threats
