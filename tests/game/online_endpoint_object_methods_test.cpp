// The serving peer endpoint's construction and deletion, the service protocol client's deletion
// (its counted target released) and the serving protocol object's member notification.
#include <cstdint>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>

#include "game/online_fixture.h"
#include "online/client_proxies/client_proxies_endpoint_records.h"
#include "online/client_proxies/endpoint_methods.h"
#include "online/client_proxies/endpoints/endpoint_object_methods.h"
#include "online/client_proxies/endpoints/protocol_endpoints.h"
#include "online/client_proxies/value_records/value_record_methods.h"
#include "online/collections/container_trees.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/serialisation/word_key_trees.h"

namespace endpoint_object_methods_test {

namespace cp = tavo::online::client_proxies;
namespace cr = tavo::online::core_runtime;
namespace col = tavo::online::collections;
namespace ser = tavo::online::serialisation;
namespace fnd = tavo::online::foundation;

constexpr uint32_t kEndpoint = 0x82700000;  // up to 88 bytes
constexpr uint32_t kTarget = 0x82700100;    // a counted object {class, count}
constexpr uint32_t kMemberTable = 0x82700200;
constexpr uint32_t kMembers = 0x82700300;  // member objects, 16 bytes apart
// Offsets written out: flags +36, the owned objects +56, the target +56, the members +68, the
// keys +80 and +84.
constexpr uint32_t kFlags = 36, kOwned = 56, kTargetWord = 56, kMemberSet = 68, kFirstKey = 80,
                   kSecondKey = 84;

constexpr uint32_t kNoticeDouble = cp::kValueRecordMethods.Address(cp::kFirstValueRecordTestEntry);

class OnlineEndpointObjectMethodsTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    RegisterDouble<void(uint32_t, uint32_t)>(kNoticeDouble, [this](uint32_t member, uint32_t a) {
      notices_.emplace_back(member, a);
      // The first member's notice takes `leaving_` out of the set (itself unless a case says
      // otherwise): the walk goes on, and a member taken out before its turn is not told.
      if (member == kMembers) ser::WordTreeErase(kEndpoint + kMemberSet, leaving_);
    });
    PlantU32(kMemberTable, 0);
    PlantU32(kMemberTable + 4, kNoticeDouble);
  }
  std::vector<std::pair<uint32_t, uint32_t>> notices_;
  uint32_t leaving_ = kMembers;
};

TEST_F(OnlineEndpointObjectMethodsTest, AServingPeerEndpointIsAPeerClientWithFlagOneAndItsTable) {
  cp::ConstructServingPeerEndpoint(kEndpoint);
  EXPECT_EQ(ReadU32(kEndpoint), cp::ServingPeerEndpointTable());
  EXPECT_EQ(ReadU32(kEndpoint + kFlags), 1u);
  for (uint32_t i = 0; i < 3; ++i)
    EXPECT_EQ(ReadU32(kEndpoint + kOwned + 4 * i), 0u);
  const uint32_t table = cp::ServingPeerEndpointTable();
  EXPECT_EQ(ReadU32(table), cp::kDeleteServingPeerEndpointEntry.kAddress);
  EXPECT_EQ(ReadU32(table + 4 * cp::kEndpointHasAllFlagsSlot), cp::kHasAllFlagsEntry.kAddress);
  // Flag 0: destroyed in place, nothing freed (the record is the test's).
  vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(cp::kEndpointDeleteSlot, kEndpoint, 0);

  // One of the framework's, with its three owned objects: all of it given back.
  const uint32_t endpoint =
      cr::FrameworkNew(sizeof(cp::PeerProtocolClientRecord), cr::kNoSourceFile, 0);
  ASSERT_NE(endpoint, 0u);
  cp::ConstructServingPeerEndpoint(endpoint);
  cp::SetUpPeerClientMembers(endpoint);
  EXPECT_NE(ReadU32(endpoint + kOwned), 0u);
  EXPECT_EQ(
      vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(cp::kEndpointDeleteSlot, endpoint, 1),
      endpoint);
}

TEST_F(OnlineEndpointObjectMethodsTest, DeletingAServiceClientReleasesItsTarget) {
  fnd::RefCountedInit(kTarget);
  PlantU32(kTarget + 4, 2);  // the test keeps a reference of its own
  cp::ConstructServiceProtocolClient(kEndpoint, 1);
  PlantU32(kEndpoint + kTargetWord, kTarget);
  EXPECT_EQ(ReadU32(ReadU32(kEndpoint)), cp::kDeleteServiceProtocolClientEntry.kAddress);
  EXPECT_EQ(
      vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(cp::kEndpointDeleteSlot, kEndpoint, 0),
      kEndpoint);
  EXPECT_EQ(ReadU32(kTarget + 4), 1u);
  EXPECT_EQ(ReadU32(kEndpoint + kTargetWord), 0u);
  // Without a target nothing is released.
  cp::ConstructServiceProtocolClient(kEndpoint, 1);
  cp::DeleteServiceProtocolClient(kEndpoint, 0);
  EXPECT_EQ(ReadU32(kTarget + 4), 1u);
}

TEST_F(OnlineEndpointObjectMethodsTest, MembersAreToldOnlyWhenTheKeyPairMatches) {
  struct Case {
    const char* name;
    uint32_t first, second;
    uint32_t members;
    std::vector<uint32_t> told;  // member indexes, in order
    uint32_t leaving = 0;        // the member index the first member's notice takes out
  };
  const std::vector<Case> cases{
      {"first key differs", 4, 6, 3, {}},
      {"second key differs", 5, 7, 3, {}},
      {"matching, no members", 5, 6, 0, {}},
      {"matching, three members", 5, 6, 3, {0, 1, 2}},
      {"matching, the first takes the third out", 5, 6, 3, {0, 1}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    notices_.clear();
    leaving_ = kMembers + 16 * c.leaving;
    PlantU32(kEndpoint + kFirstKey, 5);
    PlantU32(kEndpoint + kSecondKey, 6);
    ASSERT_TRUE(col::ContainerTreeInit(kEndpoint + kMemberSet));
    // Inserted out of order: the set's order is the members' addresses, ascending.
    for (uint32_t i = c.members; i-- > 0;) {
      PlantU32(kMembers + 16 * i, kMemberTable);
      ASSERT_TRUE(ser::WordSetInsert(kEndpoint + kMemberSet, kMembers + 16 * i));
    }
    cp::NotifyServerProtocolMembers(kEndpoint, c.first, c.second, 0xABCD);
    ASSERT_EQ(notices_.size(), c.told.size());
    for (size_t i = 0; i < c.told.size(); ++i) {
      EXPECT_EQ(notices_[i].first, kMembers + 16 * c.told[i]);
      EXPECT_EQ(notices_[i].second, 0xABCDu);
    }
    col::ContainerTreeDestroy(kEndpoint + kMemberSet);
  }
}

}  // namespace endpoint_object_methods_test
