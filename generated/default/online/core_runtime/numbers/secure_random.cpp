/*
 * Fills host and guest memory with bytes from getrandom and ends the process on any error but an
 * interrupted read. The guest function checks its range, turns it into one or two host spans and
 * passes each to the host function.
 */
#include "online/core_runtime/numbers/secure_random.h"

#include <sys/random.h>

#include <cerrno>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/ppc/memory.h>
#include <vdkruntime/crt/exit.h>

#include <vdkruntime/logging.h>

#include "online/foundation/framework/state.h"

namespace tavo::online::core_runtime {

void FillSecureRandom(std::span<uint8_t> bytes) {
  size_t filled = 0;
  while (filled < bytes.size()) {
    // The call may deliver fewer bytes than asked for, so each round continues behind those
    // already filled.
    const ssize_t got = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got > 0) {
      filled += static_cast<size_t>(got);
    } else if (got < 0 && errno != EINTR) {
      VDK_LOG_CRITICAL(foundation::OnlineLog(),
                       "the system's secure random source failed (errno {}): the title ends",
                       errno);
      vdk::crt::Abort();
    }
  }
}

void FillSecureRandomGuest(uint32_t address, uint32_t count) {
  if (count == 0 || !vdk::guest::HoldsBytes(address, count)) return;
  // A range across the physical view's start lies in two host pieces.
  const uint64_t end = uint64_t{address} + count;
  // A range that starts 16 bytes below the boundary and is 40 bytes long is filled as 16 bytes,
  // then 24.
  const uint32_t first =
      address < vdk::mem::kPhysicalViewStart && end > vdk::mem::kPhysicalViewStart
          ? vdk::mem::kPhysicalViewStart - address
          : count;
  FillSecureRandom({vdk::guest::HostOf(address), first});
  if (first < count) FillSecureRandom({vdk::guest::HostOf(address + first), count - first});
}

}  // namespace tavo::online::core_runtime
