// The set of live records: one hash map from (kind, start) to size and channel for the exact
// look-up, and one from (kind, 4 KB page) to the starts of the records that overlap the page for
// the look-up of a range inside a record. Both are constant time for records of a few pages, which
// every kind is.
#include "engine/objects/live_records.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace tavo::engine::objects {
namespace {

constexpr uint32_t kPageShift = 12;

// The kind sits above the 32-bit value, so records of different kinds may share an address. Kind 1
// at 0x82000000 gives 0x182000000. RemoveLiveRecordsOfChannel takes the key apart again and
// depends on this layout.
constexpr uint64_t Key(LiveKind kind, uint32_t value) {
  return (uint64_t{static_cast<uint8_t>(kind)} << 32) | value;
}

// The last page a record touches (a record past the end of the address space ends there).
uint32_t LastPage(uint32_t address, uint32_t size) {
  // The sum is 64-bit so that it cannot wrap, and the -1 keeps a record that ends on a page
  // boundary off the next page. Address 0x1FF0 with size 0x20 ends at 0x200F, so pages 1 and 2 are
  // touched. The size must be at least 1, or the last page could lie before the first and the page
  // loops would miss their end.
  const uint64_t last = uint64_t{address} + size - 1;
  return static_cast<uint32_t>(std::min<uint64_t>(last, 0xFFFFFFFFu) >> kPageShift);
}

struct Record {
  uint32_t size;
  uint8_t channel;
};

// The two maps change together under the lock: a record's start is listed once in each page it
// touches, and a page without starts has no entry.
struct LiveSet {
  std::mutex lock;
  std::unordered_map<uint64_t, Record> records;               // (kind, start) -> record
  std::unordered_map<uint64_t, std::vector<uint32_t>> pages;  // (kind, page) -> starts

  // Takes no lock itself, because the callers already hold it and the mutex is not recursive. The
  // size must be the one the record was added with, or some of its pages would keep the start.
  void Unlink(LiveKind kind, uint32_t address, uint32_t size) {
    for (uint32_t page = address >> kPageShift, last = LastPage(address, size);; ++page) {
      const auto it = pages.find(Key(kind, page));
      if (it != pages.end()) {
        std::erase(it->second, address);
        if (it->second.empty()) pages.erase(it);
      }
      if (page == last) break;
    }
  }
};

LiveSet& Live() {
  static LiveSet set;
  return set;
}

}  // namespace

void AddLiveRecord(LiveKind kind, uint32_t address, uint32_t size, uint8_t channel) {
  if (address == 0 || size == 0) return;
  LiveSet& live = Live();
  const std::lock_guard guard(live.lock);
  const auto [it, added] = live.records.try_emplace(Key(kind, address), Record{size, channel});
  // try_emplace leaves an existing record as it was, so its old size is still there to find the
  // old pages. They are unlinked before the size is overwritten and the new pages are added below.
  if (!added) {
    live.Unlink(kind, address, it->second.size);
    it->second = {size, channel};
  }
  for (uint32_t page = address >> kPageShift, last = LastPage(address, size);; ++page) {
    live.pages[Key(kind, page)].push_back(address);
    if (page == last) break;
  }
}

void RemoveLiveRecord(LiveKind kind, uint32_t address) {
  LiveSet& live = Live();
  const std::lock_guard guard(live.lock);
  const auto it = live.records.find(Key(kind, address));
  if (it == live.records.end()) return;
  live.Unlink(kind, address, it->second.size);
  live.records.erase(it);
}

void RemoveLiveRecordsOfChannel(uint8_t channel) {
  if (channel == kNoLiveChannel) return;
  LiveSet& live = Live();
  const std::lock_guard guard(live.lock);
  for (auto it = live.records.begin(); it != live.records.end();) {
    if (it->second.channel != channel) {
      ++it;
      continue;
    }
    // Kind and address are recovered from the key, and the pages are unlinked while the record
    // still supplies its size.
    const auto kind = static_cast<LiveKind>(it->first >> 32);
    live.Unlink(kind, static_cast<uint32_t>(it->first), it->second.size);
    it = live.records.erase(it);
  }
}

void ClearLiveRecords() {
  LiveSet& live = Live();
  const std::lock_guard guard(live.lock);
  live.records.clear();
  live.pages.clear();
}

// Matches only the exact start of a record; an address further inside one is for LiesInLiveRecord.
// A size of 0 asks only whether a record starts there.
bool IsLiveRecord(LiveKind kind, uint32_t address, uint32_t size) {
  if (address == 0) return false;
  LiveSet& live = Live();
  const std::lock_guard guard(live.lock);
  const auto it = live.records.find(Key(kind, address));
  return it != live.records.end() && it->second.size >= size;
}

uint32_t LiveRecordSize(LiveKind kind, uint32_t address) {
  if (address == 0) return 0;
  LiveSet& live = Live();
  const std::lock_guard guard(live.lock);
  const auto it = live.records.find(Key(kind, address));
  return it != live.records.end() ? it->second.size : 0;
}

bool LiesInLiveRecord(LiveKind kind, uint32_t address, uint32_t size) {
  if (address == 0 || size == 0 || uint64_t{address} + size > 0x100000000ull) return false;
  LiveSet& live = Live();
  const std::lock_guard guard(live.lock);
  // One page is enough: a record that holds the whole range also holds its first byte, so it is
  // listed under that byte's page. For a record at 0x1FF0 of size 0x20, four bytes from 0x2004 lie
  // inside, while 0x10 bytes from there run past its end at 0x2010.
  const auto it = live.pages.find(Key(kind, address >> kPageShift));
  if (it == live.pages.end()) return false;
  for (const uint32_t start : it->second) {
    if (start > address) continue;
    const auto record = live.records.find(Key(kind, start));
    if (record != live.records.end() &&
        uint64_t{address} + size <= uint64_t{start} + record->second.size) {
      return true;
    }
  }
  return false;
}

bool OverlapsLiveRecord(uint32_t address, uint32_t size) {
  if (size == 0) return false;
  const uint64_t end = std::min<uint64_t>(uint64_t{address} + size, 0x100000000ull);
  LiveSet& live = Live();
  const std::lock_guard guard(live.lock);
  for (uint8_t kind = 0; kind <= static_cast<uint8_t>(kLastLiveKind); ++kind) {
    // Every page of the range is visited, since a record may start after the range's first page.
    for (uint32_t page = address >> kPageShift, last = LastPage(address, size);; ++page) {
      const auto it = live.pages.find(Key(static_cast<LiveKind>(kind), page));
      if (it != live.pages.end()) {
        for (const uint32_t start : it->second) {
          const auto record = live.records.find(Key(static_cast<LiveKind>(kind), start));
          // Both ranges exclude their end, so touching is not overlapping: a record at 0x1000 of
          // size 0x10 does not overlap a range that starts at 0x1010.
          if (record != live.records.end() && start < end &&
              uint64_t{start} + record->second.size > address) {
            return true;
          }
        }
      }
      if (page == last) break;
    }
  }
  return false;
}

}  // namespace tavo::engine::objects
