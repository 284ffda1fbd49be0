// 3D placement of a voice: an emitter on a circle around the one listener, from a pan and a
// front-back fader, and the output matrix the calculation gives it.
#pragma once

#include <cstdint>

#include <vdk/guest/pointer.h>
#include <vdkruntime/audio/x3daudio.h>

#include "image_constants.h"

namespace tavo::sound::backend {

// The pan (0 to 1, centre 0.5) turns the emitter around the listener: pan x kPanAngleScale
// radians. The fader's distance from the centre, times the slope, is the radius.
inline constexpr float kPanAngleScale = 3.14159265f;
// The centre of the pan and the fader: the image's 0.5, read where the image keeps it.
inline constexpr auto kPanCentre = image::kHalf;
inline constexpr float kPanSlope = 2.0f;  // the same value as kMaxFrequencyRatio
// The distance scaler of every emitter (the audio library refuses one that is not positive).
inline constexpr float kEmitterCurveScaler = 1.0f;
// The azimuths of a two-channel emitter's left and right channel (radians, clockwise).
inline constexpr float kStereoEmitterAzimuthLeft = 5.75958653f;    // 330 degrees
inline constexpr float kStereoEmitterAzimuthRight = 0.523598776f;  // 30 degrees

// Zero, then the listener's orientation, the flat distance curve and the distance scaler.
void Emitter3DInit(vdk::GuestPtr<vdk::audio::X3DEmitterRecord> emitter);
void Emitter3DSetParameters(vdk::GuestPtr<vdk::audio::X3DEmitterRecord> emitter, float pan,
                            float fader);
// The matrix for the voice's 1 or 2 channels onto the mastering voice; false when the library
// refuses the matrix.
bool Emitter3DApply(vdk::GuestPtr<vdk::audio::X3DEmitterRecord> emitter, uint32_t voice,
                    uint32_t channels);

}  // namespace tavo::sound::backend
