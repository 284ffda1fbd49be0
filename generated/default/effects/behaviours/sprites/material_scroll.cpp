// Id 19, MaterialScrollBehaviour (also MaterialUvAnimation): the two motion values of a
// material's stage 0 moved from start to end values over a duration, each along its easing curve,
// written into the material every frame; the saved values are put back when it is stopped.
#include <bit>
#include <cmath>
#include <cstdint>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "effects/behaviours/base/base_api.h"
#include "effects/behaviours/sprites/sprites_api.h"
#include "effects/behaviours/vectors/vectors_api.h"
#include "effects/particles/particles_records.h"
#include "image_constants.h"
#include "render/geometry/geometry_api.h"

namespace tavo::effects::behaviours {
namespace {

// The motion setter's switch that stores the values.
constexpr uint32_t kApplyMotion = 2;

vdk::GuestPtr<MaterialScrollBehaviour> Scroll(uint32_t object) {
  return vdk::GuestPtr<MaterialScrollBehaviour>{object};
}

// The easing of a channel from its easing value, compared exactly with the image's constants.
ScrollEasing EasingOf(float z) {
  if (z == *image::kZero) return ScrollEasing::kSavedValue;
  if (z == *image::kHalf) return ScrollEasing::kSquareRoot;
  if (z == *image::kOne) return ScrollEasing::kLinear;
  return ScrollEasing::kPower;
}

void WriteMotion(uint32_t material, float a, float b) {
  render::geometry::kSetMaterialUvMotion(material, 0, kApplyMotion, a, b);
}

}  // namespace

float EaseScrollChannel(uint32_t easing, float saved, float power_offset, float t) {
  switch (static_cast<ScrollEasing>(easing)) {
    case ScrollEasing::kSavedValue:
      return saved;
    case ScrollEasing::kSquareRoot:
      return static_cast<float>(vdk::ppc::SquareRootSingle(t));
    case ScrollEasing::kLinear:
      return t;
    default:
      break;
  }
  // The power easing (and any easing word beyond the four, which object data may hold): t times
  // t n more times, n the low word of the power offset truncated to 64 bits, taken unsigned. The
  // walk stops once a product leaves e unchanged (0, 1, infinity: every later one would too) and
  // after kMaxScrollPowerSteps, where a huge count would keep the update busy for billions of
  // steps. A negative power offset counts as 0, so e = t.
  const int64_t n = vdk::ppc::ConvertToInt64TowardZero(static_cast<double>(power_offset));
  const uint32_t count = n < 0 ? 0u : static_cast<uint32_t>(static_cast<uint64_t>(n));
  const uint32_t steps = count > kMaxScrollPowerSteps ? kMaxScrollPowerSteps : count;
  float e = t;
  for (uint32_t i = 0; i < steps; ++i) {
    const float next = e * t;
    if (std::bit_cast<uint32_t>(next) == std::bit_cast<uint32_t>(e)) break;
    e = next;
  }
  return e;
}

uint32_t ConstructMaterialScroll(uint32_t object) {
  vdk::guest::Enter(kConstructMaterialScroll);
  return StoreTable(object, kMaterialScrollVtable);
}
VDK_GUEST_FUNCTION(kConstructMaterialScroll, ConstructMaterialScroll);

void DrawMaterialScroll(uint32_t /*object*/, uint32_t /*view*/) {
  vdk::guest::Enter(kDrawMaterialScroll);
}
VDK_GUEST_FUNCTION(kDrawMaterialScroll, DrawMaterialScroll);

uint32_t DestroyMaterialScroll(uint32_t object) {
  vdk::guest::Enter(kDestroyMaterialScroll);
  return StoreTable(object, kEffectBehaviourVtable);
}
VDK_GUEST_FUNCTION(kDestroyMaterialScroll, DestroyMaterialScroll);

// position = (channel 0 start, end, easing value), second = the same for channel 1, material =
// the Material animated, value = the duration.
void InitMaterialScroll(uint32_t object, uint32_t position, uint32_t second, uint32_t material,
                        float value) {
  vdk::guest::Enter(kInitMaterialScroll);
  const GuestVector c0 = ReadVectorOrZero(position);
  const GuestVector c1 = ReadVectorOrZero(second);
  kInitEffectBehaviour(object, position, material);
  const auto self = Scroll(object);
  ScrollChannel& ch0 = self->channels[0];
  ScrollChannel& ch1 = self->channels[1];
  ch0.start = c0.x;
  ch0.end = c0.y;
  ch1.start = c1.x;
  ch1.end = c1.y;
  const float zero = *image::kZero;
  const float one = *image::kOne;
  self->elapsed = zero;
  self->duration = value;
  if (value == zero) {
    // Ends before its first update.
    self->rate = one;
    self->base.finished = 1;
  } else {
    self->rate = one / value;
  }
  {
    vdk::guest::StackLocal<vdk::be_u32> mode;  // the motion mode, not used further
    const uint32_t channels = self.Field(&MaterialScrollBehaviour::channels).address();
    render::geometry::kGetMaterialUvMotion(material, 0, mode.address(), channels,
                                           channels + sizeof(ScrollChannel));
  }
  const float z[kScrollChannelCount] = {c0.z, c1.z};
  for (uint32_t i = 0; i < kScrollChannelCount; ++i) {
    ScrollChannel& ch = self->channels[i];
    const ScrollEasing easing = EasingOf(z[i]);
    ch.easing = static_cast<uint32_t>(easing);
    if (easing == ScrollEasing::kPower) ch.power_offset = z[i] - one;
  }
}
VDK_GUEST_FUNCTION(kInitMaterialScroll, InitMaterialScroll);

uint32_t StopMaterialScroll(uint32_t object) {
  vdk::guest::Enter(kStopMaterialScroll);
  const auto self = Scroll(object);
  self->base.finished = 1;
  WriteMotion(self->base.material, self->channels[0].saved, self->channels[1].saved);
  // The trigger's answer is what the setter left in r3.
  return vdk::guest::Ctx().r3.u32;
}
VDK_GUEST_FUNCTION(kStopMaterialScroll, StopMaterialScroll);

void UpdateMaterialScroll(uint32_t object) {
  vdk::guest::Enter(kUpdateMaterialScroll);
  const auto self = Scroll(object);
  if (self->base.finished == 1) return;
  const float dt = *particles::kEffectFrameDelta;
  const float before = self->elapsed;
  const float elapsed = before + dt;
  self->elapsed = elapsed;
  if (before == *image::kZero) {
    // The first update writes the start values.
    WriteMotion(self->base.material, self->channels[0].start, self->channels[1].start);
    return;
  }
  // The last update still writes the values of this frame, t possibly above 1.
  if (!(self->duration > elapsed)) self->base.finished = 1;
  const float t = self->rate * elapsed;
  float values[kScrollChannelCount];
  for (uint32_t i = 0; i < kScrollChannelCount; ++i) {
    const ScrollChannel& ch = self->channels[i];
    const float e = EaseScrollChannel(ch.easing, ch.saved, ch.power_offset, t);
    const float start = ch.start;
    values[i] = vdk::ppc::Fmadd(ch.end - start, e, start);
  }
  WriteMotion(self->base.material, values[0], values[1]);
}
VDK_GUEST_FUNCTION(kUpdateMaterialScroll, UpdateMaterialScroll);

}  // namespace tavo::effects::behaviours
