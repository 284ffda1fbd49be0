// Consistency of the script parser's tables, read at the literal addresses and
// offsets of their layouts: every slot list within its capacity with its items
// numbered by their slots, every bucket node pointing at a listed item that
// records the node's bucket and slot, each listed item hashed exactly once,
// section records linked only to listed section entries, no recovery context
// open and the level count within the stack. Used by the end-to-end tests and
// the fuzz target.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace tavo::script::parser::invariants {

// How the checker reads guest memory (a test's fixture or the fuzz world's
// view).
struct GuestReader {
  std::function<uint32_t(uint32_t)> u32;
};

inline constexpr uint32_t kRecoveryDepth = 0x82CB0008;
inline constexpr uint32_t kLevelStack = 0x82CB1400;
inline constexpr uint32_t kSectionTypeList = 0x82CBA000;
inline constexpr uint32_t kSectionEntryList = 0x82CBA010;
inline constexpr uint32_t kSectionEntryBuckets = 0x82CBA020;
inline constexpr uint32_t kScriptFileList = 0x82CBA280;
inline constexpr uint32_t kScriptFileBuckets = 0x82CBA290;
inline constexpr uint32_t kSearchDirectoryList = 0x82CBA500;
// Offsets: SectionEntry node index and bucket, ScriptFile section buckets,
// sections, bucket and node index, SectionRecord node index and entry link.
inline constexpr uint32_t kEntryNodeIndex = 778;
inline constexpr uint32_t kEntryBucket = 786;
inline constexpr uint32_t kFileSectionBuckets = 2613;
inline constexpr uint32_t kFileSections = 3213;
inline constexpr uint32_t kFileBucket = 3279;
inline constexpr uint32_t kFileNodeIndex = 3283;
inline constexpr uint32_t kRecordFullName = 5;
inline constexpr uint32_t kRecordNodeIndex = 279;
inline constexpr uint32_t kRecordEntryLink = 283;
inline constexpr uint32_t kBuckets = 50;
inline constexpr uint32_t kSlotListSize = 12;

class Checker {
 public:
  explicit Checker(GuestReader read) : read_(std::move(read)) {}

  std::vector<std::string> Check() {
    problems_.clear();
    if (static_cast<int32_t>(read_.u32(kRecoveryDepth)) != -1)
      Problem("a recovery context is still open");
    const uint32_t levels = read_.u32(kLevelStack + 4), capacity = read_.u32(kLevelStack + 8);
    if (levels > capacity) Problem("level count beyond the capacity");
    if (levels != 0) Problem("levels still entered after the operation");
    Items(kSectionTypeList, "section types",
          false);  // kept in name order, slots move
    Items(kSearchDirectoryList, "search directories");
    const std::map<uint32_t, uint32_t> entries = Items(kSectionEntryList, "section entries");
    Hashed(kSectionEntryBuckets, entries, kEntryBucket, kEntryNodeIndex, "section entries");
    const std::map<uint32_t, uint32_t> files = Items(kScriptFileList, "script files");
    Hashed(kScriptFileBuckets, files, kFileBucket, kFileNodeIndex, "script files");
    for (const auto& [file, slot] : files) {
      const std::map<uint32_t, uint32_t> records = Items(file + kFileSections, "sections");
      // A record whose registration ran out of memory stays listed with no texts and no node
      // (nothing is rolled back); every record with a name is hashed once.
      Hashed(file + kFileSectionBuckets, records, 0, kRecordNodeIndex, "sections",
             [this](uint32_t record) { return read_.u32(record + kRecordFullName) != 0; });
      for (const auto& [record, index] : records) {
        const uint32_t link = read_.u32(record + kRecordEntryLink);
        if (link != 0 && !entries.contains(link))
          Problem("section record " + Hex(record) + " links to an entry not listed");
      }
    }
    return problems_;
  }

 private:
  // The listed items (state 2) of a slot list, by address, with their slots.
  std::map<uint32_t, uint32_t> Items(uint32_t list, const std::string& what, bool numbered = true) {
    std::map<uint32_t, uint32_t> items;
    const uint32_t slots = read_.u32(list), count = read_.u32(list + 4);
    const uint32_t capacity = read_.u32(list + 8);
    if (count > capacity) Problem(what + ": count beyond the capacity");
    if (capacity != 0 && slots == 0) Problem(what + ": capacity without slots");
    if (count > capacity || slots == 0) return items;
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t item = read_.u32(slots + 8 * i), state = read_.u32(slots + 8 * i + 4);
      if (state > 2) Problem(what + ": slot " + std::to_string(i) + " in an unknown state");
      if (state != 2) continue;
      if (item == 0) {
        Problem(what + ": slot " + std::to_string(i) + " in use without an item");
        continue;
      }
      if (numbered && read_.u32(item) != i)
        Problem(what + ": item " + Hex(item) + " numbered apart");
      if (!items.emplace(item, i).second) Problem(what + ": item " + Hex(item) + " listed twice");
    }
    return items;
  }

  // Every listed item has exactly one node, and every node names a listed item
  // that records the node's bucket (when bucket_offset is not 0) and slot.
  void Hashed(uint32_t array, const std::map<uint32_t, uint32_t>& items, uint32_t bucket_offset,
              uint32_t node_offset, const std::string& what,
              const std::function<bool(uint32_t)>& must_be_hashed = nullptr) {
    std::map<uint32_t, int> nodes_of;
    for (uint32_t b = 0; b < kBuckets; ++b) {
      const std::map<uint32_t, uint32_t> nodes = Items(array + kSlotListSize * b, what + " bucket");
      for (const auto& [node, slot] : nodes) {
        const uint32_t item = read_.u32(node + 8);
        if (!items.contains(item)) {
          Problem(what + ": node " + Hex(node) + " names an item not listed");
          continue;
        }
        nodes_of[item] += 1;
        if (bucket_offset != 0 && read_.u32(item + bucket_offset) != b)
          Problem(what + ": item " + Hex(item) + " records another bucket");
        if (read_.u32(item + node_offset) != slot)
          Problem(what + ": item " + Hex(item) + " records another node slot");
      }
    }
    for (const auto& [item, slot] : items) {
      const int nodes = nodes_of[item];
      if (nodes > 1 || (nodes == 0 && (!must_be_hashed || must_be_hashed(item))))
        Problem(what + ": item " + Hex(item) + " not hashed once");
    }
  }

  void Problem(std::string text) { problems_.push_back(std::move(text)); }
  static std::string Hex(uint32_t v) {
    char text[12];
    std::snprintf(text, sizeof text, "%08X", v);
    return text;
  }

  GuestReader read_;
  std::vector<std::string> problems_;
};

}  // namespace tavo::script::parser::invariants
