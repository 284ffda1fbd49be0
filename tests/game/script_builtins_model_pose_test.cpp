// Model point, value slot, collision element and pose channel procedures run
// from assembled nodes through the image's procedure table, with doubles for
// the object layer, the collision code and the animation code.
//   Owner +4: the game object; game object +0: its model record, whose +16 is
//   the owner's pose buffer; game object +4: its state record, whose +12 is the
//   object's handle. Collision element +12: the address of its 16-bit type (7 a
//   vertex, 8 a segment).

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

#include "script_builtins_call_fixture.h"

namespace {

using tavo::test::script::ArgNode;
using tavo::test::script::BuiltinCallTest;
using tavo::test::script::FloatArg;
using tavo::test::script::IntArg;
using tavo::test::script::kObject;
using tavo::test::script::kOwner;
using tavo::test::script::ObjectArg;
using tavo::test::script::TextArg;
using tavo::test::script::VectorArg;
using Calls = std::vector<std::vector<uint32_t>>;

// These addresses name the procedures under test. CallProcedure takes a script index first and the
// procedure address second, and one procedure answers for several indexes: kOwnPose is run here
// with 108 to 111. The value it returns is compared with AfterArgs(n), which shows how many
// argument nodes were consumed, so a procedure that does nothing must still step over the right
// number.
constexpr uint32_t kModelPoints = 0x8223C218;
constexpr uint32_t kValueSlots = 0x8223C730;
constexpr uint32_t kCollisionElements = 0x8223D5D8;
constexpr uint32_t kEmptyCollision = 0x8223D538;
constexpr uint32_t kOwnPose = 0x82244E88;
constexpr uint32_t kPoseMap = 0x82244F50;

// Routines the procedures call. RegisterDouble puts a lambda at the address, so a test sees the
// exact arguments and supplies the results itself.
constexpr uint32_t kSetPartShown = 0x82131228;
constexpr uint32_t kSetSlotFloat = 0x82125208;
constexpr uint32_t kSetSlotWord = 0x82125260;
constexpr uint32_t kSetSlotVector = 0x821252D8;
constexpr uint32_t kGetListItemValue = 0x8212C3F8;
constexpr uint32_t kGetPartIndexPair = 0x8228A078;
constexpr uint32_t kGetVertex = 0x8228ACC8;
constexpr uint32_t kSetVertex = 0x8228AC90;
constexpr uint32_t kSwapPoseChannels = 0x8213BB88;
constexpr uint32_t kGetRestElements = 0x8213BB68;
constexpr uint32_t kResetPoseToRest = 0x8213BB48;
constexpr uint32_t kGetChannelCount = 0x8213BAB0;
constexpr uint32_t kCopyPoseChannel = 0x8213BA48;
constexpr uint32_t kRefreshA = 0x82118C48;
constexpr uint32_t kRefreshB = 0x82238E08;
constexpr uint32_t kPlayTextAnimation = 0x8212AA90;

constexpr uint16_t kErrorUnservedIndex = 40;
constexpr uint16_t kErrorIndexOutOfRange = 93;

// Shared base for the tests below. The doubles append rows to one list, so comparing that list
// checks the arguments, the number of calls and their order together.
class ModelPoseTest : public BuiltinCallTest {
protected:
  // A row holds only 32-bit words. Floats go in as their bit patterns, which makes comparisons
  // exact, and signed values are cast, so -1 appears as 0xFFFFFFFF.
  void Log(std::vector<uint32_t> call) { calls_.push_back(std::move(call)); }
  Calls calls_;
};

// The owner's model (game object +0): +0x94 its point array, +0x98 its number of points.
constexpr uint32_t kModel = 0x82960100;
// The tests plant this address in the model but no points behind it; the number of points at +0x98
// is what they vary the argument against.
constexpr uint32_t kPointArray = 0x82960200;

TEST_F(ModelPoseTest, ModelPointsAreShownAndHiddenOnTheTarget) {
  PlantU32(kObject, kModel);
  PlantU32(kModel + 0x94, kPointArray);
  // Four points make 0 to 3 the valid numbers; 3 is used below as the last one.
  PlantU32(kModel + 0x98, 4);
  RegisterDouble<void(uint32_t, uint16_t, uint8_t)>(
      kSetPartShown, [this](uint32_t node, uint16_t part, uint8_t shown) {
        Log({node, part, shown});
      });
  EXPECT_EQ(CallProcedure(118, kModelPoints, {IntArg(3)}), AfterArgs(1));
  // The argument is 0x1FFFF and only its low 16 bits count, giving 0xFFFF. That value stands for
  // all points, so it passes although the model has only four.
  EXPECT_EQ(CallProcedure(119, kModelPoints, {IntArg(0xFFFF + 0x10000)}),
            AfterArgs(1));
  // Index 120 consumes its argument but shows nothing and reports nothing, so the list below has
  // two rows for three calls.
  EXPECT_EQ(CallProcedure(120, kModelPoints, {IntArg(3)}), AfterArgs(1));
  EXPECT_EQ(calls_, (Calls{{kOwner, 3, 1}, {kOwner, 0xFFFF, 0}}));
  EXPECT_TRUE(errors().empty());
}

TEST_F(ModelPoseTest, APointPastTheModelsPointsIsReportedAndNotShown) {
  RegisterDouble<void(uint32_t, uint16_t, uint8_t)>(
      kSetPartShown, [this](uint32_t node, uint16_t part, uint8_t shown) {
        Log({node, part, shown});
      });
  PlantU32(kObject, kModel);
  PlantU32(kModel + 0x94, kPointArray);
  PlantU32(kModel + 0x98, 4);
  // With four points, 4 is the first number out of range.
  EXPECT_EQ(CallProcedure(118, kModelPoints, {IntArg(4)}), AfterArgs(1));
  // 0xFFFE is next to the all-points value but is an ordinary number, so it is tested against the
  // count and refused.
  EXPECT_EQ(CallProcedure(119, kModelPoints, {IntArg(0xFFFE)}), AfterArgs(1));
  // No model: no point to show, all points included.
  PlantU32(kObject, 0);
  EXPECT_EQ(CallProcedure(118, kModelPoints, {IntArg(0)}), AfterArgs(1));
  EXPECT_EQ(CallProcedure(119, kModelPoints, {IntArg(0xFFFF)}), AfterArgs(1));
  EXPECT_TRUE(calls_.empty());
  // Four calls leave three errors, because asking for all points of an absent model is passed over
  // quietly. The codes are equal, so the list fixes how many calls report, not which ones.
  EXPECT_EQ(errors(), (std::vector<uint16_t>(3, kErrorIndexOutOfRange)));
}

// The rows start with the script index, which tells the three setters apart. Slots reach them
// sign-extended from 16 bits: 0xFFFF arrives as -1 and 0x10001 as 1.
TEST_F(ModelPoseTest, ValueSlotsTakeSixteenBitSlotsAndRawValues) {
  RegisterDouble<void(uint32_t, int32_t, float)>(
      kSetSlotFloat, [this](uint32_t n, int32_t k, float f) {
        Log({192, n, static_cast<uint32_t>(k), std::bit_cast<uint32_t>(f)});
      });
  RegisterDouble<void(uint32_t, int32_t, uint32_t)>(
      kSetSlotWord, [this](uint32_t n, int32_t k, uint32_t w) {
        Log({193, n, static_cast<uint32_t>(k), w});
      });
  RegisterDouble<void(uint32_t, int32_t, uint32_t)>(
      kSetSlotVector, [this](uint32_t n, int32_t k, uint32_t v) {
        // The vector arrives as an address. Logging the three words found there, at the time of
        // the call, keeps the test independent of where the procedure holds the vector.
        Log({194, n, static_cast<uint32_t>(k), ReadU32(v), ReadU32(v + 4),
             ReadU32(v + 8)});
      });
  const uint32_t words = PlantVector(kConstants, 1.0f, 2.0f, 3.0f);
  EXPECT_EQ(CallProcedure(192, kValueSlots, {IntArg(1), IntArg(1)}),
            AfterArgs(2));
  // The mirror of the call before it: a float handed to the word setter keeps its bits, with no
  // conversion to the integer 2.
  EXPECT_EQ(CallProcedure(193, kValueSlots, {IntArg(0xFFFF), FloatArg(2.0f)}),
            AfterArgs(2));
  EXPECT_EQ(
      CallProcedure(194, kValueSlots, {IntArg(0x10001), VectorArg(words)}),
      AfterArgs(2));
  // Index 195 stops before its arguments, hence AfterArgs(0). This differs from index 120 of the
  // point procedure, which consumes its argument and then does nothing.
  EXPECT_EQ(CallProcedure(195, kValueSlots, {IntArg(1), IntArg(1)}),
            AfterArgs(0));
  EXPECT_EQ(
      calls_,
      (Calls{{192, kOwner, 1, 1}, // the integer 1 passes the float of bits 1
             {193, kOwner, 0xFFFFFFFF, std::bit_cast<uint32_t>(2.0f)},
             {194, kOwner, 1, std::bit_cast<uint32_t>(1.0f),
              std::bit_cast<uint32_t>(2.0f), std::bit_cast<uint32_t>(3.0f)}}));
}

// Builds one game object and one collision element that the list lookup returns whatever list and
// position are asked for. Tests pick the element's type through kTypeWord and replace element_ to
// imitate an empty list.
class CollisionElementTest : public ModelPoseTest {
protected:
  static constexpr uint32_t kGame = 0x82960000;
  static constexpr uint32_t kHandle = 0x8296A000;
  static constexpr uint32_t kElement = 0x82980000;
  static constexpr uint32_t kTypeWord = 0x82980100;

  void SetUp() override {
    ModelPoseTest::SetUp();
    PlantU32(kGame + 4, kGame + 0x100);
    PlantU32(kGame + 0x100 + 12, kHandle);
    // The links run both ways, object to state record to handle and handle back to object, because
    // the argument names the object while the lookup expects its handle.
    PlantU32(kHandle + 4, kGame);  // the handle names its object again
    LiveObject(kHandle, kGame);
    PlantU32(kElement + 12, kTypeWord);
    // The index pair double names vertices 0 and 3. The two between them hold 9s, so a segment
    // that took a neighbouring vertex would end at visibly different coordinates.
    vertices_ = {{0, 0, 0}, {9, 9, 9}, {9, 9, 9}, {1, 0, 0}};
    // Rows starting with 1 are list lookups. element_ is read when the call happens, so a test can
    // change it between two calls.
    RegisterDouble<uint32_t(uint32_t, uint16_t, uint32_t)>(
        kGetListItemValue,
        [this](uint32_t list, uint16_t position, uint32_t handle) {
          Log({1, list, position, handle});
          return element_;
        });
    // Rows starting with 2 are index pair requests. The results go out as 16-bit values through
    // the last two addresses, which the caller chooses and which are therefore not logged.
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        kGetPartIndexPair,
        [this](uint32_t, uint32_t part, uint32_t e, uint32_t a, uint32_t b) {
          Log({2, part, e});
          PlantU16(a, 0);
          PlantU16(b, 3);
        });
    // Reads are not logged, so the expected rows do not depend on how often a vertex is fetched.
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        kGetVertex, [this](uint32_t, uint32_t out, uint32_t v) {
          for (uint32_t i = 0; i < 3; ++i)
            PlantFloat(out + 4 * i, vertices_[v][i]);
        });
    // Rows starting with 3 are vertex writes. They are not stored back in vertices_, so a later
    // read still returns the starting shape.
    RegisterDouble<void(uint32_t, uint32_t, int16_t)>(
        kSetVertex, [this](uint32_t, uint32_t in, int16_t v) {
          Log({3, static_cast<uint32_t>(v),
               std::bit_cast<uint32_t>(ReadFloat(in)),
               std::bit_cast<uint32_t>(ReadFloat(in + 4)),
               std::bit_cast<uint32_t>(ReadFloat(in + 8))});
        });
    target_ = PlantVector(kConstants, 5.0f, 5.0f, 5.0f);
  }
  static uint32_t B(float f) { return std::bit_cast<uint32_t>(f); }
  uint32_t element_ = kElement;
  uint32_t target_ = 0;
  std::vector<std::vector<float>> vertices_;
};

// The first vertex goes to the target and the second keeps its offset. Vertex 0 moves from (0,0,0)
// to (5,5,5), so vertex 3 moves from (1,0,0) to (6,5,5). The script position 1 becomes position 0
// in the lookup, and index 337 selects list 0.
TEST_F(CollisionElementTest, ASegmentMovesWithItsFirstVertexOnThePosition) {
  PlantU16(kTypeWord, 8);
  EXPECT_EQ(CallProcedure(337, kCollisionElements,
                          {ObjectArg(kGame), IntArg(1), VectorArg(target_)}),
            AfterArgs(3));
  EXPECT_EQ(calls_, (Calls{{1, 0, 0, kHandle},
                           {2, 0, 0},
                           {3, 0, B(5), B(5), B(5)},
                           {3, 3, B(6), B(5), B(5)}}));
}

TEST_F(CollisionElementTest, AVertexIsPlacedAndOtherTypesAndEmptyListsStay) {
  // A vertex element needs no index pair, so the lookup is followed directly by one write. Index
  // 336 selects list 1, and script position 3 becomes 2.
  PlantU16(kTypeWord, 7);
  CallProcedure(336, kCollisionElements,
                {ObjectArg(kGame), IntArg(3), VectorArg(target_)});
  // Type 9 is neither vertex nor segment: the element is looked up in list 2 and then left alone.
  PlantU16(kTypeWord, 9);
  CallProcedure(338, kCollisionElements,
                {ObjectArg(kGame), IntArg(2), VectorArg(target_)});
  // A lookup that returns 0 also ends there, with no write and no error.
  element_ = 0;
  CallProcedure(338, kCollisionElements,
                {ObjectArg(kGame), IntArg(2), VectorArg(target_)});
  EXPECT_EQ(calls_, (Calls{{1, 1, 2, kHandle},
                           {3, 0, B(5), B(5), B(5)},
                           {1, 2, 1, kHandle},
                           {1, 2, 1, kHandle}}));
  EXPECT_TRUE(errors().empty());
}

// Three calls consume all their arguments and reach no double, but leave only two errors, so one
// of them is accepted as having nothing to do.
TEST_F(CollisionElementTest, UnservedIndexesEvaluateTheirArgumentsAndReport) {
  PlantU16(kTypeWord, 7);
  EXPECT_EQ(CallProcedure(335, kCollisionElements,
                          {ObjectArg(kGame), IntArg(1), VectorArg(target_)}),
            AfterArgs(3));
  EXPECT_EQ(CallProcedure(339, kEmptyCollision,
                          {ObjectArg(kGame), IntArg(1), VectorArg(target_)}),
            AfterArgs(3));
  EXPECT_EQ(CallProcedure(338, kEmptyCollision,
                          {ObjectArg(kGame), IntArg(1), VectorArg(target_)}),
            AfterArgs(3));
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(errors(),
            (std::vector<uint16_t>{kErrorUnservedIndex, kErrorUnservedIndex}));
}

// ---- Pose channels
// -------------------------------------------------------------------------------

class PoseChannelTest : public ModelPoseTest {
protected:
  // Hides the kModel declared for the point tests above; inside this fixture the name means this
  // record.
  static constexpr uint32_t kModel = 0x82981000;
  static constexpr uint32_t kOwnPoseBuffer = 0x82982000;
  static constexpr uint32_t kSource = 0x82983000;
  static constexpr uint32_t kMap = 0x82984000;

  void SetUp() override {
    ModelPoseTest::SetUp();
    PlantU32(kObject, kModel);
    PlantU32(kModel + 16, kOwnPoseBuffer);
    // The owner has four channels and the source three. The counts differ on purpose of the tests:
    // a limit taken from the wrong pose changes the result.
    PlantU16(kOwnPoseBuffer + 12, 4);
    PlantU16(kSource + 12, 3);
    // The pose the scripts name is a live pose record, as its maker adds it.
    tavo::engine::objects::AddLiveRecord(tavo::engine::objects::LiveKind::kPose, kSource, 16);
    // Pose 0 has no channels; without this case the double would read a count from address 12.
    RegisterDouble<uint16_t(uint32_t)>(kGetChannelCount, [this](uint32_t pose) {
      return pose == 0 ? uint16_t{0} : ReadU16(pose + 12);
    });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        kSwapPoseChannels, [this](uint32_t o, uint32_t a, uint32_t b) {
          Log({109, o, a, b});
        });
    // The word at +8 decides whether a pose has rest elements, so tests switch this by planting
    // zero or an address there.
    RegisterDouble<uint32_t(uint32_t)>(
        kGetRestElements, [this](uint32_t p) { return ReadU32(p + 8); });
    RegisterDouble<void(uint32_t)>(kResetPoseToRest, [this](uint32_t p) {
      Log({110, p});
    });
    // The two refreshes get rows 1 and 2, so their order after a reset can be checked.
    RegisterDouble<void(uint32_t)>(kRefreshA, [this](uint32_t o) {
      Log({1, o});
    });
    RegisterDouble<void(uint32_t)>(kRefreshB, [this](uint32_t o) {
      Log({2, o});
    });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t)>(
        kCopyPoseChannel,
        [this](uint32_t d, uint32_t s, uint32_t i, uint32_t k) {
          Log({112, d, s, i, k});
        });
  }
};

TEST_F(PoseChannelTest, SwapTestsTheChannelsAgainstTheOwnersPose) {
  EXPECT_EQ(CallProcedure(109, kOwnPose, {IntArg(1), IntArg(2)}), AfterArgs(2));
  // Channel 4 is the first beyond the owner's four. One bad channel of the two is enough to refuse
  // the swap, as is the -1 in the next call.
  EXPECT_EQ(CallProcedure(109, kOwnPose, {IntArg(1), IntArg(4)}), AfterArgs(2));
  EXPECT_EQ(CallProcedure(109, kOwnPose, {IntArg(-1), IntArg(0)}),
            AfterArgs(2));
  EXPECT_EQ(calls_, (Calls{{109, kOwner, 1, 2}}));
  EXPECT_EQ(errors(), (std::vector<uint16_t>{kErrorIndexOutOfRange,
                                             kErrorIndexOutOfRange}));
}

TEST_F(PoseChannelTest,
       ResetRefreshesOnlyWithRestElementsAndSetReplacesTheBuffer) {
  PlantU32(kSource + 8, 0);
  EXPECT_EQ(
      CallProcedure(110, kOwnPose, {IntArg(static_cast<int32_t>(kSource))}),
      AfterArgs(1));
  PlantU32(kSource + 8, 0x82985000);
  EXPECT_EQ(
      CallProcedure(110, kOwnPose, {IntArg(static_cast<int32_t>(kSource))}),
      AfterArgs(1));
  // Covers both resets above. The first, without rest elements, must add no row; the second resets
  // and then refreshes the owner, A before B.
  EXPECT_EQ(calls_, (Calls{{110, kSource}, {1, kOwner}, {2, kOwner}}));
  EXPECT_EQ(
      CallProcedure(111, kOwnPose, {IntArg(static_cast<int32_t>(kSource))}),
      AfterArgs(1));
  // The owner now holds the address of the source pose itself, not a copy of its channels.
  EXPECT_EQ(ReadU32(kModel + 16), kSource);
  // Index 108 consumes only the first of the two arguments supplied.
  EXPECT_EQ(CallProcedure(108, kOwnPose, {IntArg(1), IntArg(2)}), AfterArgs(1));
}

// A pose the script forged (no live pose record there): the reset, the buffer given to the owner
// and the channel copy each refuse it with script error 76; nothing is read or written through it.
TEST_F(PoseChannelTest, AForgedPoseIsRefused) {
  constexpr uint32_t kForged = 0x82986000;
  PlantU32(kForged + 8, 0x82985000);  // rest elements: a reset would write them
  PlantU16(kForged + 12, 3);
  const auto forged = IntArg(static_cast<int32_t>(kForged));
  EXPECT_EQ(CallProcedure(110, kOwnPose, {forged}), AfterArgs(1));
  EXPECT_EQ(CallProcedure(111, kOwnPose, {forged}), AfterArgs(1));
  EXPECT_EQ(ReadU32(kModel + 16), kOwnPoseBuffer);
  // The map selects channel 1, which a three-channel pose has, so the refusal can only come from
  // the pose.
  PlantString(kMap, "!!");
  EXPECT_EQ(CallProcedure(112, kPoseMap, {forged, TextArg(kMap)}), AfterArgs(2));
  // Other rows may appear, provided none is a reset and none carries the forged address.
  for (const auto& call : calls_) {
    EXPECT_NE(call.front(), 110u);
    EXPECT_EQ(std::find(call.begin(), call.end(), kForged), call.end());
  }
  EXPECT_EQ(errors(), (std::vector<uint16_t>{76, 76, 76}));
}

TEST_F(PoseChannelTest, ResettingPoseZeroDoesNothing) {
  // Replaces the fixture's double with one that logs and claims rest elements exist, so even
  // asking about pose 0 would leave a row.
  RegisterDouble<uint32_t(uint32_t)>(kGetRestElements, [this](uint32_t p) {
    Log({kGetRestElements, p});
    return 1u;
  });
  EXPECT_EQ(CallProcedure(110, kOwnPose, {IntArg(0)}), AfterArgs(1));
  EXPECT_TRUE(calls_.empty());
}

// A map character selects the source channel numbered by its code less 32: '!' is 33 and gives 1,
// '"' is 34 and gives 2. A selection beyond the source's three channels, or an own channel past
// the end of the map, falls back to channel 0.
TEST_F(PoseChannelTest,
       TheMapSelectsSourceChannelsAndEveryOwnChannelIsWritten) {
  struct Case {
    const char *map;
    std::vector<uint32_t> sources;
  };
  const Case cases[] = {
      {"!!", {1, 1, 0, 0}},
      {"", {0, 0, 0, 0}},
      {"~\"a",
       {0, 2, 0,
        0}}, // 126 selects 94 (none), '"' selects 2, 'a' selects 33 (none)
      {"!!!!!!", {1, 1, 1, 1}},
  };
  for (const Case &c : cases) {
    calls_.clear();
    PlantString(kMap, c.map);
    EXPECT_EQ(
        CallProcedure(112, kPoseMap,
                      {IntArg(static_cast<int32_t>(kSource)), TextArg(kMap)}),
        AfterArgs(2));
    Calls expected;
    // The loop runs over the owner's four channels, not the source's three or the length of the
    // map, so the two surplus characters of the last map are ignored.
    for (uint32_t i = 0; i < 4; ++i)
      expected.push_back({112, kOwnPoseBuffer, kSource, i, c.sources[i]});
    EXPECT_EQ(calls_, expected) << c.map;
  }
}

TEST_F(PoseChannelTest, TheTextAnimationStartsAtZeroOrLater) {
  RegisterDouble<void(uint32_t, uint32_t, uint32_t, int32_t, int32_t, float,
                      int32_t, int32_t)>(
      kPlayTextAnimation,
      [this](uint32_t result, uint32_t o, uint32_t t, int32_t start, int32_t n,
             float speed, int32_t seventh, int32_t eighth) {
        // The first parameter is an address for the result. Its value is the procedure's choice,
        // so it is only required to be nonzero.
        EXPECT_NE(result, 0u);
        Log({o, t, static_cast<uint32_t>(start), static_cast<uint32_t>(n),
             std::bit_cast<uint32_t>(speed), static_cast<uint32_t>(seventh),
             static_cast<uint32_t>(eighth)});
      });
  PlantString(kMap, "abc");
  EXPECT_EQ(CallProcedure(113, kPoseMap,
                          {TextArg(kMap), IntArg(2), IntArg(-3), IntArg(5)}),
            AfterArgs(4));
  // Index 114 consumes just the text and starts nothing, so one row is expected from the two
  // calls.
  EXPECT_EQ(CallProcedure(114, kPoseMap,
                          {TextArg(kMap), IntArg(2), IntArg(-3), IntArg(5)}),
            AfterArgs(1));
  // The integer 2 becomes the speed 2.0, the start -3 is raised to 0, and 5 passes unchanged. The
  // last two values, 0 and -1, come from the procedure and not from the script.
  EXPECT_EQ(calls_, (Calls{{kOwner, kMap, 0, 5, std::bit_cast<uint32_t>(2.0f),
                            0, 0xFFFFFFFF}}));
}

} // namespace
