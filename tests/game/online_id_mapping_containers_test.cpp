// The id-mapping containers' message fields: each container's golden bytes (counts, keys in
// ascending unsigned order, the list in its own order, the bool as 1 or 0), each read back; the
// readers empty their container first, keep a repeated key's first value and the wire's order of
// a list; a count the message cannot hold (a peer's count past the bytes left) reads no entry
// and sets the error flag, and a cut wire stops at the first entry that does not read.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_streams_fixture.h"
#include "game/online_wire_bytes.h"
#include "online/protocol_types/id_mapping/id_mapping_containers.h"
#include "online/strings/containers/container_walks.h"
#include "online/strings/strings_container_records.h"

namespace id_mapping_containers_test {

namespace pt = tavo::online::protocol_types;

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kContainer = 0x82740000;  // 8 bytes: {head node, count}
constexpr uint32_t kCount = kContainer + 4;

using online_wire::Concat;
using online_wire::Le;

// Every container's entries as (key, value) pairs in container order; a list's value in the key.
using Entries = std::vector<std::pair<uint64_t, uint64_t>>;

struct Kind {
  const char* name;
  const pt::IdMappingContainerKind& ops;
  std::function<bool(uint32_t, uint64_t, uint64_t)> insert;
  std::function<Entries(uint32_t)> entries;
  uint32_t entry_size;  // on the wire
};

Entries ListEntries64(uint32_t list) {
  Entries entries;
  pt::ForEachInUInt64List(list, [&](uint64_t v) { entries.emplace_back(v, 0); });
  return entries;
}
Entries ListEntries32(uint32_t list) {
  Entries entries;
  pt::ForEachInUInt32List(list, [&](uint32_t v) { entries.emplace_back(v, 0); });
  return entries;
}

std::vector<Kind> Kinds() {
  return {
      {"u64 list", pt::IdMappingParameterKind(1),
       [](uint32_t c, uint64_t k, uint64_t) { return pt::AppendToUInt64List(c, k); },
       ListEntries64, 8},
      {"u32 list", pt::IdMappingParameterKind(2),
       [](uint32_t c, uint64_t k, uint64_t) {
         return pt::AppendToUInt32List(c, static_cast<uint32_t>(k));
       },
       ListEntries32, 4},
      {"u64 to u32 map", pt::IdMappingResultKind(1),
       [](uint32_t c, uint64_t k, uint64_t v) {
         return pt::InsertIntoUInt64ToUInt32Map(c, k, static_cast<uint32_t>(v));
       },
       [](uint32_t c) {
         Entries e;
         pt::ForEachInUInt64ToUInt32Map(c, [&](uint64_t k, uint32_t v) { e.emplace_back(k, v); });
         return e;
       },
       12},
      {"u32 to u64 map", pt::IdMappingResultKind(2),
       [](uint32_t c, uint64_t k, uint64_t v) {
         return pt::InsertIntoUInt32ToUInt64Map(c, static_cast<uint32_t>(k), v);
       },
       [](uint32_t c) {
         Entries e;
         pt::ForEachInUInt32ToUInt64Map(c, [&](uint32_t k, uint64_t v) { e.emplace_back(k, v); });
         return e;
       },
       12},
      {"u64 to bool map", pt::IdMappingResultKind(3),
       [](uint32_t c, uint64_t k, uint64_t v) { return pt::InsertIntoUInt64ToBoolMap(c, k, v); },
       [](uint32_t c) {
         Entries e;
         pt::ForEachInUInt64ToBoolMap(c, [&](uint64_t k, bool v) { e.emplace_back(k, v); });
         return e;
       },
       9},
  };
}

class OnlineIdMappingContainersTest : public OnlineStreamsTest {
 protected:
  void Plant(const Bytes& wire, uint32_t position = 0) {
    PlantWire(std::span<const uint8_t>(wire.data(), wire.size()), position);
  }
};

TEST_F(OnlineIdMappingContainersTest, EachContainerIsWrittenInItsGoldenBytesAndReadBack) {
  struct Case {
    size_t kind;
    Entries inserted;  // in insertion order
    Bytes wire;
  };
  const std::vector<Case> cases = {
      // A list keeps its order and its repetitions.
      {0, {{5, 0}, {3, 0}, {5, 0}},
       Concat({Le(3, 4), Le(5, 8), Le(3, 8), Le(5, 8)})},
      {1, {{9, 0}, {3, 0}}, Concat({Le(2, 4), Le(9, 4), Le(3, 4)})},
      // Keys in ascending unsigned order: the largest u64 after 1.
      {2, {{5, 20}, {0xFFFFFFFFFFFFFFFF, 7}, {3, 10}, {1, 1}},
       Concat({Le(4, 4), Le(1, 8), Le(1, 4), Le(3, 8), Le(10, 4), Le(5, 8), Le(20, 4),
               Le(0xFFFFFFFFFFFFFFFF, 8), Le(7, 4)})},
      // 0x80000000 after 0x7FFFFFFF.
      {3, {{0x80000000, 2}, {0x7FFFFFFF, 0x0102030405060708}},
       Concat({Le(2, 4), Le(0x7FFFFFFF, 4), Le(0x0102030405060708, 8), Le(0x80000000, 4),
               Le(2, 8)})},
      // {9: true} is 01 00 00 00, 09 00 00 00 00 00 00 00, 01.
      {4, {{9, 1}}, {1, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0, 1}},
      {4, {{7, 0}, {2, 1}}, Concat({Le(2, 4), Le(2, 8), {1}, Le(7, 8), {0}})},
      // An empty container is the four bytes of a zero count.
      {2, {}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const Kind kind = Kinds()[c.kind];
    SCOPED_TRACE(std::string(kind.name) + " of " + std::to_string(c.inserted.size()));
    ASSERT_TRUE(kind.ops.construct(kContainer));
    for (const auto& [key, value] : c.inserted) kind.insert(kContainer, key, value);
    const Entries ordered = kind.entries(kContainer);
    NewStream();
    EXPECT_TRUE(kind.ops.write(kStream, kContainer));
    EXPECT_EQ(Written(), c.wire);
    kind.ops.destroy(kContainer);

    // Read back into a container that held something else: only the wire's entries remain.
    ASSERT_TRUE(kind.ops.construct(kContainer));
    kind.insert(kContainer, 0x4242, 1);
    Plant(c.wire);
    EXPECT_TRUE(kind.ops.read(kStream, kContainer));
    EXPECT_EQ(Error(), 0u);
    EXPECT_EQ(Position(), c.wire.size());
    EXPECT_EQ(kind.entries(kContainer), ordered);
    kind.ops.destroy(kContainer);
  }
}

TEST_F(OnlineIdMappingContainersTest, AMapKeepsARepeatedKeysFirstValueAndABoolIsOneOrZero) {
  // (5, true), (5, false): one entry, 5 -> true; a bool byte 2 reads as true and is written 1.
  ASSERT_TRUE(pt::ConstructUInt64ToBoolMap(kContainer));
  Plant(Concat({Le(3, 4), Le(5, 8), {1}, Le(5, 8), {0}, Le(6, 8), {2}}));
  EXPECT_TRUE(pt::ReadUInt64ToBoolMapField(kStream, kContainer));
  EXPECT_EQ(ReadU32(kCount), 2u);
  bool value = false;
  EXPECT_TRUE(pt::FindInUInt64ToBoolMap(kContainer, 5, value));
  EXPECT_TRUE(value);
  // The element's value byte (+8 in the element) holds 1 or 0 whatever non-zero byte the wire
  // carried: 5 -> 1, 6 -> 1.
  std::vector<uint32_t> bytes;
  tavo::online::strings::ForEachInTree(kContainer, [&](uint32_t node) {
    bytes.push_back(ReadU8(node + tavo::online::strings::kTreeElement + 8));
  });
  EXPECT_EQ(bytes, (std::vector<uint32_t>{1, 1}));
  NewStream();
  EXPECT_TRUE(pt::WriteUInt64ToBoolMapField(kStream, kContainer));
  EXPECT_EQ(Written(), Concat({Le(2, 4), Le(5, 8), {1}, Le(6, 8), {1}}));
  pt::DestroyUInt64ToBoolMap(kContainer);

  // Inserting a present key keeps the old value.
  ASSERT_TRUE(pt::ConstructUInt64ToUInt32Map(kContainer));
  EXPECT_TRUE(pt::InsertIntoUInt64ToUInt32Map(kContainer, 8, 1));
  EXPECT_FALSE(pt::InsertIntoUInt64ToUInt32Map(kContainer, 8, 2));
  uint32_t word = 0;
  EXPECT_TRUE(pt::FindInUInt64ToUInt32Map(kContainer, 8, word));
  EXPECT_EQ(word, 1u);
  EXPECT_FALSE(pt::FindInUInt64ToUInt32Map(kContainer, 9, word));
  pt::DestroyUInt64ToUInt32Map(kContainer);
}

TEST_F(OnlineIdMappingContainersTest, ACountPastTheBytesLeftReadsNoEntry) {
  // A peer's count above what the message holds: the reader neither loops to it nor adds
  // default entries; the container is empty and the error flag set. Two whole entries follow
  // each count.
  for (const Kind& kind : Kinds()) {
    for (const uint32_t count : {3u, 1000u, 0x40000000u, 0xFFFFFFFFu}) {
      SCOPED_TRACE(std::string(kind.name) + ", count " + std::to_string(count));
      ASSERT_TRUE(kind.ops.construct(kContainer));
      Bytes wire = Le(count, 4);
      for (uint32_t i = 0; i < 2 * kind.entry_size; ++i) wire.push_back(static_cast<uint8_t>(i + 1));
      Plant(wire);
      EXPECT_FALSE(kind.ops.read(kStream, kContainer));
      EXPECT_EQ(Error(), 1u);
      EXPECT_EQ(ReadU32(kCount), 0u);
      EXPECT_LE(Position(), 4u);
      kind.ops.destroy(kContainer);
    }
  }
}

TEST_F(OnlineIdMappingContainersTest, ACutWireOrAMissingCountLeavesTheContainerEmpty) {
  for (const Kind& kind : Kinds()) {
    Bytes wire = Le(2, 4);
    for (uint32_t i = 0; i < 2 * kind.entry_size; ++i) wire.push_back(static_cast<uint8_t>(i + 1));
    for (size_t cut = 0; cut < wire.size(); ++cut) {
      SCOPED_TRACE(std::string(kind.name) + ", cut at " + std::to_string(cut));
      ASSERT_TRUE(kind.ops.construct(kContainer));
      kind.insert(kContainer, 0x77, 1);
      Plant(Bytes(wire.begin(), wire.begin() + static_cast<std::ptrdiff_t>(cut)));
      EXPECT_FALSE(kind.ops.read(kStream, kContainer));
      EXPECT_EQ(Error(), 1u);
      EXPECT_EQ(ReadU32(kCount), 0u);
      EXPECT_LE(Position(), cut);
      kind.ops.destroy(kContainer);
    }
  }
}

}  // namespace id_mapping_containers_test
