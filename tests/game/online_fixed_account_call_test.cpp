// The fixed-account call operation: construction (fields at literal offsets, null texts, holders
// copied or given empty values of their default classes, the switch byte's registered value and
// port), the starters (a caller already in progress refused with nothing allocated, the settings
// record's temporary texts), and the whole exchange against doubles of the endpoint and of the
// facade's task starters with scripted answers: the open link refused or failing, each kind's
// call succeeding, failing, reporting a failure (kind 0) or not starting, the release starting or
// not; and a caller destroyed before the operation ends.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/heap/allocation.h>

#include "game/online_protocol_registry_fixture.h"
#include "game/online_refused_blocks.h"
#include "online/call_handlers/types/type_descriptors.h"
#include "online/connections/calls/call_context.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/objects/objects_methods.h"
#include "online/foundation/sockets/network_settings.h"
#include "online/remote_calls/fixed_account/fixed_account_call.h"
#include "online/serialisation/instances/per_instance_values.h"
#include "online/shared_objects/jobs/job_scheduler.h"
#include "online/strings/registries/framework_registries.h"
#include "online/strings/text/framework_string.h"

namespace fixed_account_call_test {

namespace on = tavo::online;
namespace rc = tavo::online::remote_calls;
namespace conn = tavo::online::connections;
namespace ch = tavo::online::call_handlers;

// SetUp fills words 0, 1 and 2, which the tests pass as the host, text A and text C. Each word
// holds the address of its characters, so a text is read through ReadU32 first.
constexpr uint32_t kTexts = 0x82C00000;  // FrameworkString words, 4 apart
// The slots in use are +0 for the password, +0x40 for text B, +0x80 for the settings text, +0x200
// as scratch of Text() and +0x300 for the switch name. The last one is the same address as
// kHolders, so one test cannot plant both.
constexpr uint32_t kChars = 0x82C00100;  // C texts, 0x40 apart
constexpr uint32_t kHolders = 0x82C00400;
constexpr uint32_t kSettings = 0x82C00500;
constexpr uint32_t kEnd = 0x82C00600;
constexpr uint32_t kNamed = 0x82C00700;
// Only a number to recognise: the doubles store, record and compare it but never read memory
// there.
constexpr uint32_t kLink = 0x82C0F000;

// Literal offsets of the operation.
constexpr uint32_t kOpState = 28, kFlagA = 48, kStep = 68, kOpCallId = 88, kLinkWord = 92,
                   kPassword = 96, kHost = 100, kPort = 104, kTextA = 108, kTextB = 112,
                   kWordA = 116, kTextC = 120, kKind = 124, kHolderA = 128, kHolderB = 136,
                   kHolderC = 144, kWordB = 152, kCallResult = 156, kOwnResult = 168,
                   kEndpoint = 180, kFacade = 184, kOpenCall = 188, kServiceCall1 = 284,
                   kServiceCall2 = 380;
// Offsets inside a call context, used on the caller and on the three contexts embedded in the
// operation alike. The open call's state, for example, is at op + 188 + 12 = op + 200.
constexpr uint32_t kCtxState = 12, kCtxResult = 36, kCtxCallId = 48;
constexpr uint32_t kIdle = 0, kInProgress = 1, kSucceeded = 2, kFailed = 3;
// Offset in the core of the count that Ready() reads; zero after a Run means that no job is left
// waiting.
constexpr uint32_t kReadyCount = 80 + 12;

// What the open-link double was asked. The texts are copied while the call is made, because the
// operation wipes the account name soon afterwards and an address kept here would then lead to
// nothing useful.
struct OpenRequest {
  uint32_t endpoint, call;
  std::string account, password, host;
  uint32_t port, link_out;
};

// Puts recording doubles in place of the endpoint and of the service starters. The doubles only
// begin a call; the test ends it with End() and lets the operation react with Run(). The flags are
// read when a double runs, so a test may change them between rounds, while the recording vectors
// keep growing until the test clears them.
class OnlineFixedAccountCallTest : public protocol_registry_test::OnlineProtocolRegistryTest {
 protected:
  // The base set-up has to come first, since planting texts and making the caller's context
  // already use what it prepares.
  void SetUp() override {
    OnlineProtocolRegistryTest::SetUp();
    Text(0, "title.example");
    Text(1, "text-a");
    Text(2, "text-c");
    PlantString(kChars, "pw-secret");
    PlantString(kChars + 0x40, "text-b");
    caller_ = NewContext();
    rc::FixedAccountEndpointHooks endpoint;
    // The answer is recorded even when it is 0, so an empty endpoints_ means that no operation
    // asked for an endpoint at all.
    endpoint.new_endpoint = [this] {
      const uint32_t e = give_endpoint_ ? on::core_runtime::FrameworkNew(16, 0, 0) : 0u;
      endpoints_.push_back(e);
      return e;
    };
    endpoint.delete_endpoint = [this](uint32_t e) {
      deleted_endpoints_.push_back(e);
      on::core_runtime::FrameworkDelete(e);
    };
    endpoint.set_endpoint_port = [this](uint32_t e, uint32_t port) { ports_.push_back({e, port}); };
    // Account and host arrive as string words and need one more read than the password, which is
    // the address of the characters themselves and may be 0. The request is recorded before any
    // refusal, so opens_ counts attempts and not successes.
    endpoint.start_open_link = [this](uint32_t e, uint32_t call, uint32_t account,
                                      uint32_t password, uint32_t host, uint32_t port,
                                      uint32_t link_out) {
      opens_.push_back({e, call, ReadString(ReadU32(account)),
                        password == 0 ? std::string("<null>") : ReadString(password),
                        ReadString(ReadU32(host)), port, link_out});
      // A refusal leaves the call context untouched: it is never begun, and what the operation
      // later reports is the failure already stored in it.
      if (!open_starts_) return false;
      // The link is stored before the call begins, so it is in place whichever way the test later
      // ends the call.
      if (store_link_) PlantU32(link_out, kLink);
      return conn::BeginCall(call);
    };
    // Records the attempt before deciding, so that a test can tell a release that was refused from
    // one that was never tried.
    endpoint.release_link = [this](uint32_t e, uint32_t call, uint32_t link) {
      releases_.push_back({e, call, link});
      return release_starts_ && conn::BeginCall(call);
    };
    rc::SetFixedAccountEndpointHooks(endpoint);
    rc::FixedAccountServiceHooks service;
    service.attach_link = [this](uint32_t facade, uint32_t link) {
      attached_.push_back({facade, link});
    };
    for (uint32_t k = 0; k < 4; ++k) {
      // k is captured by value; each of the four starters therefore reports its own kind as the
      // first recorded word.
      service.kind[k] = [this, k](uint32_t facade, uint32_t call, uint32_t op, uint32_t text_b) {
        kinds_.push_back({k, facade, call, op});
        kind_texts_.push_back(ReadU32(text_b) == 0 ? "<null>" : ReadString(ReadU32(text_b)));
        // Writes the answer into the operation's result place while the starter runs, ahead of the
        // end of the call. With report_ at 0 the place keeps the 0x80010001 it was constructed
        // with.
        if (report_ != 0) {
          PlantU32(op + kCallResult, report_);
        }
        return call_starts_ && conn::BeginCall(call);
      };
    }
    rc::SetFixedAccountServiceHooks(service);
  }
  // The doubles capture this fixture, so they are taken out before it goes. The caller may already
  // be gone, as some tests destroy it themselves; its address is then 0 and the step is skipped.
  void TearDown() override {
    rc::SetFixedAccountEndpointHooks({});
    rc::SetFixedAccountServiceHooks({});
    for (uint32_t i = 0; i < 3; ++i) on::strings::StringDestroy(kTexts + 4 * i);
    if (caller_ != 0) DestroyCaller();
    OnlineProtocolRegistryTest::TearDown();
  }
  // The scratch slot is overwritten by each call. That works because the string made from it has
  // characters of its own; otherwise the three texts of SetUp would end up equal.
  void Text(uint32_t index, const std::string& text) {
    PlantString(kChars + 0x200, text);
    on::strings::StringFromCString(kTexts + 4 * index, kChars + 0x200);
  }
  std::string TextOf(uint32_t word) const {
    return ReadU32(word) == 0 ? "<null>" : ReadString(ReadU32(word));
  }
  // Destroying the context and giving back its block are separate steps, in this order. Clearing
  // the address keeps TearDown from doing both a second time.
  void DestroyCaller() {
    conn::DestroyCallContext(caller_);
    on::core_runtime::FrameworkRelease(caller_, on::core_runtime::AllocationCategory::kObject);
    caller_ = 0;
  }
  // Ends a begun call as its service would, with a three-word result. The top bit of the code
  // picks the outcome: 0x00010001 has it clear and marks success, 0x80010004 has it set and marks
  // failure. The 5 and 9 only fill the other two words; the tests here check the first.
  void End(uint32_t call, uint32_t code) {
    PlantU32(kEnd, code);
    PlantU32(kEnd + 4, 5);
    PlantU32(kEnd + 8, 9);
    if ((code & 0x80000000u) == 0)
      conn::MarkCallSucceeded(call, kEnd);
    else
      conn::MarkCallFailed(call, kEnd);
  }
  // Ending a call does not by itself carry the operation to its next step in these tests; each
  // End() is followed by a Run() before anything is checked.
  void Run() { conn::RunReadyJobs(core_, 0, 0); }
  uint32_t Ready() const { return ReadU32(core_ + kReadyCount); }
  // Starts a kind 0 call. The password and text B are passed as C texts, while host, text A and
  // text C are passed as string words.
  bool Start() {
    return rc::StartFixedAccountCall(caller_, kChars, kTexts + 0, 3074, kTexts + 4, kChars + 0x40,
                                     0x77, kTexts + 8);
  }
  // Started, run to the open call, the open call ended as `code` says and run again.
  uint32_t Opened(uint32_t code) {
    // Expects exactly one recorded open, so a test that calls this in a loop must clear opens_
    // between rounds, and the caller must not still be in progress or Start() refuses it.
    EXPECT_TRUE(Start());
    Run();
    EXPECT_EQ(opens_.size(), 1u);
    if (opens_.empty()) return 0;
    // The open call is embedded in the operation at +188, so taking that off the call's address
    // gives the operation. After a failing code the operation may already be freed when this value
    // is returned, and it must not be read then.
    const uint32_t op = opens_[0].call - kOpenCall;
    End(opens_[0].call, code);
    Run();
    return op;
  }
  uint32_t CallerState() const { return ReadU32(caller_ + kCtxState); }
  uint32_t CallerResult() const { return ReadU32(caller_ + kCtxResult); }

  uint32_t caller_ = 0;
  bool give_endpoint_ = true;
  bool open_starts_ = true;
  bool call_starts_ = true;
  bool release_starts_ = true;
  bool store_link_ = true;
  uint32_t report_ = 0;
  std::vector<uint32_t> endpoints_, deleted_endpoints_;
  std::vector<std::vector<uint32_t>> ports_, releases_, attached_, kinds_;
  std::vector<std::string> kind_texts_;
  std::vector<OpenRequest> opens_;
};

TEST_F(OnlineFixedAccountCallTest, ConstructionKeepsTheArgumentsAndGivesTheHoldersDefaults) {
  const uint32_t op = on::core_runtime::FrameworkNew(rc::kFixedAccountCallSize, 0, 0);
  ASSERT_EQ(rc::ConstructFixedAccountCallOperation(op, 0x4242, kChars, kTexts + 0, 3074,
                                                   kTexts + 4, kChars + 0x40, 0x77, kTexts + 8, 2,
                                                   0, 0, 0, 0x99),
            op);
  EXPECT_EQ(ReadU32(op), rc::FixedAccountCallTable());
  EXPECT_EQ(ReadU32(op + 24), 2u);
  EXPECT_EQ(ReadU32(op + kOpCallId), 0x4242u);
  EXPECT_EQ(ReadU32(op + kLinkWord), 0u);
  EXPECT_EQ(TextOf(op + kPassword), "pw-secret");
  EXPECT_EQ(TextOf(op + kHost), "title.example");
  // Equal texts at different addresses: the operation holds its own copy of the host and does not
  // share the caller's characters.
  EXPECT_NE(ReadU32(op + kHost), ReadU32(kTexts + 0));
  EXPECT_EQ(ReadU16(op + kPort), 3074u);
  EXPECT_EQ(TextOf(op + kTextA), "text-a");
  EXPECT_EQ(TextOf(op + kTextB), "text-b");
  EXPECT_EQ(ReadU32(op + kWordA), 0x77u);
  EXPECT_EQ(TextOf(op + kTextC), "text-c");
  EXPECT_EQ(ReadU32(op + kKind), 2u);
  EXPECT_EQ(ReadU32(op + kWordB), 0x99u);
  // No holders given: A and B empty values of the two default classes, C empty.
  const uint32_t a = ReadU32(op + kHolderA + 4), b = ReadU32(op + kHolderB + 4);
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  EXPECT_EQ(ReadU32(a), ch::TypeDescriptorTable(ch::TypeDescriptorClass::kEmptyValueA));
  EXPECT_EQ(ReadU32(b), ch::TypeDescriptorTable(ch::TypeDescriptorClass::kEmptyValueB));
  EXPECT_EQ(ReadU32(op + kHolderC + 4), 0u);
  // The two result places start differently. The service call's place begins as a failure, so a
  // call that never starts or never reports cannot look like a success, while the operation's own
  // place begins with the success code.
  EXPECT_EQ(ReadU32(op + kCallResult), 0x80010001u);
  EXPECT_EQ(ReadU32(op + kOwnResult), 0x00010001u);
  ASSERT_EQ(endpoints_.size(), 1u);
  EXPECT_EQ(ReadU32(op + kEndpoint), endpoints_[0]);
  EXPECT_NE(ReadU32(op + kFacade), 0u);
  EXPECT_EQ(ReadU32(op + kOpenCall + kCtxState), kIdle);
  EXPECT_EQ(ReadU32(op + kServiceCall1 + kCtxState), kIdle);
  EXPECT_EQ(ReadU32(op + kServiceCall2 + kCtxState), kIdle);
  EXPECT_EQ(ReadU8(op + kFlagA), 1u);
  // The step cell already points at opening the link, which makes this the first thing the
  // operation does when its job runs.
  EXPECT_EQ(ReadU32(op + kStep), rc::kFixedAccountOpenLinkEntry.kAddress);
  EXPECT_EQ(ReadU32(op + kStep + 8), rc::kFixedAccountOpenLinkDescriptor);
  EXPECT_TRUE(ports_.empty());  // the switch byte is clear
  rc::DeleteFixedAccountCallOperation(op, 1);
  // Deleting the operation also deletes the endpoint it made, exactly once.
  EXPECT_EQ(deleted_endpoints_, endpoints_);

  // Null texts stay null; holders that hold objects are copied through the object's slot 1.
  const uint32_t given = on::core_runtime::FrameworkNew(ch::kTypeDescriptorSize, 0, 0);
  ch::ConstructTypeDescriptor(given, ch::TypeDescriptorClass::kBase);
  // A holder is two words with the object's address in the second, hence the + 4 here and in the
  // checks below.
  PlantU32(kHolders, 0);
  PlantU32(kHolders + 4, given);
  const uint32_t bare = on::core_runtime::FrameworkNew(rc::kFixedAccountCallSize, 0, 0);
  // The same holder is passed for A, B and C, so one object serves to check the three copies. The
  // password and text B are passed as 0 to cover null C texts.
  rc::ConstructFixedAccountCallOperation(bare, 1, 0, kTexts, 1, kTexts + 4, 0, 0, kTexts + 8, 3,
                                         kHolders, kHolders, kHolders, 0);
  EXPECT_EQ(ReadU32(bare + kPassword), 0u);
  EXPECT_EQ(ReadU32(bare + kTextB), 0u);
  for (const uint32_t holder : {kHolderA, kHolderB, kHolderC}) {
    const uint32_t copy = ReadU32(bare + holder + 4);
    EXPECT_NE(copy, 0u);
    EXPECT_NE(copy, given);
    EXPECT_EQ(ReadU32(copy), ch::TypeDescriptorTable(ch::TypeDescriptorClass::kBase));
  }
  EXPECT_EQ(ReadU32(kHolders + 4), given);  // the caller's holder keeps its object
  rc::DeleteFixedAccountCallOperation(bare, 1);
  // The operation deleted its copies only; the original still belongs to the test and is deleted
  // here.
  ch::DeleteTypeDescriptor(given, 1);
}

TEST_F(OnlineFixedAccountCallTest, WithTheSwitchByteTheRegisteredValueIsSetAndThePortMoved) {
  PlantString(kChars + 0x300, rc::FixedAccountSwitchName());
  // The value has to be registered under the exact name the operation looks up, and with the value
  // 0, so that the 1 read later at +12 can only come from the construction.
  on::strings::NamedValueInit(kNamed, kChars + 0x300, 0);
  on::foundation::SetSwitchByte1(1);
  on::serialisation::SetInstanceShortSetting(0x1000);
  const uint32_t op = on::core_runtime::FrameworkNew(rc::kFixedAccountCallSize, 0, 0);
  rc::ConstructFixedAccountCallOperation(op, 1, kChars, kTexts, 1, kTexts + 4, 0, 0, kTexts + 8,
                                         0, 0, 0, 0, 0);
  EXPECT_EQ(ReadU32(kNamed + 12), 1u);
  ASSERT_EQ(ports_.size(), 1u);
  EXPECT_EQ(ports_[0][0], ReadU32(op + kEndpoint));
  // The port is the instance setting plus one: 0x1000 was set above, so 0x1001 is expected. The
  // port argument of the constructor, 1 here, is a different one and goes to the open call.
  EXPECT_EQ(ports_[0][1], 0x1001u);
  rc::DeleteFixedAccountCallOperation(op, 1);
  // No such value registered: only the port.
  on::strings::NamedValueDestroy(kNamed);
  const uint32_t second = on::core_runtime::FrameworkNew(rc::kFixedAccountCallSize, 0, 0);
  rc::ConstructFixedAccountCallOperation(second, 1, kChars, kTexts, 1, kTexts + 4, 0, 0,
                                         kTexts + 8, 0, 0, 0, 0, 0);
  // One more port was set than before, which shows that a missing registered value does not stop
  // the second half of the rule.
  EXPECT_EQ(ports_.size(), 2u);
  rc::DeleteFixedAccountCallOperation(second, 1);
  // The switch byte outlives the operation, so it is put back; left at 1, it would make later
  // constructions move their ports too.
  on::foundation::SetSwitchByte1(0);
}

TEST_F(OnlineFixedAccountCallTest, AStarterRefusesACallerAlreadyInProgressAndAllocatesNothing) {
  // The test begins the call itself, so the starters below meet a caller that somebody else is
  // already using.
  ASSERT_TRUE(conn::BeginCall(caller_));
  EXPECT_FALSE(Start());
  EXPECT_FALSE(rc::StartFixedAccountCallWithHolders(caller_, kChars, kTexts, 1, kTexts + 4, 0, 0,
                                                    kTexts + 8, 0, 0));
  EXPECT_FALSE(rc::StartFixedAccountCallKind2(caller_, kChars, kTexts, 1, kTexts + 4,
                                              kTexts + 8, 0));
  EXPECT_FALSE(rc::StartFixedAccountCall(0, kChars, kTexts, 1, kTexts + 4, 0, 0, kTexts + 8));
  EXPECT_EQ(Ready(), 0u);
  EXPECT_TRUE(endpoints_.empty());
  // A refusal must not end the call that was running: the caller is still in progress, not failed.
  EXPECT_EQ(CallerState(), kInProgress);
}

TEST_F(OnlineFixedAccountCallTest, AWholeKindZeroExchangeEndsTheCallerAfterTheRelease) {
  // For kind 0 a good end of the call is not enough, because the result place is looked at as well
  // and starts out as a failure.
  report_ = 0x00010001;  // the call's result place: a success
  const uint32_t op = Opened(0x00010001);
  ASSERT_NE(op, 0u);
  ASSERT_EQ(opens_.size(), 1u);
  EXPECT_EQ(opens_[0].account, rc::FixedAccountName());
  // Pins the literal name as well, since the comparison above would still hold if the constant
  // itself changed.
  EXPECT_EQ(opens_[0].account, "brisko-service");
  EXPECT_EQ(opens_[0].password, "pw-secret");
  EXPECT_EQ(opens_[0].host, "title.example");
  EXPECT_EQ(opens_[0].port, 3074u);
  EXPECT_EQ(opens_[0].link_out, op + kLinkWord);
  EXPECT_EQ(ReadU32(op + kOpCallId), ReadU32(caller_ + kCtxCallId));
  const uint32_t facade = ReadU32(op + kFacade);
  ASSERT_EQ(kinds_.size(), 1u);
  EXPECT_EQ(kinds_[0], (std::vector<uint32_t>{0, facade, op + kServiceCall1, op}));
  EXPECT_EQ(kind_texts_[0], "text-b");
  EXPECT_EQ(attached_, (std::vector<std::vector<uint32_t>>{{facade, kLink}}));
  // The end of the service call and the release still lie ahead, so the caller must not hear of a
  // result yet.
  EXPECT_EQ(CallerState(), kInProgress);
  End(op + kServiceCall1, 0x00010001);
  Run();
  EXPECT_EQ(ReadU32(op + kFacade), 0u);  // deleted once the call ended
  ASSERT_EQ(releases_.size(), 1u);
  // The release runs on the second embedded context, because the first one has just been used by
  // the service call, and it gets the endpoint and link of the open step.
  EXPECT_EQ(releases_[0], (std::vector<uint32_t>{endpoints_[0], op + kServiceCall2, kLink}));
  EXPECT_EQ(CallerState(), kInProgress);
  End(op + kServiceCall2, 0x00010001);
  Run();
  EXPECT_EQ(CallerState(), kSucceeded);
  EXPECT_EQ(CallerResult(), 0x00010001u);
  EXPECT_EQ(Ready(), 0u);
  // The endpoint goes with the operation, so its deletion is the sign that the operation was
  // freed. From here on op is a stale address.
  EXPECT_EQ(deleted_endpoints_, endpoints_);  // the operation was finished and freed
}

TEST_F(OnlineFixedAccountCallTest, EachOutcomeOfTheServiceCallAndTheReleaseReachesTheCaller) {
  struct Case {
    const char* what;
    uint32_t report;         // the call's result place (kind 0), 0: left as constructed
    bool call_starts;
    uint32_t call_end;       // how the service call ends
    bool release_starts;
    uint32_t release_end;
    uint32_t state, result;  // the caller's end
  };
  // The rows fix which result wins. A reported 0x80030063 beats a call that ended with 0x00010001,
  // and a failed call's 0x80010004 replaces the constructed 0x80010001. A release that starts and
  // then fails does not spoil a good result, but one that does not start turns even a good call
  // into 0x80010001.
  const Case cases[] = {
      {"kind 0 reports a failure", 0x80030063, true, 0x00010001, true, 0x00010001, kFailed,
       0x80030063},
      {"the call fails", 0, true, 0x80010004, true, 0x00010001, kFailed, 0x80010004},
      {"the call does not start", 0, false, 0, true, 0x00010001, kFailed, 0x80010001},
      {"the release fails after a good call", 0x00010001, true, 0x00010001, true, 0x80010004,
       kSucceeded, 0x00010001},
      {"the release does not start", 0x00010001, true, 0x00010001, false, 0, kFailed,
       0x80010001},
      {"neither starts", 0, false, 0, false, 0, kFailed, 0x80010001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    opens_.clear();
    releases_.clear();
    report_ = c.report;
    call_starts_ = c.call_starts;
    release_starts_ = c.release_starts;
    const uint32_t op = Opened(0x00010001);
    ASSERT_NE(op, 0u);
    // When the service call does not start there is nothing to end: the Run() inside Opened() has
    // already gone on to the release.
    if (c.call_starts) {
      End(op + kServiceCall1, c.call_end);
      Run();
    }
    ASSERT_EQ(releases_.size(), 1u);  // the link is released on every path
    if (c.release_starts) {
      End(op + kServiceCall2, c.release_end);
      Run();
    }
    EXPECT_EQ(CallerState(), c.state);
    EXPECT_EQ(CallerResult(), c.result);
    EXPECT_EQ(Ready(), 0u);
    // The next round starts on the same caller, so its finished state and result are cleared
    // first.
    conn::ResetCallContext(caller_);
  }
}

TEST_F(OnlineFixedAccountCallTest, AnOpenLinkRefusedOrFailingEndsTheCallerWithoutACall) {
  open_starts_ = false;
  ASSERT_TRUE(Start());
  Run();
  EXPECT_EQ(CallerState(), kFailed);
  EXPECT_EQ(CallerResult(), 0x80010001u);  // the open call's stored default failure
  conn::ResetCallContext(caller_);
  // No endpoint could be made: the same refusal.
  give_endpoint_ = false;
  // Emptied so that the check below proves the open was not even asked for without an endpoint. It
  // also leaves exactly one record for the Opened() further down.
  opens_.clear();
  ASSERT_TRUE(Start());
  Run();
  EXPECT_TRUE(opens_.empty());
  EXPECT_EQ(CallerState(), kFailed);
  EXPECT_EQ(CallerResult(), 0x80010001u);
  conn::ResetCallContext(caller_);
  // The open call ends Failed: its result.
  give_endpoint_ = true;
  open_starts_ = true;
  // Here the open starts and only then fails, so the caller gets the code the call ended with
  // instead of the stored default.
  Opened(0x80010004);
  EXPECT_EQ(CallerState(), kFailed);
  EXPECT_EQ(CallerResult(), 0x80010004u);
  EXPECT_TRUE(kinds_.empty());
  // The double had already stored a link before the call failed, and still no release is asked
  // for: service call and release both depend on the open succeeding.
  EXPECT_TRUE(releases_.empty());
  EXPECT_EQ(Ready(), 0u);
}

TEST_F(OnlineFixedAccountCallTest, TheStartersChooseTheirKinds) {
  // This starter takes text C before text B and has no argument for word A, which is why 0 is
  // expected in the operation.
  ASSERT_TRUE(rc::StartFixedAccountCallKind2(caller_, kChars, kTexts, 1, kTexts + 4, kTexts + 8,
                                             kChars + 0x40));
  Run();
  // Two exchanges run in this test without clearing the records, so the newest open is taken from
  // the back and the second service call is found at index 1.
  End(opens_.back().call, 0x00010001);
  Run();
  ASSERT_EQ(kinds_.size(), 1u);
  EXPECT_EQ(kinds_[0][0], 2u);
  const uint32_t op = kinds_[0][3];
  EXPECT_EQ(ReadU32(op + kWordA), 0u);
  EXPECT_EQ(kind_texts_[0], "text-b");
  End(op + kServiceCall1, 0x00010001);
  Run();
  End(op + kServiceCall2, 0x00010001);
  Run();
  EXPECT_EQ(CallerState(), kSucceeded);
  conn::ResetCallContext(caller_);

  ASSERT_TRUE(rc::StartFixedAccountCallWithHolders(caller_, kChars, kTexts, 1, kTexts + 4, 0, 5,
                                                   kTexts + 8, 0, 0));
  Run();
  End(opens_.back().call, 0x00010001);
  Run();
  ASSERT_EQ(kinds_.size(), 2u);
  // The starter that takes holders chooses kind 1, even when both holders are 0.
  EXPECT_EQ(kinds_[1][0], 1u);
  EXPECT_EQ(kind_texts_[1], "<null>");  // no text B: an empty temporary
  const uint32_t second = kinds_[1][3];
  // A failed service call still goes through the release; the caller gets this code only after the
  // release has ended.
  End(second + kServiceCall1, 0x80010004);
  Run();
  End(second + kServiceCall2, 0x00010001);
  Run();
  EXPECT_EQ(CallerState(), kFailed);
  EXPECT_EQ(CallerResult(), 0x80010004u);
}

TEST_F(OnlineFixedAccountCallTest, TheSettingsRecordGivesTheTextsAndTheirTemporariesGoBack) {
  // text B source, host, port, password source, text A, text C, word A.
  PlantString(kChars + 0x80, "from-settings");
  on::strings::StringFromCString(kSettings + 0, kChars + 0x80);
  // StringFromCString wants the address of characters, so the word in kTexts is read first instead
  // of being passed itself.
  on::strings::StringFromCString(kSettings + 4, ReadU32(kTexts + 0));
  // The port is a 16-bit field at +8; the next string word follows at +12.
  PlantU16(kSettings + 8, 9000);
  on::strings::StringFromCString(kSettings + 12, kChars);
  on::strings::StringFromCString(kSettings + 16, ReadU32(kTexts + 4));
  on::strings::StringFromCString(kSettings + 20, ReadU32(kTexts + 8));
  PlantU32(kSettings + 24, 0x31);
  ASSERT_TRUE(rc::StartFixedAccountCallFromSettings(kSettings, caller_));
  Run();
  ASSERT_EQ(opens_.size(), 1u);
  EXPECT_EQ(opens_[0].password, "pw-secret");
  EXPECT_EQ(opens_[0].host, "title.example");
  EXPECT_EQ(opens_[0].port, 9000u);
  const uint32_t op = opens_[0].call - kOpenCall;
  EXPECT_EQ(TextOf(op + kTextB), "from-settings");
  EXPECT_EQ(ReadU32(op + kWordA), 0x31u);
  EXPECT_EQ(ReadU32(op + kKind), 0u);
  // Failing the open is the shortest way to finish the operation, as neither a service call nor a
  // release follows.
  End(opens_[0].call, 0x80010004);
  Run();
  // The record's five strings belong to the test. The offsets left out, 8 and 24, hold the port
  // and word A, which are plain numbers.
  for (uint32_t at : {0u, 4u, 12u, 16u, 20u}) on::strings::StringDestroy(kSettings + at);
  EXPECT_FALSE(rc::StartFixedAccountCallFromSettings(0, caller_));
}

TEST_F(OnlineFixedAccountCallTest, TheSettingsStartersTemporaryPasswordIsWipedBeforeItGoes) {
  PlantString(kChars + 0x80, "from-settings");
  on::strings::StringFromCString(kSettings + 0, kChars + 0x80);
  on::strings::StringFromCString(kSettings + 4, ReadU32(kTexts + 0));
  PlantU16(kSettings + 8, 9000);
  on::strings::StringFromCString(kSettings + 12, kChars);
  on::strings::StringFromCString(kSettings + 16, ReadU32(kTexts + 4));
  on::strings::StringFromCString(kSettings + 20, ReadU32(kTexts + 8));
  PlantU32(kSettings + 24, 0);
  std::vector<std::string> released;
  // Each test that registers a double takes its own entry, here + 9, so that the doubles of
  // different tests do not meet at one address.
  const uint32_t hook = rc::kExchangeTaskMethods.Address(rc::kFirstExchangeTaskTestEntry + 9);
  RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
      hook, [this, &released](uint32_t block, uint32_t pointer, uint32_t) {
        // The bytes are copied before the block is freed, since afterwards they would say nothing
        // about what the block held on release. The 48 bytes are more than enough for the nine
        // characters searched for.
        const std::vector<uint8_t> bytes = ReadBytes(pointer, 48);
        released.emplace_back(bytes.begin(), bytes.end());
        vdk::crt::Free(block);
      });
  // The operation's own copy of the password stays until it ends: what goes back while the hook
  // is set are the starter's temporaries and the construction's own scratch blocks.
  on::core_runtime::SetFrameworkReleaseHook(hook);
  ASSERT_TRUE(rc::StartFixedAccountCallFromSettings(kSettings, caller_));
  on::core_runtime::SetFrameworkReleaseHook(0);
  // Without a released block the loop below would pass without checking anything.
  EXPECT_FALSE(released.empty());
  for (const std::string& bytes : released) EXPECT_EQ(bytes.find("pw-secret"), std::string::npos);
  Run();
  ASSERT_EQ(opens_.size(), 1u);
  EXPECT_EQ(opens_[0].password, "pw-secret");
  // Blocks made while the hook was set still go back through the double, which writes to the local
  // vector. The operation therefore has to end before this test returns.
  End(opens_[0].call, 0x80010004);
  Run();
  for (uint32_t at : {0u, 4u, 12u, 16u, 20u}) on::strings::StringDestroy(kSettings + at);
}

TEST_F(OnlineFixedAccountCallTest, ACallerDestroyedBeforeTheEndIsLeftAlone) {
  const uint32_t op = Opened(0x00010001);
  ASSERT_NE(op, 0u);
  // Destroyed while the service call is still running, so both remaining ends happen without a
  // caller to report to.
  DestroyCaller();
  End(op + kServiceCall1, 0x00010001);
  Run();
  End(op + kServiceCall2, 0x00010001);
  Run();
  EXPECT_EQ(Ready(), 0u);
  // The operation went through its release and freed itself all the same; losing the caller does
  // not strand it or its endpoint.
  EXPECT_EQ(deleted_endpoints_.size(), 1u);
}

}  // namespace fixed_account_call_test

namespace fixed_account_call_test {

TEST_F(OnlineFixedAccountCallTest, KindThreeRunsItsStepAndAnUnknownKindOnlyReleasesTheLink) {
  struct Case {
    uint32_t kind;
    bool call;        // the kind's starter is asked
    uint32_t result;  // the caller's end code (Failed for a failure)
  };
  // Kinds outside 0 to 3 start no service call, so the constructed 0x80010001 stays in the result
  // place and becomes the caller's end, while the link is still released. 0xFFFFFFFF would be -1
  // in a signed comparison and so covers that side of the range too.
  const Case cases[] = {{3, true, 0x00010001}, {4, false, 0x80010001},
                        {0xFFFFFFFF, false, 0x80010001}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    kinds_.clear();
    opens_.clear();
    releases_.clear();
    // The operation is built by hand here, without a starter, so the test must begin the caller
    // first and then read the call id that the constructor needs.
    ASSERT_TRUE(conn::BeginCall(caller_));
    const uint32_t op = on::core_runtime::FrameworkNew(rc::kFixedAccountCallSize, 0, 0);
    rc::ConstructFixedAccountCallOperation(op, ReadU32(caller_ + kCtxCallId), kChars, kTexts, 1,
                                           kTexts + 4, kChars + 0x40, 5, kTexts + 8, c.kind, 0,
                                           0, 0, 0x66);
    on::shared_objects::ScheduleJob(core_, op, false);
    Run();
    ASSERT_EQ(opens_.size(), 1u);
    End(opens_[0].call, 0x00010001);
    Run();
    EXPECT_EQ(kinds_.size(), c.call ? 1u : 0u);
    if (c.call) {
      EXPECT_EQ(kinds_[0][0], 3u);
      // Readable at this point because the service call has not ended and the operation is still
      // alive.
      EXPECT_EQ(ReadU32(op + kWordB), 0x66u);
      End(op + kServiceCall1, 0x00010001);
      Run();
    }
    ASSERT_EQ(releases_.size(), 1u);
    End(op + kServiceCall2, 0x00010001);
    Run();
    EXPECT_EQ(CallerState(), (c.result & 0x80000000u) != 0 ? kFailed : kSucceeded);
    EXPECT_EQ(CallerResult(), c.result);
    conn::ResetCallContext(caller_);
  }
}

TEST_F(OnlineFixedAccountCallTest, AnOpenThatStoresNoLinkReleasesNothing) {
  // The open succeeds but the link word keeps the 0 it was constructed with. The operation still
  // makes its service call, then ends the caller without asking for a release.
  store_link_ = false;
  report_ = 0x00010001;
  const uint32_t op = Opened(0x00010001);
  ASSERT_NE(op, 0u);
  ASSERT_EQ(kinds_.size(), 1u);
  End(op + kServiceCall1, 0x00010001);
  Run();
  EXPECT_TRUE(releases_.empty());
  EXPECT_EQ(CallerState(), kSucceeded);
  EXPECT_EQ(CallerResult(), 0x00010001u);
  EXPECT_EQ(Ready(), 0u);
}

TEST_F(OnlineFixedAccountCallTest, ThePasswordIsWipedBeforeItsBlockGoes) {
  std::vector<std::string> released;
  const uint32_t hook = rc::kExchangeTaskMethods.Address(rc::kFirstExchangeTaskTestEntry + 1);
  RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
      hook, [this, &released](uint32_t block, uint32_t pointer, uint32_t) {
        const std::vector<uint8_t> bytes = ReadBytes(pointer, 48);
        released.emplace_back(bytes.begin(), bytes.end());
        vdk::crt::Free(block);
      });
  // The hook is written into each block's header when it is made.
  on::core_runtime::SetFrameworkReleaseHook(hook);
  // Made after the hook is set, so the operation's blocks, the password's among them, carry the
  // hook when they are released.
  const uint32_t op = on::core_runtime::FrameworkNew(rc::kFixedAccountCallSize, 0, 0);
  rc::ConstructFixedAccountCallOperation(op, 1, kChars, kTexts, 1, kTexts + 4, 0, 0, kTexts + 8,
                                         0, 0, 0, 0, 0);
  // Drops the blocks that the construction itself gave back; what follows concerns only those
  // released by the deletion.
  released.clear();
  rc::DeleteFixedAccountCallOperation(op, 1);
  on::core_runtime::SetFrameworkReleaseHook(0);
  ASSERT_FALSE(released.empty());
  for (const std::string& bytes : released) EXPECT_EQ(bytes.find("pw-secret"), std::string::npos);
}

TEST_F(OnlineFixedAccountCallTest, TheAccountNameIsWipedOnceTheOpenHasStarted) {
  std::vector<std::string> released;
  const uint32_t hook = rc::kExchangeTaskMethods.Address(rc::kFirstExchangeTaskTestEntry + 8);
  RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
      hook, [this, &released](uint32_t block, uint32_t pointer, uint32_t) {
        const std::vector<uint8_t> bytes = ReadBytes(pointer, 48);
        released.emplace_back(bytes.begin(), bytes.end());
        vdk::crt::Free(block);
      });
  on::core_runtime::SetFrameworkReleaseHook(hook);
  // The hook stays set over both Start() and Run(), because the account name is made and given
  // back while the open step runs.
  ASSERT_TRUE(Start());
  Run();
  on::core_runtime::SetFrameworkReleaseHook(0);
  ASSERT_EQ(opens_.size(), 1u);
  const std::string name = opens_[0].account;
  ASSERT_FALSE(name.empty());
  ASSERT_FALSE(released.empty());
  for (const std::string& bytes : released)
    EXPECT_EQ(bytes.find(name.substr(0, 8)), std::string::npos);
  End(opens_[0].call, 0x80010001);
  Run();
  EXPECT_EQ(CallerState(), kFailed);
}

// Checks the ready-made hook sets member by member. An empty std::function converts to false, so a
// member without a function would fail here.
TEST_F(OnlineFixedAccountCallTest, TheOwnHooksStandInForEveryMemberLeftEmpty) {
  const rc::FixedAccountEndpointHooks endpoint = rc::PeerEndpointHooks();
  EXPECT_TRUE(endpoint.new_endpoint && endpoint.delete_endpoint && endpoint.set_endpoint_port &&
              endpoint.start_open_link && endpoint.release_link);
  const rc::FixedAccountServiceHooks service = rc::FacadeTaskServiceHooks();
  EXPECT_TRUE(service.attach_link);
  for (const auto& kind : service.kind) EXPECT_TRUE(kind);
  // The endpoint's port field (+96) is what the switch byte's rule sets.
  const uint32_t block = on::core_runtime::FrameworkNew(256, 0, 0);
  PlantU16(block + 96, 0);
  endpoint.set_endpoint_port(block, 0x2001);
  EXPECT_EQ(ReadU16(block + 96), 0x2001u);
  on::core_runtime::FrameworkDelete(block);
}

// Adds to the fixture the means to refuse blocks of one chosen size while the doubles stay as they
// are.
class OnlineFixedAccountStartersRefusedTest : public RefusedBlocks<OnlineFixedAccountCallTest> {};

TEST_F(OnlineFixedAccountStartersRefusedTest, AStarterThatGetsNoOperationFailsTheBegunCaller) {
  // Only blocks of the operation's size are refused, so the starter gets as far as beginning the
  // caller and fails at the operation itself.
  RefuseBlocksOf(rc::kFixedAccountCallSize,
                 rc::kExchangeTaskMethods.Address(rc::kFirstExchangeTaskTestEntry + 4),
                 rc::kExchangeTaskMethods.Address(rc::kFirstExchangeTaskTestEntry + 5));
  EXPECT_FALSE(Start());
  // Unlike a caller already in progress, this one was begun by the starter, so the starter must
  // also end it; otherwise it would wait for an operation that does not exist.
  EXPECT_EQ(CallerState(), kFailed);
  EXPECT_EQ(CallerResult(), 0x8001000Du);
  EXPECT_EQ(Ready(), 0u);
  EXPECT_TRUE(endpoints_.empty());
  // Both hooks are cleared before TearDown, which still releases the texts and the caller.
  on::core_runtime::SetFrameworkAllocHook(0);
  on::core_runtime::SetFrameworkReleaseHook(0);
}

}  // namespace fixed_account_call_test
