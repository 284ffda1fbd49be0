// The buffer back end: the player back end for sample data held in one wave buffer. It creates
// one source voice per sounding on the buffer and keeps them in a list (guarded, with the lists
// of every other back end, by one critical section) until their players give them up; a voice
// given up belongs to the mixer, which deletes it once it is Stopped.
#include <atomic>
#include <cstddef>

#include <vdk/guest/guest.h>
#include <vdkruntime/heap/allocation.h>
#include <vdkruntime/kernel/objects_critical_section.h>
#include <vdkruntime/log_once.h>
#include <vdkruntime/logging.h>

#include "sound/backend/buffer_back_end_api.h"
#include "sound/backend/mixer_voices_api.h"
#include "sound/backend/wave_buffer_api.h"
#include "sound/backend/wave_playback_api.h"
#include "sound/framework/memory/sound_memory_api.h"

namespace tavo::sound::backend {

namespace {

using vdk::GuestPtr;
namespace fw = tavo::sound::framework;

// These record sizes are also the sizes requested from the heap, so a field added to either record
// changes the allocation with it.
constexpr uint32_t kWaveBufferBytes = sizeof(SoundWaveBuffer);
constexpr uint32_t kSourceVoiceBytes = sizeof(SoundSourceVoice);

GuestPtr<SoundBufferBackEnd> BackEnd(uint32_t address) {
  return GuestPtr<SoundBufferBackEnd>(address);
}
GuestPtr<SoundSourceVoice> Voice(uint32_t address) {
  return GuestPtr<SoundSourceVoice>(address);
}

// Holds the voice lock for a block, so that an early return, such as the one in
// SoundBufferBackEndOwnsVoice, still leaves it. Copying is deleted because a copy would leave the
// critical section twice for one enter.
class VoiceLockScope {
 public:
  VoiceLockScope() { vdk::kernel::EnterCriticalSection(kSoundBackEndVoiceLock); }
  ~VoiceLockScope() { vdk::kernel::LeaveCriticalSection(kSoundBackEndVoiceLock); }
  VoiceLockScope(const VoiceLockScope&) = delete;
  VoiceLockScope& operator=(const VoiceLockScope&) = delete;
};


// The voices a walk of the back end's list visits: each once, even when the list loops back.
uint32_t ListedVoices(GuestPtr<SoundBufferBackEnd> self) {
  // The caller must hold the voice lock from this count to the end of its walk, since a voice
  // linked or unlinked in between would make the count stale. kMaxListedVoices bounds the count.
  return GuestListNodes(self->voices, offsetof(SoundSourceVoice, back_end_next), kMaxListedVoices);
}

// Takes the same critical section as VoiceLockScope, for callers that need it across several
// calls. Each enter needs one leave on the same thread, or every back end's voice list stays
// blocked for other threads.
void SoundBackEndVoiceLockEnter() {
  vdk::guest::Enter(kSoundBackEndVoiceLockEnter);
  vdk::kernel::EnterCriticalSection(kSoundBackEndVoiceLock);
}
VDK_GUEST_FUNCTION(kSoundBackEndVoiceLockEnter, SoundBackEndVoiceLockEnter);

void SoundBackEndVoiceLockLeave() {
  vdk::guest::Enter(kSoundBackEndVoiceLockLeave);
  vdk::kernel::LeaveCriticalSection(kSoundBackEndVoiceLock);
}
VDK_GUEST_FUNCTION(kSoundBackEndVoiceLockLeave, SoundBackEndVoiceLockLeave);

// ---- construction and destruction --------------------------------------------------------------

uint32_t SoundBufferBackEndConstruct(uint32_t back_end, uint32_t size, uint32_t format_desc,
                                     uint8_t loop) {
  vdk::guest::Enter(kSoundBufferBackEndConstruct);
  const GuestPtr<SoundBufferBackEnd> self = BackEnd(back_end);
  // The fields are set without the voice lock, so no other thread may reach the object before
  // construction returns.
  self->attached = 0;
  self->id = kSoundBufferBackEndUnattachedId;
  self->table = kSoundBufferBackEndTable;
  self->voices = 0;
  const uint32_t buffer = fw::kSoundAlloc(kWaveBufferBytes);
  if (buffer == 0) {
    // A failed allocation still yields a usable object with buffer 0: filling data and creating a
    // voice then answer 0, and the buffer settings are ignored. The return value is the back end's
    // address either way, so it does not tell the caller about the failure.
    fw::ReportSoundAllocFailure("SoundBufferBackEndConstruct", kWaveBufferBytes);
  } else {
    kSoundWaveBufferConstruct(buffer, 0, size, format_desc, loop);
  }
  self->buffer = buffer;
  return back_end;
}
VDK_GUEST_FUNCTION(kSoundBufferBackEndConstruct, SoundBufferBackEndConstruct);

// Lets go of all voices first and of the wave buffer second. The voices are not deleted here: each
// is stopped and marked released, and the mixer deletes it later.
void SoundBufferBackEndDestruct(uint32_t back_end) {
  vdk::guest::Enter(kSoundBufferBackEndDestruct);
  const GuestPtr<SoundBufferBackEnd> self = BackEnd(back_end);
  self->table = kSoundBufferBackEndTable;
  {
    const VoiceLockScope lock;
    // The count caps the loop below. With voices A and B where B links back to A, it is 2: the
    // rounds take A and B, self->voices is then A again, and the branch after the loop clears it
    // instead of releasing A a second time.
    uint32_t left = ListedVoices(self);
    for (; self->voices != 0 && left != 0; --left) {
      const uint32_t voice = self->voices;
      // The next link is read before the voice is marked released, because the mixer may delete
      // the voice from that moment on.
      self->voices = Voice(voice)->back_end_next;
      kSoundMixerVoiceStop(voice);
      // This has to be the last access to the voice: once it is marked and Stopped, its memory
      // belongs to the mixer.
      VoiceFlagStore(Voice(voice)->mixer.released, 1);
    }
    if (self->voices != 0) {
      VDK_LOG_WARN_ONCE(fw::SoundLog(),
                        "buffer back end: voice list that loops or never ends let go ({:#x}, "
                        "{:#x})",
                        back_end, uint32_t{self->voices});
      self->voices = 0;
    }
  }
  // The back end holds one reference: given back once, so a second destruction cannot take the
  // count below the holders the voices still have.
  const uint32_t buffer = self->buffer;
  self->buffer = 0;
  if (buffer != 0) kSoundWaveBufferRelease(buffer);
  // Ends with the interface's table, as a C++ base destructor would, so a later call through the
  // object no longer reaches the buffer back end's slots.
  self->table = kSoundPlayerBackEndTable;
}
VDK_GUEST_FUNCTION(kSoundBufferBackEndDestruct, SoundBufferBackEndDestruct);

uint32_t SoundBufferBackEndDelete(uint32_t back_end, uint32_t flags) {
  vdk::guest::Enter(kSoundBufferBackEndDelete);
  SoundBufferBackEndDestruct(back_end);
  // Only bit 0 decides whether the memory is freed: flags 1 or 3 free it, while 0 or 2 only
  // destroy the object and leave its storage to the caller. After a free the returned address is
  // just a value and must not be read through.
  if ((flags & 1) != 0) fw::kSoundFree(back_end);
  return back_end;
}
VDK_GUEST_FUNCTION(kSoundBufferBackEndDelete, SoundBufferBackEndDelete);

// ---- sample data ----------------------------------------------------------------------------

uint32_t SoundBufferBackEndFillData(uint32_t back_end, uint32_t source, uint32_t size) {
  vdk::guest::Enter(kSoundBufferBackEndFillData);
  const uint32_t buffer = BackEnd(back_end)->buffer;
  if (buffer == 0) return 0;
  const GuestPtr<SoundWaveBuffer> wave(buffer);
  // The data block is asked for here and not at construction of the back end, so 0 can mean either
  // no wave buffer or no block for its samples.
  const uint32_t block = SoundWaveBufferEnsureData(wave);
  if (block == 0) return 0;
  // The block has the size given at construction; a longer copy would run past it.
  const uint32_t capacity = kWaveBufferByteSize.Get(wave->size_and_loop);
  // For a block of 4096 bytes and a size of 5000, 4096 bytes are copied and the answer is still 1,
  // so the caller learns of the cut only from the log. A size below the capacity leaves the rest
  // of the block as it was.
  if (size > capacity) {
    VDK_LOG_WARN_ONCE(fw::SoundLog(),
                      "buffer back end: sample data longer than its block cut to the block "
                      "({:#x}, {:#x})",
                      size, capacity);
    size = capacity;
  }
  fw::kSoundMemCopy(block, source, size);
  return 1;
}
VDK_GUEST_FUNCTION(kSoundBufferBackEndFillData, SoundBufferBackEndFillData);

// ---- the voice list -------------------------------------------------------------------------

uint32_t SoundBufferBackEndCreateVoice(uint32_t back_end) {
  vdk::guest::Enter(kSoundBufferBackEndCreateVoice);
  const GuestPtr<SoundBufferBackEnd> self = BackEnd(back_end);
  const uint32_t buffer = self->buffer;
  if (buffer == 0) return 0;  // no wave buffer: nothing to play
  // The voice comes from operator new, while the wave buffer comes from kSoundAlloc, so the two
  // must be given back through different heaps' release calls.
  const uint32_t voice = vdk::crt::OperatorNew(kSourceVoiceBytes);
  if (voice == 0) {
    fw::ReportSoundAllocFailure("SoundBufferBackEndCreateVoice", kSourceVoiceBytes);
    return 0;
  }
  // Construction runs before the lock is taken, which keeps the lock down to the relinking and
  // means a walk of the list never meets a half-built voice.
  kSoundSourceVoiceConstruct(voice, buffer);
  const VoiceLockScope lock;
  const uint32_t head = self->voices;
  // New voices go to the front. With the list B, A and a new voice C, C's next becomes B, B's
  // previous becomes C and the head becomes C. C's own back_end_prev is not written here: a
  // previous link of 0 is what marks the head in SoundBufferBackEndReleaseVoice, so the voice has
  // to bring that 0 from its construction.
  Voice(voice)->back_end_next = head;
  if (head != 0) Voice(head)->back_end_prev = voice;
  self->voices = voice;
  return voice;
}
VDK_GUEST_FUNCTION(kSoundBufferBackEndCreateVoice, SoundBufferBackEndCreateVoice);

// Unlinks the voice under the lock, then stops it and hands it to the mixer. The voice is read at
// once, so the handle must belong to a voice that has not been deleted, and the caller must not
// use it afterwards.
void SoundBufferBackEndReleaseVoice(uint32_t back_end, uint32_t voice) {
  vdk::guest::Enter(kSoundBufferBackEndReleaseVoice);
  const GuestPtr<SoundBufferBackEnd> self = BackEnd(back_end);
  {
    const VoiceLockScope lock;
    const uint32_t previous = Voice(voice)->back_end_prev;
    const uint32_t next = Voice(voice)->back_end_next;
    // A voice keeps its links once it left the list; relinking through them again (a second
    // release, a release after the back end let its voices go) would put other voices' links
    // out of order, so only a voice its neighbours still point to is unlinked.
    const bool listed =
        previous != 0 ? Voice(previous)->back_end_next == voice : self->voices == voice;
    // With the list C, B, A, releasing B finds C's next equal to B, so C is joined to A. A second
    // release of B still reads C as its previous, but C's next is now A, so the list is left
    // alone.
    if (listed) {
      if (previous != 0) {
        Voice(previous)->back_end_next = next;
      } else {
        self->voices = next;
      }
      // When the head leaves, previous is 0, so the next voice gets a previous link of 0 and is
      // recognised as the new head.
      if (next != 0) Voice(next)->back_end_prev = previous;
    } else {
      VDK_LOG_WARN_ONCE(fw::SoundLog(),
                        "buffer back end: release of a voice not in the list ({:#x}, {:#x})",
                        back_end, voice);
    }
  }
  // Also reached by a voice that was not in the list. The stop comes before the mark, because the
  // mixer may delete a voice that is both marked and Stopped.
  kSoundMixerVoiceStop(voice);
  VoiceFlagStore(Voice(voice)->mixer.released, 1);
}
VDK_GUEST_FUNCTION(kSoundBufferBackEndReleaseVoice, SoundBufferBackEndReleaseVoice);

// The handle is only compared with the listed addresses and never read through, so it may be one
// whose voice is already gone. The answer holds for the moment of the walk, since the lock is left
// on return.
uint32_t SoundBufferBackEndOwnsVoice(uint32_t back_end, uint32_t voice) {
  vdk::guest::Enter(kSoundBufferBackEndOwnsVoice);
  const VoiceLockScope lock;
  const GuestPtr<SoundBufferBackEnd> self = BackEnd(back_end);
  uint32_t left = ListedVoices(self);
  for (uint32_t node = self->voices; node != 0 && left != 0; --left) {
    if (node == voice) return 1;
    node = Voice(node)->back_end_next;
  }
  return 0;
}
VDK_GUEST_FUNCTION(kSoundBufferBackEndOwnsVoice, SoundBufferBackEndOwnsVoice);

void SoundBufferBackEndAttach(uint32_t back_end, uint32_t object, uint32_t id) {
  vdk::guest::Enter(kSoundBufferBackEndAttach);
  // Both values are simply overwritten, without the voice lock; a new attachment replaces the 0
  // and kSoundBufferBackEndUnattachedId set by the constructor.
  BackEnd(back_end)->attached = object;
  BackEnd(back_end)->id = id;
}
VDK_GUEST_FUNCTION(kSoundBufferBackEndAttach, SoundBufferBackEndAttach);

// ---- requests and values, carried out by the voice -------------------------------------------
// Each slot forwards to the voice's own operation through the function table; the voice's
// callback setters free a record they replace.

template <auto kEntry, auto kOperation>
auto AskVoice(uint32_t, uint32_t voice) {
  vdk::guest::Enter(kEntry);
  // The return type follows the operation, so one template serves the slots that return nothing,
  // an integer or a float. The back end argument goes unused, and so ownership of the voice is not
  // checked here.
  return kOperation(voice);
}

template <auto kEntry, auto kOperation>
void SetVoiceValue(uint32_t, float value, uint32_t voice) {
  vdk::guest::Enter(kEntry);
  // The argument order changes here: the slot receives the value before the voice, the operation
  // takes the voice first.
  kOperation(voice, value);
}

template <auto kEntry, auto kOperation>
uint32_t SetVoiceCallback(uint32_t, uint32_t voice, uint32_t function, uint32_t argument) {
  vdk::guest::Enter(kEntry);
  kOperation(voice, function, argument);
  // The answer is 1 whatever the operation did; its own result, if it has one, is dropped.
  return 1;
}

// In each registration the entry is written twice, once for the function table and once for the
// Enter call inside the template, and both must name the same entry.
VDK_GUEST_FUNCTION(kSoundBufferBackEndStartVoice,
                   (AskVoice<kSoundBufferBackEndStartVoice, kSoundMixerVoiceStart>));
VDK_GUEST_FUNCTION(kSoundBufferBackEndStopVoice,
                   (AskVoice<kSoundBufferBackEndStopVoice, kSoundMixerVoiceStop>));
VDK_GUEST_FUNCTION(kSoundBufferBackEndPauseVoice,
                   (AskVoice<kSoundBufferBackEndPauseVoice, kSoundMixerVoicePause>));
VDK_GUEST_FUNCTION(kSoundBufferBackEndResumeVoice,
                   (AskVoice<kSoundBufferBackEndResumeVoice, kSoundMixerVoiceResume>));
VDK_GUEST_FUNCTION(kSoundBufferBackEndVoiceStopped,
                   (AskVoice<kSoundBufferBackEndVoiceStopped, kSoundMixerVoiceIsStopped>));
// This query goes to the wave playback and not to a mixer voice operation, yet it receives the
// same voice handle.
VDK_GUEST_FUNCTION(kSoundBufferBackEndQueryVoice,
                   (AskVoice<kSoundBufferBackEndQueryVoice, kWavePlaybackGetSamplesPlayed>));
VDK_GUEST_FUNCTION(kSoundBufferBackEndGetVoiceLevel,
                   (AskVoice<kSoundBufferBackEndGetVoiceLevel, kSoundMixerVoiceGetLevel>));
VDK_GUEST_FUNCTION(kSoundBufferBackEndGetVoiceRatio,
                   (AskVoice<kSoundBufferBackEndGetVoiceRatio, kSoundMixerVoiceGetRatio>));
VDK_GUEST_FUNCTION(kSoundBufferBackEndGetVoiceAuxA,
                   (AskVoice<kSoundBufferBackEndGetVoiceAuxA, kSoundSourceVoiceGetAuxA>));
VDK_GUEST_FUNCTION(kSoundBufferBackEndGetVoiceAuxB,
                   (AskVoice<kSoundBufferBackEndGetVoiceAuxB, kSoundSourceVoiceGetAuxB>));
VDK_GUEST_FUNCTION(kSoundBufferBackEndSetVoiceLevel,
                   (SetVoiceValue<kSoundBufferBackEndSetVoiceLevel, kSoundMixerVoiceSetLevel>));
VDK_GUEST_FUNCTION(kSoundBufferBackEndSetVoiceRatio,
                   (SetVoiceValue<kSoundBufferBackEndSetVoiceRatio, kSoundMixerVoiceSetRatio>));
VDK_GUEST_FUNCTION(kSoundBufferBackEndSetVoiceAuxA,
                   (SetVoiceValue<kSoundBufferBackEndSetVoiceAuxA, kSoundSourceVoiceSetAuxA>));
VDK_GUEST_FUNCTION(kSoundBufferBackEndSetVoiceAuxB,
                   (SetVoiceValue<kSoundBufferBackEndSetVoiceAuxB, kSoundSourceVoiceSetAuxB>));
VDK_GUEST_FUNCTION(
    kSoundBufferBackEndSetVoiceCallback,
    (SetVoiceCallback<kSoundBufferBackEndSetVoiceCallback, kSoundMixerVoiceSetFinishedCallback>));
VDK_GUEST_FUNCTION(
    kSoundBufferBackEndSetVoiceCallbackB,
    (SetVoiceCallback<kSoundBufferBackEndSetVoiceCallbackB, kSoundMixerVoiceSetSecondCallback>));

void SoundBufferBackEndSetVoiceFrozen(uint32_t, uint32_t voice, uint8_t frozen) {
  vdk::guest::Enter(kSoundBufferBackEndSetVoiceFrozen);
  // The other voice forwarders pass the handle on unchecked; this one alone filters out 0.
  if (voice != 0) kSoundMixerVoiceSetFrozen(voice, frozen);
}
VDK_GUEST_FUNCTION(kSoundBufferBackEndSetVoiceFrozen, SoundBufferBackEndSetVoiceFrozen);

// ---- the wave buffer's settings (a back end without a buffer has none) -----------------------

void SoundBufferBackEndSetLoop(uint32_t back_end, uint8_t loop) {
  // The setting lives in the wave buffer, which all voices created by this back end are built on,
  // so it is not a per-voice choice. The loop bit is packed into the same word as the byte size
  // that limits SoundBufferBackEndFillData.
  vdk::guest::Enter(kSoundBufferBackEndSetLoop);
  const uint32_t buffer = BackEnd(back_end)->buffer;
  if (buffer != 0) kSoundWaveBufferSetLoop(buffer, loop);
}
VDK_GUEST_FUNCTION(kSoundBufferBackEndSetLoop, SoundBufferBackEndSetLoop);

void SoundBufferBackEndSetStartMode(uint32_t back_end, uint32_t start_mode) {
  vdk::guest::Enter(kSoundBufferBackEndSetStartMode);
  const uint32_t buffer = BackEnd(back_end)->buffer;
  // Written straight into the record, unlike the loop bit and the flag, which go through the wave
  // buffer's own operations.
  if (buffer != 0) GuestPtr<SoundWaveBuffer>(buffer)->start_mode = start_mode;
}
VDK_GUEST_FUNCTION(kSoundBufferBackEndSetStartMode, SoundBufferBackEndSetStartMode);

void SoundBufferBackEndSetBufferFlag(uint32_t back_end, uint8_t flag) {
  vdk::guest::Enter(kSoundBufferBackEndSetBufferFlag);
  const uint32_t buffer = BackEnd(back_end)->buffer;
  if (buffer != 0) kSoundWaveBufferSetFlag(buffer, flag);
}
VDK_GUEST_FUNCTION(kSoundBufferBackEndSetBufferFlag, SoundBufferBackEndSetBufferFlag);

// ---- the interface's own members -------------------------------------------------------------

inline constexpr vdk::guest::EntrySet<kSoundPlayerBackEndDestructStep,
                                      kSoundPlayerBackEndDestructStepB>
    kDestructSteps;
// An EntrySet puts one function behind both entries, so a change to its body changes what callers
// of either entry get.
inline constexpr vdk::guest::EntrySet<kSoundPlayerBackEndDelete, kSoundPlayerBackEndDeleteB>
    kDeletes;
inline constexpr vdk::guest::EntrySet<kSoundBackEndFree, kSoundBackEndFreeB> kFrees;

void SoundPlayerBackEndDestructStep(uint32_t back_end) {
  vdk::guest::Enter(kDestructSteps);
  BackEnd(back_end)->table = kSoundPlayerBackEndTable;
}
VDK_GUEST_FUNCTION(kDestructSteps, SoundPlayerBackEndDestructStep);

// Knows only the interface: it neither releases a wave buffer nor lets voices go, so a live buffer
// back end has to be deleted through SoundBufferBackEndDelete. Bit 0 of flags again decides
// whether the memory is freed.
uint32_t SoundPlayerBackEndDelete(uint32_t back_end, uint32_t flags) {
  vdk::guest::Enter(kDeletes);
  BackEnd(back_end)->table = kSoundPlayerBackEndTable;
  if ((flags & 1) != 0) fw::kSoundFree(back_end);
  return back_end;
}
VDK_GUEST_FUNCTION(kDeletes, SoundPlayerBackEndDelete);

// Blocks obtained here go back through SoundBackEndFree, which uses the matching kSoundFree.
uint32_t SoundBackEndAlloc(uint32_t size) {
  vdk::guest::Enter(kSoundBackEndAlloc);
  return fw::kSoundAlloc(size);
}
VDK_GUEST_FUNCTION(kSoundBackEndAlloc, SoundBackEndAlloc);

void SoundBackEndFree(uint32_t block) {
  vdk::guest::Enter(kFrees);
  fw::kSoundFree(block);
}
VDK_GUEST_FUNCTION(kFrees, SoundBackEndFree);

void SoundBackEndNoOp() {
  vdk::guest::Enter(kSoundBackEndNoOp);
}
VDK_GUEST_FUNCTION(kSoundBackEndNoOp, SoundBackEndNoOp);

void SoundBufferBackEndConstructUnwind(uint32_t back_end) {
  vdk::guest::Enter(kSoundBufferBackEndConstructUnwind);
  // Only the table is written, as in the destructor's last step. The constructor links no voice
  // and stores the buffer only at its end, so there is no list to walk.
  BackEnd(back_end)->table = kSoundPlayerBackEndTable;
}
VDK_GUEST_FUNCTION(kSoundBufferBackEndConstructUnwind, SoundBufferBackEndConstructUnwind);

}  // namespace

}  // namespace tavo::sound::backend
