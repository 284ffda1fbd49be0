// The start values of the motion parameter block the vector and position built-ins share.

#include "engine/objects/objects_api.h"

namespace tavo::engine::objects {
namespace {

using Constant = vdk::GuestPtr<vdk::be_f32>;

// The image constants the floats start from, in block order (+0 .. +0x3C, then +0x4C .. +0x78).
constexpr Constant kFirstFloats[16] = {
    image::kImageFloat93B0, image::kImageFloat93B0, image::kImageFloat56A4, image::kImageFloat56A4,
    image::kImageFloat93A8, image::kImageFloat93A8, image::kImageFloat93AC, image::kImageFloat93AC,
    image::kImageFloat93A0, image::kImageFloat92EC, image::kImageFloat92EC, image::kImageFloat93A8,
    kMotionStart939C,       image::kHalf,           image::kImageFloat9394, image::kImageFloat5DCC,
};
constexpr uint16_t kCounts[6] = {3, 1, 4, 20, 60, 60};
constexpr Constant kLastFloats[12] = {
    image::kImageFloat9398,
    image::kImageFloat91D4,
    image::kImageFloat539C,
    image::kImageFloat9398,
    image::kImageFloat9398,
    image::kZero,
    image::kImageFloat9390,
    image::kImageFloat91D4,
    image::kOne,
    kMotionStart93A4,
    image::kOne,
    image::kOne,
};

}  // namespace

void ResetMotionParameters() {
  vdk::guest::Enter(kResetMotionParameters);
  const vdk::GuestPtr<MotionParameterBlock> live = kMotionParameters;
  // The constants are moved as words.
  const auto word = [](Constant c) { return uint32_t{c.As<vdk::be_u32>()[0]}; };
  const auto first = live.Field(&MotionParameterBlock::floats_a).As<vdk::be_u32>();
  for (int i = 0; i < 16; ++i)
    first[i] = word(kFirstFloats[i]);
  for (int i = 0; i < 6; ++i)
    live->counts[i] = kCounts[i];
  const auto last = live.Field(&MotionParameterBlock::floats_b).As<vdk::be_u32>();
  for (int i = 0; i < 12; ++i)
    last[i] = word(kLastFloats[i]);
  live->word_7c = 0;
  *kMotionParametersBackup = *live;  // all 128 bytes, the unwritten last two included
}
VDK_GUEST_FUNCTION(kResetMotionParameters, ResetMotionParameters);

}  // namespace tavo::engine::objects
