// The per-object constant block: the keyed pool lookup and its new-record flag, the light
// gathering into two banks with the ambient colour (bounded by the list's eight entries and each
// bank's four slots), and the fillers at the block's offsets through their bases.
#include <vdk/guest/guest.h>

#include "resource/mesh/mesh_api.h"
#include "resource/mesh/vertex_constants_records.h"
#include "resource_mesh_vertex_constants_fixture.h"

namespace tavo::resource::mesh::test {
namespace {

constexpr uint32_t kInUseMark = 0x82CDE400;
constexpr uint32_t kNewRecordFlag = 0x82CDE404;

class ObjectConstantsTest : public VertexConstantsTest {
 protected:
  static constexpr uint32_t kArea = kScratch + 0x96000;  // 2416 bytes
  static constexpr uint32_t kBase = kArea + 1536;
  static constexpr uint32_t kList = kScratch + 0x97000;
  static constexpr uint32_t kInverse = kScratch + 0x97100;
  static constexpr uint32_t kPool = kScratch + 0x98000;  // records of 8200 bytes

  void SetUp() override {
    VertexConstantsTest::SetUp();
    FillArea();
    PlantMatrix(kInverse, Identity());
    PlantList(0, 0x00000000, 1.0f);
    // The object at (0, 4, 0).
    PlantMatrix(kTransform + 4, {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 4, 0, 1}}});
  }

  void FillArea() {
    for (uint32_t offset = 0; offset < 2416; offset += 4)
      PlantFloat(kArea + offset, 9.0f);
  }
  void PlantList(uint8_t count, uint32_t ambient, float alpha_factor) {
    PlantU8(kList, count);
    for (uint32_t e = 0; e < 8; ++e)
      PlantU32(kList + 4 + 4 * e, 0);
    PlantU32(kList + 36, ambient);
    PlantFloat(kList + 40, alpha_factor);
  }
  void SetEntry(uint32_t e, uint32_t light) { PlantU32(kList + 4 + 4 * e, light); }

  // Light i: kind, colour (i + 1) / 8 for red, 0.5 green, 0.25 blue, 1 alpha; its direction
  // along z (length 2); at the origin with ranges inner and outer.
  void PlantNumbered(uint32_t i, uint16_t kind, float outer = 0, float inner = 0) {
    PlantLight(i, kind, Colour(i), outer, {0, 0, 2, 0}, {0, 0, 0, 1});
    PlantFloat(Light(i) + 16, inner);
  }
  static Vec4 Colour(uint32_t i) { return {static_cast<float>(i + 1) / 8, 0.5f, 0.25f, 1}; }

  uint32_t Gather() {
    return GatherObjectLights(kArea + 96, kArea + 160, kArea + 224, kArea + 288, kArea + 608, kList,
                              kInverse);
  }
  // Column c of a bank's colour rows.
  Vec4 Column(uint32_t bank, uint32_t c) const {
    const uint32_t rows = kArea + 96 + 128 * bank;
    return {ReadFloat(rows + 4 * c), ReadFloat(rows + 16 + 4 * c), ReadFloat(rows + 32 + 4 * c),
            ReadFloat(rows + 48 + 4 * c)};
  }
  Vec4 Direction(uint32_t bank, uint32_t slot) const {
    return ReadVec4(kArea + 160 + 128 * bank + 16 * slot);
  }
  static Vec4 Scaled(const Vec4& c, float alpha_factor = 1.0f, float factor = 1.0f) {
    const float s = kLightIntensityScale;
    return {c[0] * factor * s, c[1] * factor * s, c[2] * factor * s,
            c[3] * alpha_factor * factor * s};
  }
  static constexpr Vec4 kAlongZ = {0, 0, 1, 1};
};

// ---- The keyed pool ----------------------------------------------------------------------------

TEST_F(ObjectConstantsTest, TheLookupTakesTheFirstFreeRecordOrTheKeysOwn) {
  const auto record = [](uint32_t n) { return kPool + 8200 * n; };
  const auto plant = [&](uint32_t n, uint32_t mark, uint32_t key) {
    PlantU32(record(n), mark);
    PlantU32(record(n) + 4, key);
  };
  struct Case {
    const char* name;
    uint32_t mark1, key1;
    uint32_t count, key;
    uint32_t found;
    uint8_t new_record;
  };
  const Case cases[] = {
      {"the key's record", 0x11, 0, 3, 5, record(0), 0},
      {"a free record before the key's", 0x11, 0, 3, 7, record(1), 1},
      {"the key's record past the others", 0x55, 9, 3, 7, record(2), 0},
      {"a full pool", 0x55, 9, 3, 8, 0, 1},
      {"the walk ends at the count", 0x55, 9, 2, 7, 0, 1},
      {"no records", 0x11, 0, 0, 5, 0, 1},
  };
  PlantU32(kInUseMark, 0x55);
  for (const Case& c : cases) {
    plant(0, 0x55, 5);
    plant(1, c.mark1, c.key1);
    plant(2, 0x55, 7);
    PlantU8(kNewRecordFlag, 0xEE);
    EXPECT_EQ(FindKeyedBlock(8200, kPool, c.count, c.key), c.found) << c.name;
    EXPECT_EQ(ReadU8(kNewRecordFlag), c.new_record) << c.name;
  }
}

TEST_F(ObjectConstantsTest, AClaimedRecordIsFoundAgain) {
  PlantU32(kInUseMark, 0x55);
  PlantU32(kPool, 0);
  EXPECT_EQ(FindKeyedBlock(0, kPool, 100, 42), kPool);  // the record size is not read
  EXPECT_EQ(ReadU8(kNewRecordFlag), 1u);
  PlantU32(kPool, 0x55);
  PlantU32(kPool + 4, 42);
  EXPECT_EQ(FindKeyedBlock(8200, kPool, 100, 42), kPool);
  EXPECT_EQ(ReadU8(kNewRecordFlag), 0u);
}

// ---- Gathering lights --------------------------------------------------------------------------

TEST_F(ObjectConstantsTest, OneDirectionalLightAndTheListAmbient) {
  PlantNumbered(0, 1);
  PlantList(1, 0xFF00FF80, 0.5f);  // red 255, green 0, blue 255, alpha 128
  SetEntry(0, Light(0));
  EXPECT_EQ(Gather(), 1u);
  EXPECT_EQ(Column(0, 0), Scaled(Colour(0), 0.5f));
  EXPECT_EQ(Column(0, 1), kSentinel);  // columns nobody filled keep their values
  EXPECT_EQ(Direction(0, 0), kAlongZ);
  EXPECT_EQ(Direction(0, 1), kSentinel);
  const float full = 255 * kListAmbientScale, alpha = 128 * kListAmbientScale * 0.5f;
  const float s = kLightIntensityScale;
  EXPECT_EQ(ReadVec4(kArea + 608), (Vec4{full * s, 0, full * s, alpha * s}));
}

TEST_F(ObjectConstantsTest, TheFifthLightOpensTheSecondBank) {
  PlantList(6, 0, 1.0f);
  for (uint32_t i = 0; i < 5; ++i) {
    PlantNumbered(i, 1);
    SetEntry(i + 1, Light(i));  // entry 0 empty
  }
  EXPECT_EQ(Gather(), 5u);
  for (uint32_t i = 0; i < 4; ++i)
    EXPECT_EQ(Column(0, i), Scaled(Colour(i))) << i;
  EXPECT_EQ(Column(1, 0), Scaled(Colour(4)));
  EXPECT_EQ(Direction(1, 0), kAlongZ);
  EXPECT_EQ(Column(1, 1), kSentinel);
  EXPECT_EQ(Direction(0, 3), kAlongZ);
}

TEST_F(ObjectConstantsTest, AnAmbientLightReplacesTheListAmbient) {
  PlantNumbered(0, 4);
  PlantList(1, 0xFFFFFFFF, 0.5f);
  SetEntry(0, Light(0));
  EXPECT_EQ(Gather(), 0u);
  const Vec4 c = Colour(0);
  const float s = kLightIntensityScale;
  EXPECT_EQ(ReadVec4(kArea + 608), (Vec4{c[0] * s, c[1] * s, c[2] * s, c[3] * 0.5f * s}));
  EXPECT_EQ(Column(0, 0), kSentinel);
}

TEST_F(ObjectConstantsTest, AnEmptyListWritesNothing) {
  PlantList(0, 0xFFFFFFFF, 1.0f);
  SetEntry(0, Light(0));
  EXPECT_EQ(Gather(), 0u);
  EXPECT_EQ(ReadVec4(kArea + 608), kSentinel);
  EXPECT_EQ(GatherObjectLights(kArea + 96, kArea + 160, kArea + 224, kArea + 288, kArea + 608, 0,
                               kInverse),
            0u);
  EXPECT_EQ(ReadVec4(kArea + 608), kSentinel);
}

TEST_F(ObjectConstantsTest, ACountAboveEightReadsOnlyTheEightEntries) {
  for (uint32_t i = 0; i < 8; ++i)
    PlantNumbered(i, 1);
  PlantList(200, 0, 1.0f);
  for (uint32_t e = 0; e < 7; ++e)
    SetEntry(e, Light(e));
  // The word after the entries (the ambient colour) holds a light's address: never an entry.
  PlantU32(kList + 36, Light(7));
  EXPECT_EQ(Gather(), 7u);
  EXPECT_EQ(Column(1, 3), kSentinel);
}

TEST_F(ObjectConstantsTest, RangedLightsAreWeighedByTheirFalloff) {
  struct Case {
    const char* name;
    uint16_t kind;
    float outer, inner;
    uint8_t counts_as_ambient;
    uint32_t gathered;
  };
  const Case cases[] = {
      {"beyond its reach", 2, 1, 0, 0, 0},
      {"within its inner range", 2, 10, 5, 0, 1},
      {"a beam within its inner range", 7, 10, 5, 0, 1},
      {"counted as ambient", 2, 10, 5, 1, 0},
  };
  for (const Case& c : cases) {
    FillArea();
    PlantNumbered(0, c.kind, c.outer, c.inner);
    PlantU8(Light(0) + 178, c.counts_as_ambient);
    PlantList(1, 0, 1.0f);
    SetEntry(0, Light(0));
    EXPECT_EQ(Gather(), c.gathered) << c.name;
    const bool reaches = c.outer > 4;
    EXPECT_EQ(Column(0, 0), reaches && !c.counts_as_ambient ? Scaled(Colour(0)) : kSentinel)
        << c.name;
    // Kind 2 points from the light to the object, kind 7 along its own axis; both went first.
    const Vec4 direction = c.kind == 7 ? kAlongZ : Vec4{0, 1, 0, 1};
    const bool has_direction = c.kind == 7 || (reaches && !c.counts_as_ambient);
    EXPECT_EQ(Direction(0, 0), has_direction ? direction : kSentinel) << c.name;
    // Added to the sums with the intensity scale, which the ambient output applies once more.
    Vec4 ambient{0, 0, 0, 0};
    if (reaches && c.counts_as_ambient) {
      ambient = Scaled(Colour(0));
      for (float& v : ambient)
        v = v * kLightIntensityScale;
    }
    EXPECT_EQ(ReadVec4(kArea + 608), ambient) << c.name;
  }
}

TEST_F(ObjectConstantsTest, ADroppedBeamKeepsItsDirectionSlot) {
  PlantNumbered(0, 7, 1, 0);  // out of reach
  PlantNumbered(1, 1);
  PlantList(2, 0, 1.0f);
  SetEntry(0, Light(0));
  SetEntry(1, Light(1));
  EXPECT_EQ(Gather(), 1u);
  EXPECT_EQ(Column(0, 0), Scaled(Colour(1)));
  EXPECT_EQ(Direction(0, 0), kAlongZ);  // the beam's
  EXPECT_EQ(Direction(0, 1), kAlongZ);  // the directional light's
}

TEST_F(ObjectConstantsTest, DirectionSlotsStayInsideTheirBank) {
  for (uint32_t i = 0; i < 7; ++i) {
    PlantNumbered(i, 7, 1, 0);  // dropped, each after taking a slot
    SetEntry(i, Light(i));
  }
  PlantNumbered(7, 1);
  SetEntry(7, Light(7));
  PlantU8(kList, 8);
  EXPECT_EQ(Gather(), 1u);
  for (uint32_t slot = 0; slot < 4; ++slot)
    EXPECT_EQ(Direction(0, slot), kAlongZ) << slot;
  // The second bank is not reached through the first one's slots.
  for (uint32_t c = 0; c < 4; ++c)
    EXPECT_EQ(Column(1, c), kSentinel) << c;
  for (uint32_t slot = 0; slot < 4; ++slot)
    EXPECT_EQ(Direction(1, slot), kSentinel) << slot;
  EXPECT_EQ(Column(0, 0), Scaled(Colour(7)));
}

// ---- The fillers
// ---------------------------------------------------------------------------------

TEST_F(ObjectConstantsTest, TheObjectConstantsLandAtTheirOffsets) {
  const uint32_t a = kData, b = kData + 16, view = kData + 32, projection = kData + 96,
                 world = kData + 160;
  PlantVec4(a, {1, 2, 3, 4});
  PlantVec4(b, {5, 6, 7, 8});
  PlantMatrix(view, Identity());
  PlantMatrix(projection, {{{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 1, 1}, {0, 0, 0, 0}}});
  PlantMatrix(world, {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {3, 0, 0, 1}}});
  PlantVec4(kMaterial + 4, {0.1f, 0.2f, 0.3f, 0.4f});
  PlantVec4(kMaterial + 20, {0.5f, 0.6f, 0.7f, 0.8f});
  PlantU32(kMaterial + 100, 2);
  PlantStage(0, 0, 1.5f, 2.5f);
  PlantStage(1, 0, 3.5f, 4.5f);
  PlantNumbered(0, 1);
  PlantList(1, 0, 1.0f);
  SetEntry(0, Light(0));

  EXPECT_EQ(SetObjectConstants(kBase, a, b, projection, view, world, kMaterial, kList), 1u);
  EXPECT_EQ(ReadVec4(kArea + 0), (Vec4{1, 2, 3, 4}));
  EXPECT_EQ(ReadVec4(kArea + 16), (Vec4{5, 6, 7, 8}));
  // world x view x projection = rows (2,0,0,0), (0,2,0,0), (0,0,1,1), (6,0,0,0); transposed.
  EXPECT_EQ(ReadVec4(kArea + 32), (Vec4{2, 0, 0, 6}));
  EXPECT_EQ(ReadVec4(kArea + 48), (Vec4{0, 2, 0, 0}));
  EXPECT_EQ(ReadVec4(kArea + 64), (Vec4{0, 0, 1, 0}));
  EXPECT_EQ(ReadVec4(kArea + 80), (Vec4{0, 0, 1, 0}));
  EXPECT_EQ(Column(0, 0), Scaled(Colour(0)));
  EXPECT_EQ(Direction(0, 0), kAlongZ);  // a translation does not turn directions
  EXPECT_EQ(ReadVec4(kArea + 624), (Vec4{0.5f, 0.6f, 0.7f, 0.8f}));
  EXPECT_EQ(ReadVec4(kArea + 640), (Vec4{0.1f, 0.2f, 0.3f, 0.4f}));
  EXPECT_EQ(ReadVec4(kArea + 656), (Vec4{1.5f, 2.5f, 9, 9}));
  EXPECT_EQ(ReadVec4(kArea + 672), (Vec4{3.5f, 4.5f, 9, 9}));
  EXPECT_EQ(ReadVec4(kArea + 688), kSentinel);
  EXPECT_EQ(ReadVec4(kArea + 720), kSentinel);
}

TEST_F(ObjectConstantsTest, TheLightConstantsTakeTheirBaseBeforeTheBlock) {
  PlantVec4(kMaterial + 4, {0.1f, 0.2f, 0.3f, 0.4f});
  PlantVec4(kMaterial + 20, {0.5f, 0.6f, 0.7f, 0.8f});
  PlantNumbered(0, 1);
  PlantList(1, 0, 1.0f);
  SetEntry(0, Light(0));
  PlantMatrix(kWorld, Identity());
  EXPECT_EQ(SetObjectLightConstants(kArea - 544, 0, 0, kWorld, kMaterial, kList), 1u);
  for (uint32_t offset = 0; offset < 96; offset += 16)
    EXPECT_EQ(ReadVec4(kArea + offset), kSentinel) << offset;
  EXPECT_EQ(Column(0, 0), Scaled(Colour(0)));
  EXPECT_EQ(ReadVec4(kArea + 608), (Vec4{0, 0, 0, 0}));
  EXPECT_EQ(ReadVec4(kArea + 624), (Vec4{0.5f, 0.6f, 0.7f, 0.8f}));
  EXPECT_EQ(ReadVec4(kArea + 640), (Vec4{0.1f, 0.2f, 0.3f, 0.4f}));
  EXPECT_EQ(ReadVec4(kArea + 656), kSentinel);
}

TEST_F(ObjectConstantsTest, TheSmallFillers) {
  PlantVec4(kMaterial + 4, {1, 2, 3, 4});
  CopyFloat4At4(kData, kMaterial);
  EXPECT_EQ(ReadVec4(kData), (Vec4{1, 2, 3, 4}));

  // The second row (0, 1, 0) as a point through the inverse of a translation by (1, 2, 3).
  PlantMatrix(kWorld, {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 2, 3, 1}}});
  EXPECT_EQ(SetObjectSpacePoint(kBase, kWorld), 1u);
  EXPECT_EQ(ReadVec4(kArea + 720), (Vec4{-1, -1, -3, 1}));

  for (uint32_t k = 0; k < 5; ++k)
    PlantFloat(kData + 4 * k, static_cast<float>(k + 1));
  EXPECT_EQ(SetSplatConstants(kBase, kData), 1u);
  for (uint32_t k = 0; k < 5; ++k) {
    const float s = static_cast<float>(k + 1);
    EXPECT_EQ(ReadVec4(kArea + 736 + 16 * k), (Vec4{s, s, s, 0})) << k;
  }
  EXPECT_EQ(ReadVec4(kArea + 816), kSentinel);
}

}  // namespace
}  // namespace tavo::resource::mesh::test
