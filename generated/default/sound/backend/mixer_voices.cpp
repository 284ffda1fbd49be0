// Mixer voices: construction on a wave buffer and the voice list, the game side's state requests
// (each one compare-and-exchange of the state word), the fields and the callback records.
#include <atomic>
#include <thread>

#include <vdk/guest/atomic.h>
#include <vdk/guest/guest.h>
#include <vdkruntime/heap/allocation.h>
#include <vdkruntime/kernel/objects_critical_section.h>
#include <vdkruntime/logging.h>

#include "sound/backend/image_words_records.h"
#include "sound/backend/mixer_voices_api.h"
#include "sound/backend/wave_buffer_api.h"
#include "sound/framework/memory/sound_memory_api.h"

namespace tavo::sound::backend {

using vdk::GuestPtr;

// ---- the state word ----------------------------------------------------------------------------

uint32_t VoiceStateCompareExchange(GuestPtr<SoundMixerVoice> voice, uint32_t expected,
                                   uint32_t desired) {
  // The word lies big-endian in guest memory, so both operands are swapped before the exchange:
  // Stopped, 32, is compared as 0x20000000 on a little-endian host. The result is the state that
  // was met, which equals the expected one exactly when the exchange happened.
  auto* raw = reinterpret_cast<uint32_t*>(&voice->state);
  std::atomic_ref<uint32_t> word(*raw);
  uint32_t found = vdk::mem::ByteSwap(expected);
  // The strong form matters: a weak exchange may fail with the expected value still in place, and
  // callers that compare the result with it would take that failure for success.
  word.compare_exchange_strong(found, vdk::mem::ByteSwap(desired), std::memory_order_acq_rel,
                               std::memory_order_acquire);
  return vdk::mem::ByteSwap(found);
}

uint32_t VoiceStateLoad(GuestPtr<SoundMixerVoice> voice) {
  return vdk::guest::LoadAcquire(voice->state);
}

void VoiceStateStore(GuestPtr<SoundMixerVoice> voice, uint32_t state) {
  auto* raw = reinterpret_cast<uint32_t*>(&voice->state);
  // The previous state is dropped, whatever it was. Code that must respect another thread's
  // request uses the compare-and-exchange instead.
  std::atomic_ref<uint32_t>(*raw).exchange(vdk::mem::ByteSwap(state), std::memory_order_acq_rel);
}

uint8_t VoiceFlagLoad(const vdk::be_u8& flag) {
  // An atomic reference needs a mutable object, hence the cast; the load itself writes nothing.
  auto* raw = reinterpret_cast<uint8_t*>(const_cast<vdk::be_u8*>(&flag));
  return std::atomic_ref<uint8_t>(*raw).load(std::memory_order_acquire);
}

void VoiceFlagStore(vdk::be_u8& flag, uint8_t value) {
  auto* raw = reinterpret_cast<uint8_t*>(&flag);
  std::atomic_ref<uint8_t>(*raw).store(value, std::memory_order_release);
}

void EnsureVoiceListLock() {
  // The state byte goes from 0 (untouched) to 1 (one thread is initialising) to 2 (ready), and
  // never back.
  std::atomic_ref<uint8_t> state(*reinterpret_cast<uint8_t*>(&*kSoundMixerVoiceListLockState));
  uint8_t found = state.load(std::memory_order_acquire);
  if (found == 2) return;
  // The load may have found 1. The exchange must expect 0, so that only the thread that moves the
  // byte from 0 to 1 initialises the section.
  found = 0;
  if (state.compare_exchange_strong(found, 1, std::memory_order_acq_rel)) {
    vdk::kernel::InitializeCriticalSection(kSoundMixerVoiceListLock);
    // The release store pairs with the acquire loads of 2, so a thread that sees 2 also sees the
    // initialised section.
    state.store(2, std::memory_order_release);
    return;
  }
  // Another thread is initialising. Returning before it stores 2 would let the caller enter a
  // section that is not ready.
  while (state.load(std::memory_order_acquire) != 2)
    std::this_thread::yield();
}

namespace {

GuestPtr<SoundMixerVoice> Voice(uint32_t address) {
  return GuestPtr<SoundMixerVoice>(address);
}
GuestPtr<SoundSourceVoice> Source(uint32_t address) {
  return GuestPtr<SoundSourceVoice>(address);
}

// Exchanges the state from the value of one image word to another's; true when it happened.
bool ExchangeWords(GuestPtr<SoundMixerVoice> voice, GuestPtr<vdk::be_u32> from,
                   GuestPtr<vdk::be_u32> to) {
  const uint32_t expected = *from;
  return VoiceStateCompareExchange(voice, expected, *to) == expected;
}

// ---- construction and destruction ------------------------------------------------------------

uint32_t SoundMixerVoiceConstruct(uint32_t memory, uint32_t buffer) {
  vdk::guest::Enter(kSoundMixerVoiceConstruct);
  const GuestPtr<SoundMixerVoice> voice = Voice(memory);
  voice->table = kSoundMixerVoiceTable;
  // Stopped together with a clear released flag makes a pass treat the voice as idle. The mixer
  // can therefore meet it in the list before a derived constructor has finished, without calling
  // any of its slots.
  voice->state = *kVoiceStateStoppedWord;
  voice->hardware_word = 0;
  voice->paused = 0;
  voice->released = 0;
  *voice.Field(&SoundMixerVoice::level).As<vdk::be_u32>() = *image::kOne.As<vdk::be_u32>();
  *voice.Field(&SoundMixerVoice::ratio).As<vdk::be_u32>() = *image::kOne.As<vdk::be_u32>();
  // The voice holds its own reference on the buffer, given back in the destructor. A voice without
  // a buffer is allowed and takes none.
  if (buffer != 0) kSoundWaveBufferAddRef(buffer);
  voice->buffer = buffer;
  voice->finished_callback = 0;
  voice->second_callback = 0;
  voice->frozen = 0;
  // A walk of the list reads a non-zero batch link as a loop and stops there, so the link has to
  // be 0 before the voice is listed.
  voice->batch_next = 0;
  // A voice may be built before the back end has started the mixer thread.
  EnsureVoiceListLock();
  // The new voice becomes the head, so the list runs from newest to oldest. From here on the mixer
  // thread can reach it.
  vdk::kernel::EnterCriticalSection(kSoundMixerVoiceListLock);
  voice->next = *kSoundMixerVoiceList;
  *kSoundMixerVoiceList = memory;
  vdk::kernel::LeaveCriticalSection(kSoundMixerVoiceListLock);
  return memory;
}
VDK_GUEST_FUNCTION(kSoundMixerVoiceConstruct, SoundMixerVoiceConstruct);

uint32_t SoundSourceVoiceConstruct(uint32_t memory, uint32_t buffer) {
  vdk::guest::Enter(kSoundSourceVoiceConstruct);
  SoundMixerVoiceConstruct(memory, buffer);
  const GuestPtr<SoundSourceVoice> voice = Source(memory);
  // Replaces the table the base constructor stored, so that slot calls reach the source voice's
  // functions.
  voice->mixer.table = kSoundSourceVoiceTable;
  voice->back_end_next = 0;
  voice->back_end_prev = 0;
  *voice.Field(&SoundSourceVoice::aux_a).As<vdk::be_u32>() = *image::kHalf.As<vdk::be_u32>();
  *voice.Field(&SoundSourceVoice::aux_b).As<vdk::be_u32>() = *image::kOne.As<vdk::be_u32>();
  voice->sound_voice = 0;
  // The buffer decides whether its voices can be paused; a voice without a buffer starts as
  // pausable.
  VoiceFlagStore(voice->not_pausable, buffer != 0 ? kSoundWaveBufferGetFlag(buffer) : 0);
  return memory;
}
VDK_GUEST_FUNCTION(kSoundSourceVoiceConstruct, SoundSourceVoiceConstruct);

// Does not take the voice off the list. The mixer pass unlinks a voice before it disposes it, and
// a voice destroyed while still listed would leave a dangling link.
void SoundMixerVoiceDestruct(uint32_t address) {
  vdk::guest::Enter(kSoundMixerVoiceDestruct);
  const GuestPtr<SoundMixerVoice> voice = Voice(address);
  voice->table = kSoundMixerVoiceTable;
  const uint32_t buffer = voice->buffer;
  if (buffer != 0) kSoundWaveBufferRelease(buffer);
  // The voice owns its two callback records, which the setters allocate with the matching operator
  // new.
  if (voice->finished_callback != 0) vdk::crt::OperatorDelete(voice->finished_callback);
  if (voice->second_callback != 0) vdk::crt::OperatorDelete(voice->second_callback);
}
VDK_GUEST_FUNCTION(kSoundMixerVoiceDestruct, SoundMixerVoiceDestruct);

void SoundSourceVoiceDestruct(uint32_t voice) {
  vdk::guest::Enter(kSoundSourceVoiceDestruct);
  // Set before the release slot is called below, so that the call goes to the source voice's
  // function. The base destructor then switches to the base table.
  Voice(voice)->table = kSoundSourceVoiceTable;
  // A voice the mixer did not end (it stopped with the voice sounding, or the state was stored
  // over) still holds its sound voice, which would play on from a buffer about to be released.
  if (Source(voice)->sound_voice != 0) kVoiceReleaseSlot(voice);
  // Comes last because it drops the buffer reference, and the sound voice released above may still
  // be reading that buffer.
  SoundMixerVoiceDestruct(voice);
}
VDK_GUEST_FUNCTION(kSoundSourceVoiceDestruct, SoundSourceVoiceDestruct);

uint32_t SoundSourceVoiceDelete(uint32_t voice, uint32_t flags) {
  vdk::guest::Enter(kSoundSourceVoiceDelete);
  SoundSourceVoiceDestruct(voice);
  // Bit 0 asks for the memory to be freed too. The address returned afterwards is only a value and
  // must not be followed.
  if ((flags & 1) != 0) vdk::crt::OperatorDelete(voice);
  return voice;
}
VDK_GUEST_FUNCTION(kSoundSourceVoiceDelete, SoundSourceVoiceDelete);

uint32_t SoundPlainDeletingDestruct(uint32_t object, uint32_t flags) {
  vdk::guest::Enter(kSoundPlainDeletingDestruct);
  if ((flags & 1) != 0) vdk::crt::OperatorDelete(object);
  return object;
}
VDK_GUEST_FUNCTION(kSoundPlainDeletingDestruct, SoundPlainDeletingDestruct);

void SoundOneSlotDestructStep(uint32_t object) {
  vdk::guest::Enter(kSoundOneSlotDestructStep);
  // Only puts the table back; the object owns nothing that is released here, and its memory stays
  // allocated.
  vdk::guest::At<vdk::be_u32>(object) = kSoundOneSlotTable;
}
VDK_GUEST_FUNCTION(kSoundOneSlotDestructStep, SoundOneSlotDestructStep);

// ---- the game side's state requests ------------------------------------------------------------

uint32_t SoundMixerVoiceStart(uint32_t voice) {
  vdk::guest::Enter(kSoundMixerVoiceStart);
  // Only a Stopped voice can be started; in any other state nothing changes and the result is 0.
  // The hardware is not touched here: the next mixer pass takes Starting to Playing and calls the
  // start slot.
  return ExchangeWords(Voice(voice), kVoiceStateStoppedWord, kVoiceStateStartingWord) ? 1 : 0;
}
VDK_GUEST_FUNCTION(kSoundMixerVoiceStart, SoundMixerVoiceStart);

void SoundMixerVoiceStop(uint32_t address) {
  vdk::guest::Enter(kSoundMixerVoiceStop);
  const GuestPtr<SoundMixerVoice> voice = Voice(address);
  if (voice->frozen != 0) return;
  // Returning here keeps a repeated stop from running the finished callback again.
  if (VoiceStateLoad(voice) == *kVoiceStateStoppedWord) return;
  // A sounding voice: the mixer stops it.
  if (ExchangeWords(voice, kVoiceStatePlayingWord, kVoiceStateStoppingWord)) return;
  // The mixer has not yet taken this pause, so the hardware voice is still held. Going through
  // Stopping has the mixer release it.
  if (ExchangeWords(voice, kVoiceStatePausingWord, kVoiceStateStoppingWord)) return;
  // A silent voice ends here.
  if (!ExchangeWords(voice, kVoiceStateStartingWord, kVoiceStateStoppedWord) &&
      !ExchangeWords(voice, kVoiceStatePausedWord, kVoiceStateStoppedWord)) {
    // A voice that is already Stopping matches none of the four exchanges and leaves here without
    // a callback.
    return;
  }
  // Reached only by the caller whose exchange ended the voice, so the callback runs on that
  // caller's thread and not on the mixer's.
  InvokeVoiceCallbackIfSet(voice->finished_callback);
}
VDK_GUEST_FUNCTION(kSoundMixerVoiceStop, SoundMixerVoiceStop);

void SoundMixerVoicePause(uint32_t address) {
  vdk::guest::Enter(kSoundMixerVoicePause);
  // Viewed as a source voice because the not-pausable flag lies in that larger record, so the
  // address must be that of a source voice.
  const GuestPtr<SoundSourceVoice> voice = Source(address);
  if (voice->mixer.frozen != 0) return;
  // Recorded before the next test, so the flag shows the request even when the voice cannot be
  // paused or is Stopped and keeps its state.
  VoiceFlagStore(voice->mixer.paused, 1);
  if (VoiceFlagLoad(voice->not_pausable) != 0) return;
  const GuestPtr<SoundMixerVoice> mixer = Voice(address);
  // A Playing voice goes through Pausing, because the mixer has to release its hardware voice. A
  // Starting one has no sound yet and becomes Paused at once.
  if (!ExchangeWords(mixer, kVoiceStatePlayingWord, kVoiceStatePausingWord)) {
    ExchangeWords(mixer, kVoiceStateStartingWord, kVoiceStatePausedWord);
  }
}
VDK_GUEST_FUNCTION(kSoundMixerVoicePause, SoundMixerVoicePause);

void SoundMixerVoiceResume(uint32_t address) {
  vdk::guest::Enter(kSoundMixerVoiceResume);
  const GuestPtr<SoundSourceVoice> voice = Source(address);
  VoiceFlagStore(voice->mixer.paused, 0);
  if (VoiceFlagLoad(voice->not_pausable) != 0) return;
  const GuestPtr<SoundMixerVoice> mixer = Voice(address);
  // A Paused voice has lost its hardware voice and must be started again by the mixer. If the
  // pause is still pending, nothing was released, and going straight back to Playing cancels it.
  if (!ExchangeWords(mixer, kVoiceStatePausedWord, kVoiceStateStartingWord)) {
    ExchangeWords(mixer, kVoiceStatePausingWord, kVoiceStatePlayingWord);
  }
}
VDK_GUEST_FUNCTION(kSoundMixerVoiceResume, SoundMixerVoiceResume);

uint32_t SoundMixerVoiceExchangeState(uint32_t voice, uint32_t expected, uint32_t desired) {
  vdk::guest::Enter(kSoundMixerVoiceExchangeState);
  return VoiceStateCompareExchange(Voice(voice), expected, desired) == expected ? 1 : 0;
}
VDK_GUEST_FUNCTION(kSoundMixerVoiceExchangeState, SoundMixerVoiceExchangeState);

uint32_t SoundMixerVoiceIsStopped(uint32_t voice) {
  vdk::guest::Enter(kSoundMixerVoiceIsStopped);
  const uint32_t state = VoiceStateLoad(Voice(voice));
  // Stopping counts as stopped even though the mixer may not have released the hardware yet. The
  // mask is 16 | 32 = 48, so Playing (2) gives 0 and Stopping (16) gives 1.
  return (state & (*kVoiceStateStoppingWord | *kVoiceStateStoppedWord)) != 0 ? 1 : 0;
}
VDK_GUEST_FUNCTION(kSoundMixerVoiceIsStopped, SoundMixerVoiceIsStopped);

// ---- fields ------------------------------------------------------------------------------------

void SoundMixerVoiceMarkReleased(uint32_t voice) {
  vdk::guest::Enter(kSoundMixerVoiceMarkReleased);
  // Frees nothing itself: a mixer pass disposes the voice once it is both released and Stopped, so
  // a sounding one plays on until it ends. The caller must not use the address afterwards, since a
  // pass may dispose the voice at any moment.
  VoiceFlagStore(Voice(voice)->released, 1);
}
VDK_GUEST_FUNCTION(kSoundMixerVoiceMarkReleased, SoundMixerVoiceMarkReleased);

void SoundMixerVoiceSetFrozen(uint32_t voice, uint32_t frozen) {
  vdk::guest::Enter(kSoundMixerVoiceSetFrozen);
  // While set, stop and pause requests return without effect. Start and resume do not test it.
  Voice(voice)->frozen = static_cast<uint8_t>(frozen);
}
VDK_GUEST_FUNCTION(kSoundMixerVoiceSetFrozen, SoundMixerVoiceSetFrozen);

// Below the floor (or not a number) gives the floor, above the ceiling the ceiling.
void SoundMixerVoiceSetLevel(uint32_t voice, float level) {
  vdk::guest::Enter(kSoundMixerVoiceSetLevel);
  const float low = *image::kImageFloatA43C;
  const float high = *image::kZero;
  float stored = level;
  // Written as a negated comparison because every comparison with a NaN is false; a plain "less
  // than" test would let the NaN through to the field.
  if (!(level >= low)) {
    stored = low;
  } else if (level > high) {
    stored = high;
  }
  Voice(voice)->level = stored;
}
VDK_GUEST_FUNCTION(kSoundMixerVoiceSetLevel, SoundMixerVoiceSetLevel);

float SoundMixerVoiceGetLevel(uint32_t voice) {
  vdk::guest::Enter(kSoundMixerVoiceGetLevel);
  return Voice(voice)->level;
}
VDK_GUEST_FUNCTION(kSoundMixerVoiceGetLevel, SoundMixerVoiceGetLevel);

void SoundMixerVoiceSetRatio(uint32_t voice, float ratio) {
  vdk::guest::Enter(kSoundMixerVoiceSetRatio);
  // Stored as given, with no clamping, unlike the level.
  Voice(voice)->ratio = ratio;
}
VDK_GUEST_FUNCTION(kSoundMixerVoiceSetRatio, SoundMixerVoiceSetRatio);

float SoundMixerVoiceGetRatio(uint32_t voice) {
  vdk::guest::Enter(kSoundMixerVoiceGetRatio);
  return Voice(voice)->ratio;
}
VDK_GUEST_FUNCTION(kSoundMixerVoiceGetRatio, SoundMixerVoiceGetRatio);

void SoundSourceVoiceSetAuxA(uint32_t voice, float value) {
  vdk::guest::Enter(kSoundSourceVoiceSetAuxA);
  Source(voice)->aux_a = value;
}
VDK_GUEST_FUNCTION(kSoundSourceVoiceSetAuxA, SoundSourceVoiceSetAuxA);

float SoundSourceVoiceGetAuxA(uint32_t voice) {
  vdk::guest::Enter(kSoundSourceVoiceGetAuxA);
  return Source(voice)->aux_a;
}
VDK_GUEST_FUNCTION(kSoundSourceVoiceGetAuxA, SoundSourceVoiceGetAuxA);

void SoundSourceVoiceSetAuxB(uint32_t voice, float value) {
  vdk::guest::Enter(kSoundSourceVoiceSetAuxB);
  Source(voice)->aux_b = value;
}
VDK_GUEST_FUNCTION(kSoundSourceVoiceSetAuxB, SoundSourceVoiceSetAuxB);

float SoundSourceVoiceGetAuxB(uint32_t voice) {
  vdk::guest::Enter(kSoundSourceVoiceGetAuxB);
  return Source(voice)->aux_b;
}
VDK_GUEST_FUNCTION(kSoundSourceVoiceGetAuxB, SoundSourceVoiceGetAuxB);

}  // namespace

void WavePlaybackSetPauseSync(uint32_t voice, uint32_t value) {
  vdk::guest::Enter<"WavePlaybackSetPauseSync">();
  // Overrides the value the constructor took from the buffer. While it is non-zero, pause and
  // resume change only the paused flag and leave the state word alone.
  VoiceFlagStore(Source(voice)->not_pausable, static_cast<uint8_t>(value));
}

uint32_t WavePlaybackGetPauseSync(uint32_t voice) {
  vdk::guest::Enter<"WavePlaybackGetPauseSync">();
  return VoiceFlagLoad(Source(voice)->not_pausable);
}

namespace {

// ---- callback records --------------------------------------------------------------------------

void SoundVoiceCallbackInit(uint32_t record, uint32_t function, uint32_t argument) {
  vdk::guest::Enter(kSoundVoiceCallbackInit);
  const GuestPtr<SoundVoiceCallback> callback(record);
  callback->reserved = 0;
  callback->function = function;
  callback->argument = argument;
}
VDK_GUEST_FUNCTION(kSoundVoiceCallbackInit, SoundVoiceCallbackInit);

uint32_t SoundVoiceCallbackInvoke(uint32_t record) {
  vdk::guest::Enter(kSoundVoiceCallbackInvoke);
  const GuestPtr<SoundVoiceCallback> callback(record);
  // Reads the record without the list's lock, so the caller must make sure that no setter frees it
  // meanwhile.
  return vdk::guest::Call<uint32_t(uint32_t)>(callback->function, callback->argument);
}
VDK_GUEST_FUNCTION(kSoundVoiceCallbackInvoke, SoundVoiceCallbackInvoke);

void SoundVoiceCallbackNoOp(uint32_t /*record*/) {
  vdk::guest::Enter(kSoundVoiceCallbackNoOp);
}
VDK_GUEST_FUNCTION(kSoundVoiceCallbackNoOp, SoundVoiceCallbackNoOp);

// Replaces the record word with a new record (function, argument); the record it held is freed.
// The word changes under the voice list's lock, under which every invocation copies the record
// out (InvokeVoiceCallbackIfSet): once the word holds the new record, no thread reads the old
// one any more, and it is freed after the lock is left.
void ReplaceCallback(vdk::be_u32& slot, uint32_t function, uint32_t argument,
                     const char* operation) {
  // Built completely before the lock is taken, so a thread that reads the word finds either the
  // old record or a finished new one, and the allocation does not hold up the mixer.
  const uint32_t record = vdk::crt::OperatorNew(sizeof(SoundVoiceCallback));
  if (record == 0) {
    // The word then becomes 0: the old callback is still removed, and later invocations do
    // nothing.
    framework::ReportSoundAllocFailure(operation, sizeof(SoundVoiceCallback));
  } else {
    SoundVoiceCallbackInit(record, function, argument);
  }
  EnsureVoiceListLock();
  vdk::kernel::EnterCriticalSection(kSoundMixerVoiceListLock);
  const uint32_t old_record = slot;
  slot = record;
  vdk::kernel::LeaveCriticalSection(kSoundMixerVoiceListLock);
  if (old_record != 0) vdk::crt::OperatorDelete(old_record);
}

void SoundMixerVoiceSetFinishedCallback(uint32_t voice, uint32_t function, uint32_t argument) {
  vdk::guest::Enter(kSoundMixerVoiceSetFinishedCallback);
  ReplaceCallback(Voice(voice)->finished_callback, function, argument,
                  "SoundMixerVoiceSetFinishedCallback");
}
VDK_GUEST_FUNCTION(kSoundMixerVoiceSetFinishedCallback, SoundMixerVoiceSetFinishedCallback);

void SoundMixerVoiceSetSecondCallback(uint32_t voice, uint32_t function, uint32_t argument) {
  vdk::guest::Enter(kSoundMixerVoiceSetSecondCallback);
  ReplaceCallback(Voice(voice)->second_callback, function, argument,
                  "SoundMixerVoiceSetSecondCallback");
}
VDK_GUEST_FUNCTION(kSoundMixerVoiceSetSecondCallback, SoundMixerVoiceSetSecondCallback);

}  // namespace

uint32_t InvokeVoiceCallbackIfSet(const vdk::be_u32& slot) {
  // The record is read under the lock its setter replaces it under; the call runs unlocked (a
  // callback may take the engine's lock, which the setter's caller may hold).
  EnsureVoiceListLock();
  vdk::kernel::EnterCriticalSection(kSoundMixerVoiceListLock);
  const uint32_t record = slot;
  uint32_t function = 0;
  uint32_t argument = 0;
  if (record != 0) {
    const GuestPtr<SoundVoiceCallback> callback(record);
    // Copied while the lock is held, because a setter may free the record as soon as the lock is
    // left.
    function = callback->function;
    argument = callback->argument;
  }
  vdk::kernel::LeaveCriticalSection(kSoundMixerVoiceListLock);
  if (record == 0) return 0;
  // A setter can replace the record while this call is on its way, so the old function may still
  // run once after the replacement. Its argument has to stay valid that long.
  return vdk::guest::Call<uint32_t(uint32_t)>(function, argument);
}

void SoundSourceVoiceDispose(uint32_t voice) {
  vdk::guest::Enter<"SoundSourceVoiceDispose">();
  // Flag 1 also frees the memory. The mixer calls this through the dispose slot with the voice
  // already unlinked and the list's lock held.
  SoundSourceVoiceDelete(voice, 1);
}
VDK_GUEST_SLOT(kSourceVoiceSlots, 1, SoundSourceVoiceDispose);

void DeleteIfPresent(uint32_t object) {
  vdk::guest::Enter<"DeleteIfPresent">();
  // Goes through the object's own table, so the destructor that fits its type runs; flag 1 frees
  // it as well.
  if (object != 0) kVoiceDeleteSlot(object, 1);
}

float WavePlaybackDefaultLevel() {
  vdk::guest::Enter<"WavePlaybackDefaultLevel">();
  // The same image value that the constructor stores as a new voice's level.
  return *image::kOne;
}

}  // namespace tavo::sound::backend
