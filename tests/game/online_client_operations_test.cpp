// The client job operations' teardown (every owned member released once, a call still pending
// cancelled first), the quad-call operation's first result, the result-holder operation's release
// and finish steps, and the endpoint operation's readiness.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/guest.h>
#include <vdkruntime/heap/process_heap.h>

#include "game/online_calls_fixture.h"
#include "game/online_planted_texts.h"
#include "online/call_handlers/client/call_handlers_client_records.h"
#include "online/call_handlers/client/client_operations.h"
#include "online/call_handlers/client/client_task_methods.h"
#include "online/client_proxies/calls/client_call.h"
#include "online/connections/calls/call_context.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/async/operation.h"
#include "online/core_runtime/numbers/byte_array.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/protocol_types/record_roots/owning_pointer.h"
#include "online/serialisation/calls/pending_calls.h"
#include "online/shared_objects/buffers/pooled_buffer.h"
#include "online/strings/text/framework_string.h"

namespace {

namespace ch = tavo::online::call_handlers;
namespace cn = tavo::online::connections;
namespace cp = tavo::online::client_proxies;
namespace cr = tavo::online::core_runtime;
namespace pt = tavo::online::protocol_types;
namespace se = tavo::online::serialisation;
namespace st = tavo::online::strings;

// Fixed guest addresses used directly by the cases, not allocated, so they add nothing to the
// block count. Each one added must stay clear of the others: texts here and at +0x100, the object
// class at +0x1000, a holder at +0x2000, scratch at +0x2800, an operation at +0x3000.
constexpr uint32_t kTexts = 0x82680000;
constexpr uint32_t kObjectTable = 0x82681000;  // the owned objects' class: slot 0 a double
// The two doubles need different addresses, since a case registers its callback while the deletion
// double is still in use.
constexpr uint32_t kDeleteDouble = ch::kClientTaskMethods.Address(50);
constexpr uint32_t kCallback = ch::kClientTaskMethods.Address(51);

// Builds operations by hand in guest memory, tears them down through the code under test, and
// judges the result in two ways: deleted_ gives the order in which owned objects went, and the
// live block count shows whether everything without a tag was released too. A case must construct
// each member that the teardown it calls will touch, because NewOperation prepares only the base
// part and the class word.
class OnlineClientOperationsTest : public OnlineCallsTest {
 protected:
  // The order matters: the base fixture first, then the deletion double and the class that points
  // to it, then first uses that may allocate lasting blocks, and the baseline count last.
  void SetUp() override {
    OnlineCallsTest::SetUp();
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(kDeleteDouble,
                                                 [this](uint32_t object, uint32_t flags) {
                                                   // The tag is read before the block is freed, because
                                                   // afterwards the object's memory is no longer ours
                                                   // to read.
                                                   deleted_.push_back(ReadU32(object + 4));
                                                   // Bit 0 of the flags asks for the memory to be freed
                                                   // as well as the object ended, the same convention
                                                   // Delete relies on when it passes 1.
                                                   if ((flags & 1) != 0)
                                                     cr::FrameworkDelete(object);
                                                   return object;
                                                 });
    PlantU32(kObjectTable, kDeleteDouble);
    // Made once per framework generation, before any case counts blocks.
    for (uint32_t table :
         {ch::QuadCallOperationTable(), ch::ResultHolderOperationTable(),
          ch::NamedPayloadOperationTable(), ch::PayloadOperationTable(),
          ch::BufferCallOperationTable(), ch::HandleOperationTable(), cp::ClientCallTable(),
          cn::CallContextTable(), cr::TimedOperationTable(), cr::AsyncOperationTable(),
          tavo::online::foundation::RefCountedTable(), cr::ByteArrayTable(),
          tavo::online::shared_objects::PooledBufferTable(), pt::OwningPointerTable()})
      (void)table;
    // An empty string is made and dropped so that any block its first use leaves behind is already
    // in the baseline.
    st::StringInitEmpty(kTexts);
    st::StringDestroy(kTexts);
    constexpr uint32_t kScratch = 0x82682800;  // a client call and a pooled buffer, made and gone
    cp::ConstructClientCall(kScratch, 0);
    cp::DestroyClientCall(kScratch);
    tavo::online::shared_objects::PooledBufferCreate(kScratch, 1024);
    tavo::online::shared_objects::PooledBufferDestroy(kScratch);
    // Taken after all the warm-up above. Taken earlier, blocks that are kept for good would look
    // like leaks in the first case that happened to cause them.
    before_ = LiveBlocks();
  }
  // Counts the whole process heap, so a comparison for equality catches both a forgotten block,
  // which leaves the count high, and one freed too often, which leaves it low.
  size_t LiveBlocks() const { return vdk::heap::ProcessHeap()->Stats().live_blocks; }
  // An owned object whose deletion records `tag`.
  uint32_t Object(uint32_t tag) {
    // Eight bytes: the class word at +0, through which the deletion double is reached, and the tag
    // at +4, which it records.
    const uint32_t object = cr::FrameworkNew(8, 0, 0);
    PlantU32(object, kObjectTable);
    PlantU32(object + 4, tag);
    return object;
  }
  // A text copy: a counted block's characters.
  uint32_t TextCopy() {
    // The word is only a place to receive the pointer and is overwritten by the next call. It is
    // not destroyed here, so whoever stores the returned characters takes over their release.
    const uint32_t word = kTexts + 0x100;
    st::StringFromCString(word, PlantedTexts(kTexts)("copy"));
    return ReadU32(word);
  }
  // The timed operation part of a new operation of `size` bytes with the class `table`.
  uint32_t NewOperation(uint32_t size, uint32_t table) {
    // The class word is planted after the base init so that the operation's own class is the one
    // found at +0. Members beyond the base part are left for the caller to construct.
    const uint32_t op = cr::FrameworkNew(size, 0, 0);
    cr::TimedOperationInit(op, 0);
    PlantU32(op, table);
    return op;
  }
  // Calls slot 0 of the class found at the operation's first word with flag 1, so the operation's
  // own block is freed too and must not be read afterwards.
  void Delete(uint32_t op) {
    vdk::guest::Call<uint32_t(uint32_t, uint32_t)>(ReadU32(ReadU32(op)), op, 1);
  }

  // Tags in the order their objects were deleted; a case that repeats its setup clears it first.
  std::vector<uint32_t> deleted_;
  size_t before_ = 0;
};

TEST_F(OnlineClientOperationsTest, AQuadCallOperationReleasesEveryMemberInOrder) {
  using R = ch::QuadCallOperationFields;
  // Runs once with both text copies null and once with both set, since the teardown must accept
  // either.
  for (bool texts : {false, true}) {
    deleted_.clear();
    const uint32_t op = NewOperation(sizeof(R), ch::QuadCallOperationTable());
    PlantU32(op + offsetof(R, text_copy_a), texts ? TextCopy() : 0);
    PlantU32(op + offsetof(R, text_copy_b), texts ? TextCopy() : 0);
    for (size_t name : {offsetof(R, first_name), offsetof(R, second_name), offsetof(R, third_name)})
      st::StringInitEmpty(op + static_cast<uint32_t>(name));
    // Holders are 8 bytes apart and own the objects tagged 10, 11 and 12.
    for (uint32_t i = 0; i < 3; ++i)
      pt::ConstructOwningPointer(op + offsetof(R, holders) + 8 * i, Object(10 + i));
    PlantU32(op + offsetof(R, auxiliary_a), Object(1));
    PlantU32(op + offsetof(R, auxiliary_b), Object(2));
    for (uint32_t i = 0; i < 4; ++i)
      cp::ConstructClientCall(op + offsetof(R, calls) + 96 * i, 0);
    Delete(op);
    // The auxiliaries go first, b (2) before a (1), and then the holders from the last to the
    // first: 12, 11, 10.
    EXPECT_EQ(deleted_, (std::vector<uint32_t>{2, 1, 12, 11, 10})) << texts;
    // The names, text copies, calls and the operation itself record no tag, so only the block
    // count shows that they were released.
    EXPECT_EQ(LiveBlocks(), before_) << texts;
  }
}

TEST_F(OnlineClientOperationsTest, AResultHolderOperationReleasedBeforeDeletesOnlyHolderThree) {
  using R = ch::ResultHolderOperationFields;
  const uint32_t op = NewOperation(sizeof(R), ch::ResultHolderOperationTable());
  st::StringInitEmpty(op + offsetof(R, first_name));
  PlantU32(op + offsetof(R, text_copy), TextCopy());
  st::StringInitEmpty(op + offsetof(R, second_name));
  for (uint32_t i = 0; i < 3; ++i)
    pt::ConstructOwningPointer(op + offsetof(R, holders) + 8 * i, Object(10 + i));
  cr::ByteArrayInit(op + offsetof(R, payload));
  cn::ConstructCallContext(op + offsetof(R, inner_call));
  cp::ConstructClientCall(op + offsetof(R, call), 0);
  PlantU32(op + offsetof(R, extra), Object(1));
  // Called directly, so the operation stays alive and its fields can be checked before the real
  // deletion.
  ch::ReleaseTaskResources(op);
  // Unlike the full teardown, this step goes forward: the first two holders (10, 11), then the
  // extra object (1). The third holder keeps 12.
  EXPECT_EQ(deleted_, (std::vector<uint32_t>{10, 11, 1}));
  EXPECT_EQ(ReadU32(op + offsetof(R, extra)), 0u);
  ch::ReleaseTaskResources(op);  // again: nothing left to release
  EXPECT_EQ(deleted_.size(), 3u);
  // The full teardown now meets members that are already empty and must add only tag 12, deleting
  // nothing a second time.
  Delete(op);
  EXPECT_EQ(deleted_, (std::vector<uint32_t>{10, 11, 1, 12}));
  EXPECT_EQ(LiveBlocks(), before_);
}

TEST_F(OnlineClientOperationsTest, TearingDownWhileTheCallIsPendingCancelsItFirst) {
  using R = ch::ResultHolderOperationFields;
  const uint32_t op = NewOperation(sizeof(R), ch::ResultHolderOperationTable());
  st::StringInitEmpty(op + offsetof(R, first_name));
  // The text copy, holders and extra object are null here, leaving the two calls as the point of
  // the case.
  PlantU32(op + offsetof(R, text_copy), 0);
  st::StringInitEmpty(op + offsetof(R, second_name));
  for (uint32_t i = 0; i < 3; ++i)
    pt::ConstructOwningPointer(op + offsetof(R, holders) + 8 * i, 0);
  cr::ByteArrayInit(op + offsetof(R, payload));
  cn::ConstructCallContext(op + offsetof(R, inner_call));
  const uint32_t call = op + offsetof(R, call);
  cp::ConstructClientCall(call, 0);
  PlantU32(op + offsetof(R, extra), 0);
  ASSERT_TRUE(cn::BeginCall(call));
  ASSERT_TRUE(cn::BeginCall(op + offsetof(R, inner_call)));
  // The id is read while the operation exists, because the call lies inside the block that Delete
  // frees.
  const uint32_t id = ReadU32(call + 48);
  // Shows that the lookup finds the call beforehand; without this, the zero expected after the
  // deletion would prove nothing.
  ASSERT_EQ(se::LookUpPendingCall(table_, id), call);
  Delete(op);
  // The pending entries went with the operation: a late reply finds nothing.
  EXPECT_EQ(se::LookUpPendingCall(table_, id), 0u);
  EXPECT_EQ(LiveBlocks(), before_);
}

TEST_F(OnlineClientOperationsTest, ReleasingTheTaskResourcesCancelsAnInnerCallInProgress) {
  using R = ch::ResultHolderOperationFields;
  constexpr uint32_t kCallState = 12;  // a call context's state word
  // Only the base part, the holders, the inner call and the extra word are set up, and no class
  // word is planted. The operation therefore cannot go through Delete and is taken apart by hand
  // at the end.
  const uint32_t op = cr::FrameworkNew(sizeof(R), 0, 0);
  cr::TimedOperationInit(op, 0);
  for (uint32_t i = 0; i < 3; ++i)
    pt::ConstructOwningPointer(op + offsetof(R, holders) + 8 * i, 0);
  const uint32_t inner = op + offsetof(R, inner_call);
  cn::ConstructCallContext(inner);
  PlantU32(op + offsetof(R, extra), 0);
  ASSERT_TRUE(cn::BeginCall(inner));
  ASSERT_EQ(ReadU32(inner + kCallState), 1u);  // in progress
  ch::ReleaseTaskResources(op);                 // before the operation runs again
  EXPECT_EQ(ReadU32(inner + kCallState), 4u);   // cancelled
  ch::ReleaseTaskResources(op);                 // an ended call stays as it is
  EXPECT_EQ(ReadU32(inner + kCallState), 4u);
  // Releasing the resources ends the inner call but leaves its context constructed, so the context
  // is destroyed before the block around it is freed.
  cn::DestroyCallContext(inner);
  cr::FrameworkDelete(op);
  EXPECT_EQ(LiveBlocks(), before_);
}

TEST_F(OnlineClientOperationsTest, PayloadAndBufferOperationsReleaseTheirBuffersAndCalls) {
  using N = ch::NamedPayloadOperationFields;
  using P = ch::PayloadOperationFields;
  using B = ch::BufferCallOperationFields;
  const uint32_t named = NewOperation(sizeof(N), ch::NamedPayloadOperationTable());
  cn::ConstructCallContext(named + offsetof(N, inner_call));
  cr::ByteArrayInit(named + offsetof(N, payload));
  st::StringInitEmpty(named + offsetof(N, name));
  PlantU32(named + offsetof(N, text_copy), TextCopy());
  cp::ConstructClientCall(named + offsetof(N, call), 0);
  tavo::online::shared_objects::PooledBufferCreate(named + offsetof(N, buffer), 1024);
  const uint32_t plain = NewOperation(sizeof(P), ch::PayloadOperationTable());
  cn::ConstructCallContext(plain + offsetof(P, inner_call));
  cr::ByteArrayInit(plain + offsetof(P, payload));
  // Null here, while the named operation above holds a real copy, so both forms are torn down.
  PlantU32(plain + offsetof(P, text_copy), 0);
  cp::ConstructClientCall(plain + offsetof(P, call), 0);
  tavo::online::shared_objects::PooledBufferCreate(plain + offsetof(P, buffer), 2048);
  const uint32_t buffer = NewOperation(sizeof(B), ch::BufferCallOperationTable());
  cp::ConstructClientCall(buffer + offsetof(B, call), 0);
  tavo::online::shared_objects::PooledBufferCreate(buffer + offsetof(B, buffer), 1024);
  // All three exist together before the first is deleted, and one count covers them; a mismatch
  // does not tell which operation kept a block.
  for (uint32_t op : {named, plain, buffer})
    Delete(op);
  EXPECT_EQ(LiveBlocks(), before_);
}

TEST_F(OnlineClientOperationsTest, AHandleOperationWithoutAHandleFreesItsBlockAndName) {
  using H = ch::HandleOperationFields;
  const uint32_t op = NewOperation(sizeof(H), ch::HandleOperationTable());
  st::StringInitEmpty(op + offsetof(H, name));
  PlantU32(op + offsetof(H, handle), ch::kNoSystemHandle);
  PlantU32(op + offsetof(H, data_block), cr::FrameworkNew(64, 0, 0));
  // Called directly instead of through slot 0, which leaves the operation's memory in place so
  // that the cleared fields can be read; the block is then freed separately.
  ch::DestroyHandleOperation(op);
  EXPECT_EQ(ReadU32(op + offsetof(H, data_block)), 0u);
  EXPECT_EQ(ReadU32(op + offsetof(H, handle)), ch::kNoSystemHandle);
  cr::FrameworkDelete(op);
  EXPECT_EQ(LiveBlocks(), before_);
}

TEST_F(OnlineClientOperationsTest, TheFirstResultIsTakenFromItsSource) {
  using R = ch::QuadCallOperationFields;
  constexpr uint32_t kSource = 0x82682000;
  // Only the first holder and the class word are prepared, which is all that taking a result needs
  // here; the block is later freed without a teardown.
  const uint32_t op = cr::FrameworkNew(sizeof(R), 0, 0);
  const uint32_t first = op + offsetof(R, holders);
  pt::ConstructOwningPointer(first, Object(1));
  pt::ConstructOwningPointer(kSource, Object(2));
  // Remembered before the call, since the source is empty once its object has moved.
  const uint32_t taken = pt::OwnedObject(kSource);
  // Through the class's slot 10, as the entry points call it.
  PlantU32(op, ch::QuadCallOperationTable());
  // A slot is 4 bytes wide, so slot 10 is read at +40 from the start of the class table.
  vdk::guest::Call<void(uint32_t, uint32_t)>(ReadU32(ReadU32(op) + 4 * ch::kTakeFirstResultSlot),
                                             op, kSource);
  EXPECT_EQ(pt::OwnedObject(first), taken);
  EXPECT_EQ(pt::OwnedObject(kSource), 0u);
  // The object held before (1) is deleted as it is replaced, while the moved one (2) changes owner
  // without being deleted.
  EXPECT_EQ(deleted_, std::vector<uint32_t>{1});
  ch::TakeFirstResult(op, first);  // from itself: kept
  EXPECT_EQ(pt::OwnedObject(first), taken);
  ch::TakeFirstResult(op, kSource);  // from an empty source: the old object goes
  EXPECT_EQ(pt::OwnedObject(first), 0u);
  EXPECT_EQ(deleted_, (std::vector<uint32_t>{1, 2}));
  cr::FrameworkDelete(op);
}

TEST_F(OnlineClientOperationsTest, FinishingAResultHolderOperationReleasesAndCallsBack) {
  using R = ch::ResultHolderOperationFields;
  uint32_t called = 0;
  RegisterDouble<void(uint32_t, uint32_t)>(kCallback, [&](uint32_t op, uint32_t) { called = op; });
  const uint32_t op = cr::FrameworkNew(sizeof(R), 0, 0);
  cr::TimedOperationInit(op, 0);
  // The callback word at +16 is planted after the base init, so the init cannot overwrite it.
  PlantU32(op + 16, kCallback);
  // The first two holders own objects tagged 0 and 1 and the third is null, matching the two that
  // the release step empties.
  for (uint32_t i = 0; i < 3; ++i)
    pt::ConstructOwningPointer(op + offsetof(R, holders) + 8 * i, i < 2 ? Object(i) : 0);
  cn::ConstructCallContext(op + offsetof(R, inner_call));
  PlantU32(op + offsetof(R, extra), 0);
  ch::FinishResultHolderOperation(op);
  // The variable starts at 0, so equality shows both that the callback ran and that it was given
  // this operation.
  EXPECT_EQ(called, op);
  EXPECT_EQ(ReadU32(op + 28), 5u);
  EXPECT_EQ(deleted_, (std::vector<uint32_t>{0, 1}));
  cn::DestroyCallContext(op + offsetof(R, inner_call));
  cr::FrameworkDelete(op);
}

TEST_F(OnlineClientOperationsTest, AnEndpointOperationIsReadyOnlyWithItsThreeReferences) {
  using E = ch::EndpointOperationFields;
  constexpr uint32_t kOp = 0x82683000;
  // Bit i of the mask decides whether reference i is set, so all eight combinations are tried.
  // Mask 5, for example, sets references 0 and 2 but not 1, and expects 1; only mask 7 expects 3.
  for (uint32_t mask = 0; mask < 8; ++mask) {
    for (uint32_t i = 0; i < 3; ++i)
      PlantU32(kOp + offsetof(E, references) + 4 * i, (mask >> i & 1) != 0 ? 0x82684000 + i : 0);
    // A value that is neither expected result, so a readiness word left unwritten, or left from
    // the previous mask, cannot pass.
    PlantU32(kOp + offsetof(E, readiness), 0xFFFF);
    ch::UpdateEndpointReadiness(kOp);
    EXPECT_EQ(ReadU32(kOp + offsetof(E, readiness)), mask == 7 ? 3u : 1u) << mask;
  }
}

}  // namespace
