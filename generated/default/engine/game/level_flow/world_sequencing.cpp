// Leaving a level through an exit. The target is another level (stored as the next level; engine
// mode 6 makes the level loop end this one and load it) or an entry point `$N[$M]` of the
// running level, to which the focus node warps at once. The name handling runs on three name
// buffers in the guest frame because the revisit hook reads the lower-case copy at r1 + 0x50 and
// may write the working name at r1 + 0x80.
#include <cstdint>
#include <string>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/logging.h>

#include "engine/game/engine_state_records.h"
#include "engine/game/game_api.h"
#include "engine/game/game_records.h"
#include "engine/game/level_flow/level_names_records.h"
#include "engine/game/level_flow/persistent_objects_records.h"
#include "engine/objects/objects_api.h"
#include "engine/objects/objects_component_api.h"
#include "engine/objects/objects_kinds_api.h"
#include "engine/objects/objects_pool_api.h"
#include "engine/objects/objects_records.h"
#include "engine/objects/objects_services_api.h"
#include "engine/scene/scene_api.h"
#include "engine/scene/scene_records.h"
#include "engine/transform/saved_values_api.h"
#include "engine/transform/transform_api.h"
#include "engine/transform/transform_records.h"
#include "frontend/menus/menus_records.h"
#include "hooks/world_revisit.h"
#include "motion/animation/view_slots/view_slots_api.h"
#include "motion/animation/view_slots/view_slots_records.h"
#include "motion/camera/records/records_api.h"
#include "script/queries/queries_api.h"
#include "script/typed_values/typed_values_api.h"
#include "sound/api/sound_api.h"

namespace tavo::engine::game {
namespace {

using objects::GameObject;
using scene::NodePtr;
using transform::Transform;
using transform::TransformPtr;
using transform::Vector3;
using vdk::guest::At;

vdk::LogCategoryId WorldLog() {
  static const vdk::LogCategoryId id = vdk::RegisterLogCategory("game");
  return id;
}

// The name buffers of the frame, 48 bytes each: the lower-case copy at r1 + 0x50 and the working
// name at r1 + 0x80 (the revisit hook's fixed offsets), then the split copy.
inline constexpr uint32_t kNameBufferBytes = 48;
inline constexpr uint32_t kLowerCopyOffset = 0;
inline constexpr uint32_t kWorkingNameOffset = kNameBufferBytes;
inline constexpr uint32_t kSplitCopyOffset = 2 * kNameBufferBytes;
inline constexpr uint32_t kNameFrameBytes = 3 * kNameBufferBytes;

inline constexpr uint8_t kEngineModeChangeLevel = 6;
inline constexpr uint32_t kExitAdjustOff = 3;
inline constexpr char kEntrySeparator = '$';

struct NameFrame {
  uint32_t lower;
  uint32_t working;
  uint32_t split;
};

NameFrame NamesOf(const vdk::guest::StackFrame& frame) {
  return {frame.locals() + kLowerCopyOffset, frame.locals() + kWorkingNameOffset,
          frame.locals() + kSplitCopyOffset};
}

// Clears a name buffer and copies the name into it with its terminator (the length is checked).
void CopyName(uint32_t buffer, uint32_t name) {
  vdk::crt::Memset(buffer, 0, kNameBufferBytes);
  vdk::crt::Strncpy(buffer, name, kMaxTargetNameLength);
}

// True when the target is readable as a name of at most 29 characters; a longer one is logged.
bool TargetFits(uint32_t target, const char* entry) {
  if (target == 0) {
    VDK_LOG_WARN(WorldLog(), "{} without a target name ignored", entry);
    return false;
  }
  const uint32_t length = vdk::crt::Strnlen(target, kMaxTargetNameLength + 1);
  if (length <= kMaxTargetNameLength) return true;
  VDK_LOG_WARN(WorldLog(), "{} refused a target name over {} characters: {}...", entry,
               kMaxTargetNameLength, vdk::guest::ReadString(target, kMaxTargetNameLength));
  return false;
}

bool SameName(uint32_t a, uint32_t b) {
  return vdk::crt::Stricmp(a, b) == 0;
}

void OverwriteNameStart(uint32_t working, uint32_t source) {
  vdk::crt::Memcpy(working, source, kNameOverwriteBytes);
}

// During a revisit, an exit into a world-end level goes to the fixed return level instead, unless
// the pass flag lets this exit through or the redirect hook deals with it.
void ApplyRevisitRule(const NameFrame& names) {
  if (*frontend::menus::kRevisitActive == 0) return;
  if (*kRevisitPassFlag != 0) {
    *kRevisitPassFlag = 0;
    return;
  }
  CopyName(names.lower, names.working);
  vdk::crt::Strlwr(names.lower);
  bool world_end = false;
  for (const uint32_t name : kWorldEndNames) {
    if (SameName(names.lower, name)) {
      world_end = true;
      break;
    }
  }
  if (!world_end) return;
  if (hooks::M18RevisitRedirect(vdk::guest::Ctx())) return;
  *kRevisitPassFlag = 0;
  *frontend::menus::kRevisitActive = 0;
  OverwriteNameStart(names.working, kRevisitReturnLevel);
}

// The three floats of the image constants, moved as words.
void WriteImageVector(vdk::GuestPtr<Vector3> out, vdk::GuestPtr<vdk::be_f32> x,
                 vdk::GuestPtr<vdk::be_f32> y, vdk::GuestPtr<vdk::be_f32> z) {
  out.As<vdk::be_u32>()[0] = uint32_t{x.As<vdk::be_u32>()[0]};
  out.As<vdk::be_u32>()[1] = uint32_t{y.As<vdk::be_u32>()[0]};
  out.As<vdk::be_u32>()[2] = uint32_t{z.As<vdk::be_u32>()[0]};
}

void CopyTransformWords(uint32_t to, uint32_t from) {
  for (uint32_t k = 0; k < sizeof(Transform) / 4; ++k)
    At<vdk::be_u32>(to + 4 * k) = uint32_t{At<vdk::be_u32>(from + 4 * k)};
}

// Places each player view's object in front of the focus node and aims it at the node.
void RepositionViews(NodePtr focus) {
  vdk::guest::StackLocal<Vector3> offset;
  vdk::guest::StackLocal<Vector3> placed;
  vdk::guest::StackLocal<Vector3> aim;
  WriteImageVector(offset.ptr(), image::kZero, image::kTwo, image::kTwo);
  WriteImageVector(aim.ptr(), image::kZero, image::kZero, image::kOne);
  const TransformPtr global = focus->global;
  const uint32_t focus_position =
      transform::TranslationRowOf(transform::MatrixOf(global)).address();
  const uint32_t count = uint32_t{*kPlayerViewCount};
  for (uint32_t i = 0; i < count && i < kViewSlotCount; ++i) {
    const NodePtr view(motion::animation::kGetViewSlotObject(i));
    if (!view) continue;
    const vdk::GuestPtr<GameObject> object(view->owner);
    if (!object) continue;
    const objects::component::StateRef state(object->object_state);
    if (state) {
      objects::kResetStateTrail(state);
      objects::kInitStateTrail(state);
    }
    transform::kTransformPoint(placed.ptr(), global, offset.ptr());
    script::typed_values::kSetObjectPosition(view.address(), placed.address());
    script::typed_values::kAimObject(view.address(), focus_position, aim.address());
    script::typed_values::kRunObjectMotionSteps(view.address());
  }
}

// Moves the focus node to entry point (n, m) of the running level; the part after the first
// separator is at after_separator.
void WarpToEntryPoint(const NameFrame& names, int32_t n, uint32_t after_separator) {
  const uint32_t focus_record = objects::kGetDistinguishedRecord();
  const NodePtr focus(focus_record == 0 ? 0u : objects::kGetRecordNode(focus_record));
  if (!focus) return;
  const uint32_t second = vdk::crt::Strchr(after_separator, kEntrySeparator);
  const int32_t m = second == 0 ? 0 : kParseDecimalInt(second + 1);
  const uint32_t key = (static_cast<uint32_t>(n) << 16) | (static_cast<uint32_t>(m) & 0xFFFFu);
  const uint32_t target = objects::kFindKeyedListValue(static_cast<uint32_t>(n), key);
  if (target == 0) return;

  const vdk::GuestPtr<GameObject> object(focus->owner);
  const TransformPtr global = focus->global;
  if (!object || !global) {
    VDK_LOG_WARN(WorldLog(), "warp of focus node {:08X} without object or transform ignored",
                 focus.address());
    return;
  }
  const uint32_t old_sector = objects::ObjectVolumeNode(object);
  CopyTransformWords(global.address(), target);

  const NodePtr root = kEngineStateBlock->global_root;
  if (root && NodePtr(focus->parent) != root) {
    const uint32_t descriptor = object->descriptor;
    const bool first =
        descriptor != 0 && At<objects::DescriptorComponent>(descriptor).first_child != 0;
    if (first) {
      kPrependChildNode(root.address(), focus.address());
    } else {
      kAppendChildNode(root.address(), focus.address());
    }
  }
  const uint32_t saved = transform::kFindSavedValue(
      uint32_t{object->animation} + kSavedValueOwnerOffset, kSavedValueTag);
  if (saved != 0) CopyTransformWords(saved, global.address());

  objects::kResetObjectComponents(object, kWarpNotifyEvent);
  scene::kDeriveLocalTransform(focus);
  motion::camera::kSnapCameraToObject(focus.address());
  RepositionViews(focus);

  const uint32_t new_sector = objects::ObjectVolumeNode(object);
  if (new_sector != old_sector) {
    objects::kResetUnsharedLinkedObjects(focus.address(), new_sector, old_sector);
    kSetCurrentLevelName(names.working);
  }
}

// The common end of both entries: the script reset, then the next level or a warp.
void ChangeLevelOrWarp(const NameFrame& names) {
  if (*kScriptResetRequest != 0) {
    script::queries::kReinitialiseLevelObjectScripts();
    *kScriptResetRequest = 0;
  }
  CopyName(names.split, names.working);
  const uint32_t separator = vdk::crt::Strchr(names.split, kEntrySeparator);
  if (separator != 0) At<vdk::be_u8>(separator) = 0;
  if (separator == 0 || !SameName(names.split, kGetCurrentLevelName())) {
    kSetNextLevelName(names.working);
    kSetEngineMode(kEngineModeChangeLevel);
    return;
  }
  const int32_t n = kParseDecimalInt(separator + 1);
  const int32_t current_entry = static_cast<int32_t>(uint32_t{kEngineStateBlock->entry_word} >> 16);
  if (n == current_entry) return;
  WarpToEntryPoint(names, n, separator + 1);
}

// True when the node has a sector whose phase byte lets a direct level change go on.
bool SectorAllowsDirectChange(uint32_t node, bool phase2_enabled) {
  const NodePtr sector(node == 0 ? 0u : objects::kGetObjectCurrentVolume(node));
  if (!sector) {
    VDK_LOG_WARN(WorldLog(), "direct level change from node {:08X} without a sector ignored", node);
    return false;
  }
  return sector->memory_phase != 0 || !phase2_enabled;
}

}  // namespace

void GoToNextLevel(uint32_t target, uint32_t /*unused*/) {
  vdk::guest::Enter(kGoToNextLevel);
  vdk::PPCContext& ctx = vdk::guest::Ctx();
  const vdk::guest::StackFrame frame(kNameFrameBytes);
  ctx.r3.u64 = target;
  hooks::M18TestWorldEnd(ctx);
  target = ctx.r3.u32;
  if (!TargetFits(target, "GoToNextLevel")) return;

  const NameFrame names = NamesOf(frame);
  CopyName(names.working, target);
  if (SameName(kGetCurrentLevelName(), kSpecialLevelAName) && *kExitAdjustWord != kExitAdjustOff)
    OverwriteNameStart(names.working, kSpecialLevelAReplacement);
  ApplyRevisitRule(names);
  sound::api::kStopAllSoundsAndFlush();
  *kCarryOverFlag = 0;
  ChangeLevelOrWarp(names);
}
VDK_GUEST_FUNCTION(kGoToNextLevel, GoToNextLevel);

void GoToLevelDirect(uint32_t target) {
  vdk::guest::Enter(kGoToLevelDirect);
  if (!TargetFits(target, "GoToLevelDirect")) return;
  *kCarryOverFlag = 1;
  const uint32_t focus_record = objects::kGetDistinguishedRecord();
  const uint32_t focus = focus_record == 0 ? 0u : objects::kGetRecordNode(focus_record);
  const bool phase2 = kIsPhase2Enabled() != 0;
  if (!SectorAllowsDirectChange(NodePtr(kEngineStateBlock->reference_node).address(), phase2) ||
      !SectorAllowsDirectChange(focus, phase2))
    return;
  const vdk::guest::StackFrame frame(kNameFrameBytes);
  const NameFrame names = NamesOf(frame);
  CopyName(names.working, target);
  ChangeLevelOrWarp(names);
}
VDK_GUEST_FUNCTION(kGoToLevelDirect, GoToLevelDirect);

void SetCarryOverFlag(uint8_t flag) {
  vdk::guest::Enter(kSetCarryOverFlag);
  *kCarryOverFlag = flag;
}
VDK_GUEST_FUNCTION(kSetCarryOverFlag, SetCarryOverFlag);

uint8_t GetCarryOverFlag() {
  vdk::guest::Enter(kGetKeepObjectsByte);
  return *kCarryOverFlag;
}
VDK_GUEST_FUNCTION(kGetKeepObjectsByte, GetCarryOverFlag);

}  // namespace tavo::engine::game
