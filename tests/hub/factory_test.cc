/*
 * Exercises qvFactory registration and the factory chain reached through qvFactoryBase::Head. Each
 * qvFactory becomes the head of the chain when constructed and is unlinked when destroyed.
 * CreateObject walks the chain by name or alias, shares one instance per factory and counts its
 * holders; DestroyObject gives a holder back and deletes the instance when the count reaches zero.
 * FakeObject counts live instances in a static and can refuse every query, so tests can see
 * creation, sharing, error codes and unlinking. SetUp resets both statics because they outlive
 * each test.
 */
#include "hub/factory.h"

#include <gtest/gtest.h>

#include "hub/ibrenwick.h"

namespace {

// Stands in for the hub: counts live instances and answers the ids the hub answers.
struct FakeObject final : IServPlugin {
  // Rises on construction and falls on deletion, so tests can see when the factory deletes the
  // instance.
  static inline int live = 0;
  static inline bool answer_queries = true;
  FakeObject() { ++live; }
  ~FakeObject() { --live; }
  void* QueryInterface(const qv::Guid& iid) override {
    const bool known = iid == IQvBaseInterface::iid || iid == IServPlugin::iid || iid == IBrenwick::iid;
    // Answers the same pointer for the root, plug-in and IBrenwick ids, or null for every id once
    // answer_queries is false.
    return answer_queries && known ? static_cast<IServPlugin*>(this) : nullptr;
  }
  uint32_t Init(IServMain*) override { return 0; }
  uint32_t UnInit() override { return 0; }
  uint32_t Start() override { return 0; }
  uint32_t Stop() override { return 0; }
  void Destroy() { delete this; }
};

class FactoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FakeObject::live = 0;
    FakeObject::answer_queries = true;
  }
  uint32_t Create(const char16_t* name, const qv::Guid& iid, void** out) {
    return qv::qvFactoryBase::Head()->CreateObject(name, &iid, out);
  }
  void Destroy(const char16_t* name, void* object) { qv::qvFactoryBase::Head()->DestroyObject(name, object); }

  // Registers "Brenwick" for each test; it is the chain's head unless a test constructs later
  // factories.
  qv::qvFactory<FakeObject> factory_{u"Brenwick"};
};

TEST_F(FactoryTest, RefusesBadRequestsWithTheirCodes) {
  void* out = reinterpret_cast<void*>(0x1);
  // A null out pointer answers 13.
  EXPECT_EQ(qv::qvFactoryBase::Head()->CreateObject(u"Brenwick", &IServPlugin::iid, nullptr), 13u);

  EXPECT_EQ(Create(nullptr, IServPlugin::iid, &out), 13u);
  EXPECT_EQ(out, nullptr) << "the out pointer is cleared before the name is checked";

  out = reinterpret_cast<void*>(0x1);
  // IBrenwick is refused at creation even though the instance answers it to later queries.
  EXPECT_EQ(Create(u"Brenwick", IBrenwick::iid, &out), 13u) << "only the root and plug-in ids may be asked for";
  EXPECT_EQ(out, nullptr);

  // Names must match exactly: a different case, an extra character or a missing one each answer
  // 1168.
  EXPECT_EQ(Create(u"brenwick", IServPlugin::iid, &out), 1168u) << "names are case-sensitive";
  EXPECT_EQ(Create(u"Brenwick2", IServPlugin::iid, &out), 1168u);
  EXPECT_EQ(Create(u"Brenwic", IServPlugin::iid, &out), 1168u);
  // No refused request counts a holder or creates an instance.
  EXPECT_EQ(factory_.holders(), 0);
  EXPECT_EQ(FakeObject::live, 0);
}

TEST_F(FactoryTest, SharesOneInstanceUntilTheLastHolderGivesItBack) {
  void* first = nullptr;
  void* second = nullptr;
  ASSERT_EQ(Create(u"Brenwick", IServPlugin::iid, &first), 0u);
  // A second request, under the root id, gets the same instance and raises the holder count to 2.
  ASSERT_EQ(Create(u"Brenwick", IQvBaseInterface::iid, &second), 0u);
  EXPECT_EQ(first, second);
  EXPECT_EQ(factory_.holders(), 2);

  // The hub answers its own id to a later query, although it cannot be created under it.
  EXPECT_EQ(qv::qvFactoryBase::Head()->QueryInstance(IBrenwick::iid), first);

  Destroy(u"Brenwick", first);
  EXPECT_EQ(FakeObject::live, 1);
  Destroy(u"Brenwick", nullptr);  // a null object is not a holder
  EXPECT_EQ(factory_.holders(), 1);
  Destroy(u"Brenwick", second);
  EXPECT_EQ(FakeObject::live, 0);
  // Once the last holder is gone, no instance is left to answer queries.
  EXPECT_EQ(qv::qvFactoryBase::Head()->QueryInstance(IServPlugin::iid), nullptr);

  // A later request makes a fresh instance.
  void* third = nullptr;
  ASSERT_EQ(Create(u"Brenwick", IServPlugin::iid, &third), 0u);
  EXPECT_EQ(FakeObject::live, 1);
  Destroy(u"Brenwick", third);
}

TEST_F(FactoryTest, ExtraGiveBackNeitherUnderflowsNorDestroysALaterInstance) {
  // Giving back to a factory with no holders leaves the count at 0, and the next creation still
  // starts from 1.
  Destroy(u"Brenwick", reinterpret_cast<void*>(0x1));
  EXPECT_EQ(factory_.holders(), 0);
  void* object = nullptr;
  ASSERT_EQ(Create(u"Brenwick", IServPlugin::iid, &object), 0u);
  EXPECT_EQ(factory_.holders(), 1);
  Destroy(u"Brenwick", object);
  EXPECT_EQ(FakeObject::live, 0);
}

TEST_F(FactoryTest, AnInstanceThatRefusesTheIdAnswers14AndStillCountsAHolder) {
  FakeObject::answer_queries = false;
  void* out = reinterpret_cast<void*>(0x1);
  // The instance is created and counted as a holder before the query fails, so the request answers
  // 14 with a cleared out pointer.
  EXPECT_EQ(Create(u"Brenwick", IServPlugin::iid, &out), 14u);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(factory_.holders(), 1);
  FakeObject::answer_queries = true;
  void* object = nullptr;
  ASSERT_EQ(Create(u"Brenwick", IServPlugin::iid, &object), 0u);
  Destroy(u"Brenwick", object);
  // Two give-backs, one for the refused request's holder and one for this one, bring the count to
  // zero and delete the instance.
  Destroy(u"Brenwick", object);
  EXPECT_EQ(FakeObject::live, 0);
}

TEST_F(FactoryTest, TheChainResolvesNamesAndAliasesAndUnlinksFactoriesWhereverTheyStand) {
  void* object = nullptr;
  {
    qv::qvFactory<FakeObject> other(u"Other", u"OtherAlias");  // now the head, in front of "Brenwick"
    qv::qvFactory<FakeObject> empty_alias(u"Third");           // head again
    ASSERT_EQ(Create(u"Brenwick", IServPlugin::iid, &object), 0u) << "found further down the chain";
    EXPECT_EQ(factory_.holders(), 1);
    void* aliased = nullptr;
    ASSERT_EQ(Create(u"OtherAlias", IServPlugin::iid, &aliased), 0u);
    EXPECT_EQ(other.holders(), 1);
    void* unnamed = nullptr;
    EXPECT_EQ(Create(u"", IServPlugin::iid, &unnamed), 1168u) << "an empty alias matches nothing";
    Destroy(u"OtherAlias", aliased);
    EXPECT_EQ(other.holders(), 0);
  }  // "Other" leaves from the middle of the chain, "Third" from its head
  Destroy(u"Brenwick", object);
  EXPECT_EQ(factory_.holders(), 0);
  // With both inner factories gone, the fixture's factory heads the chain again; "Other" was
  // unlinked from the middle and the chain stayed whole.
  EXPECT_EQ(qv::qvFactoryBase::Head(), &factory_);
}

}  // namespace
