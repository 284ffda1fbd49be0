// The timed service requests: construction at literal offsets (the timed operation's class and
// final word, copied texts, the values), the extended form's own members, and the teardown that
// cancels a call still in progress (and leaves the pending-call table) while the framework's core
// exists, leaves an ended call as it is, and gives every block back.
#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/heap/process_heap.h>

#include "game/online_begun_calls.h"
#include "online/connections/calls/call_context.h"
#include "online/shared_objects/jobs/completion_callbacks.h"
#include "online/containers/container_allocator.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/remote_calls/service_objects/timed_service_requests.h"
#include "online/serialisation/calls/pending_calls.h"
#include "online/strings/text/framework_string.h"

namespace {

namespace on = tavo::online;
namespace rc = tavo::online::remote_calls;

// Literal offsets: the timed operation's final word +84; the texts +88 and +92; the call +96;
// the container +440; the values +452, +456; the 64-bit value +460; the auxiliary object +468.
// The extended form: flag +472, word +476, second call +480.
constexpr uint32_t kFinal = 84, kFirstText = 88, kSecondText = 92, kCall = 96, kContainer = 440,
                   kFirstValue = 452, kSecondValue = 456, kWide = 460, kAuxiliary = 468,
                   kFlag = 472, kWord = 476, kSecondCall = 480, kSize = 472, kExSize = 552;
constexpr uint32_t kText = 0x82960000, kStrings = 0x82960100;

class OnlineTimedServiceRequestsTest : public OnlineBegunCallsTest {
 protected:
  static uint32_t LiveBlocks() { return vdk::heap::ProcessHeap()->Stats().live_blocks; }
  static uint32_t Allocate(uint32_t size) {
    return on::core_runtime::FrameworkAllocate(size, on::core_runtime::AllocationCategory::kObject);
  }
  // The FrameworkString words at kStrings and kStrings + 4: "alpha", "beta".
  void PlantTexts() {
    for (const auto& [at, text] : {std::pair{kStrings, "alpha"}, std::pair{kStrings + 4, "beta"}}) {
      PlantBytes(kText, std::vector<uint8_t>(text, text + std::strlen(text) + 1));
      on::strings::StringFromCString(at, kText);
    }
  }
  void DropTexts() {
    on::strings::StringDestroy(kStrings);
    on::strings::StringDestroy(kStrings + 4);
  }
  // One of each form made and deleted: what is made once per generation is made before a count.
  void WarmUp() {
    const uint32_t request = Allocate(kExSize);
    rc::ConstructTimedServiceRequestEx(request, kStrings, kStrings + 4, 1, 2, 1);
    rc::DeleteTimedServiceRequestEx(request, 1);
    const uint32_t plain = Allocate(kSize);
    rc::ConstructTimedServiceRequest(plain, kStrings, kStrings + 4, 1, 2);
    rc::DeleteTimedServiceRequest(plain, 1);
  }
};

TEST_F(OnlineTimedServiceRequestsTest, TheExtendedRequestHoldsItsTextsValuesAndSecondCall) {
  PlantTexts();
  WarmUp();
  const uint32_t blocks = LiveBlocks();
  const uint32_t request = Allocate(kExSize);
  EXPECT_EQ(rc::ConstructTimedServiceRequestEx(request, kStrings, kStrings + 4, 0x11, 0x22, 7),
            request);
  EXPECT_EQ(ReadU32(request), rc::TimedServiceRequestExTable());
  EXPECT_EQ(ReadU32(request + kFinal), 4u);
  EXPECT_EQ(ReadString(ReadU32(request + kFirstText)), "alpha");
  EXPECT_NE(ReadU32(request + kFirstText), ReadU32(kStrings));  // a copy of its own
  EXPECT_EQ(ReadString(ReadU32(request + kSecondText)), "beta");
  EXPECT_EQ(ReadU32(request + kCall + kState), 0u);
  EXPECT_EQ(ReadU32(request + kContainer), 0u);
  EXPECT_EQ(ReadU32(request + kFirstValue), 0x11u);
  EXPECT_EQ(ReadU32(request + kSecondValue), 0x22u);
  EXPECT_EQ(ReadU32(request + kWide), 0u);
  EXPECT_EQ(ReadU32(request + kWide + 4), 0u);
  EXPECT_EQ(ReadU32(request + kAuxiliary), 0u);
  EXPECT_EQ(ReadU8(request + kFlag), 7);
  EXPECT_EQ(ReadU32(request + kWord), 0u);
  EXPECT_EQ(ReadU32(request + kSecondCall + kState), 0u);
  // Slot 0 with bit 0: texts, calls, container, auxiliary object and the block go.
  const uint32_t auxiliary = Allocate(12);
  PlantBytes(auxiliary, std::vector<uint8_t>(12, 0));
  ASSERT_TRUE(on::containers::ContainerVectorPushBack32(auxiliary, 5));
  PlantU32(request + kAuxiliary, auxiliary);
  ASSERT_TRUE(on::containers::ContainerVectorPushBack32(request + kContainer, 6));
  EXPECT_EQ(vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, request, 1), request);
  EXPECT_EQ(LiveBlocks(), blocks);
  DropTexts();
}

TEST_F(OnlineTimedServiceRequestsTest, ACallInProgressIsCancelledAndAnEndedOneKept) {
  PlantTexts();
  WarmUp();
  // In progress: Cancelled and out of the pending-call table before the memory goes.
  const uint32_t request = Allocate(kSize);
  rc::ConstructTimedServiceRequest(request, kStrings, kStrings + 4, 0, 0);
  ASSERT_TRUE(on::connections::BeginCall(request + kCall));
  const uint32_t id = ReadU32(request + kCall + kCallId);
  ASSERT_EQ(on::serialisation::LookUpPendingCall(table_, id), request + kCall);
  rc::DestroyTimedServiceRequest(request);
  EXPECT_EQ(ReadU32(request + kCall + kState), kCancelled);
  EXPECT_EQ(on::serialisation::LookUpPendingCall(table_, id), 0u);
  on::core_runtime::FrameworkDelete(request);
  // Ended: it stays Succeeded.
  const uint32_t ended = Allocate(kSize);
  rc::ConstructTimedServiceRequest(ended, kStrings, kStrings + 4, 0, 0);
  ASSERT_TRUE(on::connections::BeginCall(ended + kCall));
  PlantResult(0x00010001);
  on::connections::MarkCallSucceeded(ended + kCall, kResult);
  ASSERT_EQ(ReadU32(ended + kCall + kState), kSucceeded);
  rc::DestroyTimedServiceRequest(ended);
  EXPECT_EQ(ReadU32(ended + kCall + kState), kSucceeded);
  on::core_runtime::FrameworkDelete(ended);
  DropTexts();
}

TEST_F(OnlineTimedServiceRequestsTest, TheCancellationComesBeforeTheMembersGo) {
  // The request's own cancellation runs first: the call's callback still finds the container's
  // storage (released by the members' teardown, which comes later).
  PlantTexts();
  WarmUp();
  const uint32_t request = Allocate(kSize);
  rc::ConstructTimedServiceRequest(request, kStrings, kStrings + 4, 0, 0);
  ASSERT_TRUE(on::containers::ContainerVectorPushBack32(request + kContainer, 0x5A5A5A5A));
  ASSERT_NE(ReadU32(request + kContainer), 0u);
  ASSERT_TRUE(on::connections::BeginCall(request + kCall));
  std::vector<uint32_t> seen;
  RegisterDouble<void(uint32_t, uint32_t)>(DoubleAddress(0), [&](uint32_t record, uint32_t) {
    seen.push_back(ReadU32(record - kCall + kContainer));
  });
  PlantU32(kResult, 0);
  on::shared_objects::AddCompletionCallback(request + kCall, DoubleAddress(0), kResult, true);
  rc::DestroyTimedServiceRequest(request);
  EXPECT_EQ(ReadU32(request + kCall + kState), kCancelled);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_NE(seen[0], 0u);
  EXPECT_EQ(ReadU32(request + kContainer), 0u);
  on::core_runtime::FrameworkDelete(request);
  DropTexts();
}

// The context (literal offsets): texts +88 and +92, byte block +96, call +100, client call +172,
// results +268 and +280, pooled buffer +292, address +312, address pair +388, attached +552.
constexpr uint32_t kCtxBytes = 96, kCtxCall = 100, kCtxClientCall = 172, kCtxFirstResult = 268,
                   kCtxSecondResult = 280, kCtxAttached = 552, kCtxSize = 556;

TEST_F(OnlineTimedServiceRequestsTest, AContextGivesBackWhatItHoldsInItsOrder) {
  PlantTexts();
  PlantBytes(kText + 0x40, std::vector<uint8_t>{'g', 'a', 'm', 'm', 'a', 0});
  const uint32_t first = Allocate(kCtxSize);
  rc::ConstructRequestContext(first, kStrings, kText + 0x40);
  rc::DeleteRequestContext(first, 1);
  const uint32_t blocks = LiveBlocks();
  const uint32_t context = Allocate(kCtxSize);
  EXPECT_EQ(rc::ConstructRequestContext(context, kStrings, kText + 0x40), context);
  EXPECT_EQ(ReadU32(context), rc::RequestContextTable());
  EXPECT_EQ(ReadString(ReadU32(context + kFirstText)), "alpha");
  EXPECT_EQ(ReadString(ReadU32(context + kSecondText)), "gamma");
  EXPECT_EQ(ReadU32(context + kCtxBytes), 0u);
  EXPECT_EQ(ReadU32(context + kCtxAttached), 0u);
  EXPECT_EQ(ReadU32(context + kCtxFirstResult), 0x80010001u);
  EXPECT_EQ(ReadU32(context + kCtxSecondResult), 0x80010001u);
  // An attached object, a byte block and both calls in progress: each goes, the calls Cancelled
  // and out of the pending-call table.
  const uint32_t attached = Allocate(16);
  PlantBytes(attached, std::vector<uint8_t>(16, 0));
  on::foundation::RefCountedInit(attached);
  on::foundation::RefCountedAddRefCall(attached);
  PlantU32(context + kCtxAttached, attached);
  PlantU32(context + kCtxBytes, on::strings::NewCountedArray8(32, 0, 0));
  ASSERT_TRUE(on::connections::BeginCall(context + kCtxCall));
  ASSERT_TRUE(on::connections::BeginCall(context + kCtxClientCall));
  const uint32_t ids[] = {ReadU32(context + kCtxCall + kCallId),
                          ReadU32(context + kCtxClientCall + kCallId)};
  rc::DestroyRequestContext(context);
  EXPECT_EQ(ReadU32(context + kCtxAttached), 0u);
  EXPECT_EQ(ReadU32(attached + 4), 1u);
  EXPECT_EQ(ReadU32(context + kCtxBytes), 0u);
  for (const uint32_t id : ids) EXPECT_EQ(on::serialisation::LookUpPendingCall(table_, id), 0u);
  EXPECT_EQ(ReadU32(context + kCtxCall + kState), kCancelled);
  on::foundation::RefCountedReleaseCall(attached);
  on::core_runtime::FrameworkDelete(context);
  EXPECT_EQ(LiveBlocks(), blocks);
  DropTexts();
}

}  // namespace
