// 3D audio: the speaker-layout handle and the calculation of a source voice's output matrix from
// a listener and an emitter, on records in guest memory.
//
// Coordinates are left-handed: the listener's right is OrientTop x OrientFront. An emitter (or
// each of its channels) is placed at an azimuth around the listener, measured clockwise from the
// listener's front in its horizontal plane, and spread over the speakers with an equal-power law
// (gains cos and sin of a quarter turn scaled by the position between two speakers):
//   - layouts with speakers behind the listener (back, side or back-centre): between the two
//     neighbouring speakers of the circle (front centre 0, fronts +-30, sides +-90, backs +-110,
//     back centre 180 degrees);
//   - front left and right only: by the lateral position, p = (1 + sin azimuth) / 2, left
//     cos(p pi/2), right sin(p pi/2) (a sound behind mirrors to the front);
//   - one speaker: gain 1.
// An emitter on the listener (distance 0) is spread evenly, 1/sqrt(n) on each of the n speakers,
// unless it has several channels with azimuths, which are then placed at their own azimuths. The
// volume curve (piecewise linear over distance / CurveDistanceScaler; inverse distance beyond the
// scaler when none is given) scales every coefficient. With the LFE redirect flag the LFE speaker
// receives each source channel at the LFE curve's level (the volume curve's when none is given).
// Not modelled: cones, delays, filters and reverb (their results stay 0).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "vdkruntime/audio/voice_mixer.h"

namespace vdk::audio {

// Speaker bits of a channel mask; the matrix's output channels are the mask's set bits, lowest
// first.
inline constexpr uint32_t kSpeakerFrontLeft = 0x1;
inline constexpr uint32_t kSpeakerFrontRight = 0x2;
inline constexpr uint32_t kSpeakerFrontCenter = 0x4;
inline constexpr uint32_t kSpeakerLowFrequency = 0x8;
inline constexpr uint32_t kSpeakerBackLeft = 0x10;
inline constexpr uint32_t kSpeakerBackRight = 0x20;
inline constexpr uint32_t kSpeakerBackCenter = 0x100;
inline constexpr uint32_t kSpeakerSideLeft = 0x200;
inline constexpr uint32_t kSpeakerSideRight = 0x400;
inline constexpr uint32_t kSpeakers51 = 0x3F;  // the console's output: FL FR C LFE BL BR

// Calculation flags.
inline constexpr uint32_t kCalculateMatrix = 0x1;
inline constexpr uint32_t kCalculateDoppler = 0x20;
inline constexpr uint32_t kCalculateRedirectToLfe = 0x20000;

// Limits of what a calculation accepts (counts outside them leave the settings untouched).
inline constexpr uint32_t kMaxSourceChannels = 8;
inline constexpr uint32_t kMaxOutputChannels = 18;  // bits of a channel mask that name speakers
inline constexpr uint32_t kMaxCurvePoints = 64;

struct X3DVectorRecord {
  be_f32 x, y, z;
};
VDK_RECORD_SIZE(X3DVectorRecord, 12);

// The opaque handle (20 bytes): what initialisation learnt, in our own layout.
struct X3DHandleRecord {
  be_u32 speaker_mask;
  be_f32 speed_of_sound;
  be_u32 output_channels;
  be_u32 tag;  // kX3DHandleTag once initialised
  Pad<4> reserved;
};
VDK_RECORD_SIZE(X3DHandleRecord, 20);
inline constexpr uint32_t kX3DHandleTag = 0x58334441;  // "X3DA"

struct X3DCurvePointRecord {
  be_f32 distance;  // normalised: distance / CurveDistanceScaler
  be_f32 level;
};
VDK_RECORD_SIZE(X3DCurvePointRecord, 8);

struct X3DCurveRecord {
  be_ptr<X3DCurvePointRecord> points;
  be_u32 point_count;
};
VDK_RECORD_SIZE(X3DCurveRecord, 8);

struct X3DListenerRecord {
  X3DVectorRecord orient_front;
  X3DVectorRecord orient_top;
  X3DVectorRecord position;
  X3DVectorRecord velocity;
  be_u32 cone;  // not modelled
};
VDK_RECORD_SIZE(X3DListenerRecord, 52);

struct X3DEmitterRecord {
  be_u32 cone;  // not modelled
  X3DVectorRecord orient_front;
  X3DVectorRecord orient_top;
  X3DVectorRecord position;
  X3DVectorRecord velocity;
  be_f32 inner_radius;        // not modelled
  be_f32 inner_radius_angle;  // not modelled
  be_u32 channel_count;
  be_f32 channel_radius;
  be_ptr<be_f32> channel_azimuths;  // channel_count radians, clockwise from the emitter's front
  be_ptr<X3DCurveRecord> volume_curve;
  be_ptr<X3DCurveRecord> lfe_curve;
  be_u32 lpf_direct_curve;  // not modelled
  be_u32 lpf_reverb_curve;  // not modelled
  be_u32 reverb_curve;      // not modelled
  be_f32 curve_distance_scaler;
  be_f32 doppler_scaler;
};
VDK_RECORD_SIZE(X3DEmitterRecord, 100);
VDK_RECORD_OFFSET(X3DEmitterRecord, orient_front, 4);
VDK_RECORD_OFFSET(X3DEmitterRecord, position, 28);
VDK_RECORD_OFFSET(X3DEmitterRecord, channel_count, 60);
VDK_RECORD_OFFSET(X3DEmitterRecord, channel_azimuths, 68);
VDK_RECORD_OFFSET(X3DEmitterRecord, volume_curve, 72);
VDK_RECORD_OFFSET(X3DEmitterRecord, curve_distance_scaler, 92);

struct X3DDspSettingsRecord {
  be_ptr<be_f32> matrix;  // source x output floats, element [output x source count + source]
  be_u32 delay_times;     // not modelled
  be_u32 source_channels;
  be_u32 output_channels;
  be_f32 lpf_direct;
  be_f32 lpf_reverb;
  be_f32 reverb_level;
  be_f32 doppler_factor;
  be_f32 emitter_to_listener_angle;
  be_f32 emitter_to_listener_distance;
  be_f32 emitter_velocity_component;
  be_f32 listener_velocity_component;
};
VDK_RECORD_SIZE(X3DDspSettingsRecord, 48);

// Fills the handle for the speaker mask and the speed of sound (metres per second, > 0). A mask
// without a speaker bit, or a speed that is not positive and finite, is refused (negative result,
// the handle cleared); kResultOk otherwise.
int32_t X3DAudioInitialize(uint32_t speaker_mask, float speed_of_sound,
                           GuestPtr<X3DHandleRecord> handle);

// Computes what the flags ask for into the settings: the matrix (source channels = the emitter's
// channel count, output channels = the handle's) and the Doppler factor, with the distance and
// angle. No result: an uninitialised handle, counts that do not match, a missing matrix or
// azimuth table, or a malformed curve leave the settings as they are (logged once).
void X3DAudioCalculate(GuestPtr<X3DHandleRecord> handle, GuestPtr<X3DListenerRecord> listener,
                       GuestPtr<X3DEmitterRecord> emitter, uint32_t flags,
                       GuestPtr<X3DDspSettingsRecord> settings);

}  // namespace vdk::audio
