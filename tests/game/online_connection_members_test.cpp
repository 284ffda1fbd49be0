// Members of the connection layer's endpoint, link and worker objects, the keyed container's
// acquire and the bind that reports its port.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_members_fixture.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/connections/members.h"
#include "online/foundation/objects/ref_counted.h"

namespace {

namespace fw = tavo::online::foundation;
namespace core = tavo::online::core_runtime;
using namespace tavo::test::online_members;

using ConnectionMembersTest = MembersTest;

// The halfword at +14 is the endpoint's own port and wins unless it is zero. With zero there, the
// answer comes from the owner that +8 points to: its halfword at +4, here 9104. After
// EndpointSetPort stores 7000, the owner's value no longer counts.
TEST_F(ConnectionMembersTest, EndpointPortFallsBackToTheOwnersDefault) {
  PlantU32(kObject + 8, kOther);
  PlantU16(kOther + 4, 9104);
  PlantU16(kObject + 14, 0);
  EXPECT_EQ(fw::EndpointLocalPort(kObject), 9104u);
  fw::EndpointSetPort(kObject, 7000);
  EXPECT_EQ(fw::EndpointLocalPort(kObject), 7000u);
}

TEST_F(ConnectionMembersTest, ResettingLinkBReleasesItsPeerAndClearsTheFields) {
  const uint32_t peer = core::FrameworkAllocate(8, core::AllocationCategory::kObject);
  fw::RefCountedInit(peer);
  // The second reference keeps the peer alive through the reset, so its count at +4 can still be
  // read: 2 before, 1 after. The release at the end gives up the last one.
  fw::RefCountedAddRef(peer);
  PlantU32(kObject + 8, kOther);
  PlantU8(kObject + 12, 1);
  PlantU32(kOther, 5);
  PlantU32(kOther + 4, 6);
  PlantU8(kOther + 8, 2);
  PlantU32(kOther + 12, peer);
  EXPECT_TRUE(fw::LinkBIsState2(kObject));
  EXPECT_EQ(fw::ResetLinkB(kObject), 0u);
  EXPECT_EQ(ReadU32(peer + 4), 1u);
  EXPECT_EQ(ReadU32(kOther), 0u);
  EXPECT_EQ(ReadU32(kOther + 4), 0u);
  EXPECT_EQ(ReadU8(kOther + 8), 0u);
  EXPECT_EQ(ReadU32(kOther + 12), 0u);
  EXPECT_EQ(fw::GetLinkFlag(kObject), 0u);
  EXPECT_EQ(fw::ResetLinkB(kObject), 0u);  // a null peer: only the fields
  fw::RefCountedRelease(peer);
}

// What the Lookup double answers; zero stands for a key that is not in the container.
uint32_t g_found = 0;
void Bracket(uint32_t container, uint32_t key) {
  g_calls.push_back("enter " + std::to_string(container) + " " + std::to_string(key));
}
uint32_t Lookup(uint32_t, uint32_t key) {
  g_calls.push_back("find " + std::to_string(key));
  return g_found;
}
void Leave(uint32_t) {
  g_calls.push_back("leave");
}

// Three slots of the container's table are called in a fixed order: +76 on entry, +64 to find, +80
// to leave. Leaving happens on a miss too, and the result is then 0. On a hit the found object is
// returned with its use count at +4 raised, here from 4 to 5.
TEST_F(ConnectionMembersTest, AcquireByKeyBracketsTheLookupAndCountsAUse) {
  RegisterTyped<&Bracket>(Method(4));
  RegisterTyped<&Lookup>(Method(5));
  RegisterTyped<&Leave>(Method(6));
  PlantU32(kTable + 76, Method(4));
  PlantU32(kTable + 64, Method(5));
  PlantU32(kTable + 80, Method(6));
  PlantU32(kObject, kTable);
  g_found = 0;
  EXPECT_EQ(fw::AcquireByKey(kObject, 12), 0u);
  EXPECT_EQ(g_calls,
            (std::vector<std::string>{"enter " + Id(kObject) + " 12", "find 12", "leave"}));
  g_found = kOther;
  PlantU32(kOther + 4, 4);
  EXPECT_EQ(fw::AcquireByKey(kObject, 13), kOther);
  EXPECT_EQ(ReadU32(kOther + 4), 5u);
}

uint32_t AcceptOnly9150(uint32_t, uint32_t port) {
  return port == 9150 ? 1 : 0;
}

// The socket's context is the word at +156, and its table gives the bind routine at +8. Port 0 in
// the address block leaves the choice to the function, so the 9150 reported here is a port it
// offered itself. A nonzero port such as 7000 is not replaced when it is refused.
TEST_F(ConnectionMembersTest, BindAndReportPortGivesThePortTheProviderAccepted) {
  RegisterTyped<&AcceptOnly9150>(Method(7));
  PlantU32(kTable + 8, Method(7));  // the context's bind slot
  constexpr uint32_t kSocket = 0x82630000;
  constexpr uint32_t kContext = 0x82631000;
  constexpr uint32_t kBlock = 0x82632000;
  PlantU32(kContext, kTable);
  PlantU32(kSocket + 156, kContext);
  PlantU16(kBlock, 2);
  PlantU16(kBlock + 2, 0);
  PlantU16(kPointer, 0xABCD);
  EXPECT_TRUE(fw::BindAndReportPort(kSocket, kBlock, kPointer));
  EXPECT_EQ(ReadU16(kPointer), 9150u);
  PlantU16(kBlock + 2, 7000);  // refused
  EXPECT_FALSE(fw::BindAndReportPort(kSocket, kBlock, kOther));
  // The refused bind is repeated with a marker in the output: a failure must leave that halfword
  // as it was.
  PlantU16(kOther, 0xABCD);
  EXPECT_FALSE(fw::BindAndReportPort(kSocket, kBlock, kOther));
  EXPECT_EQ(ReadU16(kOther), 0xABCDu);
}

TEST_F(ConnectionMembersTest, WorkerProcessorNeedsAWorkerAndTrailersNeedTheirBit) {
  PlantU32(kObject + 4, 0);
  EXPECT_EQ(fw::SetOwnerWorkerProcessor(kObject, 1), -1);
  // 0x1F sets the five bits below 0x20, so the trailer depends on that one bit alone.
  PlantU8(kOther, 0x1F);
  EXPECT_EQ(fw::OptionalTrailer(kOther), 0u);
  PlantU8(kOther, 0x20);
  EXPECT_EQ(fw::OptionalTrailer(kOther), kOther + 8);
  PlantU32(kOther + 16, 9);
  fw::ActiveCountIncrement(kOther);
  fw::ActiveCountDecrement(kOther);
  fw::ActiveCountDecrement(kOther);
  EXPECT_EQ(fw::ActiveCountGet(kOther), 8u);
}

}  // namespace
