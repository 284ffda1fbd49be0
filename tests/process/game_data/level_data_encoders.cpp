/*
 * Encodes the snapshot, level file, sector file and game data by appending fields to a Bytes
 * buffer in stream order. Words that point into a stream are the caller's base plus an offset in
 * the buffer, so such a stream fits only the base it was built for. Where the offset isn't known
 * yet, a zero word goes in first and is patched later. The snapshot and game data builders also
 * return the offsets of some parts, and their marked option gives many otherwise zero fields
 * distinct values.
 */
#include "game_data/level_data_encoders.h"

#include <bit>

#include "game_data/level_objects.h"

namespace tavo::test::game_data {

namespace {

// The sector tables of a snapshot (sectors 1 to 4) and the elements of one sector.
constexpr uint32_t kAllocationEntries = kRenderAllocationListEntries;
constexpr size_t kSectorEntryBytes = 13 * 20;
constexpr size_t kSnapshotSectors = 4;
constexpr size_t kTransformBytes = 84;
constexpr size_t kSavedTransformEntryBytes = 96;
constexpr size_t kViewSlots = 5;
constexpr size_t kViewSlotBytes = 16;

// One to four bytes of padding after a stream read that ends at offset (the game data's name
// lists end so).
size_t PadToWord(size_t offset) {
  // An offset already on a word still gets four bytes: 8 gives 4, 9 gives 3, 11 gives 1.
  // AlignToWord gives 0 for 8, so the two can't replace each other.
  return 4 - offset % 4;
}
// Zero to three bytes up to the next word.
size_t AlignToWord(size_t offset) {
  return offset % 4 == 0 ? 0 : 4 - offset % 4;
}

}  // namespace

void AppendIdentityTransform(Bytes& b) {
  // One word, sixteen matrix floats and four more floats make 4 + 64 + 16 = 84 bytes, the size
  // kTransformBytes gives.
  b.U32(1);
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) b.F32(row == column ? 1.0f : 0.0f);
  }
  for (int k = 0; k < 4; ++k) b.F32(1.0f);
}

void AppendImageFloats(std::vector<ImageBytes>& values, std::span<const ImageFloat> floats) {
  for (const ImageFloat& f : floats) {
    Bytes value;
    value.F32(f.value);
    values.push_back({f.address, value.data()});
  }
}

Bytes& Bytes::F32(float v) {
  return U32(std::bit_cast<uint32_t>(v));
}

std::vector<ImageBytes> LevelDataImageValues() {
  std::vector<ImageBytes> values;
  for (const auto& [type, size] : kStreamTypeSizes) {
    // The table has two bytes for each type, high byte first: type 212's entry starts at byte 424,
    // and a size of 260 would be stored as 01 04.
    values.push_back({kStreamTypeSizeTable + 2 * type,
                      {static_cast<uint8_t>(size >> 8), static_cast<uint8_t>(size & 0xFF)}});
  }
  Bytes version;
  version.U32(kGameDataVersion);
  for (ImageBytes& value : ObjectImageValues()) values.push_back(std::move(value));
  values.push_back({kGameDataVersionWord, version.data()});
  return values;
}

Snapshot BuildSnapshot(const SnapshotOptions& o) {
  const bool p = o.level_file_present;
  // V and F change only a field's value, so the layout is the same whether marked is set or not.
  const auto V = [&o](uint32_t marked_value) { return o.marked ? marked_value : 0u; };
  const auto F = [&o](uint8_t marked_value) { return o.marked ? marked_value : uint8_t{0}; };
  Snapshot s;
  Bytes& b = s.bytes;
  b.Fill(16, 0).U32(kSnapshotVersion);
  b.Fill(48, 0).U32(o.object_channels ? 1 : 0);  // body: the object channels asked for
  b.Fill(260, F(0x11));                          // 1: skipped
  b.U32(V(0x123456AB)).U32(o.allocations_from);  // 2, 3
  s.allocations = b.size();
  // Two parallel lists, all the first words and then all the second ones, cover only the entries
  // from allocations_from up. At kAllocationEntries or above both are empty.
  for (uint32_t i = o.allocations_from; i < kAllocationEntries; ++i) b.U32(V(0x5000 + i));
  for (uint32_t i = o.allocations_from; i < kAllocationEntries; ++i) b.U32(V(i % 8));
  // A level file drops steps 6, 7, 13, 17 and 24, which takes 8 + 4 + 12 + 16 = 40 bytes out of
  // the stream before the sector table.
  if (!p) b.U32(V(0x60606060)).U32(V(0x70707070));                      // 6, 7
  const size_t root_word = b.size() + 4;                               // 8: w1
  b.U32(V(0xB0)).U32(V(0xB1)).U32(V(0xB2)).U32(V(0xB3)).U32(V(0xB4));
  b.U32(V(0xE0));                                                      // 9
  b.Fill(16, F(0xC0));                                                 // 10
  s.model_list = b.size();
  b.Fill(12, F(0xC5));                                                 // 11
  b.U32(V(0xF0)).U32(V(0xF1)).U32(V(0xF2)).U32(V(0xF3));               // 12
  // With a level file no word is written here and this offset is step 14's first byte, so the
  // patch at the end must stay behind its !p test.
  const size_t header_word = b.size();
  if (!p) b.U32(V(0x5D8));                                             // 13
  b.Fill(8, F(0xD0));                                                  // 14
  s.object_list = b.size();
  b.Fill(12, F(0x80)).Fill(12, F(0x21));                               // 15, 16
  if (!p) b.Fill(12, F(0x12));                                         // 17
  b.U32(V(0x60C));                                                     // 18
  b.U32(V(0x1B40)).U32(V(0x1B44)).U32(V(0x1B4C)).U32(V(0x1B54));       // 19
  b.U8(o.level_index).U8(F(0x4A)).U8(0).U8(0);                         // 20, 21
  for (uint32_t w : {0x4Bu, 0x4Cu, 0x4Eu, 0x4Fu, 0x50u}) b.U32(V(w));  // 22: five words,
  s.sound_references = b.size();
  b.U32(0).U32(0).U32(0);                                              // no sound references
  b.Fill(8, F(0x18));                                                  // 23
  if (!p) b.U32(V(0x404)).U32(V(0x400)).U32(V(0x408)).U32(V(0x418));   // 24
  b.U32(0).U32(0);                                                     // 25, 26: no objects
  b.U32(V(0x4D)).U32(o.saved_transforms);                              // 27, 28
  for (uint32_t k = 0; k < o.saved_transforms; ++k) {
    b.U32(kSnapshotObject).Fill(kTransformBytes, static_cast<uint8_t>(0x30 + k));
    b.U32(0x48 + k).U8(200).Fill(3, 0);
  }
  s.sectors_word = b.size();
  b.U32(0);
  s.sectors = b.size();
  b.Patch(s.sectors_word, o.base + static_cast<uint32_t>(s.sectors));
  b.Fill(kSnapshotSectors * kSectorEntryBytes, 0);  // sectors 1 to 4, no element in use
  if (o.root_node) {
    b.Fill(AlignToWord(b.size()), 0);
    // The transforms go first because the node holds their addresses. At 84 bytes each they keep
    // the word alignment: global is local + 84 and the node starts at local + 168.
    const uint32_t local = o.base + static_cast<uint32_t>(b.size());
    AppendIdentityTransform(b);
    const uint32_t global = o.base + static_cast<uint32_t>(b.size());
    AppendIdentityTransform(b);
    s.root_node = b.size();
    // The node: a plain grouping node (owner kind 1, no owner), no children, no siblings or
    // parent; both transforms identity; every walk may visit it; fully opaque.
    AppendSceneNode(b, kOwnerGroup, 0, 0, local, global);
  }
  if (o.view_slot_table) {
    b.Fill(AlignToWord(b.size()), 0);
    s.view_slots = b.size();
    b.Fill(kViewSlots * kViewSlotBytes, 0);
  }
  // Without a level file the stream names the root node and the view slot table itself.
  if (!p && o.root_node) b.Patch(root_word, o.base + static_cast<uint32_t>(s.root_node));
  if (!p && o.view_slot_table) b.Patch(header_word, o.base + static_cast<uint32_t>(s.view_slots));
  static_assert(kSavedTransformEntryBytes == 4 + kTransformBytes + 4 + 4);
  return s;
}

// Fills the level information record up to the size of stream type 212 with three caller words and
// then zeros. The root node is written twice, as the root and as the incoming root, so both words
// name the same node.
Bytes BuildLevelFile(const LevelFileOptions& o) {
  Bytes b;
  b.U32(o.view_slot_table);
  // The level information record.
  for (size_t k = 0; k < StreamTypeSize(212) / 4; ++k) b.U32(k < 3 ? o.level_information[k] : 0);
  b.U32(0).U32(0);                 // render level word, render context word
  b.U32(o.root_node).U32(0);       // root node, root word B
  b.U32(o.root_node).U32(0);       // incoming root node, root word C
  b.U32(0).U32(0).U32(0).U32(0);   // the level table's words +0x04, +0x18, +0x00, +0x08
  return b;
}

Bytes BuildSectorFile(const SectorFileOptions& o) {
  Bytes b;
  b.Fill(kSectorFileHeaderBytes, 0);
  // Element 0: word +8 the count; the other twelve elements unused.
  b.U32(o.sector).U32(0).U32(o.element0_count).U32(0).U32(0);
  b.Fill(12 * 20, 0);
  // Element 0's word: the address of its count words, just after it.
  const uint32_t words = o.base + static_cast<uint32_t>(b.size()) + 4;
  // The base is the address of the header's first byte. This word sits 260 bytes after the header
  // and holds the address 264 bytes after it; with a count of 0 that is the end of the file.
  b.U32(words);
  for (uint32_t i = 0; i < o.element0_count; ++i) b.U32(0);
  return b;
}

GameData BuildGameData(const GameDataOptions& o) {
  const auto F = [&o](uint8_t marked_value) { return o.marked ? marked_value : uint8_t{0}; };
  const auto V = [&o](uint32_t marked_value) { return o.marked ? marked_value : 0u; };
  GameData g;
  Bytes& b = g.bytes;
  b.Fill(12, 0).U32(o.version).Fill(52, F(0x16)).U32(V(0x68686868));  // 0 to 71
  // Only a store of exactly the record's size is used. An empty, short or long one gives way to
  // filler, so the fields after it don't move.
  if (o.text_store.size() == kTextStoreRecordBytes) {                  // 5: type 200
    for (const uint8_t byte : o.text_store) b.U8(byte);
  } else {
    b.Fill(kTextStoreRecordBytes, F(0x20));
  }
  // Both counts must stay below 256, since they share a word with the marker: 2 long names with
  // marked set give 0x102.
  b.U32(V(0x100) | o.long_names).U32(V(0x200) | o.short_names);         // 6: low bytes count
  for (uint32_t i = 0; i < o.short_names; ++i) b.Text("shortA", 12);
  for (uint32_t i = 0; i < o.short_names; ++i) b.Text("shortB", 12);
  for (uint32_t i = 0; i < o.long_names; ++i) {
    if (i < o.level_names.size()) {
      b.Text(o.level_names[i], kWorldNameBytes);
    } else {
      b.Text(i == 0 ? "docks" : "harbour", kWorldNameBytes);
    }
  }
  if (o.marked) {
    b.Text("skipped", kWorldNameBytes).Text("next", kWorldNameBytes).Text("second", kWorldNameBytes);
  } else {
    b.Fill(2 * kWorldNameBytes, 0);  // skipped; no next level name
    b.Text(o.start_level, kWorldNameBytes);
  }
  b.Fill(PadToWord(b.size()), F(0xAA));                                // 10: one to four bytes
  // Given entries replace the generated ones, and o.allocations is then ignored. Resources come
  // first, then channels: the pairs (7, 1) and (9, 2) become 2, 7, 9, 1, 2, the leading 2 being
  // the count.
  if (o.allocation_entries.empty()) {                                  // 11
    b.U32(V(0x1239)).U32(V(0x614614)).U32(o.allocations);
    for (uint32_t i = 0; i < o.allocations; ++i) b.U32(0x7000 + i);
    for (uint32_t i = 0; i < o.allocations; ++i) b.U32(i);
  } else {
    b.U32(V(0x1239)).U32(V(0x614614)).U32(static_cast<uint32_t>(o.allocation_entries.size()));
    for (const auto& [resource, channel] : o.allocation_entries) b.U32(resource);
    for (const auto& [resource, channel] : o.allocation_entries) b.U32(channel);
  }
  b.Fill(12, F(0x07)).U32(V(0x27C27C)).Fill(12, F(0x06));              // 12
  b.U32(o.objects);                                                    // 13
  for (uint32_t i = 0; i < o.objects; ++i) b.U32(kGameDataObject);     // 14
  b.Fill(8, F(0x15));                                                  // 15: type 215
  b.U32(0).U32(o.built_for + 64);                                      // 17: no sound references
  const size_t element = StreamTypeSize(229);                          // 18 to 20
  const auto records = [&b, element](const std::vector<std::vector<uint8_t>>& list) {
    for (const std::vector<uint8_t>& record : list) {
      // A longer record is cut and a shorter one filled with zeros, so each takes exactly one
      // element.
      for (size_t k = 0; k < element; ++k) b.U8(k < record.size() ? record[k] : 0);
    }
  };
  // Counts are stored as single bytes, so a list may hold at most 255 items. Two count bytes plus
  // records can end off a word, hence the fill after each record list.
  if (o.fonts) {
    b.U8(static_cast<uint8_t>(o.fonts->textures.size()));
    b.U8(static_cast<uint8_t>(o.fonts->first.size()));
    records(o.fonts->first);
    b.Fill(AlignToWord(b.size()), 0);
    b.U8(F(0xFF)).U8(static_cast<uint8_t>(o.fonts->second.size()));
    records(o.fonts->second);
    b.Fill(AlignToWord(b.size()), 0);
    for (const uint32_t texture : o.fonts->textures) b.U32(texture);
  } else {
    b.U8(static_cast<uint8_t>(o.words)).U8(1).Fill(element, F(0x29));
    b.Fill(AlignToWord(b.size()), 0);
    b.U8(F(0xFF)).U8(2).Fill(2 * element, F(0x2A));
    b.Fill(AlignToWord(b.size()), 0);
    for (uint32_t i = 0; i < o.words; ++i) b.U32(0xB000 + i);
  }
  b.Fill(4, F(0x30));                                                  // 21: type 230
  b.U32(o.sound_entries);                                              // 22
  g.sound_entries = b.size();
  b.Fill(40 * o.sound_entries, F(0x40));
  b.Fill(207 * 4, F(0x41));                                            // 23
  for (uint32_t k = 0; k < 57; ++k) b.U32(V(0xA0000 + k));             // 24: P to P + 224
  for (uint32_t k = 0; k < 43; ++k) b.U32(V(0xB0000 + k));             // 25: R to R + 168
  const size_t next = b.size();
  b.U32(0);                                                            // 26
  g.slot = b.size();
  // The word at next stays 0 unless next_cursor is set. Then it holds the address of the slot
  // right after it, built_for + next + 4.
  if (o.next_cursor) b.Patch(next, o.built_for + static_cast<uint32_t>(g.slot));
  b.Fill(kSectorEntryBytes, 0);                                        // object-data slot 0
  return g;
}

// Writes no objects, leaves the options not set here at their defaults and drops the returned
// offsets.
Bytes BuildGameDataFor(uint32_t base) {
  GameDataOptions o;
  o.objects = 0;
  o.built_for = base;
  return BuildGameData(o).bytes;
}

}  // namespace tavo::test::game_data
