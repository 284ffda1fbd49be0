// The dynamic mesh container: creation on both channels (allocation order and
// sizes, the fields set and cleared), initialisation, destruction of every part
// kind in its order, clones at smaller, equal and larger slot counts, private
// vertex arrays, vertex block copies, part-slot sharing and header copies, and
// the texture record.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/render_spatial_fixture.h"
#include "support/log_capture.h"

namespace tavo::render::spatial::test {
namespace {

// The cell that receives a created mesh or record and is handed to destruction. The part tests
// reuse it as the 16-bit output for a slot index.
constexpr uint32_t kCell = kScratch;

class MeshContainerTest : public SpatialTest {};

TEST_F(MeshContainerTest, CreateAllocatesRecordKindsPartsPositionsNormalsAndInitialises) {
  // A nonzero start value, so that the cell can only hold the mesh address if creation wrote it.
  PlantU32(kCell, 0xAAAAAAAA);
  kCreateDynamicMesh(kCell, 4, 3);
  const uint32_t mesh = ReadU32(kCell);
  ASSERT_EQ(allocations_.size(), 5u);
  // For 4 vertices and 3 slots: the 92-byte record, kinds 3 * 2 = 6, parts 3 * 4 = 12, then
  // positions and normals at 4 * 12 = 48 each.
  EXPECT_EQ(Sizes(), (std::vector<uint32_t>{92, 6, 12, 48, 48}));
  for (const Allocation& a : allocations_)
    EXPECT_EQ(a.channel, 0u);
  EXPECT_EQ(mesh, allocations_[0].block);
  EXPECT_EQ(ReadU32(mesh + kKinds), allocations_[1].block);
  EXPECT_EQ(ReadU32(mesh + kParts), allocations_[2].block);
  EXPECT_EQ(ReadU32(mesh + kPositions), allocations_[3].block);
  EXPECT_EQ(ReadU32(mesh + kNormals), allocations_[4].block);
  EXPECT_EQ(ReadU16s(ReadU32(mesh + kKinds), 3), (std::vector<uint16_t>{0, 0, 0}));
  EXPECT_EQ(ReadU16(mesh + kVertexCount), 4);
  EXPECT_EQ(ReadU16(mesh + kSlotCount), 3);
  EXPECT_EQ(ReadU16(mesh + kRecordCount), 0);
  EXPECT_EQ(ReadU16(mesh + kGroupCount), 0);
  EXPECT_EQ(ReadU32(mesh + kRecords), 0u);
  EXPECT_EQ(ReadU32(mesh + kWord72), 1u);
  EXPECT_EQ(ReadU32(mesh + kWord76), 1u);
}

TEST_F(MeshContainerTest, InitialisationClearsTheGivenSlotsAndTheScalarFields) {
  const uint32_t mesh = PlantMesh(2, 3);
  for (uint32_t slot = 0; slot < 3; ++slot)
    PlantU16(ReadU32(mesh + kKinds) + 2 * slot, 5);
  for (uint32_t offset : {kWord8, kGroupBoxes, kAlignMode, kWord88, kRadius})
    PlantU32(mesh + offset, 0x11111111);
  PlantU8(mesh + kByte12, 9);
  PlantU8(mesh + kByte13, 9);
  PlantU16(mesh + kGroupCount, 4);
  // The vertex argument 99 deliberately differs from the planted 2, and the count still reads 2
  // afterwards: initialisation does not store it. With a slot argument of 2, the third kind keeps
  // its 5.
  InitDynamicMesh(Mesh(mesh), 99, 2);
  EXPECT_EQ(ReadU16s(ReadU32(mesh + kKinds), 3), (std::vector<uint16_t>{0, 0, 5}));
  for (uint32_t offset : {kWord8, kGroupBoxes, kAlignMode, kWord88})
    EXPECT_EQ(ReadU32(mesh + offset), 0u) << offset;
  EXPECT_EQ(ReadU8(mesh + kByte12), 0);
  EXPECT_EQ(ReadU8(mesh + kByte13), 0);
  EXPECT_EQ(ReadU16(mesh + kGroupCount), 0);
  EXPECT_EQ(ReadU32(mesh + kWord72), 1u);
  EXPECT_EQ(ReadU32(mesh + kWord76), 1u);
  EXPECT_EQ(ReadU32(mesh + kRadius), 0x11111111u);  // not an initialised field
  EXPECT_EQ(ReadU16(mesh + kVertexCount), 2);
}

TEST_F(MeshContainerTest, InitialisationStopsAtTheMeshsOwnSlotCount) {
  const uint32_t mesh = PlantMesh(1, 2);
  // Two slots of 2 bytes each put the end at offset 4. Blocks are handed out in steps of 16 bytes,
  // so this word is still inside the kind array's own block and overwrites no other data.
  const uint32_t after = ReadU32(mesh + kKinds) + 4;  // the bytes just past the kind array
  PlantU16(after, 0x7777);
  // Asks for 8 slots on a mesh that has 2. The smaller number must win, or the clearing would run
  // over the marker.
  InitDynamicMesh(Mesh(mesh), 1, 8);
  EXPECT_EQ(ReadU16(after), 0x7777);
}

TEST_F(MeshContainerTest, RecordArrayOnlyForANonZeroCountOnTheFirstChannel) {
  struct Case {
    int16_t records;
    std::vector<uint32_t> sizes;
    bool has_array;
  };
  // One vertex and two slots give the five common sizes. A texture record takes 28 bytes, so two
  // of them add a sixth request of 56, while a count of 0 adds none and leaves the pointer null.
  for (const Case& c :
       {Case{0, {92, 4, 8, 12, 12}, false}, Case{2, {92, 4, 8, 12, 12, 56}, true}}) {
    // The list holds the requests of the previous case as well unless it is cleared here.
    allocations_.clear();
    CreateDynamicMeshWithRecords(kCell, 1, 2, c.records);
    const uint32_t mesh = ReadU32(kCell);
    EXPECT_EQ(Sizes(), c.sizes);
    EXPECT_EQ(ReadU32(mesh + kRecords) != 0, c.has_array);
    EXPECT_EQ(ReadU16(mesh + kRecordCount), static_cast<uint16_t>(c.records));
  }
}

TEST_F(MeshContainerTest, SecondaryMeshesClearWhatTheSecondChannelLeaves) {
  // The allocator double fills this channel with 0xCD, so a zero read below proves an explicit
  // clear and not a block that happened to be empty.
  kCreateDynamicMeshSecondary(kCell, 2, 2);
  const uint32_t mesh = ReadU32(kCell);
  EXPECT_EQ(Sizes(), (std::vector<uint32_t>{92, 4, 8, 24, 24}));
  for (const Allocation& a : allocations_)
    EXPECT_EQ(a.channel, 1u);
  EXPECT_EQ(ReadFloats(ReadU32(mesh + kPositions), 6), std::vector<float>(6, 0.0f));
  EXPECT_EQ(ReadFloats(ReadU32(mesh + kNormals), 6), std::vector<float>(6, 0.0f));
  for (uint32_t offset : {kWord8, kRecords, kWord80, kGroupBoxes, kAlignMode, kWord88})
    EXPECT_EQ(ReadU32(mesh + offset), 0u) << offset;
  // Reads the four adjacent 16-bit counts in one go: vertices, slots, records, groups.
  EXPECT_EQ(ReadU16s(mesh + kVertexCount, 4), (std::vector<uint16_t>{2, 2, 0, 0}));
  EXPECT_EQ(ReadU8(mesh + kByte12), 0);
  EXPECT_EQ(ReadU8(mesh + kByte13), 0);
  EXPECT_EQ(ReadU16s(ReadU32(mesh + kKinds), 2), (std::vector<uint16_t>{0, 0}));
  // The sphere and the part array are the channel's: nothing here clears them.
  EXPECT_EQ(ReadU32(mesh + kRadius), 0xCDCDCDCDu);
  EXPECT_EQ(ReadU32(ReadU32(mesh + kParts)), 0xCDCDCDCDu);
}

TEST_F(MeshContainerTest, SecondaryRecordVariantAllocatesTheRecordArrayEvenForNone) {
  kCreateDynamicMeshWithRecordsSecondary(kCell, 1, 1, 0);
  const uint32_t mesh = ReadU32(kCell);
  ASSERT_EQ(allocations_.size(), 6u);
  // A request of size 0 still gets a nonzero address from the double, and the mesh keeps it. A
  // nonnull record array therefore does not mean that there are records here; the count does.
  EXPECT_EQ(allocations_[5], (Allocation{0, 1, ReadU32(mesh + kRecords)}));
  allocations_.clear();
  kCreateDynamicMeshWithRecordsSecondary(kCell, 1, 1, 3);
  // Three records of 28 bytes.
  EXPECT_EQ(allocations_.back().size, 84u);
  EXPECT_EQ(ReadU16(ReadU32(kCell) + kRecordCount), 3);
}

TEST_F(MeshContainerTest, AFailedRecordAllocationStoresNoMesh) {
  // The failure index counts from 0 over the recorded requests, so this refuses the mesh record
  // itself. The single entry checked below shows that none of the arrays is requested afterwards.
  fail_at_ = 0;
  PlantU32(kCell, 0xAAAAAAAA);
  kCreateDynamicMesh(kCell, 4, 3);
  EXPECT_EQ(ReadU32(kCell), 0u);
  EXPECT_EQ(allocations_.size(), 1u);
}

// Destruction releases, slot by slot, each part's arrays in its kind's order,
// then its header; then the mesh's own arrays and the record.
TEST_F(MeshContainerTest, DestroyReleasesEveryKindInOrder) {
  const uint32_t mesh = PlantMesh(1, 9);
  // One row per slot, so the mesh above needs as many slots as the table has rows. The order of
  // the offsets matters: kind 2, for example, releases offset 8 before offset 4.
  struct PartCase {
    uint16_t kind;
    uint32_t size;
    std::vector<uint32_t> array_offsets;  // released in this order before the header
  };
  const std::vector<PartCase> parts = {
      {1, 80, {12, 16, 20, 24}}, {2, 16, {8, 4}}, {3, 16, {0}}, {4, 28, {8, 12, 16}}, {5, 16, {4}},
      {6, 20, {4, 8, 12}},       {7, 8, {0}},     {9, 12, {0}}, {13, 12, {}},  // kind 13 owns
                                                                               // nothing here
  };
  std::vector<Release> expected;
  for (uint32_t slot = 0; slot < parts.size(); ++slot) {
    const uint32_t header = PlantPart(mesh, slot, parts[slot].kind, parts[slot].size);
    for (uint32_t offset : parts[slot].array_offsets) {
      // Each array gets an address of its own, such as 0x83000200 for slot 2, offset 0, so a
      // release from the wrong slot or in the wrong order shows up. The addresses need no memory
      // behind them, because the free double only reads and clears the cell.
      PlantU32(header + offset, 0x83000000 + 0x100 * slot + offset);
      expected.push_back({header + offset, 0x83000000 + 0x100 * slot + offset});
    }
    // The cell released for a header is its word in the part array, not a field of the header. The
    // header of kind 13 is left out, as it is not released.
    if (parts[slot].kind != 13) expected.push_back({ReadU32(mesh + kParts) + 4 * slot, header});
  }
  const uint32_t records = Take(28), boxes = Take(24);
  PlantU32(mesh + kRecords, records);
  PlantU32(mesh + kGroupBoxes, boxes);
  // The mesh's own arrays follow in this order, which is not that of their offsets: kinds and
  // parts come after the records, since the parts are needed until the last slot is done. The
  // addresses are noted now because every release clears its cell.
  for (uint32_t offset : {kPositions, kNormals, kRecords, kKinds, kParts, kGroupBoxes})
    expected.push_back({mesh + offset, ReadU32(mesh + offset)});
  PlantU32(kCell, mesh);
  expected.push_back({kCell, mesh});
  // Kept aside because destruction clears the mesh's pointer to the kinds. The double does not
  // reuse or wipe released blocks, so the array can still be read afterwards.
  const uint32_t kinds = ReadU32(mesh + kKinds);
  DestroyDynamicMesh(kCell);
  EXPECT_EQ(releases_, expected);
  EXPECT_EQ(ReadU32(kCell), 0u);
  EXPECT_EQ(ReadU16(kinds), 1);  // kind codes are not cleared
}

TEST_F(MeshContainerTest, DestroySkipsAbsentArraysAndAClearedSlot) {
  const uint32_t mesh = PlantMesh(1, 2);
  PlantPart(mesh, 0, 5, 16);
  // The slot is emptied before destruction, so the planted header must not appear among the
  // releases.
  ClearMeshPartSlot(Mesh(mesh), 0);
  PlantU32(kCell, mesh);
  DestroyDynamicMesh(kCell);
  // positions, normals, kinds, parts, record: no part, no record or box array.
  ASSERT_EQ(releases_.size(), 5u);
  EXPECT_EQ(releases_[0].cell, mesh + kPositions);
  EXPECT_EQ(releases_[2].cell, mesh + kKinds);
  EXPECT_EQ(releases_[4].cell, kCell);
}

TEST_F(MeshContainerTest, DestroyOfANullMeshTrapsAndReleasesNothing) {
  // The capture has to exist before the call for the trap line to be caught.
  tavo::test::LogCapture capture;
  PlantU32(kCell, 0);
  DestroyDynamicMesh(kCell);
  EXPECT_TRUE(capture.Contains("tw/td trap hit (type 22)"));
  EXPECT_TRUE(releases_.empty());
}

TEST_F(MeshContainerTest, ClonesShareArraysAndPartsByTheirSlotCount) {
  const uint32_t source = PlantMesh(2, 3);
  PlantPart(source, 0, 1, 80);
  // Kind 0 marks a slot as empty whatever its part word holds.
  PlantPart(source, 1, 0, 4);  // an empty slot with a stale word
  PlantPart(source, 2, 7, 8);
  PlantU32(source + kWord80, 0x55);
  PlantFloat(source + kRadius, 2.5f);
  struct Case {
    int16_t slots;
    uint16_t expected_slots;
    std::vector<uint16_t> kinds;
    bool shares_parts;
  };
  // A count of 0 means the source's own count, here 3. Two slots are fewer than the source has, so
  // the clone starts with empty slots and no parts. Five slots take over the three kinds and leave
  // the last two empty.
  for (const Case& c : {Case{0, 3, {1, 0, 7}, true}, Case{2, 2, {0, 0}, false},
                        Case{5, 5, {1, 0, 7, 0, 0}, true}}) {
    const uint32_t clone = CloneDynamicMesh(Mesh(source), c.slots).address();
    ASSERT_NE(clone, 0u);
    EXPECT_EQ(ReadU16(clone + kSlotCount), c.expected_slots);
    EXPECT_EQ(ReadU16s(ReadU32(clone + kKinds), c.expected_slots), c.kinds);
    // The kind array is the clone's own, while positions and normals are shared with the source.
    // Writing a vertex through one mesh therefore changes the other until private arrays are made.
    EXPECT_NE(ReadU32(clone + kKinds), ReadU32(source + kKinds));
    EXPECT_EQ(ReadU32(clone + kPositions), ReadU32(source + kPositions));
    EXPECT_EQ(ReadU32(clone + kNormals), ReadU32(source + kNormals));
    EXPECT_EQ(ReadFloat(clone + kRadius), 2.5f);
    // The source holds 0x55 in this word; the clone gets 0, although the radius is carried over.
    EXPECT_EQ(ReadU32(clone + kWord80), 0u);
    if (c.shares_parts) {
      // Offset 8 is the part word of slot 2. An equal address means that the header is shared, not
      // copied.
      EXPECT_EQ(ReadU32(ReadU32(clone + kParts) + 8), ReadU32(ReadU32(source + kParts) + 8));
    }
  }
  EXPECT_EQ(CloneDynamicMesh(MeshPtr(), 3).address(), 0u);
}

TEST_F(MeshContainerTest, AFailedCloneArrayGivesNoClone) {
  const uint32_t source = PlantMesh(1, 2);
  // The source is planted without going through the allocator, so index 0 is the clone's record
  // and index 1 its kinds.
  fail_at_ = 2;  // the part array
  EXPECT_EQ(CloneDynamicMesh(Mesh(source), 0).address(), 0u);
}

TEST_F(MeshContainerTest, PrivatePositionsLeaveTheSourceAloneAndNormalsShared) {
  const uint32_t source = PlantMesh(2, 1);
  PlantVertex(source, 1, 4, 5, 6);
  const uint32_t clone = CloneDynamicMesh(Mesh(source), 0).address();
  // The mask 1 selects the positions alone: 2 vertices * 12 bytes = 24 in a single request. The
  // normals stay shared.
  CopyMeshVertexArrays(Mesh(source), Mesh(clone), 1);
  EXPECT_EQ(allocations_.back(), (Allocation{24, 0, ReadU32(clone + kPositions)}));
  EXPECT_EQ(ReadFloats(ReadU32(clone + kPositions) + 12, 3), (std::vector<float>{4, 5, 6}));
  // Writes x of vertex 1 in the clone. The source still reads 4 there, so the two arrays are
  // separate.
  PlantFloat(ReadU32(clone + kPositions) + 12, 9.0f);
  EXPECT_EQ(ReadFloat(ReadU32(source + kPositions) + 12), 4.0f);
  EXPECT_EQ(ReadU32(clone + kNormals), ReadU32(source + kNormals));
  const size_t before = allocations_.size();
  CopyMeshVertexArrays(Mesh(source), Mesh(source), 3);  // the same mesh: nothing
  EXPECT_EQ(allocations_.size(), before);
}

TEST_F(MeshContainerTest, VertexAndNormalCopiesInAndOut) {
  const uint32_t mesh = PlantMesh(4, 1);
  const uint32_t in = kScratch + 0x100, out = kScratch + 0x200;
  for (uint32_t i = 0; i < 6; ++i)
    PlantFloat(in + 4 * i, static_cast<float>(i + 1));
  PlantU32(in, 0x7FA00001);  // a signalling NaN moves as its bits
  kSetMeshVertex(Mesh(mesh), Vec3Ptr(in), 2);
  // Vertex 2 starts at 2 * 12 = 24. The comparison uses the raw word, because a NaN is not equal
  // to itself as a float.
  EXPECT_EQ(ReadU32(ReadU32(mesh + kPositions) + 24), 0x7FA00001u);
  kGetMeshVertex(Mesh(mesh), Vec3Ptr(out), 2);
  EXPECT_EQ(ReadU32(out), 0x7FA00001u);
  SetMeshNormal(Mesh(mesh), Vec3Ptr(in + 12), 3);
  // Normal 3 starts at 36, and the input from offset 12 holds 4, 5, 6.
  EXPECT_EQ(ReadFloats(ReadU32(mesh + kNormals) + 36, 3), (std::vector<float>{4, 5, 6}));
  GetMeshNormal(Mesh(mesh), Vec3Ptr(out + 12), 3);
  EXPECT_EQ(ReadFloats(out + 12, 3), (std::vector<float>{4, 5, 6}));
  // Two vertices from vertex 1 as a block; counts of 0 and below copy nothing.
  SetMeshVertices(Mesh(mesh), Vec3Ptr(in), 2, 1);
  // The block starts at vertex 1, offset 12, and runs over vertex 2 as well. Reading from offset
  // 16 skips the NaN, which could never compare equal, and leaves the five values 2 to 6.
  EXPECT_EQ(ReadFloats(ReadU32(mesh + kPositions) + 16, 5), (std::vector<float>{2, 3, 4, 5, 6}));
  PlantU32(out + 0x40, 0xEEEEEEEE);
  GetMeshVertices(Mesh(mesh), Vec3Ptr(out + 0x40), 0, 0);
  GetMeshVertices(Mesh(mesh), Vec3Ptr(out + 0x40), -3, 0);
  EXPECT_EQ(ReadU32(out + 0x40), 0xEEEEEEEEu);
  // One vertex from vertex 3, which the block above did not reach, so it still has its planted
  // zeros.
  GetMeshVertices(Mesh(mesh), Vec3Ptr(out + 0x40), 1, 3);
  EXPECT_EQ(ReadFloats(out + 0x40, 3), (std::vector<float>{0, 0, 0}));
  PlantU16(mesh + kEdgeCount, 17);
  EXPECT_EQ(GetMeshVertexCount(Mesh(mesh)), 4);
  EXPECT_EQ(GetMeshEdgeCount(Mesh(mesh)), 17);
}

TEST_F(MeshContainerTest, LinkSharesThePartInTheFirstFreeSlotOrReportsAFullMesh) {
  const uint32_t source = PlantMesh(1, 2);
  const uint32_t part = PlantPart(source, 1, 6, 20);
  const uint32_t destination = PlantMesh(1, 3);
  PlantPart(destination, 0, 1, 80);
  const U16Ptr out(kCell);
  EXPECT_TRUE(LinkMeshPart(Mesh(source), Mesh(destination), 1, out));
  // Slot 0 is taken by kind 1, so the part lands in slot 1 and that index is reported.
  EXPECT_EQ(ReadU16(kCell), 1);
  EXPECT_EQ(ReadU16(ReadU32(destination + kKinds) + 2), 6);
  EXPECT_EQ(ReadU32(ReadU32(destination + kParts) + 4), part);
  // Fills the last free slot, so that the next link finds none.
  PlantPart(destination, 2, 5, 16);
  PlantU16(kCell, 0xAAAA);
  EXPECT_FALSE(LinkMeshPart(Mesh(source), Mesh(destination), 1, out));
  // On failure the output is still written. The value 3 is one past the last valid index, so a
  // caller must check the result before using it as a slot.
  EXPECT_EQ(ReadU16(kCell), 3);  // the slot count
}

TEST_F(MeshContainerTest, CopyDuplicatesTheHeaderOnly) {
  const uint32_t source = PlantMesh(1, 3);
  const uint32_t header = PlantPart(source, 1, 5, 16);
  for (uint32_t i = 0; i < 16; ++i)
    PlantU8(header + i, static_cast<uint8_t>(0x40 + i));
  const uint32_t destination = PlantMesh(1, 2);
  const U16Ptr out(kCell);
  // The part comes from slot 1 of the source but goes to the first free slot of the destination,
  // slot 0. Source and destination indices need not agree.
  EXPECT_TRUE(CopyMeshPart(Mesh(source), Mesh(destination), 1, out));
  ASSERT_EQ(allocations_.size(), 1u);
  // A single request of the header's 16 bytes: the arrays that a header points to are not
  // duplicated, so both headers refer to the same ones.
  EXPECT_EQ(allocations_[0].size, 16u);
  const uint32_t copy = ReadU32(ReadU32(destination + kParts));
  EXPECT_EQ(copy, allocations_[0].block);
  EXPECT_EQ(ReadBytes(copy, 16), ReadBytes(header, 16));
  EXPECT_EQ(ReadU16(ReadU32(destination + kKinds)), 5);
  // An empty source slot and kind 13: nothing allocated, result 1.
  allocations_.clear();
  // Offset 4 in the kind array is slot 2. Slot 0 of the source was never filled, so the two calls
  // below cover an empty slot and kind 13.
  PlantU16(ReadU32(source + kKinds) + 4, 13);
  EXPECT_TRUE(CopyMeshPart(Mesh(source), Mesh(destination), 0, out));
  EXPECT_TRUE(CopyMeshPart(Mesh(source), Mesh(destination), 2, out));
  EXPECT_TRUE(allocations_.empty());
  // Slot 1 of the destination is still free: success here does not mean that a part was added.
  EXPECT_EQ(ReadU16(ReadU32(destination + kKinds) + 2), 0);
}

TEST_F(MeshContainerTest, CopyOfAPartWithoutHeaderFailsLeavingTheNewHeaderUnmarked) {
  const uint32_t source = PlantMesh(1, 1);
  PlantU16(ReadU32(source + kKinds), 8);  // kind 8, part word 0
  const uint32_t destination = PlantMesh(1, 1);
  EXPECT_FALSE(CopyMeshPart(Mesh(source), Mesh(destination), 0, U16Ptr(kCell)));
  // The new 8-byte header is already stored in the part word when the copy fails, but the kind
  // stays 0. The slot therefore still counts as empty, although its word is not null.
  EXPECT_EQ(ReadU32(ReadU32(destination + kParts)), allocations_.at(0).block);
  EXPECT_EQ(allocations_[0].size, 8u);
  EXPECT_EQ(ReadU16(ReadU32(destination + kKinds)), 0);
}

TEST_F(MeshContainerTest, ACopyWhoseHeaderIsRefusedFailsAndCopiesNothing) {
  const uint32_t source = PlantMesh(1, 1);
  PlantPart(source, 0, 5, 16);
  const uint32_t destination = PlantMesh(1, 1);
  fail_at_ = 0;
  EXPECT_FALSE(CopyMeshPart(Mesh(source), Mesh(destination), 0, U16Ptr(kCell)));
  // The refused request is recorded too, so 1 means that a single attempt was made.
  EXPECT_EQ(allocations_.size(), 1u);
  // Unlike the case of a source without a header, the part word stays 0 here, because there was no
  // block to store.
  EXPECT_EQ(ReadU32(ReadU32(destination + kParts)), 0u);
  EXPECT_EQ(ReadU16(ReadU32(destination + kKinds)), 0);
}

TEST_F(MeshContainerTest, TextureRecordFields) {
  CreateTriangleTexRecord(kCell);
  const uint32_t record = ReadU32(kCell);
  // The 28 bytes are three pairs of floats (24) and the material word at offset 24.
  EXPECT_EQ(allocations_.at(0), (Allocation{28, 0, record}));
  const uint32_t pairs = kScratch + 0x100;
  for (uint32_t i = 0; i < 6; ++i)
    PlantFloat(pairs + 4 * i, 0.5f * static_cast<float>(i));
  // The input holds 0, 0.5, 1, 1.5, 2, 2.5, and the pairs are passed as third, first, second. The
  // record must then read 2, 2.5, 0, 0.5, 1, 1.5, which shows that the argument order decides, not
  // the order in memory.
  SetTriangleTexCoords(TexRecordPtr(record), TexPairPtr(pairs + 16), TexPairPtr(pairs),
                       TexPairPtr(pairs + 8));
  EXPECT_EQ(ReadFloats(record, 6), (std::vector<float>{2, 2.5f, 0, 0.5f, 1, 1.5f}));
  SetTriangleTexMaterial(TexRecordPtr(record), 0x82123450);
  EXPECT_EQ(ReadU32(record + 24), 0x82123450u);
  const uint32_t out = kScratch + 0x200;
  GetTriangleTexCoords(TexRecordPtr(record), TexPairPtr(out), TexPairPtr(out + 8),
                       TexPairPtr(out + 16));
  EXPECT_EQ(ReadFloats(out, 6), (std::vector<float>{2, 2.5f, 0, 0.5f, 1, 1.5f}));
  GetTriangleTexMaterial(TexRecordPtr(record), U32Ptr(out + 24));
  EXPECT_EQ(ReadU32(out + 24), 0x82123450u);
}

}  // namespace
}  // namespace tavo::render::spatial::test
