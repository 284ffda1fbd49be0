// XamEnumerate: the next batch of an enumeration a handle names.
#include <vdk/guest/held.h>
#include <vdkruntime/system/completions.h>
#include <vdkruntime/system/enumerator.h>

namespace vdk::system {

namespace {
inline constexpr uint32_t kInvalidParameter = 87;
inline constexpr uint32_t kNoMoreFiles = 18;
inline constexpr uint32_t kInsufficientBuffer = 122;
}  // namespace

uint32_t XamEnumerate(uint32_t handle, uint32_t /*flags*/, uint32_t buffer, uint32_t buffer_size,
                      GuestPtr<be_u32> items_returned, GuestPtr<files::XOverlapped> overlapped) {
  // The shared pointer keeps the enumerator alive through this call even if the handle is closed
  // meanwhile.
  const std::shared_ptr<Enumerator> enumerator =
      kernel::HandleTable::Get().Lookup<Enumerator>(handle);
  if (!enumerator) return kInvalidParameter;
  const uint32_t item_size = enumerator->item_size();
  if (item_size == 0 || !guest::HoldsBytes(buffer, buffer_size)) return kInvalidParameter;
  if (buffer_size < item_size) return kInsufficientBuffer;
  if (items_returned && !guest::Holds<be_u32>(items_returned.address())) return kInvalidParameter;
  // The checks all come before Next, which may advance the enumerator: a refusal after it would
  // lose that batch.
  if (overlapped && !UsableOverlapped(overlapped.address())) return kInvalidParameter;
  // The batch is written now; the block reports it at the next frame.
  const bool empty_succeeds = enumerator->EmptyBatchSucceeds();
  const uint32_t count = enumerator->Next(buffer, buffer_size);
  // Three items give result 0; an empty batch gives 18 unless the enumerator counts it as success.
  const uint32_t result = count != 0 || empty_succeeds ? 0 : kNoMoreFiles;
  if (items_returned) *items_returned = count;
  if (!overlapped) return result;
  // Both values are captured by copy. The caller gets pending even for an empty batch, and the 18
  // arrives through the block.
  CompleteAtNextFrame(overlapped, [result, count] { return Completion{result, count}; });
  return kErrorIoPending;
}

}  // namespace vdk::system
