// Pose channel procedures: the owner's animation pose edited by script (two channels swapped, a
// pose reset to its rest elements, another pose buffer given to the owner, channels copied from
// another pose through a channel map written as text, a text-driven channel animation started).
// A pose the script supplies must be a live pose record; any other address is refused.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/objects/objects_services_api.h"
#include "engine/scene/scene_api.h"
#include "motion/animation/animation_api.h"
#include "script/builtins/arguments/reader.h"
#include "script/builtins/builtins_api.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_error_codes.h"

namespace tavo::script::builtins {
namespace {

using vdk::be_u32;
using vdk::guest::At;
using vdk::guest::Entry;
using Procedure = uint32_t(uint32_t owner, uint32_t first);
using engine::objects::LiveKind;
namespace animation = motion::animation;

// A pose argument: its first word must lie in a live pose record.
uint32_t ScriptPose(uint32_t pose) {
  return CheckedRecord(LiveKind::kPose, pose, 4);
}

inline constexpr Entry<0x82244E88, Procedure> kOwnPoseProcedures;
inline constexpr Entry<0x82244F50, Procedure> kPoseMapProcedures;

enum PoseIndex : uint32_t {
  kSwapOwnPoseChannels = 109,
  kResetPoseToRestByScript = 110,
  kSetOwnPoseBuffer = 111,
  kCopyPoseChannelsByMap = 112,
  kPlayTextChannelAnimation = 113,
};

// The record the channel animation answers into, which the procedure ignores.
inline constexpr uint32_t kAnimationResultSize = 32;

// The word +16 of the owner's model record (the game object's word +0; the owner's word +4 is
// the game object): the owner's pose buffer. 0 for the cell when a link on the way is 0.
uint32_t OwnPoseCell(uint32_t owner) {
  const uint32_t object = At<be_u32>(owner + 4);
  if (object == 0) return 0;
  const uint32_t model = At<be_u32>(object);
  return model == 0 ? 0 : model + 16;
}

uint32_t OwnPose(uint32_t owner) {
  const uint32_t cell = OwnPoseCell(owner);
  return cell == 0 ? 0 : uint32_t{At<be_u32>(cell)};
}

// The source channel a map character selects: the character upper-cased for a to z, minus 32.
int32_t MapChannel(uint8_t character) {
  if (character >= 'a' && character <= 'z') character = static_cast<uint8_t>(character - 32);
  return static_cast<int16_t>(character - 32);
}

uint32_t OwnPoseProcedures(uint32_t owner, uint32_t first) {
  vdk::guest::Enter(kOwnPoseProcedures);
  ArgumentReader arguments(owner, first);
  const uint32_t index = arguments.own_index();
  const uint32_t a = arguments.RawWord();
  switch (index) {
    case kSwapOwnPoseChannels: {
      const uint32_t b = arguments.RawWord();
      // Channels past the owner's pose would move memory past its element array.
      const uint32_t count = animation::kGetPoseChannelCount(OwnPose(owner));
      if (a >= count || b >= count) {
        if (OwnPose(owner) != 0)
          interpreter::kReportScriptError(interpreter::kErrorIndexOutOfRange, 0);
        break;
      }
      motion::animation::kSwapPoseElements(owner, a, b);
      break;
    }
    case kResetPoseToRestByScript: {
      // A pose of 0 is none (the rest elements would be read through low memory).
      const uint32_t pose = ScriptPose(a);
      if (pose != 0 && animation::kGetPoseRestElements(pose) != 0) {
        animation::kResetPoseToRest(pose);
        motion::animation::kRefreshPoseDependentsA(owner);
        engine::scene::kStopMode5BlendsOfOwner(owner);
      }
      break;
    }
    case kSetOwnPoseBuffer: {
      // The owner's pose is written through later: only a live pose (or none) is given to it.
      if (a != 0 && ScriptPose(a) == 0) break;
      const uint32_t cell = OwnPoseCell(owner);
      if (cell != 0) At<be_u32>(cell) = a;
      break;
    }
    default:
      break;
  }
  return arguments.next();
}
VDK_GUEST_FUNCTION(kOwnPoseProcedures, OwnPoseProcedures);

uint32_t PoseMapProcedures(uint32_t owner, uint32_t first) {
  vdk::guest::Enter(kPoseMapProcedures);
  ArgumentReader arguments(owner, first);
  const uint32_t index = arguments.own_index();
  if (index == kCopyPoseChannelsByMap) {
    const uint32_t source = ScriptPose(arguments.RawWord());
    const uint32_t own = OwnPose(owner);
    const uint32_t own_count = animation::kGetPoseChannelCount(own);
    const int32_t source_count = animation::kGetPoseChannelCount(source);
    const uint32_t map = arguments.Text();
    uint32_t channel = 0;
    for (; map != 0 && channel < own_count; ++channel) {
      const uint8_t character = At<vdk::be_u8>(map + channel);
      if (character == 0) break;
      int32_t from = MapChannel(character);
      if (from < 0 || from >= source_count) from = 0;
      motion::animation::kCopyPoseChannel(own, source, channel, static_cast<uint32_t>(from));
    }
    for (; channel < own_count; ++channel)
      motion::animation::kCopyPoseChannel(own, source, channel, 0);
    return arguments.next();
  }
  const uint32_t text = arguments.Text();
  if (index != kPlayTextChannelAnimation) return arguments.next();
  const float speed = arguments.Float();
  const int32_t start = arguments.Integer();
  const int32_t count = arguments.Integer();
  vdk::guest::StackLocal<vdk::be_u8[kAnimationResultSize]> result;
  engine::objects::kLayoutText(result.address(), owner, text, start > 0 ? start : 0, count, speed,
                               0, -1);
  return arguments.next();
}
VDK_GUEST_FUNCTION(kPoseMapProcedures, PoseMapProcedures);

}  // namespace
}  // namespace tavo::script::builtins
