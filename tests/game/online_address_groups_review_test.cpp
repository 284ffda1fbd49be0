// Lists of endpoint records whose links loop: clearing them destroys each record once.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/collections/container_lists.h"
#include "online/connection_manager/address_lists/address_groups.h"
#include "online/connection_manager/address_lists/address_lists.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"

namespace {

namespace cm = tavo::online::connection_manager;
namespace co = tavo::online::collections;

constexpr uint32_t kList = 0x82600000;     // 8-byte linked list {head, count}
constexpr uint32_t kAddress = 0x82600100;  // 76-byte address
constexpr uint32_t kRecord = 0x82600200;   // 100-byte endpoint records
constexpr uint32_t kRecordB = 0x82600300;
constexpr uint32_t kTexts = 0x82601000;
constexpr uint32_t kRecordSize = 100;

class OnlineAddressGroupsReviewTest : public OnlineTest {};

TEST_F(OnlineAddressGroupsReviewTest, ALoopingListOfEndpointRecordsIsClearedOnce) {
  struct Case {
    uint32_t loop_to;  // the node (0-based) the last node's next names again
    uint32_t count;    // the count the list claims
  };
  for (const Case c : {Case{0, 0x40000000}, Case{1, 0x40000000}, Case{2, 1000}}) {
    ASSERT_TRUE(cm::ConstructAddressList(kList));
    for (uint32_t i = 0; i < 3; ++i) {
      const std::string text = "udp://port=" + std::to_string(i + 1);
      PlantString(kTexts + 0x40 * i, text);
      cm::ConstructEmptyEndpointRecord(kRecord);
      cm::ConstructEndpointAddressFromText(kAddress, kTexts + 0x40 * i);
      cm::AddAddressToGroup(kRecord, kAddress);
      cm::DestroyEndpointAddress(kAddress);
      cm::CopyEndpointRecord(kRecordB, kRecord);
      cm::DestroyEndpointRecordInPlace(kRecord);
      ASSERT_NE(co::ContainerListInsert(kList, ReadU32(kList), kRecordB, kRecordSize), 0u);
    }
    // Node links: next at +0, prev at +4; the head's next is the first node.
    const uint32_t head = ReadU32(kList);
    uint32_t nodes[3];
    nodes[0] = ReadU32(head);
    nodes[1] = ReadU32(nodes[0]);
    nodes[2] = ReadU32(nodes[1]);
    PlantU32(nodes[2], nodes[c.loop_to]);
    PlantU32(kList + 4, c.count);
    cm::ClearEndpointRecordList(kList);  // the checking heap reports a record freed twice
    EXPECT_EQ(ReadU32(kList + 4), 0u);
    co::ContainerListDestroy(kList);
  }
}

}  // namespace
