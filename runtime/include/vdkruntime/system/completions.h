// Requests that complete on a later frame: the system software marks the caller's overlapped
// block pending (997) and completes it at the next frame boundary, as the console's services
// complete on their own threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include <vdk/guest/pointer.h>
#include <vdkruntime/files/guest_records.h>

namespace vdk::system {

inline constexpr uint32_t kErrorIoPending = 997;

// Marks the block pending; at the next frame boundary runs complete (on the thread that crosses
// the boundary), then stores its result as the block's status and extended result.
struct Completion {
  uint32_t result = 0;       // the block's status word (0 success)
  uint32_t information = 0;  // its extended result (item counts, bytes)
};
void CompleteAtNextFrame(GuestPtr<files::XOverlapped> overlapped,
                         std::function<Completion()> complete);
// Completes the block now, from any thread: its extended result, extended error (the Win32 code
// as a failure result), then its status, then its event. For requests answered at a time of their
// own (a dialog answered on the UI thread). A misaligned block or one not in guest memory is left.
void CompleteOverlappedNow(GuestPtr<files::XOverlapped> overlapped, Completion completion);
// Withdraws a request still queued: its block completes with 1223 (cancelled) at once. False
// when none is queued for the block. A boundary completing at the time is waited for, so once
// this returns the layer writes the block no more (its owner may free it).
bool CancelPendingRequest(GuestPtr<files::XOverlapped> overlapped);
// A frame boundary: completes every request queued before it. The running game crosses it once
// a frame, at the start of the platform layer's per-frame pump (before its tasks are polled).
void AdvanceSystemFrame();

// A block naming an event completes at once (its status still 997 when the request returns is
// not promised): the caller is about to wait on the event, and the boundary it waits for would be
// crossed by the waiting thread. Blocks that are misaligned or not in guest memory are ignored.
bool UsableOverlapped(uint32_t address);
// Requests queued for the next boundary.
size_t PendingRequestCount();
// Forgets every queued request without touching its block (tests, shutdown).
void DropPendingRequests();

}  // namespace vdk::system
