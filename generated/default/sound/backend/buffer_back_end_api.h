// The player back end interface and the buffer back end: voices on one wave buffer, their list,
// and the voice values a player sets through the interface's slots.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/method.h>
#include <vdk/guest/pointer.h>

#include "sound/backend/buffer_back_end_records.h"

namespace tavo::sound::backend {

// The interface's slots as players call them (object = the back end; voice = the voice handle
// slot 2 gave). Slot 0 answers whether the voice is in the back end's list; slot 5 sets the
// second callback; slot 11 hands the voice to the output back end's query (the position); slot
// 20 attaches an object and an id.
inline constexpr vdk::guest::Method<0, uint32_t(uint32_t back_end, uint32_t voice)>
    kPlayerBackEndOwnsVoice;
inline constexpr vdk::guest::Method<1, uint32_t(uint32_t back_end, uint32_t flags)>
    kPlayerBackEndDelete;
inline constexpr vdk::guest::Method<2, uint32_t(uint32_t back_end)> kPlayerBackEndCreateVoice;
inline constexpr vdk::guest::Method<3, void(uint32_t back_end, uint32_t voice)>
    kPlayerBackEndReleaseVoice;
inline constexpr vdk::guest::Method<4, uint32_t(uint32_t back_end, uint32_t voice,
                                                uint32_t function, uint32_t argument)>
    kPlayerBackEndSetFinishedCallback;
inline constexpr vdk::guest::Method<5, uint32_t(uint32_t back_end, uint32_t voice,
                                                uint32_t function, uint32_t argument)>
    kPlayerBackEndSetPeriodicCallback;
inline constexpr vdk::guest::Method<6, uint32_t(uint32_t back_end, uint32_t voice)>
    kPlayerBackEndStartVoice;
inline constexpr vdk::guest::Method<7, void(uint32_t back_end, uint32_t voice)>
    kPlayerBackEndStopVoice;
inline constexpr vdk::guest::Method<8, void(uint32_t back_end, uint32_t voice)>
    kPlayerBackEndPauseVoice;
inline constexpr vdk::guest::Method<9, void(uint32_t back_end, uint32_t voice)>
    kPlayerBackEndResumeVoice;
// 1 when the voice is Stopping or Stopped.
inline constexpr vdk::guest::Method<10, uint32_t(uint32_t back_end, uint32_t voice)>
    kPlayerBackEndIsVoiceStopped;
inline constexpr vdk::guest::Method<11, uint32_t(uint32_t back_end, uint32_t voice)>
    kPlayerBackEndGetPosition;
inline constexpr vdk::guest::Method<12, void(uint32_t back_end, float level, uint32_t voice)>
    kPlayerBackEndSetLevel;
inline constexpr vdk::guest::Method<13, float(uint32_t back_end, uint32_t voice)>
    kPlayerBackEndGetLevel;
inline constexpr vdk::guest::Method<14, void(uint32_t back_end, float ratio, uint32_t voice)>
    kPlayerBackEndSetRatio;
inline constexpr vdk::guest::Method<15, float(uint32_t back_end, uint32_t voice)>
    kPlayerBackEndGetRatio;
inline constexpr vdk::guest::Method<16, void(uint32_t back_end, float value, uint32_t voice)>
    kPlayerBackEndSetAuxA;
inline constexpr vdk::guest::Method<17, float(uint32_t back_end, uint32_t voice)>
    kPlayerBackEndGetAuxA;
inline constexpr vdk::guest::Method<18, void(uint32_t back_end, float value, uint32_t voice)>
    kPlayerBackEndSetAuxB;
inline constexpr vdk::guest::Method<19, float(uint32_t back_end, uint32_t voice)>
    kPlayerBackEndGetAuxB;
inline constexpr vdk::guest::Method<20, void(uint32_t back_end, uint32_t object, uint32_t id)>
    kPlayerBackEndAttach;
inline constexpr vdk::guest::Method<21, uint32_t(uint32_t back_end, uint32_t source, uint32_t size)>
    kPlayerBackEndFillData;

// The buffer back end. Builds it in 20 bytes with a wave buffer of the size, format description
// and loop byte (no buffer when kSoundAlloc fails); returns it.
inline constexpr vdk::guest::Entry<0x82162978, uint32_t(uint32_t back_end, uint32_t size,
                                                        uint32_t format_desc, uint8_t loop)>
    kSoundBufferBackEndConstruct;
inline constexpr vdk::guest::Entry<0x82162540, void(uint32_t back_end)> kSoundBufferBackEndDestruct;
inline constexpr vdk::guest::Entry<0x821628B0, uint32_t(uint32_t back_end, uint32_t flags)>
    kSoundBufferBackEndDelete;
// Copies at most the block's size; 1 on success, 0 without a data block.
inline constexpr vdk::guest::Entry<0x82162700,
                                   uint32_t(uint32_t back_end, uint32_t source, uint32_t size)>
    kSoundBufferBackEndFillData;
inline constexpr vdk::guest::Entry<0x82162788, uint32_t(uint32_t back_end)>
    kSoundBufferBackEndCreateVoice;
inline constexpr vdk::guest::Entry<0x82162060, void(uint32_t back_end, uint32_t voice)>
    kSoundBufferBackEndReleaseVoice;
inline constexpr vdk::guest::Entry<0x82161FF0, uint32_t(uint32_t back_end, uint32_t voice)>
    kSoundBufferBackEndOwnsVoice;
inline constexpr vdk::guest::Entry<0x82162050,
                                   void(uint32_t back_end, uint32_t object, uint32_t id)>
    kSoundBufferBackEndAttach;
inline constexpr vdk::guest::Entry<0x821620D0, uint32_t(uint32_t back_end, uint32_t voice)>
    kSoundBufferBackEndStartVoice;
inline constexpr vdk::guest::Entry<0x821621F8, void(uint32_t back_end, uint32_t voice)>
    kSoundBufferBackEndStopVoice;
inline constexpr vdk::guest::Entry<0x82162138, uint32_t(uint32_t back_end, uint32_t voice,
                                                        uint32_t function, uint32_t argument)>
    kSoundBufferBackEndSetVoiceCallback;
inline constexpr vdk::guest::Entry<0x82162198, uint32_t(uint32_t back_end, uint32_t voice,
                                                        uint32_t function, uint32_t argument)>
    kSoundBufferBackEndSetVoiceCallbackB;
inline constexpr vdk::guest::Entry<0x82162200, void(uint32_t back_end, uint32_t voice)>
    kSoundBufferBackEndPauseVoice;
inline constexpr vdk::guest::Entry<0x82162208, void(uint32_t back_end, uint32_t voice)>
    kSoundBufferBackEndResumeVoice;
inline constexpr vdk::guest::Entry<0x82162210, uint32_t(uint32_t back_end, uint32_t voice)>
    kSoundBufferBackEndVoiceStopped;
// The samples the voice has played, as its wave playback counts them.
inline constexpr vdk::guest::Entry<0x82162238, uint32_t(uint32_t back_end, uint32_t voice)>
    kSoundBufferBackEndQueryVoice;
inline constexpr vdk::guest::Entry<0x82162240, void(uint32_t back_end, float level, uint32_t voice)>
    kSoundBufferBackEndSetVoiceLevel;
inline constexpr vdk::guest::Entry<0x82162270, float(uint32_t back_end, uint32_t voice)>
    kSoundBufferBackEndGetVoiceLevel;
inline constexpr vdk::guest::Entry<0x82162278, void(uint32_t back_end, float ratio, uint32_t voice)>
    kSoundBufferBackEndSetVoiceRatio;
inline constexpr vdk::guest::Entry<0x82162280, float(uint32_t back_end, uint32_t voice)>
    kSoundBufferBackEndGetVoiceRatio;
inline constexpr vdk::guest::Entry<0x82162288, void(uint32_t back_end, float value, uint32_t voice)>
    kSoundBufferBackEndSetVoiceAuxA;
inline constexpr vdk::guest::Entry<0x82162290, float(uint32_t back_end, uint32_t voice)>
    kSoundBufferBackEndGetVoiceAuxA;
inline constexpr vdk::guest::Entry<0x82162298, void(uint32_t back_end, float value, uint32_t voice)>
    kSoundBufferBackEndSetVoiceAuxB;
inline constexpr vdk::guest::Entry<0x821622A0, float(uint32_t back_end, uint32_t voice)>
    kSoundBufferBackEndGetVoiceAuxB;
// Called directly by the wave loading: the buffer's loop bit, start mode and flag byte.
inline constexpr vdk::guest::Entry<0x821622A8, void(uint32_t back_end, uint8_t loop)>
    kSoundBufferBackEndSetLoop;
inline constexpr vdk::guest::Entry<0x821622C8, void(uint32_t back_end, uint32_t start_mode)>
    kSoundBufferBackEndSetStartMode;
inline constexpr vdk::guest::Entry<0x821622D8, void(uint32_t back_end, uint8_t flag)>
    kSoundBufferBackEndSetBufferFlag;
// The voice's frozen byte (a voice of 0 is ignored).
inline constexpr vdk::guest::Entry<0x821622E8,
                                   void(uint32_t back_end, uint32_t voice, uint8_t frozen)>
    kSoundBufferBackEndSetVoiceFrozen;

// The voice lock of every back end.
// also: AudioEngineLockEnter
inline constexpr vdk::guest::Entry<0x82161760, void()> kSoundBackEndVoiceLockEnter;
// also: AudioEngineLockLeave
inline constexpr vdk::guest::Entry<0x82161770, void()> kSoundBackEndVoiceLockLeave;

// The interface's own members.
inline constexpr vdk::guest::Entry<0x82161750, void(uint32_t back_end)>
    kSoundPlayerBackEndDestructStep;
inline constexpr vdk::guest::Entry<0x82162528, void(uint32_t back_end)>
    kSoundPlayerBackEndDestructStepB;
inline constexpr vdk::guest::Entry<0x82161700, uint32_t(uint32_t back_end, uint32_t flags)>
    kSoundPlayerBackEndDelete;
inline constexpr vdk::guest::Entry<0x82162910, uint32_t(uint32_t back_end, uint32_t flags)>
    kSoundPlayerBackEndDeleteB;
inline constexpr vdk::guest::Entry<0x82161780, uint32_t(uint32_t size)> kSoundBackEndAlloc;
inline constexpr vdk::guest::Entry<0x821616F8, void(uint32_t block)> kSoundBackEndFree;
inline constexpr vdk::guest::Entry<0x82161788, void(uint32_t block)> kSoundBackEndFreeB;
inline constexpr vdk::guest::Entry<0x82162958, void()> kSoundBackEndNoOp;
// The constructor's unwind step: the partly built object gets the interface table back.
inline constexpr vdk::guest::Entry<0x821629FC, void(uint32_t back_end)>
    kSoundBufferBackEndConstructUnwind;

}  // namespace tavo::sound::backend
