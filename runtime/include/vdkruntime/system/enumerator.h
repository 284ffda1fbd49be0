// Enumerations a handle names (saved-game contents, achievements, statistics rows): XamEnumerate
// hands out their items a batch at a time.
#pragma once

#include <cstdint>
#include <string_view>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>
#include <vdkruntime/files/guest_records.h>
#include <vdkruntime/kernel/handles.h>

namespace vdk::system {

class Enumerator : public kernel::KernelObject {
 public:
  std::string_view KindName() const override { return "enumerator"; }
  // Bytes of one item.
  virtual uint32_t item_size() const = 0;
  // Writes the next items that fit in buffer_size bytes at the guest buffer; the count written,
  // 0 when every item was handed out.
  virtual uint32_t Next(uint32_t buffer, uint32_t buffer_size) = 0;
  // Whether the next batch succeeds (0 with a count of 0) even when it holds no item, rather
  // than ending the enumeration (18): asked before Next. An enumeration whose answer may be empty
  // (the title servers) says so for its first batch.
  virtual bool EmptyBatchSucceeds() { return false; }
};

// The next batch of the enumeration: 0 with the count, 18 (no more files) at the end, 122 for a
// buffer too small for one item, 87 for a bad handle or a buffer not in guest memory. With an overlapped block the result arrives
// through it on a later frame (997 now).
uint32_t XamEnumerate(uint32_t handle, uint32_t flags, uint32_t buffer, uint32_t buffer_size,
                      GuestPtr<be_u32> items_returned, GuestPtr<files::XOverlapped> overlapped);

}  // namespace vdk::system
