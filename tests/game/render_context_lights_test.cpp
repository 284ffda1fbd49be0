// The light record's operations: creation, the values derived from the ranges, angles and volume
// corners, the flag bits, the copies, and the fields the saved-value registry keeps.
//   Light fields: enabled +0, user flag +1, kind +8, outer range +12, inner range +16, angles +20
//   and +24, their half-angle tangents +28 and +32, attenuation +36..+44, transform +48 (84 bytes),
//   colour +156, secondary value +172, subtree mark +176, list flags +177, extra flag +178,
//   volume vector 1 +180, corner 1 +192, vector 2 +204, corner 2 +216, centre +228, radius +240,
//   object parameters +244 and +248, second colour +252.
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/memory/memory_api.h"
#include "engine/transform/saved_values_api.h"
#include "engine/transform/transform_api.h"
#include "render/context/context_api.h"
#include "support/guest_test.h"

namespace {

namespace ctx = tavo::render::context;
namespace xf = tavo::engine::transform;
using LightPtr = vdk::GuestPtr<ctx::Light>;

// Guest addresses for the test records. The two lights lie 0x200 bytes apart, more than the 272
// bytes of a record, so a write that runs past the end of one does not land in the other.
constexpr uint32_t kLight = 0x82B84000;
constexpr uint32_t kOther = 0x82B84200;
constexpr uint32_t kSlot = 0x82B84400;
// Receives what the getters write out; four floats fit before the source block.
constexpr uint32_t kCells = 0x82B84410;
constexpr uint32_t kSource = 0x82B84500;  // a transform or four floats

class LightsTest : public GuestTest {
 protected:
  // The base set-up and the registered functions come first, so a test that calls RegisterDouble
  // afterwards replaces what was installed here. Both lights start as zero bytes, and many checks
  // depend on that: a zero later on means the byte was left alone.
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    PlantFloat(0x82005390, 0.0f);  // zero
    PlantFloat(0x82005388, 1.0f);  // one
    PlantFloat(0x820056A8, 0.5f);  // half
    Fill(kLight, 0);
    Fill(kOther, 0);
  }
  // Covers the whole record: 272 is the size that creation asks the allocator for and that
  // GetLightRecordSize returns.
  void Fill(uint32_t light, uint8_t byte) {
    for (uint32_t i = 0; i < 272; ++i)
      PlantU8(light + i, byte);
  }
  void PlantVector(uint32_t a, float x, float y, float z) {
    PlantFloat(a, x);
    PlantFloat(a + 4, y);
    PlantFloat(a + 8, z);
  }
};

TEST_F(LightsTest, ANewLightOfKindTwo) {
  uint32_t identity_at = 0;
  // Hands out the zeroed record in place of a fresh block, so "as the allocation left it" means
  // zero in the checks below.
  RegisterDouble(tavo::engine::memory::kEngineAlloc, [](uint32_t size, uint32_t second) {
    EXPECT_EQ(size, 272u);
    EXPECT_EQ(second, 0u);
    return kLight;
  });
  // Stands in for the identity call and notes where it was aimed. It writes one word at the start
  // of the transform, so the remaining transform bytes say nothing about the real identity.
  RegisterDouble(xf::kSetTransformIdentity, [&](xf::TransformPtr t) {
    identity_at = t.address();
    PlantU32(t.address(), 1);
  });
  ctx::kCreateLight(kSlot, 2);
  EXPECT_EQ(ReadU32(kSlot), kLight);
  EXPECT_EQ(identity_at, kLight + 48);
  EXPECT_EQ(ReadU8(kLight), 1);
  EXPECT_EQ(ReadU16(kLight + 8), 2);
  EXPECT_EQ(ReadU8(kLight + 176), 1);
  // Both list flags start raised: bit 0 and bit 1 together make 3.
  EXPECT_EQ(ReadU8(kLight + 177), 3);
  EXPECT_EQ(ReadU8(kLight + 178), 0);
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(ReadFloat(kLight + 156 + 4 * i), ctx::kDefaultLightColourValue);
    EXPECT_EQ(ReadFloat(kLight + 252 + 4 * i), 0.0f);
  }
  EXPECT_EQ(ReadFloat(kLight + 36), 1.0f);
  // Read as a word, so the linear and quadratic terms must be positive zero; a negative zero would
  // read 0x80000000.
  EXPECT_EQ(ReadU32(kLight + 40), 0u);
  EXPECT_EQ(ReadU32(kLight + 44), 0u);
  // Everything else stays as the allocation left it.
  for (uint32_t at : {1u, 12u, 16u, 20u, 24u, 28u, 32u, 152u, 172u, 180u, 228u, 240u, 248u, 268u})
    EXPECT_EQ(ReadU8(kLight + at), 0) << at;
}

TEST_F(LightsTest, AFailedAllocationInitialisesNothing) {
  RegisterDouble(tavo::engine::memory::kEngineAlloc, [](uint32_t, uint32_t) { return 0u; });
  bool identity = false;
  RegisterDouble(xf::kSetTransformIdentity, [&](xf::TransformPtr) { identity = true; });
  // A non-zero slot shows that the null result is really written to it. Creation must also stop
  // there, since any field write would go to a low address computed from null.
  PlantU32(kSlot, 0x12345678);
  ctx::kCreateLight(kSlot, 2);
  EXPECT_EQ(ReadU32(kSlot), 0u);
  EXPECT_FALSE(identity);
}

TEST_F(LightsTest, RangesDeriveTheAttenuationOfKindTwoOnly) {
  struct Case {
    uint16_t kind;
    float inner, outer;
    float a0, a1, a2;  // expected
  };
  const float n = ctx::kQuadraticAttenuationNumerator, f = ctx::kFallbackQuadraticAttenuation;
  // The quadratic term is the numerator over the squared outer range, here 10 * 10 = 100.
  const float a2 = n / 100.0f;
  // The linear term is the quadratic one times (outer - inner): 10 - 4 = 6 in the first case. An
  // outer range of zero or below takes the fallback instead of the division, with the same
  // difference: 0 - 4 and -3 - 1 both give -4. Kind 3 stores its ranges but keeps the planted 7, 8
  // and 9.
  for (const Case c :
       {Case{2, 4.0f, 10.0f, 1.0f, a2 * 6.0f, a2}, Case{2, 4.0f, 0.0f, 1.0f, f * -4.0f, f},
        Case{2, 1.0f, -3.0f, 1.0f, f * -4.0f, f}, Case{3, 4.0f, 10.0f, 7.0f, 8.0f, 9.0f}}) {
    PlantU16(kLight + 8, c.kind);
    // Planted anew for each case, so a result left by the case before cannot pass.
    PlantFloat(kLight + 36, 7.0f);
    PlantFloat(kLight + 40, 8.0f);
    PlantFloat(kLight + 44, 9.0f);
    // The inner range is passed first, although the record holds the outer range first, at +12.
    ctx::kSetLightRange(kLight, c.inner, c.outer);
    EXPECT_EQ(ReadFloat(kLight + 16), c.inner);
    EXPECT_EQ(ReadFloat(kLight + 12), c.outer);
    EXPECT_EQ(ReadFloat(kLight + 36), c.a0) << c.kind << " " << c.outer;
    EXPECT_EQ(ReadFloat(kLight + 40), c.a1) << c.kind << " " << c.outer;
    EXPECT_EQ(ReadFloat(kLight + 44), c.a2) << c.kind << " " << c.outer;
  }
  // Reads the ranges of the last case, in the same inner, outer order as the setter takes them.
  ctx::kGetLightRanges(kLight, ctx::FloatCell(kCells), ctx::FloatCell(kCells + 4));
  EXPECT_EQ(ReadFloat(kCells), 4.0f);
  EXPECT_EQ(ReadFloat(kCells + 4), 10.0f);
}

TEST_F(LightsTest, AnglesKeepTheirHalfAngleTangents) {
  ctx::kSetLightAngles(kLight, 1.0f, 2.5f);
  EXPECT_EQ(ReadFloat(kLight + 20), 1.0f);
  EXPECT_EQ(ReadFloat(kLight + 24), 2.5f);
  // The angle is in radians and is halved before the tangent: 1.0 gives tan(0.5), about 0.546. The
  // comparison is exact, so the result has to equal the double-precision tangent rounded to float.
  EXPECT_EQ(ReadFloat(kLight + 28), static_cast<float>(std::tan(0.5)));
  EXPECT_EQ(ReadFloat(kLight + 32), static_cast<float>(std::tan(1.25)));
  ctx::kGetLightConeAngles(kLight, ctx::FloatCell(kCells), ctx::FloatCell(kCells + 4));
  EXPECT_EQ(ReadFloat(kCells), 1.0f);
  EXPECT_EQ(ReadFloat(kCells + 4), 2.5f);
}

TEST_F(LightsTest, VolumeBoundsFollowTheCornersOfKindFive) {
  const LightPtr light(kLight);
  PlantU16(kLight + 8, 5);
  ctx::SetLightVolumeCorner1(light, -2.0f, 0.0f, 0.0f);
  ctx::SetLightVolumeCorner2(light, 2.0f, 0.0f, 0.0f);
  for (uint32_t i = 0; i < 3; ++i)
    EXPECT_EQ(ReadFloat(kLight + 228 + 4 * i), 0.0f);
  // The radius is half the distance between the corners: from x = -2 to x = 2 is 4, so 2.
  EXPECT_EQ(ReadFloat(kLight + 240), 4.0f * 0.5f);
  // The vectors are stored and do not move the bounds.
  ctx::kSetLightAreaVector(kLight, 9.0f, 8.0f, 7.0f);
  ctx::SetLightVolumeVector2(light, 6.0f, 5.0f, 4.0f);
  EXPECT_EQ(ReadFloat(kLight + 180), 9.0f);
  EXPECT_EQ(ReadFloat(kLight + 212), 4.0f);
  EXPECT_EQ(ReadFloat(kLight + 240), 2.0f);
  // Corner 1 is still (-2, 0, 0), so moving one corner is enough to renew the bounds: 16 + 36 + 9
  // = 61, and the centre is the midpoint (0, 3, 1.5).
  ctx::SetLightVolumeCorner2(light, 2.0f, 6.0f, 3.0f);  // d = (4, 6, 3): length sqrt(61)
  EXPECT_EQ(ReadFloat(kLight + 232), 3.0f);
  EXPECT_EQ(ReadFloat(kLight + 236), 1.5f);
  EXPECT_EQ(ReadFloat(kLight + 240), std::sqrt(61.0f) * 0.5f);
  // Both corners off every axis: d = (3, 4, -12), of length 13.
  ctx::SetLightVolumeCorner1(light, 1.0f, -2.0f, 3.0f);
  ctx::SetLightVolumeCorner2(light, 4.0f, 2.0f, -9.0f);
  // Midpoint of (1, -2, 3) and (4, 2, -9). The squares 9 + 16 + 144 make 169, whose root is 13, so
  // the radius is 6.5.
  EXPECT_EQ(ReadFloat(kLight + 228), 2.5f);
  EXPECT_EQ(ReadFloat(kLight + 232), 0.0f);
  EXPECT_EQ(ReadFloat(kLight + 236), -3.0f);
  EXPECT_EQ(ReadFloat(kLight + 240), 6.5f);

  // Kind 2: the corners are stored, centre and radius stay.
  Fill(kOther, 0);
  PlantU16(kOther + 8, 2);
  // Differs from what the corners would give: (-2, 0, 0) and the zero corner 2 are 2 apart, a
  // radius of 1.
  PlantFloat(kOther + 240, 7.0f);
  ctx::SetLightVolumeCorner1(LightPtr(kOther), -2.0f, 0.0f, 0.0f);
  EXPECT_EQ(ReadFloat(kOther + 192), -2.0f);
  EXPECT_EQ(ReadFloat(kOther + 240), 7.0f);
  ctx::UpdateLightVolumeBounds(LightPtr(0));  // a null light is accepted
}

TEST_F(LightsTest, FlagsAndTheEnabledByte) {
  const LightPtr light(kLight);
  struct Case {
    uint8_t before;
    int bit;
    uint8_t on, after;
  };
  // Each setter changes its own bit and keeps the others: 7 without bit 1 is 5, 2 with bit 0 is 3.
  // The last case passes 9 as "on", which raises bit 1 alone and is not stored as a number.
  for (const Case c :
       {Case{7, 1, 0, 5}, Case{2, 0, 1, 3}, Case{0xFF, 0, 0, 0xFE}, Case{0, 1, 9, 2}}) {
    PlantU8(kLight + 177, c.before);
    if (c.bit == 0)
      ctx::SetLightListFlagBit0(light, c.on);
    else
      ctx::SetLightListFlagBit1(light, c.on);
    // Widened to int because a uint8_t would be printed as a character.
    EXPECT_EQ(ReadU8(kLight + 177), c.after) << int{c.before};
    EXPECT_EQ(ctx::kGetLightFlagByte(kLight), c.after);
  }
  // The argument is wider than the field; its low byte is what gets stored, replacing all eight
  // flags at once.
  ctx::SetLightFlagByte(light, 0x1234);
  EXPECT_EQ(ReadU8(kLight + 177), 0x34);

  // Any non-zero argument is stored as 1, as 5 shows.
  for (const auto& [on, stored] : {std::pair{5u, 1u}, std::pair{0u, 0u}, std::pair{1u, 1u}}) {
    ctx::kSetLightEnabled(kLight, on);
    EXPECT_EQ(ReadU8(kLight), stored);
    // The getter widens the byte to a full word. A getter that wrote one byte would leave 0xAA in
    // the other three.
    PlantU32(kCells, 0xAAAAAAAA);
    ctx::kGetLightEnabledWord(kLight, kCells);
    EXPECT_EQ(ReadU32(kCells), stored);
  }
  ctx::kSetLightKind(kLight, 7);
  EXPECT_EQ(ReadU16(kLight + 8), 7);
  EXPECT_EQ(ctx::kGetLightKind(kLight), 7);
}

TEST_F(LightsTest, CopiesOfTransformColourAndRecord) {
  // Every byte is distinct and non-zero, so a shifted or short copy shows at the byte where it
  // goes wrong.
  for (uint32_t i = 0; i < 84; ++i)
    PlantU8(kSource + i, static_cast<uint8_t>(i + 1));
  ctx::kSetLightTransform(kLight, kSource);
  for (uint32_t i = 0; i < 84; ++i)
    EXPECT_EQ(ReadU8(kLight + 48 + i), i + 1) << i;
  // The bytes on either side of the transform, which covers 48 to 131, must stay untouched.
  EXPECT_EQ(ReadU8(kLight + 47), 0);
  EXPECT_EQ(ReadU8(kLight + 132), 0);

  for (uint32_t i = 0; i < 4; ++i)
    PlantFloat(kSource + 4 * i, 0.25f * static_cast<float>(i));
  ctx::kSetLightColor(kLight, kSource);
  for (uint32_t i = 0; i < 4; ++i)
    EXPECT_EQ(ReadFloat(kLight + 156 + 4 * i), 0.25f * static_cast<float>(i));
  // The colour ends at 156 + 16 = 172, so the secondary value right behind it shows an overrun.
  EXPECT_EQ(ReadU32(kLight + 172), 0u);

  // Steps of 3 wrap at 256 and yield 256 different bytes before repeating, so bytes copied from a
  // nearby wrong offset do not match.
  for (uint32_t i = 0; i < 272; ++i)
    PlantU8(kOther + i, static_cast<uint8_t>(3 * i));
  ctx::kCopyLightSettings(kLight, kOther);
  EXPECT_EQ(ReadBytes(kLight, 272), ReadBytes(kOther, 272));
  EXPECT_EQ(ctx::GetLightRecordSize(), 272u);
}

TEST_F(LightsTest, SavedFieldsInTheirOrder) {
  std::vector<std::pair<uint32_t, char>> saved, dropped;
  // A saved value is keyed by the address of the field itself, so owner minus kLight is the
  // field's offset. The letter records whether the byte or the word call was used.
  RegisterDouble(xf::kSaveByteValue, [&](uint32_t owner, uint32_t tag) {
    EXPECT_EQ(tag, 50u);
    saved.emplace_back(owner - kLight, 'b');
    return 1u;
  });
  RegisterDouble(xf::kSaveWordValue, [&](uint32_t owner, uint32_t tag) {
    EXPECT_EQ(tag, 50u);
    saved.emplace_back(owner - kLight, 'w');
    return 1u;
  });
  RegisterDouble(xf::kDropSavedValue, [&](uint32_t owner, uint32_t tag) {
    EXPECT_EQ(tag, 50u);
    dropped.emplace_back(owner - kLight, '-');
    return 1u;
  });
  ctx::kSaveLightState(kLight, 50);
  ctx::kDropLightState(kLight, 50);
  // The flag fields go as bytes and the floats as words. Tangents and attenuation are not among
  // the saved fields, which matters on restore because they derive from angles and ranges.
  const std::vector<std::pair<uint32_t, char>> expected = {
      {0, 'b'},   {12, 'w'},  {16, 'w'},  {20, 'w'},  {24, 'w'},
      {156, 'w'}, {160, 'w'}, {164, 'w'}, {168, 'w'}, {177, 'b'}};
  EXPECT_EQ(saved, expected);
  // Stops the test on a length mismatch, before the loop indexes past the end. One drop call
  // serves both widths, so only offsets can be compared.
  ASSERT_EQ(dropped.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(dropped[i].first, expected[i].first);
}

TEST_F(LightsTest, SingleFieldsAndFieldAddresses) {
  const LightPtr light(kLight);
  ctx::SetLightUserFlag(light, 0x21);
  ctx::SetLightExtraFlag(light, 0x22);
  ctx::SetLightAmbientMode(light, 2);
  EXPECT_EQ(ReadU8(kLight + 1), 0x21);
  EXPECT_EQ(ReadU8(kLight + 178), 0x22);
  EXPECT_EQ(ReadU8(kLight + 179), 2);
  EXPECT_EQ(ctx::GetLightUserFlag(light), 0x21);
  EXPECT_EQ(ctx::GetLightExtraFlag(light), 0x22);
  EXPECT_EQ(ctx::GetLightAmbientMode(light), 2);
  ctx::RaiseLightExtraFlag(light);
  ctx::SetLightAmbientModeOne(light);
  // The raise stores 1 rather than setting a bit in the old value: 0x22 with bit 0 added would be
  // 0x23.
  EXPECT_EQ(ReadU8(kLight + 178), 1);
  EXPECT_EQ(ReadU8(kLight + 179), 1);

  // The plain setters derive nothing: a kind-2 light keeps its attenuation, angles their tangents.
  PlantU16(kLight + 8, 2);
  PlantFloat(kLight + 28, 7.0f);
  PlantFloat(kLight + 44, 9.0f);
  ctx::SetLightInnerRange(light, 1.5f);
  ctx::SetLightOuterRange(light, 2.5f);
  ctx::SetLightAngleA(light, 3.5f);
  ctx::SetLightAngleB(light, 4.5f);
  ctx::SetLightObjectParamA(light, 5.5f);
  ctx::SetLightSecondaryValue(light, 6.5f);
  EXPECT_EQ(ReadFloat(kLight + 28), 7.0f);
  EXPECT_EQ(ReadFloat(kLight + 44), 9.0f);
  struct Stored {
    uint32_t offset;
    float value, read_back;
  };
  // The getters run while this list is built, after all the setters, so a setter that disturbed a
  // neighbouring field would show up here.
  for (const Stored c :
       {Stored{16, 1.5f, ctx::GetLightInnerRange(light)},
        Stored{12, 2.5f, ctx::GetLightOuterRange(light)},
        Stored{20, 3.5f, ctx::GetLightAngleA(light)}, Stored{24, 4.5f, ctx::GetLightAngleB(light)},
        Stored{244, 5.5f, ctx::GetLightObjectParamA(light)},
        Stored{172, 6.5f, ctx::GetLightSecondaryValue(light)}}) {
    EXPECT_EQ(ReadFloat(kLight + c.offset), c.value) << c.offset;
    EXPECT_EQ(c.read_back, c.value) << c.offset;
  }
  ctx::SetLightObjectParams(light, 1.0f, 2.0f);
  ctx::GetLightObjectParams(light, ctx::FloatCell(kCells), ctx::FloatCell(kCells + 4));
  EXPECT_EQ(ReadFloat(kLight + 248), 2.0f);
  EXPECT_EQ(ReadFloat(kCells), 1.0f);
  EXPECT_EQ(ReadFloat(kCells + 4), 2.0f);
  // One call writes two separate places: the user flag at +1 and the secondary value at +172.
  ctx::SetLightSecondaryFlagAndValue(light, 0x44, 8.5f);
  EXPECT_EQ(ReadU8(kLight + 1), 0x44);
  EXPECT_EQ(ReadFloat(kLight + 172), 8.5f);

  using F = ctx::LightField;
  struct Address {
    F field;
    uint32_t offset;
  };
  // The position is not a field of its own: 100 is 52 bytes into the transform at +48.
  for (const Address c :
       {Address{F::kEnabled, 0}, Address{F::kKind, 8}, Address{F::kOuterRange, 12},
        Address{F::kInnerRange, 16}, Address{F::kAngleA, 20}, Address{F::kAngleB, 24},
        Address{F::kTransform, 48}, Address{F::kPosition, 100}, Address{F::kColour, 156},
        Address{F::kVolumeVector1, 180}, Address{F::kVolumeCorner1, 192},
        Address{F::kVolumeVector2, 204}, Address{F::kVolumeCorner2, 216},
        Address{F::kObjectParamA, 244}, Address{F::kObjectParamB, 248}})
    EXPECT_EQ(ctx::GetLightFieldAddress(light, c.field), kLight + c.offset) << c.offset;

  // Colours and volume vectors read back.
  for (uint32_t i = 0; i < 4; ++i)
    PlantFloat(kSource + 4 * i, 0.5f + static_cast<float>(i));
  ctx::SetLightSecondColour(light, vdk::GuestPtr<vdk::be_f32>(kSource));
  ctx::GetLightSecondColour(light, vdk::GuestPtr<vdk::be_f32>(kCells));
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(ReadFloat(kLight + 252 + 4 * i), 0.5f + static_cast<float>(i));
    EXPECT_EQ(ReadFloat(kCells + 4 * i), 0.5f + static_cast<float>(i));
  }
  ctx::GetLightColor(light, vdk::GuestPtr<vdk::be_f32>(kCells));
  // No colour has been set, so it is still zero. The cell held 0.5 from the call before, which
  // proves the getter wrote it.
  EXPECT_EQ(ReadFloat(kCells), 0.0f);
  using Getter = void (*)(LightPtr, vdk::GuestPtr<vdk::be_f32>);
  struct Vector {
    uint32_t offset;
    Getter get;
  };
  for (const Vector c :
       {Vector{180, ctx::GetLightVolumeVector1}, Vector{192, ctx::GetLightVolumeCorner1},
        Vector{204, ctx::GetLightVolumeVector2}, Vector{216, ctx::GetLightVolumeCorner2}}) {
    // The x component equals the offset, so a getter that reads another vector returns a different
    // number.
    PlantVector(kLight + c.offset, static_cast<float>(c.offset), 1.0f, -1.0f);
    c.get(light, vdk::GuestPtr<vdk::be_f32>(kCells));
    EXPECT_EQ(ReadFloat(kCells), static_cast<float>(c.offset));
    EXPECT_EQ(ReadFloat(kCells + 4), 1.0f);
    EXPECT_EQ(ReadFloat(kCells + 8), -1.0f);
  }
  // Makes the target differ from the light's transform, still all zeros, before the copy.
  PlantU8(kSource, 0x5A);
  ctx::CopyLightTransformOut(light, vdk::GuestPtr<xf::Transform>(kSource));
  EXPECT_EQ(ReadBytes(kSource, 84), ReadBytes(kLight + 48, 84));
}

TEST_F(LightsTest, RestoredRangesRederiveTheAttenuation) {
  // Saved copies of the outer range, the inner range, angle A and the list flags; nothing else.
  constexpr uint32_t kSaved = 0x82B84600;
  PlantFloat(kSaved, 10.0f);
  PlantFloat(kSaved + 4, 4.0f);
  PlantFloat(kSaved + 8, 1.0f);
  PlantU8(kSaved + 12, 2);
  // Answers by field offset with the address of the saved copy; zero stands for "nothing saved".
  RegisterDouble(xf::kFindSavedValue, [](uint32_t owner, uint32_t tag) -> uint32_t {
    EXPECT_EQ(tag, 50u);
    switch (owner - kLight) {
      case 12:
        return kSaved;
      case 16:
        return kSaved + 4;
      case 20:
        return kSaved + 8;
      case 177:
        return kSaved + 12;
      default:
        return 0;
    }
  });
  PlantU8(kLight, 0);
  // The attenuation is derived for kind 2, so the restore must find this kind already in the
  // record.
  PlantU16(kLight + 8, 2);
  PlantFloat(kLight + 12, 3.0f);
  PlantFloat(kLight + 16, 2.0f);
  PlantFloat(kLight + 20, 0.5f);
  PlantFloat(kLight + 24, 0.75f);
  PlantFloat(kLight + 28, 7.0f);  // a tangent that is not recomputed
  PlantFloat(kLight + 156, 0.25f);
  PlantU8(kLight + 177, 1);
  ctx::RestoreLightValues(LightPtr(kLight), 50);
  EXPECT_EQ(ReadFloat(kLight + 12), 10.0f);
  EXPECT_EQ(ReadFloat(kLight + 16), 4.0f);
  // Computed from the restored ranges: 10 squared is 100 and 10 - 4 is 6. The planted ranges 3 and
  // 2 would give a divisor of 9 and a difference of 1, so deriving before both ranges are back
  // would fail.
  const float a2 = ctx::kQuadraticAttenuationNumerator / 100.0f;
  EXPECT_EQ(ReadFloat(kLight + 36), 1.0f);
  EXPECT_EQ(ReadFloat(kLight + 40), a2 * 6.0f);
  EXPECT_EQ(ReadFloat(kLight + 44), a2);
  EXPECT_EQ(ReadFloat(kLight + 20), 1.0f);
  EXPECT_EQ(ReadFloat(kLight + 28), 7.0f);
  // The saved flags replace the old byte; merging 1 and 2 would give 3.
  EXPECT_EQ(ReadU8(kLight + 177), 2);
  // Without saved values the fields keep theirs.
  EXPECT_EQ(ReadU8(kLight), 0);
  EXPECT_EQ(ReadFloat(kLight + 24), 0.75f);
  EXPECT_EQ(ReadFloat(kLight + 156), 0.25f);
}

}  // namespace
