// 3D placement of a voice: the emitter's defaults, its position on a circle around the listener
// from a pan and a fader, and the output matrix the calculation gives the voice.
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdkruntime/crt/math.h>

#include "sound/backend/audio_engine_records.h"
#include "sound/backend/emitter_3d_api.h"
#include "sound/backend/voice_operations_records.h"
#include "sound/backend/wave_formats_records.h"
#include "sound/framework/memory/sound_memory_api.h"

namespace tavo::sound::backend {
namespace {

using vdk::audio::X3DEmitterRecord;
using vdk::audio::X3DVectorRecord;

// The word of an image float, moved as it is.
uint32_t WordOf(vdk::GuestPtr<vdk::be_f32> constant) {
  return vdk::guest::At<vdk::be_u32>(constant.address());
}

// A float field given the word of another float (NaN payloads kept).
void SetWord(vdk::be_f32& field, uint32_t word) {
  vdk::guest::At<vdk::be_u32>(vdk::guest::AddressOf(&field)) = word;
}

void SetVector(X3DVectorRecord& vector, uint32_t x, uint32_t y, uint32_t z) {
  SetWord(vector.x, x);
  SetWord(vector.y, y);
  SetWord(vector.z, z);
}

constexpr uint32_t kCalculateFlags = vdk::audio::kCalculateMatrix | vdk::audio::kCalculateDoppler |
                                     vdk::audio::kCalculateRedirectToLfe;
// Pins the union of the three flags, 0x1, 0x20 and 0x20000, so a changed library constant stops
// the build.
static_assert(kCalculateFlags == 0x20021);

}  // namespace

void Emitter3DInit(vdk::GuestPtr<X3DEmitterRecord> emitter) {
  vdk::guest::Enter<"Emitter3DInit">();
  // Must come first: it leaves every field not set below at zero, the azimuth pointer included,
  // which stays null until a two-channel apply fills it.
  framework::SoundMemSet(emitter.address(), 0, sizeof(X3DEmitterRecord));
  const uint32_t zero = WordOf(kAudio3DZero);
  // Front lies along the y axis and top along z, so the two are perpendicular, as X3DAudio
  // requires, and the x-y plane in which the emitter is placed is the horizontal one.
  SetVector(emitter->orient_front, zero, WordOf(kAudio3DOne), zero);
  SetVector(emitter->orient_top, zero, zero, WordOf(kAudio3DUp));
  emitter->volume_curve = kFlatDistanceCurve;
  emitter->curve_distance_scaler = kEmitterCurveScaler;
}

void Emitter3DSetParameters(vdk::GuestPtr<X3DEmitterRecord> emitter, float pan, float fader) {
  vdk::guest::Enter<"Emitter3DSetParameters">();
  // With pan 0 and fader 1 the angle is 0, the cosine 1 and the radius 2 x 0.5 = 1, so the emitter
  // lands at x = -1, y = 0. Pan 1 gives x = 1, and pan 0.5 gives x near 0, y = 1. At fader 0.5 the
  // radius is 0 and the pan has no effect.
  const float angle = static_cast<float>(static_cast<double>(pan) * kPanAngleScale);
  const float c = static_cast<float>(vdk::crt::Cos(angle));
  float s = static_cast<float>(vdk::crt::Sin(angle));
  const float centre = *kPanCentre;
  float d;
  if (fader < centre) {
    d = static_cast<float>(static_cast<double>(centre) - fader);
    // Flipping only the sine mirrors the point in y while the distance stays positive, so left and
    // right keep their sides when the fader crosses the centre.
    s = -s;
  } else {
    d = static_cast<float>(static_cast<double>(fader) - centre);
  }
  const float r = static_cast<float>(static_cast<double>(kPanSlope) * d);
  emitter->position.x = static_cast<float>(-(static_cast<double>(c) * r));
  emitter->position.y = static_cast<float>(static_cast<double>(s) * r);
  SetWord(emitter->position.z, WordOf(kAudio3DZero));
}

bool Emitter3DApply(vdk::GuestPtr<X3DEmitterRecord> emitter, uint32_t voice, uint32_t channels) {
  vdk::guest::Enter<"Emitter3DApply">();
  // The shared matrix holds two source channels' coefficients: more would overrun it.
  if (voice == 0 || channels == 0 || channels > 2) return false;
  const uint32_t outputs = *kOutputChannelCount;
  vdk::guest::StackLocal<vdk::audio::X3DDspSettingsRecord> dsp;
  dsp->source_channels = channels;
  dsp->output_channels = outputs;
  dsp->matrix = vdk::GuestPtr<vdk::be_f32>(*kAudio3DMatrix);
  // Has to equal the source channel count in the settings, as the calculation requires of its
  // emitter.
  emitter->channel_count = channels;
  if (channels == 2) {
    // The emitter keeps only a pointer to its azimuths, so they sit in the back end's static data
    // and not in this frame. One channel needs none.
    BackendGuestData& data = *kBackendGuestData;
    data.stereo_emitter_azimuths[0] = kStereoEmitterAzimuthLeft;
    data.stereo_emitter_azimuths[1] = kStereoEmitterAzimuthRight;
    emitter->channel_azimuths = vdk::GuestPtr<vdk::be_f32>(
        kBackendGuestData.address() + offsetof(BackendGuestData, stereo_emitter_azimuths));
  }
  // Writes its coefficients through the settings into the one matrix that all voices share. The
  // next call must hand them to the voice before another apply overwrites them.
  vdk::audio::X3DAudioCalculate(kAudio3DHandle, kAudio3DListener, emitter, kCalculateFlags,
                                dsp.ptr());
  return kVoiceSetOutputMatrix(voice, *kMasteringVoiceFor3D, channels, outputs, *kAudio3DMatrix,
                               0) >= 0;
}

}  // namespace tavo::sound::backend
