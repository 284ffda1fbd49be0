// The service client: its small methods, its ticket request operation's close and deadline, the
// call-event handler, the glue's per-instance client and its login (not ready, already logged
// in, names beyond the limits, no ticket source, a refused login, the whole handshake against a
// server of the test's own), teardown while a request is pending, and the secrets it handles.
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/guest.h>
#include <vdk/guest/strings.h>
#include <vdkruntime/heap/process_heap.h>

#include "game/online_buffer_bytes.h"
#include "game/online_calls_fixture.h"
#include "game/online_driven_clock.h"
#include "game/online_heap_scan.h"
#include "game/online_planted_texts.h"
#include "game/online_refused_blocks.h"
#include "game/online_ticket_bytes.h"
#include "game/online_ticket_server.h"
#include "online/call_handlers/tickets/call_handlers_ticket_records.h"
#include "online/call_handlers/client/client_task_methods.h"
#include "online/call_handlers/calls/connection_context.h"
#include "online/call_handlers/client/service_client_methods.h"
#include "online/call_handlers/tickets/ticket_handshake.h"
#include "online/client_proxies/calls/client_call.h"
#include "online/client_proxies/facilities/framework_name.h"
#include "online/client_proxies/sealing/sealed_ticket.h"
#include "online/client_proxies/endpoints/server_protocol.h"
#include "online/connections/calls/call_context.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/async/operation.h"
#include "online/core_runtime/numbers/byte_array.h"
#include "online/foundation/buffers/accessors.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/protocol_types/crypto/dual_keyed_transform.h"
#include "online/remote_calls/service_client.h"
#include "online/remote_calls/ticket_request_operation.h"
#include "online/remote_calls/ticket_source.h"
#include "online/serialisation/streams/bit_stream.h"
#include "online/serialisation/calls/pending_calls.h"
#include "online/strings/timing/framework_clock.h"
#include "online/strings/text/framework_string.h"
#include "support/log_capture.h"

namespace {

namespace ch = tavo::online::call_handlers;
namespace cn = tavo::online::connections;
namespace cp = tavo::online::client_proxies;
namespace cr = tavo::online::core_runtime;
namespace fd = tavo::online::foundation;
namespace pt = tavo::online::protocol_types;
namespace rc = tavo::online::remote_calls;
namespace se = tavo::online::serialisation;
namespace st = tavo::online::strings;

using ticket_bytes::Bytes;
using namespace ticket_server;  // the test server and its guest memory

// The planted objects sit at fixed guest addresses whose gaps bound their sizes. Str has 0x1000
// bytes of words, so 1024 strings can be made before one would overwrite kClient. The operation's
// 160 bytes end at 0x826A23A0, just short of kObjects. A larger object or a longer slot table
// needs its neighbours moved first.
constexpr uint32_t kTexts = 0x826A0000;
constexpr uint32_t kStrings = 0x826A1000;  // FrameworkString words
constexpr uint32_t kClient = 0x826A2000;   // 72 bytes
constexpr uint32_t kContext = 0x826A2100;  // 36 bytes
constexpr uint32_t kPrincipal = 0x826A2200;
constexpr uint32_t kOp = 0x826A2300;       // 160 bytes
constexpr uint32_t kObjects = 0x826A2400;  // objects with planted classes
constexpr uint32_t kObjectClass = 0x826A2800;
constexpr uint32_t kEndpoint = 0x826A4000;  // a server protocol, 88 bytes
// The doubles take their guest addresses from the client task method table by index. 56 and 57 are
// used here, and the refused-storage case near the end takes 58 and 59, so a new double needs
// another index.
constexpr uint32_t kDetachDouble = ch::kClientTaskMethods.Address(56);
constexpr uint32_t kCloseDouble = ch::kClientTaskMethods.Address(57);

// Client fields.
constexpr uint32_t kContextWord = 12;
constexpr uint32_t kEndpointWord = 16;
// First of three operation words in a row, at 24, 28 and 32; the busy case reaches the other two
// by adding 4 per operation. The operation parameter follows at 36.
constexpr uint32_t kTicketRequest = 24;
constexpr uint32_t kLoginCall = 60;
constexpr uint32_t kPrincipalWord = 64;
constexpr uint32_t kLoggedIn = 68;
// Operation fields.
constexpr uint32_t kOpState = 28;
// A new request stands at step 0, waits for its prerequisites at step 1 and reads the server's
// answer at step 4. The step is separate from the state word at 28, where 1 is a timed wait, 2 a
// wait for an answer, 3 ready to run and 5 finished.
constexpr uint32_t kOpStep = 56;
constexpr uint32_t kOpNonce = 80;
// The first word of the result is the failure code; the word 8 bytes on belongs to it too and is
// copied along with it.
constexpr uint32_t kOpResult = 84;
// A 64-bit time in two words, the high one at 124 and the low one at 128, so a case that plants a
// deadline has to write both.
constexpr uint32_t kOpDeadline = 124;
constexpr uint32_t kOpAttached = 136;
// Two words, one for each transport, at 140 and 144. The closed byte follows them directly at 148.
constexpr uint32_t kOpTransports = 140;
constexpr uint32_t kOpClosed = 148;

// Shared ground for the cases: guest texts, numbered string words, calls on the heap and a test
// server. The server is a member, so what a case sets on it, its login count included, lasts until
// the case resets it.
class OnlineServiceClientTest : public OnlineCallsTest {
 protected:
  void SetUp() override {
    OnlineCallsTest::SetUp();
    texts_.emplace(kTexts);
  }
  void TearDown() override {
    // The installed source may be a local of the case, already destroyed when this runs, so the
    // pointer is taken out before the base class tears down.
    rc::InstallTicketSource(nullptr);
    OnlineCallsTest::TearDown();
  }
  // Each call uses the next free word, so strings made in one case don't overwrite each other.
  // They hold heap blocks until FreeStrings, which matters to cases that compare block counts.
  uint32_t Str(const std::string& text) {
    const uint32_t word = kStrings + 4 * strings_++;
    st::StringFromCString(word, (*texts_)(text));
    return word;
  }
  void FreeStrings() {
    for (uint32_t i = 0; i < strings_; ++i)
      st::StringDestroy(kStrings + 4 * i);
    // Numbering starts again at kStrings, so words returned before this point must not be used
    // afterwards: the next Str writes over them.
    strings_ = 0;
  }
  // The call is a heap block because it is handed over to the login, which gets rid of it in its
  // own time. Cases don't delete a call they passed to ServiceClientLogin; the only one deleted by
  // hand here was not passed to it.
  uint32_t NewCall() {
    const uint32_t call = cr::FrameworkNew(96, 0, 0);
    cp::ConstructClientCall(call, 0);
    return call;
  }
  // A case that calls this also destroys kPair before it ends. An ASSERT inside a helper leaves
  // only the helper, so the case itself carries on after a failure here.
  void MakeServer() { ASSERT_TRUE(InstallTestServer(server_)); }
  // Steps the client's ticket request as the scheduler would, until it is finished.
  void RunTicketRequest(uint32_t client) {
    // The operation word is read once, before stepping, and the final check reads the operation
    // again after it has finished. The operation therefore has to outlive its own completion,
    // until the client is released.
    const uint32_t op = ReadU32(client + kTicketRequest);
    ASSERT_NE(op, 0u);
    // State 5 means finished. The limit of 16 steps turns a request that waits or retries for ever
    // into a failed check instead of a hanging test.
    for (int i = 0; i < 16 && ReadU32(op + kOpState) != 5; ++i)
      rc::StepTicketRequestOperation(op);
    ASSERT_EQ(ReadU32(op + kOpState), 5u);
  }
  // The values the cases rely on are 1 for under way, 2 for succeeded, 3 for failed and 4 for
  // cancelled.
  uint32_t State(uint32_t call) const { return ReadU32(call + 12); }
  // The failure code has a meaning only beside a failed state, so the cases check the two
  // together.
  uint32_t Code(uint32_t call) const { return ReadU32(call + 36); }
  size_t LiveBlocks() const { return vdk::heap::ProcessHeap()->Stats().live_blocks; }

  std::optional<PlantedTexts> texts_;
  uint32_t strings_ = 0;
  TestServer server_;
};

// --- Small methods ---------------------------------------------------------------------------

TEST_F(OnlineServiceClientTest, SettersStoreTheirWordsAndTheParameterTestsNonZero) {
  rc::ConstructServiceClient(kClient);
  ch::SetClientSettingA(kClient, 11);
  ch::SetClientSettingB(kClient, 22);
  // The third setting lands at 20, not 12, because the words at 12 and 16 hold the context and the
  // endpoint.
  ch::SetClientSettingC(kClient, 33);
  EXPECT_EQ(ReadU32(kClient + 4), 11u);
  EXPECT_EQ(ReadU32(kClient + 8), 22u);
  EXPECT_EQ(ReadU32(kClient + 20), 33u);
  EXPECT_FALSE(ch::HasOperationParameter(kClient));
  // The value has only its top bit set. Read as a signed number it is negative, so a test for
  // greater than zero would miss it where a test for non-zero does not.
  ch::SetOperationParameter(kClient, 0x80000000);
  EXPECT_EQ(ReadU32(kClient + 36), 0x80000000u);
  EXPECT_TRUE(ch::HasOperationParameter(kClient));
}

TEST_F(OnlineServiceClientTest, AnOperationIsBusyOnlyWhenItExistsAndIsNotFinished) {
  rc::ConstructServiceClient(kClient);
  // The order must follow the client's words: entry 0 reads the word at 24, entry 1 the one at 28
  // and entry 2 the one at 32.
  bool (*busy[3])(uint32_t) = {&ch::IsTicketRequestBusy, &ch::IsSecondOperationBusy,
                               &ch::IsThirdOperationBusy};
  for (uint32_t which = 0; which < 3; ++which) {
    const uint32_t word = kClient + kTicketRequest + 4 * which;
    PlantU32(word, 0);
    EXPECT_FALSE(busy[which](kClient)) << which;
    cr::AsyncOperationInit(kOp, 0);
    PlantU32(word, kOp);
    for (uint32_t state : {0u, 1u, 2u, 4u}) {
      PlantU32(kOp + kOpState, state);
      EXPECT_TRUE(busy[which](kClient)) << which << state;
    }
    PlantU32(kOp + kOpState, 5);
    EXPECT_FALSE(busy[which](kClient)) << which;
    // Clearing the word leaves one operation planted at a time, so a function that read a
    // neighbour's word would find 0 and fail the busy checks.
    PlantU32(word, 0);
  }
}

TEST_F(OnlineServiceClientTest, TheContextIsDroppedOnceAndAnsweredForByName) {
  rc::ConstructServiceClient(kClient);
  EXPECT_FALSE(ch::IsContextNamed(kClient, 0));
  EXPECT_EQ(ch::GetClientContextPrincipal(kClient), 0u);
  EXPECT_EQ(ch::GetClientContextPrincipalField(kClient), 0u);
  ch::ConstructConnectionContextWith(kContext, 0, 0);
  // The context lies at a fixed address and is destroyed by hand at the end, so the client's
  // release must not be the last one.
  PlantU32(kContext + 4, 2);  // the client's reference and one of the case
  PlantU32(kClient + kContextWord, kContext);
  EXPECT_TRUE(ch::IsContextNamed(kClient, 0));  // an empty text equals the empty name
  EXPECT_TRUE(ch::IsContextNamed(kClient, (*texts_)("")));
  st::StringFromCString(kContext + 20, (*texts_)("alpha"));
  EXPECT_TRUE(ch::IsContextNamed(kClient, (*texts_)("alpha")));
  EXPECT_FALSE(ch::IsContextNamed(kClient, (*texts_)("beta")));
  EXPECT_FALSE(ch::IsContextNamed(kClient, 0));
  EXPECT_EQ(ch::GetClientContextPrincipalField(kClient), 0u);  // no principal
  // The field is found in two hops: the context's word 24 leads to the principal, and the
  // principal's word 8 holds the value. With either hop empty the answer is 0, as the checks above
  // show.
  PlantU32(kPrincipal, 0);
  PlantU32(kPrincipal + 4, 1);
  PlantU32(kPrincipal + 8, 0x7777);
  PlantU32(kContext + 24, kPrincipal);
  EXPECT_EQ(ch::GetClientContextPrincipal(kClient), kPrincipal);
  EXPECT_EQ(ch::GetClientContextPrincipalField(kClient), 0x7777u);
  // The first drop clears the client's word and the second then finds nothing to release. If the
  // word stayed, the count would go from 2 to 0 instead of stopping at 1.
  ch::DropConnectionContext(kClient);
  ch::DropConnectionContext(kClient);
  EXPECT_EQ(ReadU32(kClient + kContextWord), 0u);
  EXPECT_EQ(ReadU32(kContext + 4), 1u);  // released once
  ch::DestroyConnectionContext(kContext);
}

TEST_F(OnlineServiceClientTest, ServedHandlersGoIntoTheEndpointsSetOnlyWithAnEndpoint) {
  rc::ConstructServiceClient(kClient);
  // Without an endpoint there is no set to change, so both calls answer false. Once one is
  // planted, the answer says whether the set changed: adding a handler twice or removing it twice
  // gives true and then false.
  EXPECT_FALSE(ch::AddServedHandler(kClient, 0x826A5000));
  EXPECT_FALSE(ch::RemoveServedHandler(kClient, 0x826A5000));
  cp::ConstructServerProtocol(kEndpoint, 0);
  PlantU32(kClient + kEndpointWord, kEndpoint);
  EXPECT_TRUE(ch::AddServedHandler(kClient, 0x826A5000));
  EXPECT_FALSE(ch::AddServedHandler(kClient, 0x826A5000));
  EXPECT_TRUE(ch::RemoveServedHandler(kClient, 0x826A5000));
  EXPECT_FALSE(ch::RemoveServedHandler(kClient, 0x826A5000));
  cp::DestroyServerProtocol(kEndpoint);
}

// --- The ticket request's own methods --------------------------------------------------------

class OnlineTicketRequestCloseTest : public OnlineServiceClientTest {
 protected:
  // The 28 slots are cleared first, covering 0 to 27, the highest one used. Only the notify and
  // close slots are then filled, so a call through another slot cannot be mistaken for one of the
  // two doubles.
  void SetUp() override {
    OnlineServiceClientTest::SetUp();
    // Objects: an attached one (slot 10 detach; a second reference, so the release keeps it) and
    // two transports (slot 27).
    for (uint32_t slot = 0; slot < 28; ++slot)
      PlantU32(kObjectClass + 4 * slot, 0);
    PlantU32(kObjectClass + 4 * ch::kNotifySlot, kDetachDouble);
    PlantU32(kObjectClass + 4 * ch::kTransportCloseSlot, kCloseDouble);
    for (uint32_t i = 0; i < 3; ++i) {
      PlantU32(kObjects + 16 * i, kObjectClass);
      PlantU32(kObjects + 16 * i + 4, 2);
    }
    // Each entry pairs the slot with the object it was called on, so comparing the whole list
    // checks the order of the calls as well as their number.
    RegisterDouble<void(uint32_t)>(kDetachDouble, [this](uint32_t o) {
      calls_.push_back({10, o});
    });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(kCloseDouble,
                                                       [this](uint32_t o, uint32_t a, uint32_t b) {
                                                         calls_.push_back({27, o});
                                                         EXPECT_EQ(a, 6u);
                                                         EXPECT_EQ(b, 1u);
                                                       });
  }
  // The three words: attached (or 0) and both transports.
  void Plant(uint32_t base, bool attached) {
    PlantU32(base, 0);  // the closed byte and its padding
    // In this layout the closed byte comes first and the object words follow it, while the ticket
    // request keeps its closed byte after them. CloseRelayOperation is given the three addresses
    // separately and so does not depend on either.
    PlantU32(base + 4, attached ? kObjects : 0);
    PlantU32(base + 8, kObjects + 16);
    PlantU32(base + 12, kObjects + 32);
  }
  std::vector<std::pair<uint32_t, uint32_t>> calls_;
};

TEST_F(OnlineTicketRequestCloseTest, ClosingRunsOnceAndAlwaysTellsBothTransports) {
  using Calls = std::vector<std::pair<uint32_t, uint32_t>>;
  cr::AsyncOperationInit(kOp, 0);
  for (bool attached : {true, false}) {
    calls_.clear();
    // Only the flag byte is reset between the passes. Left at its value from the first pass, it
    // would make both closes of the second pass do nothing.
    vdk::guest::At<uint8_t>(kOp + kOpClosed) = 0;
    PlantU32(kOp + kOpAttached, attached ? kObjects : 0);
    PlantU32(kOp + kOpTransports, kObjects + 16);
    PlantU32(kOp + kOpTransports + 4, kObjects + 32);
    ch::CloseTicketRequest(kOp);
    // The second close finds the closed byte set. The expected list holds one round of calls, so a
    // repeat would show up as extra entries.
    ch::CloseTicketRequest(kOp);
    const Calls expected = attached
                               ? Calls{{10, kObjects}, {27, kObjects + 16}, {27, kObjects + 32}}
                               : Calls{{27, kObjects + 16}, {27, kObjects + 32}};
    EXPECT_EQ(calls_, expected) << attached;
    EXPECT_EQ(ReadU32(kOp + kOpAttached), 0u);
    if (attached) {
      EXPECT_EQ(ReadU32(kObjects + 4), 1u);  // released once
    }
    // The first pass took one of the two references; this puts it back so that the object enters
    // each pass with the same count.
    PlantU32(kObjects + 4, 2);
  }
}

TEST_F(OnlineTicketRequestCloseTest, NoticesReachTheRequestAndItsAuxiliaryObjectWhenThereIsOne) {
  std::vector<std::vector<uint32_t>> notices;
  // This replaces the double from SetUp at the same address. That one takes only the object, while
  // a notice also carries two arguments, which are checked here.
  RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(kDetachDouble,
                                                     [&](uint32_t o, uint32_t a, uint32_t b) {
                                                       notices.push_back({o, a, b});
                                                     });
  rc::ConstructServiceClient(kClient);
  ch::NotifyTicketRequest(kClient, 1, 2);  // no request: nothing
  cr::AsyncOperationInit(kOp, 0);
  // The request is told through slot 10 of its own class. The planted class goes in after
  // AsyncOperationInit, so nothing the initialisation writes can replace it.
  PlantU32(kOp, kObjectClass);
  PlantU32(kClient + kTicketRequest, kOp);
  ch::NotifyTicketRequest(kClient, 3, 4);
  PlantU32(kOp + 132, 0);
  ch::NotifyAuxiliaryObject(kOp, 5, 6);  // no auxiliary object: nothing
  PlantU32(kOp + 132, kObjects + 16);
  ch::NotifyAuxiliaryObject(kOp, 7, 8);
  // The pairs 1, 2 and 5, 6 are missing because their targets were 0 when they were sent. Only the
  // other two notices are delivered, in the order they were made.
  EXPECT_EQ(notices, (std::vector<std::vector<uint32_t>>{{kOp, 3, 4}, {kObjects + 16, 7, 8}}));
}

TEST_F(OnlineServiceClientTest, ResumingHandsTheLastCallResultToTheCompletionStep) {
  // This operation comes from the heap, unlike the planted kOp, because
  // DeleteTicketRequestOperation with 1 gives its storage back at the end.
  const uint32_t op = cr::FrameworkNew(160, 0, 0);
  rc::ConstructTicketRequestOperation(op, 0, 0, 0, -1, 0);
  PlantU32(op + 112, 0x80010004);  // the last call result
  ch::ResumeWithLastCallResult(op);
  EXPECT_EQ(ReadU32(op + kOpResult), 0x80010004u);  // a failure becomes the operation's result
  EXPECT_EQ(ReadU32(op + 56), 4u);                  // to the answer step
  EXPECT_EQ(ReadU32(op + kOpState), 3u);            // ready to run
  // One step is enough: the operation resumes at the answer step with a failure already in its
  // result, so it finishes there and keeps that code.
  rc::StepTicketRequestOperation(op);
  EXPECT_EQ(ReadU32(op + kOpState), 5u);
  EXPECT_EQ(ReadU32(op + kOpResult), 0x80010004u);
  rc::DeleteTicketRequestOperation(op, 1);
}

TEST_F(OnlineTicketRequestCloseTest, ARelayOperationStopsAfterItsAttachedObject) {
  using Calls = std::vector<std::pair<uint32_t, uint32_t>>;
  constexpr uint32_t kRelay = 0x826A6000;  // closed byte, attached word, two transports
  Plant(kRelay, true);
  ch::CloseRelayOperation(kRelay, kRelay + 4, kRelay + 8);
  ch::CloseRelayOperation(kRelay, kRelay + 4, kRelay + 8);
  // With an attached object the relay tells that object alone and leaves the transports out, where
  // the ticket request tells all three. Only a relay without one, as in the second half, closes
  // its transports itself.
  EXPECT_EQ(calls_, (Calls{{10, kObjects}}));
  EXPECT_EQ(ReadU32(kObjects + 4), 1u);
  calls_.clear();
  Plant(kRelay, false);
  ch::CloseRelayOperation(kRelay, kRelay + 4, kRelay + 8);
  EXPECT_EQ(calls_, (Calls{{27, kObjects + 16}, {27, kObjects + 32}}));
}

TEST_F(OnlineServiceClientTest, TheDeadlineComparesUnsignedAgainstTheClock) {
  cr::AsyncOperationInit(kOp, 0);
  const uint64_t now = st::CurrentTime();
  struct Case {
    uint64_t deadline;
    bool passed;
  };
  // The last case shows the unsigned compare: all bits set would be -1 as a signed number and
  // count as long past, but unsigned it is the furthest time there is. The deadline a minute ahead
  // leaves room for the real clock to advance while the case runs.
  for (const Case& c :
       {Case{0, true}, Case{now - 1, true}, Case{now + 60000, false}, Case{~uint64_t{0}, false}}) {
    PlantU32(kOp + kOpDeadline, static_cast<uint32_t>(c.deadline >> 32));
    PlantU32(kOp + kOpDeadline + 4, static_cast<uint32_t>(c.deadline));
    EXPECT_EQ(ch::IsDeadlinePassed(kOp), c.passed) << c.deadline;
  }
  PlantU32(kOp + kOpResult, 0x8005000A);
  PlantU32(kOp + kOpResult + 8, 9);
  constexpr uint32_t kCopy = 0x826A6100;
  // The result is written through the first argument, and that same address is returned.
  EXPECT_EQ(ch::GetOperationResult(kCopy, kOp), kCopy);
  EXPECT_EQ(ReadU32(kCopy), 0x8005000Au);
  EXPECT_EQ(ReadU32(kCopy + 8), 9u);
}

TEST_F(OnlineServiceClientTest, ACallEventSignalsOrCancelsByItsKind) {
  constexpr uint32_t kEvent = 0x826A7000;
  constexpr uint32_t kTarget = 0x826A7010;
  const uint32_t call = NewContext();
  // The call has to be under way, state 1, or the cancelling event below would have nothing to
  // end.
  ASSERT_TRUE(cn::BeginCall(call));
  // The kinds on either side of the two that act. The kind is read from the event's second word;
  // the target holds the signal byte first and the call at 4, and neither may change here.
  for (uint32_t kind : {0u, 1u, 3u, 5u}) {
    PlantU32(kEvent + 4, kind);
    PlantU32(kTarget, 0);
    PlantU32(kTarget + 4, call);
    ch::OnCallEvent(kEvent, kTarget);
    EXPECT_EQ(ReadU32(kTarget), 0u) << kind;
    EXPECT_EQ(State(call), 1u) << kind;
  }
  PlantU32(kEvent + 4, 2);
  ch::OnCallEvent(kEvent, kTarget);
  // Kind 2 sets only the first byte of the target and leaves the call running.
  EXPECT_EQ(vdk::guest::At<uint8_t>(kTarget), 1u);
  EXPECT_EQ(State(call), 1u);
  PlantU32(kEvent + 4, 4);
  PlantU32(kTarget + 4, 0);
  ch::OnCallEvent(kEvent, kTarget);  // no call: nothing to cancel
  PlantU32(kTarget + 4, call);
  ch::OnCallEvent(kEvent, kTarget);
  EXPECT_EQ(State(call), 4u);
  ch::OnCallEvent(kEvent, kTarget);  // an ended call stays as it is
  EXPECT_EQ(State(call), 4u);
  cn::DeleteCallContext(call, 1);
}

// --- The glue's client and login -------------------------------------------------------------

TEST_F(OnlineServiceClientTest, TheInstanceKeepsOneClientUntilItIsReleased) {
  const uint32_t client = rc::GetServiceClient();
  ASSERT_NE(client, 0u);
  EXPECT_EQ(rc::GetServiceClient(), client);
  EXPECT_FALSE(rc::IsServiceClientReady(client));
  // Preparing works on the client that already exists: it makes that one ready instead of building
  // another, which the unchanged address below confirms.
  rc::PrepareServiceClient(Str(std::string(200, 'n')));
  EXPECT_EQ(rc::GetServiceClient(), client);
  EXPECT_TRUE(rc::IsServiceClientReady(client));
  // Of the 200 characters 127 are kept. The read allows up to 300, so a name that was cut later or
  // not ended would come back longer and fail.
  EXPECT_EQ(vdk::guest::ReadString(cp::FrameworkNameBuffer(), 300), std::string(127, 'n'));
  rc::ReleaseServiceClient();
  rc::ReleaseServiceClient();  // none left: nothing
  const uint32_t again = rc::GetServiceClient();
  ASSERT_NE(again, 0u);
  // Readiness shows that this is a new client. Its address would prove nothing, since the heap may
  // hand out the same block again.
  EXPECT_FALSE(rc::IsServiceClientReady(again));
  rc::ReleaseServiceClient();
  FreeStrings();
}

TEST_F(OnlineServiceClientTest, ALoginOfAClientNotReadyIsRefusedAndItsCallGoes) {
  cp::DeleteClientCall(NewCall(), 1);  // what the first call and string make once
  Str("warm");
  FreeStrings();
  rc::ServiceClientTable();
  const size_t before = LiveBlocks();
  // Two ways of not being ready: no client at all, and a client that was constructed but had no
  // tables registered. Both must still dispose of the call they were given.
  EXPECT_FALSE(rc::ServiceClientLogin(0, NewCall(), Str("player"), Str(kCredential), -1));
  rc::ConstructServiceClient(kClient);
  EXPECT_FALSE(rc::ServiceClientLogin(kClient, NewCall(), Str("player"), Str(kCredential), -1));
  // The strings own heap blocks too, so they go before the count is compared; what remains
  // different could then only be a call left behind.
  FreeStrings();
  EXPECT_EQ(LiveBlocks(), before);
}

TEST_F(OnlineServiceClientTest, NamesBeyondTheLimitsBeginTheCallAndFailIt) {
  MakeServer();
  const uint32_t client = rc::GetServiceClient();
  rc::RegisterServiceClientTables(client);
  struct Case {
    size_t name;
    size_t credential;
    bool refused;
  };
  // The limits are 63 characters for the name and 255 for the credential, and each refused case
  // goes one beyond one of them. The permitted case comes last, so the server's login count is
  // still 0 when the refused ones check it.
  for (const Case& c : {Case{64, 10, true}, Case{10, 256, true}, Case{63, 255, false}}) {
    const uint32_t call = NewCall();
    const bool started = rc::ServiceClientLogin(client, call, Str(std::string(c.name, 'p')),
                                                Str(std::string(c.credential, 'c')), -1);
    // All three logins answer false, so the answer alone does not tell them apart. The code does:
    // 0x80010001 comes from the client itself, 0x8005000A from the server's refusal.
    EXPECT_EQ(started, false) << c.name << " " << c.credential;
    if (c.refused) {
      EXPECT_EQ(State(call), 3u);
      EXPECT_EQ(Code(call), 0x80010001u);
      EXPECT_EQ(server_.logins_, 0);
    } else {
      EXPECT_EQ(server_.logins_, 1);  // within the limits: asked, refused by the server
      EXPECT_EQ(Code(call), 0x8005000Au);
    }
  }
  rc::ReleaseServiceClient();
  pt::DestroyDualKeyedTransform(kPair);
  FreeStrings();
}

TEST_F(OnlineServiceClientTest, WithoutATicketSourceTheLoginFailsWithTheDefaultFailure) {
  tavo::test::LogCapture log;
  const uint32_t client = rc::GetServiceClient();
  rc::RegisterServiceClientTables(client);
  // Two logins on the same client: both calls must fail alike, while the log line counted below
  // appears for the first one only.
  for (int i = 0; i < 2; ++i) {
    const uint32_t call = NewCall();
    EXPECT_FALSE(rc::ServiceClientLogin(client, call, Str("player"), Str(kCredential), -1));
    EXPECT_EQ(State(call), 3u);
    EXPECT_EQ(Code(call), 0x80010001u);
  }
  size_t lines = 0;
  for (const std::string& line : log.Lines()) {
    if (line.find("no ticket source") != std::string::npos) ++lines;
    EXPECT_EQ(line.find(kCredential), std::string::npos);
  }
  EXPECT_EQ(lines, 1u);  // logged once
  rc::ReleaseServiceClient();
  FreeStrings();
}

TEST_F(OnlineServiceClientTest, ALoginAuthenticatesThroughTheServerAndThenSucceedsAtOnce) {
  tavo::test::LogCapture log;
  MakeServer();
  rc::PrepareServiceClient(Str("service"));
  const uint32_t client = rc::GetServiceClient();
  const uint32_t call = NewCall();
  // True means only that the request was started. The call stays at state 1 until the operation is
  // stepped to its end.
  ASSERT_TRUE(rc::ServiceClientLogin(client, call, Str("player"), Str(kCredential), -1));
  EXPECT_EQ(State(call), 1u);  // under way
  EXPECT_EQ(ReadU32(client + kLoginCall), call);
  EXPECT_TRUE(ch::IsContextNamed(client, (*texts_)("player")));
  EXPECT_EQ(ch::GetClientContextPrincipalField(client), kIdentity);
  EXPECT_TRUE(ch::IsTicketRequestBusy(client));
  // The context keeps the framework's name and the principal's; the credential is not kept.
  const uint32_t context = ReadU32(client + kContextWord);
  EXPECT_EQ(vdk::guest::ReadString(ReadU32(context + 16), 64), "service");
  EXPECT_EQ(vdk::guest::ReadString(ReadU32(context + 20), 64), "player");
  RunTicketRequest(client);
  EXPECT_TRUE(server_.accepted_);
  EXPECT_EQ(server_.exchanges_, 1);
  EXPECT_EQ(State(call), 2u);
  EXPECT_EQ(vdk::guest::At<uint8_t>(client + kLoggedIn), 1u);
  EXPECT_FALSE(ch::IsTicketRequestBusy(client));
  // Logged in: a second login succeeds at once, without the server.
  const uint32_t second = NewCall();
  // A different name and a credential the server was not given both pass, because a logged-in
  // client looks at neither. The server's count staying at 1 confirms that it was not asked.
  EXPECT_TRUE(rc::ServiceClientLogin(client, second, Str("other"), Str("x"), -1));
  EXPECT_EQ(State(second), 2u);
  EXPECT_EQ(server_.logins_, 1);
  rc::ReleaseServiceClient();
  FreeStrings();
  pt::DestroyDualKeyedTransform(kPair);
  // The credential never reaches the log.
  for (const std::string& line : log.Lines())
    EXPECT_EQ(line.find(kCredential), std::string::npos);
}

// A login that fails after the context was opened (the ticket refused, the server not reached)
// leaves no context: the same name logs in through the server again, and a wrong credential is
// refused there.
TEST_F(OnlineServiceClientTest, AFailedLoginLeavesNoContextSoTheSameNameAsksTheServerAgain) {
  struct Case {
    const char* name;
    bool other_key;   // the server seals the ticket with another key: refused (0x8005000A)
    bool reachable;   // false: the exchange does not reach the server (0x80010004)
    uint32_t code;
  };
  const Case cases[] = {{"ticket refused", true, true, 0x8005000A},
                        {"server not reached", false, false, 0x80010004}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeServer();
    // The server outlives the pass, so its count is reset here. Within a pass it then reads 1
    // after the failed login, 2 after the wrong credential and 3 after the right one.
    server_.logins_ = 0;
    server_.seal_key_ = c.other_key ? kOtherKey : kServerKey;
    server_.reachable_ = c.reachable;
    const uint32_t client = rc::GetServiceClient();
    rc::RegisterServiceClientTables(client);
    const uint32_t call = NewCall();
    // The login starts in both cases because the credential itself is accepted. What fails is the
    // ticket exchange, which comes only when the request is stepped.
    ASSERT_TRUE(rc::ServiceClientLogin(client, call, Str("player"), Str(kCredential), -1));
    EXPECT_TRUE(ch::IsContextNamed(client, (*texts_)("player")));  // opened for the request
    RunTicketRequest(client);
    EXPECT_EQ(State(call), 3u);
    EXPECT_EQ(Code(call), c.code);
    EXPECT_EQ(vdk::guest::At<uint8_t>(client + kLoggedIn), 0u);
    // A login under the name of an open context succeeds at once without asking the server. A
    // context left over from this failure would therefore let the wrong credential below through.
    EXPECT_EQ(ReadU32(client + kContextWord), 0u);
    EXPECT_FALSE(ch::IsContextNamed(client, (*texts_)("player")));
    EXPECT_EQ(ReadU32(client + kPrincipalWord), 0u);
    // The same name again, with a wrong credential: the server is asked and refuses it.
    const uint32_t again = NewCall();
    EXPECT_FALSE(rc::ServiceClientLogin(client, again, Str("player"), Str("wrong"), -1));
    EXPECT_EQ(server_.logins_, 2);
    EXPECT_EQ(State(again), 3u);
    EXPECT_EQ(Code(again), 0x8005000Au);
    EXPECT_EQ(ReadU32(client + kContextWord), 0u);
    // With the right credential and a server that accepts, it logs in through the server.
    server_.seal_key_ = kServerKey;
    server_.reachable_ = true;
    const uint32_t right = NewCall();
    ASSERT_TRUE(rc::ServiceClientLogin(client, right, Str("player"), Str(kCredential), -1));
    EXPECT_EQ(server_.logins_, 3);
    RunTicketRequest(client);
    EXPECT_EQ(State(right), 2u);
    EXPECT_EQ(vdk::guest::At<uint8_t>(client + kLoggedIn), 1u);
    EXPECT_TRUE(ch::IsContextNamed(client, (*texts_)("player")));
    rc::ReleaseServiceClient();
    pt::DestroyDualKeyedTransform(kPair);
    FreeStrings();
  }
}

TEST_F(OnlineServiceClientTest, AnUnreachableServerFailsTheLoginAsConnectionGone) {
  MakeServer();
  // Only the exchange is cut off; the credential check still answers, so the login starts and
  // fails later with 0x80010004.
  server_.reachable_ = false;
  const uint32_t client = rc::GetServiceClient();
  rc::RegisterServiceClientTables(client);
  const uint32_t call = NewCall();
  ASSERT_TRUE(rc::ServiceClientLogin(client, call, Str("player"), Str(kCredential), -1));
  RunTicketRequest(client);
  EXPECT_EQ(State(call), 3u);
  EXPECT_EQ(Code(call), 0x80010004u);
  rc::ReleaseServiceClient();
  pt::DestroyDualKeyedTransform(kPair);
  FreeStrings();
}

TEST_F(OnlineServiceClientTest, ReleasingTheClientWhileItsRequestIsPendingCancelsTheCall) {
  MakeServer();
  const uint32_t client = rc::GetServiceClient();
  rc::RegisterServiceClientTables(client);
  const uint32_t call = NewCall();
  ASSERT_TRUE(rc::ServiceClientLogin(client, call, Str("player"), Str(kCredential), -1));
  const uint32_t op = ReadU32(client + kTicketRequest);
  rc::StepTicketRequestOperation(op);  // one step in: still pending
  // The id under which the call waits in the pending table is read now, because the call must not
  // be read once the client has been released.
  const uint32_t id = ReadU32(call + 48);
  ASSERT_EQ(se::LookUpPendingCall(table_, id), call);
  rc::ReleaseServiceClient();
  EXPECT_EQ(se::LookUpPendingCall(table_, id), 0u);  // a late answer finds nothing
  EXPECT_EQ(server_.exchanges_, 0);
  FreeStrings();
  pt::DestroyDualKeyedTransform(kPair);
}

TEST_F(OnlineServiceClientTest, AnAnswerThatComesLaterCompletesTheWaitingRequest) {
  MakeServer();
  server_.later_ = true;
  const uint32_t client = rc::GetServiceClient();
  rc::RegisterServiceClientTables(client);
  const uint32_t call = NewCall();
  ASSERT_TRUE(rc::ServiceClientLogin(client, call, Str("player"), Str(kCredential), -1));
  const uint32_t op = ReadU32(client + kTicketRequest);
  // Eight steps are more than the request needs to reach its exchange. The surplus ones check that
  // stepping a waiting request neither sends again nor ends it.
  for (int i = 0; i < 8; ++i)
    rc::StepTicketRequestOperation(op);
  EXPECT_EQ(server_.pending_[0], op);
  EXPECT_EQ(ReadU32(op + kOpState), 2u);  // waiting for the answer, however often stepped
  EXPECT_EQ(State(call), 1u);
  // Filling the answer buffer does not wake the request. The source has to write the answer first
  // and then complete the exchange, since the request reads the buffer when it next runs.
  server_.Answer(server_.pending_[1], server_.pending_[2]);
  rc::CompleteTicketExchange(op, true);
  EXPECT_EQ(ReadU32(op + kOpState), 3u);  // ready to run
  // The second completion reports failure. If it counted, it would overturn the first one and the
  // call would end at 3 instead of 2.
  rc::CompleteTicketExchange(op, false);  // a second completion changes nothing
  RunTicketRequest(client);
  EXPECT_EQ(State(call), 2u);
  EXPECT_TRUE(server_.abandoned_.empty());
  rc::ReleaseServiceClient();
  pt::DestroyDualKeyedTransform(kPair);
  FreeStrings();
}

TEST_F(OnlineServiceClientTest, ATeardownDuringAPendingExchangeAbandonsItAtTheSource) {
  MakeServer();
  server_.later_ = true;
  const uint32_t client = rc::GetServiceClient();
  rc::RegisterServiceClientTables(client);
  const uint32_t call = NewCall();
  ASSERT_TRUE(rc::ServiceClientLogin(client, call, Str("player"), Str(kCredential), -1));
  const uint32_t op = ReadU32(client + kTicketRequest);
  for (int i = 0; i < 8; ++i)
    rc::StepTicketRequestOperation(op);
  ASSERT_EQ(server_.pending_[0], op);
  const uint32_t id = ReadU32(call + 48);
  rc::ReleaseServiceClient();
  // The comparison is with a list of exactly one entry, so abandoning the exchange twice would
  // fail as well as not abandoning it.
  EXPECT_EQ(server_.abandoned_, std::vector<uint32_t>{op});
  EXPECT_EQ(se::LookUpPendingCall(table_, id), 0u);
  pt::DestroyDualKeyedTransform(kPair);
  FreeStrings();
}

TEST_F(OnlineServiceClientTest, LoginsAndTeardownsRepeatedLeaveNothingBehind) {
  MakeServer();
  size_t after_first = 0;
  for (int round = 0; round < 3; ++round) {
    for (bool finish : {true, false}) {
      rc::PrepareServiceClient(Str("service"));
      const uint32_t client = rc::GetServiceClient();
      ASSERT_TRUE(rc::ServiceClientLogin(client, NewCall(), Str("player"), Str(kCredential), -1));
      if (finish) RunTicketRequest(client);  // else torn down while pending
      rc::ReleaseServiceClient();
      FreeStrings();
    }
    // The baseline is taken after a full round, finished and unfinished login both, because the
    // first use makes things that stay. The two later rounds must add no block to it.
    if (round == 0) after_first = LiveBlocks();
  }
  EXPECT_EQ(LiveBlocks(), after_first);
  pt::DestroyDualKeyedTransform(kPair);
}

TEST_F(OnlineServiceClientTest, TheClientAnswersItsTimeOutAndItsParameterWord) {
  rc::ConstructServiceClient(kClient);
  EXPECT_EQ(rc::ServiceClientTimeoutMs(kClient), -1);
  // The function answers with the address of the parameter word, not its value, so a holder of it
  // sees later changes, as the 500 set below.
  EXPECT_EQ(rc::ServiceClientOperationParameterCell(kClient), kClient + 36);
  ch::SetOperationParameter(kClient, 500);
  EXPECT_EQ(ReadU32(rc::ServiceClientOperationParameterCell(kClient)), 500u);
}

TEST_F(OnlineServiceClientTest, ATicketRequestPastItsDeadlineFailsBeforeSending) {
  MakeServer();
  const uint32_t client = rc::GetServiceClient();
  rc::RegisterServiceClientTables(client);
  const uint32_t call = NewCall();
  ASSERT_TRUE(rc::ServiceClientLogin(client, call, Str("player"), Str(kCredential), 0));
  const uint32_t op = ReadU32(client + kTicketRequest);
  // Without a source the prerequisites are never met, so the request waits in step 1 until its
  // deadline passes on the driven clock.
  rc::InstallTicketSource(nullptr);
  DrivenCounter counter;
  counter.SetFrameworkTime(5000);
  // The planted deadline replaces whatever the login's time-out produced, so the case depends only
  // on the driven clock: 5000 is before 6000 and the request waits, 6001 is after it.
  PlantU32(op + kOpDeadline, 0);
  PlantU32(op + kOpDeadline + 4, 6000);
  for (int i = 0; i < 6; ++i)
    rc::StepTicketRequestOperation(op);
  // After the fixed steps the request may be between two waits, so it is stepped on until it is
  // back in its timed wait, where the checks below expect it.
  for (int i = 0; i < 4 && ReadU32(op + kOpState) != 1; ++i)
    rc::StepTicketRequestOperation(op);
  EXPECT_EQ(State(call), 1u);  // still waiting, every 100 ms
  EXPECT_EQ(ReadU32(op + kOpState), 1u);
  EXPECT_EQ(ReadU32(op + 32), rc::kTicketRequestRetryMs);
  counter.SetFrameworkTime(6001);
  RunTicketRequest(client);
  EXPECT_EQ(State(call), 3u);
  // This code belongs to the deadline alone among these cases: an unreachable server gives
  // 0x80010004 and a refused ticket 0x8005000A.
  EXPECT_EQ(Code(call), 0x8001000Bu);
  EXPECT_EQ(server_.exchanges_, 0);
  rc::ReleaseServiceClient();
  pt::DestroyDualKeyedTransform(kPair);
  FreeStrings();
}

// --- Hostile servers and repeated logins --------------------------------------------------------

// A u32 as the wire has it (least significant byte first).
Bytes Le(uint32_t value) {
  // For example, 4 becomes the bytes 4, 0, 0, 0. Words in guest memory have the opposite order, so
  // an answer can't be built by planting words.
  return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
          static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
}
Bytes Join(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(OnlineServiceClientTest, ALoginDuringALoginLeavesTheRunningRequestsCallAlone) {
  MakeServer();
  struct Case {
    const char* name;
    bool answer;  // connected under that name already: succeeded at once
  };
  // A fresh client for each name: the running login's own name, another one and an empty one. Only
  // the first finds the open context under its name; the other two fail without disturbing the
  // login under way.
  for (const Case& c : {Case{"player", true}, Case{"other", false}, Case{"", false}}) {
    rc::PrepareServiceClient(Str("service"));
    const uint32_t client = rc::GetServiceClient();
    server_.logins_ = 0;
    const uint32_t call = NewCall();
    ASSERT_TRUE(rc::ServiceClientLogin(client, call, Str("player"), Str(kCredential), -1));
    // Both strings are made before the blocks are counted, so the only block the repeated login
    // could leave in the count is its own call.
    const uint32_t name = Str(c.name);
    const uint32_t credential = Str(kCredential);
    const size_t before = LiveBlocks();
    EXPECT_EQ(rc::ServiceClientLogin(client, NewCall(), name, credential, -1), c.answer) << c.name;
    EXPECT_EQ(LiveBlocks(), before) << c.name;  // the repeated login's call is gone already
    EXPECT_EQ(ReadU32(client + kLoginCall), call);
    EXPECT_EQ(server_.logins_, 1);
    EXPECT_EQ(State(call), 1u);
    // The running login's own call handed in again is left to it.
    EXPECT_FALSE(rc::ServiceClientLogin(client, call, name, credential, -1));
    EXPECT_EQ(State(call), 1u);
    RunTicketRequest(client);
    EXPECT_EQ(State(call), 2u) << c.name;  // the first login ends as the server says
    EXPECT_EQ(vdk::guest::At<uint8_t>(client + kLoggedIn), 1u);
    rc::ReleaseServiceClient();
    FreeStrings();
  }
  pt::DestroyDualKeyedTransform(kPair);
}

TEST_F(OnlineServiceClientTest, HostileAnswersFailTheLoginAndLeaveNothingBehind) {
  MakeServer();
  struct Case {
    const char* what;
    std::function<Bytes(uint32_t nonce)> answer;
    uint32_t size_word;
    bool accepted;
  };
  // An accepted answer is a byte count of 4 followed by the nonce plus one. For a nonce of 0x10
  // that is 04 00 00 00 11 00 00 00. Each rejected case breaks one part of this. The largest count
  // also tests the bounds arithmetic: 0xFFFFFFFF added to a position of 4 wraps round to 3 in 32
  // bits and would look as if it fitted.
  const std::vector<Case> cases{
      {"nothing", [](uint32_t) { return Bytes{}; }, 0, false},
      {"count cut",
       [](uint32_t) {
         return Bytes{4, 0};
       },
       0, false},
      {"block cut",
       [](uint32_t n) {
         // The count promises four bytes and only the first two of the right value follow, so the
         // reader must notice the end of the answer and not take a partial match.
         return Join(Le(4), {Le(n + 1)[0], Le(n + 1)[1]});
       },
       0, false},
      {"huge count", [](uint32_t n) { return Join(Le(0xFFFFFFF0), Le(n + 1)); }, 0, false},
      {"huge count and size", [](uint32_t n) { return Join(Le(0xFFFFFFFF), Le(n + 1)); },
       0xFFFFFFFF, false},
      {"two-byte block", [](uint32_t n) { return Join(Le(2), Le(n + 1)); }, 0, false},
      {"nonce + 2", [](uint32_t n) { return Join(Le(4), Le(n + 2)); }, 0, false},
      {"the nonce", [](uint32_t n) { return Join(Le(4), Le(n)); }, 0, false},
      {"refusal", [](uint32_t) { return Join(Le(4), Le(0)); }, 0, false},
      // A size word past the buffer's capacity is clamped to it: the whole block still reads.
      {"size past capacity", [](uint32_t n) { return Join(Le(4), Le(n + 1)); }, 0xFFFFFFFF, true},
      {"right", [](uint32_t n) { return Join(Le(4), Le(n + 1)); }, 0, true},
  };
  size_t after_first = 0;
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    server_.script_ = c.answer;
    server_.size_word_ = c.size_word;
    rc::PrepareServiceClient(Str("service"));
    const uint32_t client = rc::GetServiceClient();
    const uint32_t call = NewCall();
    ASSERT_TRUE(rc::ServiceClientLogin(client, call, Str("player"), Str(kCredential), -1));
    RunTicketRequest(client);
    EXPECT_EQ(State(call), c.accepted ? 2u : 3u) << c.what;
    if (!c.accepted) { EXPECT_EQ(Code(call), 0x8005000Au) << c.what; }
    EXPECT_EQ(vdk::guest::At<uint8_t>(client + kLoggedIn), c.accepted ? 1u : 0u) << c.what;
    rc::ReleaseServiceClient();
    FreeStrings();
    // The first case sets the baseline and is compared with itself. Every later one, the accepted
    // ones included, must come back to the same count.
    if (i == 0) after_first = LiveBlocks();
    EXPECT_EQ(LiveBlocks(), after_first) << c.what;
  }
  pt::DestroyDualKeyedTransform(kPair);
}

TEST_F(OnlineServiceClientTest, ACompletionAfterTheTeardownReachesNothing) {
  MakeServer();
  server_.later_ = true;
  const uint32_t client = rc::GetServiceClient();
  rc::RegisterServiceClientTables(client);
  ASSERT_TRUE(rc::ServiceClientLogin(client, NewCall(), Str("player"), Str(kCredential), -1));
  const uint32_t op = ReadU32(client + kTicketRequest);
  // Stepping stops as soon as the server holds the request, so the release below meets an exchange
  // that is still open.
  for (int i = 0; i < 8 && server_.pending_[0] == 0; ++i)
    rc::StepTicketRequestOperation(op);
  ASSERT_EQ(server_.pending_[0], op);
  rc::ReleaseServiceClient();
  ASSERT_EQ(server_.abandoned_, std::vector<uint32_t>{op});
  // A source that answers anyway: the operation is gone, nothing is written (the heap's checking
  // mode sees any write into the freed operation).
  rc::CompleteTicketExchange(op, true);
  rc::CompleteTicketExchange(op, false);
  // A new operation at any address is not completed by a completion it did not ask for.
  const uint32_t again = rc::GetServiceClient();
  rc::RegisterServiceClientTables(again);
  ASSERT_TRUE(rc::ServiceClientLogin(again, NewCall(), Str("player"), Str(kCredential), -1));
  const uint32_t second = ReadU32(again + kTicketRequest);
  const uint32_t state = ReadU32(second + kOpState);
  // The new operation may occupy the address of the freed one. A completion is taken only by an
  // operation that is waiting for its exchange, so one still at step 0 keeps both its state and
  // its step.
  rc::CompleteTicketExchange(second, true);  // not exchanging yet: nothing changes
  EXPECT_EQ(ReadU32(second + kOpState), state);
  EXPECT_EQ(ReadU32(second + kOpStep), 0u);
  rc::ReleaseServiceClient();
  pt::DestroyDualKeyedTransform(kPair);
  FreeStrings();
}

TEST_F(OnlineServiceClientTest, NoSecretIsLeftInGuestMemoryOnceTheClientIsGone) {
  MakeServer();
  Bytes request;
  server_.script_ = [&](uint32_t nonce) {
    // The script runs inside the exchange and reads the request buffer from the server's pending
    // record, which therefore has to be filled before the server is asked to answer.
    request = BufferContent(server_.pending_[1]);
    return Join(Le(4), Le(nonce + 1));
  };
  // The exchange's request is kept by the server double before it answers.
  struct Keeper final : rc::TicketSource {
    TestServer* server;
    uint32_t Login(const std::string& n, const std::string& c, uint32_t* id) override {
      return server->Login(n, c, id);
    }
    Outcome Exchange(uint32_t op, uint32_t request, uint32_t answer) override {
      server->pending_ = {op, request, answer};
      return server->Exchange(op, request, answer);
    }
  } keeper;
  keeper.server = &server_;
  // This takes the place of the test server that MakeServer installed; the logins still reach it,
  // but through the keeper.
  rc::InstallTicketSource(&keeper);
  rc::PrepareServiceClient(Str("service"));
  const uint32_t client = rc::GetServiceClient();
  const uint32_t call = NewCall();
  ASSERT_TRUE(rc::ServiceClientLogin(client, call, Str("player"), Str(kCredential), -1));
  FreeStrings();  // the caller's copy of the credential goes first
  const Bytes credential(kCredential.begin(), kCredential.end());
  EXPECT_FALSE(online_heap_scan::HeapHolds(base(), credential));
  // While the client lives its ticket holds the ticket key (the scan sees it).
  EXPECT_TRUE(online_heap_scan::HeapHolds(base(), ticket_bytes::kTicketKey));
  RunTicketRequest(client);
  EXPECT_EQ(State(call), 2u);
  // Four bytes of count and twenty of the sealed ticket make 24. With a shorter request the ranges
  // below would run past its end.
  ASSERT_GE(request.size(), 24u);
  // The sealed ticket's bytes as the request carried them (after the block's count word).
  const Bytes sealed(request.begin() + 4, request.begin() + 24);
  rc::ReleaseServiceClient();
  EXPECT_FALSE(online_heap_scan::HeapHolds(base(), ticket_bytes::kTicketKey));
  EXPECT_FALSE(online_heap_scan::HeapHolds(base(), sealed));
  EXPECT_FALSE(online_heap_scan::HeapHolds(base(), credential));
  pt::DestroyDualKeyedTransform(kPair);
}

// What the wiped-text observer saw: each copy's size and whether every byte was zero.
std::vector<std::pair<size_t, bool>> g_wiped;
void RecordWiped(const char* bytes, size_t size) {
  // The bytes are examined during the call and only the verdict is kept, because the copy is about
  // to go and its address can't be used later.
  g_wiped.emplace_back(size, std::all_of(bytes, bytes + size, [](char b) { return b == 0; }));
}

TEST_F(OnlineServiceClientTest, TheLoginsHostCopiesOfTheNameAndCredentialAreWiped) {
  MakeServer();
  g_wiped.clear();
  rc::SetWipedTextObserver(&RecordWiped);
  const uint32_t client = rc::GetServiceClient();
  rc::RegisterServiceClientTables(client);
  ASSERT_TRUE(rc::ServiceClientLogin(client, NewCall(), Str("player"), Str(kCredential), -1));
  // The observer is removed straight after the login, so only that login's copies are recorded and
  // later cases don't add to the list.
  rc::SetWipedTextObserver(nullptr);
  using Seen = std::vector<std::pair<size_t, bool>>;
  // Both copies, the credential's and the name's, every byte zero when they go.
  std::sort(g_wiped.begin(), g_wiped.end());
  EXPECT_EQ(g_wiped, (Seen{{6, true}, {kCredential.size(), true}}));
  rc::ReleaseServiceClient();
  pt::DestroyDualKeyedTransform(kPair);
  FreeStrings();
}

class OnlineServiceClientRefusedTest : public RefusedBlocks<OnlineServiceClientTest> {};

TEST_F(OnlineServiceClientRefusedTest, NoStorageForTheRequestEndsTheLoginInsteadOfAskingAgain) {
  constexpr uint32_t kAllocHook = ch::kClientTaskMethods.Address(58);
  constexpr uint32_t kReleaseHook = ch::kClientTaskMethods.Address(59);
  // Blocks are refused by size, so this has to equal the size of the stream the request asks for.
  // If that size changed, nothing would be refused and the login would succeed.
  constexpr uint32_t kBitStreamBytes = 20;
  MakeServer();
  const uint32_t client = rc::GetServiceClient();
  rc::RegisterServiceClientTables(client);
  const uint32_t call = NewCall();
  ASSERT_TRUE(rc::ServiceClientLogin(client, call, Str("player"), Str(kCredential), -1));
  // The refusal starts only after the login, so the login gets its own storage and the failure
  // falls on the request.
  RefuseBlocksOf(kBitStreamBytes, kAllocHook, kReleaseHook);  // no request stream can be had
  // A request that kept asking for storage would use up the 16 steps of the helper and fail there,
  // so reaching the end shows that it gave up.
  RunTicketRequest(client);
  EXPECT_EQ(State(call), 3u);
  EXPECT_EQ(Code(call), 0x80010001u);
  EXPECT_EQ(server_.exchanges_, 0);  // nothing sent
  rc::ReleaseServiceClient();
  pt::DestroyDualKeyedTransform(kPair);
  FreeStrings();
}

TEST_F(OnlineServiceClientTest, ALoginMadeWhileTheServerIsAskedFindsTheFirstUnderWay) {
  MakeServer();
  const uint32_t client = rc::GetServiceClient();
  rc::RegisterServiceClientTables(client);
  const uint32_t call = NewCall();
  const uint32_t other = Str("other");
  const uint32_t credential = Str(kCredential);
  // A source that is itself made to log in again while it is asked (as a second thread could).
  struct Reentering final : rc::TicketSource {
    TestServer* server;
    std::function<void()> meanwhile;
    uint32_t Login(const std::string& n, const std::string& c, uint32_t* id) override {
      // The callback is taken out before it is run, so a nested login that did reach this source
      // would not start another one in turn.
      if (meanwhile) std::exchange(meanwhile, nullptr)();
      return server->Login(n, c, id);
    }
    Outcome Exchange(uint32_t op, uint32_t request, uint32_t answer) override {
      return server->Exchange(op, request, answer);
    }
  } source;
  source.server = &server_;
  // It starts as true so that the check for false below also fails if the nested login was never
  // made.
  bool nested = true;
  source.meanwhile = [&] {
    nested = rc::ServiceClientLogin(client, NewCall(), other, credential, -1);
  };
  rc::InstallTicketSource(&source);
  ASSERT_TRUE(rc::ServiceClientLogin(client, call, Str("player"), credential, -1));
  EXPECT_FALSE(nested);  // under way: failed and gone, the first login's call kept
  EXPECT_EQ(ReadU32(client + kLoginCall), call);
  // The one login counted is the outer one. The nested attempt was turned away before it reached
  // the server, so the client must mark a login as under way before it asks its source.
  EXPECT_EQ(server_.logins_, 1);
  RunTicketRequest(client);
  EXPECT_EQ(State(call), 2u);
  rc::ReleaseServiceClient();
  pt::DestroyDualKeyedTransform(kPair);
  FreeStrings();
}

}  // namespace
