// Speaker level laws from a pan and a front-back fader, copies between separate channel buffers
// and one interleaved buffer, the two curve lookups and the operations with fixed answers.
#include <array>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "sound/backend/audio_engine_records.h"
#include "sound/backend/emitter_3d_api.h"
#include "sound/backend/speaker_levels_api.h"
#include "sound/framework/memory/sound_memory_api.h"

namespace tavo::sound::backend {
namespace {

using vdk::guest::At;

// The curves: entry i of a 128-entry curve is reached from x = i / 127.
constexpr float kCurveScaleA = 127.0f;
constexpr float kCurveScaleB = 127.0f;
constexpr uint32_t kCurveIndexMask = 0x3FFFFFFF;

// A: a straight line from 0 to 1; B: its square (slow start, fast end).
constexpr std::array<float, kCurveEntries> MakeCurve(bool squared) {
  std::array<float, kCurveEntries> curve{};
  for (uint32_t i = 0; i < kCurveEntries; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(kCurveEntries - 1);
    curve[i] = squared ? t * t : t;
  }
  return curve;
}
constexpr std::array<float, kCurveEntries> kCurveTableA = MakeCurve(false);
constexpr std::array<float, kCurveEntries> kCurveTableB = MakeCurve(true);

// The entry at the low 30 bits of the index; the tables are 128 entries, and no index the
// lookups reach lies beyond them (a wider one takes the last entry).
float CurveEntry(const std::array<float, kCurveEntries>& curve, uint64_t index) {
  const uint64_t masked = index & kCurveIndexMask;
  return curve[masked < kCurveEntries ? masked : kCurveEntries - 1];
}

// The word of another float (an image constant or a level), moved as it is.
void StoreWord(vdk::GuestPtr<vdk::be_f32> field, vdk::GuestPtr<vdk::be_f32> source) {
  At<vdk::be_u32>(field.address()) = At<vdk::be_u32>(source.address());
}

// Frame by frame, channel by channel: size bytes between the interleaved cursor and the channel
// buffer's frame, toward the cursor when interleaving.
// A walk whose interleaved range is larger than the 4 GiB address space (it would wrap and
// rewrite guest memory over and over) or that copies no bytes does nothing.
void WalkInterleaved(uint32_t channels, uint32_t size, uint32_t frames, uint32_t interleaved,
                     uint32_t buffers, bool interleave) {
  constexpr uint64_t kAddressSpace = uint64_t{1} << 32;
  if (channels == 0 || size == 0 || frames == 0) return;
  const uint64_t frame_bytes = uint64_t{channels} * size;
  if (frame_bytes > kAddressSpace || frames > kAddressSpace / frame_bytes) return;
  uint32_t cursor = interleaved;
  for (uint32_t f = 0; f < frames; ++f) {
    for (uint32_t k = 0; k < channels; ++k) {
      const uint32_t sample = At<vdk::be_u32>(buffers + 4 * k) + f * size;
      if (interleave)
        framework::kSoundMemCopy(cursor, sample, size);
      else
        framework::kSoundMemCopy(sample, cursor, size);
      cursor += size;
    }
  }
}

}  // namespace

void StereoBalanceLevels(uint32_t /*unused0*/, uint32_t /*unused1*/, float pan,
                         const SpeakerLevelOutputs& out) {
  vdk::guest::Enter<"StereoBalanceLevels">();
  StoreWord(out.centre, kAudio3DZero);
  StoreWord(out.rear_left, kAudio3DZero);
  StoreWord(out.rear_right, kAudio3DZero);
  const float one = *kAudio3DOne;
  if (pan > *kPanCentre) {
    *out.front_left = kPanSlope * (one - pan);
    StoreWord(out.front_right, kAudio3DOne);
  } else {
    StoreWord(out.front_left, kAudio3DOne);
    *out.front_right = pan * kPanSlope;
  }
}

void QuadPanLevels(uint32_t unused0, uint32_t unused1, float pan, float fader,
                   const SpeakerLevelOutputs& out) {
  vdk::guest::Enter<"QuadPanLevels">();
  StereoBalanceLevels(unused0, unused1, pan, out);
  StoreWord(out.rear_left, out.front_left);
  StoreWord(out.rear_right, out.front_right);
  const float k = (*kAudio3DOne - fader) * kPanSlope;
  if (fader > *kPanCentre) {
    *out.rear_left = *out.rear_left * k;
    *out.rear_right = *out.rear_right * k;
  } else {
    *out.front_left = (*out.front_left * fader) * kPanSlope;
    *out.front_right = (*out.front_right * fader) * kPanSlope;
  }
}

void CollapsedBalanceLevels(uint32_t unused0, uint32_t unused1, float pan,
                            const SpeakerLevelOutputs& out) {
  vdk::guest::Enter<"CollapsedBalanceLevels">();
  StereoBalanceLevels(unused0, unused1, pan, out);
  const float m = (*out.front_left + *out.front_right) * *kPanCentre;
  *out.front_left = m;
  *out.front_right = m;
}

void InterleaveChannels(uint32_t channels, uint32_t size, uint32_t frames, uint32_t buffers,
                        uint32_t out) {
  vdk::guest::Enter<"InterleaveChannels">();
  WalkInterleaved(channels, size, frames, out, buffers, true);
}

void DeinterleaveChannels(uint32_t channels, uint32_t size, uint32_t frames, uint32_t in,
                          uint32_t buffers) {
  vdk::guest::Enter<"DeinterleaveChannels">();
  WalkInterleaved(channels, size, frames, in, buffers, false);
}

float CurveLookupA(float x) {
  vdk::guest::Enter<"CurveLookupA">();
  if (x > *kAudio3DOne) return kCurveTableA[kCurveEntries - 1];
  if (x < *kAudio3DZero) return kCurveTableA[0];
  const int64_t index = vdk::ppc::ConvertToInt64TowardZero(x * kCurveScaleA);
  return CurveEntry(kCurveTableA, static_cast<uint64_t>(index));
}

float CurveLookupB(float x) {
  vdk::guest::Enter<"CurveLookupB">();
  const int32_t index = vdk::ppc::ConvertToInt32TowardZero(x * kCurveScaleB);
  const float g = static_cast<float>(index);
  if (g > *kAudio3DOne) return kCurveTableB[kCurveEntries - 1];
  if (g < *kAudio3DZero) return kCurveTableB[0];
  return CurveEntry(kCurveTableB, static_cast<uint32_t>(index));
}

uint32_t SoundAnswerOne() {
  vdk::guest::Enter<"SoundAnswerOne">();
  return 1;
}

void SoundBackendNoOpB() {
  vdk::guest::Enter<"SoundBackendNoOpB">();
}

}  // namespace tavo::sound::backend
