#pragma once
// "qvwfagplg": the Wi-Fi agent. It judges every network the computer joins and hands its callbacks a
// shared object about it (WifiPopupData) whose network record says what the agent found; the
// notifier writes the user's answers into the record and sets the object's event once the popup has
// ended, and the agent reads the answers then.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "host/guid.h"
#include "platform/event.h"

inline constexpr const char16_t* kWifiAgentPluginName = u"qvwfagplg";

// What the first operation of a WifiPopupData receives from the holder of its last reference.
inline constexpr uint32_t kWifiDataDelete = 1;

// An object of the Wi-Fi agent about one network, shared by counted references (WifiDataPtr). Its
// layout is the agent's, one pointer-sized slot each: the table of operations, the count (32 bits,
// then padding), a reserved slot, the network record, the end event. Whoever holds a reference may
// read it from any thread; only the count changes while it is shared.
class WifiPopupData {
 public:
  // The agent's deleting destructor, called with kWifiDataDelete by the holder that takes the count
  // to zero.
  virtual void Delete(uint32_t flags) = 0;

  std::atomic<uint32_t> references{0};
  void* reserved = nullptr;
  // The network record (wifi_record below), the agent's memory; null when the agent has no data.
  uint8_t* record = nullptr;
  // Set by the notifier once the popup about the network has ended; may be null.
  platform::EventHandle popup_ended = nullptr;

 protected:
  WifiPopupData() = default;
  ~WifiPopupData() = default;
};

// A counted reference to an object of the Wi-Fi agent (WifiPopupData): making one from a pointer or
// copying one adds one to the object's count, dropping one takes one away, and the holder that takes
// the count to zero calls the object's first operation with kWifiDataDelete. The count is atomic:
// references to one object may be copied and dropped on any threads at once.
template <class T>
class WifiDataPtr {
 public:
  WifiDataPtr() = default;
  explicit WifiDataPtr(T* data) : data_(data) { AddReference(); }
  WifiDataPtr(const WifiDataPtr& other) : data_(other.data_) { AddReference(); }
  WifiDataPtr(WifiDataPtr&& other) noexcept : data_(std::exchange(other.data_, nullptr)) {}
  WifiDataPtr& operator=(const WifiDataPtr& other) {
    WifiDataPtr(other).swap(*this);
    return *this;
  }
  WifiDataPtr& operator=(WifiDataPtr&& other) noexcept {
    WifiDataPtr(std::move(other)).swap(*this);
    return *this;
  }
  ~WifiDataPtr() { reset(); }

  // Drops the reference, if one is held.
  void reset() {
    if (T* data = std::exchange(data_, nullptr)) {
      // The holder that drops the last reference must see every write the others made before theirs.
      if (data->references.fetch_sub(1, std::memory_order_acq_rel) == 1) data->Delete(kWifiDataDelete);
    }
  }
  void swap(WifiDataPtr& other) noexcept { std::swap(data_, other.data_); }

  T* get() const { return data_; }
  T* operator->() const { return data_; }
  explicit operator bool() const { return data_ != nullptr; }

 private:
  void AddReference() {
    if (data_ != nullptr) data_->references.fetch_add(1, std::memory_order_relaxed);
  }

  T* data_ = nullptr;
};

// The network record: the agent's layout, as offsets from the record's start. Its wide strings are
// the agent's standard library's (64-bit MSVC std::wstring, 32 bytes): 16 bytes holding the UTF-16
// units themselves while the capacity is below 8 (inline), else a pointer to them; then the size and
// the capacity in units, 8 bytes each. The notifier writes the three answers only.
namespace wifi_record {

inline constexpr size_t kNetworkName = 8;     // wide string: the network's name, shown to the user
inline constexpr size_t kSecurityType = 72;   // wide string: "open", "WEP", "WPA2PSK", ...
inline constexpr size_t kUnsafeReason = 136;  // 32-bit: 0 or 1 for the two kinds of risk; else safe
inline constexpr size_t kHome = 140;          // byte, 1: a home network
inline constexpr size_t kOffice = 141;        // byte, 1: an office network
inline constexpr size_t kUnsafe = 142;        // byte, 1: unsafe
inline constexpr size_t kHomeAnswer = 144;    // 32-bit, written: an answer below
inline constexpr size_t kOfficeAnswer = 148;  // 32-bit, written: an answer below
inline constexpr size_t kUnsafeAnswer = 152;  // 32-bit, written: kUnsafeAnswered
inline constexpr size_t kSize = 156;          // the bytes the notifier touches

inline constexpr size_t kStringBytes = 32;
inline constexpr size_t kStringSize = 16;      // offset of the size within a wide string
inline constexpr size_t kStringCapacity = 24;  // offset of the capacity
inline constexpr uint64_t kInlineCapacity = 7;

// The home and office answers.
inline constexpr uint32_t kAnswerFirstButton = 1;
inline constexpr uint32_t kAnswerSecondButton = 2;
inline constexpr uint32_t kAnswerClosed = 3;
// The unsafe answer once the user has answered an unsafe popup (0 before).
inline constexpr uint32_t kUnsafeAnswered = 2;

}  // namespace wifi_record

// Called with the agent's object about a network and the context given at registration. The
// reference is the callee's for the call and is dropped when the call returns; a callee that needs
// the object longer keeps a copy.
using WifiEventCallback = void (*)(WifiDataPtr<WifiPopupData> data, void* context);

// Callbacks come on the agent's threads, several at once. The pair (callback, context) identifies a
// registration. Once UnregisterCallback returns, no call of that registration runs on another thread
// or will start (one that unregisters from its own call is not waited for); objects the callee kept
// stay valid until it drops them.
class IWifiAgentPlugin {
 public:
  static constexpr qv::Guid iid = qv::Guid::Parse("{49A8D3E2-D219-B998-CC4B-765F56C6D484}");

  // Slots 0 to 4 and 7, 8 belong to the agent's other clients.
  virtual uint32_t Reserved0() = 0;
  virtual uint32_t Reserved1() = 0;
  virtual uint32_t Reserved2() = 0;
  virtual uint32_t Reserved3() = 0;
  virtual uint32_t Reserved4() = 0;
  // 0 once registered.
  virtual uint32_t RegisterCallback(WifiEventCallback callback, void* context) = 0;
  virtual uint32_t UnregisterCallback(WifiEventCallback callback, void* context) = 0;
  virtual uint32_t Reserved7() = 0;
  virtual uint32_t Reserved8() = 0;
  // Tells the agent that its client has registered; what the agent does then is its own affair.
  virtual uint32_t ClientReady() = 0;

 protected:
  ~IWifiAgentPlugin() = default;
};
