// Object list procedures and node-placement request procedures run from
// assembled nodes through the image's procedure table.
//   Placement queue: count (16-bit) 0x82B3C744, 20 requests of 36 bytes from
//   0x82B3C748: +0 target node, kind 0: +4 node, +8 point, +12 offset; kind 1:
//   +4 A, +16 B, +28 mode (16-bit), +30 flag; kind 2: +4 node, +8 255; +32
//   kind. Pending target 0x82B3CB30. A game object's +4 is its state record,
//   whose +12 is the object's handle.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "script_builtins_call_fixture.h"

namespace {

using tavo::test::script::ArgNode;
using tavo::test::script::BuiltinCallTest;
using tavo::test::script::FloatArg;
using tavo::test::script::IntArg;
using tavo::test::script::kOwner;
using tavo::test::script::kTypeCallFunction;
using tavo::test::script::ObjectArg;
using tavo::test::script::VectorArg;
using Calls = std::vector<std::vector<uint32_t>>;

constexpr uint32_t kQueryProcedures = 0x8223BF98;
constexpr uint32_t kSetProcedures = 0x8223C0F8;
constexpr uint32_t kFillA = 0x82265D50;
constexpr uint32_t kFillB = 0x82265DD8;
constexpr uint32_t kFillC = 0x82265E68;
constexpr uint32_t kUnite = 0x82265A48;
constexpr uint32_t kIntersect = 0x82265B40;
constexpr uint32_t kSubtract = 0x82265BE0;
constexpr uint32_t kMerge = 0x82265C98;

constexpr uint32_t kAttach = 0x8223CE30;
constexpr uint32_t kAim = 0x8223CF30;
constexpr uint32_t kSnap = 0x8223D038;
constexpr uint32_t kQueueCount = 0x82B3C744;
constexpr uint32_t kQueue = 0x82B3C748;
constexpr uint32_t kPendingTarget = 0x82B3CB30;

// The doubles only log these addresses and never read through them. They must differ, so that
// swapped lists show up in a row.
constexpr uint32_t kList = 0x82970000, kListA = 0x82970100, kListB = 0x82970200;
// Index under which the evaluation counter is planted; the next index, 6, holds the function that
// queues a request.
constexpr uint32_t kCounterIndex = 5;

// Rows tagged 1 to 3 come from the fill routines, and those tagged 40 to 43 from the set
// operations, whose tags equal the procedure index. As all share one list, order and missing calls
// are checked too.
class ObjectListTest : public BuiltinCallTest {
protected:
  void SetUp() override {
    BuiltinCallTest::SetUp();
    // The last two words are the mode and the selector; the double at kFillB adds a second
    // selector after them.
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t)>(
        kFillA, [this](uint32_t l, uint32_t o, uint32_t m, uint32_t s) {
          Log({1, l, o, m, s});
        });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        kFillB,
        [this](uint32_t l, uint32_t o, uint32_t m, uint32_t s, uint32_t t) {
          Log({2, l, o, m, s, t});
        });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t)>(
        kFillC, [this](uint32_t l, uint32_t o, uint32_t a, uint32_t b) {
          Log({3, l, o, a, b});
        });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        kUnite, [this](uint32_t d, uint32_t a, uint32_t b) {
          Log({40, d, a, b});
        });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        kIntersect, [this](uint32_t d, uint32_t a, uint32_t b) {
          Log({41, d, a, b});
        });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        kSubtract, [this](uint32_t d, uint32_t a, uint32_t b) {
          Log({42, d, a, b});
        });
    RegisterDouble<void(uint32_t, uint32_t)>(kMerge,
                                             [this](uint32_t d, uint32_t a) {
                                               Log({43, d, a});
                                             });
  }
  void Log(std::vector<uint32_t> call) { calls_.push_back(std::move(call)); }
  // The handlers receive a list as a pointer value holding its address, not as an object.
  static ArgNode ListArg(uint32_t list) {
    return {tavo::test::script::kTypePointer, list};
  }
  Calls calls_;
};

TEST_F(ObjectListTest, QueriesPassTheirModesAndSixteenBitSelectors) {
  const ArgNode l = ListArg(kList);
  // Only the low 16 bits of the selector count, and they are sign-extended: 65537 is 0x10001 and
  // becomes 1, while -1 stays 0xFFFFFFFF.
  EXPECT_EQ(CallProcedure(20, kQueryProcedures, {l, IntArg(65537)}),
            AfterArgs(2));
  EXPECT_EQ(CallProcedure(21, kQueryProcedures, {l, IntArg(-1)}), AfterArgs(2));
  // Indexes 22 and 23 take no second selector, so the handler supplies 0 for it.
  EXPECT_EQ(CallProcedure(22, kQueryProcedures, {l, IntArg(3)}), AfterArgs(2));
  EXPECT_EQ(CallProcedure(23, kQueryProcedures, {l, IntArg(4)}), AfterArgs(2));
  // The second selector is zero-extended, unlike the first: -1 arrives as 65535.
  EXPECT_EQ(CallProcedure(24, kQueryProcedures, {l, IntArg(5), IntArg(-1)}),
            AfterArgs(3));
  // Both rules in one call: 0x18000 keeps 0x8000, which sign-extends to 0xFFFF8000, and 0x10002
  // becomes 2.
  EXPECT_EQ(CallProcedure(25, kQueryProcedures,
                          {l, IntArg(0x18000), IntArg(0x10002)}),
            AfterArgs(3));
  // Index 26 passes both words whole; cutting them to 16 bits would turn 0x12345678 into 0x5678.
  EXPECT_EQ(
      CallProcedure(26, kQueryProcedures, {l, IntArg(0x12345678), IntArg(-2)}),
      AfterArgs(3));
  // Index 27 evaluates three arguments but fills nothing, so it has no row below.
  EXPECT_EQ(CallProcedure(27, kQueryProcedures, {l, IntArg(1), IntArg(2)}),
            AfterArgs(3));
  EXPECT_EQ(calls_, (Calls{{1, kList, kOwner, 0, 1},
                           {1, kList, kOwner, 1, 0xFFFFFFFF},
                           {2, kList, kOwner, 0, 3, 0},
                           {2, kList, kOwner, 1, 4, 0},
                           {2, kList, kOwner, 0, 5, 65535},
                           {2, kList, kOwner, 1, 0xFFFF8000, 2},
                           {3, kList, kOwner, 0x12345678, 0xFFFFFFFE}}));
}

// The destination comes first, then the operands as written. The order matters most for
// subtraction, where swapping the operands changes the result.
TEST_F(ObjectListTest, SetOperationsTakeTheirListsInOrder) {
  const ArgNode d = ListArg(kList), a = ListArg(kListA), b = ListArg(kListB);
  EXPECT_EQ(CallProcedure(40, kSetProcedures, {d, a, b}), AfterArgs(3));
  EXPECT_EQ(CallProcedure(41, kSetProcedures, {d, a, b}), AfterArgs(3));
  EXPECT_EQ(CallProcedure(42, kSetProcedures, {d, a, b}), AfterArgs(3));
  // Index 43 takes a destination and one source, so it must stop after two arguments. Index 44
  // consumes three and calls nothing.
  EXPECT_EQ(CallProcedure(43, kSetProcedures, {d, a}), AfterArgs(2));
  EXPECT_EQ(CallProcedure(44, kSetProcedures, {d, a, b}), AfterArgs(3));
  EXPECT_EQ(calls_, (Calls{{40, kList, kListA, kListB},
                           {41, kList, kListA, kListB},
                           {42, kList, kListA, kListB},
                           {43, kList, kListA}}));
}

// ---- Node placement requests
// -------------------------------------------------------------------

class PlacementRequestTest : public BuiltinCallTest {
protected:
  static constexpr uint32_t kGame = 0x82960000;
  static constexpr uint32_t kHandle = 0x8296A000;

  void SetUp() override {
    BuiltinCallTest::SetUp();
    // With the count, all 20 slots and the pending target cleared, the first request goes to slot
    // 0 and its target falls back to the owner.
    PlantU16(kQueueCount, 0);
    PlantBytes(kQueue, std::vector<uint8_t>(36 * 20, 0));
    PlantU32(kPendingTarget, 0);
    PlantGame(kGame, kHandle);
    // Each evaluation of this function as an argument raises counted_. It returns the node it was
    // given as first, so it consumes no arguments of its own.
    PlantFunction(kCounterIndex,
                  [this](uint32_t, uint32_t first, uint32_t result) {
                    ++counted_;
                    PlantValue(result, 0, 6);
                    return first;
                  });
  }
  // The state record is placed 0x100 bytes after the object, so objects planted in one test must
  // lie further apart than that record reaches.
  void PlantGame(uint32_t game, uint32_t handle) {
    PlantU32(game + 4, game + 0x100);
    PlantU32(game + 0x100 + 12, handle);
    PlantU32(handle + 4, game);  // the handle names its object again
    LiveObject(handle, game);
  }
  // Valid for n from 0 to 19. Request(1) is 0x82B3C76C, and Request(19) + 36 is the first byte
  // after the queue.
  static constexpr uint32_t Request(uint32_t n) { return kQueue + 36 * n; }
  int counted_ = 0;
};

TEST_F(PlacementRequestTest, AttachStoresTheRequest) {
  const uint32_t offset = PlantVector(kConstants, 1.0f, 2.0f, 3.0f);
  // The point is stored as a byte, so 256 + 7 ends up as 7.
  EXPECT_EQ(
      CallProcedure(500, kAttach,
                    {ObjectArg(kGame), IntArg(256 + 7), VectorArg(offset)}),
      AfterArgs(3));
  EXPECT_EQ(ReadU16(kQueueCount), 1u);
  EXPECT_EQ(ReadU32(Request(0)), kOwner);
  // The request keeps the object's handle, not the address of the object that was passed.
  EXPECT_EQ(ReadU32(Request(0) + 4), kHandle);
  EXPECT_EQ(ReadU8(Request(0) + 8), 7u);
  EXPECT_EQ(ReadFloat(Request(0) + 12), 1.0f);
  EXPECT_EQ(ReadFloat(Request(0) + 16), 2.0f);
  EXPECT_EQ(ReadFloat(Request(0) + 20), 3.0f);
  EXPECT_EQ(ReadU8(Request(0) + 32), 0u);
}

TEST_F(PlacementRequestTest, AttachDropsPoint255AndTheTargetItself) {
  const uint32_t offset = PlantVector(kConstants, 1.0f, 2.0f, 3.0f);
  // The arguments are still consumed when a request is dropped, so the script goes on at the right
  // node.
  EXPECT_EQ(CallProcedure(500, kAttach,
                          {ObjectArg(kGame), IntArg(255), VectorArg(offset)}),
            AfterArgs(3));
  // 511 is 0x1FF, whose low byte is 255: the check applies to the byte that would be stored, not
  // to the full integer.
  EXPECT_EQ(CallProcedure(500, kAttach,
                          {ObjectArg(kGame), IntArg(511), VectorArg(offset)}),
            AfterArgs(3));
  // Since no target is pending, the target is the owner, and this request would attach the owner
  // to itself.
  PlantGame(0x82962000, kOwner); // an object whose handle is the owner
  EXPECT_EQ(
      CallProcedure(500, kAttach,
                    {ObjectArg(0x82962000), IntArg(1), VectorArg(offset)}),
      AfterArgs(3));
  EXPECT_EQ(ReadU16(kQueueCount), 0u);
}

TEST_F(PlacementRequestTest, AimAndSnapStoreTheirKinds) {
  const uint32_t a = PlantVector(kConstants, 1.0f, 0.0f, 0.0f);
  const uint32_t b = PlantVector(kConstants + 16, 0.0f, 0.0f, -1.0f);
  // The arguments come as flag, A, B, mode but are stored as A, B, mode, flag. The mode keeps 16
  // bits, so 65541 (0x10005) becomes 5.
  EXPECT_EQ(
      CallProcedure(501, kAim,
                    {IntArg(0x101), VectorArg(a), VectorArg(b), IntArg(65541)}),
      AfterArgs(4));
  EXPECT_EQ(CallProcedure(502, kSnap, {ObjectArg(kGame)}), AfterArgs(1));
  EXPECT_EQ(ReadU16(kQueueCount), 2u);
  EXPECT_EQ(ReadU8(Request(0) + 30), 1u);
  EXPECT_EQ(ReadFloat(Request(0) + 4), 1.0f);
  // B starts at +16, so +24 is its third component, the only nonzero one.
  EXPECT_EQ(ReadFloat(Request(0) + 24), -1.0f);
  EXPECT_EQ(ReadU16(Request(0) + 28), 5u);
  EXPECT_EQ(ReadU8(Request(0) + 32), 1u);
  EXPECT_EQ(ReadU32(Request(1)), kOwner);
  EXPECT_EQ(ReadU32(Request(1) + 4), kHandle);
  // Snap writes 255 as the point itself, the same value that attach refuses as an argument.
  EXPECT_EQ(ReadU8(Request(1) + 8), 255u);
  EXPECT_EQ(ReadU8(Request(1) + 32), 2u);
}

TEST_F(PlacementRequestTest, APendingTargetIsTakenWhenTheFlagAllows) {
  PlantU32(kPendingTarget, 0x82977000);
  // The last argument is the flag. With 1 the request takes the pending target in place of the
  // owner and clears it, so it serves one request only.
  EXPECT_EQ(CallProcedure(502, kSnap, {ObjectArg(kGame)}, 1), AfterArgs(1));
  EXPECT_EQ(ReadU32(Request(0)), 0x82977000u);
  EXPECT_EQ(ReadU32(kPendingTarget), 0u);
  // The call above cleared the pending target, so it has to be planted again to show that flag 0
  // leaves it alone.
  PlantU32(kPendingTarget, 0x82977000);
  EXPECT_EQ(CallProcedure(503, kSnap, {ObjectArg(kGame)}, 0), AfterArgs(1));
  EXPECT_EQ(ReadU32(Request(1)), kOwner);
  EXPECT_EQ(ReadU32(kPendingTarget), 0x82977000u);
}

TEST_F(PlacementRequestTest, AnArgumentThatQueuesARequestLeavesTheCountAtTheSlotPlusOne) {
  // The flag argument is a call that queues a request of its own (slot 0, count 1); the request
  // opened before it also writes slot 0 and the count stays 1, so the drain never reaches slot 1.
  PlantFunction(kCounterIndex + 1, [this](uint32_t, uint32_t first, uint32_t result) {
    // Only the count is raised here and slot 0 is left untouched, so the contents checked below
    // can come only from the aim request.
    PlantU16(kQueueCount, 1);
    PlantValue(result, 1, 6);
    return first;
  });
  const uint32_t a = PlantVector(kConstants, 1.0f, 0.0f, 0.0f);
  const ArgNode queuing{kTypeCallFunction, kCounterIndex + 1};
  // The slot is chosen while the count is still 0, before the flag argument runs. Afterwards the
  // count is set to slot + 1, which is 1; adding one to the current count would give 2.
  EXPECT_EQ(CallProcedure(501, kAim, {queuing, VectorArg(a), VectorArg(a), IntArg(2)}),
            AfterArgs(4));
  EXPECT_EQ(ReadU16(kQueueCount), 1u);
  EXPECT_EQ(ReadU32(Request(0)), kOwner);
  EXPECT_EQ(ReadU8(Request(0) + 32), 1u);
}

TEST_F(PlacementRequestTest, AFullQueueEvaluatesNoArgument) {
  // 20 is the capacity, so no slot is free for any of the three procedures.
  PlantU16(kQueueCount, 20);
  const ArgNode counting{kTypeCallFunction, kCounterIndex};
  // The arguments are skipped without being evaluated, yet the returned node must still be the one
  // after all of them.
  EXPECT_EQ(CallProcedure(500, kAttach, {counting, counting, counting}),
            AfterArgs(3));
  EXPECT_EQ(CallProcedure(501, kAim, {counting, counting, counting, counting}),
            AfterArgs(4));
  EXPECT_EQ(CallProcedure(502, kSnap, {counting}), AfterArgs(1));
  // Evaluating every argument of the three calls would have made this 8.
  EXPECT_EQ(counted_, 0);
  EXPECT_EQ(ReadU16(kQueueCount), 20u);
  // This is the word at 0x82B3CA18, where the target of a request in slot 20 would be written.
  EXPECT_EQ(ReadU32(Request(19) + 36), 0u); // nothing written past the queue
}

} // namespace
