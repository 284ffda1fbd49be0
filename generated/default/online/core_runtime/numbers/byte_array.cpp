// The byte array's data address.
#include "online/core_runtime/numbers/byte_array.h"

#include <vdk/guest/guest.h>

#include "online/core_runtime/numbers/numbers_records.h"

namespace tavo::online::core_runtime {

using vdk::guest::At;

uint32_t ByteArrayData(uint32_t array) {
  vdk::guest::Enter<"ByteArrayData">();
  const ByteArrayRecord& record = At<ByteArrayRecord>(array);
  return record.first == record.last ? 0u : static_cast<uint32_t>(record.first);
}

}  // namespace tavo::online::core_runtime
