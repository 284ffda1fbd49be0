// The sound voice and its base: construction with a source voice for a wave's format, its
// destruction, play, stop, pause, volume and ratio, 3D placement, submission and samples played.
#include <cstring>

#include <vdk/guest/guest.h>
#include <vdkruntime/own_entries.h>

#include "sound/backend/emitter_3d_api.h"
#include "sound/backend/sound_voice_api.h"
#include "sound/backend/voice_operations_api.h"
#include "sound/backend/wave_formats_api.h"
#include "sound/framework/memory/sound_memory_api.h"

namespace tavo::sound::backend {
namespace {

using vdk::guest::At;
using vdk::guest::Entry;

constexpr vdk::own::Block kMethods = vdk::own::kSoundBackendMethods;
constexpr Entry<kMethods.Address(7), uint32_t(uint32_t, uint32_t)> kBaseDeleteEntry;
constexpr Entry<kMethods.Address(8), uint32_t(uint32_t, uint32_t)> kDeleteEntry;
constexpr Entry<kMethods.Address(9), bool(uint32_t)> kIsPlayingEntry;
constexpr Entry<kMethods.Address(10), uint8_t(uint32_t)> kIsPausedEntry;

// The base's table (slots 1 and 2 have no body in the base) and the voice's, written before an
// object is given one; they never change once written.
uint32_t BaseTable() {
  BackendGuestData& data = *kBackendGuestData;
  StoreIfDifferent(data.sound_voice_base_table[0], kBaseDeleteEntry.kAddress);
  return kBackendGuestData.address() + offsetof(BackendGuestData, sound_voice_base_table);
}
uint32_t VoiceTable() {
  BackendGuestData& data = *kBackendGuestData;
  StoreIfDifferent(data.sound_voice_table[0], kDeleteEntry.kAddress);
  StoreIfDifferent(data.sound_voice_table[1], kIsPlayingEntry.kAddress);
  StoreIfDifferent(data.sound_voice_table[2], kIsPausedEntry.kAddress);
  return kBackendGuestData.address() + offsetof(BackendGuestData, sound_voice_table);
}

// A deleting destructor: the class's destructor, then the block freed when bit 0 of the flags is
// set; the object is returned.
template <typename Record>
uint32_t DeleteAfter(void (*destruct)(vdk::GuestPtr<Record>), uint32_t voice, uint32_t flags) {
  destruct(vdk::GuestPtr<Record>(voice));
  if ((flags & 1u) != 0) SoundVoiceFree(voice);
  return voice;
}

uint32_t SourceOf(vdk::GuestPtr<SoundVoice> voice) {
  return voice->source_voice;
}

vdk::GuestPtr<vdk::audio::X3DEmitterRecord> EmitterOf(vdk::GuestPtr<SoundVoice> voice) {
  return voice.Field(&SoundVoice::emitter);
}

}  // namespace

// ---- SoundVoiceBase

void SoundVoiceBaseConstruct(vdk::GuestPtr<SoundVoiceBase> voice) {
  vdk::guest::Enter<"SoundVoiceBaseConstruct">();
  voice->table = BaseTable();
  voice->next = 0;
  voice->previous = 0;
}

void SoundVoiceBaseDestruct(vdk::GuestPtr<SoundVoiceBase> voice) {
  vdk::guest::Enter<"SoundVoiceBaseDestruct">();
  voice->table = BaseTable();
}

uint32_t SoundVoiceBaseDelete(uint32_t voice, uint32_t flags) {
  vdk::guest::Enter(kBaseDeleteEntry);
  return DeleteAfter(SoundVoiceBaseDestruct, voice, flags);
}
VDK_GUEST_FUNCTION(kBaseDeleteEntry, SoundVoiceBaseDelete);

// ---- SoundVoice

uint32_t SoundVoiceConstruct(vdk::GuestPtr<SoundVoice> voice, uint32_t format, uint32_t kind) {
  vdk::guest::Enter<"SoundVoiceConstruct">();
  SoundVoiceBaseConstruct(voice.Field(&SoundVoice::base));
  voice->source_voice = 0;
  voice->paused = 0;
  voice->base.table = VoiceTable();
  Emitter3DInit(EmitterOf(voice));
  // Without a format (its building failed) the voice gets no source voice.
  voice->channel_count = format != 0 ? At<WaveFormatRecord>(format).channels : 0;
  if (format != 0) voice->source_voice = CreateSoundSourceVoice(format, kind);
  return voice.address();
}

void SoundVoiceDestruct(vdk::GuestPtr<SoundVoice> voice) {
  vdk::guest::Enter<"SoundVoiceDestruct">();
  voice->base.table = VoiceTable();
  if (SourceOf(voice) != 0) VoiceDestroy(SourceOf(voice));
  voice->source_voice = 0;
  SoundVoiceBaseDestruct(voice.Field(&SoundVoice::base));
}

uint32_t SoundVoiceDelete(uint32_t voice, uint32_t flags) {
  vdk::guest::Enter(kDeleteEntry);
  return DeleteAfter(SoundVoiceDestruct, voice, flags);
}
VDK_GUEST_FUNCTION(kDeleteEntry, SoundVoiceDelete);

uint32_t SoundVoiceAlloc(uint32_t size) {
  vdk::guest::Enter<"SoundVoiceAlloc">();
  return framework::kSoundAlloc(size);
}

void SoundVoiceFree(uint32_t block) {
  vdk::guest::Enter<"SoundVoiceFree">();
  framework::kSoundFree(block);
}

uint32_t SoundVoiceCreate(uint32_t format, uint32_t kind) {
  vdk::guest::Enter<"SoundVoiceCreate">();
  const uint32_t block = SoundVoiceAlloc(kSoundVoiceSize);
  if (block == 0) {
    framework::ReportSoundAllocFailure("sound voice", kSoundVoiceSize);
    return 0;
  }
  return SoundVoiceConstruct(vdk::GuestPtr<SoundVoice>(block), format, kind);
}

uint32_t SoundVoiceGetIfValid(vdk::GuestPtr<SoundVoice> voice) {
  vdk::guest::Enter<"SoundVoiceGetIfValid">();
  return SourceOf(voice) != 0 ? voice.address() : 0;
}

bool SoundVoicePlay(vdk::GuestPtr<SoundVoice> voice) {
  vdk::guest::Enter<"SoundVoicePlay">();
  return SourceOf(voice) != 0 && VoicePlay(SourceOf(voice));
}

bool SoundVoiceStop(vdk::GuestPtr<SoundVoice> voice) {
  vdk::guest::Enter<"SoundVoiceStop">();
  return SourceOf(voice) != 0 && VoiceStop(SourceOf(voice));
}

bool SoundVoiceSetPaused(vdk::GuestPtr<SoundVoice> voice, bool paused) {
  vdk::guest::Enter<"SoundVoiceSetPaused">();
  voice->paused = paused ? 1 : 0;
  return VoiceSetPaused(SourceOf(voice), paused);
}

bool SoundVoiceIsPlaying(uint32_t voice) {
  vdk::guest::Enter(kIsPlayingEntry);
  return VoiceHasQueuedBuffers(SourceOf(vdk::GuestPtr<SoundVoice>(voice)));
}
VDK_GUEST_FUNCTION(kIsPlayingEntry, SoundVoiceIsPlaying);

uint8_t SoundVoiceIsPaused(uint32_t voice) {
  vdk::guest::Enter(kIsPausedEntry);
  return At<SoundVoice>(voice).paused;
}
VDK_GUEST_FUNCTION(kIsPausedEntry, SoundVoiceIsPaused);

bool SoundVoiceSetVolumeAndRatio(vdk::GuestPtr<SoundVoice> voice, float volume_db, float ratio) {
  vdk::guest::Enter<"SoundVoiceSetVolumeAndRatio">();
  if (!VoiceSetFrequencyRatio(SourceOf(voice), ratio)) return false;
  return VoiceSetVolumeDb(SourceOf(voice), volume_db);
}

uint32_t SoundVoiceGetSamplesPlayed(vdk::GuestPtr<SoundVoice> voice) {
  vdk::guest::Enter<"SoundVoiceGetSamplesPlayed">();
  return VoiceGetSamplesPlayed(SourceOf(voice));
}

bool SoundVoiceAnswerTrue(vdk::GuestPtr<SoundVoice> /*voice*/) {
  vdk::guest::Enter<"SoundVoiceAnswerTrue">();
  return true;
}

bool SoundVoiceApply3D(vdk::GuestPtr<SoundVoice> voice, float pan, float fader) {
  vdk::guest::Enter<"SoundVoiceApply3D">();
  const vdk::GuestPtr<vdk::audio::X3DEmitterRecord> emitter = EmitterOf(voice);
  const vdk::audio::X3DVectorRecord before = emitter->position;
  // The emitter's channel count is 0 until its matrix was applied once.
  const bool applied = emitter->channel_count != 0;
  Emitter3DSetParameters(emitter, pan, fader);
  // The listener, the output channels and the voice's format stay as they are for the voice's
  // life, so an unchanged position gives the matrix the source voice already has: the
  // calculation and the call are skipped (every update of a mono voice comes here).
  if (applied && std::memcmp(&before, &emitter->position, sizeof before) == 0) return true;
  Emitter3DApply(emitter, SourceOf(voice), voice->channel_count);
  return true;
}

bool SoundVoiceSubmit(vdk::GuestPtr<SoundVoice> voice, uint32_t data, uint32_t bytes, bool loop,
                      uint32_t context) {
  vdk::guest::Enter<"SoundVoiceSubmit">();
  return VoiceSubmitBuffer(SourceOf(voice), data, bytes, loop, context);
}

}  // namespace tavo::sound::backend
