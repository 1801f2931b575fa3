// The Wi-Fi agent's fake as a product sees it: the object and record it hands over, the answers and
// deletions it reads back in the timeline, and the leak check over its objects.

#include "agent/components/wifi_agent_fake.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "agent/agent.h"
#include "platform/event.h"

namespace agent {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

template <class T>
T Read(const uint8_t* record, size_t offset) {
  // memcpy reads a T from any byte offset, where a pointer cast could break alignment and aliasing
  // rules.
  T value;
  std::memcpy(&value, record + offset, sizeof value);
  return value;
}

// A wide string of the record at `offset`, read the way the agent's standard library lays it out.
std::u16string ReadString(const uint8_t* record, size_t offset) {
  // Each string takes 32 bytes: a 16-byte area, then the length at +16 and the capacity at +24,
  // both in UTF-16 units. With capacity under 8 the units sit inline in the area, 7 plus a
  // terminator; otherwise the area's first bytes point to them.
  const auto size = Read<uint64_t>(record, offset + 16);
  const auto capacity = Read<uint64_t>(record, offset + 24);
  const auto* units = reinterpret_cast<const char16_t*>(capacity < 8 ? reinterpret_cast<uintptr_t>(record + offset)
                                                                     : Read<uintptr_t>(record, offset));
  // Only size units are copied, so no terminator needs to be present.
  std::u16string text(size, u'\0');
  std::memcpy(text.data(), units, size * sizeof(char16_t));
  return text;
}

class WifiAgentFakeTest : public ::testing::Test {
 protected:
  using Callback = std::function<void(WifiDataPtr<WifiPopupData>)>;

  // The fake keeps this fixture as the callback context, so the callback is unregistered before
  // the fixture is destroyed.
  ~WifiAgentFakeTest() override { Unregister(); }

  WifiAgentFake& wifi() { return agent_.fake<WifiAgentFake>(); }
  void Register(Callback callback) {
    callback_ = std::move(callback);
    // On failure ASSERT_EQ returns from Register, leaving registered_ false so nothing is
    // unregistered later.
    ASSERT_EQ(wifi().RegisterCallback(&Deliver, this), 0u);
    registered_ = true;
  }
  void Unregister() {
    // std::exchange clears the flag first, so a second call, such as the destructor's after a
    // test's own call, does nothing.
    if (std::exchange(registered_, false)) wifi().UnregisterCallback(&Deliver, this);
  }
  std::vector<std::u16string> Events() {
    std::vector<std::u16string> lines;
    for (const auto& entry : agent_.timeline().Entries(TimelineKind::kComponentEvent)) lines.push_back(entry.text);
    return lines;
  }
  // The fake calls this plain function, and the context passed back is the fixture, which forwards
  // the data to callback_.
  static void Deliver(WifiDataPtr<WifiPopupData> data, void* context) {
    static_cast<WifiAgentFakeTest*>(context)->callback_(std::move(data));
  }

  Agent agent_{Mode::kManual};
  Callback callback_;
  bool registered_ = false;
};

TEST_F(WifiAgentFakeTest, HandsOverTheRecordInTheAgentsLayout) {
  WifiNetwork network{
      .name = u"Short", .security_type = u"A security type", .unsafe_reason = 1, .home = 1, .office = 2, .unsafe = 1};
  std::vector<std::u16string> seen;
  uint32_t references = 0;
  Register([&](WifiDataPtr<WifiPopupData> data) {
    references = data->references.load();
    const uint8_t* record = data->record;
    // The name is at offset 8 and the security type at 72. Later come a uint32 at 136, single
    // bytes at 140 to 142, and three uint32 answers at 144, 148 and 152 that start at zero.
    seen = {ReadString(record, 8), ReadString(record, 72)};
    // "Short" fits inline, so the capacity reads 7, the inline maximum.
    EXPECT_EQ(Read<uint64_t>(record, 8 + 24), 7u) << "a short string is inline";
    EXPECT_EQ(Read<uint32_t>(record, 136), 1u);
    EXPECT_EQ(record[140], 1);
    EXPECT_EQ(record[141], 2);
    EXPECT_EQ(record[142], 1);
    EXPECT_EQ(Read<uint32_t>(record, 144) + Read<uint32_t>(record, 148) + Read<uint32_t>(record, 152), 0u);
    EXPECT_NE(data->popup_ended, nullptr);
  });
  const size_t number = wifi().RaiseNetwork(network);
  EXPECT_THAT(seen, ElementsAre(u"Short", u"A security type"));
  // During the callback there are two references, the fake's and the callee's copy. Once it
  // returns and nobody kept one, the object is deleted at once, before the queue runs.
  EXPECT_EQ(references, 2u) << "the fake's own reference and the callee's";
  EXPECT_EQ(wifi().State(number)->deletions, 1u) << "nobody kept it";
  agent_.RunUntilIdle();
  Unregister();
  EXPECT_THAT(Events(), ElementsAre(u"qvwfagplg: network 1: \"Short\", security type \"A security type\", reason 1, "
                                    u"home 1, office 2, unsafe 1",
                                    u"qvwfagplg: network 1: object deleted"));
  EXPECT_THAT(wifi().Leaks(), IsEmpty());
}

TEST_F(WifiAgentFakeTest, ReadsTheAnswersOnceTheEventIsSet) {
  WifiDataPtr<WifiPopupData> kept;
  // Keeping the pointer holds the object alive past the callback.
  Register([&](WifiDataPtr<WifiPopupData> data) { kept = data; });
  const size_t number = wifi().RaiseNetwork({.name = u"Home", .home = 1});
  agent_.RunUntilIdle();
  // The popup doesn't end until its event is set, however often the queue runs.
  EXPECT_FALSE(wifi().State(number)->ended);
  const uint32_t answer = 2;
  // Writing 2 into the answer at offset 144 and then setting the event makes the fake read it back
  // as the home answer.
  std::memcpy(kept->record + 144, &answer, sizeof answer);
  ASSERT_TRUE(platform::SetEvent(kept->popup_ended));
  agent_.RunUntilIdle();
  EXPECT_TRUE(wifi().State(number)->ended);
  EXPECT_EQ(wifi().State(number)->home_answer, 2u);
  // kept still holds a reference, so nothing is deleted yet; resetting it and draining again logs
  // the deletion.
  EXPECT_EQ(wifi().State(number)->deletions, 0u);
  kept.reset();
  agent_.RunUntilIdle();
  EXPECT_THAT(Events(),
              ElementsAre(u"qvwfagplg: network 1: \"Home\", security type \"\", reason 0, home 1, office 0, "
                          u"unsafe 0",
                          u"qvwfagplg: network 1: popup ended, home answer 2, office answer 0, unsafe answer 0",
                          u"qvwfagplg: network 1: object deleted"));
}

TEST_F(WifiAgentFakeTest, TheLeakCheckReportsObjectsNeverDeletedOrDeletedTwice) {
  WifiDataPtr<WifiPopupData> kept;
  bool delete_again = false;
  Register([&](WifiDataPtr<WifiPopupData> data) {
    // The second raise deletes the object inside the callback, and the fake's own release then
    // deletes it again.
    if (delete_again) {
      data->Delete(kWifiDataDelete);
    } else {
      kept = data;
    }
  });
  wifi().RaiseNetwork({.name = u"Kept"});
  delete_again = true;
  const size_t twice = wifi().RaiseNetwork({.name = u"Twice"});
  Unregister();
  // While kept holds the first object it counts as never deleted; once it is reset, only the
  // double deletion remains.
  EXPECT_THAT(wifi().Leaks(),
              ElementsAre(u"qvwfagplg: network " + Decimal(static_cast<int64_t>(twice)) + u" deleted 2 times",
                          u"qvwfagplg: 1 WifiPopupData object(s) never deleted"));
  kept.reset();
  EXPECT_THAT(wifi().Leaks(), ElementsAre(u"qvwfagplg: network 2 deleted 2 times"));
}

TEST_F(WifiAgentFakeTest, LongStringsTravelInTheHeapForm) {
  // 8 units exceed the 7 that fit inline, so the record points to heap storage.
  const std::u16string name = u"Eight ch";  // 8 units: no longer inline
  Register([&](WifiDataPtr<WifiPopupData> data) {
    EXPECT_EQ(Read<uint64_t>(data->record, 8 + 16), name.size());
    EXPECT_GE(Read<uint64_t>(data->record, 8 + 24), 8u);
    EXPECT_NE(Read<uintptr_t>(data->record, 8), 0u);
    EXPECT_EQ(ReadString(data->record, 8), name);
  });
  wifi().RaiseNetwork({.name = name});
}

TEST_F(WifiAgentFakeTest, ANullReferenceAndAnObjectWithoutARecordReachTheCallback) {
  std::vector<bool> data_seen;
  std::vector<bool> record_seen;
  Register([&](WifiDataPtr<WifiPopupData> data) {
    data_seen.push_back(static_cast<bool>(data));
    record_seen.push_back(data && data->record != nullptr);
  });
  // RaiseWithoutData passes a null pointer and RaiseWithoutRecord an object whose record is null,
  // and both still reach the callback.
  wifi().RaiseWithoutData();
  wifi().RaiseWithoutRecord();
  EXPECT_THAT(data_seen, ElementsAre(false, true));
  EXPECT_THAT(record_seen, ElementsAre(false, false));
}

TEST_F(WifiAgentFakeTest, ARefusedRegistrationRegistersNothingAndTheTenthOperationIsCounted) {
  // A refused registration returns the given code and leaves the callback count at 0;
  // RefuseRegistration(0) ends the refusal.
  wifi().RefuseRegistration(5);
  EXPECT_EQ(wifi().RegisterCallback(&Deliver, this), 5u);
  EXPECT_EQ(wifi().callback_count(), 0u);
  wifi().RefuseRegistration(0);
  // A null callback is answered with 87 instead of being registered.
  EXPECT_EQ(wifi().RegisterCallback(nullptr, this), 87u);
  // ClientReady answers 0 with no callback registered and is counted, and callbacks_when_ready
  // keeps the 0 callbacks present at that call.
  EXPECT_EQ(wifi().ClientReady(), 0u);
  EXPECT_EQ(wifi().ready_calls(), 1u);
  EXPECT_EQ(wifi().callbacks_when_ready(), 0u);
}

}  // namespace
}  // namespace agent
