// The deferred voice-start queue: at most a per-frame budget of voice starts happens between two
// engine updates; the rest wait here, oldest first, with the play context they were asked under.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/log_once.h>

#include "script/interpreter/interpreter_api.h"
#include "sound/api/event_start_api.h"
#include "sound/api/voice_api.h"
#include "sound/framework/memory/sound_memory_api.h"
#include "sound/playback/instances/start_queue_api.h"

namespace tavo::sound::playback {

using api::kPendingSoundStartQueue;
using api::PendingSoundStart;
using api::PendingSoundStartQueue;
using vdk::GuestPtr;
using vdk::guest::At;

// Declared ahead because EventTarget calls it, while its definition stands with the guest entries
// further down.
uint32_t SoundHandleTargetUnchecked(uint32_t handle);

namespace {

using RequestPtr = GuestPtr<PendingSoundStart>;

// The queue is built by the engine alone, but a damaged list must not hang a frame.
constexpr uint32_t kMaxRequestsWalked = 1u << 20;
// Where an event record keeps the word naming its handle.
constexpr uint32_t kEventHandleOffset = 48;
// The word of a handle's record that holds its target object.
constexpr uint32_t kHandleTargetOffset = 12;
// Where a target object keeps its 64-bit id (after its method table pointer).
constexpr uint32_t kTargetIdOffset = 4;
// A new request carries this value, and the run sends no state message for a request that still
// has it.
constexpr int32_t kNoState = -1;
// The state no later state replaces while the start waits.
constexpr int32_t kLastingState = 1;

// Head is the newest request and tail the oldest. A request's next leads to the older neighbour
// and its previous to the newer one.
PendingSoundStartQueue& Queue() {
  return *kPendingSoundStartQueue;
}

// With a limit of 4, counts 0 to 3 pass and 4 does not. Both words are read afresh on each call,
// so starts made inside another start are seen at once.
bool BudgetLeft() {
  return Queue().frame_starts < *api::kSoundStartFrameLimit;
}

void LogLoop(const char* walk) {
  VDK_LOG_WARN_ONCE(framework::SoundLog(),
                    "deferred voice starts: {} stopped after {} requests (the list loops)", walk,
                    kMaxRequestsWalked);
}

// The target object of the event's handle, 0 when the event or its handle names none.
uint32_t EventTarget(uint32_t event) {
  // Only the event itself is tested here; the handle's record word is tested in the function
  // called below.
  if (event == 0) return 0;
  return SoundHandleTargetUnchecked(event + kEventHandleOffset);
}

// Calls visit(request) from the newest request along the older links until it returns true; true
// when one did.
template <typename Visit>
bool AnyPending(Visit&& visit) {
  // The visitor may change a request's fields but must not unlink it, because its next link is
  // read after the visit. A list of exactly 1048576 requests is still walked to its end; the
  // warning needs one link more.
  uint32_t request = Queue().head;
  for (uint32_t left = kMaxRequestsWalked; request != 0; --left) {
    if (left == 0) {
      LogLoop("a query");
      return false;
    }
    if (visit(At<PendingSoundStart>(request))) return true;
    request = At<PendingSoundStart>(request).next;
  }
  return false;
}

// Every field but the play context is written, which the push adds itself. Resetting the state
// matters for reused records: a state left from an earlier start would otherwise be sent to the
// new voice.
void FillRequest(PendingSoundStart& request, uint32_t event, uint32_t serial, uint32_t extra,
                 uint32_t voice, uint32_t next, uint32_t previous) {
  request.next = next;
  request.previous = previous;
  request.event = event;
  request.serial = serial;
  request.state = kNoState;
  request.extra = extra;
  request.voice = voice;
}

// Takes the oldest request off the queue onto the free list; 0 for an empty queue.
uint32_t PopOldest() {
  PendingSoundStartQueue& queue = Queue();
  const uint32_t oldest = queue.tail;
  if (oldest == 0) return 0;
  PendingSoundStart& request = At<PendingSoundStart>(oldest);
  // With A, B, C pushed in that order, A is the tail and its previous is B. The pop returns A,
  // makes B the tail and clears B's next, so a walk from C ends at B.
  const uint32_t newer = request.previous;
  queue.tail = newer;
  if (newer != 0) {
    At<PendingSoundStart>(newer).next = 0;
  } else {
    queue.head = 0;
  }
  // From here on next is the free-list link. The other fields keep their values until the record
  // is reused, which is what lets callers read the request after the pop.
  request.next = static_cast<uint32_t>(queue.free_nodes);
  queue.free_nodes = oldest;
  return oldest;
}

}  // namespace

bool SoundStartQueuePushChecked(uint32_t event, uint32_t serial, uint32_t extra, uint32_t voice) {
  vdk::guest::Enter<"SoundStartQueuePushChecked">();
  PendingSoundStartQueue& queue = Queue();
  // Memory is asked for only when the free list is empty, so the queue owns no more records than
  // were ever pending together.
  uint32_t record = queue.free_nodes;
  if (record != 0) {
    queue.free_nodes = static_cast<uint32_t>(At<PendingSoundStart>(record).next);
  } else {
    record = framework::kSoundAlloc(sizeof(PendingSoundStart));
    if (record == 0) {
      framework::ReportSoundAllocFailure("SoundStartQueuePush", sizeof(PendingSoundStart));
      return false;
    }
  }
  PendingSoundStart& request = At<PendingSoundStart>(record);
  const uint32_t newest = queue.head;
  FillRequest(request, event, serial, extra, voice, newest, 0);
  // The mode is captured now because the start happens later, when the interpreter's byte may hold
  // something else.
  request.play_context = static_cast<uint32_t>(*script::interpreter::kSoundPlayMode);
  if (newest != 0) At<PendingSoundStart>(newest).previous = record;
  queue.head = record;
  // The tail changes only for the first request of an empty queue; later pushes leave the oldest
  // in place.
  if (queue.tail == 0) queue.tail = record;
  return true;
}

void SoundStartQueuePush(uint32_t event, uint32_t serial, uint32_t extra, uint32_t voice) {
  vdk::guest::Enter(kSoundStartQueuePush);
  // The result is dropped, so a caller that must know whether the start was queued uses the
  // checked form.
  SoundStartQueuePushChecked(event, serial, extra, voice);
}
VDK_GUEST_FUNCTION(kSoundStartQueuePush, SoundStartQueuePush);

uint8_t SoundStartVoiceOrQueue(uint32_t event, uint32_t serial, uint32_t extra, uint32_t voice) {
  vdk::guest::Enter(kSoundStartVoiceOrQueue);
  uint8_t result;
  if (BudgetLeft()) {
    result = api::kSoundVoiceStart(api::VoicePtr(voice), event, serial, extra);
  } else {
    // A 1 here means the start was accepted, not that the voice plays yet.
    result = SoundStartQueuePushChecked(event, serial, extra, voice) ? 1 : 0;
  }
  // Queued starts count too. With a limit of 4 and six requests in a frame, four start, two wait
  // and the count reaches 6; the next run then starts nothing and only resets it, and the two
  // waiting are taken by a later run.
  Queue().frame_starts = Queue().frame_starts + 1u;
  return result;
}
VDK_GUEST_FUNCTION(kSoundStartVoiceOrQueue, SoundStartVoiceOrQueue);

void SoundStartQueueRun() {
  vdk::guest::Enter(kSoundStartQueueRun);
  for (uint32_t left = kMaxRequestsWalked; BudgetLeft(); --left) {
    if (left == 0) {
      LogLoop("the run");
      break;
    }
    const uint32_t record = PopOldest();
    if (record == 0) break;
    // The start may queue further starts, which take this record from the free list again: its
    // fields are read before the start.
    const PendingSoundStart request = At<PendingSoundStart>(record);
    const uint32_t voice(static_cast<uint32_t>(request.voice));
    const uint32_t event = request.event;
    vdk::be_u8& context = *script::interpreter::kSoundPlayMode;
    // The play mode byte is shared with the interpreter, so the captured one is lent to the start
    // and the old one put back before anything else runs.
    const uint8_t saved_context = context;
    context = static_cast<uint8_t>(static_cast<uint32_t>(request.play_context));
    api::kSoundVoiceStart(api::VoicePtr(voice), event, request.serial, request.extra);
    context = saved_context;
    // The state comes from the copy and is sent after the start, once there is a voice start for
    // it to apply to.
    const int32_t state = request.state;
    if (state != kNoState) {
      const uint32_t target = EventTarget(event);
      // A state can only have been given through a target, so one that lost it has none to take.
      if (target != 0)
        api::kSendMessageToMatchingVoices(api::VoicePtr(voice), static_cast<uint32_t>(state),
                                          target + kTargetIdOffset);
    }
    // The count is read again here because the calls above may have raised it through nested
    // starts.
    Queue().frame_starts = Queue().frame_starts + 1u;
  }
  // The reset comes after the loop, which still needs the old count, and it also happens when the
  // queue ran empty early.
  Queue().frame_starts = 0;
}
VDK_GUEST_FUNCTION(kSoundStartQueueRun, SoundStartQueueRun);

void SoundStartQueueFlush() {
  vdk::guest::Enter(kSoundStartQueueFlush);
  PendingSoundStartQueue& queue = Queue();
  for (uint32_t left = kMaxRequestsWalked; queue.head != 0; --left) {
    if (left == 0) {
      LogLoop("the flush");
      queue.head = 0;
      break;
    }
    const uint32_t record = queue.head;
    PendingSoundStart& request = At<PendingSoundStart>(record);
    // The older link is saved in head before next is overwritten with the free-list link.
    queue.head = static_cast<uint32_t>(request.next);
    request.next = static_cast<uint32_t>(queue.free_nodes);
    queue.free_nodes = record;
  }
  queue.tail = 0;
}
VDK_GUEST_FUNCTION(kSoundStartQueueFlush, SoundStartQueueFlush);

uint8_t SoundStartQueueSetState(int32_t state, uint32_t id_address, uint32_t voice) {
  vdk::guest::Enter(kSoundStartQueueSetState);
  // The 64-bit id is compared as two 32-bit halves, high word first.
  const uint32_t id_high = At<vdk::be_u32>(id_address);
  const uint32_t id_low = At<vdk::be_u32>(id_address + 4);
  uint8_t result = 0;
  AnyPending([&](PendingSoundStart& request) {
    if (request.voice != voice) return false;
    const uint32_t target = EventTarget(request.event);
    if (target == 0) return false;
    if (At<vdk::be_u32>(target + kTargetIdOffset) != id_high ||
        At<vdk::be_u32>(target + kTargetIdOffset + 4) != id_low) {
      return false;
    }
    // States 2, 1, 3 given in turn leave 1 pending, and the last call adds nothing to the result.
    if (request.state != kLastingState) {
      request.state = state;
      result = 1;
    }
    // False keeps the walk going, so all matching requests get the state; the answer travels
    // through result instead.
    return false;
  });
  return result;
}
VDK_GUEST_FUNCTION(kSoundStartQueueSetState, SoundStartQueueSetState);

uint32_t SoundStartQueueHasEventVoice(uint32_t event, uint32_t voice) {
  vdk::guest::Enter(kSoundStartQueueHasEventVoice);
  // A request being started has already been popped, so it does not count as pending during its
  // own start.
  return AnyPending([&](const PendingSoundStart& request) {
    return request.voice == voice && request.event == event;
  })
             ? 1u
             : 0u;
}
VDK_GUEST_FUNCTION(kSoundStartQueueHasEventVoice, SoundStartQueueHasEventVoice);

uint32_t SoundStartQueueHasSerialVoice(uint32_t serial, uint32_t voice) {
  vdk::guest::Enter(kSoundStartQueueHasSerialVoice);
  return AnyPending([&](const PendingSoundStart& request) {
    return request.voice == voice && request.serial == serial;
  })
             ? 1u
             : 0u;
}
VDK_GUEST_FUNCTION(kSoundStartQueueHasSerialVoice, SoundStartQueueHasSerialVoice);

uint32_t SoundStartQueueHasVoice(uint32_t voice) {
  vdk::guest::Enter(kSoundStartQueueHasVoice);
  return AnyPending([&](const PendingSoundStart& request) { return request.voice == voice; }) ? 1u
                                                                                              : 0u;
}
VDK_GUEST_FUNCTION(kSoundStartQueueHasVoice, SoundStartQueueHasVoice);

// The handle is the address of a word that points to the record. Only that word is tested for 0;
// the address itself must be readable.
uint32_t SoundHandleTargetUnchecked(uint32_t handle) {
  vdk::guest::Enter(kSoundHandleTargetUnchecked);
  const uint32_t record = At<vdk::be_u32>(handle);
  if (record == 0) return 0;
  return At<vdk::be_u32>(record + kHandleTargetOffset);
}
VDK_GUEST_FUNCTION(kSoundHandleTargetUnchecked, SoundHandleTargetUnchecked);

void SoundStartRequestSet(RequestPtr request, uint32_t event, uint32_t serial, uint32_t extra,
                          uint32_t voice, uint32_t next, uint32_t previous) {
  vdk::guest::Enter(kSoundStartRequestSet);
  FillRequest(*request, event, serial, extra, voice, next, previous);
}
VDK_GUEST_FUNCTION(kSoundStartRequestSet, SoundStartRequestSet);

void SoundStartRequestSetLinked(RequestPtr request, uint32_t event, uint32_t serial, uint32_t extra,
                                uint32_t voice) {
  vdk::guest::Enter(kSoundStartRequestSetLinked);
  // Neither the queue's head nor the newest request's previous is changed; linking is left to the
  // caller.
  FillRequest(*request, event, serial, extra, voice, Queue().head, 0);
}
VDK_GUEST_FUNCTION(kSoundStartRequestSetLinked, SoundStartRequestSetLinked);

uint32_t SoundStartQueuePopOldest() {
  vdk::guest::Enter(kSoundStartQueuePopOldest);
  // The returned record is already on the free list, so its fields must be read before the next
  // push can reuse it.
  return PopOldest();
}
VDK_GUEST_FUNCTION(kSoundStartQueuePopOldest, SoundStartQueuePopOldest);

uint32_t SoundStartQueueAlloc(uint32_t size) {
  vdk::guest::Enter(kSoundStartQueueAlloc);
  return framework::kSoundAlloc(size);
}
VDK_GUEST_FUNCTION(kSoundStartQueueAlloc, SoundStartQueueAlloc);

void SoundStartQueueFree(uint32_t block) {
  vdk::guest::Enter(kSoundStartQueueFree);
  // A block still linked in the queue or on the free list must not be passed, since both would
  // keep its address.
  framework::kSoundFree(block);
}
VDK_GUEST_FUNCTION(kSoundStartQueueFree, SoundStartQueueFree);

}  // namespace tavo::sound::playback
