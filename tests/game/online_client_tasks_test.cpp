// Client tasks: the constructors' fields at literal offsets, each starter of the service facade
// end to end (the built-in request provider, then the thirty-method test implementation served by
// local delivery, the caller completed by its call id), a caller already in progress (refused,
// nothing queued), a task that cannot be allocated (the caller Failed 0x8001000D), providers that
// refuse, fail or answer at once, a remote call that fails, is cancelled or succeeds with a
// failure in its result slot, and callers that go away before the task ends (nothing of theirs
// touched).
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/be.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>

#include "game/online_protocol_host_fixture.h"
#include "game/online_refused_blocks.h"
#include "game/online_service30_test_service.h"
#include "online/client_proxies/calls/client_call.h"
#include "online/client_proxies/endpoints/protocol_endpoints.h"
#include "online/client_proxies/hosts/protocol_host_tables.h"
#include "online/connections/calls/call_context.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include <vdkruntime/heap/process_heap.h>

#include "online/core_runtime/numbers/byte_array.h"
#include "online/protocol_types/record_roots/owning_pointer.h"
#include "online/remote_calls/client_tasks/client_tasks.h"
#include "online/remote_calls/service30_reply_dispatch.h"
#include "online/remote_calls/web_requests/web_request_task_class.h"
#include "online/shared_objects/jobs/completion_callbacks.h"
#include "online/shared_objects/jobs/job_scheduler.h"
#include "online/strings/text/framework_string.h"

namespace client_tasks_test {

namespace on = tavo::online;
namespace conn = tavo::online::connections;
namespace cp = tavo::online::client_proxies;
namespace pt = tavo::online::protocol_types;
namespace rc = tavo::online::remote_calls;
using s30::Value;

// The test service is installed under this protocol id and the facade's client is given the same
// id, so local delivery can route the client's calls to that service. Changing only one of the two
// uses would leave every remote call without an endpoint.
constexpr uint16_t kProtocol = 25;
// Literal offsets of the client task.
constexpr uint32_t kTaskTable = 0, kTaskOwner = 24, kTaskStep = 68, kTaskDescriptor = 76,
                   kTaskCallId = 88, kTaskClient = 92, kTaskInput = 96, kTaskRequestText = 100,
                   kTaskWord = 104, kTaskTextArgument = 108, kTaskKind = 112, kTaskHolderA = 116,
                   kTaskHolderB = 124, kTaskHolderC = 132, kTaskWordTarget = 140,
                   kTaskTextSource = 144, kTaskResultTarget = 164, kTaskFlagTarget = 168,
                   kTaskOwnContext = 172, kTaskRemoteCall = 244, kTaskOperation = 340,
                   kTaskSize = 364;
// Call context: state +12, result code +36, call id +48; a client call's failure flag target +84.
constexpr uint32_t kState = 12, kCode = 36, kCallIdField = 48, kFailureFlag = 84;
// The state word at +12 holds one of these. The first two mean the call has not ended, and Ended()
// takes any other value as an end.
constexpr uint32_t kIdle = 0, kInProgress = 1, kSucceeded = 2, kFailed = 3, kCancelled = 4;
constexpr uint32_t kNotStarted = 0x8001000D;
// The built-in provider's answering job: a bound call operation of 72 bytes.
constexpr uint32_t kBoundJobSize = 72;
// The facade: a 16-byte registry-user part, then its protocol client.
constexpr uint32_t kFacadeClient = 16;

// Test doubles: entries 48 and up of the client tasks' run.
constexpr uint32_t Double(uint32_t n) { return rc::kClientTaskMethods.Address(48 + n); }
// Offsets within the reserved run, not slot numbers: Double(kProviderSubmit) is entry 48 + 1 = 49
// and Double(kCallerEnded) is entry 48 + 6 = 54. Each value must be distinct, because a second
// registration at the same address would share the entry with another double.
enum : uint32_t {
  kProviderNothing = 0,
  kProviderSubmit,
  kOperationDelete,
  kOperationStart,
  kAllocHook,
  kReleaseHook,
  kCallerEnded,
};

// What the provider double does with a request.
enum class ProviderMode { kRefuse, kAcceptIdle, kSucceedAtOnce, kFailAtOnce, kBeginOnly };
// What the operation double's start does.
enum class OperationMode { kRefuse, kBeginOnly };

// Common ground of the client task tests. The scheduler is driven by hand through RunUntil and
// Drain, so a test can look at a caller between the start of a task and the job that carries it
// on. Both the provider and the operation can be replaced by doubles whose behaviour is picked by
// a mode field and whose inputs are recorded for the test to read.
class OnlineClientTasksTest : public RefusedBlocks<OnlineProtocolHostTest> {
 protected:
  // The service and its endpoint come first, then the facade that talks to them, then the doubles.
  // A test therefore begins with a working path from a starter to the service and takes pieces
  // away when it wants a failure.
  void SetUp() override {
    RefusedBlocks<OnlineProtocolHostTest>::SetUp();
    service_.Install([this](uint32_t a, RawHandler h) { RegisterRawDouble(a, std::move(h)); },
                     kProtocol);
    ASSERT_NE(service_.service(), 0u);
    ASSERT_TRUE(cp::AddHostEndpoint(host_, service_.service()));
    // The facade: its client delivered locally to the host's endpoint of the protocol, its reply
    // reader the service's reply dispatch.
    facade_ = Allocate(96);
    // The whole block is cleared first, so the 16 bytes before the client and whatever the
    // constructor does not write read as zero. The client gets the remaining 80 bytes of the 96.
    for (uint32_t i = 0; i < 96; i += 4) PlantU32(facade_ + i, 0);
    const uint32_t client = facade_ + kFacadeClient;
    cp::ConstructPeerProtocolClient(client, 1);
    PlantU16(client + kEpProtocolId, kProtocol);
    // Each planted table takes its own 0x100 bytes, room for 64 four-byte slots, and the counter
    // moves on so that no two tables of a test overlap.
    const uint32_t table = kTables + 0x100 * next_table_++;
    PlantTableCopy(table, cp::PeerProtocolClientTable(), kEndpointSlots);
    // Two slots of the copied table are replaced: slot 18 at byte offset 72 by a test double, and
    // slot 22 at byte offset 88 by the reply dispatch that turns replies of the thirty-method
    // service into results. The class's own table stays as it was, because only the copy is
    // changed.
    PlantU32(table + 4 * 18, TestDouble(kKindZeroDouble));
    PlantU32(table + 4 * 22, rc::kDispatchReplyReaderEntry.kAddress);
    // Written after the constructor and after the slots are patched, so that calls through the
    // client use the copy from here on.
    PlantU32(client, table);
    endpoints_.push_back(client);
    cp::SetHost(client, host_);
    cp::SetExplicitTarget(client, 0, 0);

    RegisterDouble<void(uint32_t, uint32_t)>(Double(kCallerEnded),
                                             [this](uint32_t context, uint32_t) {
                                               // The first end of a context creates its entry at
                                               // zero and then counts it, so the tests can tell one
                                               // end from two.
                                               ++ends_[context];
                                               // Runs inside the completion callback, which lets a
                                               // test look at the task at the very moment its
                                               // caller ends and not only afterwards.
                                               if (on_end_) on_end_(context);
                                             });
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(Double(kProviderNothing),
                                                 [](uint32_t, uint32_t) { return 0u; });
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        Double(kProviderSubmit),
        [this](uint32_t, uint32_t context, uint32_t text, uint32_t bytes) {
          // The text, the context and the answer's byte array are noted before the mode is looked
          // at, so a refused request leaves its traces as well. A nonzero provider_context_ is
          // also how tests see that the submit has happened.
          provider_texts_.push_back(ReadString(text));
          provider_context_ = context;
          provider_bytes_ = bytes;
          // The return value says whether the request was accepted, and the state left in the
          // context says how far it got. The two are independent: kAcceptIdle returns 1 with a
          // context never begun, while kFailAtOnce returns 1 with a context already ended. Only
          // kBeginOnly leaves work open, and the test must then end the context itself.
          switch (provider_mode_) {
            case ProviderMode::kRefuse: return 0u;
            case ProviderMode::kAcceptIdle: return 1u;
            case ProviderMode::kSucceedAtOnce:
              EXPECT_TRUE(conn::StartCallContext(context));
              PlantResult(0x00010001);
              conn::MarkCallSucceeded(context, kResult);
              return 1u;
            case ProviderMode::kFailAtOnce:
              EXPECT_TRUE(conn::StartCallContext(context));
              PlantResult(0x80010007);
              conn::MarkCallFailed(context, kResult);
              return 1u;
            case ProviderMode::kBeginOnly:
              EXPECT_TRUE(conn::BeginCall(context));
              return 1u;
          }
          return 0u;
        });
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(
        Double(kOperationDelete), [this](uint32_t operation, uint32_t flags) {
          // The address is noted on each call, so a second deletion of the same operation would
          // show as an extra entry. The string word at +8 is destroyed before the block that holds
          // it, and the block is freed only when bit 0 of the flags is set.
          deleted_operations_.push_back(operation);
          on::strings::StringDestroy(operation + 8);
          if ((flags & 1) != 0) on::core_runtime::FrameworkDelete(operation);
          return operation;
        });
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(
        Double(kOperationStart), [this](uint32_t operation, uint32_t call) {
          // The read limit of 0x20000 is twice the 0x10000 bytes a sent answer may have. A text
          // longer than allowed would thus be read at its real length and fail the comparison,
          // where a limit of 0x10000 would hide the excess.
          operation_texts_.push_back(ReadString(ReadU32(operation + 8), 0x20000));
          operation_call_ = call;
          // A refusal comes before BeginCall, so the remote call stays idle and the task has to
          // treat it as never started. In the other mode the call is left in progress and the test
          // ends it through operation_call_.
          if (operation_mode_ == OperationMode::kRefuse) return 0u;
          EXPECT_TRUE(conn::BeginCall(call));
          return 1u;
        });
  }
  void TearDown() override {
    // The provider is taken out before the remaining jobs run, so a task whose request step is
    // still queued no longer reaches the double. Callers, strings and holders are given up only
    // after the queue is empty, since the queued steps may still look for them.
    rc::SetRequestProvider(0);
    Drain();
    for (const uint32_t caller : callers_) {
      // A caller still in progress is ended before its record is destroyed. The record was
      // constructed in place, so destroying it and releasing its block are two separate steps.
      FailIfInProgress(caller);
      cp::DestroyClientCall(caller);
      on::core_runtime::FrameworkRelease(caller, on::core_runtime::AllocationCategory::kObject);
    }
    for (const uint32_t text : texts_) on::strings::StringDestroy(text);
    for (const uint32_t holder : holders_) pt::DestroyOwningPointer(holder);
    if (provider_ != 0) on::core_runtime::FrameworkDelete(provider_);
    cp::RemoveHostEndpoint(host_, service_.service());
    service_.Destroy();
    OnlineProtocolHostTest::TearDown();
  }

  // A caller: a client call of its own, whose ends are counted (ends_[caller]).
  uint32_t Caller() {
    // The 96 bytes cover the highest field the tests use, the failure flag target at +84. The
    // block goes back in TearDown and not in the test, even when a test destroys and rebuilds the
    // record in place.
    const uint32_t call = Allocate(96);
    cp::ConstructClientCall(call, 0);
    callers_.push_back(call);
    // The callback gets the address of this word as its argument. The double ignores it, so one
    // word can serve all callers.
    PlantU32(kEndArgument, 0);
    on::shared_objects::AddCompletionCallback(call, Double(kCallerEnded), kEndArgument, true);
    return call;
  }
  uint32_t EndsOf(uint32_t caller) const {
    // Looked up with find because operator[] would insert an entry and cannot be used in a const
    // method. A caller that never ended has no entry and counts as 0.
    const auto found = ends_.find(caller);
    return found == ends_.end() ? 0 : found->second;
  }
  // A FrameworkString word holding `text`.
  uint32_t Text(const std::string& text) {
    const uint32_t word = Allocate(4);
    // One byte more than the text, for the terminating NUL. The block is released again a few
    // lines below, so the string word must hold characters of its own by then.
    const uint32_t chars = Allocate(static_cast<uint32_t>(text.size()) + 1);
    PlantString(chars, text);
    on::strings::StringFromCString(word, chars);
    on::core_runtime::FrameworkRelease(chars, on::core_runtime::AllocationCategory::kObject);
    texts_.push_back(word);
    return word;
  }
  std::string TextAt(uint32_t word) const { return ReadString(ReadU32(word)); }
  // A holder owning an id object of `tag` (0: empty).
  uint32_t Holder(uint32_t tag) {
    const uint32_t holder = Allocate(8);
    pt::ConstructOwningPointer(holder, s30::detail::MakeObject(tag));
    holders_.push_back(holder);
    return holder;
  }
  uint32_t Place(uint32_t value) {
    // Four words with the same value, so a result place starts with a known pattern and a place
    // nobody wrote to can be told from one that was written.
    const uint32_t place = Allocate(16);
    for (uint32_t i = 0; i < 16; i += 4) PlantU32(place + i, value);
    return place;
  }
  // The provider double installed.
  void InstallProvider(ProviderMode mode) {
    // Any earlier provider must be deleted before this is called again, because provider_ keeps
    // only the newest one and TearDown deletes only that.
    provider_mode_ = mode;
    // The provider object is nothing but its class word. Slot 3, at byte offset 12 of the table,
    // is the submit entry; slots 0 to 2 answer zero so that a call through them would do nothing.
    provider_ = on::core_runtime::FrameworkNew(4, 0, 0);
    const uint32_t table = kTables + 0x100 * next_table_++;
    for (uint32_t slot = 0; slot < 3; ++slot) PlantU32(table + 4 * slot, Double(kProviderNothing));
    PlantU32(table + 4 * 3, Double(kProviderSubmit));
    PlantU32(provider_, table);
    rc::SetRequestProvider(provider_);
  }
  // An operation object {class, word, text} of the operation variant.
  uint32_t Operation(const std::string& text) {
    // Twelve bytes: the class word at +0, a plain word at +4 and the string word at +8. Slot 0 of
    // the table deletes and slot 1 starts. The object comes from FrameworkNew because the delete
    // double returns it with FrameworkDelete, and ownership passes to the task it is given to.
    const uint32_t operation = on::core_runtime::FrameworkNew(12, 0, 0);
    const uint32_t table = kTables + 0x100 * next_table_++;
    PlantU32(table, Double(kOperationDelete));
    PlantU32(table + 4, Double(kOperationStart));
    PlantU32(operation, table);
    PlantU32(operation + 4, 0);
    const uint32_t chars = Allocate(static_cast<uint32_t>(text.size()) + 1);
    PlantString(chars, text);
    on::strings::StringFromCString(operation + 8, chars);
    on::core_runtime::FrameworkRelease(chars, on::core_runtime::AllocationCategory::kObject);
    return operation;
  }

  // Scheduler passes until `done` holds (at most 20 s).
  bool RunUntil(const std::function<bool()>& done) {
    // The condition is tested before the first pass, so one that already holds runs no job at all.
    // The time is checked only between passes, and running out of it returns false, which the
    // tests wrap in ASSERT_TRUE so that they do not go on with a half-finished task.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      conn::RunScheduler(core_, 10, conn::kRunWaitWhenIdle);
    }
    return true;
  }
  bool Ended(uint32_t caller) const {
    const uint32_t state = ReadU32(caller + kState);
    return state != kIdle && state != kInProgress;
  }
  // Every job run to its end.
  void Drain() {
    // An empty queue is not the same as an ended call: a remote call left in progress by a double
    // has no job waiting, and Drain returns while its caller is still in progress.
    EXPECT_TRUE(RunUntil([this] { return on::shared_objects::CountQueuedJobs(core_) == 0; }));
  }
  uint32_t Queued() const { return on::shared_objects::CountQueuedJobs(core_); }

  s30::Service30TestService service_;
  uint32_t facade_ = 0;
  uint32_t provider_ = 0;
  ProviderMode provider_mode_ = ProviderMode::kRefuse;
  // Zero means that no submit has been seen. A test that installs the double several times has to
  // clear it before each wait, or the wait would end on the previous context.
  uint32_t provider_context_ = 0;
  uint32_t provider_bytes_ = 0;
  OperationMode operation_mode_ = OperationMode::kRefuse;
  uint32_t operation_call_ = 0;
  std::vector<std::string> provider_texts_;
  std::vector<std::string> operation_texts_;
  // Addresses in the order of deletion, repeated if one is deleted twice.
  std::vector<uint32_t> deleted_operations_;
  std::vector<uint32_t> callers_, texts_, holders_;
  // Keyed by the address of the context. Callers keep their blocks until TearDown, so two callers
  // of one test never share an entry.
  std::map<uint32_t, uint32_t> ends_;
  // Empty unless a test sets it. A function that captures locals must be cleared before those
  // locals go out of scope, since later ends, also those in TearDown, would call it again.
  std::function<void(uint32_t)> on_end_;
  static constexpr uint32_t kEndArgument = 0x82750100;
};

// --- Construction -------------------------------------------------------------------------------

TEST_F(OnlineClientTasksTest, TheFullConstructorCopiesItsInputsAndArmsTheProviderStep) {
  // A raw block with the task constructed in place. It is never scheduled, so its step does not
  // run and the made-up addresses given below are only stored, never followed.
  const uint32_t task = Allocate(kTaskSize);
  const uint32_t input = Text("in"), request = Text("req"), argument = Text("arg");
  const uint32_t holder_a = Holder(0x11), holder_c = Holder(0x33);
  EXPECT_EQ(rc::ConstructClientTask(task, 7, 0x1234, input, request, 0x55, argument, 0x4440, 5,
                                    holder_a, 0, holder_c, 0x4450),
            task);
  EXPECT_EQ(ReadU32(task + kTaskTable), rc::ClientTaskTable());
  // The literals here and below pin the layout of a freshly built task; no constant of the code
  // under test stands behind them, so a moved field makes the test fail.
  EXPECT_EQ(ReadU32(task + kTaskOwner), 2u);
  EXPECT_EQ(ReadU32(task + kTaskStep), rc::kSubmitClientTaskRequestEntry.kAddress);
  EXPECT_EQ(ReadU32(task + kTaskDescriptor), 0x53540401u);
  EXPECT_EQ(ReadU32(task + kTaskCallId), 7u);
  EXPECT_EQ(ReadU32(task + kTaskClient), 0x1234u);
  EXPECT_EQ(TextAt(task + kTaskInput), "in");
  EXPECT_EQ(TextAt(task + kTaskRequestText), "req");
  EXPECT_EQ(ReadU32(task + kTaskWord), 0x55u);
  EXPECT_EQ(TextAt(task + kTaskTextArgument), "arg");
  EXPECT_EQ(ReadU32(task + kTaskKind), 5u);
  EXPECT_EQ(ReadU32(task + kTaskWordTarget), 0x4450u);
  EXPECT_EQ(ReadU32(task + kTaskResultTarget), 0x4440u);
  EXPECT_EQ(ReadU32(task + kTaskFlagTarget), 0u);
  EXPECT_EQ(ReadU32(task + kTaskOperation), 0u);
  EXPECT_EQ(ReadU32(task + kTaskOwnContext + kState), kIdle);
  EXPECT_EQ(ReadU32(task + kTaskRemoteCall + kState), kIdle);
  // Copies, never the caller's objects or strings.
  const uint32_t copy_a = ReadU32(task + kTaskHolderA + 4);
  EXPECT_NE(copy_a, 0u);
  // A different address with the same tag shows that the object itself was copied. Sharing the
  // caller's object would pass the tag check but leave the task dependent on the caller's
  // lifetime.
  EXPECT_NE(copy_a, pt::OwnedObject(holder_a));
  EXPECT_EQ(s30::detail::TagOf(copy_a), 0x11u);
  EXPECT_EQ(ReadU32(task + kTaskHolderB + 4), 0u);
  EXPECT_EQ(s30::detail::TagOf(ReadU32(task + kTaskHolderC + 4)), 0x33u);
  EXPECT_NE(ReadU32(task + kTaskInput), ReadU32(input));
  // Changing the source after construction tells a copied string from one that still follows the
  // caller's word.
  on::strings::StringAssign(input, Text("changed"));
  EXPECT_EQ(TextAt(task + kTaskInput), "in");
  // Flag 0 destroys the task but keeps its block, which was taken with Allocate and is therefore
  // released separately on the next line. Tasks made with FrameworkNew are ended with flag 1,
  // which does both.
  rc::DeleteClientTask(task, 0);
  on::core_runtime::FrameworkRelease(task, on::core_runtime::AllocationCategory::kObject);
}

TEST_F(OnlineClientTasksTest, NoThirdHolderGivesAFreshEmptyValueAndNullTextsAreEmpty) {
  const uint32_t task = Allocate(kTaskSize);
  // Holder A is passed as a null address and holder B as a real holder that owns nothing. Both
  // must come out as an empty holder in the task.
  rc::ConstructClientTask(task, 1, 0, 0, 0, 0, 0, 0, 0, 0, Holder(0), 0, 0);
  EXPECT_EQ(ReadU32(task + kTaskHolderA + 4), 0u);
  EXPECT_EQ(ReadU32(task + kTaskHolderB + 4), 0u);
  // Only the third holder differs: with a null argument the task gets a new object of its own, so
  // its object word is not zero.
  EXPECT_NE(ReadU32(task + kTaskHolderC + 4), 0u);
  EXPECT_EQ(TextAt(task + kTaskInput), "");
  EXPECT_EQ(TextAt(task + kTaskRequestText), "");
  rc::DeleteClientTask(task, 0);
  on::core_runtime::FrameworkRelease(task, on::core_runtime::AllocationCategory::kObject);
}

// Both short constructors are checked in the same block, one after the other. That works because a
// deletion with flag 0 leaves the block allocated.
TEST_F(OnlineClientTasksTest, TheWordAndOperationConstructorsSetTheirOwnFields) {
  const uint32_t task = Allocate(kTaskSize);
  rc::ConstructWordClientTask(task, 3, 0x99, Text("word"), 0x4460, 2);
  EXPECT_EQ(ReadU32(task + kTaskFlagTarget), 0x4460u);
  EXPECT_EQ(ReadU32(task + kTaskKind), 2u);
  EXPECT_EQ(TextAt(task + kTaskRequestText), "word");
  EXPECT_EQ(TextAt(task + kTaskInput), "");
  EXPECT_EQ(ReadU32(task + kTaskResultTarget), 0u);
  // Unlike the full constructor, this form leaves holder C empty and creates no object for it.
  EXPECT_EQ(ReadU32(task + kTaskHolderC + 4), 0u);
  EXPECT_EQ(ReadU32(task + kTaskStep), rc::kSubmitClientTaskRequestEntry.kAddress);
  rc::DeleteClientTask(task, 0);

  const uint32_t operation = Operation("op text");
  rc::ConstructOperationClientTask(task, 4, 0x98, operation);
  EXPECT_EQ(ReadU32(task + kTaskOperation), operation);
  // The request text is taken from the operation's string at +8, so the provider is asked with the
  // operation's own text.
  EXPECT_EQ(TextAt(task + kTaskRequestText), "op text");
  // The task owns the operation: its teardown deletes it.
  rc::DeleteClientTask(task, 0);
  EXPECT_EQ(deleted_operations_, std::vector<uint32_t>{operation});
  on::core_runtime::FrameworkRelease(task, on::core_runtime::AllocationCategory::kObject);
}

// --- The starters end to end -----------------------------------------------------------------

struct StarterCase {
  const char* name;
  // The number of the service method the starter must reach, used to count calls and to pick out
  // the extra checks of method 26.
  uint32_t method;
  // Starts the task for `caller`; returns whether it started.
  std::function<bool(OnlineClientTasksTest&, uint32_t caller)> start;
};

// Runs the same set of starters under different conditions: everything working, no endpoint, a
// busy caller, no memory and a caller gone early. A new starter added to Cases() is covered by all
// five tests.
class OnlineClientTaskStartersTest : public OnlineClientTasksTest {
 protected:
  // Each starter with the texts and objects the case gives, and what the method must receive
  // (the built-in provider answers with the request text itself).
  std::vector<StarterCase> Cases() {
    std::vector<StarterCase> cases;
    cases.push_back({"method 1", 1, [](OnlineClientTasksTest& t, uint32_t caller) {
                       // The cast is needed because protected members of the base cannot be
                       // reached through a base reference from a derived class. It is valid
                       // because the cases are run only by tests of this fixture, which pass
                       // themselves.
                       auto& self = static_cast<OnlineClientTaskStartersTest&>(t);
                       // The expectation is set within the start function, so it belongs to the
                       // case being run. The second text must be the provider's answer, and the
                       // built-in provider gives back \"r1\" unchanged.
                       self.service_.Expect(1, {s30::Str("i1"), s30::Str("r1"), s30::U32(0x101),
                                                s30::Str("a1")});
                       return rc::StartMethod1Task(self.facade_, caller, self.Text("i1"),
                                                   self.Text("r1"), 0x101, self.Text("a1"));
                     }});
    cases.push_back({"method 21", 21, [](OnlineClientTasksTest& t, uint32_t caller) {
                       auto& self = static_cast<OnlineClientTaskStartersTest&>(t);
                       // The two objects carry different tags, 0x2101 and 0x2102, so holders
                       // passed on in the wrong order would be noticed.
                       self.service_.Expect(21, {s30::Str("i21"), s30::Str("r21"), s30::U32(21),
                                                 s30::Str("a21"), s30::Object(0x2101),
                                                 s30::Object(0x2102)});
                       return rc::StartMethod21Task(self.facade_, caller, self.Text("i21"),
                                                    self.Text("r21"), 21, self.Text("a21"),
                                                    self.Holder(0x2101), self.Holder(0x2102));
                     }});
    cases.push_back({"method 4", 4, [](OnlineClientTasksTest& t, uint32_t caller) {
                       auto& self = static_cast<OnlineClientTaskStartersTest&>(t);
                       self.service_.Expect(4, {s30::Str("r4")});
                       return rc::StartMethod4Task(self.facade_, caller, self.Text("r4"));
                     }});
    cases.push_back({"method 23", 23, [](OnlineClientTasksTest& t, uint32_t caller) {
                       auto& self = static_cast<OnlineClientTaskStartersTest&>(t);
                       // The last holder is passed as a null address, and the service must receive
                       // it as an object argument that is empty.
                       self.service_.Expect(23, {s30::Str("r23"), s30::Str("a23"),
                                                 s30::Object(0x2301), s30::Object(0)});
                       return rc::StartMethod23Task(self.facade_, caller, self.Text("r23"),
                                                    self.Text("a23"), self.Holder(0x2301), 0);
                     }});
    // Received as input, text argument, request text; sent as input, text argument, the
    // provider's answer.
    cases.push_back({"method 24", 24, [](OnlineClientTasksTest& t, uint32_t caller) {
                       auto& self = static_cast<OnlineClientTaskStartersTest&>(t);
                       self.service_.Expect(24,
                                            {s30::Str("i24"), s30::Str("a24"), s30::Str("r24")});
                       return rc::StartMethod24Task(self.facade_, caller, self.Text("i24"),
                                                    self.Text("a24"), self.Text("r24"));
                     }});
    cases.push_back({"method 26", 26, [](OnlineClientTasksTest& t, uint32_t caller) {
                       auto& self = static_cast<OnlineClientTaskStartersTest&>(t);
                       self.service_.Expect(26, {s30::Str("i26"), s30::Str("r26"), s30::U32(26),
                                                 s30::Str("a26"), s30::Object(0x2601)});
                       // Method 26 also returns a word. It is set to a value different from the
                       // 0x11111111 the place starts with, so the tests can tell a delivered word
                       // from an untouched place. A new place is taken on each start.
                       self.service_.SetOut(26, {s30::U32(0xCAFE0026)});
                       self.word_place_ = self.Place(0x11111111);
                       return rc::StartMethod26Task(self.facade_, caller, self.Text("i26"),
                                                    self.Text("r26"), 26, self.Text("a26"),
                                                    self.Holder(0x2601), self.word_place_);
                     }});
    return cases;
  }
  // The place of the latest method 26 start; the other cases leave it alone, which is why it is
  // read only when the method is 26.
  uint32_t word_place_ = 0;
  std::vector<uint32_t> failure_codes_;
};

TEST_F(OnlineClientTaskStartersTest, EachStarterCallsItsMethodAndEndsTheCallerSucceeded) {
  for (const StarterCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    // The recorded calls are dropped for each case, so the total of one call further down also
    // proves that no other method was called.
    service_.ClearCalls();
    const uint32_t caller = Caller();
    ASSERT_TRUE(c.start(*this, caller));
    // The caller is in progress as soon as the starter returns, before any scheduler pass. Its new
    // call id is what the task keeps to find the caller again later.
    EXPECT_EQ(ReadU32(caller + kState), kInProgress);
    EXPECT_NE(ReadU32(caller + kCallIdField), 0u);
    ASSERT_TRUE(RunUntil([&] { return Ended(caller); }));
    EXPECT_EQ(ReadU32(caller + kState), kSucceeded);
    // Served at once by local delivery: the caller still ends once, from the continuation.
    EXPECT_EQ(EndsOf(caller), 1u);
    EXPECT_EQ(service_.CallsOf(c.method), 1u);
    EXPECT_EQ(service_.calls().size(), 1u);
    if (c.method == 26) {
      EXPECT_EQ(ReadU32(word_place_), 0xCAFE0026u);
    }
    // Leftover jobs of this task are run now, so they cannot run in the middle of the next case.
    Drain();
  }
}

TEST_F(OnlineClientTaskStartersTest, EachStarterWhoseCallCannotBeSentFailsTheCallerNotStarted) {
  // No service object serves the protocol: each wrapper's send fails (the remote call Failed,
  // the wrapper false), so the call counts as not started.
  cp::RemoveHostEndpoint(host_, service_.service());
  for (const StarterCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    const uint32_t caller = Caller();
    // The starter still returns true: it only queues the task, and the failed send shows up later,
    // when the scheduler reaches the remote call.
    ASSERT_TRUE(c.start(*this, caller));
    ASSERT_TRUE(RunUntil([&] { return Ended(caller); }));
    EXPECT_EQ(ReadU32(caller + kState), kFailed);
    failure_codes_.push_back(ReadU32(caller + kCode));
    if (c.method == 26) {
      // A call that was never sent must not write to the caller's word, so the starting value
      // stays.
      EXPECT_EQ(ReadU32(word_place_), 0x11111111u);
    }
    Drain();
  }
  for (const uint32_t code : failure_codes_) EXPECT_EQ(code, kNotStarted);
  EXPECT_TRUE(service_.calls().empty());
  // Put back because TearDown removes the endpoint again and expects to find the host as SetUp
  // left it.
  ASSERT_TRUE(cp::AddHostEndpoint(host_, service_.service()));
}

TEST_F(OnlineClientTaskStartersTest, ACallerAlreadyInProgressIsRefusedAndNothingIsQueued) {
  for (const StarterCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    const uint32_t caller = Caller();
    ASSERT_TRUE(conn::BeginCall(caller));
    // The id is taken before the refused start. If the starter began the caller again, the call
    // already running would be registered under another id and its completion would no longer find
    // the caller.
    const uint32_t id = ReadU32(caller + kCallIdField);
    const uint32_t queued = Queued();
    EXPECT_FALSE(c.start(*this, caller));
    EXPECT_EQ(Queued(), queued);
    EXPECT_EQ(ReadU32(caller + kState), kInProgress);
    EXPECT_EQ(ReadU32(caller + kCallIdField), id);
  }
  // The method-4 form with a result leaves the caller's failure target alone.
  const uint32_t caller = Caller();
  PlantU32(caller + kFailureFlag, 0x1230);
  ASSERT_TRUE(conn::BeginCall(caller));
  EXPECT_FALSE(rc::StartMethod4TaskWithResult(facade_, caller, Place(0), Text("x")));
  EXPECT_EQ(ReadU32(caller + kFailureFlag), 0x1230u);
  // 0x1230 is only a marker and not a place to write to, so it is removed before the caller, still
  // in progress here, is ended in TearDown.
  PlantU32(caller + kFailureFlag, 0);
  Drain();
  EXPECT_TRUE(service_.calls().empty());
}

TEST_F(OnlineClientTaskStartersTest, ATaskThatCannotBeAllocatedFailsTheCallerWithNotStarted) {
  // Only blocks of exactly 364 bytes are refused. The callers, texts and holders of the cases are
  // still allocated normally, so the task itself is what fails.
  RefuseBlocksOf(kTaskSize, Double(kAllocHook), Double(kReleaseHook));
  for (const StarterCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    const uint32_t caller = Caller();
    const uint32_t queued = Queued();
    // False here goes with a caller that has ended, whereas a busy caller also gives false but
    // stays in progress. Code that uses a starter has to read the state to tell the two apart.
    EXPECT_FALSE(c.start(*this, caller));
    EXPECT_EQ(ReadU32(caller + kState), kFailed);
    EXPECT_EQ(ReadU32(caller + kCode), kNotStarted);
    EXPECT_EQ(Queued(), queued);
  }
  // The hooks are taken out before the test ends, so that teardown runs on the normal allocator.
  on::core_runtime::SetFrameworkAllocHook(0);
  on::core_runtime::SetFrameworkReleaseHook(0);
  EXPECT_TRUE(service_.calls().empty());
}

TEST_F(OnlineClientTaskStartersTest, ACallerDestroyedBeforeTheTaskRunsIsLeftAloneAndNothingIsSent) {
  for (const StarterCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    service_.ClearCalls();
    const uint32_t caller = Caller();
    ASSERT_TRUE(c.start(*this, caller));
    // The task knows its caller by call id and not by address. Rebuilding a record at the same
    // address checks this: code that kept the pointer would find a valid but idle record there and
    // change it, and the state check below would fail.
    cp::DestroyClientCall(caller);
    cp::ConstructClientCall(caller, 0);  // a fresh record in the same place, never begun
    Drain();
    EXPECT_EQ(ReadU32(caller + kState), kIdle);
    EXPECT_TRUE(service_.calls().empty());
    if (c.method == 26) {
      EXPECT_EQ(ReadU32(word_place_), 0x11111111u);
    }
  }
}

// --- Method 1 and method 4 with the caller's places ----------------------------------------------

TEST_F(OnlineClientTasksTest, ReleasingATaskDeletesBothObjectHoldersAndItsOperation) {
  // Holder A +116 and holder B +124 (object word +4) emptied, the own context (+172, state +12)
  // cancelled; holder C (+132) kept for the destructor; the operation (+340) deleted and cleared.
  const uint32_t task = on::core_runtime::FrameworkNew(kTaskSize, 0, 0);
  // Made with FrameworkNew and not Allocate, since the deletion at the end uses flag 1 and frees
  // the block too.
  ASSERT_NE(task, 0u);
  rc::ConstructClientTask(task, 0x7001, 0, Text("i"), Text("r"), 0, Text("t"), 0, 1, Holder(0x51),
                          Holder(0x52), Holder(0x53), 0);
  ASSERT_NE(ReadU32(task + kTaskHolderA + 4), 0u);
  ASSERT_NE(ReadU32(task + kTaskHolderB + 4), 0u);
  rc::ReleaseClientTaskResources(task);
  EXPECT_EQ(ReadU32(task + kTaskHolderA + 4), 0u);
  EXPECT_EQ(ReadU32(task + kTaskHolderB + 4), 0u);
  EXPECT_NE(ReadU32(task + kTaskHolderC + 4), 0u);
  // Slot 0 of the object's table is its deleting destructor; the argument 1 asks it to free the
  // block as well. It runs on a task whose resources were already released, so both steps must
  // tolerate each other.
  vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, task, 1);

  const uint32_t with_operation = on::core_runtime::FrameworkNew(kTaskSize, 0, 0);
  ASSERT_NE(with_operation, 0u);
  const uint32_t operation = Operation("op");
  rc::ConstructOperationClientTask(with_operation, 0x7002, 0, operation);
  rc::ReleaseClientTaskResources(with_operation);
  EXPECT_EQ(ReadU32(with_operation + kTaskOperation), 0u);
  EXPECT_EQ(deleted_operations_, (std::vector<uint32_t>{operation}));
  vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, with_operation, 1);
  // Still one deletion after the destructor: releasing cleared the operation word, and without
  // that the destructor would delete the operation a second time.
  EXPECT_EQ(deleted_operations_.size(), 1u);
}

TEST_F(OnlineClientTasksTest, TheStartStepOfATaskWhoseCallerIsGoneSendsNothing) {
  // No caller pending under the task's id: the task ends finished (state +28 = 5), its remote
  // call (+244, state +12) never begun, nothing sent, its holders A and B emptied.
  const uint32_t task = on::core_runtime::FrameworkNew(kTaskSize, 0, 0);
  ASSERT_NE(task, 0u);
  service_.ClearCalls();
  rc::ConstructClientTask(task, 0x7003, facade_ + kFacadeClient, Text("i"), Text("r"), 0,
                          Text("t"), 0, 1, Holder(0x61), Holder(0x62), 0, 0);
  // The step is called directly, without a provider stage or a scheduler pass, and the id 0x7003
  // was never given to a caller. The client is a real one, so only the missing caller can keep the
  // call from being sent.
  rc::StartClientTaskCall(task);
  EXPECT_EQ(ReadU32(task + 28), 5u);
  EXPECT_EQ(ReadU32(task + kTaskRemoteCall + kState), kIdle);
  EXPECT_EQ(ReadU32(task + kTaskHolderA + 4), 0u);
  EXPECT_EQ(ReadU32(task + kTaskHolderB + 4), 0u);
  Drain();
  EXPECT_TRUE(service_.calls().empty());
  vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, task, 1);
}

TEST_F(OnlineClientTasksTest, CompletingATaskFinishesItBeforeTheCallerEnds) {
  // The task's state (+28) is finished (5) when the caller's end is seen; the caller ends with
  // the given state and result; a caller no longer pending is left alone.
  const uint32_t caller = Caller();
  ASSERT_TRUE(conn::BeginCall(caller));
  const uint32_t task = on::core_runtime::FrameworkNew(kTaskSize, 0, 0);
  ASSERT_NE(task, 0u);
  // The task gets the id the caller received from BeginCall, which must therefore come first. This
  // is the only link between the two.
  rc::ConstructWordClientTask(task, ReadU32(caller + kCallIdField), 0, Text("r"), 0, 2);
  uint32_t seen = 0xFFFFFFFF;
  // Reads the task's state from within the caller's completion. The order matters because a
  // completion may already act on the task; seeing 5 here proves that the task was finished first.
  on_end_ = [&](uint32_t) { seen = ReadU32(task + 28); };
  PlantResult(0x80010009);
  rc::CompleteClientTask(task, kFailed, kResult);
  // Cleared before the second caller below ends, which would otherwise overwrite seen through the
  // captured reference.
  on_end_ = nullptr;
  EXPECT_EQ(ReadU32(task + 28), 5u);
  EXPECT_EQ(seen, 5u);
  EXPECT_EQ(EndsOf(caller), 1u);
  EXPECT_EQ(ReadU32(caller + kState), kFailed);
  EXPECT_EQ(ReadU32(caller + kCode), 0x80010009u);
  // A second completion with another state must change nothing: the caller is no longer pending
  // under its id, so it keeps both its count of one and its Failed state.
  rc::CompleteClientTask(task, kSucceeded, kResult);
  EXPECT_EQ(EndsOf(caller), 1u);
  EXPECT_EQ(ReadU32(caller + kState), kFailed);
  vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, task, 1);

  // The success form: finished, the caller Succeeded with the default success 0x00010001.
  const uint32_t second = Caller();
  ASSERT_TRUE(conn::BeginCall(second));
  const uint32_t succeeding = on::core_runtime::FrameworkNew(kTaskSize, 0, 0);
  ASSERT_NE(succeeding, 0u);
  rc::ConstructWordClientTask(succeeding, ReadU32(second + kCallIdField), 0, Text("r"), 0, 2);
  // A null result address selects the default success code checked below.
  rc::FinishClientTaskSucceeded(succeeding, 0);
  EXPECT_EQ(ReadU32(succeeding + 28), 5u);
  EXPECT_EQ(EndsOf(second), 1u);
  EXPECT_EQ(ReadU32(second + kState), kSucceeded);
  EXPECT_EQ(ReadU32(second + kCode), 0x00010001u);
  vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, succeeding, 1);
}

// Two kinds of failure are kept apart. The call itself went through, so the caller is Succeeded,
// while the method's own answer 0x80010005 arrives in the result place. A user of this starter has
// to look at both.
TEST_F(OnlineClientTasksTest, AFailureInTheReplysResultSlotEndsTheCallerSucceededWithIt) {
  service_.SetResult(1, 0x80010005);
  const uint32_t caller = Caller();
  const uint32_t result = Place(0);
  ASSERT_TRUE(rc::StartResultMethodTask(facade_, caller, result, Text("i"), Text("r"), 1,
                                        Text("a")));
  ASSERT_TRUE(RunUntil([&] { return Ended(caller); }));
  EXPECT_EQ(ReadU32(caller + kState), kSucceeded);
  EXPECT_EQ(ReadU32(result), 0x80010005u);
  EXPECT_EQ(service_.CallsOf(1), 1u);
}

TEST_F(OnlineClientTasksTest, MethodFourWithAResultDeliversTheAnswerThroughTheCallersPlace) {
  // Both answers are tried from a place filled with 0x77, so 1 and 0 alike can only come from a
  // real write; with a place of zeros the false answer would prove nothing.
  for (const bool answer : {true, false}) {
    SCOPED_TRACE(answer);
    service_.SetBool(4, answer);
    const uint32_t caller = Caller();
    const uint32_t result = Place(0x77777777);
    ASSERT_TRUE(rc::StartMethod4TaskWithResult(facade_, caller, result, Text("q")));
    // The starter stores the place in the caller's failure flag target at once, so the place must
    // live until the caller has ended.
    EXPECT_EQ(ReadU32(caller + kFailureFlag), result);
    ASSERT_TRUE(RunUntil([&] { return Ended(caller); }));
    EXPECT_EQ(ReadU32(caller + kState), kSucceeded);
    // The answer is a single byte, so only the first byte of the place is compared.
    EXPECT_EQ(ReadU8(result), answer ? 1u : 0u);
    PlantU32(caller + kFailureFlag, 0);
    Drain();
  }
}

// --- The request provider ------------------------------------------------------------------------

TEST_F(OnlineClientTasksTest, ProviderOutcomesDecideTheCallersEnd) {
  // What the provider does, and the state and code the caller must then end with.
  struct Case {
    ProviderMode mode;
    uint32_t state;
    uint32_t code;
  };
  const Case cases[] = {
      {ProviderMode::kRefuse, kFailed, kNotStarted},
      {ProviderMode::kAcceptIdle, kFailed, kNotStarted},
      // Ended before the submit returned: no remote call, the caller is not left in progress.
      {ProviderMode::kSucceedAtOnce, kFailed, kNotStarted},
      {ProviderMode::kFailAtOnce, kFailed, 0x80010007},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    InstallProvider(c.mode);
    const uint32_t caller = Caller();
    // The starter returns true in all four cases, because the provider is first asked from the
    // scheduled step.
    ASSERT_TRUE(rc::StartMethod4Task(facade_, caller, Text("asked")));
    ASSERT_TRUE(RunUntil([&] { return Ended(caller); }));
    EXPECT_EQ(ReadU32(caller + kState), c.state);
    EXPECT_EQ(ReadU32(caller + kCode), c.code);
    EXPECT_EQ(provider_texts_.back(), "asked");
    // The queue is emptied before the provider is taken out and deleted, so no waiting step can
    // still call into it.
    Drain();
    rc::SetRequestProvider(0);
    on::core_runtime::FrameworkDelete(provider_);
    // Cleared so that TearDown does not delete the same provider again.
    provider_ = 0;
  }
  EXPECT_TRUE(service_.calls().empty());
}

TEST_F(OnlineClientTasksTest, AProviderStageThatFailsLaterPassesItsResultToTheCaller) {
  InstallProvider(ProviderMode::kBeginOnly);
  const uint32_t caller = Caller();
  ASSERT_TRUE(rc::StartMethod4Task(facade_, caller, Text("later")));
  // Waits for the submit itself. At that point the provider stage is open and nothing but the test
  // will end it.
  ASSERT_TRUE(RunUntil([&] { return provider_context_ != 0; }));
  EXPECT_EQ(ReadU32(provider_context_ + kState), kInProgress);
  PlantResult(0x80010009);
  // Ends the stage from outside, as a provider with a late answer would. The task is told through
  // its own context and hands the code on; 0x80010009 differs from the not-started code, so a
  // replaced code would be noticed.
  conn::MarkCallFailed(provider_context_, kResult);
  ASSERT_TRUE(RunUntil([&] { return Ended(caller); }));
  EXPECT_EQ(ReadU32(caller + kState), kFailed);
  EXPECT_EQ(ReadU32(caller + kCode), 0x80010009u);
  EXPECT_TRUE(service_.calls().empty());
}

// --- The operation variant and the remote call's own outcome -------------------------------------

TEST_F(OnlineClientTasksTest, TheRemoteCallsOutcomeIsTheCallers) {
  struct Case {
    const char* name;
    // Ends the remote call that the operation's start left in progress; it receives the address of
    // that call.
    std::function<void(uint32_t call)> end;
    uint32_t state;
    uint32_t code;
  };
  const Case cases[] = {
      {"failed", [this](uint32_t call) {
         PlantResult(0x80010004);
         conn::MarkCallFailed(call, kResult);
       }, kFailed, 0x80010004},
      {"cancelled", [](uint32_t call) {
         EXPECT_TRUE(conn::RequestCallState(call, kCancelled));
       }, kCancelled, 0x80010001},
      {"succeeded", [this](uint32_t call) {
         PlantResult(0x00010001);
         conn::MarkCallSucceeded(call, kResult);
       }, kSucceeded, 0x00010001},
  };
  // Only the operation is a double here. The provider is the built-in one, which answers with the
  // request text, so the operation is started with \"request\".
  operation_mode_ = OperationMode::kBeginOnly;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case, as the wait below would otherwise be satisfied by the call of the
    // case before.
    operation_call_ = 0;
    const uint32_t caller = Caller();
    ASSERT_TRUE(rc::StartOperationTask(facade_, caller, Operation("request")));
    ASSERT_TRUE(RunUntil([&] { return operation_call_ != 0; }));
    // The provider's answer became the operation's text before its start.
    EXPECT_EQ(operation_texts_.back(), "request");
    EXPECT_EQ(ReadU32(caller + kState), kInProgress);
    c.end(operation_call_);
    ASSERT_TRUE(RunUntil([&] { return Ended(caller); }));
    EXPECT_EQ(ReadU32(caller + kState), c.state);
    EXPECT_EQ(ReadU32(caller + kCode), c.code);
    Drain();
  }
  // One deletion for each of the three cases, however the remote call ended.
  EXPECT_EQ(deleted_operations_.size(), 3u);
}

TEST_F(OnlineClientTasksTest, AnOperationThatDoesNotStartFailsTheCallerWithNotStarted) {
  operation_mode_ = OperationMode::kRefuse;
  const uint32_t caller = Caller();
  ASSERT_TRUE(rc::StartOperationTask(facade_, caller, Operation("r")));
  ASSERT_TRUE(RunUntil([&] { return Ended(caller); }));
  EXPECT_EQ(ReadU32(caller + kState), kFailed);
  EXPECT_EQ(ReadU32(caller + kCode), kNotStarted);
  Drain();
  // The task owned the operation from the start, so it is deleted even though its call never
  // began.
  EXPECT_EQ(deleted_operations_.size(), 1u);
}

TEST_F(OnlineClientTasksTest, ACallerGoneWhileTheRemoteCallRunsIsNotTouchedWhenItEnds) {
  operation_mode_ = OperationMode::kBeginOnly;
  const uint32_t caller = Caller();
  ASSERT_TRUE(rc::StartOperationTask(facade_, caller, Operation("r")));
  ASSERT_TRUE(RunUntil([&] { return operation_call_ != 0; }));
  // By now the provider stage is over and the remote call is running, so the task looks for its
  // caller only when that call ends. The record rebuilt at the same address must stay idle.
  cp::DestroyClientCall(caller);
  cp::ConstructClientCall(caller, 0);
  PlantResult(0x00010001);
  conn::MarkCallSucceeded(operation_call_, kResult);
  Drain();
  EXPECT_EQ(ReadU32(caller + kState), kIdle);
  EXPECT_EQ(deleted_operations_.size(), 1u);
}

TEST_F(OnlineClientTasksTest, AReplyAfterTheCallerWentAwayWritesNothingOfTheCallers) {
  // The remote call of method 1 is sent, the caller is cancelled before the task reads the end:
  // the caller's result place keeps its value.
  const uint32_t caller = Caller();
  // If the reply were delivered after all, the place would hold 0x80010006 instead of this
  // pattern.
  const uint32_t result = Place(0x5A5A5A5A);
  service_.SetResult(1, 0x80010006);
  ASSERT_TRUE(rc::StartResultMethodTask(facade_, caller, result, Text("i"), Text("r"), 0,
                                        Text("a")));
  // Cancelled before the provider's answer: nothing is sent and nothing written.
  EXPECT_TRUE(conn::RequestCallState(caller, kCancelled));
  Drain();
  EXPECT_EQ(ReadU32(result), 0x5A5A5A5Au);
  EXPECT_EQ(ReadU32(caller + kState), kCancelled);
  EXPECT_TRUE(service_.calls().empty());
}

TEST_F(OnlineClientTasksTest, TheProvidersAnswerIsSentUpToItsFirstNulAndAt64KiBAtMost) {
  struct Case {
    const char* name;
    // bytes is what the provider puts into its answer, and sent is the text the operation must
    // then be started with.
    std::string bytes;
    std::string sent;
  };
  // 70000 bytes are 4464 more than the limit of 0x10000 = 65536, so the tail has to be cut off.
  // This string has no NUL, which leaves the limit as the only thing that can end it.
  const std::string big(70000, 'b');
  // The cases mix both ways of ending the text with different sizes: 255 and 256 bytes on either
  // side of a round length, and a NUL early and late in an answer of 1000 bytes. Strings with an
  // inner NUL are built with an explicit length, as a plain literal would stop at it.
  const Case cases[] = {
      {"plain", "answer", "answer"},
      {"a NUL inside", std::string("abc\0def", 7), "abc"},
      {"empty", "", ""},
      {"past the limit", big, std::string(0x10000, 'b')},
      {"255 bytes", std::string(255, 'c'), std::string(255, 'c')},
      {"256 bytes", std::string(256, 'd'), std::string(256, 'd')},
      {"a NUL at 300 of 1000", std::string(300, 'e') + '\0' + std::string(699, 'f'),
       std::string(300, 'e')},
      {"a NUL at 10 of 1000", std::string(10, 'g') + '\0' + std::string(989, 'h'),
       std::string(10, 'g')},
  };
  InstallProvider(ProviderMode::kBeginOnly);
  operation_mode_ = OperationMode::kBeginOnly;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both markers are cleared because the loop waits for each of them in turn, first for the
    // provider stage and then for the operation.
    provider_context_ = 0;
    operation_call_ = 0;
    const uint32_t caller = Caller();
    ASSERT_TRUE(rc::StartOperationTask(facade_, caller, Operation("asked")));
    ASSERT_TRUE(RunUntil([&] { return provider_context_ != 0; }));
    // The extra byte keeps the block from having size zero in the empty case. The bytes are
    // planted one by one, so that an inner NUL gets there like any other byte.
    const uint32_t planted = Allocate(static_cast<uint32_t>(c.bytes.size()) + 1);
    for (size_t i = 0; i < c.bytes.size(); ++i)
      PlantU8(planted + static_cast<uint32_t>(i), static_cast<uint8_t>(c.bytes[i]));
    // In the empty case the answer is left as the task made it, which must read as an empty text.
    if (!c.bytes.empty()) {
      ASSERT_TRUE(on::core_runtime::ByteArrayAssign(provider_bytes_, planted,
                                                    static_cast<uint32_t>(c.bytes.size())));
    }
    PlantResult(0x00010001);
    // The answer has to be in the byte array before this line, because the success is what lets
    // the task go on and read it.
    conn::MarkCallSucceeded(provider_context_, kResult);
    ASSERT_TRUE(RunUntil([&] { return operation_call_ != 0; }));
    EXPECT_EQ(operation_texts_.back().size(), c.sent.size());
    // Compared inside EXPECT_TRUE, so a mismatch does not print up to 64 KiB of text. The length
    // check above gives the useful hint.
    EXPECT_TRUE(operation_texts_.back() == c.sent);
    PlantResult(0x00010001);
    conn::MarkCallSucceeded(operation_call_, kResult);
    ASSERT_TRUE(RunUntil([&] { return Ended(caller); }));
    EXPECT_EQ(ReadU32(caller + kState), kSucceeded);
    Drain();
    on::core_runtime::FrameworkRelease(planted, on::core_runtime::AllocationCategory::kObject);
  }
}

TEST_F(OnlineClientTasksTest, StartersRefuseANullFacadeOrCallerAndTouchNothing) {
  const uint32_t caller = Caller();
  const uint32_t queued = Queued();
  EXPECT_FALSE(rc::StartMethod4Task(0, caller, Text("x")));
  EXPECT_FALSE(rc::StartMethod4Task(facade_, 0, Text("x")));
  EXPECT_FALSE(rc::StartOperationTask(0, caller, 0));
  // These addresses are not null but lie too near the end of the 32-bit range for a whole record.
  // 0xFFFFFFF0 + 84 would wrap round to 0x44, so the failure target would be written somewhere
  // else entirely.
  EXPECT_FALSE(rc::StartMethod4TaskWithResult(facade_, 0xFFFFFFF0u, Place(0), Text("x")));
  // A closer case: the call id at 0xFFFFFFB0 + 48 = 0xFFFFFFE0 still lies within 32 bits, but the
  // failure target at +84 wraps to 4. The check therefore has to cover the full extent of the
  // record, not just its start or its first fields.
  EXPECT_FALSE(rc::StartMethod1Task(facade_, 0xFFFFFFB0u, 0, 0, 0, 0));
  EXPECT_EQ(ReadU32(caller + kState), kIdle);
  EXPECT_EQ(Queued(), queued);
}

TEST_F(OnlineClientTasksTest, TheBuiltInProviderAnswersWithTheRequestTextFromAScheduledJob) {
  // The built-in provider (none installed): the own context begun and registered, the request
  // text's bytes as the answer, Succeeded only once the scheduler ran its job.
  const uint32_t context = NewContext();
  const uint32_t bytes = Allocate(20);
  on::core_runtime::ByteArrayInit(bytes);
  const uint32_t text = Allocate(8);
  PlantString(text, "hello");
  ASSERT_TRUE(rc::SubmitToRequestProvider(context, text, bytes));
  EXPECT_EQ(ReadU32(context + kState), kInProgress);
  EXPECT_NE(ReadU32(context + kCallIdField), 0u);
  // The answer is in place as soon as the submit returns; only the success waits for the job. A
  // caller must still wait for the end of the context before it relies on the answer.
  EXPECT_EQ(ReadBytes(on::core_runtime::ByteArrayData(bytes), 5),
            (std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'}));
  ASSERT_TRUE(RunUntil([&] { return ReadU32(context + kState) != kInProgress; }));
  EXPECT_EQ(ReadU32(context + kState), kSucceeded);
  EXPECT_EQ(ReadU32(context + kCode), 0x00010001u);
  // A context already in progress is not accepted.
  ASSERT_TRUE(conn::BeginCall(context));
  // The context has ended once and may be begun again, which makes it busy for this submit. It is
  // then ended by hand, since no job will do it.
  EXPECT_FALSE(rc::SubmitToRequestProvider(context, text, bytes));
  FailIfInProgress(context);
  // A context destroyed before the job runs is left alone.
  const uint32_t second = NewContext();
  ASSERT_TRUE(rc::SubmitToRequestProvider(second, text, bytes));
  // The job is still queued here, and Drain then runs it. It has to notice that the context is
  // gone, so the byte array and the text are kept until after that pass.
  conn::DestroyCallContext(second);
  Drain();
  on::core_runtime::ByteArrayDestroy(bytes);
  conn::DestroyCallContext(context);
}

TEST_F(OnlineClientTasksTest, TheBuiltInProviderWithoutAJobBlockFailsTheContextNotStarted) {
  // No block for the answering job: not accepted, and the context it began does not stay in
  // progress: it ends Failed 0x8001000D.
  const uint32_t context = NewContext();
  const uint32_t bytes = Allocate(20);
  on::core_runtime::ByteArrayInit(bytes);
  const uint32_t text = Allocate(8);
  PlantString(text, "hello");
  // Exactly the 72-byte job block is refused, so the context has already been begun when the
  // submit fails. Returning false alone would leave whoever waits on the context waiting forever.
  RefuseBlocksOf(kBoundJobSize, Double(kAllocHook), Double(kReleaseHook));
  EXPECT_FALSE(rc::SubmitToRequestProvider(context, text, bytes));
  on::core_runtime::SetFrameworkAllocHook(0);
  on::core_runtime::SetFrameworkReleaseHook(0);
  EXPECT_EQ(ReadU32(context + kState), kFailed);
  EXPECT_EQ(ReadU32(context + kCode), kNotStarted);
  Drain();
  on::core_runtime::ByteArrayDestroy(bytes);
  conn::DestroyCallContext(context);
}

// --- The request task ------------------------------------------------------------------------

TEST_F(OnlineClientTasksTest, CreateRequestTaskBuildsAWebRequestTaskForTheCaller) {
  // The web request task (literal offsets): its call id +88, owner +92, texts +96 and +100, call
  // +104 (state +116), reply target +184, flag byte +188, result object +200; 208 bytes.
  const uint32_t first = Text("title"), second = Text("player");
  const uint32_t task = rc::CreateRequestTask(0x21, 0x4470, first, second, 1);
  ASSERT_NE(task, 0u);
  EXPECT_EQ(ReadU32(task), rc::WebRequestTaskTable());
  EXPECT_EQ(ReadU32(task + 4), 1u);  // the maker's reference
  EXPECT_EQ(ReadU32(task + 88), 0x21u);
  EXPECT_EQ(ReadU32(task + 92), 0u);
  EXPECT_EQ(TextAt(task + 96), "title");
  EXPECT_EQ(TextAt(task + 100), "player");
  // The task has a string of its own, so the caller may drop its texts once the task is made.
  EXPECT_NE(ReadU32(task + 96), ReadU32(first));
  EXPECT_EQ(ReadU32(task + 104), conn::CallContextTable());
  EXPECT_EQ(ReadU32(task + 104 + kState), kIdle);
  EXPECT_EQ(ReadU32(task + 184), 0x4470u);
  EXPECT_EQ(ReadU8(task + 188), 1u);
  EXPECT_EQ(ReadU32(task + 200), 0u);
  // The request was never started, so the task can be deleted directly and the made-up reply
  // target 0x4470 is never written.
  vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, task, 1);
  // No block: no task.
  RefuseBlocksOf(208, Double(kAllocHook), Double(kReleaseHook));
  EXPECT_EQ(rc::CreateRequestTask(0x22, 0, 0, 0, 0), 0u);
  on::core_runtime::SetFrameworkAllocHook(0);
  on::core_runtime::SetFrameworkReleaseHook(0);
}

TEST_F(OnlineClientTasksTest, AWebRequestThatCannotStartGivesBackItsClientSinkAndResponse) {
  // No list host (the default): the first step ends the task; its owner word +92, body sink +176
  // and response +180 are cleared and every block it took is given back.
  const uint32_t first = Text("title"), second = Text("player");
  // The first round may set up the HTTP layer's lasting state; the second must give back all.
  for (int round = 0; round < 2; ++round) {
    // Counted after the two texts were made and before the task, so the difference covers just the
    // task and what its step takes.
    const auto live = vdk::heap::ProcessHeap()->Stats().live_blocks;
    const uint32_t task = rc::CreateRequestTask(0x24, 0, first, second, 0);
    ASSERT_NE(task, 0u);
    rc::StartWebRequestStep(task);
    EXPECT_EQ(ReadU32(task + 92), 0u);
    EXPECT_EQ(ReadU32(task + 176), 0u);
    EXPECT_EQ(ReadU32(task + 180), 0u);
    vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, task, 1);
    // Checked from the second round on, because blocks that the first round leaves behind for
    // lasting use would look like a loss.
    if (round > 0) { EXPECT_EQ(vdk::heap::ProcessHeap()->Stats().live_blocks, live); }
  }
}

// --- The timed fetch start --------------------------------------------------------------------

TEST_F(OnlineClientTasksTest, TheTimedFetchTakesTheCallersDeadlineEvenWhenItDoesNotStart) {
  // The timed service client (literal offsets): its reply container +24, reserved word +28,
  // deadline +32 (40 bytes); a call context's deadline +64.
  // A planted service without a reply container: a fetch it starts cannot send its call.
  constexpr uint32_t kServiceDeadline = 32, kServiceSize = 40;
  constexpr uint32_t kCallDeadline = 64;
  // A block of zeros stands in for the service, so its reply container at +24 is null from the
  // start.
  const uint32_t service = Allocate(kServiceSize);
  for (uint32_t i = 0; i < kServiceSize; i += 4) PlantU32(service + i, 0);

  // Refused (the caller already in progress): nothing started, the deadline copied all the same.
  const uint32_t busy = Caller();
  ASSERT_TRUE(conn::BeginCall(busy));
  // The deadline takes two words, and both are given different values, so a copy of only one half
  // or with the halves swapped would be seen.
  PlantU32(busy + kCallDeadline, 0x00000012);
  PlantU32(busy + kCallDeadline + 4, 0x34567890);
  // Counted after the caller was begun. The same number serves both parts of the test: unchanged
  // after the refused start and one higher after the accepted one.
  const uint32_t queued = Queued();
  EXPECT_FALSE(rc::StartTimedFetch(service, busy, Place(0), 0, 0, Holder(0)));
  EXPECT_EQ(ReadU32(service + kServiceDeadline), 0x00000012u);
  EXPECT_EQ(ReadU32(service + kServiceDeadline + 4), 0x34567890u);
  EXPECT_EQ(Queued(), queued);

  // Started: the caller begun under a new id, the fetch task queued.
  const uint32_t caller = Caller();
  // The high word is now 0 where the refused start had left 0x12, so the check below shows that
  // both words are written anew and not just the low one.
  PlantU32(caller + kCallDeadline, 0);
  PlantU32(caller + kCallDeadline + 4, 0x0000ABCD);
  EXPECT_TRUE(rc::StartTimedFetch(service, caller, Place(0), 0, 0, Holder(0)));
  EXPECT_EQ(ReadU32(caller + kState), kInProgress);
  EXPECT_EQ(ReadU32(service + kServiceDeadline), 0u);
  EXPECT_EQ(ReadU32(service + kServiceDeadline + 4), 0x0000ABCDu);
  EXPECT_EQ(Queued(), queued + 1);
  ASSERT_TRUE(RunUntil([&] { return Ended(caller); }));
  // The fetch did start, and so the missing reply container is reported through the caller's state
  // and not through the starter's return value.
  EXPECT_EQ(ReadU32(caller + kState), kFailed);
  Drain();

  EXPECT_FALSE(rc::StartTimedFetch(0, caller, 0, 0, 0, 0));
  EXPECT_FALSE(rc::StartTimedFetch(service, 0, 0, 0, 0, 0));
  // Forged addresses past the end of guest memory: refused, nothing read or written.
  const uint32_t before_forged = Queued();
  // 0xFFFFFFF0 leaves 16 bytes to the end of the address range, less than the 40 bytes of a
  // service. Its deadline at +32 would wrap to 0x10, so the address must be turned down before the
  // deadline is copied.
  EXPECT_FALSE(rc::StartTimedFetch(0xFFFFFFF0u, caller, 0, 0, 0, 0));
  EXPECT_FALSE(rc::StartTimedFetch(service, 0xFFFFFFF0u, 0, 0, 0, 0));
  EXPECT_EQ(Queued(), before_forged);
  on::core_runtime::FrameworkRelease(service, on::core_runtime::AllocationCategory::kObject);
}

}  // namespace client_tasks_test
