// Kind-keyed attachment lists: lookups by kind and key (signed 16-bit compares, empty and negative
// counts), the first enabled part's resource, the passes over parts, children and model lists
// (skip flags, the child with the name prefix visited first and again, items with id -1, a
// sibling chain that loops), and the binding callbacks.
#include <cstdint>
#include <iterator>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "render/core/core_api.h"
#include "support/guest_test.h"

namespace tavo::render::core::test {
namespace {

constexpr uint32_t kBase = 0x38000000;

// The calls a pass made of the recording callback: (slot, node, resource, entry).
std::vector<std::tuple<uint32_t, uint32_t, uint32_t, uint32_t>> g_calls;
uint8_t g_answer = 1;
uint8_t Record(uint32_t slot, uint32_t node, uint32_t resource, uint32_t entry) {
  g_calls.emplace_back(slot, node, resource, entry);
  return g_answer;
}

class AttachmentsTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    Commit(kBase, 0x40000);
    InstallRegisteredFunctions();
    g_calls.clear();
    g_answer = 1;
  }

  uint32_t Take(uint32_t bytes) {
    const uint32_t at = kBase + next_;
    next_ += (bytes + 15) & ~15u;
    for (uint32_t i = 0; i < bytes; i += 4)
      PlantU32(at + i, 0);
    return at;
  }
  // A resource with the given kinds; entry i at the returned entries' address + 0x40 * i.
  uint32_t Resource(std::vector<int16_t> kinds, uint32_t* entries = nullptr) {
    const uint32_t r = Take(96);
    const uint32_t kind_array = Take(2 * static_cast<uint32_t>(kinds.size()) + 2);
    const uint32_t entry_array = Take(4 * static_cast<uint32_t>(kinds.size()) + 4);
    const uint32_t records = Take(0x40 * static_cast<uint32_t>(kinds.size()) + 0x40);
    PlantU32(r + 16, kind_array);
    PlantU32(r + 20, entry_array);
    PlantU16(r + 38, static_cast<uint16_t>(kinds.size()));
    for (uint32_t i = 0; i < kinds.size(); ++i) {
      PlantU16(kind_array + 2 * i, static_cast<uint16_t>(kinds[i]));
      PlantU32(entry_array + 4 * i, records + 0x40 * i);
    }
    if (entries != nullptr) *entries = records;
    return r;
  }
  // A part (20 bytes) whose mesh holds the resource.
  void PlantPart(uint32_t part, uint32_t resource, uint16_t part_skip = 0, uint16_t mesh_skip = 0) {
    const uint32_t cell = Take(4);
    const uint32_t mesh = Take(16);
    const uint32_t resource_cell = Take(4);
    PlantU32(part + 4, cell);
    PlantU16(part + 12, part_skip);
    PlantU32(cell, mesh);
    PlantU16(mesh + 6, mesh_skip);
    PlantU32(mesh + 12, resource_cell);
    PlantU32(resource_cell, resource);
  }
  // A render object named name whose model has one part per resource.
  uint32_t RenderObject(const char* name, std::vector<uint32_t> resources) {
    const uint32_t object = Take(20);
    const uint32_t text = Take(32);
    PlantString(text, name);
    const uint32_t model = Take(16);
    const uint32_t parts = Take(20 * static_cast<uint32_t>(resources.size()) + 20);
    PlantU32(object, text);
    PlantU32(object + 16, model);
    PlantU32(model + 4, parts);
    PlantU16(model + 12, static_cast<uint16_t>(resources.size()));
    for (uint32_t i = 0; i < resources.size(); ++i)
      PlantPart(parts + 20 * i, resources[i]);
    return object;
  }
  // A scene node (128 bytes) whose render object is object.
  uint32_t Node(uint32_t object) {
    const uint32_t node = Take(128);
    const uint32_t cell = Take(4);
    PlantU32(node + 4, cell);
    PlantU32(cell, object);
    return node;
  }
  void Link(uint32_t parent, std::vector<uint32_t> children) {
    PlantU32(parent + 8, children.empty() ? 0 : children[0]);
    for (uint32_t i = 0; i + 1 < children.size(); ++i)
      PlantU32(children[i] + 20, children[i + 1]);
  }

  uint32_t next_ = 0;
};

TEST_F(AttachmentsTest, LookupsByKindCompareSignedSixteenBitKinds) {
  uint32_t entries = 0;
  const uint32_t r = Resource({13, 1, -2, 1}, &entries);
  EXPECT_EQ(FindAttachmentOfKind(1, r), entries + 0x40);
  EXPECT_EQ(FindAttachmentOfKind(static_cast<int16_t>(65537), r), entries + 0x40);
  EXPECT_EQ(FindAttachmentOfKind(-2, r), entries + 0x80);
  EXPECT_EQ(GetAttachmentOfKind13(r), entries);
  EXPECT_EQ(GetAttachmentOfKind1(r), entries + 0x40);
  EXPECT_EQ(FindAttachmentOfKind(4, r), 0u);
  for (const int16_t count : {int16_t{0}, int16_t{-3}}) {
    PlantU16(r + 38, static_cast<uint16_t>(count));
    EXPECT_EQ(FindAttachmentOfKind(13, r), 0u) << count;
  }
}

TEST_F(AttachmentsTest, EntriesAreFoundByTheirKey) {
  const uint32_t table = Take(12);
  const uint32_t entries = Take(8 * 3);
  PlantU32(table, entries);
  PlantU16(table + 8, 3);
  const int16_t keys[] = {5, -1, 5};
  for (uint32_t i = 0; i < 3; ++i)
    PlantU16(entries + 8 * i + 4, static_cast<uint16_t>(keys[i]));
  EXPECT_EQ(FindEntryByKey16(5, table), entries);
  EXPECT_EQ(FindEntryByKey16(-1, table), entries + 8);
  EXPECT_EQ(FindEntryByKey16(7, table), 0u);
  PlantU16(table + 8, 0xFFFF);
  EXPECT_EQ(FindEntryByKey16(5, table), 0u);
}

TEST_F(AttachmentsTest, TheFirstEnabledPartGivesTheHandlesResource) {
  const uint32_t a = Resource({1});
  const uint32_t b = Resource({1});
  const uint32_t object = RenderObject("car", {a, b});
  const uint32_t parts = ReadU32(ReadU32(object + 16) + 4);
  const uint32_t game_object = Take(4);
  PlantU32(game_object, object);
  const uint32_t handle = Take(8);
  PlantU32(handle, 2);
  PlantU32(handle + 4, game_object);
  EXPECT_EQ(GetFirstPartResource(handle), a);
  PlantU16(parts + 12, 1);  // the first part skipped
  EXPECT_EQ(GetFirstPartResource(handle), b);
  PlantU32(handle, 1);
  EXPECT_EQ(GetFirstPartResource(handle), 0u);
}

TEST_F(AttachmentsTest, PartPassesVisitKindOneAttachmentsOfEnabledPartsOnly) {
  uint32_t entries_a = 0;
  uint32_t entries_b = 0;
  const uint32_t a = Resource({1, 13, 1}, &entries_a);
  const uint32_t b = Resource({1}, &entries_b);
  const uint32_t c = Resource({1});
  const uint32_t object = RenderObject("tree", {a, b, c});
  const uint32_t parts = ReadU32(ReadU32(object + 16) + 4);
  PlantU16(parts + 20 * 2 + 12, 1);  // part 2 skipped
  const uint32_t mesh_b = ReadU32(ReadU32(parts + 20 + 4));
  PlantU16(mesh_b + 6, 0);
  const uint32_t node = Take(128);

  EXPECT_EQ(ForEachPartAttachment(node, object, Record), 3u);
  ASSERT_EQ(g_calls.size(), 3u);
  EXPECT_EQ(g_calls[0], std::make_tuple(entries_a + 44, node, a, entries_a));
  EXPECT_EQ(g_calls[1], std::make_tuple(entries_a + 0x80 + 44, node, a, entries_a + 0x80));
  EXPECT_EQ(g_calls[2], std::make_tuple(entries_b + 44, node, b, entries_b));

  g_calls.clear();
  PlantU16(mesh_b + 6, 1);  // the second part's mesh skipped too
  g_answer = 0;
  EXPECT_EQ(ForEachPartAttachment(node, object, Record), 0u);
  EXPECT_EQ(g_calls.size(), 2u);
}

TEST_F(AttachmentsTest, TheChildWithThePrefixIsVisitedFirstAndAgainInOrder) {
  const uint32_t ra = Resource({1});
  const uint32_t rb = Resource({1});
  const uint32_t rc = Resource({1});
  const uint32_t root = Take(128);
  const uint32_t a = Node(RenderObject("house", {ra}));
  const uint32_t b = Node(RenderObject("world_main", {rb}));
  const uint32_t c = Node(RenderObject("fence", {rc}));
  Link(root, {a, b, c});

  EXPECT_EQ(ForEachChildAttachment(root, Record), 4u);
  std::vector<uint32_t> order;
  for (const auto& call : g_calls)
    order.push_back(std::get<2>(call));
  EXPECT_EQ(order, (std::vector<uint32_t>{rb, ra, rb, rc}));

  g_calls.clear();
  PlantString(ReadU32(ReadU32(ReadU32(b + 4))), "worl");  // no child has the prefix
  EXPECT_EQ(ForEachChildAttachment(root, Record), 3u);
}

// Only the first child with the prefix is visited ahead of the others; a later one with the
// prefix is visited once, in its place.
TEST_F(AttachmentsTest, OnlyTheFirstChildWithThePrefixIsVisitedAhead) {
  const uint32_t ra = Resource({1});
  const uint32_t rb = Resource({1});
  const uint32_t rc = Resource({1});
  const uint32_t root = Take(128);
  const uint32_t a = Node(RenderObject("house", {ra}));
  const uint32_t b = Node(RenderObject("world_one", {rb}));
  const uint32_t c = Node(RenderObject("world_two", {rc}));
  Link(root, {a, b, c});

  EXPECT_EQ(ForEachChildAttachment(root, Record), 4u);
  std::vector<uint32_t> order;
  for (const auto& call : g_calls)
    order.push_back(std::get<2>(call));
  EXPECT_EQ(order, (std::vector<uint32_t>{rb, ra, rb, rc}));
}

TEST_F(AttachmentsTest, ALoopingSiblingChainEnds) {
  const uint32_t root = Take(128);
  const uint32_t a = Node(RenderObject("rock", {Resource({1})}));
  Link(root, {a});
  PlantU32(a + 20, a);  // a is its own next sibling
  g_answer = 0;
  EXPECT_EQ(ForEachChildAttachment(root, Record), 0u);
  EXPECT_GT(g_calls.size(), 1u);
}

TEST_F(AttachmentsTest, ModelListItemsWithIdMinusOneAreSkipped) {
  const uint32_t ra = Resource({1});
  const uint32_t rb = Resource({1});
  uint32_t items[3] = {};
  const uint32_t resources[3] = {ra, Resource({1}), rb};
  const int32_t ids[3] = {4, -1, 0};
  for (uint32_t i = 0; i < 3; ++i) {
    items[i] = Take(20);
    const uint32_t cell = Take(4);
    PlantU32(cell, RenderObject("m", {resources[i]}));
    PlantU32(items[i] + 12, static_cast<uint32_t>(ids[i]));
    PlantU32(items[i] + 16, cell);
  }
  PlantU32(items[0], items[1]);
  PlantU32(items[1], items[2]);

  EXPECT_EQ(ForEachListedModelAttachment(items[0], Record), 2u);
  ASSERT_EQ(g_calls.size(), 2u);
  EXPECT_EQ(std::get<1>(g_calls[0]), 0u);
  EXPECT_EQ(std::get<2>(g_calls[0]), ra);
  EXPECT_EQ(std::get<2>(g_calls[1]), rb);
}

// Level data's links that name memory holding nothing (never committed) lead nowhere: each item
// of the model list with one such link is passed over, the walk goes on to the next item, and
// only the whole item's attachment is visited.
TEST_F(AttachmentsTest, ListedModelLinksToMemoryThatHoldsNothingLeadNowhere) {
  constexpr uint32_t kNowhere = 0x00100000;
  // Where each broken item's link lies, from its render object (o), model (m) and first part's
  // mesh (p: the part's mesh cell's word), resource (r) and the resource's first entry (e).
  enum class Broken { kCell, kObject, kModel, kParts, kMeshCell, kMesh, kResourceCell, kKinds,
                    kEntries, kEntry, kNone };
  const Broken links[] = {Broken::kCell, Broken::kObject, Broken::kModel, Broken::kParts,
                          Broken::kMeshCell, Broken::kMesh, Broken::kResourceCell,
                          Broken::kKinds, Broken::kEntries, Broken::kEntry, Broken::kNone};
  constexpr size_t kCount = std::size(links);
  uint32_t items[kCount] = {};
  uint32_t whole = 0;
  for (size_t i = 0; i < kCount; ++i) {
    const uint32_t r = Resource({1});
    const uint32_t o = RenderObject("m", {r});
    const uint32_t m = ReadU32(o + 16);
    const uint32_t part = ReadU32(m + 4);
    const uint32_t mesh_cell = ReadU32(part + 4);
    const uint32_t mesh = ReadU32(mesh_cell);
    items[i] = Take(20);
    const uint32_t cell = Take(4);
    PlantU32(cell, o);
    PlantU32(items[i] + 16, cell);
    switch (links[i]) {
      case Broken::kCell: PlantU32(items[i] + 16, kNowhere); break;
      case Broken::kObject: PlantU32(cell, kNowhere); break;
      case Broken::kModel: PlantU32(o + 16, kNowhere); break;
      case Broken::kParts: PlantU32(m + 4, kNowhere); break;
      case Broken::kMeshCell: PlantU32(part + 4, kNowhere); break;
      case Broken::kMesh: PlantU32(mesh_cell, kNowhere); break;
      case Broken::kResourceCell: PlantU32(mesh + 12, kNowhere); break;
      case Broken::kKinds: PlantU32(r + 16, kNowhere); break;
      case Broken::kEntries: PlantU32(r + 20, kNowhere); break;
      case Broken::kEntry: PlantU32(ReadU32(r + 20), kNowhere); break;
      case Broken::kNone: whole = r; break;
    }
    if (i > 0) PlantU32(items[i - 1], items[i]);
  }
  EXPECT_EQ(ForEachListedModelAttachment(items[0], Record), 1u);
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(std::get<2>(g_calls[0]), whole);
  // An item itself in such memory ends the list.
  g_calls.clear();
  PlantU32(items[kCount - 1], kNowhere);
  EXPECT_EQ(ForEachListedModelAttachment(items[0], Record), 1u);
  EXPECT_EQ(ForEachListedModelAttachment(kNowhere, Record), 0u);
}

// A sibling link of the scene pass naming such memory ends the chain; a child whose render
// object cell names it has no attachments.
TEST_F(AttachmentsTest, SceneChildLinksToMemoryThatHoldsNothingLeadNowhere) {
  constexpr uint32_t kNowhere = 0x00100000;
  const uint32_t r = Resource({1});
  const uint32_t root = Node(0);
  const uint32_t bad = Node(0);
  PlantU32(bad + 4, kNowhere);
  const uint32_t good = Node(RenderObject("n", {r}));
  Link(root, {bad, good});
  PlantU32(good + 20, kNowhere);
  EXPECT_EQ(ForEachChildAttachment(root, Record), 1u);
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(std::get<1>(g_calls[0]), good);
}

TEST_F(AttachmentsTest, NodeListItemsPassTheirNode) {
  const uint32_t r = Resource({1});
  const uint32_t node = Node(RenderObject("n", {r}));
  const uint32_t item = Take(16);
  PlantU32(item + 12, node);
  EXPECT_EQ(ForEachListedNodeAttachment(item, Record), 1u);
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(std::get<1>(g_calls[0]), node);
}

TEST_F(AttachmentsTest, ASecondBindingPassOnlyRefreshesTheBindingsResource) {
  uint32_t entries = 0;
  const uint32_t r = Resource({1}, &entries);
  const uint32_t binding = Take(180);
  PlantU32(entries + 44, binding);
  PlantU32(binding + 4, 0x1234);

  EXPECT_EQ(CreateAttachmentBinding(entries + 44, 0, r, entries), 0u);

  EXPECT_EQ(ReadU32(binding + 4), r);
  EXPECT_EQ(ReadU32(entries + 44), binding);
}

}  // namespace
}  // namespace tavo::render::core::test
