// The framework name buffer.
#include "online/client_proxies/facilities/framework_name.h"

#include <vdk/guest/be.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdkruntime/heap/allocation.h>
#include <vdkruntime/logging.h>

#include "online/foundation/framework/generation_address.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/text/c_string.h"

namespace tavo::online::client_proxies {
namespace {

using vdk::guest::At;

// Makes the name buffer on first use and afterwards rewrites its text in place, so the address
// stays valid across name changes within a generation.
constinit const foundation::GenerationAddress kNameBuffer;

}  // namespace

uint32_t FrameworkNameBuffer() {
  return kNameBuffer.Get([] {
    const uint32_t made = vdk::crt::Malloc(kFrameworkNameBufferSize);
    if (made == 0) {
      VDK_LOG_CRITICAL(foundation::OnlineLog(), "no guest memory for the framework name buffer");
      return 0u;
    }
    // Malloc leaves its memory unset; zeroing it makes a new buffer read as the empty text.
    for (uint32_t i = 0; i < kFrameworkNameBufferSize; ++i) At<uint8_t>(made + i) = 0;
    return made;
  });
}

void SetFrameworkName(uint32_t holder) {
  vdk::guest::Enter<"SetFrameworkName">();
  const uint32_t buffer = FrameworkNameBuffer();
  if (buffer == 0) return;
  const uint32_t text =
      vdk::guest::Holds<vdk::be_u32>(holder) ? static_cast<uint32_t>(At<vdk::be_u32>(holder)) : 0;
  // The limit of 127 keeps room for the terminator. A text of 200 characters fills bytes 0 to 126
  // and byte 127 becomes zero; one of 3 clears bytes 3 to 127, so no tail of a longer earlier name
  // remains.
  const uint32_t length = foundation::HeldTextLength(text, kFrameworkNameBufferSize - 1);
  uint32_t i = 0;
  for (; i < length; ++i) At<uint8_t>(buffer + i) = At<uint8_t>(text + i);
  for (; i < kFrameworkNameBufferSize; ++i) At<uint8_t>(buffer + i) = 0;
}

}  // namespace tavo::online::client_proxies
