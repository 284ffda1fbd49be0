// The sound-emitter component, the emitter list and the sound engine's emitter queries.
//   List header 0x82BD6D70: +0 first, +4 last, +8 count. Entry (20 bytes): +0 next, +4 previous,
//   +8 owning list, +0x0C s32 id, +0x10 owner GameObject.
//   GameObject: +4 descriptor (its +0x0C is the node), +8 motion link (+0 motion record), +0x24
//   sound-emitter component (+0 transform, +4 flag). Node: +4 owner, +0x24 global transform
//   (84 bytes: +0 kind, rows at +4, +0x14, +0x24, translation at +0x34).
//   Motion record: +0 mode, +0x3C velocity, +0x148 path record (+0xF8 displacement per frame).
//   Constants: query scale 0x8200933C, velocity factor 0x82005DA8; frame-time count 0x82C062D4.
//   Sound engine: ReleaseSoundEmitterId 0x82146B80. Errors: RaiseError 0x82296510.
#include <array>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/objects/objects_api.h"
#include "engine_scene_fixture.h"

namespace tavo::engine::objects {
namespace {

using scene::test::SceneTest;

// The tests build a one-object world by hand in guest memory and run the emitter routines against
// it, comparing return values and the words written. SetUp places an object through descriptor,
// node and global transform and gives it an emitter component, but leaves the emitter list empty,
// so a test that needs lookups calls PlantList first. A query then goes from id to list entry to
// owner object, and from there to position, velocity or axes. The integer queries give one
// component of the same vector times the planted scale of 2.
constexpr uint32_t kList = 0x82BD6D70;
constexpr uint32_t kEntries = 0x82A40000;  // 0x20 apart
constexpr uint32_t kObject = 0x82A41000;
constexpr uint32_t kDescriptor = 0x82A41100;
constexpr uint32_t kNode = 0x82A41200;
constexpr uint32_t kGlobal = 0x82A41300;
constexpr uint32_t kEmitter = 0x82A41400;
constexpr uint32_t kEmitterTransform = 0x82A41500;
constexpr uint32_t kLink = 0x82A41600;
constexpr uint32_t kMotion = 0x82A41700;
constexpr uint32_t kPath = 0x82A41900;
constexpr uint32_t kOut = 0x82A42000;
constexpr int32_t kId = 41;

// Holds the planted world and the two logs, released_ and raised_, that the doubles fill in call
// order. The tests change single words of this world to break one link of a lookup at a time.
class ObjectSoundEmitters : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    // With a scale of 2 the integer queries give results that differ from the plain components:
    // 1.5 becomes 3, where an unscaled conversion would give 1.
    PlantFloat(0x8200933C, 2.0f);
    // This factor and the frame-time count of 2 below turn displacement per frame into velocity:
    // 1.0 x 60 / 2 = 30.
    PlantFloat(0x82005DA8, 60.0f);
    PlantU32(0x82C062D4, 2);
    RegisterDouble<void(int32_t)>(0x82146B80, [this](int32_t id) { released_.push_back(id); });
    // Only the fourth argument, the error code, is kept. The double returns to its caller, so a
    // check goes on running after it has raised.
    RegisterDouble<void(uint16_t, uint8_t, uint32_t, uint16_t, uint32_t, uint32_t, uint32_t,
                        uint32_t)>(
        0x82296510, [this](uint16_t, uint8_t, uint32_t, uint16_t code, uint32_t, uint32_t, uint32_t,
                           uint32_t) { raised_.push_back(code); });
    RegisterDouble<void(uint32_t)>(0x82296400, [](uint32_t) {});
    // First, last and count are all zero for an empty list; the lookups must answer zero from this
    // state.
    PlantU32(kList, 0);
    PlantU32(kList + 4, 0);
    PlantU32(kList + 8, 0);
    // The object, placed: descriptor -> node -> global transform at (1.5, -3.25, 8).
    PlantU32(kObject + 4, kDescriptor);
    PlantU32(kDescriptor + 0x0C, kNode);
    PlantU32(kNode, 2);
    PlantU32(kNode + 4, kObject);
    PlantU32(kNode + 0x24, kGlobal);
    // The rows are a quarter turn about Z: X maps to (0, 1, 0) and Y to (-1, 0, 0). Being
    // different from the identity, they show up an axis query that forgets to apply the node's
    // rotation.
    PlantTransform(kGlobal, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {1.5f, -3.25f, 8.0f});
    PlantU32(kObject + 0x24, kEmitter);
    PlantU32(kEmitter, kEmitterTransform);
    // The flag is the byte at +4, the top byte of this big-endian word, so the flag query has to
    // answer 1.
    PlantU32(kEmitter + 4, 0x01000000u);
    PlantTransform(kEmitterTransform, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0});
  }
  // A rotation transform (kind 5) with the given rows and translation.
  void PlantTransform(uint32_t at, std::array<float, 3> x, std::array<float, 3> y,
                      std::array<float, 3> z, std::array<float, 3> t) {
    PlantU32(at, 5);
    // The pointers refer to the by-value parameters, so they hold only for the duration of this
    // call. Row 3 is the translation, which lands at +4 + 16 x 3 = +0x34.
    const std::array<float, 3>* rows[4] = {&x, &y, &z, &t};
    for (uint32_t r = 0; r < 4; ++r) {
      for (uint32_t c = 0; c < 3; ++c)
        PlantFloat(at + 4 + 16 * r + 4 * c, (*rows[r])[c]);
      // The fourth word of each row completes the 4 x 4 layout: 0 for the three axes, 1 for the
      // translation.
      PlantFloat(at + 4 + 16 * r + 12, r == 3 ? 1.0f : 0.0f);
    }
    for (uint32_t i = 0; i < 4; ++i)
      PlantFloat(at + 0x44 + 4 * i, 1.0f);
  }
  // Links entries with these ids and owners in order, as the registration does.
  void PlantList(const std::vector<std::pair<int32_t, uint32_t>>& entries) {
    // Each entry is first written as the last one, with next 0; the following pass patches its
    // next word. For two entries, the first ends with next = kEntries + 0x20 and the second with
    // previous = kEntries.
    uint32_t previous = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
      const uint32_t e = kEntries + 0x20 * static_cast<uint32_t>(i);
      PlantU32(e, 0);
      PlantU32(e + 4, previous);
      PlantU32(e + 8, kList);
      // Ids are signed, and the cast keeps their bits: -3 is stored as 0xFFFFFFFD.
      PlantU32(e + 0x0C, static_cast<uint32_t>(entries[i].first));
      PlantU32(e + 0x10, entries[i].second);
      if (previous != 0) PlantU32(previous, e);
      previous = e;
    }
    // An empty input gives first, last and count zero, because previous has then never left 0.
    PlantU32(kList, entries.empty() ? 0 : kEntries);
    PlantU32(kList + 4, previous);
    PlantU32(kList + 8, static_cast<uint32_t>(entries.size()));
  }
  // The marker lets a test tell "returned 0 and wrote nothing" from "returned 0 after writing
  // zeros".
  void FillOut() {
    for (uint32_t i = 0; i < 12; i += 4)
      PlantU32(kOut + i, 0xEEEEEEEEu);
  }
  bool OutUntouched() const {
    return ReadU32(kOut) == 0xEEEEEEEEu && ReadU32(kOut + 4) == 0xEEEEEEEEu &&
           ReadU32(kOut + 8) == 0xEEEEEEEEu;
  }
  std::vector<float> Out() const {
    return {ReadFloat(kOut), ReadFloat(kOut + 4), ReadFloat(kOut + 8)};
  }

  std::vector<int32_t> released_;
  std::vector<uint16_t> raised_;
};

// These are called by address in the empty-list test. Each takes an id and an output address.
constexpr uint32_t kVectorQueries[] = {0x8211E390, 0x8211E5B0, 0x8211E800, 0x8211EA50};
// By address, three of these follow each vector query. They take only the id and return the
// integer directly.
constexpr uint32_t kIntQueries[] = {0x8211E428, 0x8211E498, 0x8211E508, 0x8211E6B0,
                                    0x8211E720, 0x8211E790, 0x8211E900, 0x8211E970,
                                    0x8211E9E0, 0x8211EB50, 0x8211EBC0, 0x8211EC30};

TEST_F(ObjectSoundEmitters, AnEmptyListAnswersZeroEverywhere) {
  FillOut();
  for (uint32_t q : kVectorQueries) {
    SCOPED_TRACE(q);
    EXPECT_EQ((vdk::guest::Call<uint32_t(int32_t, uint32_t)>(q, kId, kOut)), 0u);
    EXPECT_TRUE(OutUntouched());
  }
  for (uint32_t q : kIntQueries) {
    SCOPED_TRACE(q);
    EXPECT_EQ((vdk::guest::Call<int32_t(int32_t)>(q, kId)), 0);
  }
  EXPECT_EQ(kEmitterQueryZero(kId), 0);
  EXPECT_EQ(kFindSoundEmitterOwner(kId), 0u);
  EXPECT_EQ(kGetFirstEmitterOwner(), 0u);
}

// Id -3 occurs twice, so the answer shows the search runs from the first entry on and stops at a
// match. It also shows that a negative id is an ordinary key; 8 is not listed and yields 0.
TEST_F(ObjectSoundEmitters, TheEntryNearestTheFirstWins) {
  PlantList({{7, 0x82A50000}, {-3, 0x82A50100}, {-3, 0x82A50200}});
  EXPECT_EQ(kFindSoundEmitterOwner(-3), 0x82A50100u);
  EXPECT_EQ(kFindSoundEmitterOwner(7), 0x82A50000u);
  EXPECT_EQ(kFindSoundEmitterOwner(8), 0u);
  EXPECT_EQ(kGetFirstEmitterOwner(), 0x82A50000u);
}

TEST_F(ObjectSoundEmitters, PositionAndItsScaledIntegers) {
  PlantList({{kId, kObject}});
  FillOut();
  EXPECT_EQ(kGetEmitterPosition(kId, VectorOut(kOut)), 1u);
  EXPECT_EQ(Out(), (std::vector<float>{1.5f, -3.25f, 8.0f}));
  EXPECT_EQ(kEmitterPositionXInt(kId), 3);
  EXPECT_EQ(kEmitterPositionYInt(kId), -6);  // -6.5 truncated toward zero
  EXPECT_EQ(kEmitterPositionZInt(kId), 16);
}

// Out-of-range products must clamp, not wrap: 3.0e9 exceeds 2147483647 and gives the maximum,
// -2.0e9 x 2 = -4.0e9 gives the minimum, and NaN gives the minimum as well.
TEST_F(ObjectSoundEmitters, ScaledIntegersSaturate) {
  PlantList({{kId, kObject}});
  PlantFloat(kGlobal + 0x34, 1.5e9f);  // 3.0e9 once scaled
  PlantFloat(kGlobal + 0x38, std::numeric_limits<float>::quiet_NaN());
  PlantFloat(kGlobal + 0x3C, -2.0e9f);
  EXPECT_EQ(kEmitterPositionXInt(kId), 2147483647);
  EXPECT_EQ(kEmitterPositionYInt(kId), -2147483647 - 1);
  EXPECT_EQ(kEmitterPositionZInt(kId), -2147483647 - 1);
}

// The chain is cut at the node first and then one step earlier at the descriptor. Both cuts must
// give 0 before the output is touched.
TEST_F(ObjectSoundEmitters, AnOwnerWithoutAPlacedNodeHasNoPosition) {
  PlantList({{kId, kObject}});
  PlantU32(kDescriptor + 0x0C, 0);
  FillOut();
  EXPECT_EQ(kGetEmitterPosition(kId, VectorOut(kOut)), 0u);
  EXPECT_TRUE(OutUntouched());
  PlantU32(kObject + 4, 0);  // no descriptor
  EXPECT_EQ(kGetEmitterPosition(kId, VectorOut(kOut)), 0u);
  EXPECT_EQ(kEmitterPositionXInt(kId), 0);
  EXPECT_TRUE(OutUntouched());
}

TEST_F(ObjectSoundEmitters, VelocityByMotionMode) {
  PlantList({{kId, kObject}});
  FillOut();
  EXPECT_EQ(kGetEmitterVelocity(kId, VectorOut(kOut)), 0u);  // no motion link
  PlantU32(kObject + 8, kLink);
  PlantU32(kLink, 0);
  EXPECT_EQ(kGetEmitterVelocity(kId, VectorOut(kOut)), 0u);  // no motion record
  EXPECT_TRUE(OutUntouched());
  PlantU32(kLink, kMotion);
  // A zero output address is refused with 0 even though the motion record is now present.
  EXPECT_EQ(kGetEmitterVelocity(kId, VectorOut(0)), 0u);  // no output

  PlantU32(kMotion, 3);  // a kept velocity
  PlantFloat(kMotion + 0x3C, 4.0f);
  PlantFloat(kMotion + 0x40, -5.0f);
  PlantFloat(kMotion + 0x44, 6.0f);
  EXPECT_EQ(kGetEmitterVelocity(kId, VectorOut(kOut)), 1u);
  EXPECT_EQ(Out(), (std::vector<float>{4.0f, -5.0f, 6.0f}));
  EXPECT_EQ(kEmitterVelocityYInt(kId), -10);

  // The values at +0x3C are left as they were, so a result of (30, 60, 15) can only come from the
  // path record. The mode word picks the source.
  PlantU32(kMotion, 0);  // along a path: displacement x 60 / 2
  PlantU32(kMotion + 0x148, kPath);
  PlantFloat(kPath + 0xF8, 1.0f);
  PlantFloat(kPath + 0xFC, 2.0f);
  PlantFloat(kPath + 0x100, 0.5f);
  EXPECT_EQ(kGetEmitterVelocity(kId, VectorOut(kOut)), 1u);
  EXPECT_EQ(Out(), (std::vector<float>{30.0f, 60.0f, 15.0f}));
  EXPECT_EQ(kEmitterVelocityXInt(kId), 60);
  EXPECT_EQ(kEmitterVelocityZInt(kId), 30);
}

TEST_F(ObjectSoundEmitters, AxesTurnTheEmittersOwnAxesIntoTheWorld) {
  PlantList({{kId, kObject}});
  // Emitter X = (0, 0, 1): the node's Z row; emitter Y = (1, 0, 0): the node's X row (0, 1, 0).
  EXPECT_EQ(kGetEmitterXAxis(kId, VectorOut(kOut)), 1u);
  EXPECT_EQ(Out(), (std::vector<float>{0.0f, 0.0f, 1.0f}));
  EXPECT_EQ(kGetEmitterYAxis(kId, VectorOut(kOut)), 1u);
  EXPECT_EQ(Out(), (std::vector<float>{0.0f, 1.0f, 0.0f}));
  // The world axis component 1.0 is scaled like positions are, giving 2.
  EXPECT_EQ(kEmitterXAxisZInt(kId), 2);
  EXPECT_EQ(kEmitterXAxisXInt(kId), 0);
  EXPECT_EQ(kEmitterYAxisYInt(kId), 2);
  EXPECT_EQ(kEmitterYAxisXInt(kId), 0);
  EXPECT_EQ(kEmitterYAxisZInt(kId), 0);

  // A mixed emitter axis (0.5, 0.25, 2): 0.5 X + 0.25 Y + 2 Z = (-0.25, 0.5, 2).
  PlantTransform(kEmitterTransform, {0.5f, 0.25f, 2.0f}, {0.5f, 0.25f, 2.0f}, {0, 0, 1}, {0, 0, 0});
  EXPECT_EQ(kGetEmitterXAxis(kId, VectorOut(kOut)), 1u);
  EXPECT_EQ(Out(), (std::vector<float>{-0.25f, 0.5f, 2.0f}));
  // The Y component of the mixed axis is 0.5, and 0.5 x 2 = 1.
  EXPECT_EQ(kEmitterXAxisYInt(kId), 1);

  FillOut();
  PlantU32(kObject + 0x24, 0);  // no emitter component
  EXPECT_EQ(kGetEmitterXAxis(kId, VectorOut(kOut)), 0u);
  EXPECT_EQ(kGetEmitterYAxis(kId, VectorOut(kOut)), 0u);
  EXPECT_TRUE(OutUntouched());
  EXPECT_EQ(kGetEmitterYAxis(kId, VectorOut(0)), 0u);
}

// All three entries share one owner, so the released ids alone show the order. Each entry's own
// next, previous and list words must be cleared too, not just the header.
TEST_F(ObjectSoundEmitters, ClearingReleasesEveryIdInOrderAndUnlinks) {
  PlantList({{5, kObject}, {6, kObject}, {7, kObject}});
  kClearSoundEmitters();
  EXPECT_EQ(released_, (std::vector<int32_t>{5, 6, 7}));
  EXPECT_EQ(ReadU32(kList), 0u);
  EXPECT_EQ(ReadU32(kList + 4), 0u);
  EXPECT_EQ(ReadU32(kList + 8), 0u);
  for (uint32_t i = 0; i < 3; ++i) {
    const uint32_t e = kEntries + 0x20 * i;
    EXPECT_EQ(ReadU32(e), 0u);
    EXPECT_EQ(ReadU32(e + 4), 0u);
    EXPECT_EQ(ReadU32(e + 8), 0u);
    EXPECT_EQ(ReadU32(e + 0x10), kObject);  // the rest is kept
  }
  EXPECT_EQ(kFindSoundEmitterOwner(5), 0u);
}

// The two setters take different arguments: one the address of a value whose word at +4 is the new
// owner, the other the owner itself. With an empty list both must leave the header alone.
TEST_F(ObjectSoundEmitters, FirstOwnerIsRewrittenOnlyWithAFirstEntry) {
  constexpr uint32_t kValue = 0x82A43000;
  // The word at +0 is a decoy; the owner later read back is the one planted at +4.
  PlantU32(kValue, 0x11111111u);
  PlantU32(kValue + 4, 0x82A50300u);
  kSetFirstEmitterOwner(kValue);
  kSetFirstEmitterObject(0x82A50400u);
  EXPECT_EQ(ReadU32(kList), 0u);

  PlantList({{1, kObject}, {2, kObject}});
  kSetFirstEmitterOwner(kValue);
  EXPECT_EQ(ReadU32(kEntries + 0x10), 0x82A50300u);
  kSetFirstEmitterObject(0x82A50400u);
  EXPECT_EQ(ReadU32(kEntries + 0x10), 0x82A50400u);
  // The second entry keeps its owner, so the setters reach no further than the first.
  EXPECT_EQ(ReadU32(kEntries + 0x20 + 0x10), kObject);
}

TEST_F(ObjectSoundEmitters, ComponentSizeCopyFlagAndCheck) {
  EXPECT_EQ(kGetSoundEmitterComponentSize(), 8u);
  EXPECT_EQ(kGetEmitterFlag(vdk::GuestPtr<SoundEmitterComponent>(kEmitter)), 1);

  constexpr uint32_t kOther = 0x82A44000;
  constexpr uint32_t kOtherEmitter = 0x82A44100;
  PlantU32(kOther + 0x24, kOtherEmitter);
  PlantU32(kOtherEmitter, 0x12345678u);
  PlantU32(kOtherEmitter + 4, 0x9ABCDEF0u);
  PlantU32(kOtherEmitter + 8, 0x55555555u);
  // The destination comes first and the source second. Both components exist beforehand; their
  // contents are copied, not the pointer at +0x24.
  kCopySoundEmitterComponent(ObjectPtr(kOther), ObjectPtr(kObject));
  EXPECT_EQ(ReadU32(kOtherEmitter), kEmitterTransform);  // the transform is shared
  EXPECT_EQ(ReadU32(kOtherEmitter + 4), 0x01000000u);
  EXPECT_EQ(ReadU32(kOtherEmitter + 8), 0x55555555u);  // eight bytes only

  kCheckSoundEmitterComponent(ObjectPtr(kObject));
  EXPECT_TRUE(raised_.empty());
  // A zero object raises 14 and an object without a component raises 15. The log holds one code
  // for each of these calls, so the zero object does not go on to raise 15 too.
  kCheckSoundEmitterComponent(ObjectPtr(0));
  PlantU32(kObject + 0x24, 0);
  kCheckSoundEmitterComponent(ObjectPtr(kObject));
  EXPECT_EQ(raised_, (std::vector<uint16_t>{14, 15}));
}

}  // namespace
}  // namespace tavo::engine::objects
