// Address schemes: extraction, classification, and the framework's fixed host address.
#include "online/core_runtime/sockets/address_scheme.h"

#include <cstring>
#include <mutex>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/strings.h>

#include "online/foundation/framework/state.h"
#include "online/foundation/results/framework_result.h"
#include "online/foundation/results/members.h"
#include "online/foundation/sockets/address.h"
#include "online/foundation/sockets/host_resolution.h"
#include "online/foundation/sockets/sockets_records.h"

namespace tavo::online::core_runtime {
namespace {

using vdk::guest::At;

constexpr uint32_t kResultNoText = 0x8001000C;
constexpr uint32_t kResultNoScheme = 0x80050003;

// The ranges are plain ASCII and do not depend on a locale. The terminator and ':' both fail here,
// which is what ends the scan in ParseAddressScheme.
bool IsSchemeCharacter(uint8_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_';
}

// Compares one byte at a time and stops at the first difference, so at the text's terminator it
// reads that byte alone and never goes past the end.
bool SeparatorAt(uint32_t text) {
  for (size_t i = 0; kSchemeSeparator[i] != '\0'; ++i) {
    if (*vdk::guest::HostOf(text + static_cast<uint32_t>(i)) !=
        static_cast<uint8_t>(kSchemeSeparator[i])) {
      return false;
    }
  }
  return true;
}

// The mutex guards both other members. The flag is separate from the address, so no address value
// has to stand for "not resolved yet".
struct FixedHost {
  std::mutex mutex;
  bool filled = false;
  uint32_t address = 0;
};
FixedHost g_fixed_host;

// Forgets the answer, so the next GetFixedHostAddress resolves again. It takes the same mutex and
// therefore waits for a resolution under way.
void ResetFixedHost() {
  std::lock_guard lock(g_fixed_host.mutex);
  g_fixed_host.filled = false;
  g_fixed_host.address = 0;
}
// The variable exists for its initializer, which registers the reset handler during static
// initialization.
[[maybe_unused]] const bool g_registered = foundation::OnFrameworkReset(&ResetFixedHost);

// Holds a scheme of at most 63 characters and its terminator.
struct SchemeBuffer {
  uint8_t bytes[kSchemeCapacity];
};

// The address comes first, so the address of the locals is also that of the SockAddr.
struct HostLocals {
  foundation::SockAddr address;
  uint8_t name[64];
};

}  // namespace

void ParseAddressScheme(uint32_t out, uint32_t text, uint32_t destination, uint32_t capacity) {
  vdk::guest::Enter<"ParseAddressScheme">();
  if (text == 0) {
    foundation::StoreResult(out, kResultNoText);
    return;
  }
  if (destination == 0) {
    foundation::StoreResult(out, foundation::kResultNullDestination);
    return;
  }
  // The scheme runs up to the first separator; a character that cannot be in a scheme (the
  // terminator among them) before it means there is none, so only the scheme is read.
  uint32_t length = 0;
  while (!SeparatorAt(text + length)) {
    if (!IsSchemeCharacter(*vdk::guest::HostOf(text + length))) {
      foundation::StoreResult(out, kResultNoScheme);
      return;
    }
    ++length;
  }
  if (length == 0) {
    foundation::StoreResult(out, kResultNoScheme);
    return;
  }
  foundation::CopyTextOut(out, destination, capacity, text, length);
}

void ExtractAddressScheme(uint32_t out, uint32_t address, uint32_t destination, uint32_t capacity) {
  vdk::guest::Enter<"ExtractAddressScheme">();
  ParseAddressScheme(out, At<vdk::be_u32>(address), destination, capacity);
}

uint32_t GetAddressSchemeKind(uint32_t text) {
  vdk::guest::Enter<"GetAddressSchemeKind">();
  vdk::guest::StackLocal<SchemeBuffer> scheme;
  vdk::guest::StackLocal<foundation::FrameworkResult> result;
  ParseAddressScheme(result.address(), text, scheme.address(), kSchemeCapacity);
  // The buffer is read only after a success. A scheme too long for it therefore counts as unknown
  // and is not compared in a cut form.
  if (!foundation::ResultSucceeded(result.address())) return 0;
  const std::string found = vdk::guest::ReadString(scheme.address(), kSchemeCapacity);
  for (uint32_t kind = 0; kind < 3; ++kind) {
    // Whole strings are compared, so "udps" does not match "udp" and gives 2, and "UDP" gives 0.
    if (found == kSchemeNames[kind]) return kind + 1;
  }
  return 0;
}

uint32_t GetFixedHostAddress() {
  vdk::guest::Enter<"GetFixedHostAddress">();
  // Two first calls together resolve once: the second waits for the first's answer.
  std::lock_guard lock(g_fixed_host.mutex);
  if (g_fixed_host.filled) return g_fixed_host.address;
  // Set before the resolution and whatever its outcome, so a failed lookup is remembered too and
  // is not tried again until the framework resets.
  g_fixed_host.filled = true;
  vdk::guest::StackLocal<HostLocals> locals;
  foundation::SockAddrInit(locals.address());
  vdk::guest::WriteString(locals.address() + offsetof(HostLocals, name), kFixedHostName,
                          sizeof(HostLocals::name));
  foundation::ResolveHostAddress(locals.address() + offsetof(foundation::SockAddr, address),
                                 locals.address() + offsetof(HostLocals, name));
  locals->address.port = 0;
  g_fixed_host.address = locals->address.address;
  return g_fixed_host.address;
}

}  // namespace tavo::online::core_runtime
