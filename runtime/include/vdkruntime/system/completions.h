// Requests that complete on a later frame: the system software marks the caller's overlapped
// block pending (997) and completes it at the next frame boundary, as the console's services
// complete on their own threads.
#pragma once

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
// Withdraws a request still queued: its block completes with 1223 (cancelled) at once. False
// when none is queued for the block.
bool CancelPendingRequest(GuestPtr<files::XOverlapped> overlapped);
// A frame boundary: completes every request queued before it.
void AdvanceSystemFrame();

}  // namespace vdk::system
