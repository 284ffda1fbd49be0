// The service facades and the peer service endpoint classes: construction (the classes' slots at
// literal offsets, the embedded clients and their ids), each facade method's request against its
// golden bytes with the out-parameters it registers, the result cell stored in the call before
// the wrapper runs, replies read through the embedded clients, the clients' twenty-fifth operation
// reached for both clients whatever the first answers, and teardown back to the checking heap.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/method.h>
#include <vdkruntime/heap/guest_heap.h>
#include <vdkruntime/heap/process_heap.h>

#include "game/online_proxy_calls_fixture.h"
#include "game/online_wire_bytes.h"
#include "online/call_handlers/call_handlers_methods.h"
#include "online/call_handlers/types/class_type_identity.h"
#include "online/call_handlers/services/peer_service_endpoints.h"
#include "online/call_handlers/services/service_facade_methods.h"
#include "online/call_handlers/services/service_facades.h"
#include "online/client_proxies/calls/client_call_sending.h"
#include "online/client_proxies/endpoints/protocol_endpoints.h"
#include "online/client_proxies/small_protocols/service_proxies.h"
#include "online/connections/calls/call_context.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/remote_calls/protocol_registry.h"
#include "online/protocol_types/event_reports/event_list_fields.h"
#include "online/strings/text/framework_string.h"

namespace {

namespace on = tavo::online;
namespace ch = tavo::online::call_handlers;
namespace cp = tavo::online::client_proxies;
namespace pt = tavo::online::protocol_types;
using Bytes = std::vector<uint8_t>;

using online_wire::Concat;
using online_wire::Le32;
using online_wire::StringFieldBytes;

// SetUp zeroes only the first 0x100 bytes from here. Whatever a test keeps at +0x100 or beyond,
// such as the text at +0x100 and the string list at +0x200, has to be planted or constructed by
// that test before it is read.
constexpr uint32_t kPlaces = 0x82A20000;
// Tests build tables at three places in this area: +0x100 and +0x1000 for the copied client
// tables, +0x800 for the root's. A copied table reaches up to slot 24, which is 100 bytes, so none
// of them overlap.
constexpr uint32_t kClientTables = 0x82A22000;

// Offsets of the facades (literal): the two-protocol facade's clients at +4 and +64, the
// protocol-11 facade's at +4; an endpoint's protocol id at +24; a client call's out-parameter
// vector {first, last} at +72 and its failure flag word at +84.
constexpr uint32_t kFacadeFirstClient = 4;
// The offsets and sizes fit together with 60 bytes for each embedded client: 4 + 60 = 64 for the
// second client, 64 + 60 = 124 for the whole facade, and 4 + 60 = 64 for the facade with one
// client. Changing one of these numbers means changing the others.
constexpr uint32_t kFacadeSecondClient = 64;
constexpr uint32_t kTwoProtocolFacadeSize = 124;
constexpr uint32_t kProtocol11FacadeSize = 64;

// Gives the nth address after the facade methods' own entries, where a test can register a host
// function for guest code to call. Each use needs its own number within a test; 1 stands in for
// the clients' extra operation and 3 for the root's release.
constexpr uint32_t Double(uint32_t n) {
  return ch::kServiceFacadeMethods.Address(ch::kFirstServiceFacadeTestEntry + n);
}

// Facades made by this fixture are bound to the base fixture's connection, so requests can be
// checked as sent bytes and replies fed back through an embedded client. The fixture doesn't keep
// track of the facades: each test deletes what it asks for.
class OnlineServiceFacadesTest : public OnlineProxyCallsTest {
 protected:
  void SetUp() override {
    OnlineProxyCallsTest::SetUp();
    for (uint32_t i = 0; i < 64; ++i) PlantU32(kPlaces + 4 * i, 0);
  }

  // Construction is checked with EXPECT because gtest's ASSERT macros return without a value and
  // so can't be used in a function that returns one. The caller owns the block and gives it back
  // by deleting the facade with flag 1.
  uint32_t TwoProtocolFacade() {
    const uint32_t facade = Allocate(kTwoProtocolFacadeSize);
    EXPECT_EQ(ch::ConstructTwoProtocolFacade(facade), facade);
    // Both clients need the binding, since each sends on its own connection: protocol 18 requests
    // leave through the first client and protocol 19 requests through the second.
    cp::SetBoundCall(facade + kFacadeFirstClient, connection_);
    cp::SetBoundCall(facade + kFacadeSecondClient, connection_);
    return facade;
  }
  uint32_t Protocol11Facade() {
    const uint32_t facade = Allocate(kProtocol11FacadeSize);
    EXPECT_EQ(ch::ConstructProtocol11Facade(facade), facade);
    cp::SetBoundCall(facade + kFacadeFirstClient, connection_);
    return facade;
  }
};

TEST_F(OnlineServiceFacadesTest, TheTwoProtocolFacadeEmbedsItsClientsAndListsItsMethods) {
  const uint32_t facade = TwoProtocolFacade();
  const uint32_t table = ReadU32(facade);
  EXPECT_EQ(table, ch::TwoProtocolFacadeTable());
  // The position in this list is the slot number, so the order is what is being tested. Slot 0
  // deletes, slots 1 to 8 hold the protocol 18 methods with the with-result form before the plain
  // one, 9 and 10 the protocol 19 methods, and 11, at byte 44, the operation on both clients.
  const std::vector<uint32_t> slots{
      ch::kDeleteTwoProtocolFacadeEntry.kAddress, ch::kCallP18M1WithResultEntry.kAddress,
      ch::kCallP18M1Entry.kAddress,               ch::kCallP18M2WithResultEntry.kAddress,
      ch::kCallP18M2Entry.kAddress,               ch::kCallP18M3WithResultEntry.kAddress,
      ch::kCallP18M3Entry.kAddress,               ch::kCallP18M4WithResultEntry.kAddress,
      ch::kCallP18M4Entry.kAddress,               ch::kCallP19M1Entry.kAddress,
      ch::kCallP19M2Entry.kAddress,               ch::kApplyToBothClientsEntry.kAddress};
  for (uint32_t slot = 0; slot < slots.size(); ++slot)
    EXPECT_EQ(ReadU32(table + 4 * slot), slots[slot]) << slot;
  EXPECT_EQ(ReadU32(facade + 4), cp::ServiceProxyTable(cp::ServiceProxyClass::kFlagService));
  EXPECT_EQ(ReadU16(facade + 4 + 24), 18u);
  EXPECT_EQ(ReadU32(facade + 64), cp::ServiceProxyTable(cp::ServiceProxyClass::kNameListService));
  EXPECT_EQ(ReadU16(facade + 64 + 24), 19u);
  // Through slot 0 with flag 1: both clients destroyed and the block freed.
  EXPECT_EQ(vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, facade, 1u), facade);
}

TEST_F(OnlineServiceFacadesTest, EachProtocol18MethodSendsItsNumberAndRegistersTheResultCellOnlyWhenGiven) {
  const uint32_t facade = TwoProtocolFacade();
  using WithResult = bool (*)(uint32_t, uint32_t, uint32_t);
  using Plain = bool (*)(uint32_t, uint32_t);
  struct Case {
    uint32_t method;
    WithResult with_result;
    Plain plain;
  };
  const std::vector<Case> cases{{1, &ch::CallP18M1WithResult, &ch::CallP18M1},
                                {2, &ch::CallP18M2WithResult, &ch::CallP18M2},
                                {3, &ch::CallP18M3WithResult, &ch::CallP18M3},
                                {4, &ch::CallP18M4WithResult, &ch::CallP18M4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    // Each method gets its own word, from kPlaces + 4 for method 1 to kPlaces + 16 for method 4.
    // SetUp has zeroed them all, so a 1 read there later can only come from that method's reply.
    const uint32_t cell = kPlaces + 4 * c.method;
    const uint32_t call = NewCall();
    ASSERT_TRUE(c.with_result(facade, call, cell));
    // The cell is recorded twice in the call: here as the place to clear if the call fails, and
    // below as the out-parameter that a good reply fills.
    EXPECT_EQ(ReadU32(call + 84), cell);  // the call's result cell word
    EXPECT_EQ(OutParameters(call), (std::vector<uint32_t>{cell}));
    EXPECT_EQ(LastSent(), Request(18, CallIdOf(call), c.method, {}));
    // A reply carries the method number with 0x8000 set, so method 3 is answered by 0x8003,
    // followed by one byte for the bool. Answer returns the number of bytes left unread; 0 means
    // the word and the bool were both consumed.
    EXPECT_EQ(Answer(facade + kFacadeFirstClient, call, Concat({Le32(0x8000 | c.method), {0x01}})), 0u);
    EXPECT_EQ(ReadU8(cell), 1u);
    EXPECT_EQ(StateOf(call), 2u);  // Succeeded

    const uint32_t plain = NewCall();
    ASSERT_TRUE(c.plain(facade, plain));
    // Without a cell there is nothing to clear on failure, so this word stays 0. One out-parameter
    // is still registered, because the reply carries its bool in either form and the reader has to
    // get past it.
    EXPECT_EQ(ReadU32(plain + 84), 0u);
    EXPECT_EQ(OutParameters(plain), (std::vector<uint32_t>{0}));  // a null place: read and dropped
    EXPECT_EQ(LastSent(), Request(18, CallIdOf(plain), c.method, {}));
    // The bool is read and dropped.
    EXPECT_EQ(Answer(facade + kFacadeFirstClient, plain, Concat({Le32(0x8000 | c.method), {0x01}})), 0u);
    EXPECT_EQ(StateOf(plain), 2u);
  }
  ch::DeleteTwoProtocolFacade(facade, 1);
}

TEST_F(OnlineServiceFacadesTest, WithARegistryEachEmbeddedClientRegistersASecondInstanceUnderItsId) {
  namespace rc = tavo::online::remote_calls;
  // The root's class, for the registry's reference on it.
  const uint32_t root_table = kClientTables + 0x800;
  RegisterDouble<void(uint32_t)>(Double(3), [this](uint32_t root) { PlantU32(root + 4, ReadU32(root + 4) - 1); });
  PlantU32(root_table + 4, on::foundation::kRefCountedAddRefEntry.kAddress);
  PlantU32(root_table + 8, Double(3));
  PlantU32(kRoot, root_table);
  // The registry has to exist before the facades are constructed, because it is during
  // construction that each embedded client looks for one to register its second instance with.
  const uint32_t registry = rc::AcquireProtocolRegistry();
  ASSERT_NE(registry, 0u);
  const uint32_t facade = TwoProtocolFacade();
  const uint32_t eleven = Protocol11Facade();
  struct Case {
    uint16_t id;
    cp::ServiceProxyClass kind;
    uint32_t embedded;
  };
  // For each id the lookup must yield an object other than the embedded client, yet with the same
  // class table and the same id at +24. Comparing addresses is what tells the two instances apart.
  for (const Case& c : {Case{18, cp::ServiceProxyClass::kFlagService, facade + kFacadeFirstClient},
                        Case{19, cp::ServiceProxyClass::kNameListService, facade + kFacadeSecondClient},
                        Case{11, cp::ServiceProxyClass::kAddressExchangeService, eleven + kFacadeFirstClient}}) {
    SCOPED_TRACE(c.id);
    const uint32_t registered = rc::FindProtocolInRegistry(registry, c.id, 0);
    ASSERT_NE(registered, 0u);
    EXPECT_NE(registered, c.embedded);
    EXPECT_EQ(ReadU32(registered), cp::ServiceProxyTable(c.kind));
    EXPECT_EQ(ReadU16(registered + 24), c.id);
  }
  ch::DeleteTwoProtocolFacade(facade, 1);
  ch::DeleteProtocol11Facade(eleven, 1);
  // The facades go first, then the registry, and only then is the root's class word cleared. While
  // the registry still holds its reference on the root, that word must lead to a valid release
  // slot.
  on::foundation::RefCountedReleaseCall(registry);
  PlantU32(kRoot, 0);
}

TEST_F(OnlineServiceFacadesTest, AFailedCallWithAResultCellClearsTheCell) {
  const uint32_t facade = TwoProtocolFacade();
  const uint32_t cell = kPlaces + 0x20;
  // Starts as true, so the 0 read at the end shows that the failure wrote the cell and not that it
  // was zero all along.
  PlantU8(cell, 1);
  const uint32_t call = NewCall();
  // Here the send succeeds and the call is left waiting; the failure is delivered afterwards from
  // outside, by MarkCallFailed with a three-word result planted at +0x30. The case of a send that
  // itself fails has its own test at the end.
  ASSERT_TRUE(ch::CallP18M3WithResult(facade, call, cell));
  PlantU32(kPlaces + 0x30, 0x80010004);
  PlantU32(kPlaces + 0x34, 0);
  PlantU32(kPlaces + 0x38, 27);
  on::connections::MarkCallFailed(call, kPlaces + 0x30);
  EXPECT_EQ(StateOf(call), 3u);
  EXPECT_EQ(ReadU8(cell), 0u);
  ch::DeleteTwoProtocolFacade(facade, 1);
}

TEST_F(OnlineServiceFacadesTest, TheProtocol19MethodsGoThroughTheSecondClient) {
  const uint32_t facade = TwoProtocolFacade();
  const uint32_t call = NewCall();
  ASSERT_TRUE(ch::CallP19M1(facade, call));
  EXPECT_EQ(OutParameters(call), (std::vector<uint32_t>{0}));
  EXPECT_EQ(LastSent(), Request(19, CallIdOf(call), 1, {}));
  // Method numbers start again in each protocol, so 0x8001 here answers protocol 19's method 1.
  // The reply has to go in through the client at +64, the one that sent the request.
  EXPECT_EQ(Answer(facade + kFacadeSecondClient, call, Concat({Le32(0x8001), {0x01}})), 0u);
  EXPECT_EQ(StateOf(call), 2u);

  // Method 2 into a list that held a name: a count of 0 leaves it empty.
  const uint32_t list = kPlaces + 0x200;
  // The list is given one entry beforehand so that the empty reply has something to remove.
  // Starting from an empty list, a reader that appended to the old contents would pass as well.
  ASSERT_TRUE(pt::ConstructStringList(list));
  PlantString(kPlaces + 0x100, "old");
  on::strings::StringInitEmpty(kPlaces + 0x80);
  on::strings::StringAssignCStr(kPlaces + 0x80, kPlaces + 0x100);
  pt::AppendStringToList(list, kPlaces + 0x80);
  on::strings::StringDestroy(kPlaces + 0x80);
  const uint32_t listing = NewCall();
  ASSERT_TRUE(ch::CallP19M2(facade, listing, list));
  EXPECT_EQ(OutParameters(listing), (std::vector<uint32_t>{list}));
  EXPECT_EQ(LastSent(), Request(19, CallIdOf(listing), 2, {}));
  // The reply is just the method word and a count of 0, with no names after it. Reading it
  // replaces the list's contents: one entry before, none after.
  EXPECT_EQ(Answer(facade + kFacadeSecondClient, listing, Concat({Le32(0x8002), Le32(0)})), 0u);
  EXPECT_EQ(pt::StringListCount(list), 0u);
  pt::DestroyStringList(list);
  ch::DeleteTwoProtocolFacade(facade, 1);
}

TEST_F(OnlineServiceFacadesTest, ApplyReachesBothClientsWhateverTheFirstAnswersAndSkipsClassesWithoutTheOperation) {
  const uint32_t facade = TwoProtocolFacade();
  // The proxies' own classes end at slot 22: nothing is called.
  ch::ApplyToBothClients(facade, 7);
  std::vector<std::pair<uint32_t, uint32_t>> applied;
  // Records who was called and with what, then answers 0. Had the facade stopped at the first
  // client's failure, the list would hold one pair instead of two.
  RegisterDouble<uint32_t(uint32_t, uint32_t)>(Double(1), [&](uint32_t client, uint32_t argument) {
    applied.emplace_back(client, argument);
    return 0u;  // reports failure
  });
  for (const uint32_t at : {kFacadeFirstClient, kFacadeSecondClient}) {
    // Each client gets its own table: offset 4 gives +0x100 and offset 64 gives +0x1000.
    const uint32_t table = kClientTables + 0x100 * (at / 4);
    // Copies slots 0 to 22, so the client's ordinary methods still work, then fills slot 24, at
    // byte 96, with the double. Writing into a copy leaves the class's shared table as it was for
    // other clients.
    PlantTableCopy(table, ReadU32(facade + at), 23);
    PlantU32(table + 4 * 24, Double(1));
    PlantU32(facade + at, table);
  }
  ch::ApplyToBothClients(facade, 0x1234);
  EXPECT_EQ(applied, (std::vector<std::pair<uint32_t, uint32_t>>{
                         {facade + kFacadeFirstClient, 0x1234}, {facade + kFacadeSecondClient, 0x1234}}));
  // Their own classes back for the teardown.
  PlantU32(facade + kFacadeFirstClient, cp::ServiceProxyTable(cp::ServiceProxyClass::kFlagService));
  PlantU32(facade + kFacadeSecondClient, cp::ServiceProxyTable(cp::ServiceProxyClass::kNameListService));
  ch::DeleteTwoProtocolFacade(facade, 1);
}

TEST_F(OnlineServiceFacadesTest, TheProtocol11FacadeSendsMethodsTwoAndThreeWithTheirInputsAndCells) {
  const uint32_t facade = Protocol11Facade();
  const uint32_t table = ReadU32(facade);
  EXPECT_EQ(table, ch::Protocol11FacadeTable());
  const std::vector<uint32_t> slots{ch::kDeleteProtocol11FacadeEntry.kAddress,
                                    ch::kApplyToFirstClientEntry.kAddress, ch::kCallP11M2Entry.kAddress,
                                    ch::kCallP11M3Entry.kAddress, ch::kCallP11M3SingleEntry.kAddress};
  for (uint32_t slot = 0; slot < slots.size(); ++slot)
    EXPECT_EQ(ReadU32(table + 4 * slot), slots[slot]) << slot;
  EXPECT_EQ(ReadU16(facade + 4 + 24), 11u);
  const uint32_t result = kPlaces + 0x40;
  // Method 2 has a first out-parameter the caller doesn't supply: the facade registers this one
  // global cell for it. Both forms of method 3 register 0 in that position, and the caller's
  // result place comes second in all three calls.
  const uint32_t cell = ch::GlobalReplyCellAddress();
  ASSERT_NE(cell, 0u);
  struct Case {
    uint32_t method;
    Bytes inputs;
    uint32_t first_out;
  };
  std::vector<Case> cases;
  std::vector<uint32_t> calls;
  calls.push_back(NewCall());
  ASSERT_TRUE(ch::CallP11M2(facade, calls.back(), 7, 9, result));
  cases.push_back({2, Concat({Le32(7), Le32(9)}), cell});
  calls.push_back(NewCall());
  ASSERT_TRUE(ch::CallP11M3(facade, calls.back(), 0xA0B0C0D0, 2, result));
  cases.push_back({3, Concat({Le32(0xA0B0C0D0), Le32(2)}), 0});
  calls.push_back(NewCall());
  // The single form sends the same method 3 with 0 as its first input and the argument as its
  // second: 5 goes out as the words 0 and 5.
  ASSERT_TRUE(ch::CallP11M3Single(facade, calls.back(), 5, result));
  cases.push_back({3, Concat({Le32(0), Le32(5)}), 0});
  ASSERT_EQ(sent_.size(), 3u);
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    // The recorded bytes hold four more in front of the request, which are skipped here. The three
    // calls are checked in the order they were made, so sent_, calls and cases must stay in step.
    EXPECT_EQ(Bytes(sent_[i].bytes.begin() + 4, sent_[i].bytes.end()),
              Request(11, CallIdOf(calls[i]), cases[i].method, cases[i].inputs));
    EXPECT_EQ(OutParameters(calls[i]), (std::vector<uint32_t>{cases[i].first_out, result}));
  }
  ch::DeleteProtocol11Facade(facade, 1);
}

TEST_F(OnlineServiceFacadesTest, ThePeerServiceEndpointsHaveTheirClassesAndTheSecondServesProtocolOne) {
  const uint32_t first = Allocate(68);
  EXPECT_EQ(ch::ConstructPeerServiceEndpoint(first), first);
  const uint32_t table = ReadU32(first);
  EXPECT_EQ(table, ch::PeerServiceEndpointTable());
  // Table offsets are four times the slot number: +12 is slot 3 and +16 is slot 4, the same slots
  // that CallMethod goes through below to ask for the class type and whether it is of a given
  // kind.
  EXPECT_EQ(ReadU32(table), ch::kDeletePeerServiceEndpointEntry.kAddress);
  EXPECT_EQ(ReadU32(table + 12), ch::kPeerServiceGetClassTypeEntry.kAddress);
  EXPECT_EQ(ReadU32(table + 16), ch::kPeerServiceIsKindOfEntry.kAddress);
  EXPECT_EQ(ReadU32(first + 36), 1u);  // flags
  for (const uint32_t offset : {56u, 60u, 64u}) EXPECT_EQ(ReadU32(first + offset), 0u);
  EXPECT_EQ(vdk::guest::CallMethod<uint32_t(uint32_t)>(3, first), ch::PeerServiceType());
  // The endpoint also answers yes for the protocol client type, which is not its own type.
  EXPECT_EQ(vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(4, first, ch::ProtocolClientType()), 1u);

  const uint32_t second = Allocate(72);
  // The second class is one word longer, 72 bytes against 68. Filling that word with ones first
  // makes the later 0 proof that the constructor cleared it.
  PlantU32(second + 68, 0xFFFFFFFF);
  EXPECT_EQ(ch::ConstructPeerServiceEndpointB(second), second);
  EXPECT_EQ(ReadU32(second), ch::PeerServiceEndpointBTable());
  EXPECT_EQ(ReadU32(ReadU32(second)), ch::kDeletePeerServiceEndpointBEntry.kAddress);
  EXPECT_EQ(ReadU16(second + 24), 1u);
  EXPECT_EQ(ReadU32(second + 68), 0u);
  EXPECT_EQ(ReadU32(second + 36), 1u);

  // Slot 0 with flag 0 destroys in place; with flag 1 the block goes back.
  EXPECT_EQ(vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, first, 0u), first);
  // Flag 0 ran the destructor but kept the block, so it is still the test's to return. Doing this
  // after a deletion with flag 1 would free it twice.
  on::core_runtime::FrameworkRelease(first, on::core_runtime::AllocationCategory::kObject);
  EXPECT_EQ(vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, second, 1u), second);
}

TEST_F(OnlineServiceFacadesTest, ConstructionAndDeletionLeaveNoBlockBehind) {
  auto live = [] { return vdk::heap::ProcessHeap()->Stats().live_blocks; };
  // Once first: the classes' tables are built on first use and stay.
  ch::DeleteTwoProtocolFacade(TwoProtocolFacade(), 1);
  ch::DeleteProtocol11Facade(Protocol11Facade(), 1);
  const uint32_t p1 = Allocate(68);
  ch::DeletePeerServiceEndpoint(ch::ConstructPeerServiceEndpoint(p1), 1);
  const uint32_t p2 = Allocate(72);
  ch::DeletePeerServiceEndpointB(ch::ConstructPeerServiceEndpointB(p2), 1);
  // The baseline is taken only after every class has been built and deleted once. Three rounds
  // follow, so a single block lost per round would show up as a difference of three.
  const uint32_t before = live();
  for (int round = 0; round < 3; ++round) {
    ch::DeleteTwoProtocolFacade(TwoProtocolFacade(), 1);
    ch::DeleteProtocol11Facade(Protocol11Facade(), 1);
    const uint32_t a = Allocate(68);
    ch::DeletePeerServiceEndpoint(ch::ConstructPeerServiceEndpoint(a), 1);
    const uint32_t b = Allocate(72);
    ch::DeletePeerServiceEndpointB(ch::ConstructPeerServiceEndpointB(b), 1);
  }
  EXPECT_EQ(live(), before);
}

}  // namespace

namespace {

// Hostile replies to a facade call with a result cell: a cut reply, one of another method or of
// no method of the protocol ends the call Failed and clears only the cell's byte; an oversized
// one is read and its extra bytes left; a reply to a call that is gone touches nothing.
TEST_F(OnlineServiceFacadesTest, HostileRepliesToACallWithAResultCellTouchOnlyTheCell) {
  const uint32_t facade = TwoProtocolFacade();
  struct Case {
    const char* what;
    Bytes body;
    uint32_t state;
    uint8_t cell;
    uint32_t left;
  };
  const Bytes extra(64, 0xEE);
  // The last column counts bytes left unread. A reply with the wrong method word keeps all 5 of
  // its bytes, the word included, so the word is checked without being consumed. The oversized one
  // has 4 + 1 + 64 = 69 bytes, of which 5 are read and 64 remain.
  const std::vector<Case> cases{
      {"no method word", {}, 3, 0, 0},
      {"cut before the bool", Le32(0x8001), 3, 0, 0},
      {"another method's reply", Concat({Le32(0x8002), {0x01}}), 3, 0, 5},
      {"no method of the protocol", Concat({Le32(0x8005), {0x01}}), 3, 0, 5},
      {"a request's number", Concat({Le32(0x0001), {0x01}}), 3, 0, 5},
      {"oversized", Concat({Le32(0x8001), {0x01}, extra}), 2, 1, 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const uint32_t cell = kPlaces + 0x100;
    // Guest words are big-endian, unlike the little-endian words in the messages, so 0xAA lands in
    // the cell's own byte and 0xFF in the three after it. A true result turns the word into
    // 0x01FFFFFF and a failure into 0x00FFFFFF; the mask below checks the three neighbours.
    PlantU32(cell, 0xAAFFFFFF);
    PlantU32(cell + 4, 0xFFFFFFFF);
    const uint32_t call = NewCall();
    ASSERT_TRUE(ch::CallP18M1WithResult(facade, call, cell));
    EXPECT_EQ(Answer(facade + kFacadeFirstClient, call, c.body), c.left);
    EXPECT_EQ(StateOf(call), c.state);
    EXPECT_EQ(ReadU8(cell), c.cell);
    EXPECT_EQ(ReadU32(cell) & 0x00FFFFFFu, 0x00FFFFFFu);  // the bytes after the cell's byte
    EXPECT_EQ(ReadU32(cell + 4), 0xFFFFFFFFu);
  }

  // The call deleted before its reply: the reply finds no call and writes nothing.
  const uint32_t cell = kPlaces + 0x100;
  PlantU32(cell, 0xAAFFFFFF);
  // Built by hand and not with NewCall, since the test itself has to delete this call before its
  // reply arrives.
  const uint32_t gone = Allocate(96);
  on::client_proxies::ConstructClientCall(gone, 0);
  ASSERT_TRUE(ch::CallP18M2WithResult(facade, gone, cell));
  // The id must be read before the deletion, while the call's block is still there. The late reply
  // is then addressed by this number alone.
  const uint32_t id = CallIdOf(gone);
  on::client_proxies::DeleteClientCall(gone, 1);
  // The reply is written out byte by byte and handed straight to the first client, because Answer
  // works from a call and this one no longer exists.
  on::serialisation::CallMessageInit(kReplyMessage);
  ASSERT_TRUE(on::serialisation::StreamWriteHostBytes(
      kReplyMessage, Concat({{1}, Le32(id), Le32(0x8002), {0x01}})));
  on::client_proxies::HandleProxyReply(facade + kFacadeFirstClient, kReplyMessage, connection_);
  on::foundation::DetachAndReleaseHeld(kReplyMessage);
  // The late reply carries a true bool, so a 1 here would mean that it had reached the cell. Any
  // other value is accepted.
  EXPECT_NE(ReadU8(cell), 1u);
  ch::DeleteTwoProtocolFacade(facade, 1);
}

}  // namespace

namespace {

// The result cell is in the call before the wrapper runs: a send refused inside the wrapper
// fails the call at once and that failure already clears the cell.
TEST_F(OnlineServiceFacadesTest, ACallFailingInsideTheWrapperClearsTheCellStoredBeforeIt) {
  namespace on = tavo::online;
  // Replaces the fixture's send with one that writes a failure result to its out place, code
  // first. It has to be registered before the facade method runs, since the failure must arise
  // while the wrapper is still sending.
  RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t)>(
      TestDouble(kSendDouble), [this](uint32_t out, uint32_t, uint32_t, uint32_t) {
        PlantU32(out, 0x80010004);
        PlantU32(out + 4, 0);
        PlantU32(out + 8, 27);
      });
  const uint32_t facade = TwoProtocolFacade();
  const uint32_t cell = kPlaces + 0x20;
  PlantU8(cell, 1);
  const uint32_t call = NewCall();
  // The call returns false with everything already settled: no reply or outside failure is needed
  // for the state to be 3 and for the cell to go from 1 to 0.
  EXPECT_FALSE(ch::CallP18M4WithResult(facade, call, cell));
  EXPECT_EQ(StateOf(call), 3u);  // Failed
  EXPECT_EQ(ReadU8(cell), 0u);
  ch::DeleteTwoProtocolFacade(facade, 1);
}

}  // namespace
