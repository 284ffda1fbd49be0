// The SoundPlayerBackEnd interface as players call it: a voice handle passed after the back end;
// float values first, then the voice.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/method.h>

namespace tavo::sound::backend {

// Binds the calls made on a player back end. The entries of type Method name a slot number in the
// object's method table, so one binding serves whichever back end is passed first: slot 12, for
// instance, is the word 48 bytes into the table of 4-byte entries. The voice created through slot
// 2 is the handle the other slot calls take.
inline constexpr vdk::guest::Method<2, uint32_t(uint32_t back_end)> kPlayerBackEndCreateVoice;
inline constexpr vdk::guest::Method<3, void(uint32_t back_end, uint32_t voice)>
    kPlayerBackEndReleaseVoice;
// Slots 4 and 5 share one signature, so only the slot number tells them apart and the compiler
// can't notice a mix-up. Function and context are 32-bit guest words, not host pointers.
inline constexpr vdk::guest::Method<4, uint32_t(uint32_t back_end, uint32_t voice,
                                                uint32_t function, uint32_t context)>
    kPlayerBackEndSetFinishedCallback;
inline constexpr vdk::guest::Method<5, uint32_t(uint32_t back_end, uint32_t voice,
                                                uint32_t function, uint32_t context)>
    kPlayerBackEndSetPeriodicCallback;
inline constexpr vdk::guest::Method<6, uint32_t(uint32_t back_end, uint32_t voice)>
    kPlayerBackEndStartVoice;
inline constexpr vdk::guest::Method<7, void(uint32_t back_end, uint32_t voice)>
    kPlayerBackEndStopVoice;
inline constexpr vdk::guest::Method<8, void(uint32_t back_end, uint32_t voice)>
    kPlayerBackEndPauseVoice;
inline constexpr vdk::guest::Method<9, void(uint32_t back_end, uint32_t voice)>
    kPlayerBackEndResumeVoice;
inline constexpr vdk::guest::Method<10, uint32_t(uint32_t back_end, uint32_t voice)>
    kPlayerBackEndIsVoiceStopped;
inline constexpr vdk::guest::Method<11, uint32_t(uint32_t back_end, uint32_t voice)>
    kPlayerBackEndGetPosition;
// In the four float setters the value stands between back end and voice; arguments in the order of
// the slots above would not match.
inline constexpr vdk::guest::Method<12, void(uint32_t back_end, float value, uint32_t voice)>
    kPlayerBackEndSetLevel;
inline constexpr vdk::guest::Method<14, void(uint32_t back_end, float value, uint32_t voice)>
    kPlayerBackEndSetRatio;
inline constexpr vdk::guest::Method<16, void(uint32_t back_end, float value, uint32_t voice)>
    kPlayerBackEndSetAuxA;
inline constexpr vdk::guest::Method<18, void(uint32_t back_end, float value, uint32_t voice)>
    kPlayerBackEndSetAuxB;

// Direct setters of the buffer back end's wave buffer, and of a voice's stop-mark byte.
inline constexpr vdk::guest::Entry<0x821622A8, void(uint32_t back_end, uint8_t loop)>
    kSoundBufferBackEndSetLoop;
// Bound to a fixed address, so the object's table plays no part in choosing the code that runs.
inline constexpr vdk::guest::Entry<0x821622C8, void(uint32_t back_end, uint32_t mode)>
    kSoundBufferBackEndSetStartMode;
inline constexpr vdk::guest::Entry<0x821622D8, void(uint32_t back_end, uint8_t flag)>
    kSoundBufferBackEndSetBufferFlag;
inline constexpr vdk::guest::Entry<0x821622E8,
                                   void(uint32_t back_end, uint32_t voice, uint8_t frozen)>
    kSoundBufferBackEndSetFrozen;

}  // namespace tavo::sound::backend
