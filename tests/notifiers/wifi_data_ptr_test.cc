// The counted reference to the Wi-Fi agent's objects, and the objects' layout as the agent makes
// them.

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <utility>
#include <vector>

#include "components/wifi_agent.h"

namespace {

// Records each Delete instead of freeing, so the tests can count the releases of an object on the
// stack.
class CountedData final : public WifiPopupData {
 public:
  void Delete(uint32_t flags) override { deletions.push_back(flags); }
  std::vector<uint32_t> deletions;
};

// The byte distance from the object's start to field, in pointer-sized slots. With 8-byte
// pointers, a field at offset 24 is in slot 3.
size_t SlotOf(const CountedData& data, const void* field) {
  const auto offset = static_cast<size_t>(static_cast<const char*>(field) - reinterpret_cast<const char*>(&data));
  return offset / sizeof(void*);
}

// Slot 0 holds the pointer to the virtual function table, so the 4-byte count must start exactly
// one pointer in. Each later field takes the start of its own slot.
TEST(WifiPopupDataTest, FieldsStandInTheAgentsPointerSizedSlots) {
  const CountedData data;
  EXPECT_EQ(SlotOf(data, &data.references), 1u) << "the count follows the table of operations";
  EXPECT_EQ(reinterpret_cast<const char*>(&data.references) - reinterpret_cast<const char*>(&data),
            static_cast<ptrdiff_t>(sizeof(void*)));
  EXPECT_EQ(sizeof data.references, 4u);
  EXPECT_EQ(SlotOf(data, &data.reserved), 2u);
  EXPECT_EQ(SlotOf(data, &data.record), 3u);
  EXPECT_EQ(SlotOf(data, &data.popup_ended), 4u);
}

// Holding from a raw pointer takes the count to 1. Each copy or copy assignment adds one and each
// destruction takes one away, while moves pass the reference on unchanged. Only the holder that
// brings the count to 0 calls Delete, once, with kWifiDataDelete.
TEST(WifiDataPtrTest, CopiesCountAndTheLastHolderDeletesOnce) {
  CountedData data;
  {
    WifiDataPtr<WifiPopupData> first(&data);
    EXPECT_EQ(data.references.load(), 1u);
    {
      const WifiDataPtr<WifiPopupData> copy = first;
      WifiDataPtr<WifiPopupData> assigned;
      assigned = copy;
      EXPECT_EQ(data.references.load(), 3u);
    }
    EXPECT_EQ(data.references.load(), 1u);
    EXPECT_TRUE(data.deletions.empty());
    WifiDataPtr<WifiPopupData> moved = std::move(first);
    EXPECT_FALSE(first);  // NOLINT(bugprone-use-after-move): a moved-from reference is empty
    EXPECT_EQ(moved.get(), &data);
    EXPECT_EQ(data.references.load(), 1u) << "a move neither adds nor takes";
    WifiDataPtr<WifiPopupData> target;
    target = std::move(moved);
    EXPECT_EQ(data.references.load(), 1u);
    EXPECT_TRUE(data.deletions.empty());
  }
  EXPECT_EQ(data.references.load(), 0u);
  EXPECT_EQ(data.deletions, std::vector<uint32_t>{kWifiDataDelete});
}

// Assigning other over holder drops old_data's only count, deleting it, and adds one to new_data's
// count.
TEST(WifiDataPtrTest, AssigningOverAReferenceDropsTheOldOne) {
  CountedData old_data;
  CountedData new_data;
  WifiDataPtr<WifiPopupData> holder(&old_data);
  const WifiDataPtr<WifiPopupData> other(&new_data);
  holder = other;
  EXPECT_EQ(old_data.deletions, std::vector<uint32_t>{kWifiDataDelete});
  EXPECT_EQ(new_data.references.load(), 2u);
  const WifiDataPtr<WifiPopupData>& same = holder;
  holder = same;  // assigning a reference to itself keeps it
  EXPECT_EQ(new_data.references.load(), 2u);
  // A second reset on an empty holder changes nothing, and other still holds new_data, so it is
  // not deleted.
  holder.reset();
  holder.reset();
  EXPECT_EQ(new_data.references.load(), 1u);
  EXPECT_TRUE(new_data.deletions.empty());
}

// Four threads each copy and move the shared reference 20,000 times. Once all have joined, the
// count must be back to 1 with no deletion, which needs every change to the count to be atomic.
TEST(WifiDataPtrTest, HoldersOnManyThreadsDeleteExactlyOnce) {
  CountedData data;
  {
    const WifiDataPtr<WifiPopupData> shared(&data);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
      threads.emplace_back([&shared] {
        for (int i = 0; i < 20'000; ++i) {
          WifiDataPtr<WifiPopupData> copy = shared;
          WifiDataPtr<WifiPopupData> moved = std::move(copy);
        }
      });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(data.references.load(), 1u);
    EXPECT_TRUE(data.deletions.empty());
  }
  EXPECT_EQ(data.deletions, std::vector<uint32_t>{kWifiDataDelete});
}

// An empty reference copies as empty and can be reset without effect.
TEST(WifiDataPtrTest, ANullReferenceCountsNothing) {
  WifiDataPtr<WifiPopupData> none;
  const WifiDataPtr<WifiPopupData> copy = none;
  EXPECT_FALSE(copy);
  none.reset();
  EXPECT_EQ(none.get(), nullptr);
}

}  // namespace
