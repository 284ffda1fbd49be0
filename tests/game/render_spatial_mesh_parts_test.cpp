// Mesh part kinds and their accessors: the adders of every kind (first free
// slot, kind, slot reported, nothing at all on a full mesh), the header
// creators' fields and allocation order, the triangle creator's error report,
// the element accessors at their literal offsets, the group id accessors, an
// element's material by kind, the unordered pair test and the count reset.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/render_spatial_fixture.h"

namespace tavo::render::spatial::test {
namespace {

// Three areas of emulated scratch memory serve the tests: a 16-bit cell where adders report their
// slot, input vectors, and output for getters. The tests call an adder, creator or accessor and
// compare memory at literal offsets, so a setter and getter that agree on a wrong place still
// fail. The fixture's records carry the rest: allocations_ lists the requests in order, fail_at_
// picks one to refuse, and reports_ and cleared_ show the error path. Tests clear allocations_
// just before the call they examine, because they index it from 0.
constexpr uint32_t kCell = kScratch;
constexpr uint32_t kIn = kScratch + 0x100;
constexpr uint32_t kOut = kScratch + 0x200;

class MeshPartsTest : public SpatialTest {};

// Every adder on a 3-slot mesh whose slot 0 is taken: kind into slot 1, slot 1
// reported where the adder reports, group id -1 at its kind's place.
TEST_F(MeshPartsTest, AddersTakeTheFirstFreeSlot) {
  // One row per adder. The offsets are inside the new header, and reports says whether the adder
  // writes its slot to the out cell.
  struct Case {
    std::string name;
    uint16_t kind;
    std::function<void(MeshPtr, U16Ptr)> add;
    bool reports;
    uint32_t header_size, count_offset, count, group_offset;
  };
  // The counts differ from the slot number 1 in most rows, so a mixed-up field is seen. For the
  // local part the last argument, 5, is the one expected at +4, and for triangles it is the
  // triangle count, 2, not the 4 after it.
  const std::vector<Case> cases = {
      {"tex triangles", 2, [](MeshPtr m, U16Ptr) { AddTexTrianglePart(m, 0, 3); }, false, 16, 0, 3,
       12},
      {"sprites", 3, [](MeshPtr m, U16Ptr o) { AddSpritePart(m, o, 4); }, true, 16, 4, 4, 6},
      {"local", 4, [](MeshPtr m, U16Ptr) { AddLocalPart(m, 0, 6, 4, 5); }, false, 28, 4, 5, 20},
      {"lines", 6, [](MeshPtr m, U16Ptr o) { AddLinePart(m, o, 2); }, true, 20, 16, 2, 18},
      {"triangles", 1, [](MeshPtr m, U16Ptr o) { kAddKeyedListEntry(m, o, 2, 4, 1); }, true, 80, 4,
       2, 42},
      {"points", 5, [](MeshPtr m, U16Ptr o) { AddPointPart(m, o, 3); }, true, 16, 12, 3, 14},
      {"spheres", 7, [](MeshPtr m, U16Ptr o) { kAddSpherePart(m, o, 2); }, true, 8, 4, 2, 6},
      {"segments", 8, [](MeshPtr m, U16Ptr o) { AddSegmentPart(m, o, 2); }, true, 8, 4, 2, 6},
      {"pairs", 9, [](MeshPtr m, U16Ptr o) { kAddPairPart(m, o, 2); }, true, 12, 4, 2, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint32_t mesh = PlantMesh(1, 3);
    PlantPart(mesh, 0, 1, 80);
    // A marker no adder would report on a 3-slot mesh; adders that do not report must leave it
    // standing.
    PlantU16(kCell, 0xAAAA);
    allocations_.clear();
    c.add(Mesh(mesh), U16Ptr(kCell));
    // Slot 0 keeps its kind and slot 2 stays free, so exactly one slot was taken.
    EXPECT_EQ(ReadU16s(ReadU32(mesh + kKinds), 3), (std::vector<uint16_t>{1, c.kind, 0}));
    EXPECT_EQ(ReadU16(kCell), c.reports ? 1 : 0xAAAA);
    const uint32_t header = ReadU32(ReadU32(mesh + kParts) + 4);
    // The next line reads element 0, so an empty record has to stop the test here.
    ASSERT_FALSE(allocations_.empty());
    // The header must be the first request, ahead of its arrays, and its address must be what the
    // mesh's part table holds for slot 1.
    EXPECT_EQ(allocations_[0], (Allocation{c.header_size, 0, header}));
    EXPECT_EQ(ReadU16(header + c.count_offset), c.count);
    EXPECT_EQ(ReadU16(header + c.group_offset), 0xFFFF);
    // GetPartGroupId has to find the id by the slot's kind. It gives -1 as the plain 16-bit value
    // 0xFFFF, not sign-extended to 32 bits.
    EXPECT_EQ(GetPartGroupId(Mesh(mesh), 1), 0xFFFFu);
  }
}

// The allocator refuses the header: nothing is written through it, no array is asked for, the
// creator gives 0 and the adder's slot stays free (the slot is still reported, as before the
// header is made).
TEST_F(MeshPartsTest, ARefusedHeaderMakesNoPart) {
  // The triangle adder appears twice because a count of zero takes the creator's error path, which
  // must cope with a missing header too.
  const std::vector<std::pair<std::string, std::function<void(MeshPtr, U16Ptr)>>> adders = {
      {"tex triangles", [](MeshPtr m, U16Ptr) { AddTexTrianglePart(m, 0, 3); }},
      {"sprites", [](MeshPtr m, U16Ptr o) { AddSpritePart(m, o, 4); }},
      {"local", [](MeshPtr m, U16Ptr) { AddLocalPart(m, 0, 6, 4, 5); }},
      {"lines", [](MeshPtr m, U16Ptr o) { AddLinePart(m, o, 2); }},
      {"triangles", [](MeshPtr m, U16Ptr o) { kAddKeyedListEntry(m, o, 2, 4, 1); }},
      {"no triangles", [](MeshPtr m, U16Ptr o) { kAddKeyedListEntry(m, o, 0, 4, 1); }},
      {"points", [](MeshPtr m, U16Ptr o) { AddPointPart(m, o, 3); }},
      {"spheres", [](MeshPtr m, U16Ptr o) { kAddSpherePart(m, o, 2); }},
      {"segments", [](MeshPtr m, U16Ptr o) { AddSegmentPart(m, o, 2); }},
      {"pairs", [](MeshPtr m, U16Ptr o) { kAddPairPart(m, o, 2); }},
      {"dual", [](MeshPtr m, U16Ptr o) { AddDualArrayPart(m, o, 3, 2); }},
  };
  for (const auto& [name, add] : adders) {
    SCOPED_TRACE(name);
    const uint32_t mesh = PlantMesh(1, 3);
    PlantPart(mesh, 0, 1, 80);
    allocations_.clear();
    // Request 0, the header, is the one refused.
    fail_at_ = 0;
    add(Mesh(mesh), U16Ptr(kCell));
    // The refused request is itself recorded, so a size of 1 means that no array was asked for
    // afterwards.
    EXPECT_EQ(allocations_.size(), 1u);
    // The kind must not be set before the header is known to exist, or slot 1 would claim a part
    // with a null header.
    EXPECT_EQ(ReadU16s(ReadU32(mesh + kKinds), 3), (std::vector<uint16_t>{1, 0, 0}));
    EXPECT_EQ(ReadU32(ReadU32(mesh + kParts) + 4), 0u);
  }
  // fail_at_ is still 0 from the loop. Clearing the record makes the creator's header the first
  // request again, so it is refused as well.
  allocations_.clear();
  EXPECT_EQ(CreateTrianglePart(3, 2, 1), 0u);
  allocations_.clear();
  EXPECT_EQ(CreateMultiArrayRecord(5, 1), 0u);
  EXPECT_EQ(allocations_.size(), 1u);
}

TEST_F(MeshPartsTest, AFullMeshTakesNoPartAndLeavesTheOutCell) {
  // Both slots are taken, by kinds other than those added below, so neither may be reused or
  // overwritten.
  const uint32_t mesh = PlantMesh(1, 2);
  PlantPart(mesh, 0, 3, 16);
  PlantPart(mesh, 1, 7, 8);
  PlantU16(kCell, 0xAAAA);
  AddLinePart(Mesh(mesh), U16Ptr(kCell), 4);
  kAddKeyedListEntry(Mesh(mesh), U16Ptr(kCell), 1, 0, 0);
  AddDualArrayPart(Mesh(mesh), U16Ptr(kCell), 1, 1);
  AddTexTrianglePart(Mesh(mesh), 0, 1);
  EXPECT_EQ(ReadU16(kCell), 0xAAAA);
  // The slot search has to come before the header is made; otherwise a full mesh would leave an
  // allocated header that no slot refers to.
  EXPECT_TRUE(allocations_.empty());
  EXPECT_EQ(ReadU16s(ReadU32(mesh + kKinds), 2), (std::vector<uint16_t>{3, 7}));
  // A mesh of a negative slot count has no slot either.
  const uint32_t broken = PlantMesh(1, 1);
  // 0xFFFF is -1 as a signed count. Taken as unsigned it would be 65535 slots, and the free slot 0
  // would be filled.
  PlantU16(broken + kSlotCount, 0xFFFF);
  AddSpritePart(Mesh(broken), U16Ptr(kCell), 1);
  EXPECT_EQ(ReadU16(ReadU32(broken + kKinds)), 0);
}

TEST_F(MeshPartsTest, CreatorsAllocateTheirArraysInOrder) {
  struct Case {
    std::string name;
    std::function<uint32_t()> create;
    std::vector<uint32_t> sizes;
    std::vector<uint32_t> array_offsets;  // where the header keeps the arrays, in that order
  };
  // Sizes are count times element size: two sprites take 2 * 44 = 88 bytes, and a local part of 6
  // indices, 4 positions and 4 coordinates takes 12, 48 and 32. A count of zero still requests an
  // array of 0 bytes. The dual part's second array is sized by the full 300, 300 * 56 = 16800,
  // although its header keeps only a byte of that count.
  const std::vector<Case> cases = {
      {"tex triangles", [] { return CreateTexTrianglePart(3); }, {16, 36, 36}, {4, 8}},
      {"sprites", [] { return CreateSpritePart(2); }, {16, 88}, {0}},
      {"local", [] { return CreateLocalPart(6, 4, 4); }, {28, 12, 48, 32}, {8, 12, 16}},
      {"lines", [] { return CreateLinePart(3); }, {20, 12, 12}, {4, 8}},
      {"points", [] { return CreatePointPart(0); }, {16, 0}, {4}},
      {"spheres", [] { return CreateSpherePart(2); }, {8, 24}, {0}},
      {"segments", [] { return CreateSegmentPart(2); }, {8, 16}, {0}},
      {"pairs", [] { return CreatePairPart(0); }, {12, 0}, {0}},
      {"dual", [] { return CreateDualArrayPart(3, 300); }, {12, 24, 16800}, {0, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    allocations_.clear();
    const uint32_t header = c.create();
    EXPECT_EQ(Sizes(), c.sizes);
    // One request for the header plus one for each array; the loop below would read past the
    // record if any were missing.
    ASSERT_EQ(allocations_.size(), c.array_offsets.size() + 1);
    EXPECT_EQ(header, allocations_[0].block);
    // Request 0 is the header, so array i is request i + 1.
    for (size_t i = 0; i < c.array_offsets.size(); ++i)
      EXPECT_EQ(ReadU32(header + c.array_offsets[i]), allocations_[i + 1].block);
  }
}

TEST_F(MeshPartsTest, CreatorCountFields) {
  const uint32_t local = CreateLocalPart(6, 4, 4);
  // The 16-bit fields at +4 and +6 hold the two later counts; the index count, 6, is in neither.
  EXPECT_EQ(ReadU16s(local + 4, 2), (std::vector<uint16_t>{4, 4}));
  const uint32_t sprites = CreateSpritePart(5);
  EXPECT_EQ(ReadU16(sprites + 4), 5);
  EXPECT_EQ(ReadU8(sprites + 8), 0);
  const uint32_t dual = CreateDualArrayPart(3, 300);
  EXPECT_EQ(ReadU16(dual + 8), 3);
  // 300 - 256 = 44, so this field cannot be used to recover the length of the second array.
  EXPECT_EQ(ReadU8(dual + 10), 44);  // the low byte of 300
}

TEST_F(MeshPartsTest, TrianglePartArraysByTheirCounts) {
  struct Case {
    int16_t triangles, coordinates, sets;
    std::vector<uint32_t> sizes;
    bool tex_indices, coords;
  };
  // With 10 triangles and one set, the index triples take 10 * 6 = 60 bytes, the texture triples
  // 60 and the face normals 10 * 12 = 120. Without sets the texture triples are left out, and
  // without coordinates the last array is. Two sets double the texture triples: 2 * 2 * 6 = 24.
  for (const Case& c : {Case{10, 0, 1, {80, 60, 60, 120}, true, false},
                        Case{10, 4, 0, {80, 60, 120, 32}, false, true},
                        Case{2, 3, 2, {80, 12, 24, 24, 24}, true, true}}) {
    allocations_.clear();
    const uint32_t part = CreateTrianglePart(c.triangles, c.coordinates, c.sets);
    EXPECT_EQ(Sizes(), c.sizes);
    EXPECT_EQ(ReadU16s(part + 4, 3), (std::vector<uint16_t>{static_cast<uint16_t>(c.triangles),
                                                            static_cast<uint16_t>(c.coordinates),
                                                            static_cast<uint16_t>(c.sets)}));
    // The vertex index array comes straight after the header in each case, so its address can be
    // compared exactly; the places of the later arrays shift with the counts.
    EXPECT_EQ(ReadU32(part + 12), allocations_[1].block);
    // An array that was not requested must leave a null address in the header, which is how it can
    // be told from a present one.
    EXPECT_EQ(ReadU32(part + 16) != 0, c.tex_indices);
    EXPECT_NE(ReadU32(part + 20), 0u);
    EXPECT_EQ(ReadU32(part + 24) != 0, c.coords);
    // From here on the header's starting values are checked. They must be written explicitly and
    // do not depend on the counts; the group id at +42 and the word at +76 start as -1, the byte
    // at +48 as 1.
    EXPECT_EQ(ReadU32(part + 0), 0u);
    EXPECT_EQ(ReadU32(part + 28), 0u);
    EXPECT_EQ(ReadU16(part + 32), 0);
    EXPECT_EQ(ReadU16(part + 42), 0xFFFF);
    EXPECT_EQ(ReadU8(part + 48), 1);
    EXPECT_EQ(ReadU16(part + 50), 0);
    EXPECT_EQ(ReadU32(part + 76), 0xFFFFFFFFu);
  }
  // The error report belongs to a count of zero triangles alone, so none of these cases may cause
  // one.
  EXPECT_TRUE(reports_.empty());
}

TEST_F(MeshPartsTest, ATrianglePartOfNoTrianglesReportsError9AndKeepsItsCoordinates) {
  const uint32_t part = CreateTrianglePart(0, 4, 1);
  // One texture set is asked for, yet zero triangles leave out the three per-triangle arrays. Only
  // the header and 4 * 8 = 32 bytes of coordinates remain.
  EXPECT_EQ(Sizes(), (std::vector<uint32_t>{80, 32}));
  EXPECT_EQ(ReadU32(part + 12), 0u);
  EXPECT_EQ(ReadU32(part + 16), 0u);
  EXPECT_EQ(ReadU32(part + 20), 0u);
  EXPECT_EQ(ReadU32(part + 24), allocations_[1].block);
  EXPECT_EQ(cleared_, (std::vector<uint32_t>{0}));
  // The fourth value is the error number, 9. One report is expected, after one clearing recorded
  // in cleared_.
  EXPECT_EQ(reports_, (std::vector<Report>{{4, 7, 0, 9, 0xFFFFFFFF, 255, 255, 0}}));
  // Reporting the error does not cut the creator short: the header still gets its starting values
  // and is returned usable.
  EXPECT_EQ(ReadU16(part + 42), 0xFFFF);
}

TEST_F(MeshPartsTest, MultiArrayRecordTakesOneSecondEntryForNone) {
  const uint32_t record = CreateMultiArrayRecord(5, 0);
  // The second count of 0 is raised to 1, which gives the 8-byte array. The other sizes follow
  // from 5: 40, 40, 60 and 240 bytes are 8, 8, 12 and 48 per entry.
  EXPECT_EQ(Sizes(), (std::vector<uint32_t>{28, 40, 40, 60, 8, 240}));
  // The raised count is stored too, so the header agrees with the array that was really allocated.
  EXPECT_EQ(ReadU16s(record + 4, 2), (std::vector<uint16_t>{5, 1}));
  // Fields in record order: 8-byte array, vectors, second 8-byte array, M
  // entries, 48-byte blocks.
  const std::vector<size_t> allocation_of_field = {1, 3, 2, 4, 5};
  for (size_t i = 0; i < allocation_of_field.size(); ++i)
    EXPECT_EQ(ReadU32(record + 8 + 4 * static_cast<uint32_t>(i)),
              allocations_[allocation_of_field[i]].block);
}

// Each accessor writes what the getters and the literal layout read back.
TEST_F(MeshPartsTest, KindOneAccessors) {
  const uint32_t mesh = PlantMesh(1, 2);
  const uint32_t part = PlantPart(mesh, 1, 1, 80);
  // Room for 3 triangles of 6 bytes, 6 texture triples (two sets of 3), 3 normals of 12 bytes and
  // 3 coordinate pairs of 8.
  const uint32_t triangles = Take(18), tex = Take(36), normals = Take(36), coords = Take(24);
  PlantU32(part + 12, triangles);
  PlantU32(part + 16, tex);
  PlantU32(part + 20, normals);
  PlantU32(part + 24, coords);
  PlantU16(part + 4, 3);
  // The arguments are slot, then triangle, then its vertices. Triangle 2 starts at 2 * 6 = 12.
  kSetMeshTriangle(Mesh(mesh), 1, 2, 7, 8, 9);
  EXPECT_EQ(ReadU16s(triangles + 12, 3), (std::vector<uint16_t>{7, 8, 9}));
  GetMeshTriangle(Mesh(mesh), 1, 2, U16Ptr(kOut), U16Ptr(kOut + 2), U16Ptr(kOut + 4));
  EXPECT_EQ(ReadU16s(kOut, 3), (std::vector<uint16_t>{7, 8, 9}));
  // The triple number runs on through the sets and is not limited by the part's triangle count of
  // 3; triple 5 starts at 5 * 6 = 30.
  SetMeshTexIndices(Mesh(mesh), 1, 5, 1, 2, 3);  // triple 5 of all sets
  EXPECT_EQ(ReadU16s(tex + 30, 3), (std::vector<uint16_t>{1, 2, 3}));
  GetMeshTexIndices(Mesh(mesh), 1, 5, U16Ptr(kOut + 8), U16Ptr(kOut + 10), U16Ptr(kOut + 12));
  EXPECT_EQ(ReadU16s(kOut + 8, 3), (std::vector<uint16_t>{1, 2, 3}));
  PlantFloat(kIn, 0.25f);
  PlantFloat(kIn + 4, -1.0f);
  PlantFloat(kIn + 8, 3.0f);
  SetMeshFaceNormal(Mesh(mesh), 1, 1, Vec3Ptr(kIn));
  EXPECT_EQ(ReadFloats(normals + 12, 3), (std::vector<float>{0.25f, -1, 3}));
  GetMeshFaceNormal(Mesh(mesh), 1, 1, Vec3Ptr(kOut + 16));
  EXPECT_EQ(ReadFloats(kOut + 16, 3), (std::vector<float>{0.25f, -1, 3}));
  // The pair is taken from the first two floats of the same input, so 3.0 must not appear. Pair 2
  // starts at 2 * 8 = 16.
  kSetMeshTexCoord(Mesh(mesh), 1, 2, TexPairPtr(kIn));
  EXPECT_EQ(ReadFloats(coords + 16, 2), (std::vector<float>{0.25f, -1}));
  GetMeshTexCoord(Mesh(mesh), 1, 2, TexPairPtr(kOut + 32));
  EXPECT_EQ(ReadFloats(kOut + 32, 2), (std::vector<float>{0.25f, -1}));
  // The material of this kind belongs to the whole part and sits at +0 of the header, so there is
  // no element argument.
  kSetMeshPartMaterial(Mesh(mesh), 1, 0x82345670);
  EXPECT_EQ(ReadU32(part), 0x82345670u);
  GetMeshPartMaterial(Mesh(mesh), 1, U32Ptr(kOut + 40));
  EXPECT_EQ(ReadU32(kOut + 40), 0x82345670u);
  SetMeshPartByte(Mesh(mesh), 1, 0x5A);
  EXPECT_EQ(ReadU8(part + 48), 0x5A);
  EXPECT_EQ(GetMeshPartCount(Mesh(mesh), 1), 3);
}

TEST_F(MeshPartsTest, KindTwoToSixAccessors) {
  const uint32_t mesh = PlantMesh(1, 6);
  // Four different floats; the setters below start at different ones, so a wrong source or length
  // changes the result.
  PlantFloat(kIn, 1.5f);
  PlantFloat(kIn + 4, 2.5f);
  PlantFloat(kIn + 8, 3.5f);
  PlantFloat(kIn + 12, 4.5f);
  // Kind 2: 12-byte triangles (indices, record at +8), normals.
  const uint32_t tex = PlantPart(mesh, 0, 2, 16);
  const uint32_t tris = Take(36), tex_normals = Take(36);
  PlantU32(tex + 4, tris);
  PlantU32(tex + 8, tex_normals);
  // Triangle 1 starts at 12, and its record address follows the three indices and 2 unused bytes,
  // at 12 + 8 = 20.
  SetTexTriangle(Mesh(mesh), 0, 1, 4, 5, 6, 0x82001230);
  EXPECT_EQ(ReadU16s(tris + 12, 3), (std::vector<uint16_t>{4, 5, 6}));
  EXPECT_EQ(ReadU32(tris + 20), 0x82001230u);
  GetTexTriangle(Mesh(mesh), 0, 1, U16Ptr(kOut), U16Ptr(kOut + 2), U16Ptr(kOut + 4),
                 U32Ptr(kOut + 8));
  EXPECT_EQ(ReadU16s(kOut, 3), (std::vector<uint16_t>{4, 5, 6}));
  EXPECT_EQ(ReadU32(kOut + 8), 0x82001230u);
  SetTexTriangleNormal(Mesh(mesh), 0, 2, Vec3Ptr(kIn));
  EXPECT_EQ(ReadFloats(tex_normals + 24, 3), (std::vector<float>{1.5f, 2.5f, 3.5f}));
  GetTexTriangleNormal(Mesh(mesh), 0, 2, Vec3Ptr(kOut + 16));
  EXPECT_EQ(ReadFloats(kOut + 16, 3), (std::vector<float>{1.5f, 2.5f, 3.5f}));
  // Kind 3: 44-byte sprites.
  const uint32_t sprites = PlantPart(mesh, 1, 3, 16);
  const uint32_t elements = Take(88);
  PlantU32(sprites, elements);
  // Element 1 is used throughout, since element 0 would not reveal a wrong element size.
  const uint32_t s1 = elements + 44;
  SetSpriteDescriptor(Mesh(mesh), 1, 1, 0x82440000);
  SetSpriteScale(Mesh(mesh), 1, 1, TexPairPtr(kIn));
  SetSpriteVector(Mesh(mesh), 1, 1, Vec3Ptr(kIn + 4));
  // The first pair comes from the later input floats and the second from the earlier ones, so
  // exchanged arguments are caught: 3.5, 4.5 belong at +24 and 1.5, 2.5 at +32.
  SetSpritePairs(Mesh(mesh), 1, 1, TexPairPtr(kIn + 8), TexPairPtr(kIn));
  SetSpriteVertex(Mesh(mesh), 1, 1, 77);
  EXPECT_EQ(ReadU32(s1), 0x82440000u);
  EXPECT_EQ(ReadFloats(s1 + 4, 2), (std::vector<float>{1.5f, 2.5f}));
  EXPECT_EQ(ReadFloats(s1 + 12, 3), (std::vector<float>{2.5f, 3.5f, 4.5f}));
  EXPECT_EQ(ReadFloats(s1 + 24, 4), (std::vector<float>{3.5f, 4.5f, 1.5f, 2.5f}));
  EXPECT_EQ(ReadU16(s1 + 40), 77);
  GetSpriteDescriptor(Mesh(mesh), 1, 1, U32Ptr(kOut));
  GetSpriteScale(Mesh(mesh), 1, 1, TexPairPtr(kOut + 4));
  GetSpriteVertex(Mesh(mesh), 1, 1, U16Ptr(kOut + 12));
  EXPECT_EQ(ReadU32(kOut), 0x82440000u);
  EXPECT_EQ(ReadFloats(kOut + 4, 2), (std::vector<float>{1.5f, 2.5f}));
  EXPECT_EQ(ReadU16(kOut + 12), 77);
  // Kind 4: own indices, positions and coordinates.
  const uint32_t local = PlantPart(mesh, 2, 4, 28);
  // Three separate arrays: a local part's indices, positions and coordinates are counted
  // independently, and each setter below uses a different element number.
  const uint32_t indices = Take(8), positions = Take(36), coords = Take(24);
  PlantU32(local + 8, indices);
  PlantU32(local + 12, positions);
  PlantU32(local + 16, coords);
  SetLocalIndex(Mesh(mesh), 2, 3, 0x1234);
  SetLocalVertex(Mesh(mesh), 2, 2, Vec3Ptr(kIn));
  SetLocalTexCoord(Mesh(mesh), 2, 1, TexPairPtr(kIn + 8));
  EXPECT_EQ(ReadU16(indices + 6), 0x1234);
  EXPECT_EQ(ReadFloats(positions + 24, 3), (std::vector<float>{1.5f, 2.5f, 3.5f}));
  EXPECT_EQ(ReadFloats(coords + 8, 2), (std::vector<float>{3.5f, 4.5f}));
  GetLocalIndex(Mesh(mesh), 2, 3, U16Ptr(kOut));
  GetLocalVertex(Mesh(mesh), 2, 2, Vec3Ptr(kOut + 4));
  GetLocalTexCoord(Mesh(mesh), 2, 1, TexPairPtr(kOut + 16));
  EXPECT_EQ(ReadU16(kOut), 0x1234);
  EXPECT_EQ(ReadFloats(kOut + 4, 3), (std::vector<float>{1.5f, 2.5f, 3.5f}));
  EXPECT_EQ(ReadFloats(kOut + 16, 2), (std::vector<float>{3.5f, 4.5f}));
  // Kind 5: float +0, indices +4, word +8, count +12.
  const uint32_t points = PlantPart(mesh, 3, 5, 16);
  const uint32_t point_indices = Take(8);
  PlantU32(points + 4, point_indices);
  PlantU16(points + 12, 4);
  // Point elements are bare 16-bit indices, so element 2 is at +4. The float and the word belong
  // to the whole part and live in its header.
  SetPointIndex(Mesh(mesh), 3, 2, 31);
  SetPointPartFloat(Mesh(mesh), 3, -2.0f);
  SetPointPartWord(Mesh(mesh), 3, 0xCAFE);
  EXPECT_EQ(ReadU16(point_indices + 4), 31);
  EXPECT_EQ(ReadFloat(points), -2.0f);
  EXPECT_EQ(ReadU32(points + 8), 0xCAFEu);
  EXPECT_EQ(GetPointIndex(Mesh(mesh), 3, 2), 31);
  EXPECT_EQ(GetPointPartFloat(Mesh(mesh), 3), -2.0f);
  EXPECT_EQ(GetPointPartWord(Mesh(mesh), 3), 0xCAFEu);
  EXPECT_EQ(GetPointCount(Mesh(mesh), 3), 4);
  // Kind 6: float +0, pairs +4, words +8, count +16.
  const uint32_t lines = PlantPart(mesh, 4, 6, 20);
  // Two parallel arrays with 4 bytes per line each: vertex pairs in one, words in the other.
  const uint32_t pairs = Take(12), words = Take(12);
  PlantU32(lines + 4, pairs);
  PlantU32(lines + 8, words);
  PlantU16(lines + 16, 3);
  SetLine(Mesh(mesh), 4, 2, 10, 11);
  SetLineWord(Mesh(mesh), 4, 1, 0xBEEF);
  SetLinePartFloat(Mesh(mesh), 4, 0.75f);
  EXPECT_EQ(ReadU16s(pairs + 8, 2), (std::vector<uint16_t>{10, 11}));
  EXPECT_EQ(ReadU32(words + 4), 0xBEEFu);
  EXPECT_EQ(ReadFloat(lines), 0.75f);
  GetLine(Mesh(mesh), 4, 2, U16Ptr(kOut), U16Ptr(kOut + 2));
  GetLineWord(Mesh(mesh), 4, 1, U32Ptr(kOut + 4));
  EXPECT_EQ(ReadU16s(kOut, 2), (std::vector<uint16_t>{10, 11}));
  EXPECT_EQ(ReadU32(kOut + 4), 0xBEEFu);
  EXPECT_EQ(GetLinePartFloat(Mesh(mesh), 4), 0.75f);
  // Lines keep their count at +16, unlike the kinds that have it at +4, so they need a getter of
  // their own.
  EXPECT_EQ(GetLineCount(Mesh(mesh), 4), 3);
}

TEST_F(MeshPartsTest, KindSevenToNineAccessors) {
  const uint32_t mesh = PlantMesh(1, 3);
  // 12-byte spheres: radius +0, material +4, vertex +8.
  const uint32_t spheres = PlantPart(mesh, 0, 7, 8);
  const uint32_t sphere_elements = Take(36);
  PlantU32(spheres, sphere_elements);
  PlantU16(spheres + 4, 3);
  // Element 2 starts at 2 * 12 = 24, which puts radius, material and vertex at 24, 28 and 32.
  kSetSphereElementRadius(Mesh(mesh), 0, 2, 6.5f);
  kSetSphereElementMaterial(Mesh(mesh), 0, 2, 0x82777770);
  kSetSphereElementVertex(Mesh(mesh), 0, 2, 12);
  EXPECT_EQ(ReadFloat(sphere_elements + 24), 6.5f);
  EXPECT_EQ(ReadU32(sphere_elements + 28), 0x82777770u);
  EXPECT_EQ(ReadU16(sphere_elements + 32), 12);
  EXPECT_EQ(GetSphereElementRadius(Mesh(mesh), 0, 2), 6.5f);
  EXPECT_EQ(GetSphereElementMaterial(Mesh(mesh), 0, 2), 0x82777770u);
  EXPECT_EQ(GetSphereElementVertex(Mesh(mesh), 0, 2), 12);
  // The same getter serves triangles and spheres, as both keep the count at +4 of the header.
  EXPECT_EQ(GetMeshPartCount(Mesh(mesh), 0), 3);
  // 8-byte segments: two vertices, material +4.
  const uint32_t segments = PlantPart(mesh, 1, 8, 8);
  const uint32_t segment_elements = Take(16);
  PlantU32(segments, segment_elements);
  // Segment 1 starts at 8. Its material is kept per segment, at 8 + 4 = 12, not in the part
  // header.
  SetSegment(Mesh(mesh), 1, 1, 3, 4);
  SetSegmentMaterial(Mesh(mesh), 1, 1, 0x82888880);
  EXPECT_EQ(ReadU16s(segment_elements + 8, 2), (std::vector<uint16_t>{3, 4}));
  EXPECT_EQ(ReadU32(segment_elements + 12), 0x82888880u);
  GetSegment(Mesh(mesh), 1, 1, U16Ptr(kOut), U16Ptr(kOut + 2));
  EXPECT_EQ(ReadU16s(kOut, 2), (std::vector<uint16_t>{3, 4}));
  EXPECT_EQ(GetSegmentMaterial(Mesh(mesh), 1, 1), 0x82888880u);
  // 12-byte pairs: two vertices, float +4, word +8.
  const uint32_t pairs = PlantPart(mesh, 2, 9, 12);
  const uint32_t pair_elements = Take(24);
  PlantU32(pairs, pair_elements);
  // Pair 1 starts at 12; the float and word that follow the two indices are at 16 and 20.
  kSetPairElementIndices(Mesh(mesh), 2, 1, 5, 6);
  kSetPairElementFloat(Mesh(mesh), 2, 1, -0.5f);
  kSetPairElementWord(Mesh(mesh), 2, 1, 0x99);
  EXPECT_EQ(ReadU16s(pair_elements + 12, 2), (std::vector<uint16_t>{5, 6}));
  EXPECT_EQ(ReadFloat(pair_elements + 16), -0.5f);
  EXPECT_EQ(ReadU32(pair_elements + 20), 0x99u);
  GetPairElementIndices(Mesh(mesh), 2, 1, U16Ptr(kOut), U16Ptr(kOut + 2));
  EXPECT_EQ(ReadU16s(kOut, 2), (std::vector<uint16_t>{5, 6}));
  EXPECT_EQ(GetPairElementFloat(Mesh(mesh), 2, 1), -0.5f);
  EXPECT_EQ(GetPairElementWord(Mesh(mesh), 2, 1), 0x99u);
}

// The per-kind group accessors write at their kind's place whatever the slot
// holds.
TEST_F(MeshPartsTest, GroupAccessorsByKindPlace) {
  const uint32_t mesh = PlantMesh(1, 1);
  // 80 bytes make room for the farthest place written, +42.
  const uint32_t header = PlantPart(mesh, 0, 0, 80);  // an empty slot: the kind is not looked at
  // The kind is chosen by the template argument, so the caller must know what the slot holds.
  // Kinds 3, 7, 8 and 9 share +6.
  const std::vector<std::pair<uint32_t, std::function<void(uint16_t)>>> setters = {
      {42, [&](uint16_t g) { SetKindPartGroup<1>(Mesh(mesh), 0, g); }},
      {12, [&](uint16_t g) { SetKindPartGroup<2>(Mesh(mesh), 0, g); }},
      {6, [&](uint16_t g) { SetKindPartGroup<3>(Mesh(mesh), 0, g); }},
      {20, [&](uint16_t g) { SetKindPartGroup<4>(Mesh(mesh), 0, g); }},
      {14, [&](uint16_t g) { SetKindPartGroup<5>(Mesh(mesh), 0, g); }},
      {18, [&](uint16_t g) { SetKindPartGroup<6>(Mesh(mesh), 0, g); }},
      {6, [&](uint16_t g) { SetKindPartGroup<7>(Mesh(mesh), 0, g); }},
      {6, [&](uint16_t g) { SetKindPartGroup<8>(Mesh(mesh), 0, g); }},
      {6, [&](uint16_t g) { SetKindPartGroup<9>(Mesh(mesh), 0, g); }},
  };
  // The value goes up before each call, 101 for the first and 109 for the last. Setters that share
  // +6 therefore cannot pass on a value left by an earlier one.
  uint16_t group = 100;
  for (const auto& [offset, set] : setters) {
    set(++group);
    EXPECT_EQ(ReadU16(header + offset), group) << offset;
  }
  // Planted directly rather than through the setters, so the getters are checked on their own.
  PlantU16(header + 42, 3);
  PlantU16(header + 18, 4);
  EXPECT_EQ(GetKindPartGroup<1>(Mesh(mesh), 0), 3);
  EXPECT_EQ(GetKindPartGroup<6>(Mesh(mesh), 0), 4);
}

TEST_F(MeshPartsTest, ElementMaterialByKind) {
  const uint32_t mesh = PlantMesh(1, 4);
  const uint32_t triangles = PlantPart(mesh, 0, 1, 80);
  const uint32_t tex = PlantPart(mesh, 1, 2, 16);
  // Each 12-byte triangle holds its record's address at +8, so the two addresses go to 8 and 12 +
  // 8 = 20. The material is then at +24 of the record, one step further away than in the other
  // kinds.
  const uint32_t tris = Take(24), record0 = Take(28), record1 = Take(28);
  PlantU32(tex + 4, tris);
  PlantU32(tris + 8, record0);
  PlantU32(tris + 20, record1);
  const uint32_t spheres = PlantPart(mesh, 2, 7, 8);
  PlantU32(spheres, Take(24));
  const uint32_t sprites = PlantPart(mesh, 3, 3, 16);
  PlantU32(sprites, Take(44));
  // Element 5 makes no difference for kind 1, whose material belongs to the part; reading it back
  // below as element 9 gives the same value.
  SetMeshElementMaterial(Mesh(mesh), 0, 5, 0x11);
  SetMeshElementMaterial(Mesh(mesh), 1, 1, 0x22);
  SetMeshElementMaterial(Mesh(mesh), 2, 1, 0x33);
  // Sprites have no material reached this way: the call must change none of the element's 44
  // bytes, and the getter gives 0.
  SetMeshElementMaterial(Mesh(mesh), 3, 0, 0x44);
  EXPECT_EQ(ReadU32(triangles), 0x11u);
  EXPECT_EQ(ReadU32(record1 + 24), 0x22u);  // the triangle's own record
  // The neighbouring triangle's record must stay untouched.
  EXPECT_EQ(ReadU32(record0 + 24), 0u);
  // Sphere 1 starts at 12 and keeps its material at +4, hence 16.
  EXPECT_EQ(ReadU32(ReadU32(spheres) + 16), 0x33u);
  EXPECT_EQ(ReadBytes(ReadU32(sprites), 44), std::vector<uint8_t>(44, 0));
  EXPECT_EQ(GetMeshElementMaterial(Mesh(mesh), 0, 9), 0x11u);
  EXPECT_EQ(GetMeshElementMaterial(Mesh(mesh), 1, 1), 0x22u);
  EXPECT_EQ(GetMeshElementMaterial(Mesh(mesh), 2, 1), 0x33u);
  EXPECT_EQ(GetMeshElementMaterial(Mesh(mesh), 3, 0), 0u);
}

TEST_F(MeshPartsTest, SameIndexPairIsUnordered) {
  struct Case {
    uint16_t a, b, c, d;
    bool same;
  };
  // {3, 5} against {3, 3} is the telling case: both 3s occur in the first pair, but the 5 has no
  // partner. Equal indices within a pair are allowed, and one shared index is not enough.
  for (const Case& c : {Case{3, 5, 5, 3, true}, Case{3, 5, 3, 5, true}, Case{3, 5, 3, 3, false},
                        Case{4, 4, 4, 4, true}, Case{1, 2, 2, 3, false}}) {
    EXPECT_EQ(SameIndexPair(c.a, c.b, c.c, c.d), c.same) << c.a << c.b << c.c << c.d;
  }
}

TEST_F(MeshPartsTest, CountResetLeavesLinesAndTriangles) {
  const uint32_t mesh = PlantMesh(5, 6);
  const uint32_t points = PlantPart(mesh, 0, 5, 16);
  const uint32_t lines = PlantPart(mesh, 1, 6, 20);
  const uint32_t spheres = PlantPart(mesh, 2, 7, 8);
  const uint32_t segments = PlantPart(mesh, 3, 8, 8);
  const uint32_t pairs = PlantPart(mesh, 4, 9, 12);
  const uint32_t triangles = PlantPart(mesh, 5, 1, 80);
  PlantU16(points + 12, 3);
  PlantU16(lines + 16, 4);
  // These four kinds have the count at +4, so a reset that went by place and not by kind would
  // clear the triangles as well.
  for (uint32_t header : {spheres, segments, pairs, triangles})
    PlantU16(header + 4, 2);
  // Only counts are meant to change, the mesh's vertex count among them; the slots keep their
  // parts, so the mesh can be filled again.
  ResetMeshElementCounts(Mesh(mesh));
  EXPECT_EQ(ReadU16(mesh + kVertexCount), 0);
  EXPECT_EQ(ReadU16(points + 12), 0);
  // Lines keep their 4 and, below, triangles their 2, so a caller cannot take the mesh for empty
  // after a reset if it holds either kind.
  EXPECT_EQ(GetLineCount(Mesh(mesh), 1), 4);
  EXPECT_EQ(ReadU16(spheres + 4), 0);
  EXPECT_EQ(ReadU16(segments + 4), 0);
  EXPECT_EQ(ReadU16(pairs + 4), 0);
  EXPECT_EQ(ReadU16(triangles + 4), 2);
}

}  // namespace
}  // namespace tavo::render::spatial::test
