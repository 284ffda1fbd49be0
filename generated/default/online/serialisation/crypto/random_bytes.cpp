// Byte arrays of random bytes.
#include "online/serialisation/crypto/random_bytes.h"

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/logging.h>

#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/numbers/byte_array.h"
#include "online/core_runtime/numbers/secure_random.h"
#include "online/foundation/framework/state.h"

namespace tavo::online::serialisation {

uint32_t MakeRandomByteArray(uint32_t out, uint32_t count) {
  vdk::guest::Enter<"MakeRandomByteArray">();
  if (count == 0) return core_runtime::ByteArrayInit(out);
  const uint32_t bytes =
      core_runtime::FrameworkAllocate(count, core_runtime::AllocationCategory::kContainer);
  if (bytes == 0) {
    VDK_LOG_ERROR(foundation::OnlineLog(), "random byte array: no storage for {} bytes", count);
    return core_runtime::ByteArrayInit(out);
  }
  core_runtime::FillSecureRandomGuest(bytes, count);
  core_runtime::ByteArrayFromBytes(out, bytes, count);
  // The bytes may become a key: the working copy is wiped before it goes back.
  vdk::crt::Memset(bytes, 0, count);
  core_runtime::FrameworkRelease(bytes, core_runtime::AllocationCategory::kContainer);
  return out;
}

}  // namespace tavo::online::serialisation
