// Speaker level laws from a pan and a front-back fader, copies between separate channel
// buffers and one interleaved buffer, and lookups in two 128-entry curves.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace tavo::sound::backend {

// The five speaker levels a law writes: front left, front right, centre, rear left, rear right.
struct SpeakerLevelOutputs {
  vdk::GuestPtr<vdk::be_f32> front_left, front_right, centre, rear_left, rear_right;
};

// Pan right of the centre lowers the left front, left of it the right front; the rest 0.
void StereoBalanceLevels(uint32_t unused0, uint32_t unused1, float pan,
                         const SpeakerLevelOutputs& out);
// The balance on the fronts and the rears, the fader fading the rears toward its front end and
// the fronts toward its rear end.
void QuadPanLevels(uint32_t unused0, uint32_t unused1, float pan, float fader,
                   const SpeakerLevelOutputs& out);
// The balance with both fronts set to the mean of the two.
void CollapsedBalanceLevels(uint32_t unused0, uint32_t unused1, float pan,
                            const SpeakerLevelOutputs& out);

// buffers: guest array of channel-buffer addresses; frames of channels samples of size bytes.
void InterleaveChannels(uint32_t channels, uint32_t size, uint32_t frames, uint32_t buffers,
                        uint32_t out);
void DeinterleaveChannels(uint32_t channels, uint32_t size, uint32_t frames, uint32_t in,
                          uint32_t buffers);

inline constexpr uint32_t kCurveEntries = 128;
float CurveLookupA(float x);
float CurveLookupB(float x);

// Operations with fixed answers, reached only through operation tables.
uint32_t SoundAnswerOne();
void SoundBackendNoOpB();

}  // namespace tavo::sound::backend
