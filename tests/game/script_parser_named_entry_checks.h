// Checks of a named-entry table read through its documented layout (literal offsets): every
// slot, entry and bucket node agrees with the others.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "script_parser_fixture.h"

namespace tavo::script::parser::test {

// The table's layout: registry index +0, entries +8, value buckets +20, name buckets +620 (each
// a SlotList of slots +0, count +4, capacity +8; a slot is item +0, state +4).
inline constexpr uint32_t kTableSize = 1220;
inline constexpr uint32_t kEntriesOffset = 8;
inline constexpr uint32_t kValueBucketsOffset = 20;
inline constexpr uint32_t kNameBucketsOffset = 620;
inline constexpr uint32_t kNoBucket = 50;
// A NamedEntry: slot +0, block +4, name +8, value +12, name bucket +16, name node +20, value
// bucket +24, value node +28, value hashed +32, extra +36..+51.
inline constexpr uint32_t kEntrySize = 52;

class NamedEntryTableTest : public ParserTest {
 protected:
  void SetUp() override {
    ParserTest::SetUp();
    table_ = Scratch(kTableSize);
    RegisterNamedEntryTable(vdk::GuestPtr<NamedEntryTable>(table_));
    ASSERT_EQ(ErrorCode(), 0u);
  }

  vdk::GuestPtr<NamedEntryTable> table() const { return vdk::GuestPtr<NamedEntryTable>(table_); }
  uint32_t Entries() const { return table_ + kEntriesOffset; }
  uint32_t ValueBucket(uint32_t b) const { return table_ + kValueBucketsOffset + 12 * b; }
  uint32_t NameBucket(uint32_t b) const { return table_ + kNameBucketsOffset + 12 * b; }
  uint32_t Count(uint32_t list) const { return ReadU32(list + 4); }
  uint32_t Capacity(uint32_t list) const { return ReadU32(list + 8); }
  uint32_t SlotItem(uint32_t list, uint32_t i) const { return ReadU32(ReadU32(list) + 8 * i); }
  uint32_t SlotState(uint32_t list, uint32_t i) const { return ReadU32(ReadU32(list) + 8 * i + 4); }
  std::string EntryName(uint32_t entry) const { return ReadString(ReadU32(entry + 8)); }

  // The live entries, by the live walk of the entries list.
  std::vector<uint32_t> LiveEntries() const {
    std::vector<uint32_t> live;
    for (uint32_t i = 0; i < Count(Entries()); ++i) {
      if (SlotState(Entries(), i) == 1) continue;
      if (SlotItem(Entries(), i) == 0) break;
      live.push_back(SlotItem(Entries(), i));
    }
    return live;
  }

  // Every way the table disagrees with itself, one line each; empty when consistent.
  std::string Problems() const {
    std::string problems;
    auto fail = [&](const std::string& what) { problems += what + "\n"; };
    std::set<uint32_t> entries;
    const uint32_t count = Count(Entries());
    if (count > Capacity(Entries())) fail("entries: count above capacity");
    for (uint32_t i = 0; i < count && i < Capacity(Entries()); ++i) {
      const uint32_t state = SlotState(Entries(), i);
      const uint32_t item = SlotItem(Entries(), i);
      if (state == 1) {
        if (item != 0) fail("entries slot " + std::to_string(i) + ": released with an item");
        continue;
      }
      if (state != 2 || item == 0) {
        fail("entries slot " + std::to_string(i) + ": neither in use nor released");
        continue;
      }
      if (ReadU32(item) != i) fail("entry in slot " + std::to_string(i) + ": wrong slot index");
      if (ReadU32(item + 8) == 0) fail("entry in slot " + std::to_string(i) + ": no name");
      entries.insert(item);
    }
    // Each entry's nodes lead back to it.
    auto check_node = [&](uint32_t entry, uint32_t bucket_list, uint32_t index,
                          const std::string& what) {
      if (index >= Count(bucket_list)) return fail(what + ": node index past the bucket");
      if (SlotState(bucket_list, index) != 2) return fail(what + ": node slot not in use");
      const uint32_t node = SlotItem(bucket_list, index);
      if (ReadU32(node + 8) != entry) fail(what + ": node of another entry");
      if (ReadU32(node) != index) fail(what + ": node slot index");
    };
    for (uint32_t entry : entries) {
      const std::string name = "entry " + EntryName(entry);
      const uint32_t nb = ReadU32(entry + 16);
      if (nb >= kNoBucket) {
        fail(name + ": name bucket out of range");
      } else {
        check_node(entry, NameBucket(nb), ReadU32(entry + 20), name + " name");
      }
      const uint32_t vb = ReadU32(entry + 24);
      if (vb < kNoBucket) {
        check_node(entry, ValueBucket(vb), ReadU32(entry + 28), name + " value");
      } else if (vb != kNoBucket) {
        fail(name + ": value bucket out of range");
      }
    }
    // Every node in use belongs to a live entry that records it.
    for (uint32_t b = 0; b < kNoBucket; ++b) {
      for (const bool by_value : {false, true}) {
        const uint32_t list = by_value ? ValueBucket(b) : NameBucket(b);
        for (uint32_t i = 0; i < Count(list); ++i) {
          const std::string where =
              std::string(by_value ? "value" : "name") + " bucket " + std::to_string(b);
          if (SlotState(list, i) != 2) {
            if (SlotState(list, i) != 1 || SlotItem(list, i) != 0) {
              fail(where + " slot " + std::to_string(i) + ": neither in use nor released");
            }
            continue;
          }
          const uint32_t entry = ReadU32(SlotItem(list, i) + 8);
          if (entries.count(entry) == 0) {
            fail(where + ": node of no live entry");
            continue;
          }
          const uint32_t at = by_value ? 24 : 16;
          if (ReadU32(entry + at) != b || ReadU32(entry + at + 4) != i) {
            fail(where + ": its entry records another node");
          }
        }
      }
    }
    return problems;
  }

  uint32_t table_ = 0;
};

}  // namespace tavo::script::parser::test
