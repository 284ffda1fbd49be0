// Installing a motion descriptor: a kind-1 descriptor's settings copied into the record's flag
// words and tuning fields, the slope cosine, and the descriptor-kind readers.
#include <cmath>

#include <vdk/guest/guest.h>

#include "motion/camera/camera_api.h"
#include "motion/camera/records/records_api.h"

namespace tavo::motion::camera {

namespace {
// stateFlags adjustments of every installed kind-1 descriptor.
constexpr uint32_t kSettingsClearedState = 0x200000 | 0x2000000;
constexpr uint32_t kSettingsSetState = 0x10;

enum class FlagWord { kBehaviour, kState };
struct OptionBit {
  uint32_t source;
  FlagWord word;
  uint32_t target;
};
// Where each descriptor option bit lands, in the order the copies are made.
constexpr OptionBit kOptionBits[] = {
    {0x1, FlagWord::kBehaviour, 0x1},       {0x2, FlagWord::kBehaviour, 0x2},
    {0x4, FlagWord::kBehaviour, 0x4},       {0x8, FlagWord::kBehaviour, 0x8},
    {0x10, FlagWord::kBehaviour, 0x10},     {0x20, FlagWord::kBehaviour, 0x20},
    {0x40, FlagWord::kBehaviour, 0x40},     {0x80, FlagWord::kState, 0x100},
    {0x100, FlagWord::kState, 0x200},       {0x20000, FlagWord::kState, 0x100000},
    {0x200, FlagWord::kBehaviour, 0x80},    {0x400, FlagWord::kBehaviour, 0x100},
    {0x800, FlagWord::kBehaviour, 0x200},   {0x1000, FlagWord::kBehaviour, 0x400},
    {0x2000, FlagWord::kBehaviour, 0x800},  {0x4000, FlagWord::kBehaviour, 0x1000},
    {0x8000, FlagWord::kBehaviour, 0x2000},
};
static_assert(std::size(kOptionBits) == 17);

void CopyVector(Vector3& to, const Vector3& from) {
  to.x = float{from.x};
  to.y = float{from.y};
  to.z = float{from.z};
}
}  // namespace

void UpdateSlopeCosine(MotionRef motion) {
  vdk::guest::Enter<"UpdateSlopeCosine">();
  const float one = *image::kOne;
  const float t = motion->slope_factor;
  const float quotient = one / (t * t + one);
  motion->floor_limit = std::sqrt(quotient);
}

void ApplyMotionSettings(MotionRef motion, vdk::GuestPtr<MotionSettings> settings) {
  vdk::guest::Enter(kApplyMotionSettings);
  for (const OptionBit& bit : kOptionBits) {
    vdk::be_u32& word = bit.word == FlagWord::kBehaviour ? motion->behaviour_flags
                                                         : motion->state_flags;
    const bool on = (settings->options & bit.source) != 0;
    word = on ? (word | bit.target) : (word & ~bit.target);
  }
  motion->gravity_factor = float{settings->gravity_factor};
  const uint32_t state = (motion->state_flags & ~kSettingsClearedState) | kSettingsSetState;
  motion->state_flags = state;
  motion->slope_factor = float{settings->slope_tangent};
  UpdateSlopeCosine(motion);
  if ((state & kMotionExtended) != 0) {
    motion->ground_factor = float{settings->ground_factor};
    motion->rebound_factor = float{settings->rebound_factor};
    CopyVector(motion->rates, settings->rates);
    CopyVector(motion->settings_vector, settings->settings_vector);
    motion->saved_position.x = float{motion->current.matrix.m[12]};
    motion->saved_position.y = float{motion->current.matrix.m[13]};
    motion->saved_position.z = float{motion->current.matrix.m[14]};
  } else if ((state & kMotionFull) != 0) {
    CopyVector(motion->full_settings_vector, settings->full_settings_vector);
  }
}
VDK_GUEST_FUNCTION(kApplyMotionSettings, ApplyMotionSettings);

void SetMotionDescriptor(uint32_t record, uint32_t descriptor) {
  vdk::guest::Enter(kSetMotionDescriptor);
  if (!MotionRecordInMemory(record)) return;  // nothing to install into
  const MotionRef motion(record);
  if (descriptor == 0) {
    vdk::guest::Trap(vdk::trap::kDebugBreak);
    motion->descriptor = 0;
    return;
  }
  // A descriptor word (an action's, from level data) naming no whole descriptor in guest memory
  // is not installed: the record keeps its settings and its descriptor.
  if (!vdk::guest::Holds<MotionDescriptor>(descriptor)) return;
  if (vdk::GuestPtr<MotionDescriptor>(descriptor)->kind == kMotionMovingObject) {
    if (!vdk::guest::Holds<MotionSettings>(descriptor)) return;
    ApplyMotionSettings(motion, vdk::GuestPtr<MotionSettings>(descriptor));
  }
  motion->descriptor = descriptor;
}
VDK_GUEST_FUNCTION(kSetMotionDescriptor, SetMotionDescriptor);

// The descriptor's kind word; the same body reads any record's first word at its second entry.
inline constexpr vdk::guest::EntrySet<kGetDescriptorKind, kGetFirstWord> kFirstWordReaders;
uint32_t GetDescriptorKind(uint32_t source) {
  vdk::guest::Enter(kFirstWordReaders);
  return vdk::guest::At<vdk::be_u32>(source);
}
VDK_GUEST_FUNCTION(kFirstWordReaders, GetDescriptorKind);

uint32_t IsMotionModeKind1(MotionRef motion) {
  vdk::guest::Enter<"IsMotionModeKind1">();
  const uint32_t descriptor = motion->descriptor;
  if (descriptor == 0) return 0;
  return vdk::GuestPtr<MotionDescriptor>(descriptor)->kind == kMotionMovingObject ? 1 : 0;
}

}  // namespace tavo::motion::camera
