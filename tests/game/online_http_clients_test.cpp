// The HTTP clients, their request records and the transfer registry (no transfer runs here: the
// loopback transfers are online_http_loopback_test.cpp).
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <vdk/guest/method.h>
#include <vdkruntime/guest_thread_scope.h>

#include "game/online_fixture.h"
#include "game/online_http_client_fixture.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/async/operation.h"
#include "online/foundation/framework/class.h"
#include "online/online_methods.h"
#include "online/serialisation/serialisation_api.h"
#include "online/serialisation/serialisation_records.h"
#include "online/shared_objects/threads/framework_threads.h"
#include "online/strings/text/framework_string.h"
#include "online/strings/http/http_library_setup.h"
#include "support/test_gate.h"

namespace {

namespace ser = tavo::online::serialisation;
namespace core = tavo::online::core_runtime;

// The test's own method addresses, past the ones the clients use.
constexpr vdk::own::Block kRun = tavo::online::MethodRun(48, tavo::online::MethodGroup::kHttp);
// Each address gets a host double through RegisterDouble, so a call the clients make through a
// method table or a callback word lands in the test's own lambda.
constexpr uint32_t kRequestDelete = kRun.Address(48);
constexpr uint32_t kThreadDelete = kRun.Address(49);
constexpr uint32_t kCallback = kRun.Address(50);
constexpr uint32_t kWorkerBody = kRun.Address(51);
// One-slot method tables. Slot 0 is the deleting destructor, the same slot the fixture's Delete
// calls, so a planted object whose first word is the class's Table() is deleted through the
// double.
constexpr std::array<uint32_t, 1> kRequestSlots{kRequestDelete};
constexpr std::array<uint32_t, 1> kThreadSlots{kThreadDelete};
constinit const tavo::online::foundation::FrameworkClass kRequestClass{"TestRequest",
                                                                       kRequestSlots};
constinit const tavo::online::foundation::FrameworkClass kThreadClass{"TestThread", kThreadSlots};

// Fixed guest addresses for objects the tests lay out by hand. They must not overlap: a planted
// request takes 12 bytes and kRequest2 starts 32 bytes after kRequest.
constexpr uint32_t kRegistry = 0x82600000;  // 48 bytes
constexpr uint32_t kCall = 0x82600100;      // call id at +48
constexpr uint32_t kOut = 0x82600200;       // two 64-bit outputs
constexpr uint32_t kArgs = 0x82600300;
constexpr uint32_t kRequest = 0x82600400;  // first word, easy handle, last result
constexpr uint32_t kRequest2 = 0x82600420;
constexpr uint32_t kThread = 0x82600500;  // a thread object: running byte at +26
constexpr uint32_t kOperation = 0x82600600;

// Planted requests and threads live at fixed addresses, not in framework blocks, so the deleting
// doubles free nothing. They log the address and check the flag.
class OnlineHttpClientTest : public OnlineHttpClientFixture {
 protected:
  void SetUp() override {
    OnlineHttpClientFixture::SetUp();
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(kRequestDelete,
                                                 [this](uint32_t request, uint32_t flags) {
                                                   deleted_.push_back(request);
                                                   EXPECT_EQ(flags, 1u);
                                                   return request;
                                                 });
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(kThreadDelete,
                                                 [this](uint32_t thread, uint32_t flags) {
                                                   deleted_.push_back(thread);
                                                   EXPECT_EQ(flags, 1u);
                                                   return thread;
                                                 });
  }
  // A request object (a transfer record with no easy handle) of the test's class.
  void PlantRequest(uint32_t at) {
    PlantU32(at, kRequestClass.Table());
    PlantU32(at + 4, 0);
    PlantU32(at + 8, 0);
  }

  // Addresses passed to either deleting double, in call order. Tests compare the whole vector, so
  // a repeated or unexpected delete fails as surely as a missing one.
  std::vector<uint32_t> deleted_;
};

TEST_F(OnlineHttpClientTest, ConstructionGivesEachKindItsFieldsAndParameters) {
  const uint32_t polled = NewClient(ser::kPolledHttpClientKind);
  EXPECT_EQ(ReadU32(polled), ser::PolledHttpClientTable());
  EXPECT_EQ(ReadU32(polled + 4), 1u);  // reference count
  // Zero here means nothing attached yet: +8 leads to the array of request record pointers, +68 is
  // filled by InitialiseHttpClient, and +92 holds a pending operation.
  for (uint32_t offset : {8u, 12u, 16u, 68u, 72u, 76u, 88u, 92u})
    EXPECT_EQ(ReadU32(polled + offset), 0u) << offset;
  // The parameters are a block of their own, reached through +20. Its word at +4 holds the value
  // of option 2, which the option tests below read back.
  const uint32_t parameters = ReadU32(polled + 20);
  ASSERT_NE(parameters, 0u);
  EXPECT_EQ(ReadU32(parameters + 4), 0u);
  EXPECT_EQ(ReadU32(parameters + 8), 100u);
  EXPECT_EQ(core::RankOfLock(polled + 48), core::LockRank::kHttpMultiHandle);

  const uint32_t threaded = NewClient(ser::kThreadedHttpClientKind);
  EXPECT_EQ(ReadU32(threaded), ser::ThreadedHttpClientTable());
  EXPECT_EQ(ReadU32(threaded + 112), 0u);  // worker thread
  EXPECT_EQ(ReadU32(threaded + 116), 0u);
  EXPECT_EQ(ReadU32(threaded + 120), 100u);
  // +124 is the stop request to the worker and +125 the byte set once every record is finished.
  EXPECT_EQ(ReadU8(threaded + 124), 0);
  EXPECT_EQ(ReadU8(threaded + 125), 0);
  const uint32_t threaded_parameters = ReadU32(threaded + 20);
  EXPECT_EQ(ReadU32(threaded_parameters + 8), 0xFFFFFFFFu);
  EXPECT_EQ(ReadU32(threaded_parameters + 12), 0u);

  // A copy of a source's values.
  PlantU32(kArgs, 8192);
  // The argument goes by address: the setter reads the word at kArgs. It returns 0 when the option
  // is taken and 1 when it is refused.
  EXPECT_EQ(ser::SetPolledHttpParameter(parameters, 2, kArgs), 0u);
  EXPECT_EQ(ser::SetPolledHttpParameter(parameters, 1, kArgs), 1u);  // not a kind-100 option
  const uint32_t copy = core::FrameworkNew(sizeof(ser::PolledHttpClientRecord), 0, 0);
  ser::ConstructPolledHttpClient(copy, parameters);
  // Passing the parameters as the second argument seeds the new client with them: 8192 was set on
  // the source alone, and a client built with 0 there starts with 0 in this word.
  EXPECT_EQ(ReadU32(ReadU32(copy + 20) + 4), 8192u);
  Delete(copy);
  Delete(polled);
  Delete(threaded);
}

TEST_F(OnlineHttpClientTest, TheDnsShareLastsWhileAnInitialisedClientLives) {
  const uint32_t a = NewClient(ser::kPolledHttpClientKind);
  const uint32_t b = NewClient(ser::kThreadedHttpClientKind);
  // Initialising a client counts it as a user of the share and its destructor gives that up,
  // whichever kind it is: the count goes 2, 1, 0, and the share is gone at 0.
  ser::InitialiseHttpClient(a);
  ser::InitialiseHttpClient(b);
  EXPECT_TRUE(tavo::online::strings::HttpShareReady());
  EXPECT_EQ(tavo::online::strings::HttpShareUsers(), 2);
  EXPECT_NE(ReadU32(a + 68), 0u);
  Delete(a);
  EXPECT_TRUE(tavo::online::strings::HttpShareReady());
  EXPECT_EQ(tavo::online::strings::HttpShareUsers(), 1);
  Delete(b);
  EXPECT_FALSE(tavo::online::strings::HttpShareReady());
  EXPECT_EQ(tavo::online::strings::HttpShareUsers(), 0);
}

TEST_F(OnlineHttpClientTest, TheRegistryMakesOneClientPerKindAndCountsHandlesAcrossKinds) {
  ser::ConstructTransferRegistry(kRegistry);
  // A lookup of an unknown handle such as 5 makes no client. The next handle given out is still 0.
  EXPECT_EQ(ser::FindTransferByHandle(kRegistry, 5), 0u);
  // An unknown kind gives 0xFFFFFFFF and not 0, because 0 is a valid handle.
  EXPECT_EQ(ser::GetOrCreateTransferOfType(kRegistry, 7), 0xFFFFFFFFu);
  EXPECT_EQ(ser::GetOrCreateTransferOfType(kRegistry, 100), 0u);
  // Asking again for kind 100 returns its existing handle 0. Handles are numbered across kinds, so
  // the first client of kind 101 gets 1.
  EXPECT_EQ(ser::GetOrCreateTransferOfType(kRegistry, 100), 0u);
  EXPECT_EQ(ser::GetOrCreateTransferOfType(kRegistry, 101), 1u);
  EXPECT_EQ(ReadU32(kRegistry + 4), 2u);  // two clients by handle
  const uint32_t polled = ser::FindTransferByHandle(kRegistry, 0);
  const uint32_t threaded = ser::FindTransferByHandle(kRegistry, 1);
  EXPECT_EQ(ReadU32(polled), ser::PolledHttpClientTable());
  EXPECT_EQ(ReadU32(threaded), ser::ThreadedHttpClientTable());
  // Neither creating nor looking up leaves a reference for the caller, so this pointer is good
  // only while the registry holds the client.
  EXPECT_EQ(ReadU32(polled + 4), 1u);  // the registry's reference alone
  EXPECT_EQ(ser::FindTransferByHandle(kRegistry, 2), 0u);
  EXPECT_EQ(tavo::online::strings::HttpShareUsers(), 2);
  // Registering again: another handle for the kind; the first registered stays the kind's.
  EXPECT_EQ(ser::RegisterTransfer(kRegistry, 100, threaded), 2u);
  EXPECT_EQ(ReadU32(threaded + 4), 2u);
  EXPECT_EQ(ser::GetOrCreateTransferOfType(kRegistry, 100), 0u);
  // Teardown drops both references to the threaded client, yet gives up its use of the share once,
  // so the count ends at 0.
  ser::DestroyTransferRegistry(kRegistry);
  EXPECT_EQ(tavo::online::strings::HttpShareUsers(), 0);
}

TEST_F(OnlineHttpClientTest, TwoThreadsAskingForAKindAtOnceGetOneClient) {
  ser::ConstructTransferRegistry(kRegistry);
  std::atomic<uint32_t> handles[4]{};
  std::vector<std::thread> askers;
  // Askers 0 and 2 want kind 100, askers 1 and 3 want kind 101, so each kind has two callers
  // racing. Which kind gets handle 0 depends on who comes first, so the checks compare handles and
  // name no values.
  for (uint32_t i = 0; i < 4; ++i) {
    askers.emplace_back([&, i] {
      vdk::runtime::GuestThreadScope guest;
      handles[i].store(ser::GetOrCreateTransferOfType(kRegistry, i % 2 == 0 ? 100 : 101));
    });
  }
  // The askers write to handles and use the registry, so they are joined before either is read or
  // torn down.
  for (std::thread& asker : askers)
    asker.join();
  EXPECT_EQ(ReadU32(kRegistry + 4), 2u);  // one client of each kind
  EXPECT_EQ(handles[0].load(), handles[2].load());
  EXPECT_EQ(handles[1].load(), handles[3].load());
  EXPECT_NE(handles[0].load(), handles[1].load());
  ser::DestroyTransferRegistry(kRegistry);
}

TEST_F(OnlineHttpClientTest, HandleZeroOnAnEmptyRegistryMakesAPolledClient) {
  ser::ConstructTransferRegistry(kRegistry);
  // Handle 0 is the exception to lookups making nothing: on an empty registry it creates the
  // polled client. Kind 100 then resolves to that same handle 0, where a second client would have
  // got 1.
  const uint32_t client = ser::FindTransferByHandle(kRegistry, 0);
  ASSERT_NE(client, 0u);
  EXPECT_EQ(ReadU32(client), ser::PolledHttpClientTable());
  EXPECT_EQ(ser::GetOrCreateTransferOfType(kRegistry, 100), 0u);
  ser::DestroyTransferRegistry(kRegistry);
}

TEST_F(OnlineHttpClientTest, OptionsReachTheHandlesParametersThroughTheSharedState) {
  // The registry is embedded in the shared state, so the block must be large enough for the fields
  // before it and the registry record itself.
  const uint32_t state = core::FrameworkNew(
      ser::kSharedHttpRegistryOffset + sizeof(ser::TransferRegistryRecord), 0, 0);
  ser::SharedRecordInit(state);
  const uint32_t registry = state + 16;
  const uint32_t handle = ser::GetOrCreateTransferOfType(registry, 101);
  PlantU32(kArgs, 4096);
  // Only this call takes effect. The three after it return 1 for an option this client refuses, an
  // unknown handle and a null argument address, and the value read back below is still 4096.
  EXPECT_EQ(ser::SetTransferOption(state, handle, 2, kArgs), 0u);
  EXPECT_EQ(ser::SetTransferOption(state, handle, 5, kArgs), 1u);
  EXPECT_EQ(ser::SetTransferOption(state, 9, 2, kArgs), 1u);   // no client
  EXPECT_EQ(ser::SetTransferOption(state, handle, 2, 0), 1u);  // no argument word
  const uint32_t client = ser::FindTransferByHandle(registry, handle);
  EXPECT_EQ(ReadU32(ReadU32(client + 20) + 4), 4096u);
  // The registry lives inside the state's block, so it must be destroyed before the block is
  // freed.
  ser::DestroyTransferRegistry(registry);
  core::FrameworkDelete(state);
}

TEST_F(OnlineHttpClientTest, AKindsHandleComesFromTheSharedStatesRegistry) {
  // This is the reference released last, at the end of the case, so every handle below comes from
  // one and the same registry.
  const uint32_t holder = ser::AcquireSharedHttpState();  // held for the case
  ASSERT_NE(holder, 0u);
  // Handles follow the order of asking, not the kind: 101 is asked for first here and gets 0,
  // leaving 1 for kind 100.
  EXPECT_EQ(ser::GetTransferHandleForType(101), 0u);
  EXPECT_EQ(ser::GetTransferHandleForType(101), 0u);
  EXPECT_EQ(ser::GetTransferHandleForType(100), 1u);
  EXPECT_EQ(ser::GetTransferHandleForType(7), 0xFFFFFFFFu);
  const uint32_t state = ReadU32(holder + 8);
  EXPECT_EQ(ReadU32(state + ser::kSharedHttpRegistryOffset + 4), 2u);  // two clients
  ser::ReleaseSharedHttpState();  // the last reference: the state and its clients go
  EXPECT_EQ(tavo::online::strings::HttpShareUsers(), 0);
}

TEST_F(OnlineHttpClientTest, TheHolderBuildsAndTearsDownTheSharedState) {
  constexpr uint32_t kHolder = 0x82600700;
  // The holder is built in place at a planted address: its reference count is at +4 and the
  // pointer to the shared state at +8.
  EXPECT_EQ(ser::SharedRecordHolderInit(kHolder), kHolder);
  EXPECT_EQ(ReadU32(kHolder + 4), 1u);
  const uint32_t state = ReadU32(kHolder + 8);
  ASSERT_NE(state, 0u);
  EXPECT_EQ(ReadString(ReadU32(state)), "");
  EXPECT_EQ(ReadU32(state + 4), 0u);
  EXPECT_EQ(ReadString(ReadU32(state + 8)), "");
  EXPECT_EQ(ReadString(ReadU32(state + 12)), "");
  ser::GetOrCreateTransferOfType(state + 16, 100);
  // Dispatch: {option 2, argument 512} to handle 0.
  PlantU32(kArgs, 2);
  PlantU32(kArgs + 4, 512);
  // The message is two words, the option and then its argument, and the handle travels separately.
  // The 512 must end up in the option 2 word of the client's parameters.
  ser::SharedRecordDispatch(kHolder, 0, kArgs);
  EXPECT_EQ(ReadU32(ReadU32(ser::FindTransferByHandle(state + 16, 0) + 20) + 4), 512u);
  // Destroying the holder also tears down the registry and its client, so this case needs no
  // separate registry teardown. The share count of 0 shows it.
  ser::SharedRecordHolderDestroy(kHolder);
  EXPECT_EQ(ReadU32(kHolder + 4), 0u);
  EXPECT_EQ(ReadU32(kHolder + 8), 0u);
  EXPECT_EQ(tavo::online::strings::HttpShareUsers(), 0);
}

TEST_F(OnlineHttpClientTest, FinishingEveryRecordSetsTheAllRemovedByte) {
  const uint32_t client = NewClient(ser::kThreadedHttpClientKind);
  // The second argument is the call id and the third the request key. Finishing goes by key, so 1
  // and 2 below name these records, not 11 and 12.
  ASSERT_TRUE(ser::AddHttpRequestRecord(client, 11, 1, 0, 0));
  ASSERT_TRUE(ser::AddHttpRequestRecord(client, 12, 2, 0, 0));
  ser::FinishRequestAndCheckAll(client, 1);
  // Key 2 is still unfinished, so the byte must stay clear. A finished record remains in the
  // vector and is only marked.
  EXPECT_EQ(ReadU8(client + 125), 0);
  ser::FinishRequestAndCheckAll(client, 2);
  EXPECT_EQ(ReadU8(client + 125), 1);
  Delete(client);
}

TEST_F(OnlineHttpClientTest, DetachingTakesTheFirstUnfinishedRecordOfTheKeyOnly) {
  const uint32_t client = NewClient(ser::kPolledHttpClientKind);
  ASSERT_TRUE(ser::AddHttpRequestRecord(client, 1, 7, 0, 0));
  ASSERT_TRUE(ser::AddHttpRequestRecord(client, 2, 7, 0, 0));
  // +8 of the client points to an array of record pointers in the order they were added. Byte +16
  // of a record is its finished mark.
  const uint32_t first = ReadU32(ReadU32(client + 8));
  const uint32_t second = ReadU32(ReadU32(client + 8) + 4);
  PlantU8(first + 16, 1);               // already finished
  ser::TransferTableDetach(client, 9);  // not in the vector: nothing
  EXPECT_EQ(ReadU8(second + 16), 0);
  // Both records have key 7. The first is already finished, so the search passes over it and marks
  // the second.
  ser::TransferTableDetach(client, 7);
  EXPECT_EQ(ReadU8(second + 16), 1);
  ser::TransferTableDetach(client, 7);  // nothing unfinished is left: nothing happens
  EXPECT_EQ(ReadU8(first + 16), 1);
  Delete(client);
}

TEST_F(OnlineHttpClientTest, RemovingForgetsTheRequestAndItsFirstRecordOnce) {
  const uint32_t client = NewClient(ser::kPolledHttpClientKind);
  PlantRequest(kRequest);
  PlantRequest(kRequest2);
  ASSERT_TRUE(ser::SetHttpRequest(client, 7, kRequest));
  ASSERT_TRUE(ser::SetHttpRequest(client, 8, kRequest2));
  ASSERT_TRUE(ser::AddHttpRequestRecord(client, 1, 7, 0, 0));
  ASSERT_TRUE(ser::AddHttpRequestRecord(client, 2, 8, 0, 0));
  ASSERT_TRUE(ser::AddHttpRequestRecord(client, 3, 7, 0, 0));
  // Removal does two things: it deletes the request mapped to the key, and erases the first record
  // with that key. As call:key, the records go from 1:7, 2:8, 3:7 to 2:8, 3:7.
  ser::TransferTableRemove(client, 7);
  EXPECT_EQ(deleted_, std::vector<uint32_t>{kRequest});
  EXPECT_EQ(ser::FindHttpRequest(client, 7), 0u);
  ASSERT_EQ(ser::HttpRequestRecordCount(client), 2u);
  EXPECT_EQ(ReadU32(ReadU32(ReadU32(client + 8))), 2u);  // the later records moved down
  // The map entry is gone but record 3:7 remains, so this call erases the record and deletes no
  // request. Only 2:8 is left.
  ser::TransferTableRemove(client, 7);                   // the second record of the key
  ser::TransferTableRemove(client, 7);                   // neither map entry nor record: nothing
  EXPECT_EQ(deleted_, std::vector<uint32_t>{kRequest});
  EXPECT_EQ(ser::HttpRequestRecordCount(client), 1u);
  // The client's teardown deletes the requests its table still holds.
  Delete(client);
  EXPECT_EQ(deleted_, (std::vector<uint32_t>{kRequest, kRequest2}));
}

TEST_F(OnlineHttpClientTest, ProgressWithoutARequestForTheCallIsTwoAtTheFloor) {
  const uint32_t client = NewClient(ser::kPolledHttpClientKind);
  PlantU32(kCall + 48, 33);
  // Non-zero values are planted so that the zeros read back prove the outputs are written even
  // when the answer is 2.
  PlantU64(kOut, 0x1234);
  PlantU64(kOut + 8, 0x5678);
  EXPECT_EQ(ser::GetTransferProgress(client, kCall, kOut, kOut + 8), 2u);
  EXPECT_EQ(ReadU64(kOut), 0u);
  EXPECT_EQ(ReadU64(kOut + 8), 0u);
  // A record for the call whose request has no transfer yet: nothing received.
  ASSERT_TRUE(ser::AddHttpRequestRecord(client, 33, 4, 0, 0));
  // Call 33 now leads to a record with key 4, which has no request set. That is answered with 0
  // where a call without a record gets 2.
  EXPECT_EQ(ser::TransferTableUploadProgress(client, kCall, kOut, kOut + 8), 0u);
  EXPECT_EQ(ReadU64(kOut), 0u);
  // A call word naming no guest memory has no request.
  EXPECT_EQ(ser::GetTransferProgress(client, 0, kOut, kOut + 8), 2u);
  Delete(client);
}

TEST_F(OnlineHttpClientTest, APendingOperationIsFinishedOnceWithStateFive) {
  std::vector<uint32_t> states;
  RegisterDouble<void(uint32_t, uint32_t)>(kCallback, [&](uint32_t op, uint32_t context) {
    // The callback receives the operation and the address of its context at +20. The state word at
    // +28 must already be 5 when it runs.
    EXPECT_EQ(op, kOperation);
    EXPECT_EQ(context, kOperation + 20);
    states.push_back(ReadU32(op + 28));
  });
  core::AsyncOperationInit(kOperation, 0);
  PlantU32(kOperation + 16, kCallback);
  // The last request's end finishes it.
  const uint32_t client = NewClient(ser::kPolledHttpClientKind);
  // Planted by hand as the client's pending operation. The client clears this word on finishing
  // it, which keeps a later teardown from finishing it twice.
  PlantU32(client + 92, kOperation);
  ASSERT_TRUE(ser::AddHttpRequestRecord(client, 1, 1, 0, 0));
  ser::FinishSingleRequest(client, 1);
  EXPECT_EQ(states, std::vector<uint32_t>{5});
  EXPECT_EQ(ReadU32(client + 92), 0u);
  // The service table's teardown finishes one still pending.
  core::AsyncOperationInit(kOperation, 0);
  PlantU32(kOperation + 16, kCallback);
  PlantU32(client + 92, kOperation);
  ser::ServiceTransferTableDestroy(client);
  EXPECT_EQ(states, (std::vector<uint32_t>{5, 5}));
  // The teardown has already run, so only the block is freed here. Delete would run the destructor
  // a second time.
  core::FrameworkDelete(client);
}

TEST_F(OnlineHttpClientTest, AThreadedClientDeletesItsFinishedWorkerBeforeItsParts) {
  const uint32_t client = NewClient(ser::kThreadedHttpClientKind);
  // Clears the seven words from +0 to +24. The last of them covers the running byte at +26, so the
  // teardown sees a worker that is not running.
  for (uint32_t i = 0; i < 28; i += 4)
    PlantU32(kThread + i, 0);
  PlantU32(kThread, kThreadClass.Table());
  PlantU32(client + 112, kThread);  // a worker whose body has not run (running byte 0)
  // A true result means the worker is gone and the client's parts are freed. The client's own
  // block is left to the caller.
  EXPECT_TRUE(ser::DestroyThreadedTransfer(client));
  EXPECT_EQ(ReadU8(client + 124), 1);  // stop
  EXPECT_EQ(ReadU32(client + 112), 0u);
  EXPECT_EQ(ReadU32(client + 20), 0u);
  EXPECT_EQ(deleted_, std::vector<uint32_t>{kThread});
  core::FrameworkDelete(client);
}

TEST_F(OnlineHttpClientTest, ATeardownWhoseWorkerDoesNotEndAbandonsTheClientInsteadOfHanging) {
  namespace so = tavo::online::shared_objects;
  // The worker opens started on entering its body and then blocks on release. Both gates are
  // locals captured by reference, so the worker must end before the test returns; the final delete
  // joins it.
  TestGate started;
  TestGate release;
  RegisterDouble<uint32_t(uint32_t, uint32_t)>(kWorkerBody, [&](uint32_t, uint32_t) {
    started.Open();
    release.WaitOpen();
    return 0u;
  });
  constexpr uint32_t kName = 0x82600800;
  PlantString(kName + 16, "http worker");
  tavo::online::strings::StringFromCString(kName, kName + 16);
  // The thread object is 40 bytes: the body's address goes at +28, and the two words after it, at
  // +32 and +36, are the last.
  const uint32_t thread = core::FrameworkAllocate(40, core::AllocationCategory::kObject);
  so::FunctionThreadInit(thread, kName, 0);
  PlantU32(thread + 28, kWorkerBody);
  PlantU32(thread + 32, 0);
  PlantU32(thread + 36, 0);
  const uint32_t client = NewClient(ser::kThreadedHttpClientKind);
  PlantU32(client + 112, thread);
  ASSERT_TRUE(so::ThreadObjectStart(thread));
  // Waiting until the body has been entered makes the running byte below certain. Without it the
  // teardown could come before the worker had started.
  ASSERT_TRUE(started.WaitOpen());
  ASSERT_EQ(ReadU8(thread + 26), 1);  // running

  // The worker keeps running: the teardown gives up at once under a join limit of 0 and frees
  // nothing the worker could still read.
  so::SetJoinLimit(0);
  // False means the client was left whole, with its worker, parameters and method table in place,
  // so the teardown can be tried again later.
  EXPECT_FALSE(ser::DestroyThreadedTransfer(client));
  EXPECT_EQ(ReadU8(client + 124), 1);  // asked to stop
  EXPECT_EQ(ReadU32(client + 112), thread);
  EXPECT_NE(ReadU32(client + 20), 0u);  // the parameters are still there
  EXPECT_EQ(ReadU32(client), ser::ThreadedHttpClientTable());

  // Once it ends, the teardown joins it, deletes it and the rest.
  so::SetJoinLimit(so::kDefaultJoinLimitMs);
  release.Open();
  // This is the deleting form, with flag 1: it frees the client's block as well, so no
  // FrameworkDelete follows.
  EXPECT_EQ(ser::DeleteTransferB(client, 1), client);
  tavo::online::strings::StringDestroy(kName);
}

}  // namespace
