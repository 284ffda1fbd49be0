// Requests that complete at the next frame boundary. The queue holds the overlapped blocks in the
// order their requests were made; a boundary takes the whole queue and completes it, so a request
// made while completions run (a callback that starts another) waits for the boundary after.
#include <mutex>
#include <utility>
#include <vector>

#include <vdk/guest/atomic.h>
#include <vdk/guest/held.h>
#include <vdkruntime/kernel/exports_objects.h>
#include <vdkruntime/system/completions.h>

namespace vdk::system {

namespace {

inline constexpr uint32_t kCancelled = 1223;

struct Queued {
  uint32_t overlapped;
  std::function<Completion()> complete;
};

struct Queue {
  std::mutex mutex;
  std::vector<Queued> requests;
  // Held while a boundary completes its requests and while a request is withdrawn, so a
  // withdrawal never returns while its block is still to be written. Recursive: a completion may
  // start or withdraw a request.
  std::recursive_mutex completing;
};

// Never destroyed: guest threads may still make requests while the process exits.
Queue& Requests() {
  static Queue* const queue = new Queue;
  return *queue;
}

// The console's extended error of a failed request: the Win32 code as a failure result.
uint32_t ExtendedError(uint32_t result) { return result == 0 ? 0 : (0x80070000u | (result & 0xFFFF)); }

void Store(uint32_t address, Completion completion) {
  if (!UsableOverlapped(address)) return;
  GuestPtr<files::XOverlapped> overlapped(address);
  overlapped->internal_high = completion.information;
  overlapped->extended_error = ExtendedError(completion.result);
  guest::StoreRelease(overlapped->internal_low, completion.result);
  const uint32_t event = overlapped->event;
  if (event != 0) kernel::NtSetEvent(event, GuestPtr<be_s32>());
}

}  // namespace

bool UsableOverlapped(uint32_t address) {
  return (address & 3) == 0 && guest::Holds<files::XOverlapped>(address);
}

void CompleteOverlappedNow(GuestPtr<files::XOverlapped> overlapped, Completion completion) {
  Store(overlapped.address(), completion);
}

void CompleteAtNextFrame(GuestPtr<files::XOverlapped> overlapped,
                         std::function<Completion()> complete) {
  const uint32_t address = overlapped.address();
  if (!UsableOverlapped(address)) return;
  if (overlapped->event != 0) {
    // Its caller waits on the event: completing at a boundary the waiting thread would itself
    // have to cross could never happen, so the request completes now.
    overlapped->internal_low = kErrorIoPending;
    Store(address, complete ? complete() : Completion{});
    return;
  }
  overlapped->internal_high = 0;
  overlapped->extended_error = 0;
  guest::StoreRelease(overlapped->internal_low, kErrorIoPending);
  Queue& queue = Requests();
  std::lock_guard lock(queue.mutex);
  queue.requests.push_back({address, std::move(complete)});
}

bool CancelPendingRequest(GuestPtr<files::XOverlapped> overlapped) {
  const uint32_t address = overlapped.address();
  bool found = false;
  Queue& queue = Requests();
  std::lock_guard completing(queue.completing);
  {
    std::lock_guard lock(queue.mutex);
    std::erase_if(queue.requests, [&](const Queued& queued) {
      if (queued.overlapped != address) return false;
      found = true;
      return true;
    });
  }
  if (found) Store(address, Completion{kCancelled, 0});
  return found;
}

void AdvanceSystemFrame() {
  Queue& queue = Requests();
  std::lock_guard completing(queue.completing);
  std::vector<Queued> due;
  {
    std::lock_guard lock(queue.mutex);
    due.swap(queue.requests);
  }
  for (Queued& queued : due) {
    const Completion completion = queued.complete ? queued.complete() : Completion{};
    // A block its owner freed and the memory released since is left alone.
    Store(queued.overlapped, completion);
  }
}

size_t PendingRequestCount() {
  Queue& queue = Requests();
  std::lock_guard lock(queue.mutex);
  return queue.requests.size();
}

void DropPendingRequests() {
  Queue& queue = Requests();
  std::lock_guard lock(queue.mutex);
  queue.requests.clear();
}

}  // namespace vdk::system
