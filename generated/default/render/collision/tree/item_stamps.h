// The per-item visit stamps of the tree queries: a walk over the leaves of a tree handles each
// item once, however many of its leaves list it.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace tavo::render::collision {

// Item numbers are signed 16-bit: the most stamps any tree needs.
inline constexpr int32_t kMostItemStamps = 32768;

// AllocItemQueryStamps records the array it made and the items it holds (0, 0 for none).
void RecordItemStampArray(uint32_t address, int32_t items);

// The stamps of one walk. Starting a walk raises CollisionQueryStamp and takes its value; an item
// whose slot holds it was handled earlier in the walk. When the counter wraps to 0 the array's
// slots are cleared and the walk takes 1, so that no old stamp equals a new walk's. The array at ItemQueryStamps has a slot for
// each item number below its size: the size AllocItemQueryStamps recorded when it is the array it
// made, else the largest tree item count (what the array is made for), none when the word is 0.
// An item without a slot there (no array, or a tree built after the array with more items) is
// tracked on the host instead: it too is handled once per walk and nothing is written past the
// array. The first such item after each allocation is logged. Item numbers outside 0..32767 are
// never seen and never marked.
class ItemVisits {
 public:
  ItemVisits();
  ItemVisits(const ItemVisits&) = delete;
  ItemVisits& operator=(const ItemVisits&) = delete;

  // Whether the item was handled earlier in this walk.
  bool Seen(int32_t item) const {
    if (static_cast<uint32_t>(item) < guest_slots_) return stamps_[item] == stamp_;
    return HostSeen(item);
  }
  // Marks the item as handled in this walk.
  void Mark(int32_t item) {
    if (static_cast<uint32_t>(item) < guest_slots_)
      stamps_[item] = stamp_;
    else
      HostMark(item);
  }

 private:
  bool HostSeen(int32_t item) const;
  void HostMark(int32_t item);

  uint32_t stamp_;
  vdk::GuestPtr<vdk::be_u32> stamps_;
  uint32_t guest_slots_;
  uint64_t host_walk_;
};

}  // namespace tavo::render::collision
