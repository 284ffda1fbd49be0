// The pooled byte buffer's read side: the bounded read at an offset.
#include <algorithm>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdkruntime/crt/memory_string.h>

#include "online/serialisation/instances/system_error.h"
#include "online/shared_objects/buffers/pooled_buffer.h"
#include "online/shared_objects/buffers/shared_objects_buffer_records.h"

namespace tavo::online::shared_objects {

bool PooledBufferReadAt(uint32_t buffer, uint32_t destination, uint32_t count, uint32_t offset) {
  vdk::guest::Enter<"PooledBufferReadAt">();
  const PooledBufferRecord& record = vdk::guest::At<PooledBufferRecord>(buffer);
  // The end is summed in 64 bits: a sum that wraps 32 bits names bytes outside the buffer. The
  // valid bytes never reach past the storage, whatever the stored size says.
  const uint64_t end = uint64_t{offset} + count;
  const uint32_t valid = std::min<uint32_t>(record.size, record.capacity);
  const uint32_t data = record.data;
  if (end > valid || (count != 0 && (data == 0 || uint64_t{data} + end > (uint64_t{1} << 32) ||
                                     !vdk::guest::HoldsBytes(data + offset, count) ||
                                     !vdk::guest::HoldsBytes(destination, count)))) {
    serialisation::ReportSystemError(serialisation::kSystemErrorReadPastEnd, 0);
    return false;
  }
  if (count != 0) vdk::crt::Memmove(destination, data + offset, count);
  return true;
}

}  // namespace tavo::online::shared_objects
