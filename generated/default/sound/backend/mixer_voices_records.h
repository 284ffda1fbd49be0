// Mixer voices: one sounding of a wave buffer, handed between the game side and the mixer thread
// through one state word. Guest records, the voice list and its lock.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"

namespace tavo::sound::backend {

// The voice states, one bit each. The game side reads them from the image's words
// (image_words_records.h); the mixer compares with these numbers directly.
enum VoiceState : uint32_t {
  kVoiceStarting = 1,   // start (or restart after a pause) requested
  kVoicePlaying = 2,    // sounding
  kVoicePausing = 4,    // pause requested while playing
  kVoicePaused = 8,     // paused
  kVoiceStopping = 16,  // stop requested while sounding
  kVoiceStopped = 32,   // silent; the state of a new voice
};

// A function and its argument, from the C runtime's operator new (12 bytes).
struct SoundVoiceCallback {
  vdk::be_u32 reserved;  // 0
  vdk::be_u32 function;  // guest code address
  vdk::be_u32 argument;  // its only argument
};
VDK_RECORD_SIZE(SoundVoiceCallback, 12);
VDK_RECORD_OFFSET(SoundVoiceCallback, function, 4);
VDK_RECORD_OFFSET(SoundVoiceCallback, argument, 8);

// The base voice (48 bytes, method table 0x8200C380).
struct SoundMixerVoice {
  vdk::be_u32 table;
  vdk::be_u32 state;          // VoiceState, changed only by compare-and-exchange
  vdk::be_u32 hardware_word;  // 0 at construction; cleared once a release was carried out
  vdk::be_u8 paused;          // 1 after a pause request, 0 after a resume request
  vdk::be_u8 released;        // the owner gave the voice up: a Stopped voice is deleted
  vdk::Pad<2> unused_14;
  vdk::be_f32 level;              // decibels, clamped by the level setter
  vdk::be_f32 ratio;              // frequency ratio
  vdk::be_u32 buffer;             // the SoundWaveBuffer played; one reference held on it
  vdk::be_u32 finished_callback;  // SoundVoiceCallback run when the voice ends, or 0
  vdk::be_u32 second_callback;    // SoundVoiceCallback run on each update, or 0
  vdk::be_u8 frozen;              // while set, stop and pause requests are ignored
  vdk::Pad<3> unused_37;
  vdk::be_u32 next;        // next voice of the mixer's list (newest first)
  vdk::be_u32 batch_next;  // the mixer's link while it runs a pass
};
VDK_RECORD_SIZE(SoundMixerVoice, 48);
VDK_RECORD_OFFSET(SoundMixerVoice, state, 4);
VDK_RECORD_OFFSET(SoundMixerVoice, hardware_word, 8);
VDK_RECORD_OFFSET(SoundMixerVoice, paused, 12);
VDK_RECORD_OFFSET(SoundMixerVoice, released, 13);
VDK_RECORD_OFFSET(SoundMixerVoice, level, 16);
VDK_RECORD_OFFSET(SoundMixerVoice, ratio, 20);
VDK_RECORD_OFFSET(SoundMixerVoice, buffer, 24);
VDK_RECORD_OFFSET(SoundMixerVoice, finished_callback, 28);
VDK_RECORD_OFFSET(SoundMixerVoice, second_callback, 32);
VDK_RECORD_OFFSET(SoundMixerVoice, frozen, 36);
VDK_RECORD_OFFSET(SoundMixerVoice, next, 40);
VDK_RECORD_OFFSET(SoundMixerVoice, batch_next, 44);

// The voice a buffer back end creates (72 bytes, method table 0x8200C398); it plays its wave
// buffer through a SoundVoice.
struct SoundSourceVoice {
  SoundMixerVoice mixer;
  vdk::be_u32 back_end_next;  // links of the owning back end's voice list
  vdk::be_u32 back_end_prev;
  vdk::be_f32 aux_a;        // first 3D parameter (pan)
  vdk::be_f32 aux_b;        // second 3D parameter (fader)
  vdk::be_u32 sound_voice;  // the SoundVoice in use, 0 when none
  vdk::be_u8 not_pausable;  // copied from the buffer's flag byte: pause keeps the position
  vdk::Pad<3> unused_69;
};
VDK_RECORD_SIZE(SoundSourceVoice, 72);
VDK_RECORD_OFFSET(SoundSourceVoice, back_end_next, 48);
VDK_RECORD_OFFSET(SoundSourceVoice, back_end_prev, 52);
VDK_RECORD_OFFSET(SoundSourceVoice, aux_a, 56);
VDK_RECORD_OFFSET(SoundSourceVoice, aux_b, 60);
VDK_RECORD_OFFSET(SoundSourceVoice, sound_voice, 64);
VDK_RECORD_OFFSET(SoundSourceVoice, not_pausable, 68);

// Method tables of the image: the base voice's and the source voice's (slot 0 deleting
// destructor, 1 dispose, 2 start, 3 update, 4 release), and a one-slot table stored by a
// destructor step.
inline constexpr uint32_t kSoundMixerVoiceTable = 0x8200C380;
inline constexpr uint32_t kSoundOneSlotTable = 0x8200C394;
inline constexpr uint32_t kSoundSourceVoiceTable = 0x8200C398;
inline constexpr uint32_t kSoundVoiceTableSlots = 5;

// The list of every voice (head word, links +40, newest first) and the critical section that
// guards it and its links.
inline constexpr vdk::GuestPtr<vdk::be_u32> kSoundMixerVoiceList{0x8288B22C};
inline constexpr uint32_t kSoundMixerVoiceListLock = 0x8288B20C;
inline constexpr uint32_t kSoundMixerVoiceListLockSize = 28;
// Whether the lock is initialised: 0 not yet, 1 while one thread initialises it, 2 done.
inline constexpr vdk::GuestPtr<vdk::be_u8> kSoundMixerVoiceListLockState{
    placed::kSoundMixerGlobalsRest.first};
static_assert(placed::kSoundMixerGlobalsRest.Holds(kSoundMixerVoiceListLockState.address(), 1));

}  // namespace tavo::sound::backend
