// The mixer thread: every 2 ms it takes the voices' requests under the voice list's lock and
// then, unlocked, releases, stops, starts and updates the voices' hardware voices through their
// slots. Voices that are Stopped and released are unlinked and disposed under the lock.
#include <atomic>

#include <vdk/guest/guest.h>
#include <vdkruntime/kernel/exports_objects.h>
#include <vdkruntime/kernel/exports_threads.h>
#include <vdkruntime/kernel/objects_critical_section.h>
#include <vdkruntime/logging.h>

#include "sound/backend/mixer_thread_api.h"
#include "sound/backend/mixer_voices_api.h"
#include "sound/framework/memory/sound_memory_api.h"

namespace tavo::sound::backend {

using vdk::GuestPtr;

namespace {

// A pass walks at most this many voices: the list is the game's own, so a longer walk means a
// corrupted link, and the pass takes what it saw so far.
inline constexpr uint32_t kMaxVoicesWalked = 1u << 20;

GuestPtr<SoundMixerVoice> Voice(uint32_t address) {
  return GuestPtr<SoundMixerVoice>(address);
}

std::atomic_ref<uint8_t> StopByte() {
  return std::atomic_ref<uint8_t>(*reinterpret_cast<uint8_t*>(&*kMixerStopRequest));
}
bool StopRequested() {
  return StopByte().load(std::memory_order_acquire) != 0;
}

// The bottom of every batch: no voice lies at an odd address, so a voice in a batch always has a
// non-zero batch link. Outside a pass every link is 0 again (the constructor clears it, each
// batch clears it as it takes the voice), so a voice met with its link set during a walk was met
// before in that walk: the list loops there.
inline constexpr uint32_t kBatchEnd = 1;

void Push(uint32_t& head, GuestPtr<SoundMixerVoice> voice) {
  voice->batch_next = head;
  head = voice.address();
}

// Takes the next voice of a batch (0 at its end) and clears its link.
uint32_t Pop(uint32_t& head) {
  if (head == kBatchEnd) return 0;
  const GuestPtr<SoundMixerVoice> voice = Voice(head);
  head = voice->batch_next;
  voice->batch_next = 0;
  return voice.address();
}

void ReportOnce(std::atomic<bool>& reported, const char* what) {
  if (!reported.exchange(true)) VDK_LOG_ERROR(framework::SoundLog(), "mixer: {}", what);
}

// The batches one pass builds, each a stack through the voices' batch links (so each runs the
// oldest voice first: the list holds the newest first). Every voice the walk meets goes on one
// of them, the voices with nothing to do on the idle one.
struct Batches {
  uint32_t release = kBatchEnd;  // Stopping taken to Stopped
  uint32_t pause = kBatchEnd;    // Pausing taken to Paused
  uint32_t start = kBatchEnd;    // Starting taken to Playing
  uint32_t update = kBatchEnd;   // Playing
  uint32_t dispose = kBatchEnd;  // unlinked, disposed before the lock is left
  uint32_t idle = kBatchEnd;     // the rest
};

// Under the list's lock: unlinks the released, Stopped voices and sorts the others' requests into
// the batches. Each request is taken by one compare-and-exchange, so one that arrives during the
// walk is seen by a later test or the next pass, never overwritten.
Batches TakeRequests() {
  static std::atomic<bool> reported_loop{false};
  static std::atomic<bool> reported_length{false};
  Batches batches;
  uint32_t prev = 0;
  uint32_t address = *kSoundMixerVoiceList;
  for (uint32_t walked = 0; address != 0; ++walked) {
    const GuestPtr<SoundMixerVoice> voice = Voice(address);
    if (voice->batch_next != 0) {
      ReportOnce(reported_loop, "the voice list loops; each pass stops where it closes");
      break;
    }
    if (walked == kMaxVoicesWalked) {
      ReportOnce(reported_length, "the voice list is too long; each pass stops at its bound");
      break;
    }
    const uint32_t next = voice->next;
    if (VoiceStateLoad(voice) == kVoiceStopped) {
      if (VoiceFlagLoad(voice->released) == 0) {
        prev = address;
        Push(batches.idle, voice);
      } else {
        if (prev == 0) {
          *kSoundMixerVoiceList = next;
        } else {
          Voice(prev)->next = next;
        }
        Push(batches.dispose, voice);
      }
      address = next;
      continue;
    }
    prev = address;
    if (VoiceStateLoad(voice) == kVoicePlaying) {
      Push(batches.update, voice);
    } else if (VoiceStateCompareExchange(voice, kVoiceStarting, kVoicePlaying) == kVoiceStarting) {
      Push(batches.start, voice);
    } else if (VoiceStateCompareExchange(voice, kVoiceStopping, kVoiceStopped) == kVoiceStopping) {
      Push(batches.release, voice);
    } else if (VoiceStateCompareExchange(voice, kVoicePausing, kVoicePaused) == kVoicePausing) {
      Push(batches.pause, voice);
    } else {
      Push(batches.idle, voice);
    }
    address = next;
  }
  // Still under the lock: the unlinked voices are disposed (oldest first), the idle ones let go.
  for (uint32_t voice = Pop(batches.dispose); voice != 0; voice = Pop(batches.dispose))
    kVoiceDisposeSlot(voice);
  while (Pop(batches.idle) != 0) {
  }
  return batches;
}

// A voice that failed to start or whose sound ended: Stopped, then its finished callback.
void Finish(GuestPtr<SoundMixerVoice> voice) {
  VoiceStateStore(voice, kVoiceStopped);
  InvokeVoiceCallbackIfSet(voice->finished_callback);
}

void SoundMixerProcessVoices() {
  vdk::guest::Enter(kSoundMixerProcessVoices);
  vdk::kernel::EnterCriticalSection(kSoundMixerVoiceListLock);
  Batches batches = TakeRequests();
  vdk::kernel::LeaveCriticalSection(kSoundMixerVoiceListLock);

  for (uint32_t address = Pop(batches.release); address != 0; address = Pop(batches.release)) {
    kVoiceReleaseSlot(address);
    Voice(address)->hardware_word = 0;
  }
  for (uint32_t address = Pop(batches.pause); address != 0; address = Pop(batches.pause))
    kVoiceReleaseSlot(address);
  for (uint32_t address = Pop(batches.start); address != 0; address = Pop(batches.start)) {
    if ((kVoiceStartSlot(address) & 0xFF) == 0) Finish(Voice(address));
  }
  for (uint32_t address = Pop(batches.update); address != 0; address = Pop(batches.update)) {
    const GuestPtr<SoundMixerVoice> voice = Voice(address);
    if ((kVoiceUpdateSlot(address, 0) & 0xFF) == 0) {
      VoiceStateStore(voice, kVoiceStopped);
      kVoiceReleaseSlot(address);
      InvokeVoiceCallbackIfSet(voice->finished_callback);
    }
  }
}
VDK_GUEST_FUNCTION(kSoundMixerProcessVoices, SoundMixerProcessVoices);

uint32_t MixerThreadEntry(uint32_t /*parameter*/) {
  vdk::guest::Enter(kMixerThreadEntry);
  MixerThreadRun();
  return 0;
}
VDK_GUEST_FUNCTION(kMixerThreadEntry, MixerThreadEntry);

void MixerThreadStart(uint32_t parameter) {
  vdk::guest::Enter(kMixerThreadStart);
  // The done event is kept only while a thread runs. A second start without a stop would run a
  // second thread over the same voices (both pushing the Playing ones on their batches through
  // the same links): the thread that runs goes on instead.
  if (*kMixerDoneEvent != 0) {
    static std::atomic<bool> reported{false};
    if (!reported.exchange(true)) {
      VDK_LOG_WARN(framework::SoundLog(), "mixer: started again while running; ignored");
    }
    return;
  }
  // A start after a stop runs passes again: the request of the last stop is withdrawn.
  StopByte().store(0, std::memory_order_release);
  *kMixerDoneEvent = vdk::kernel::CreateEvent(0, 0, 0, 0);
  EnsureVoiceListLock();
  const vdk::guest::StackLocal<vdk::be_u32> thread_id;
  const uint32_t thread = vdk::kernel::CreateThread(
      0, kMixerThreadStackSize, kMixerThreadEntry.kAddress, parameter,
      vdk::kernel::kCreateSuspended, GuestPtr<vdk::be_u32>(thread_id.address()));
  if (thread == 0) {
    // No thread will signal the event: without it the stop returns at once and a later start
    // tries again.
    VDK_LOG_ERROR(framework::SoundLog(), "mixer: the mixer thread could not be created");
    vdk::kernel::CloseHandle(*kMixerDoneEvent);
    *kMixerDoneEvent = 0;
    return;
  }
  vdk::kernel::SetThreadPriority(thread, 0);
  vdk::kernel::XSetThreadProcessor(thread, kMixerThreadProcessor);
  vdk::kernel::ResumeThread(thread);
  // The stop waits on the done event, never on the thread: its handle is not kept.
  vdk::kernel::CloseHandle(thread);
}
VDK_GUEST_FUNCTION(kMixerThreadStart, MixerThreadStart);

}  // namespace

void MixerThreadRun() {
  vdk::guest::Enter<"MixerThreadRun">();
  while (!StopRequested()) {
    SoundMixerProcessVoices();
    MixerPassHook();
    vdk::kernel::Sleep(kMixerPassIntervalMs);
  }
  vdk::kernel::SetEvent(*kMixerDoneEvent);
}

void MixerThreadStop() {
  vdk::guest::Enter<"MixerThreadStop">();
  StopByte().store(1, std::memory_order_release);
  // Without a start (or after a stop) there is no thread to wait for.
  const uint32_t event = *kMixerDoneEvent;
  if (event == 0) return;
  vdk::kernel::WaitForSingleObject(event, 0xFFFFFFFF);
  vdk::kernel::CloseHandle(event);
  *kMixerDoneEvent = 0;
}

void MixerPassHook() {
  vdk::guest::Enter<"MixerPassHook">();
}

void WavePlaybackExchangeState(uint32_t voice, uint32_t state) {
  vdk::guest::Enter<"WavePlaybackExchangeState">();
  VoiceStateStore(Voice(voice), state);
}

}  // namespace tavo::sound::backend
