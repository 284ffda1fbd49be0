// The segment-list and ramp-channel procedures: they convert their arguments and hand them to
// the effect behaviours' segment lists and the scene's ramp channels.

#include <cstdint>

#include <vdk/guest/guest.h>

#include "effects/behaviours/behaviours_api.h"
#include "engine/scene/scene_api.h"
#include "script/builtins/arguments/reader.h"
#include "script/builtins/builtins_api.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_error_codes.h"
#include "script/interpreter/interpreter_tables.h"

namespace tavo::script::builtins {

namespace behaviours = effects::behaviours;
using Procedure = interpreter::ProcedureFn;

inline constexpr vdk::guest::Entry<0x822437F0, Procedure> kCreateSegmentSet;
inline constexpr vdk::guest::Entry<0x82243890, Procedure> kAddSegmentToSet;
inline constexpr vdk::guest::Entry<0x82243958, Procedure> kSetSegmentSetLevel;
inline constexpr vdk::guest::Entry<0x822439D8, Procedure> kFreeSegmentSet;
inline constexpr vdk::guest::Entry<0x82243A38, Procedure> kSetSegmentDrawingSwitch;
inline constexpr vdk::guest::Entry<0x82242CA8, Procedure> kRampChannelProcedures;

namespace {

// The segment lists refuse a set number of 5 or more as a broken contract: a script that names
// one is reported and nothing is handed on.
bool ValidSet(int32_t set) {
  if (static_cast<uint32_t>(set) < behaviours::kSegmentListCount) return true;
  interpreter::kReportScriptError(interpreter::kErrorIndexOutOfRange, 0);
  return false;
}

// A capacity of 0 is a broken contract of the segment lists as well. A set's storage is capacity
// segments of 32 bytes allocated by one 32-bit byte count: a negative capacity, taken as unsigned,
// or one above this bound would wrap the count to a block smaller than the segments the set then
// accepts.
constexpr uint32_t kSegmentBytes = 32;
constexpr int32_t kMaxSegmentCapacity = static_cast<int32_t>(UINT32_MAX / kSegmentBytes);

bool ValidCapacity(int32_t capacity) {
  if (capacity > 0 && capacity <= kMaxSegmentCapacity) return true;
  interpreter::kReportScriptError(interpreter::kErrorIndexOutOfRange, 0);
  return false;
}

}  // namespace

uint32_t CreateSegmentSet(uint32_t owner, uint32_t first, uint32_t /*result*/) {
  vdk::guest::Enter(kCreateSegmentSet);
  ArgumentReader args(owner, first);
  const int32_t set = args.Integer();
  const int32_t capacity = args.Integer();
  if (!ValidSet(set) || !ValidCapacity(capacity)) return args.next();
  behaviours::kResizeSegmentList(static_cast<uint32_t>(set), static_cast<uint32_t>(capacity));
  return args.next();
}
VDK_GUEST_FUNCTION(kCreateSegmentSet, CreateSegmentSet);

uint32_t AddSegmentToSet(uint32_t owner, uint32_t first, uint32_t /*result*/) {
  vdk::guest::Enter(kAddSegmentToSet);
  ArgumentReader args(owner, first);
  const int32_t set = args.Integer();
  vdk::guest::StackLocal<engine::transform::Vector3[2]> points;
  const auto a = vdk::GuestPtr<engine::transform::Vector3>(points.address());
  args.Vector(a);
  args.Vector(a + 1);
  if (ValidSet(set))
    behaviours::kAddSegment(static_cast<uint32_t>(set), a.address(), (a + 1).address());
  return args.next();
}
VDK_GUEST_FUNCTION(kAddSegmentToSet, AddSegmentToSet);

uint32_t SetSegmentSetLevel(uint32_t owner, uint32_t first, uint32_t /*result*/) {
  vdk::guest::Enter(kSetSegmentSetLevel);
  ArgumentReader args(owner, first);
  const int32_t set = args.Integer();
  const float level = args.RawFloat();
  if (ValidSet(set)) behaviours::kSetSegmentListIntensity(static_cast<uint32_t>(set), level);
  return args.next();
}
VDK_GUEST_FUNCTION(kSetSegmentSetLevel, SetSegmentSetLevel);

uint32_t FreeSegmentSet(uint32_t owner, uint32_t first, uint32_t /*result*/) {
  vdk::guest::Enter(kFreeSegmentSet);
  ArgumentReader args(owner, first);
  const int32_t set = args.Integer();
  if (ValidSet(set)) behaviours::kReleasePointPairSlot(static_cast<uint32_t>(set));
  return args.next();
}
VDK_GUEST_FUNCTION(kFreeSegmentSet, FreeSegmentSet);

uint32_t SetSegmentDrawingSwitch(uint32_t owner, uint32_t first, uint32_t /*result*/) {
  vdk::guest::Enter(kSetSegmentDrawingSwitch);
  ArgumentReader args(owner, first);
  const int32_t set = args.Integer();  // passed on, not used
  const uint32_t on = args.RawWord();
  behaviours::kSetEffectLayerEnabled(static_cast<uint32_t>(set), on);
  return args.next();
}
VDK_GUEST_FUNCTION(kSetSegmentDrawingSwitch, SetSegmentDrawingSwitch);

uint32_t RampChannelProcedures(uint32_t owner, uint32_t first, uint32_t /*result*/) {
  vdk::guest::Enter(kRampChannelProcedures);
  ArgumentReader args(owner, first);
  switch (args.own_index()) {
    case 699: {  // SwitchRampChannelByScript
      const uint8_t channel = args.Byte();
      const int32_t duration = args.Integer();
      engine::scene::kStartMorphWalk(channel, duration, args.Byte());
      break;
    }
    case 700: {  // RampChannelLevelByScript
      const uint8_t channel = args.Byte();
      const int32_t duration = args.Integer();
      engine::scene::kStartMorphTargetBlend(channel, duration, args.Float());
      break;
    }
    case 701:  // EnableRampChannels
      engine::scene::kSetMorphHold(args.Byte());
      break;
    default:
      break;
  }
  return args.next();
}
VDK_GUEST_FUNCTION(kRampChannelProcedures, RampChannelProcedures);

}  // namespace tavo::script::builtins
