// The sound engine's periodic timers: one list ordered by due tick, fired from the per-frame
// update. Due ticks are milliseconds that wrap at 32 bits; they are compared by their signed
// difference, so a timer due just past the wrap stays in order and does not fire early.
#include <vdk/guest/guest.h>
#include <vdkruntime/log_once.h>

#include "sound/framework/memory/sound_memory_api.h"
#include "sound/playback/output/output_services_api.h"
#include "sound/playback/output/sound_timers_api.h"

namespace tavo::sound::playback {

namespace {

using vdk::GuestPtr;

// A list longer than this has a loop in its links; scheduling then appends where the walk ends.
constexpr uint32_t kMaxTimerWalk = 1u << 20;
// The longest interval a due tick can lie ahead by: a tick half the counter's range or more ahead
// would read as already past, and the timer would fire again at once, without end.
constexpr uint32_t kMaxInterval = 0x7FFFFFFFu;

bool DueBefore(uint32_t due, uint32_t other) {
  return static_cast<int32_t>(due - other) < 0;
}

void SoundTimerInsert(GuestPtr<SoundTimer> timer) {
  vdk::guest::Enter(kSoundTimerInsert);
  timer->previous = 0;
  timer->next = 0;
  uint32_t interval = timer->interval;
  if (interval > kMaxInterval) {
    VDK_LOG_WARN_ONCE(framework::SoundLog(), "sound timer {:08X}: interval {} ms kept to {} ms",
                      timer.address(), interval, kMaxInterval);
    interval = kMaxInterval;
  }
  const uint32_t due = kSoundGetTickCount() + interval;
  timer->due = due;
  const GuestPtr<SoundTimer> head(*kSoundTimerList);
  if (head.address() == 0) {
    *kSoundTimerList = timer.address();
    return;
  }
  if (DueBefore(due, head->due)) {
    timer->next = head.address();
    head->previous = timer.address();
    *kSoundTimerList = timer.address();
    return;
  }
  GuestPtr<SoundTimer> before = head;
  GuestPtr<SoundTimer> node(head->next);
  for (uint32_t steps = 0; node.address() != 0 && DueBefore(node->due, due); ++steps) {
    if (steps == kMaxTimerWalk) {
      VDK_LOG_ERROR(framework::SoundLog(),
                    "sound timer list at {:08X} loops; timer {:08X} appended", head.address(),
                    timer.address());
      node = GuestPtr<SoundTimer>();
      break;
    }
    before = node;
    node = GuestPtr<SoundTimer>(node->next);
  }
  timer->previous = before.address();
  timer->next = node.address();
  before->next = timer.address();
  if (node.address() != 0) node->previous = timer.address();
}
VDK_GUEST_FUNCTION(kSoundTimerInsert, SoundTimerInsert);

uint32_t SoundTimerStart(GuestPtr<SoundTimer> timer, uint32_t interval, uint32_t callback,
                         uint32_t argument) {
  vdk::guest::Enter(kSoundTimerStart);
  timer->interval = interval;
  timer->callback = callback;
  timer->argument = argument;
  SoundTimerInsert(timer);
  return timer.address();
}
VDK_GUEST_FUNCTION(kSoundTimerStart, SoundTimerStart);

void SoundTimerRunDue() {
  vdk::guest::Enter(kSoundTimerRunDue);
  for (;;) {
    const GuestPtr<SoundTimer> timer(*kSoundTimerList);
    if (timer.address() == 0) return;
    if (!DueBefore(timer->due, kSoundGetTickCount())) return;
    const GuestPtr<SoundTimer> next(timer->next);
    *kSoundTimerList = next.address();
    if (next.address() != 0) next->previous = 0;
    SoundTimerInsert(timer);
    // The callback may stop or destroy its own timer: the head is read again afterwards.
    vdk::guest::Call<void(uint32_t, uint32_t)>(timer->callback, timer.address(), timer->argument);
  }
}
VDK_GUEST_FUNCTION(kSoundTimerRunDue, SoundTimerRunDue);

// Clears the links, so a second unlink (or one of a timer that fired and was destroyed from its
// callback) finds the timer outside the list and touches no neighbour.
void SoundTimerUnlink(GuestPtr<SoundTimer> timer) {
  vdk::guest::Enter(kSoundTimerUnlink);
  const uint32_t previous = timer->previous;
  const uint32_t next = timer->next;
  if (*kSoundTimerList == timer.address()) {
    *kSoundTimerList = next;
  } else if (previous != 0) {
    GuestPtr<SoundTimer>(previous)->next = next;
  } else {
    return;
  }
  if (next != 0) GuestPtr<SoundTimer>(next)->previous = previous;
  timer->previous = 0;
  timer->next = 0;
}
VDK_GUEST_FUNCTION(kSoundTimerUnlink, SoundTimerUnlink);

uint32_t SoundTimerCreate(uint32_t interval, uint32_t resolution, uint32_t callback,
                          uint32_t argument) {
  vdk::guest::Enter(kSoundTimerCreate);
  (void)resolution;
  const uint32_t block = framework::kSoundAlloc(sizeof(SoundTimer));
  if (block == 0) {
    framework::ReportSoundAllocFailure("SoundTimerCreate", sizeof(SoundTimer));
    return 0;
  }
  return SoundTimerStart(GuestPtr<SoundTimer>(block), interval, callback, argument);
}
VDK_GUEST_FUNCTION(kSoundTimerCreate, SoundTimerCreate);

uint32_t SoundTimerDeleting(GuestPtr<SoundTimer> timer, uint32_t flags) {
  vdk::guest::Enter(kSoundTimerDeleting);
  SoundTimerUnlink(timer);
  if ((flags & 1) != 0) framework::kSoundFree(timer.address());
  return timer.address();
}
VDK_GUEST_FUNCTION(kSoundTimerDeleting, SoundTimerDeleting);

void SoundTimerDestroy(GuestPtr<SoundTimer> timer) {
  vdk::guest::Enter(kSoundTimerDestroy);
  if (timer.address() == 0) return;
  SoundTimerUnlink(timer);
  framework::kSoundFree(timer.address());
}
VDK_GUEST_FUNCTION(kSoundTimerDestroy, SoundTimerDestroy);

}  // namespace

void RunSoundTimers() {
  vdk::guest::Enter<"RunSoundTimers">();
  SoundTimerRunDue();
}

}  // namespace tavo::sound::playback
