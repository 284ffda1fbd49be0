// System notifications: each listener has its own queue of the notifications of the areas it
// asked for; the system software posts them (system UI shown and hidden around every dialog,
// sign-in changes, storage device changes).
#pragma once

#include <cstdint>
#include <cstddef>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>
#include <vdk/ppc/context.h>

namespace vdk::system {

inline constexpr uint32_t kNotifySystemUi = 9;          // parameter 1 shown, 0 hidden
inline constexpr uint32_t kNotifySignInChanged = 10;    // parameter: the mask of signed-in users
inline constexpr uint32_t kNotifyStorageDevices = 11;   // parameter 0
// An id names its area in bits 25 and up; a listener's area mask has bit n for area n.
inline constexpr uint32_t kNotifyAreaShift = 25;
// Notifications a listener keeps before the oldest are dropped.
inline constexpr size_t kNotifyQueueLimit = 64;

// The area mask bit of a notification id (0 for an area beyond the mask).
constexpr uint64_t NotifyAreaBit(uint32_t id) {
  const uint32_t area = id >> kNotifyAreaShift;
  return area < 64 ? uint64_t{1} << area : 0;
}

// Queues the notification for every listener whose areas include it. Any thread.
void PostNotification(uint32_t id, uint32_t parameter);
// The content layer reports whether the storage device (the user data folder) is usable each time
// it looks; a report that differs from the last one (the device present at first) posts
// kNotifyStorageDevices. Any thread.
void ReportStorageDevicePresent(bool present);

// A listener of the areas in the mask: its handle, 0 for a mask of no area or a full table.
uint32_t XamNotifyCreateListener(uint64_t areas);
// Takes the listener's oldest notification (with match_id not 0, its oldest of that id) into id
// and parameter: 1, or 0 when there is none, the handle names no listener or a word given lies
// outside guest memory (nothing is taken then). Safe from any thread.
uint32_t XNotifyGetNext(uint32_t handle, uint32_t match_id, GuestPtr<be_u32> id,
                        GuestPtr<be_u32> parameter);

}  // namespace vdk::system

void __imp__XamNotifyCreateListener(vdk::PPCContext& ctx, uint8_t* base);
void __imp__XNotifyGetNext(vdk::PPCContext& ctx, uint8_t* base);
