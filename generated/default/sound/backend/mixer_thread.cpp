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
#include "sound/framework/sound_memory_api.h"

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

void Push(uint32_t& head, GuestPtr<SoundMixerVoice> voice) {
  voice->batch_next = head;
  head = voice.address();
}

// The batches one pass builds, each a stack through the voices' batch links (so each runs the
// oldest voice first: the list holds the newest first).
struct Batches {
  uint32_t release = 0;  // Stopping taken to Stopped
  uint32_t pause = 0;    // Pausing taken to Paused
  uint32_t start = 0;    // Starting taken to Playing
  uint32_t update = 0;   // Playing
};

// Under the list's lock: unlinks and disposes the released, Stopped voices and sorts the others'
// requests into the batches. Each request is taken by one compare-and-exchange, so one that
// arrives during the walk is seen by a later test or the next pass, never overwritten.
Batches TakeRequests() {
  Batches batches;
  uint32_t prev = 0;
  uint32_t address = *kSoundMixerVoiceList;
  for (uint32_t walked = 0; address != 0; ++walked) {
    if (walked == kMaxVoicesWalked) {
      static bool reported = false;
      if (!reported) {
        reported = true;
        VDK_LOG_ERROR(framework::SoundLog(),
                      "mixer: the voice list is longer than {} voices; the pass stops there",
                      kMaxVoicesWalked);
      }
      break;
    }
    const GuestPtr<SoundMixerVoice> voice = Voice(address);
    const uint32_t next = voice->next;
    if (VoiceStateLoad(voice) == kVoiceStopped) {
      if (voice->released == 0) {
        prev = address;
      } else {
        if (prev == 0) {
          *kSoundMixerVoiceList = next;
        } else {
          Voice(prev)->next = next;
        }
        kVoiceDisposeSlot(address);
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
    }
    address = next;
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
  const Batches batches = TakeRequests();
  vdk::kernel::LeaveCriticalSection(kSoundMixerVoiceListLock);

  for (uint32_t address = batches.release; address != 0;) {
    const GuestPtr<SoundMixerVoice> voice = Voice(address);
    address = voice->batch_next;
    kVoiceReleaseSlot(voice.address());
    voice->hardware_word = 0;
  }
  for (uint32_t address = batches.pause; address != 0;) {
    const GuestPtr<SoundMixerVoice> voice = Voice(address);
    address = voice->batch_next;
    kVoiceReleaseSlot(voice.address());
  }
  for (uint32_t address = batches.start; address != 0;) {
    const GuestPtr<SoundMixerVoice> voice = Voice(address);
    address = voice->batch_next;
    if ((kVoiceStartSlot(voice.address()) & 0xFF) == 0) Finish(voice);
  }
  for (uint32_t address = batches.update; address != 0;) {
    const GuestPtr<SoundMixerVoice> voice = Voice(address);
    address = voice->batch_next;
    if ((kVoiceUpdateSlot(voice.address(), 0) & 0xFF) == 0) {
      VoiceStateStore(voice, kVoiceStopped);
      kVoiceReleaseSlot(voice.address());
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
  // A start after a stop runs passes again: the request of the last stop is withdrawn.
  StopByte().store(0, std::memory_order_release);
  *kMixerDoneEvent = vdk::kernel::CreateEvent(0, 0, 0, 0);
  vdk::kernel::InitializeCriticalSection(kSoundMixerVoiceListLock);
  const vdk::guest::StackLocal<vdk::be_u32> thread_id;
  const uint32_t thread = vdk::kernel::CreateThread(
      0, kMixerThreadStackSize, kMixerThreadEntry.kAddress, parameter,
      vdk::kernel::kCreateSuspended, GuestPtr<vdk::be_u32>(thread_id.address()));
  if (thread == 0) {
    // No thread will signal the event: signal it here so that the stop does not wait forever.
    VDK_LOG_ERROR(framework::SoundLog(), "mixer: the mixer thread could not be created");
    vdk::kernel::SetEvent(*kMixerDoneEvent);
    return;
  }
  vdk::kernel::SetThreadPriority(thread, 0);
  vdk::kernel::XSetThreadProcessor(thread, kMixerThreadProcessor);
  vdk::kernel::ResumeThread(thread);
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
