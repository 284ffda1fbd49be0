// The remote-call layer's shared records: each field lies where the endpoints, hosts, calls and
// contexts of the other layers read it (offsets written out here, independently of the records).
#include <cstdint>

#include <gtest/gtest.h>

#include <vdk/guest/guest.h>

#include "game/online_fixture.h"
#include "online/call_handlers/call_handlers_records.h"
#include "online/client_proxies/client_proxies_api.h"
#include "online/client_proxies/client_proxies_records.h"
#include "online/protocol_types/protocol_types_records.h"
#include "online/protocol_types/record_roots/record_methods.h"

namespace {

namespace cp = tavo::online::client_proxies;
namespace ch = tavo::online::call_handlers;
namespace pt = tavo::online::protocol_types;
using vdk::guest::At;

// The records are laid over plain memory at this address with At, so a write through a field and a
// read at a literal offset meet in the same bytes.
constexpr uint32_t kObject = 0x82700000;

class OnlineRemoteCallRecordsTest : public OnlineTest {};

// Each field gets a value of its own, so two fields that changed places would be noticed as well
// as one that moved. The base's fields begin at +24. The protocol id is 16 bits wide and the next
// field starts at +28; the one-byte explicit_target at +44 is likewise followed by a gap up to
// +48. The target at +56 is the first field after the base.
TEST_F(OnlineRemoteCallRecordsTest, EndpointFieldsLieAfterTheNamedObject) {
  auto& endpoint = At<cp::ServiceProtocolClientRecord>(kObject);
  endpoint.base.protocol_id = 0x1234;
  endpoint.base.bound_connection = 0x11;
  endpoint.base.host = 0x22;
  endpoint.base.flags = 0x33;
  endpoint.base.reply_connection = 0x44;
  endpoint.base.explicit_target = 1;
  endpoint.base.call_tag1 = 0x55;
  endpoint.base.call_tag2 = 0x66;
  endpoint.target = 0x77;
  EXPECT_EQ(ReadU16(kObject + 24), 0x1234);
  EXPECT_EQ(ReadU32(kObject + 28), 0x11u);
  EXPECT_EQ(ReadU32(kObject + 32), 0x22u);
  EXPECT_EQ(ReadU32(kObject + 36), 0x33u);
  EXPECT_EQ(ReadU32(kObject + 40), 0x44u);
  EXPECT_EQ(ReadU8(kObject + 44), 1u);
  EXPECT_EQ(ReadU32(kObject + 48), 0x55u);
  EXPECT_EQ(ReadU32(kObject + 52), 0x66u);
  EXPECT_EQ(ReadU32(kObject + 56), 0x77u);
}

TEST_F(OnlineRemoteCallRecordsTest, HostKeepsItsCallStackAtTheRegistrysSixteenth) {
  auto& host = At<cp::FrameworkProtocolHostRecord>(kObject);
  host.base.calls.stack_switch = 1;
  host.other_endpoints.size = 2;
  host.kind_one_endpoints.size = 3;
  host.current_connection = 0x44;
  host.reply_delegate = 0x55;
  host.guard.mode = 3;
  host.traffic.size = 6;
  EXPECT_EQ(ReadU8(kObject + 8 + 24), 1u);
  // This fixes the registry at +8 in the host, since 8 + 16 = 24. The switch checked above is a
  // different place: it lies 24 bytes into the registry, at +32 of the host.
  EXPECT_EQ(cp::kHostCallRegistryOffset + 16, 24u);  // the removal stack: the list of calls
  EXPECT_EQ(ReadU32(kObject + 40), 2u);
  EXPECT_EQ(ReadU32(kObject + 48), 3u);
  EXPECT_EQ(ReadU32(kObject + 52), 0x44u);
  EXPECT_EQ(ReadU32(kObject + 56), 0x55u);
  // The guard starts at +60 and its mode is 12 bytes in, at +72, which leaves the traffic size at
  // +84.
  EXPECT_EQ(ReadU32(kObject + 60 + 12), 3u);
  EXPECT_EQ(ReadU32(kObject + 84), 6u);
}

// Three records are checked in one case, placed 0x100 bytes apart so that writing one cannot
// disturb the fields of another.
TEST_F(OnlineRemoteCallRecordsTest, IncomingCallCallAndContextFields) {
  auto& record = At<cp::IncomingCallRecord>(kObject);
  record.generation = 7;
  record.deferred_reply = 1;
  record.outcome.code = 0x80010002;
  EXPECT_EQ(ReadU32(kObject + 4), 7u);
  EXPECT_EQ(ReadU8(kObject + 8), 1u);
  EXPECT_EQ(ReadU32(kObject + 20), 0x80010002u);

  // The fields from the base's call id to the held object span +48 to +95 of the call. The last
  // out parameter at +76 is not directly followed by the failure flag, which comes at +84.
  auto& call = At<cp::ClientCallRecord>(kObject + 0x100);
  call.base.call_id = 9;
  call.out_parameters.last = 0x10;
  call.failure_flag = 0x20;
  call.failure_result = 0x30;
  call.held_object = 0x40;
  EXPECT_EQ(ReadU32(kObject + 0x100 + 48), 9u);
  EXPECT_EQ(ReadU32(kObject + 0x100 + 76), 0x10u);
  EXPECT_EQ(ReadU32(kObject + 0x100 + 84), 0x20u);
  EXPECT_EQ(ReadU32(kObject + 0x100 + 88), 0x30u);
  EXPECT_EQ(ReadU32(kObject + 0x100 + 92), 0x40u);

  // The context's first_word is not at its start but at +8, and the principal follows at +24 with
  // the two connections right behind it.
  auto& context = At<ch::ConnectionContextRecord>(kObject + 0x200);
  context.first_word = 1;
  context.principal = 2;
  context.protocol10_connection = 3;
  context.service_connection = 4;
  EXPECT_EQ(ReadU32(kObject + 0x200 + 8), 1u);
  EXPECT_EQ(ReadU32(kObject + 0x200 + 24), 2u);
  EXPECT_EQ(ReadU32(kObject + 0x200 + 28), 3u);
  EXPECT_EQ(ReadU32(kObject + 0x200 + 32), 4u);
}

TEST_F(OnlineRemoteCallRecordsTest, IdRecordsAndTheOwningPointer) {
  auto& record = At<pt::IdNameRecordFields>(kObject);
  // All eight bytes differ, so the 64-bit read at +8 also notices an id whose two halves were
  // swapped.
  record.base.id = 0x0102030405060708ull;
  record.name.chars = 0x99;
  EXPECT_EQ(ReadU64(kObject + 8), 0x0102030405060708ull);
  EXPECT_EQ(ReadU32(kObject + 16), 0x99u);
  // The owned object is the second word of an owning pointer: a pointer record at +0x40 has it at
  // +0x44.
  At<pt::OwningPointerRecord>(kObject + 0x40).pointer = 0x123;
  EXPECT_EQ(ReadU32(kObject + 0x44), 0x123u);
}

// Slots are positions in a class table, so inserting or removing a method in a class shifts the
// later ones and breaks callers that use these numbers. Endpoint method 1 takes slot 23, directly
// after the dispatch slot 22.
TEST_F(OnlineRemoteCallRecordsTest, SlotNumbersTheHostsCallOnEndpoints) {
  EXPECT_EQ(cp::kEndpointKindSlot, 18u);
  EXPECT_EQ(cp::kEndpointConnectionLostSlot, 20u);
  EXPECT_EQ(cp::kEndpointCloneSlot, 21u);
  EXPECT_EQ(cp::kEndpointDispatchSlot, 22u);
  EXPECT_EQ(cp::EndpointMethodSlot(1), 23u);
  EXPECT_EQ(cp::kHostAddEndpointSlot, 4u);
  EXPECT_EQ(cp::kHostFindOrCloneEndpointSlot, 6u);
  EXPECT_EQ(cp::kHostFindServingEndpointSlot, 10u);
  EXPECT_EQ(cp::kHostDeliverLocalCallSlot, 11u);
  EXPECT_EQ(cp::kHostSecondSendSlot, 13u);
  EXPECT_EQ(pt::kRecordCloneSlot, 1u);
  EXPECT_EQ(pt::kRecordTypeNameSlot, 2u);
  EXPECT_EQ(pt::kRecordWriteSlot, 5u);
  EXPECT_EQ(pt::kRecordReadSlot, 6u);
  // Every declared entry lies in its run, apart from the others'.
  EXPECT_NE(pt::IdNameRecordEntries::kIsKindOf.kAddress, cp::kDeleteClientCallEntry.kAddress);
  EXPECT_LT(cp::kDeleteDispatchGuardBaseEntry.kAddress,
            cp::kEndpointMethods.Address(cp::kFirstEndpointTestEntry));
}

}  // namespace
