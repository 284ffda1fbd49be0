// Mixer voices: construction on a wave buffer, the game side's state requests, the voice's
// fields and callback records, and the slots the mixer thread calls.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/method.h>
#include <vdk/guest/pointer.h>
#include <vdk/guest/registry.h>

#include "sound/backend/mixer_voices_records.h"

namespace tavo::sound::backend {

// ---- construction and destruction ------------------------------------------------------------
// Builds a base voice on the buffer: Stopped, level and ratio 1.0, one reference on the buffer,
// pushed on the voice list under its lock. Returns the memory.
// also: WavePlaybackConstruct
inline constexpr vdk::guest::Entry<0x821619F0, uint32_t(uint32_t memory, uint32_t buffer)>
    kSoundMixerVoiceConstruct;
// Builds a source voice (72 bytes): the base voice, then no back-end links, aux A the centre
// value, aux B 1.0, no sound voice, the not-pausable byte from the buffer's flag byte.
inline constexpr vdk::guest::Entry<0x82162480, uint32_t(uint32_t memory, uint32_t buffer)>
    kSoundSourceVoiceConstruct;
// Drops the buffer reference (the buffer is torn down when its count falls below 0) and frees
// both callback records. Does not unlink the voice.
// also: WavePlaybackDestruct
inline constexpr vdk::guest::Entry<0x821623D8, void(uint32_t voice)> kSoundMixerVoiceDestruct;
// The source voice's destructor step: its table, the sound voice released through slot 4 when
// it still holds one, then the base destructor.
// also: WavePlaybackDerivedDestruct
inline constexpr vdk::guest::Entry<0x82162518, void(uint32_t voice)> kSoundSourceVoiceDestruct;
// Destructs the source voice; bit 0 of the flags frees it with operator delete. Returns it.
// also: WavePlaybackDerivedDeletingDestruct
inline constexpr vdk::guest::Entry<0x82162800, uint32_t(uint32_t voice, uint32_t flags)>
    kSoundSourceVoiceDelete;
// Only frees (bit 0 of the flags, operator delete): for classes whose destructor does nothing.
// also: PlainDeletingDestruct
inline constexpr vdk::guest::Entry<0x82161AC0, uint32_t(uint32_t object, uint32_t flags)>
    kSoundPlainDeletingDestruct;
// Stores the one-slot table 0x8200C394 in the object.
inline constexpr vdk::guest::Entry<0x82161FE0, void(uint32_t object)> kSoundOneSlotDestructStep;

// ---- the game side's state requests ------------------------------------------------------------
// Stopped to Starting; 1 when the exchange happened, else 0.
inline constexpr vdk::guest::Entry<0x82161C08, uint32_t(uint32_t voice)> kSoundMixerVoiceStart;
// Playing or Pausing to Stopping; Starting or Paused to Stopped with the finished callback run
// here. Ignored while frozen.
inline constexpr vdk::guest::Entry<0x82161C70, void(uint32_t voice)> kSoundMixerVoiceStop;
// Paused byte 1; unless not pausable, Playing to Pausing or Starting to Paused. Ignored while
// frozen.
inline constexpr vdk::guest::Entry<0x82161E70, void(uint32_t voice)> kSoundMixerVoicePause;
// Paused byte 0; unless not pausable, Paused to Starting or Pausing to Playing.
inline constexpr vdk::guest::Entry<0x82161F20, void(uint32_t voice)> kSoundMixerVoiceResume;
// One compare-and-exchange of the state: 1 when it held expected and now holds desired, else 0.
// also: WavePlaybackCompareExchangeState
inline constexpr vdk::guest::Entry<0x82161B00,
                                   uint32_t(uint32_t voice, uint32_t expected, uint32_t desired)>
    kSoundMixerVoiceExchangeState;
// 1 when the state has the bit of Stopping or of Stopped, else 0.
// also: WavePlaybackIsInactive
inline constexpr vdk::guest::Entry<0x82161DF8, uint32_t(uint32_t voice)> kSoundMixerVoiceIsStopped;

// ---- fields ------------------------------------------------------------------------------------
inline constexpr vdk::guest::Entry<0x82161B58, void(uint32_t voice)> kSoundMixerVoiceMarkReleased;
inline constexpr vdk::guest::Entry<0x82161E68, void(uint32_t voice, uint32_t frozen)>
    kSoundMixerVoiceSetFrozen;
// The level in decibels, clamped to the image's bounds (0x8200A43C below, 0.0 above).
// also: WavePlaybackSetVolume
inline constexpr vdk::guest::Entry<0x82161E20, void(uint32_t voice, float level)>
    kSoundMixerVoiceSetLevel;
// also: WavePlaybackGetVolume
inline constexpr vdk::guest::Entry<0x82161E50, float(uint32_t voice)> kSoundMixerVoiceGetLevel;
inline constexpr vdk::guest::Entry<0x82161E58, void(uint32_t voice, float ratio)>
    kSoundMixerVoiceSetRatio;
inline constexpr vdk::guest::Entry<0x82161E60, float(uint32_t voice)> kSoundMixerVoiceGetRatio;
// also: WavePlaybackSetFirst3D
inline constexpr vdk::guest::Entry<0x82161FC0, void(uint32_t voice, float value)>
    kSoundSourceVoiceSetAuxA;
inline constexpr vdk::guest::Entry<0x82161FC8, float(uint32_t voice)> kSoundSourceVoiceGetAuxA;
// also: WavePlaybackSetSecond3D
inline constexpr vdk::guest::Entry<0x82161FD0, void(uint32_t voice, float value)>
    kSoundSourceVoiceSetAuxB;
// also: WavePlaybackGetSecond3D
inline constexpr vdk::guest::Entry<0x82161FD8, float(uint32_t voice)> kSoundSourceVoiceGetAuxB;

// The not-pausable byte (+68), the pause sync of the playback: while set, pausing keeps the
// voice's position.
void WavePlaybackSetPauseSync(uint32_t voice, uint32_t value);
uint32_t WavePlaybackGetPauseSync(uint32_t voice);

// ---- callback records --------------------------------------------------------------------------
inline constexpr vdk::guest::Entry<0x821619C0,
                                   void(uint32_t record, uint32_t function, uint32_t argument)>
    kSoundVoiceCallbackInit;
// Calls the record's function with its argument; the function's result.
inline constexpr vdk::guest::Entry<0x821619E0, uint32_t(uint32_t record)> kSoundVoiceCallbackInvoke;
inline constexpr vdk::guest::Entry<0x821619D8, void(uint32_t record)> kSoundVoiceCallbackNoOp;
// A new record (function, argument) at +28; the record it replaces is freed (0 when the
// allocation fails).
// also: WavePlaybackSetEndNotify
inline constexpr vdk::guest::Entry<0x82161B68,
                                   void(uint32_t voice, uint32_t function, uint32_t argument)>
    kSoundMixerVoiceSetFinishedCallback;
// The same for +32.
// also: WavePlaybackSetNotification
inline constexpr vdk::guest::Entry<0x82161BB8,
                                   void(uint32_t voice, uint32_t function, uint32_t argument)>
    kSoundMixerVoiceSetSecondCallback;

// ---- the slots the mixer thread calls ----------------------------------------------------------
// The source voice's table binds 1 to 4 by slot.
inline constexpr vdk::guest::ImageTable kSourceVoiceSlots{kSoundSourceVoiceTable, 4,
                                                          kSoundVoiceTableSlots};
inline constexpr vdk::guest::Method<0, uint32_t(uint32_t voice, uint32_t flags)> kVoiceDeleteSlot;
// The mixer's last call on a voice it took off the list.
inline constexpr vdk::guest::Method<1, void(uint32_t voice)> kVoiceDisposeSlot;
// Starts the hardware voice: 0 in the low byte for failure.
inline constexpr vdk::guest::Method<2, uint32_t(uint32_t voice)> kVoiceStartSlot;
// Updates the hardware voice (force 0 from the mixer): 0 in the low byte once the sound ended.
inline constexpr vdk::guest::Method<3, uint32_t(uint32_t voice, uint32_t force)> kVoiceUpdateSlot;
// Releases (stops and deletes) the hardware voice.
inline constexpr vdk::guest::Method<4, void(uint32_t voice)> kVoiceReleaseSlot;

// ---- host helpers ------------------------------------------------------------------------------
// The state word, atomically: a compare-and-exchange answering the value found, a load, and an
// unconditional store.
uint32_t VoiceStateCompareExchange(vdk::GuestPtr<SoundMixerVoice> voice, uint32_t expected,
                                   uint32_t desired);
uint32_t VoiceStateLoad(vdk::GuestPtr<SoundMixerVoice> voice);
void VoiceStateStore(vdk::GuestPtr<SoundMixerVoice> voice, uint32_t state);
// The byte flags the game thread sets while the mixer thread reads them (the paused, released and
// not-pausable bytes): each a single-byte atomic load or store.
uint8_t VoiceFlagLoad(const vdk::be_u8& flag);
void VoiceFlagStore(vdk::be_u8& flag, uint8_t value);
// Initialises the voice list's lock the first time it is needed (by the mixer thread's start or
// by a voice built before it) and never again, so that a second start does not reset a lock
// another thread may hold. Threads that meet the first initialisation wait for it to end.
void EnsureVoiceListLock();
// Runs the function of the callback record a voice's record word (+28 or +32) holds with its
// argument, when the word is not 0; its result, else 0. The record is read under the voice list's
// lock, under which the callback setters replace and free records, so that the mixer thread never
// reads a record the game thread has freed; the function runs after the lock is left.
uint32_t InvokeVoiceCallbackIfSet(const vdk::be_u32& slot);
// The source voice's dispose slot: the deleting destructor with flags 1.
void SoundSourceVoiceDispose(uint32_t voice);
// When the object is not 0, its slot 0 with flags 1.
void DeleteIfPresent(uint32_t object);
// The playbacks' default level and ratio (the image's 1.0).
float WavePlaybackDefaultLevel();

}  // namespace tavo::sound::backend
