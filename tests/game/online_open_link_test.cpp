// The peer link and the two open-link operations: construction (fields at literal offsets, the
// link out-slot cleared, the holders emptied, the deadline), the whole chain of both classes
// against doubles of the endpoint, transport, service clients, query and fetch tasks and the link
// release (the secondary path and the reply-word-2 path), every early end, the failure release of
// the link (started once, the caller completed after it), a caller gone before the end, and
// teardown (connect reference released once, connections untouched, holders' objects deleted,
// the password and account name wiped before their blocks go).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/guest.h>
#include <vdkruntime/heap/allocation.h>

#include "game/online_calls_fixture.h"
#include "online/call_handlers/thirty_method_service/object_holders.h"
#include "online/collections/secret_strings.h"
#include "online/connection_manager/endpoint_address/address_parameters.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/connections/calls/call_context.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/foundation/results/framework_result.h"
#include "online/remote_calls/peer_links/open_link_operations.h"
#include "online/remote_calls/peer_links/peer_endpoint.h"
#include "online/remote_calls/peer_links/peer_endpoint_neighbours.h"
#include "online/shared_objects/network/address_texts.h"
#include "online/shared_objects/jobs/job_scheduler.h"
#include "online/strings/text/framework_string.h"

namespace {

namespace on = tavo::online;
namespace rc = tavo::online::remote_calls;

// Literal places of the doubles' objects.
constexpr uint32_t kEndpoint = 0x82A40000;
constexpr uint32_t kEndpointTable = 0x82A40040;
constexpr uint32_t kClient = 0x82A40100;  // table +0, reply word +0x20, deadline +0x28
constexpr uint32_t kClientTable = 0x82A40140;
constexpr uint32_t kReplyContainer = 0x82A40200;
constexpr uint32_t kService2 = 0x82A40240;
constexpr uint32_t kOptions = 0x82A40280;
constexpr uint32_t kTransport = 0x82A40340;
constexpr uint32_t kConnA = 0x82A40400;  // connections: +4 the held object
constexpr uint32_t kConnB = 0x82A40440;
constexpr uint32_t kHeld = 0x82A40480;
constexpr uint32_t kHeldTable = 0x82A404C0;
// The 8-byte holder the doubled endpoint hands out as its own; the object it holds is at +4.
constexpr uint32_t kPeerHolder = 0x82A40600;
constexpr uint32_t kObjectTable = 0x82A40640;
// Two 8-byte holders side by side, so their object words are at +4 and +12.
constexpr uint32_t kSources = 0x82A40700;  // the caller's two holders
constexpr uint32_t kResultOut = 0x82A40780;
constexpr uint32_t kLinkOut = 0x82A407C0;
// Scratch result record that End fills before it completes a call.
constexpr uint32_t kEnd = 0x82A40800;
// Scratch characters: names at +0, passwords at +0x40, the twin's host at +0x80, and the texts
// made by Text at +0x100.
constexpr uint32_t kChars = 0x82A40900;
constexpr uint32_t kName = 0x82A40A00;
constexpr uint32_t kNow = 0x82A40A40;
constexpr uint32_t kTextA = 0x82A40C00;  // FrameworkString words of the tests
constexpr uint32_t kTextB = 0x82A40C04;
constexpr uint32_t kHostChars = 0x82A42000;  // room for host texts of a few thousand characters

// Offsets of OpenLinkOperation (literal).
constexpr uint32_t kOpCount = 4;
// The tests see 2 while the operation waits for a call and 5 once it has finished; Step plants 4
// to make it run.
constexpr uint32_t kOpState = 28;
// Address of the method the next run will call. Together with the descriptor word it tells which
// step of the chain is armed.
constexpr uint32_t kOpStep = 68;
constexpr uint32_t kOpDescriptor = 76;
constexpr uint32_t kOpFinalWord = 84;
constexpr uint32_t kOpCallerId = 88;
constexpr uint32_t kOpName = 92;
constexpr uint32_t kOpPassword = 96;
constexpr uint32_t kOpHost = 100;
constexpr uint32_t kOpPort = 104;
constexpr uint32_t kOpLinkOut = 108;
// Call context used in turn for the primary connect, the secondary connect, the close of the old
// connection and the release of the link after a failure.
constexpr uint32_t kOpOwnCall = 112;
// Second call context, used first for the query and later for the local address update.
constexpr uint32_t kOpQueryCall = 184;
// Result record the query and the update report into. It is separate from how their call ends, and
// the operation has to look at both.
constexpr uint32_t kOpQueryResult = 280;
constexpr uint32_t kOpReplyCapacity = 320;  // the reply buffer's capacity word
constexpr uint32_t kOpEndpoint = 324;
constexpr uint32_t kOpPrimaryAddress = 328;
// Block handed to the query for the addresses it finds; the address used for the secondary connect
// starts at +4 inside it.
constexpr uint32_t kOpSecondaryAddresses = 404;
constexpr uint32_t kOpResultOut = 568;
constexpr uint32_t kOpExtra1 = 572;
constexpr uint32_t kOpConnectRef = 580;
constexpr uint32_t kOpConnection = 584;
constexpr uint32_t kOpSecondary = 588;
// A 64-bit time, where zero stands for no deadline.
constexpr uint32_t kOpDeadline = 592;
constexpr uint32_t kOpStopped = 600;
// Offsets of OpenLinkWithObjectsOperation (literal) that differ.
constexpr uint32_t kWoPassword = 92;
// The twin has no name word, because its account object carries the name, so the password and the
// calls sit 4 bytes lower than in the first class. From the holders on, the shift goes the other
// way: the connect reference is at 584 instead of 580.
constexpr uint32_t kWoOwnCall = 108;
constexpr uint32_t kWoFetchCall = 180;
constexpr uint32_t kWoFetchResult = 276;
constexpr uint32_t kWoReplyCapacity = 316;
constexpr uint32_t kWoAccountHolder = 568;
constexpr uint32_t kWoDataHolder = 576;
constexpr uint32_t kWoConnectRef = 584;
constexpr uint32_t kWoConnection = 588;
constexpr uint32_t kWoSecondary = 592;
constexpr uint32_t kWoStopped = 616;
// Offsets of the link (literal).
constexpr uint32_t kLinkReplyWord = 8;
constexpr uint32_t kLinkLinked = 12;
constexpr uint32_t kLinkName = 16;
constexpr uint32_t kLinkPassword = 20;
constexpr uint32_t kLinkTransport = 24;
constexpr uint32_t kLinkPrimary = 28;
constexpr uint32_t kLinkSecondary = 32;
// Call contexts: state +12, result +36, call id +48, deadline +64.
constexpr uint32_t kCallState = 12;
constexpr uint32_t kCallResult = 36;
constexpr uint32_t kCallId = 48;
constexpr uint32_t kCallDeadline = 64;

// The success code. End sorts codes by their top bit, which is clear here and set in the failure
// codes the tests use.
constexpr uint32_t kOk = 0x00010001;

// Entry addresses set aside for the tests' doubles, counted from the first test entry of the same
// method block that holds the steps.
constexpr uint32_t Double(uint32_t n) {
  return rc::kPeerLinkMethods.Address(rc::kFirstPeerLinkTestEntry + n);
}
// Address of a real step by its index. In the first class the tests meet 4 for the check, 5 for
// the connect, 7 for the query, 9 for the secondary connect, 11 for the announcement, 12 for
// linked, 13 for replacing the primary and 15 for the end of the release. The twin's run from 16.
constexpr uint32_t StepEntry(uint32_t index) {
  return rc::kPeerLinkMethods.Address(index);
}

// What one start_connect was given. The address is kept as text because the operation's own
// address record goes away with the operation.
struct Connect {
  uint32_t transport, call;
  std::string text;
  uint32_t timeout;
};

// Drives the operations by hand. The neighbours are replaced by lambdas that record their
// arguments and begin the call they were handed, so the operation stops and waits. The test then
// ends that call with a chosen code through End and runs the next step through Step. The flags
// below decide which starters refuse.
class OnlineOpenLinkTest : public OnlineCallsTest {
 protected:
  void SetUp() override {
    OnlineCallsTest::SetUp();
    PlantU64(kNow, 0);
    PlantU32(kEndpoint, kEndpointTable);
    PlantU32(kClient, kClientTable);
    // Slot 5 of the client's class, through which the operation binds the client to the link.
    PlantU32(kClientTable + 4 * 5, Double(1));
    RegisterDouble<void(uint32_t, uint32_t)>(Double(1), [this](uint32_t client, uint32_t link) {
      bound_.push_back({client, link});
    });
    PlantU32(kClient + 0x20, 0);
    PlantU64(kClient + 0x28, 0);
    // Both connections name the same held object. Its slot 18 is where a connection that came to
    // nothing is handed back, and the double notes which one it was.
    for (const uint32_t connection : {kConnA, kConnB}) {
      PlantU32(connection, 0);
      PlantU32(connection + 4, kHeld);
    }
    PlantU32(kHeld, kHeldTable);
    PlantU32(kHeldTable + 4 * 18, Double(2));
    RegisterDouble<void(uint32_t, uint32_t)>(
        Double(2), [this](uint32_t, uint32_t connection) { handed_back_.push_back(connection); });
    // Objects held by holders: slot 0 records the deletion and frees on flag 1.
    PlantU32(kObjectTable, Double(3));
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(Double(3),
                                                 [this](uint32_t object, uint32_t flags) {
                                                   deleted_.push_back(object);
                                                   if ((flags & 1) != 0)
                                                     on::core_runtime::FrameworkDelete(object);
                                                   return object;
                                                 });
    on::call_handlers::InitObjectHolder(kPeerHolder);
    // The link belongs to the fixture: the operations just refer to it, and TearDown deletes it
    // unless a test has already done so and cleared link_.
    link_ = on::core_runtime::FrameworkNew(36, on::core_runtime::kNoSourceFile, 0);
    rc::ConstructPeerLink(link_, 0, kTransport);
    InstallNeighbours();
  }
  void TearDown() override {
    // The installed lambdas capture this fixture, so they have to go before it does.
    rc::SetPeerLinkNeighbours({});
    // Deletes an object the twin moved here, through the double of its class, which must still be
    // registered at this point.
    on::call_handlers::DestroyObjectHolder(kPeerHolder);
    if (link_ != 0) rc::DeletePeerLink(link_, 1);
    for (const uint32_t ref : refs_)
      on::core_runtime::FrameworkDelete(ref);
    OnlineCallsTest::TearDown();
  }

  // May be called again within a test. The other flags are read when a lambda runs, but
  // with_release_ is read here, so a change to it takes effect after another call.
  void InstallNeighbours() {
    rc::PeerLinkNeighbours n;
    // One endpoint address has the link and every other address gets none, which is how a test
    // makes the link disappear in the middle of the chain.
    n.endpoint_link = [this](uint32_t endpoint) { return endpoint == kEndpoint ? link_ : 0u; };
    n.endpoint_peer_holder = [](uint32_t) { return kPeerHolder; };
    n.endpoint_address_options = [](uint32_t) { return kOptions; };
    n.endpoint_linked = [this](uint32_t endpoint) { endpoint_linked_.push_back(endpoint); };
    n.binding_identity = [this](uint32_t) { return identity_; };
    n.tell_binding = [this](uint32_t transport, uint32_t word) {
      told_.push_back({transport, word});
    };
    n.start_connect = [this](uint32_t transport, uint32_t call, uint32_t address, uint32_t timeout,
                             uint32_t connection_out, uint32_t ref_out) {
      const uint32_t text = on::shared_objects::GetEndpointAddressText(address);
      connects_.push_back({transport, call, text != 0 ? ReadString(text) : "", timeout});
      // A refusal leaves the call unbegun and both out-words unwritten, as a connect that did not
      // start. The attempt is still recorded.
      if (!connect_starts_) return false;
      EXPECT_TRUE(on::connections::BeginCall(call));
      // The attempt was recorded above, so size 1 means the first connect and gives kConnA, and a
      // later one gives kConnB. Tests that loop clear connects_ to get kConnA again.
      PlantU32(connection_out, connects_.size() == 1 ? kConnA : kConnB);
      // A counted object starting at one, the fixture's reference. The operation adds its own, so
      // 2 means it is held and 1 that it was given back.
      const uint32_t ref = on::core_runtime::FrameworkNew(8, on::core_runtime::kNoSourceFile, 0);
      on::foundation::RefCountedInit(ref);
      refs_.push_back(ref);
      PlantU32(ref_out, ref);
      return true;
    };
    n.start_close = [this](uint32_t transport, uint32_t call, uint32_t connection) {
      closes_.push_back({transport, connection});
      if (!close_starts_) return false;
      return on::connections::BeginCall(call);
    };
    n.link_service_client = [this](uint32_t) { return no_client_ ? 0u : kClient; };
    n.link_second_service = [](uint32_t) { return kService2; };
    n.client_cells = [](uint32_t) {
      return rc::LinkServiceClientCells{kReplyContainer, kClient + 0x20, kClient + 0x28};
    };
    n.set_held_object = [this](uint32_t client, uint32_t object) {
      held_.push_back({client, object});
    };
    n.attach_held_object = [this](uint32_t service, uint32_t object) {
      attached_.push_back({service, object});
    };
    n.start_query = [this](const rc::QueryTaskStart& start) {
      queries_.push_back(start);
      // A refused start must not begin the call, hence the order of the two operands.
      return query_starts_ && on::connections::BeginCall(start.call);
    };
    n.start_fetch = [this](const rc::FetchTaskStart& start) {
      fetches_.push_back(start);
      return query_starts_ && on::connections::BeginCall(start.call);
    };
    n.start_link_release = [this](uint32_t endpoint, uint32_t call, uint32_t link) {
      releases_.push_back({endpoint, link});
      return release_starts_ && on::connections::BeginCall(call);
    };
    n.update_local_addresses = [this](uint32_t service, uint32_t call, uint32_t result,
                                      uint32_t address, uint32_t options) {
      updates_.push_back({service, call, result, address, options});
      return update_starts_ && on::connections::BeginCall(call);
    };
    // Without a release starter a failed operation completes its caller in the same step. This is
    // the setting most tests run with; those about the release turn it on.
    if (!with_release_) n.start_link_release = nullptr;
    rc::SetPeerLinkNeighbours(std::move(n));
  }

  // A FrameworkString word at `place` holding `text` (its characters from kChars + 0x100).
  uint32_t Text(uint32_t place, const std::string& text) {
    PlantString(kChars + 0x100, text);
    on::strings::StringInitEmpty(place);
    on::strings::StringAssignCStr(place, kChars + 0x100);
    return place;
  }
  std::string ReadText(uint32_t string) const {
    const uint32_t chars = ReadU32(string);
    // A text that was not set has a null characters word, which counts as empty here instead of
    // being read through.
    return chars == 0 ? std::string() : ReadString(chars);
  }
  // A begun caller context.
  uint32_t Caller() {
    const uint32_t caller = NewContext();
    // The caller has to be pending, since completing it at the end acts on a pending call; a test
    // that wants it gone cancels it afterwards.
    EXPECT_TRUE(on::connections::BeginCall(caller));
    callers_.push_back(caller);
    return caller;
  }
  uint32_t NewOpenLink(uint32_t caller, const std::string& name, const char* password,
                       const std::string& host = "203.0.113.5", uint16_t port = 9103,
                       uint32_t timeout = 0xFFFFFFFF) {
    // 608 bytes is the operation's size; the block is freed by the deleting destructor that Delete
    // calls with flag 1.
    const uint32_t op = on::core_runtime::FrameworkNew(608, on::core_runtime::kNoSourceFile, 0);
    PlantString(kChars, name);
    on::strings::StringInitEmpty(kName);
    on::strings::StringAssignCStr(kName, kChars);
    if (password != nullptr) PlantString(kChars + 0x40, password);
    PlantString(kHostChars, host);
    // A recognisable word, so that the constructor's clearing of the out-slot can be seen.
    PlantU32(kLinkOut, 0xCCCCCCCC);
    // The operation is given the caller's id, not its address, which lets it find out at the end
    // whether that call is still there to be completed.
    EXPECT_EQ(
        rc::ConstructOpenLinkOperation(op, ReadU32(caller + kCallId), kEndpoint, kResultOut, kName,
                                       password != nullptr ? kChars + 0x40 : 0, kHostChars, port,
                                       kLinkOut, 0x82A40B00, 0x82A40B04, timeout),
        op);
    // The caller's string goes right after construction, so the operation has to live on its own
    // copy of the name.
    on::collections::SecretStringDestroy(kName);
    return op;
  }
  // The twin with an account object (its name at +8) and a data object, or empty holders.
  uint32_t NewWithObjects(uint32_t caller, const std::string& name, const char* password,
                          bool objects = true) {
    const uint32_t op = on::core_runtime::FrameworkNew(624, on::core_runtime::kNoSourceFile, 0);
    on::call_handlers::InitObjectHolder(kSources);
    on::call_handlers::InitObjectHolder(kSources + 8);
    // Without objects the two source holders stay empty, and the operation takes over nothing.
    if (objects) {
      account_ = on::core_runtime::FrameworkNew(16, on::core_runtime::kNoSourceFile, 0);
      PlantU32(account_, kObjectTable);
      PlantU32(account_ + 4, 0);
      PlantString(kChars, name);
      // The account name sits in the object at +8, where the twin's check looks for it.
      on::strings::StringInitEmpty(account_ + 8);
      on::strings::StringAssignCStr(account_ + 8, kChars);
      data_ = on::core_runtime::FrameworkNew(8, on::core_runtime::kNoSourceFile, 0);
      PlantU32(data_, kObjectTable);
      // From here the source holders own the objects; the constructor then moves them into the
      // operation's holders.
      on::call_handlers::ResetOwnedPointer(kSources, account_);
      on::call_handlers::ResetOwnedPointer(kSources + 8, data_);
    }
    if (password != nullptr) PlantString(kChars + 0x40, password);
    PlantString(kChars + 0x80, "203.0.113.5");
    PlantU32(kLinkOut, 0xCCCCCCCC);
    EXPECT_EQ(rc::ConstructOpenLinkWithObjectsOperation(
                  op, ReadU32(caller + kCallId), kEndpoint, kResultOut,
                  password != nullptr ? kChars + 0x40 : 0, kChars + 0x80, 9103, kSources,
                  kSources + 8, kLinkOut, 0xFFFFFFFF),
              op);
    return op;
  }
  // Frees what an account object holds when the test deletes it through its class.
  void ForgetAccountText() {
    // The double of the class frees just the object's block, so the name's characters must be
    // released first. With no account object there is nothing to do.
    if (account_ != 0) on::collections::SecretStringDestroy(account_ + 8);
  }
  void Step(uint32_t op) {
    // Overrides whatever state the operation is in, a wait included, so one call runs exactly the
    // armed step without the scheduler.
    PlantU32(op + kOpState, 4);
    on::shared_objects::RunJobStep(op, kNow);
  }
  uint32_t State(uint32_t op) const { return ReadU32(op + kOpState); }
  void End(uint32_t call, uint32_t code) {
    PlantU32(kEnd, code);
    PlantU32(kEnd + 4, 5);
    PlantU32(kEnd + 8, 9);
    // 0x00010001 has the top bit clear and completes the call as succeeded; 0x80030077 has it set
    // and completes it as failed.
    if ((code & 0x80000000u) == 0)
      on::connections::MarkCallSucceeded(call, kEnd);
    else
      on::connections::MarkCallFailed(call, kEnd);
  }
  // Fills the slot a task reports into. It does not end the call, so a test can make the two
  // disagree.
  void Report(uint32_t result, uint32_t code) { on::foundation::StoreResult(result, code); }
  void ExpectArmed(uint32_t op, uint32_t entry_index) {
    EXPECT_EQ(ReadU32(op + kOpStep), StepEntry(entry_index));
    // The descriptor carries the step's index in its low bits: step 5 gives 0x53540205.
    EXPECT_EQ(ReadU32(op + kOpDescriptor), 0x53540200u | entry_index);
  }
  void ExpectCaller(uint32_t caller, uint32_t state, uint32_t code) {
    // Caller states met here: 1 pending, 2 succeeded, 3 failed, 4 cancelled.
    EXPECT_EQ(ReadU32(caller + kCallState), state);
    EXPECT_EQ(ReadU32(caller + kCallResult), code);
  }
  void Delete(uint32_t op, bool objects = false) {
    EXPECT_EQ(ReadU32(op + kOpCount), 1u);  // no completion method left holding it
    if (objects) {
      // The two classes have different layouts and destructors, so the test has to say which one
      // it made.
      rc::DeleteOpenLinkWithObjectsOperation(op, 1);
    } else {
      rc::DeleteOpenLinkOperation(op, 1);
    }
    // The callers go after the operation that names them by id.
    for (const uint32_t caller : callers_)
      on::connections::DeleteCallContext(caller, 1);
    callers_.clear();
  }
  // Runs an OpenLink through the primary connect and the query's start.
  uint32_t QueryStarted(uint32_t caller) {
    const uint32_t op = NewOpenLink(caller, "player", "pw-secret");
    RunToQueryStart(op);
    return op;
  }
  void RunToQueryStart(uint32_t op) {
    Step(op);  // check
    Step(op);  // connect
    End(op + kOpOwnCall, kOk);
    Step(op);  // connected
    Step(op);  // query started
  }
  // From the query's start through its success to the secondary connect's success (step 7a run).
  void RunToSecondaryConnected(uint32_t op) {
    // The result slot needs its success as well as the call, because the step after it checks
    // both.
    Report(op + kOpQueryResult, kOk);
    End(op + kOpQueryCall, kOk);
    Step(op);  // query done
    // The reply word must not be 2 here, as that would skip the secondary connect; SetUp leaves it
    // zero.
    Step(op);  // secondary connect
    End(op + kOpOwnCall, kOk);
    Step(op);  // secondary connected
  }

  uint32_t link_ = 0;
  uint32_t account_ = 0;
  uint32_t data_ = 0;
  // Identity of the transport's binding. Zero lets the open go on; the early-end cases use 1 and
  // 0x1234, and both stop it.
  uint32_t identity_ = 0;
  bool connect_starts_ = true;
  bool close_starts_ = true;
  bool query_starts_ = true;
  bool release_starts_ = true;
  bool update_starts_ = true;
  bool no_client_ = false;
  bool with_release_ = false;
  std::vector<uint32_t> callers_;
  std::vector<uint32_t> refs_;
  std::vector<uint32_t> endpoint_linked_;
  std::vector<std::vector<uint32_t>> bound_, held_, attached_, told_, closes_, releases_, updates_;
  std::vector<uint32_t> handed_back_, deleted_;
  std::vector<Connect> connects_;
  std::vector<rc::QueryTaskStart> queries_;
  std::vector<rc::FetchTaskStart> fetches_;
};

using Words = std::vector<std::vector<uint32_t>>;

TEST_F(OnlineOpenLinkTest, TheLinkStartsEmptyWithItsTransportAndCountOne) {
  EXPECT_EQ(ReadU32(link_), rc::PeerLinkTable());
  EXPECT_EQ(ReadU32(link_ + 4), 1u);
  EXPECT_EQ(ReadU32(link_ + kLinkReplyWord), 0u);
  EXPECT_EQ(ReadU32(link_ + kLinkLinked), 0u);
  EXPECT_EQ(ReadText(link_ + kLinkName), "");
  EXPECT_EQ(ReadText(link_ + kLinkPassword), "");
  EXPECT_EQ(ReadU32(link_ + kLinkTransport), kTransport);
  EXPECT_EQ(ReadU32(link_ + kLinkPrimary), 0u);
  EXPECT_EQ(ReadU32(link_ + kLinkSecondary), 0u);
  // The first slot of the link's class is its deleting destructor, through which a holder of the
  // last reference would end it.
  EXPECT_EQ(ReadU32(rc::PeerLinkTable()), rc::kDeletePeerLinkEntry.kAddress);
}

TEST_F(OnlineOpenLinkTest, ConstructionKeepsTheArgumentsClearsTheLinkSlotAndArmsTheCheck) {
  const uint32_t caller = Caller();
  const uint32_t op = NewOpenLink(caller, "player", "pw-secret", "203.0.113.5", 9103, 5000);
  EXPECT_EQ(ReadU32(op), rc::OpenLinkOperationTable());
  EXPECT_EQ(ReadU32(rc::OpenLinkOperationTable()), rc::kDeleteOpenLinkOperationEntry.kAddress);
  // Slot 3 of the class runs a step; it is the way the scheduler gets from a job to the armed
  // method.
  EXPECT_EQ(ReadU32(rc::OpenLinkOperationTable() + 12), rc::kRunOpenLinkStepEntry.kAddress);
  EXPECT_EQ(ReadU32(op + kOpCallerId), ReadU32(caller + kCallId));
  EXPECT_EQ(ReadText(op + kOpName), "player");
  EXPECT_EQ(ReadText(op + kOpPassword), "pw-secret");
  EXPECT_EQ(ReadText(op + kOpHost), "203.0.113.5");
  EXPECT_EQ(ReadU16(op + kOpPort), 9103u);
  EXPECT_EQ(ReadU32(op + kOpLinkOut), kLinkOut);
  EXPECT_EQ(ReadU32(kLinkOut), 0u);  // cleared even though it held a word before
  EXPECT_EQ(ReadU32(op + kOpOwnCall + kCallState), 0u);
  EXPECT_EQ(ReadU32(op + kOpQueryCall + kCallState), 0u);
  // The slot starts out as a failure, so a query that ended without reporting would not pass for a
  // success.
  EXPECT_EQ(ReadU32(op + kOpQueryResult), 0x80010001u);
  EXPECT_EQ(ReadU32(op + kOpReplyCapacity), 1024u);
  EXPECT_EQ(ReadU32(op + kOpEndpoint), kEndpoint);
  EXPECT_EQ(ReadU32(op + kOpResultOut), kResultOut);
  EXPECT_EQ(ReadU32(op + kOpExtra1), 0x82A40B00u);
  EXPECT_EQ(ReadU32(op + kOpConnectRef), 0u);
  EXPECT_EQ(ReadU32(op + kOpConnection), 0u);
  EXPECT_EQ(ReadU32(op + kOpSecondary), 0u);
  // The value depends on the clock, so the test can ask just for a deadline other than none.
  EXPECT_NE(ReadU64(op + kOpDeadline), 0u);
  EXPECT_EQ(ReadU8(op + kOpStopped), 0u);
  EXPECT_EQ(ReadU32(op + kOpFinalWord), 4u);
  ExpectArmed(op, 4);
  Delete(op);
}

TEST_F(OnlineOpenLinkTest, NoTimeOutGivesNoDeadlineAndNoPasswordLeavesTheWordNull) {
  const uint32_t caller = Caller();
  const uint32_t op = NewOpenLink(caller, "player", nullptr);
  EXPECT_EQ(ReadU64(op + kOpDeadline), 0u);
  EXPECT_EQ(ReadU32(op + kOpPassword), 0u);
  Step(op);
  // The constructor accepts a missing password; the first step is what refuses it, before a
  // connect is tried.
  EXPECT_EQ(State(op), 5u);
  ExpectCaller(caller, 3, 0x8001000A);
  EXPECT_TRUE(connects_.empty());
  Delete(op);
}

TEST_F(OnlineOpenLinkTest, TheWholeChainWithASecondaryConnectOpensTheLink) {
  const uint32_t caller = Caller();
  const uint32_t op = NewOpenLink(caller, "player", "pw-secret");
  Step(op);
  ExpectArmed(op, 5);
  Step(op);
  ASSERT_EQ(connects_.size(), 1u);
  EXPECT_EQ(connects_[0].transport, kTransport);
  EXPECT_EQ(connects_[0].call, op + kOpOwnCall);
  EXPECT_EQ(connects_[0].text,
            "udp://address=203.0.113.5;port=9103;streamtype=3;stream=1;auxiliary=2");
  EXPECT_EQ(connects_[0].timeout, 0xFFFFFFFFu);  // no deadline: no limit
  const uint32_t ref = ReadU32(op + kOpConnectRef);
  EXPECT_EQ(ReadU32(ref + 4), 2u);  // the step's own reference on the connect's object
  EXPECT_EQ(State(op), 2u);         // waiting for the own call
  End(op + kOpOwnCall, kOk);
  Step(op);
  EXPECT_EQ(ReadU32(ref + 4), 1u);
  EXPECT_EQ(ReadU32(op + kOpConnectRef), 0u);
  // The connection moves to the link once the connect has succeeded, and the client is then bound
  // to that link.
  EXPECT_EQ(ReadU32(link_ + kLinkPrimary), kConnA);
  EXPECT_EQ(bound_, (Words{{kClient, link_}}));
  EXPECT_EQ(held_, (Words{{kClient, link_}}));
  ExpectArmed(op, 7);
  Step(op);
  ASSERT_EQ(queries_.size(), 1u);
  const rc::QueryTaskStart& q = queries_[0];
  EXPECT_EQ(q.owner, kReplyContainer);
  EXPECT_EQ(q.call, op + kOpQueryCall);
  EXPECT_EQ(q.reported, op + kOpQueryResult);
  // The query gets the address of the operation's own name and result words, so the operation must
  // stay in place until the query call ends.
  EXPECT_EQ(q.account_name, op + kOpName);
  EXPECT_EQ(ReadString(q.password), "pw-secret");
  EXPECT_EQ(q.reply_word, kClient + 0x20);
  EXPECT_EQ(q.addresses, op + kOpSecondaryAddresses);
  EXPECT_EQ(q.extra_out1, 0x82A40B00u);
  EXPECT_EQ(q.extra_out2, 0x82A40B04u);
  // With no deadline the query call gets none either.
  EXPECT_EQ(ReadU64(op + kOpQueryCall + kCallDeadline), 0u);
  Report(op + kOpQueryResult, kOk);
  // Written before the step runs, as the query would do: the step copies it to the link and tells
  // the transport's binding. 7 stands for a word other than 2 and so leads to the secondary
  // connect.
  PlantU32(kClient + 0x20, 7);
  End(op + kOpQueryCall, kOk);
  Step(op);
  EXPECT_EQ(ReadU32(link_ + kLinkReplyWord), 7u);
  EXPECT_EQ(told_, (Words{{kTransport, 7}}));
  ExpectArmed(op, 9);
  Step(op);
  ASSERT_EQ(connects_.size(), 2u);
  // No address from the query: the primary host at the next port.
  EXPECT_EQ(connects_[1].text,
            "udp://address=203.0.113.5;port=9104;streamtype=3;stream=1;auxiliary=2;"
            "registration=2");
  End(op + kOpOwnCall, kOk);
  Step(op);
  EXPECT_EQ(ReadU32(link_ + kLinkSecondary), kConnB);
  // The second service receives the link after the secondary connection is in place, and before
  // the announcement that uses that service.
  EXPECT_EQ(attached_, (Words{{kService2, link_}}));
  ExpectArmed(op, 11);
  Step(op);
  // The announcement reuses the query's call and result slot, which the query has finished with by
  // now.
  EXPECT_EQ(updates_, (Words{{kService2, op + kOpQueryCall, op + kOpQueryResult,
                              op + kOpPrimaryAddress, kOptions}}));
  // The slot still holds the query's success, so ending the call is enough to let the step go on.
  End(op + kOpQueryCall, kOk);
  Step(op);
  EXPECT_EQ(endpoint_linked_, (std::vector<uint32_t>{kEndpoint}));
  ExpectArmed(op, 13);
  Step(op);
  // The secondary connection takes the primary's place in the link before the old one is closed,
  // so the link does not name a connection that is being closed.
  EXPECT_EQ(ReadU32(link_ + kLinkPrimary), kConnB);
  EXPECT_EQ(closes_, (Words{{kTransport, kConnA}}));
  // The client is bound a second time, because the connection under its link has changed.
  EXPECT_EQ(bound_.size(), 2u);
  End(op + kOpOwnCall, kOk);
  Step(op);
  EXPECT_EQ(State(op), 5u);
  ExpectCaller(caller, 2, kOk);
  EXPECT_EQ(ReadU32(kResultOut), kOk);
  // The link is handed to the caller here, at the very end; until then the slot stayed zero.
  EXPECT_EQ(ReadU32(kLinkOut), link_);
  // Handing back is for connections that failed; both of these were taken into the link.
  EXPECT_TRUE(handed_back_.empty());
  Delete(op);
}

TEST_F(OnlineOpenLinkTest, AReplyWordOfTwoSkipsTheSecondaryConnectAndMarksTheLinkLinked) {
  const uint32_t caller = Caller();
  const uint32_t op = QueryStarted(caller);
  Report(op + kOpQueryResult, kOk);
  PlantU32(kClient + 0x20, 2);
  End(op + kOpQueryCall, kOk);
  Step(op);  // query done
  Step(op);  // no secondary connect
  EXPECT_EQ(ReadU32(link_ + kLinkLinked), 1u);
  // The chain jumps from step 9 to step 12: with a reply word of 2 there is no second connection
  // to make or announce.
  ExpectArmed(op, 12);
  Step(op);  // linked
  Text(kTextA, "linked");
  Text(kTextB, "");
  // The step records the link's state in the address itself, as the parameter linked with value 1.
  EXPECT_TRUE(
      on::connection_manager::GetAddressTextParameter(op + kOpPrimaryAddress, kTextA, kTextB, 0));
  EXPECT_EQ(ReadText(kTextB), "1");
  on::strings::StringDestroy(kTextA);
  on::strings::StringDestroy(kTextB);
  Step(op);  // the (null) secondary connection becomes the primary one
  EXPECT_EQ(ReadU32(link_ + kLinkPrimary), 0u);
  // The old primary is closed even though nothing took its place.
  EXPECT_EQ(closes_, (Words{{kTransport, kConnA}}));
  End(op + kOpOwnCall, kOk);
  Step(op);
  ExpectCaller(caller, 2, kOk);
  EXPECT_EQ(connects_.size(), 1u);
  EXPECT_TRUE(updates_.empty());
  Delete(op);
}

TEST_F(OnlineOpenLinkTest, AnAddressFromTheQueryIsTheSecondaryAddress) {
  const uint32_t caller = Caller();
  const uint32_t op = QueryStarted(caller);
  Text(kTextA, "udp://address=198.51.100.9;port=7000");
  // A default address already lives there, so it is destroyed before another is built in the same
  // storage.
  on::connection_manager::DestroyEndpointAddress(op + kOpSecondaryAddresses + 4);
  on::connection_manager::ConstructEndpointAddressFromString(op + kOpSecondaryAddresses + 4,
                                                             kTextA);
  on::strings::StringDestroy(kTextA);
  Report(op + kOpQueryResult, kOk);
  End(op + kOpQueryCall, kOk);
  Step(op);
  Step(op);
  ASSERT_EQ(connects_.size(), 2u);
  // The address is used as it came, without the stream parameters the fallback built from the
  // primary host receives.
  EXPECT_EQ(connects_[1].text, "udp://address=198.51.100.9;port=7000");
  End(op + kOpOwnCall, 0x80030077);
  Step(op);
  ExpectCaller(caller, 3, 0x80030077);
  // The failed connection goes back through its held object, and both the operation and the link
  // are left without it.
  EXPECT_EQ(handed_back_, (std::vector<uint32_t>{kConnB}));
  EXPECT_EQ(ReadU32(op + kOpSecondary), 0u);
  EXPECT_EQ(ReadU32(link_ + kLinkSecondary), 0u);
  Delete(op);
}

TEST_F(OnlineOpenLinkTest, PortPlusOneIsFormattedAsAThirtyTwoBitSum) {
  const uint32_t caller = Caller();
  const uint32_t op = NewOpenLink(caller, "player", "pw", "h.example", 65535);
  Step(op);
  Step(op);
  End(op + kOpOwnCall, kOk);
  Step(op);
  Step(op);
  Report(op + kOpQueryResult, kOk);
  End(op + kOpQueryCall, kOk);
  Step(op);
  Step(op);
  ASSERT_EQ(connects_.size(), 2u);
  // 65535 plus 1 is written as 65536 and does not wrap to 0, as a 16-bit sum would.
  EXPECT_NE(connects_[1].text.find("port=65536;"), std::string::npos);
  End(op + kOpOwnCall, 0x80030077);
  Step(op);
  Delete(op);
}

TEST_F(OnlineOpenLinkTest, TheDeadlineGoesToTheConnectTheQueryCallAndTheServiceClient) {
  const uint32_t caller = Caller();
  const uint32_t op = NewOpenLink(caller, "player", "pw", "203.0.113.5", 9103, 60000);
  const uint64_t deadline = ReadU64(op + kOpDeadline);
  ASSERT_NE(deadline, 0u);
  Step(op);
  Step(op);
  ASSERT_EQ(connects_.size(), 1u);
  // The connect takes a remaining time, not a point in time: the deadline less the present moment,
  // so at most the 60000 given and less by whatever has already passed.
  EXPECT_GT(connects_[0].timeout, 0u);
  EXPECT_LE(connects_[0].timeout, 60000u);
  End(op + kOpOwnCall, kOk);
  Step(op);
  Step(op);
  // The call and the client take the absolute deadline unchanged, unlike the connect.
  EXPECT_EQ(ReadU64(op + kOpQueryCall + kCallDeadline), deadline);
  EXPECT_EQ(ReadU64(kClient + 0x28), deadline);
  Report(op + kOpQueryResult, 0x80030065);  // the task reports its failure in the result slot
  End(op + kOpQueryCall, 0x80030065);
  Step(op);
  ExpectCaller(caller, 3, 0x80030065);
  Delete(op);
}

TEST_F(OnlineOpenLinkTest, APassedDeadlineGivesTheConnectNoTime) {
  const uint32_t caller = Caller();
  const uint32_t op = NewOpenLink(caller, "player", "pw", "203.0.113.5", 9103, 0);
  // Planted over the constructor's value, so the deadline lies in the past whatever a time-out of
  // 0 produced.
  PlantU64(op + kOpDeadline, 1);  // long passed
  Step(op);
  Step(op);
  ASSERT_EQ(connects_.size(), 1u);
  // Past time is clamped to 0. An unsigned difference would have wrapped to a huge time-out, and
  // 0xFFFFFFFF would have meant no limit.
  EXPECT_EQ(connects_[0].timeout, 0u);
  End(op + kOpOwnCall, 0x8001000B);
  Step(op);
  // The end is taken from the connect itself: the step still starts it with no time left and
  // passes its failure on.
  ExpectCaller(caller, 3, 0x8001000B);
  Delete(op);
}

// Every early end of the chain: where it stops and what the caller gets.
struct EarlyEnd {
  const char* name;
  uint32_t code;
};

TEST_F(OnlineOpenLinkTest, EveryEarlyEndReachesTheCallerWithItsCode) {
  const std::vector<EarlyEnd> cases = {
      {"empty name", 0x8001000A},
      {"connect not started", 0x8001000D},
      {"connect failed", 0x80030077},
      {"identity bound", 0x80030001},
      {"identity one", 0x80030001},
      {"query not started", 0x8001000D},
      {"stopped", 0x80010004},
      {"stopped and failed", 0x80010004},
      {"query failed", 0x8003006A},
      {"query call failed", 0x80010004},
      {"secondary not started", 0x8001000D},
      {"secondary failed", 0x80050008},
      {"update not started", 0x8001000D},
      {"update failed", 0x80030065},
      {"announce call failed", 0x80010002},
  };
  for (const EarlyEnd& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = c.name;
    // Empties the record of connects so that the first one of this case is given kConnA again.
    connects_.clear();
    connect_starts_ = name != "connect not started";
    query_starts_ = name != "query not started";
    update_starts_ = name != "update not started";
    // Two values, because 1 must count as bound just as a larger identity does.
    identity_ = name == "identity bound" ? 0x1234 : name == "identity one" ? 1 : 0;
    const uint32_t caller = Caller();
    const uint32_t op = NewOpenLink(caller, name == "empty name" ? "" : "player", "pw");
    // A lambda, so that a return leaves the chain at the step where the case ends while the checks
    // below still run for it.
    [&] {
      Step(op);
      if (State(op) == 5) return;
      Step(op);
      if (State(op) == 5) return;
      End(op + kOpOwnCall, name == "connect failed" ? 0x80030077 : kOk);
      Step(op);
      if (State(op) == 5) return;
      Step(op);
      if (State(op) == 5) return;
      // The stop comes while the query is under way and is noticed when the query's end is
      // handled. With the query failing as well, the caller gets the stop's 0x80010004 and not
      // 0x8003006A.
      if (name == "stopped" || name == "stopped and failed") rc::StopOpenLink(op);
      Report(op + kOpQueryResult,
             name == "query failed" || name == "stopped and failed" ? 0x8003006A : kOk);
      // Here the result slot says success but the call itself failed, and the call's code is what
      // reaches the caller.
      End(op + kOpQueryCall, name == "query call failed" ? 0x80010004 : kOk);
      Step(op);
      if (State(op) == 5) return;
      // Set this late because the same flag governs the primary connect, which has to succeed for
      // this case.
      connect_starts_ = name != "secondary not started";
      Step(op);
      if (State(op) == 5) return;
      End(op + kOpOwnCall, name == "secondary failed" ? 0x80050008 : kOk);
      Step(op);
      if (State(op) == 5) return;
      Step(op);
      if (State(op) == 5) return;
      // The slot is written again for the update; the failing case differs from the next one by
      // reporting here while its call ends well.
      Report(op + kOpQueryResult, name == "update failed" ? 0x80030065 : kOk);
      End(op + kOpQueryCall, name == "announce call failed" ? 0x80010002 : kOk);
      Step(op);
    }();
    EXPECT_EQ(State(op), 5u);
    ExpectCaller(caller, 3, c.code);
    EXPECT_EQ(ReadU32(kResultOut), c.code);
    EXPECT_EQ(ReadU32(kLinkOut), 0u);  // no link on a failure
    // Whatever step ended the chain, the reference taken on the connect's object must have been
    // returned.
    if (ReadU32(op + kOpConnectRef) != 0) ADD_FAILURE() << "connect reference kept";
    Delete(op);
    // The link is shared by all the cases, so the connections this one left in it are removed
    // before the next.
    for (uint32_t w : {kLinkPrimary, kLinkSecondary})
      PlantU32(link_ + w, 0);
  }
}

TEST_F(OnlineOpenLinkTest, AFailedPrimaryConnectHandsTheConnectionBackAndLeavesTheLinkAlone) {
  // A primary connection the link already had; a failed connect may not replace or clear it.
  PlantU32(link_ + kLinkPrimary, 0x82A40F00);
  const uint32_t caller = Caller();
  const uint32_t op = NewOpenLink(caller, "player", "pw");
  Step(op);
  Step(op);
  End(op + kOpOwnCall, 0x80030077);
  Step(op);
  EXPECT_EQ(handed_back_, (std::vector<uint32_t>{kConnA}));
  EXPECT_EQ(ReadU32(op + kOpConnection), 0u);
  EXPECT_EQ(ReadU32(link_ + kLinkPrimary), 0x82A40F00u);
  ExpectCaller(caller, 3, 0x80030077);
  Delete(op);
}

TEST_F(OnlineOpenLinkTest, ACloseThatDoesNotStartStillEndsTheOpenWithSuccess) {
  close_starts_ = false;
  const uint32_t caller = Caller();
  const uint32_t op = QueryStarted(caller);
  Report(op + kOpQueryResult, kOk);
  PlantU32(kClient + 0x20, 2);
  End(op + kOpQueryCall, kOk);
  // Four steps: the query's end, the skipped secondary connect, linked, and the replacement of the
  // primary, whose close is refused.
  Step(op);
  Step(op);
  Step(op);
  Step(op);
  EXPECT_EQ(closes_.size(), 1u);
  EXPECT_EQ(State(op), 5u);
  // The link is already open when the old connection is closed, so a close that cannot start costs
  // the caller nothing.
  ExpectCaller(caller, 2, kOk);
  EXPECT_EQ(ReadU32(kLinkOut), link_);
  Delete(op);
}

TEST_F(OnlineOpenLinkTest, ACancelledQueryWithASuccessInItsResultSlotIsStillAFailure) {
  const uint32_t caller = Caller();
  const uint32_t op = QueryStarted(caller);
  // The slot claims success while the call is cancelled below; the step may not go by the slot
  // alone.
  Report(op + kOpQueryResult, kOk);
  on::connections::RequestCallState(op + kOpQueryCall, 4);  // cancelled
  Step(op);
  EXPECT_EQ(State(op), 5u);
  EXPECT_EQ(ReadU32(caller + kCallState), 3u);
  // Asks just for a code other than success, since the test is about the outcome and not about
  // which failure is given.
  EXPECT_NE(ReadU32(caller + kCallResult), kOk);
  Delete(op);
}

TEST_F(OnlineOpenLinkTest, AFailureReleasesTheLinkOnceAndCompletesTheCallerAfterIt) {
  with_release_ = true;
  // Installed again because the presence of the release starter was decided when SetUp ran.
  InstallNeighbours();
  const uint32_t caller = Caller();
  const uint32_t op = QueryStarted(caller);
  Report(op + kOpQueryResult, 0x8003006A);
  End(op + kOpQueryCall, kOk);
  Step(op);
  EXPECT_EQ(releases_, (Words{{kEndpoint, link_}}));
  EXPECT_EQ(ReadU32(caller + kCallState), 1u);  // still waiting for the release
  // The operation waits on its own call, which now belongs to the release, while the failure is
  // kept inside it.
  EXPECT_EQ(State(op), 2u);
  ExpectArmed(op, 15);
  End(op + kOpOwnCall, 0x80010001);  // the release's own failure is not the caller's
  Step(op);
  EXPECT_EQ(State(op), 5u);
  ExpectCaller(caller, 3, 0x8003006A);
  EXPECT_EQ(releases_.size(), 1u);
  Delete(op);
}

TEST_F(OnlineOpenLinkTest, AReleaseThatDoesNotStartCompletesTheCallerAtOnce) {
  with_release_ = true;
  release_starts_ = false;
  InstallNeighbours();
  const uint32_t caller = Caller();
  // The empty name fails in the very first step, so the release is attempted before a connection
  // exists.
  const uint32_t op = NewOpenLink(caller, "", "pw");
  Step(op);
  EXPECT_EQ(releases_.size(), 1u);
  // With the release refused there is no call to wait for, so the operation finishes in the same
  // step.
  EXPECT_EQ(State(op), 5u);
  ExpectCaller(caller, 3, 0x8001000A);
  Delete(op);
}

TEST_F(OnlineOpenLinkTest, ACallerGoneBeforeTheEndIsLeftAloneAndNothingIsWritten) {
  const uint32_t caller = Caller();
  const uint32_t op = NewOpenLink(caller, "player", "pw");
  // The operation still has the caller's id, but the call it names is no longer one that can be
  // completed.
  on::connections::RequestCallState(caller, 4);  // cancelled: no longer pending
  PlantU32(kResultOut, 0xABABABAB);
  connect_starts_ = false;
  Step(op);
  Step(op);
  EXPECT_EQ(State(op), 5u);
  EXPECT_EQ(ReadU32(caller + kCallState), 4u);
  // The result slot may be gone along with its caller, so it must not be written either.
  EXPECT_EQ(ReadU32(kResultOut), 0xABABABABu);
  Delete(op);
}

TEST_F(OnlineOpenLinkTest, HostileHostTextsAndAMissingEndpointNeverConnect) {
  // The first four hold characters that have a meaning in an address text, such as the semicolon
  // that would add a registration parameter of the host's choosing. The last two are longer than
  // the 255 characters another test shows to be accepted.
  for (const std::string& host :
       std::vector<std::string>{"a;registration=9", "a#b", "a=b", "a\nb", std::string(256, 'h'),
                                std::string(4000, 'h')}) {
    SCOPED_TRACE(host);
    const uint32_t caller = Caller();
    const uint32_t op = NewOpenLink(caller, "player", "pw", host);
    Step(op);
    Step(op);
    // The code of a connect that did not start, not the check's 0x8001000A.
    ExpectCaller(caller, 3, 0x8001000D);
    Delete(op);
  }
  EXPECT_TRUE(connects_.empty());
  const uint32_t caller = Caller();
  const uint32_t op = NewOpenLink(caller, "player", "pw");
  // A null endpoint ends the open the same way, although the host is a good one.
  PlantU32(op + kOpEndpoint, 0);
  Step(op);
  Step(op);
  ExpectCaller(caller, 3, 0x8001000D);
  Delete(op);
}

TEST_F(OnlineOpenLinkTest, OutSlotsOutsideGuestMemoryAreNotWritten) {
  const uint32_t caller = Caller();
  const uint32_t op = QueryStarted(caller);
  PlantU32(op + kOpResultOut, 0xFFFFFFF0);  // no committed memory there
  PlantU32(op + kOpLinkOut, 0x00000010);
  Report(op + kOpQueryResult, kOk);
  PlantU32(kClient + 0x20, 2);
  End(op + kOpQueryCall, kOk);
  // Brings the operation to the close of the old connection, which is still pending afterwards and
  // is ended below.
  for (int i = 0; i < 4; ++i) Step(op);
  End(op + kOpOwnCall, kOk);
  Step(op);
  // Both slots are skipped, but the caller's completion does not depend on them and still reports
  // success.
  ExpectCaller(caller, 2, kOk);
  Delete(op);
}

TEST_F(OnlineOpenLinkTest, WithoutAServiceClientTheQueryDoesNotStart) {
  no_client_ = true;
  const uint32_t caller = Caller();
  // The helper runs its usual four steps, yet without a client the chain ends within them and no
  // query is recorded.
  const uint32_t op = QueryStarted(caller);
  EXPECT_TRUE(queries_.empty());
  ExpectCaller(caller, 3, 0x8001000D);
  Delete(op);
}

TEST_F(OnlineOpenLinkTest, TheDefaultNeighboursReadTheEndpointAndTheServiceClient) {
  const rc::PeerLinkNeighbours n = rc::DefaultPeerLinkNeighbours();
  constexpr uint32_t kRealEndpoint = 0x82A41000;  // 228 bytes: peer +92, peer holder +116
  constexpr uint32_t kRealClient = 0x82A41100;    // 40 bytes: reply container +24, deadline +32
  // Cleared first, so the fields the accessors read hold either zero or what is planted next.
  for (uint32_t i = 0; i < 228; i += 4)
    PlantU32(kRealEndpoint + i, 0);
  PlantU32(kRealEndpoint + 92, link_);
  EXPECT_EQ(n.endpoint_link(kRealEndpoint), link_);
  EXPECT_EQ(n.endpoint_peer_holder(kRealEndpoint), kRealEndpoint + 116);
  // A null endpoint gives a null link instead of a read near address zero; the client cells below
  // behave alike.
  EXPECT_EQ(n.endpoint_link(0), 0u);
  for (uint32_t i = 0; i < 40; i += 4)
    PlantU32(kRealClient + i, 0);
  PlantU32(kRealClient + 24, kReplyContainer);
  const rc::LinkServiceClientCells cells = n.client_cells(kRealClient);
  EXPECT_EQ(cells.reply_container, kReplyContainer);
  // The cells are addresses for the query to write to, so these are places inside the client and
  // not values. They differ from the offsets used by the fixture's doubled client.
  EXPECT_EQ(cells.reply_word, kRealClient + 28);
  EXPECT_EQ(cells.deadline, kRealClient + 32);
  EXPECT_EQ(n.client_cells(0).reply_word, 0u);
  // The transport connector's: the connect, the binding's identity and notice.
  EXPECT_TRUE(n.start_connect);
  EXPECT_TRUE(n.binding_identity);
  EXPECT_TRUE(n.tell_binding);
}

TEST_F(OnlineOpenLinkTest, WithTheDefaultNeighboursAndNoConnectTheOpenEndsNotStarted) {
  rc::PeerLinkNeighbours defaults = rc::DefaultPeerLinkNeighbours();
  defaults.start_link_release = nullptr;  // the peer endpoint's release is its own tests' matter
  rc::SetPeerLinkNeighbours(std::move(defaults));
  constexpr uint32_t kRealEndpoint = 0x82A41000;
  for (uint32_t i = 0; i < 228; i += 4)
    PlantU32(kRealEndpoint + i, 0);
  PlantU32(kRealEndpoint + 92, link_);
  const uint32_t caller = Caller();
  const uint32_t op = NewOpenLink(caller, "player", "pw");
  // Construction used the doubled endpoint. The default accessors read the link from the record
  // itself, at +92, so the operation is pointed at one that has it there.
  PlantU32(op + kOpEndpoint, kRealEndpoint);
  Step(op);
  Step(op);  // no connect installed
  EXPECT_EQ(State(op), 5u);
  ExpectCaller(caller, 3, 0x8001000D);
  Delete(op);
}

// The peer endpoint's own starter makes the link and the operation with these constructors, and
// the framework's scheduler runs the chain from the start to the caller's completion.
TEST_F(OnlineOpenLinkTest, ThePeerEndpointsStartRunsTheChainThroughTheScheduler) {
  constexpr uint32_t kRealEndpoint = 0x82A41000;  // a peer endpoint's record, no link yet
  constexpr uint32_t kTransportTable = 0x82A41200;
  for (uint32_t i = 0; i < 228; i += 4)
    PlantU32(kRealEndpoint + i, 0);
  PlantU32(kRealEndpoint, rc::PeerEndpointTable());
  PlantU32(kRealEndpoint + 88, 30000);  // timeout_ms
  PlantU32(kTransport, kTransportTable);
  // Starting an open makes a new link and tells the transport about it through slot 5 of its
  // class, which this double records.
  PlantU32(kTransportTable + 4 * 5, Double(4));
  std::vector<uint32_t> told_links;
  RegisterDouble<void(uint32_t, uint32_t)>(
      Double(4), [&](uint32_t, uint32_t link) { told_links.push_back(link); });
  // Starts from the neighbours in place and replaces just the transport's creation, so the starter
  // is given kTransport to work with.
  rc::PeerEndpointNeighbours peer = rc::GetPeerEndpointNeighbours();
  peer.create_transport = [](uint32_t) -> uint32_t { return kTransport; };
  rc::SetPeerEndpointNeighbours(peer);
  rc::PeerLinkNeighbours n = rc::GetPeerLinkNeighbours();
  // The fixture's version knows kEndpoint alone. This endpoint stores its new link at +92, which
  // the default version reads.
  n.endpoint_link = rc::DefaultPeerLinkNeighbours().endpoint_link;
  rc::SetPeerLinkNeighbours(std::move(n));

  PlantString(kChars, "player");
  PlantString(kChars + 0x40, "pw-secret");
  PlantString(kChars + 0x80, "203.0.113.5");
  // Not begun here, unlike in the other tests: the starter begins it, as the pending state below
  // shows.
  const uint32_t caller = NewContext();
  callers_.push_back(caller);
  ASSERT_TRUE(rc::StartOpenLink(kRealEndpoint, caller, kResultOut, kChars, kChars + 0x40,
                                kChars + 0x80, 9103, kLinkOut, 0, 0));
  const uint32_t link = ReadU32(kRealEndpoint + 92);
  const uint32_t op = ReadU32(kRealEndpoint + 124);
  ASSERT_NE(link, 0u);
  ASSERT_NE(op, 0u);
  EXPECT_EQ(told_links, (std::vector<uint32_t>{link}));
  EXPECT_EQ(ReadText(link + kLinkName), "player");
  EXPECT_EQ(ReadText(link + kLinkPassword), "pw-secret");
  EXPECT_EQ(ReadU32(op), rc::OpenLinkOperationTable());
  EXPECT_EQ(ReadU32(caller + kCallState), 1u);
  auto run = [&] {
    // More passes than there are steps between two waits. The chain stops at a pending call, so
    // the surplus passes do not carry it beyond the point the test expects.
    for (int i = 0; i < 12; ++i)
      on::connections::RunScheduler(core_, 0, 0);
  };
  run();
  ASSERT_EQ(connects_.size(), 1u);
  // The endpoint's request time-out, just begun (less the milliseconds the start took).
  EXPECT_GT(connects_[0].timeout, 29000u);
  EXPECT_LE(connects_[0].timeout, 30000u);
  End(op + kOpOwnCall, kOk);
  run();
  ASSERT_EQ(queries_.size(), 1u);
  Report(op + kOpQueryResult, kOk);
  // 2 takes the short path, so a single connect and the close are all the calls left to end by
  // hand.
  PlantU32(kClient + 0x20, 2);
  End(op + kOpQueryCall, kOk);
  run();
  ASSERT_EQ(closes_.size(), 1u) << "caller state " << ReadU32(caller + kCallState) << " result "
                                << std::hex << ReadU32(caller + kCallResult) << " op state "
                                << ReadU32(op + kOpState) << " step "
                                << (ReadU32(op + kOpStep) - StepEntry(0));
  End(op + kOpOwnCall, kOk);
  run();
  EXPECT_EQ(State(op), 5u);
  ExpectCaller(caller, 2, kOk);
  EXPECT_EQ(ReadU32(kLinkOut), link);
  EXPECT_EQ(ReadU32(link + kLinkLinked), 1u);
  // The endpoint keeps its reference on the finished operation; the test gives it back.
  EXPECT_EQ(ReadU32(op + kOpCount), 1u);
  // The endpoint's words are cleared before what they name is released, so that the record keeps
  // no address of a freed block.
  PlantU32(kRealEndpoint + 124, 0);
  PlantU32(kRealEndpoint + 92, 0);
  // The count was one, so this release is the last and deletes the operation.
  on::foundation::RefCountedReleaseCall(op);
  rc::DeletePeerLink(link, 1);
  on::connections::DeleteCallContext(caller, 1);
  callers_.clear();
}

TEST_F(OnlineOpenLinkTest, AHostOfTheLongestNameLengthIsKeptWhole) {
  // The longest accepted host; 256 characters are refused in the test of the host texts.
  const std::string host(255, 'h');
  const uint32_t caller = Caller();
  const uint32_t op = NewOpenLink(caller, "player", "pw", host);
  Step(op);
  Step(op);
  ASSERT_EQ(connects_.size(), 1u);
  EXPECT_EQ(connects_[0].text,
            "udp://address=" + host + ";port=9103;streamtype=3;stream=1;auxiliary=2");
  End(op + kOpOwnCall, 0x80030077);
  Step(op);
  ExpectCaller(caller, 3, 0x80030077);
  Delete(op);
}

// The announcement and the old connection's close are bounded by the open's deadline too, and the
// first connection word is cleared once the link holds the new primary connection.
TEST_F(OnlineOpenLinkTest, TheAnnouncementAndTheCloseGetTheDeadlineAndTheConnectionWordIsCleared) {
  const uint32_t caller = Caller();
  const uint32_t op = NewOpenLink(caller, "player", "pw", "203.0.113.5", 9103, 60000);
  const uint64_t deadline = ReadU64(op + kOpDeadline);
  ASSERT_NE(deadline, 0u);
  RunToQueryStart(op);
  RunToSecondaryConnected(op);
  ExpectArmed(op, 11);
  // The query left the right deadline in this call already. Planting 7 makes sure the announcement
  // sets it anew and the test does not see the old one.
  PlantU64(op + kOpQueryCall + kCallDeadline, 7);
  Step(op);
  ASSERT_EQ(updates_.size(), 1u);
  EXPECT_EQ(ReadU64(op + kOpQueryCall + kCallDeadline), deadline);
  End(op + kOpQueryCall, kOk);
  Step(op);
  ExpectArmed(op, 13);
  // Until the primary is replaced, the operation still remembers the first connection, because it
  // is the one to close.
  EXPECT_EQ(ReadU32(op + kOpConnection), kConnA);
  // The same trick for the own call, whose deadline the close has to set.
  PlantU64(op + kOpOwnCall + kCallDeadline, 7);
  Step(op);
  ASSERT_EQ(closes_.size(), 1u);
  EXPECT_EQ(ReadU64(op + kOpOwnCall + kCallDeadline), deadline);
  EXPECT_EQ(ReadU32(op + kOpConnection), 0u);
  EXPECT_EQ(ReadU32(op + kOpSecondary), kConnB);  // now the link's, not cleared
  End(op + kOpOwnCall, kOk);
  Step(op);
  ExpectCaller(caller, 2, kOk);
  Delete(op);
}

// A finish run again while the failure release runs (a step re-entered), with another failure or
// with a success, starts no second release and reports the stored failure without the link; the
// release's own end then finds the caller already completed.
TEST_F(OnlineOpenLinkTest, AFinishReenteredDuringTheReleaseStartsNoSecondRelease) {
  // A second result record, apart from the operation's own, for the repeated finish.
  constexpr uint32_t kAgain = 0x82A40B40;
  for (const uint32_t again : {0x80030099u, kOk}) {
    SCOPED_TRACE(again);
    releases_.clear();
    with_release_ = true;
    InstallNeighbours();
    const uint32_t caller = Caller();
    const uint32_t op = QueryStarted(caller);
    Report(op + kOpQueryResult, 0x8003006A);
    End(op + kOpQueryCall, kOk);
    Step(op);
    ASSERT_EQ(releases_.size(), 1u);
    Report(kAgain, again);
    // The repeated finish completes the caller right away with the failure stored first,
    // 0x8003006A, whichever code it is given.
    rc::FinishOpenLink(op, kAgain);
    EXPECT_EQ(releases_.size(), 1u);
    ExpectCaller(caller, 3, 0x8003006A);
    EXPECT_EQ(ReadU32(kResultOut), 0x8003006Au);
    // Holds for the second round too, where the repeated finish brings a success: the link is
    // being released and must not be handed out.
    EXPECT_EQ(ReadU32(kLinkOut), 0u);
    End(op + kOpOwnCall, kOk);
    Step(op);
    EXPECT_EQ(releases_.size(), 1u);
    ExpectCaller(caller, 3, 0x8003006A);
    Delete(op);
    // The primary connect of this round left kConnA in the shared link; the next round starts
    // without it.
    PlantU32(link_ + kLinkPrimary, 0);
  }
}

// A finished operation keeps no step: running it again repeats nothing on the link it handed
// over (no second close of the link's connection, the caller and out-slots left as they are).
TEST_F(OnlineOpenLinkTest, AFinishedOperationRunAgainRepeatsNoStep) {
  // With the close refused, the operation finishes inside the step that replaces the primary, so
  // that step is the last one it ran.
  close_starts_ = false;
  const uint32_t caller = Caller();
  const uint32_t op = QueryStarted(caller);
  RunToSecondaryConnected(op);
  Step(op);  // announcement
  End(op + kOpQueryCall, kOk);
  for (int i = 0; i < 2; ++i)
    Step(op);  // linked, then the primary replaced (close not started)
  ASSERT_EQ(State(op), 5u);
  ExpectCaller(caller, 2, kOk);
  ASSERT_EQ(closes_, (Words{{kTransport, kConnA}}));
  EXPECT_EQ(ReadU32(link_ + kLinkPrimary), kConnB);
  // Overwrites the success already reported, so that a second write would show.
  PlantU32(kResultOut, 0xABABABAB);
  // Step plants the runnable state each time; the operation must still find no step to run and
  // come to rest at 5 again.
  for (int i = 0; i < 3; ++i)
    Step(op);
  EXPECT_EQ(State(op), 5u);
  EXPECT_EQ(closes_.size(), 1u);  // the link's connection kConnB is never closed
  EXPECT_EQ(ReadU32(link_ + kLinkPrimary), kConnB);
  EXPECT_EQ(bound_.size(), 2u);
  EXPECT_EQ(ReadU32(kResultOut), 0xABABABABu);
  ExpectCaller(caller, 2, kOk);
  Delete(op);
}

TEST_F(OnlineOpenLinkTest, ALinkGoneBeforeThePrimaryIsReplacedEndsTheOpenNotStarted) {
  const uint32_t caller = Caller();
  const uint32_t op = QueryStarted(caller);
  Report(op + kOpQueryResult, kOk);
  PlantU32(kClient + 0x20, 2);
  End(op + kOpQueryCall, kOk);
  Step(op);
  Step(op);
  Step(op);
  ExpectArmed(op, 13);
  PlantU32(op + kOpEndpoint, kEndpoint + 4);  // the endpoint no longer names the link
  Step(op);
  EXPECT_EQ(State(op), 5u);
  ExpectCaller(caller, 3, 0x8001000D);
  // The open was one step from success, but the caller receives no link, and the old connection is
  // not closed on its behalf.
  EXPECT_EQ(ReadU32(kLinkOut), 0u);
  EXPECT_TRUE(closes_.empty());
  Delete(op);
}

TEST_F(OnlineOpenLinkTest, AForgedSecondaryAddressOfGreatLengthIsCarriedWhole) {
  // 14 characters before the 4000, and 10 after, make 4024. The 255-character limit of the
  // caller's host does not apply to an address from the query, so the text must come through
  // without being cut.
  const std::string text = "udp://address=" + std::string(4000, 'b') + ";port=7000";
  const uint32_t caller = Caller();
  const uint32_t op = QueryStarted(caller);
  PlantString(kHostChars, text);
  on::strings::StringInitEmpty(kTextA);
  on::strings::StringAssignCStr(kTextA, kHostChars);
  on::connection_manager::DestroyEndpointAddress(op + kOpSecondaryAddresses + 4);
  on::connection_manager::ConstructEndpointAddressFromString(op + kOpSecondaryAddresses + 4,
                                                             kTextA);
  on::strings::StringDestroy(kTextA);
  Report(op + kOpQueryResult, kOk);
  PlantU32(kClient + 0x20, 0xFFFFFFFF);  // any word but 2 takes the secondary path
  End(op + kOpQueryCall, kOk);
  Step(op);
  Step(op);
  ASSERT_EQ(connects_.size(), 2u);
  EXPECT_EQ(connects_[1].text, text);
  End(op + kOpOwnCall, 0x80030077);
  Step(op);
  ExpectCaller(caller, 3, 0x80030077);
  Delete(op);
}

TEST_F(OnlineOpenLinkTest, StoppingAnObjectOfAnotherClassOrNoneWritesNothing) {
  constexpr uint32_t kOther = 0x82A41400;  // an object of another class, 640 bytes of 0x5A
  for (uint32_t i = 0; i < 640; i += 4)
    PlantU32(kOther + i, 0x5A5A5A5A);
  // The class word is what tells the stop that this is neither of the two operations.
  PlantU32(kOther, kObjectTable);
  rc::StopOpenLink(kOther);
  rc::StopOpenLink(0);
  // The stop flag is at 600 in one class and 616 in the other, so both places are checked for a
  // stray write.
  EXPECT_EQ(ReadU8(kOther + kOpStopped), 0x5Au);
  EXPECT_EQ(ReadU8(kOther + kWoStopped), 0x5Au);
}

// --- The twin ------------------------------------------------------------------------------------

TEST_F(OnlineOpenLinkTest, TheTwinsDataObjectReplacesTheEndpointsOldObjectWhichIsDeleted) {
  const uint32_t old = on::core_runtime::FrameworkNew(8, on::core_runtime::kNoSourceFile, 0);
  PlantU32(old, kObjectTable);
  // Gives the endpoint an object to lose when the twin's data object arrives.
  on::call_handlers::ResetOwnedPointer(kPeerHolder, old);
  const uint32_t caller = Caller();
  const uint32_t op = NewWithObjects(caller, "holder-name", "pw");
  Step(op);
  Step(op);
  End(op + kWoOwnCall, kOk);
  Step(op);
  Step(op);
  Report(op + kWoFetchResult, kOk);
  End(op + kWoFetchCall, kOk);
  Step(op);
  // The end of the fetch alone does not touch the endpoint's object; the exchange belongs to the
  // secondary connect's step.
  EXPECT_TRUE(deleted_.empty());
  Step(op);
  EXPECT_EQ(deleted_, (std::vector<uint32_t>{old}));
  EXPECT_EQ(ReadU32(kPeerHolder + 4), data_);
  // The object was moved, not shared: with the operation's holder empty, deleting the operation
  // cannot delete it a second time.
  EXPECT_EQ(ReadU32(op + kWoDataHolder + 4), 0u);
  End(op + kWoOwnCall, 0x80050008);
  Step(op);
  // The exchange is not undone by the later failure; the endpoint keeps the data object.
  ExpectCaller(caller, 3, 0x80050008);
  ForgetAccountText();
  Delete(op, true);
  deleted_.clear();
}

TEST_F(OnlineOpenLinkTest, TheTwinTakesTheHoldersObjectsAndRunsTheFetchChain) {
  const uint32_t caller = Caller();
  const uint32_t op = NewWithObjects(caller, "holder-name", "pw-secret");
  EXPECT_EQ(ReadU32(op), rc::OpenLinkWithObjectsOperationTable());
  EXPECT_EQ(ReadU32(kSources + 4), 0u);  // both source holders left empty
  EXPECT_EQ(ReadU32(kSources + 12), 0u);
  EXPECT_EQ(ReadU32(op + kWoAccountHolder + 4), account_);
  EXPECT_EQ(ReadU32(op + kWoDataHolder + 4), data_);
  EXPECT_EQ(ReadText(op + kWoPassword), "pw-secret");
  EXPECT_EQ(ReadU32(op + kWoReplyCapacity), 1024u);
  EXPECT_EQ(ReadU32(kLinkOut), 0u);
  // The twin has its own row of steps, 12 above the first class's: 16 is its check, as 4 is there.
  ExpectArmed(op, 16);
  Step(op);
  ExpectArmed(op, 17);
  Step(op);
  End(op + kWoOwnCall, kOk);
  Step(op);
  ExpectArmed(op, 19);
  Step(op);
  ASSERT_EQ(fetches_.size(), 1u);
  EXPECT_EQ(fetches_[0].owner, kReplyContainer);
  EXPECT_EQ(fetches_[0].call, op + kWoFetchCall);
  EXPECT_EQ(fetches_[0].reported, op + kWoFetchResult);
  EXPECT_EQ(ReadString(fetches_[0].password), "pw-secret");
  // The fetch is given the holder, not the object in it, so the operation goes on owning the
  // account while the fetch runs.
  EXPECT_EQ(fetches_[0].account, op + kWoAccountHolder);
  Report(op + kWoFetchResult, kOk);
  End(op + kWoFetchCall, kOk);
  Step(op);
  ExpectArmed(op, 21);
  Step(op);
  // The data object went to the endpoint's holder before the secondary connect.
  EXPECT_EQ(ReadU32(kPeerHolder + 4), data_);
  EXPECT_EQ(ReadU32(op + kWoDataHolder + 4), 0u);
  ASSERT_EQ(connects_.size(), 2u);
  End(op + kWoOwnCall, kOk);
  Step(op);
  ExpectArmed(op, 23);
  Step(op);
  // The fetch's success is still in the result slot, so the announcement needs just its call
  // ended.
  End(op + kWoFetchCall, kOk);
  Step(op);
  ExpectArmed(op, 25);
  Step(op);
  End(op + kWoOwnCall, kOk);
  Step(op);
  ExpectCaller(caller, 2, kOk);
  EXPECT_EQ(ReadU32(kLinkOut), link_);
  ForgetAccountText();
  Delete(op, true);
  EXPECT_EQ(deleted_, (std::vector<uint32_t>{account_}));  // the data object is the endpoint's
  deleted_.clear();
}

TEST_F(OnlineOpenLinkTest, TheTwinsEarlyEnds) {
  const std::vector<EarlyEnd> cases = {
      {"empty holder", 0x8001000A},      {"empty name", 0x8001000A}, {"no password", 0x8001000A},
      {"fetch not started", 0x8001000D}, {"stopped", 0x80010004},    {"fetch failed", 0x80030065},
  };
  for (const EarlyEnd& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = c.name;
    query_starts_ = name != "fetch not started";
    const uint32_t caller = Caller();
    // The cases differ in what they are built from: no objects at all, an account with an empty
    // name, or a null password. All three are refused by the check with the same code.
    const uint32_t op =
        NewWithObjects(caller, name == "empty name" ? "" : "n",
                       name == "no password" ? nullptr : "pw", name != "empty holder");
    [&] {
      Step(op);
      if (State(op) == 5) return;
      Step(op);
      End(op + kWoOwnCall, kOk);
      Step(op);
      Step(op);
      if (State(op) == 5) return;
      if (name == "stopped") rc::StopOpenLink(op);
      // The stop has to find the twin's flag at 616, since it receives an operation of either
      // class.
      EXPECT_EQ(ReadU8(op + kWoStopped), name == "stopped" ? 1u : 0u);
      Report(op + kWoFetchResult, name == "fetch failed" ? 0x80030065 : kOk);
      End(op + kWoFetchCall, kOk);
      Step(op);
    }();
    EXPECT_EQ(State(op), 5u);
    ExpectCaller(caller, 3, c.code);
    ForgetAccountText();
    Delete(op, true);
    connects_.clear();
    PlantU32(link_ + kLinkPrimary, 0);
    // The objects went with the operation. A stale account_ would make ForgetAccountText work on a
    // freed block if a later case made no objects.
    account_ = data_ = 0;
  }
}

// --- Teardown ------------------------------------------------------------------------------------

class OnlineOpenLinkTeardownTest : public OnlineOpenLinkTest {
 protected:
  // Every framework block goes back through a hook that keeps what it held at that moment.
  void RecordReleased() {
    // Replaces the framework's release. The hook gets both the block and the pointer handed out
    // from it: the content is read at the pointer, and the block is what must be freed.
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        Double(8), [this](uint32_t block, uint32_t pointer, uint32_t) {
          // Copied before the block is freed; 48 bytes from the pointer cover the secrets used
          // here, the longest of which has 13 characters.
          const std::vector<uint8_t> bytes = ReadBytes(pointer, 48);
          released_.emplace_back(bytes.begin(), bytes.end());
          vdk::crt::Free(block);
        });
    on::core_runtime::SetFrameworkReleaseHook(Double(8));
  }
  void ExpectNoneHolds(const std::string& secret) {
    // Searching an empty record would find no secret and prove nothing, so at least one release
    // must have been seen.
    ASSERT_FALSE(released_.empty());
    for (const std::string& bytes : released_)
      EXPECT_EQ(bytes.find(secret), std::string::npos);
  }
  std::vector<std::string> released_;
};

TEST_F(OnlineOpenLinkTeardownTest, TheTwinsDestructorWipesAndClearsThePasswordAndReleasesOnce) {
  RecordReleased();
  const uint32_t caller = Caller();
  const uint32_t op = NewWithObjects(caller, "holder-name", "pw-secret-77");
  const uint32_t ref = on::core_runtime::FrameworkNew(8, on::core_runtime::kNoSourceFile, 0);
  on::foundation::RefCountedInit(ref);
  // Two references, one for the operation and one for the test, so the object can still be read
  // after the operation has let go.
  on::foundation::RefCountedAddRef(ref);
  PlantU32(op + kWoConnectRef, ref);
  PlantU32(op + kWoConnection, kConnA);
  PlantU32(op + kWoSecondary, kConnB);
  ForgetAccountText();
  // Destroys without freeing, which keeps the operation's storage readable for the checks that
  // follow.
  rc::DestroyOpenLinkWithObjectsOperation(op);
  EXPECT_EQ(ReadU32(ref + 4), 1u);  // released exactly once
  EXPECT_EQ(ReadU32(op + kWoConnectRef), 0u);
  EXPECT_EQ(ReadU32(op + kWoPassword), 0u);        // the pointer cleared
  EXPECT_EQ(ReadU32(op + kWoConnection), kConnA);  // connections untouched
  EXPECT_EQ(ReadU32(op + kWoSecondary), kConnB);
  EXPECT_TRUE(handed_back_.empty());
  EXPECT_EQ(deleted_, (std::vector<uint32_t>{data_, account_}));  // data first, then account
  EXPECT_EQ(ReadU32(op + 4), 0u);  // the reference-counted base reset
  // Freed while the hook is still on, so the operation's own block is searched for the password as
  // well.
  on::core_runtime::FrameworkDelete(op);
  on::core_runtime::FrameworkDelete(ref);
  // Removed before the callers are deleted and before the fixture goes, since the hook writes to
  // this test's record.
  on::core_runtime::SetFrameworkReleaseHook(0);
  ExpectNoneHolds("pw-secret-77");
  for (const uint32_t c : callers_)
    on::connections::DeleteCallContext(c, 1);
  callers_.clear();
}

TEST_F(OnlineOpenLinkTeardownTest, EmptyHoldersAndNoPasswordDeleteAndFreeNothingOfThem) {
  const uint32_t caller = Caller();
  const uint32_t op = NewWithObjects(caller, "", nullptr, false);
  EXPECT_EQ(ReadU32(op + kWoPassword), 0u);
  // Deleting must cope with a null password word and two empty holders, in an operation that has
  // not run a step.
  Delete(op, true);
  EXPECT_TRUE(deleted_.empty());
}

TEST_F(OnlineOpenLinkTeardownTest, TheOperationsAccountNameAndPasswordAreWipedWhenFreed) {
  RecordReleased();
  const uint32_t caller = Caller();
  const uint32_t op = NewOpenLink(caller, "secret-player", "pw-secret-88");
  const uint32_t ref = on::core_runtime::FrameworkNew(8, on::core_runtime::kNoSourceFile, 0);
  on::foundation::RefCountedInit(ref);
  on::foundation::RefCountedAddRef(ref);
  PlantU32(op + kOpConnectRef, ref);
  // Both texts are wiped and their words cleared. In this class the name is the operation's own
  // copy, unlike the twin's, which lives in the account object.
  rc::DestroyOpenLinkOperation(op);
  EXPECT_EQ(ReadU32(ref + 4), 1u);
  EXPECT_EQ(ReadU32(op + kOpPassword), 0u);
  EXPECT_EQ(ReadU32(op + kOpName), 0u);
  on::core_runtime::FrameworkDelete(op);
  on::core_runtime::FrameworkDelete(ref);
  on::core_runtime::SetFrameworkReleaseHook(0);
  // The planted source characters still hold the secrets, but they are not framework blocks and do
  // not pass through the hook.
  ExpectNoneHolds("pw-secret-88");
  ExpectNoneHolds("secret-player");
  for (const uint32_t c : callers_)
    on::connections::DeleteCallContext(c, 1);
  callers_.clear();
}

TEST_F(OnlineOpenLinkTeardownTest, TheLinksAccountIsWipedWhenReplacedAndWhenTheLinkGoes) {
  RecordReleased();
  PlantString(kChars, "link-player-1");
  PlantString(kChars + 0x40, "link-pw-1");
  rc::SetPeerLinkAccount(link_, kChars, kChars + 0x40);
  EXPECT_EQ(ReadText(link_ + kLinkName), "link-player-1");
  EXPECT_EQ(ReadText(link_ + kLinkPassword), "link-pw-1");
  PlantString(kChars, "other");
  PlantString(kChars + 0x40, "other");
  // Replacing the account frees the first name and password, which is the first moment they could
  // leave unwiped.
  rc::SetPeerLinkAccount(link_, kChars, kChars + 0x40);
  PlantString(kChars, "x");
  PlantString(kChars + 0x40, "x");
  rc::DeletePeerLink(link_, 1);
  // Tells TearDown that the link is already gone, so that it is not deleted twice.
  link_ = 0;
  on::core_runtime::SetFrameworkReleaseHook(0);
  ExpectNoneHolds("link-player-1");
  ExpectNoneHolds("link-pw-1");
  // This pair was still in the link when it was deleted, so it tests the destructor's wiping; the
  // two before it test the replacement's.
  ExpectNoneHolds("other");
}

}  // namespace
