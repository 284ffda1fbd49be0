// Winsock events: the kernel's manual-reset events, and the wait on several of them.
#include <array>
#include <span>

#include <vdk/guest/adapter.h>
#include <vdkruntime/kernel/exports.h>
#include <vdkruntime/kernel/objects.h>
#include <vdkruntime/kernel/status.h>
#include <vdkruntime/net/exports.h>

#include "net_internal.h"

namespace vdk::net {

namespace {

// When the table gives no event for the handle, the thread's error is set here, so a caller only
// has to return 0. The shared reference keeps the event alive for the caller even if another
// thread closes the handle meanwhile.
std::shared_ptr<kernel::Event> LookupEvent(uint32_t handle) {
  std::shared_ptr<kernel::Event> event = kernel::HandleTable::Get().Lookup<kernel::Event>(handle);
  if (!event) SetLastError(kWsaInvalidHandle);
  return event;
}

}  // namespace

uint32_t NetDll_WSACreateEvent(uint32_t /*caller*/) {
  const uint32_t handle = kernel::HandleTable::Get().Insert(
      std::make_shared<kernel::Event>(kernel::Event::Reset::kManual, false));
  if (handle == 0) SetLastError(kWsaEnobufs);
  return handle;
}

uint32_t NetDll_WSACloseEvent(uint32_t /*caller*/, uint32_t handle) {
  // Looked up as an event first, so a handle with no event behind it fails here and never reaches
  // Close.
  if (!LookupEvent(handle)) return 0;
  kernel::HandleTable::Get().Close(handle);
  return 1;
}

uint32_t NetDll_WSASetEvent(uint32_t /*caller*/, uint32_t handle) {
  std::shared_ptr<kernel::Event> event = LookupEvent(handle);
  if (!event) return 0;
  event->Set();
  return 1;
}

uint32_t NetDll_WSAResetEvent(uint32_t /*caller*/, uint32_t handle) {
  std::shared_ptr<kernel::Event> event = LookupEvent(handle);
  if (!event) return 0;
  event->Clear();
  return 1;
}

uint32_t NetDll_WSAWaitForMultipleEvents(uint32_t /*caller*/, uint32_t count,
                                         GuestPtr<be_u32> events, uint32_t wait_all,
                                         uint32_t timeout_ms, uint32_t /*alertable*/) {
  // The upper bound also guards the fixed array below: kWsaMaxEvents handles fill it exactly.
  if (count == 0 || count > kWsaMaxEvents || !events) {
    SetLastError(kWsaInvalidParameter);
    return kWsaWaitFailed;
  }
  // Copied once into host order, so the waits below all use the same handles even if the guest
  // rewrites its array.
  std::array<uint32_t, kWsaMaxEvents> read{};
  for (uint32_t i = 0; i < count; ++i)
    read[i] = events[static_cast<int32_t>(i)];
  const std::span<const uint32_t> handles(read.data(), count);
  const kernel::WaitType type = wait_all != 0 ? kernel::WaitType::kAll : kernel::WaitType::kAny;
  // Started before the first look at the events, so the time spent ending transfers counts towards
  // the time-out.
  const Deadline deadline(timeout_ms == kWsaInfinite ? std::nullopt
                                                     : std::optional<uint64_t>(timeout_ms));
  // Events not set yet: the transfers they belong to whose sockets are ready end here, rather
  // than after a hop through the I/O thread. Still nothing and the wait is to block: the I/O
  // thread watches the pending transfers from now on.
  const auto now = [&] {
    return kernel::WaitForHandles(handles, type, kernel::WaitTimeout(std::chrono::nanoseconds(0)));
  };
  uint32_t status = now();
  if (status == kernel::kStatusTimeout) {
    if (CompleteReadyTransfers(handles)) status = now();
    if (status == kernel::kStatusTimeout && timeout_ms != 0) WatchTransfers();
  }
  for (;;) {
    // Skipped on the first pass when a look above already gave an answer. With a time-out of 0 the
    // slice is zero: one more look, then Passed is true and the call reports the time-out.
    if (status == kernel::kStatusTimeout) {
      const std::optional<std::chrono::milliseconds> slice = deadline.NextSlice();
      status = kernel::WaitForHandles(handles, type,
                                      slice ? kernel::WaitTimeout(*slice) : kernel::kWaitForever);
    }
    if (status == kernel::kStatusInvalidHandle || status == kernel::kStatusInvalidParameter) {
      SetLastError(status == kernel::kStatusInvalidHandle ? kWsaInvalidHandle
                                                          : kWsaInvalidParameter);
      return kWsaWaitFailed;
    }
    // Carries the index over: for the third handle, kStatusWait0 + 2 becomes kWsaWaitEvent0 + 2.
    if (status != kernel::kStatusTimeout) return kWsaWaitEvent0 + (status - kernel::kStatusWait0);
    // A slice that ran out is not yet the time-out, since the time source may ask for sleeps
    // shorter than the time left; the loop goes on until the deadline's own clock has passed.
    if (deadline.Passed()) return kWsaWaitTimeout;
  }
}

}  // namespace vdk::net

VDK_DEFINE_EXPORT(NetDll_WSACreateEvent, vdk::net::NetDll_WSACreateEvent)
VDK_DEFINE_EXPORT(NetDll_WSACloseEvent, vdk::net::NetDll_WSACloseEvent)
VDK_DEFINE_EXPORT(NetDll_WSASetEvent, vdk::net::NetDll_WSASetEvent)
VDK_DEFINE_EXPORT(NetDll_WSAResetEvent, vdk::net::NetDll_WSAResetEvent)
VDK_DEFINE_EXPORT(NetDll_WSAWaitForMultipleEvents, vdk::net::NetDll_WSAWaitForMultipleEvents)
