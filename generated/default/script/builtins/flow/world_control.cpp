// The world and level control procedures: the engine's object cell, settling and resetting an
// object, going to a level by name (with the image's two special names), a deferred status, an
// object's update stamps, the owner's attach mode in the object tree, the engine clock's pause,
// and a clamped setting. Every member takes exactly one argument.

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>

#include "engine/game/engine_state_records.h"
#include "engine/game/game_api.h"
#include "engine/game/game_records.h"
#include "engine/objects/objects_component_api.h"
#include "engine/objects/objects_kinds_api.h"
#include "engine/objects/objects_pool_api.h"
#include "engine/objects/objects_records.h"
#include "engine/objects/objects_services_api.h"
#include "engine/scene/scene_api.h"
#include "engine/scene/scene_records.h"
#include "frontend/menus/menus_api.h"
#include "frontend/services/services_api.h"
#include "motion/camera/camera_api.h"
#include "script/builtins/arguments/reader.h"
#include "script/builtins/arguments/target.h"
#include "script/builtins/builtins_api.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_error_codes.h"
#include "script/interpreter/interpreter_records.h"
#include "script/interpreter/interpreter_tables.h"

namespace tavo::script::builtins {

namespace objects = engine::objects;
namespace scene = engine::scene;
using NodePtr = vdk::GuestPtr<scene::SceneNode>;
using ObjectPtr = vdk::GuestPtr<objects::GameObject>;

inline constexpr vdk::guest::Entry<0x82244570, interpreter::ProcedureFn> kWorldControlProcedures;

// The engine frame counter and the clock-paused flag of the engine state block.
inline constexpr auto kEngineFrameCounter = engine::game::kEngineFrameCounter;
inline constexpr auto kClockPaused = engine::game::kScriptPauseFlag;
// The image's two special level names and the text stored for the second.
inline constexpr uint32_t kReturnLevelName = image::kReturnLevelNameText;
inline constexpr uint32_t kReplacedLevelName = image::kSpecialLevelNameText;
inline constexpr uint32_t kReplacementText = image::kRevisitReturnText;
inline constexpr uint32_t kReplacementTextSize = 8;

// The child links walked by the attach-mode change: more than this many children is a cycle.
inline constexpr uint32_t kMaxChildren = 0x10000;

namespace {

enum WorldIndex : uint32_t {
  kSetEngineObjectCell = 96,
  kSetEngineObjectCellPair = 97,
  kSettleObject = 98,
  kResetObjectActivity = 99,
  kGoToLevelByNameFirst = 100,
  kGoToLevelByName = 101,
  kGoToLevelByNameToo = 102,
  kDeferStatus = 103,
  kRefreshObjectStamps = 106,
  kSetOwnerAttachMode = 333,
  kSetClockPaused = 335,
  kSetClampedSetting = 413,
};

bool SameName(uint32_t name, uint32_t other) {
  return name != 0 && vdk::crt::Stricmp(name, other) == 0;
}

void GoToLevelByName(uint32_t name, uint32_t mode) {
  if (SameName(name, kReturnLevelName)) {
    frontend::services::kPlatformResetStep();
    engine::game::kGoToNextLevel(kLastLevelName, 0);
    frontend::menus::kRestoreRevisitScores();
    return;
  }
  engine::game::kGoToNextLevel(name, mode);
  if (SameName(name, kReplacedLevelName)) {
    for (uint32_t i = 0; i < kReplacementTextSize; ++i)
      vdk::guest::At<vdk::be_u8>(kLastLevelName + i) =
          uint8_t{vdk::guest::At<vdk::be_u8>(kReplacementText + i)};
  } else if (name != 0) {
    // A name longer than the buffer is cut there (and reported).
    const std::string text = vdk::guest::ReadString(name, kLastLevelNameSize);
    if (text.size() >= kLastLevelNameSize)
      interpreter::kReportScriptError(interpreter::kErrorTextDoesNotFit, 0);
    vdk::guest::WriteString(kLastLevelName, text, kLastLevelNameSize);
  }
  if (*kLoadingTextSwitch == 1) {
    frontend::menus::kCommitRevisitScores();
    frontend::menus::kSetLoadingSaveName(kLoadingText);
  }
}

// The game object a script named: a live one, else none (reported).
ObjectPtr ScriptObject(uint32_t word) {
  return ObjectPtr(CheckedObject(word));
}

void RefreshObjectStamps(uint32_t object) {
  if (object == 0) return;
  const vdk::GuestPtr<objects::DescriptorComponent> state(ObjectPtr(object)->descriptor);
  if (!state) return;
  const uint32_t frame = *kEngineFrameCounter;
  if (state->frame_word == frame) state->frame_word = frame - 1;
  const NodePtr node = objects::kGetDescriptorNode(state);
  if (node) scene::kInvalidateSubtreeStamps(node);
}

// Before the owner is linked again at another position, its game-object children move under the
// root of the object tree (each detached first from an active motion source).
void SetOwnerAttachMode(uint32_t owner, uint8_t mode) {
  const ObjectPtr object(interpreter::HandleObject(owner));
  if (!object || object->descriptor == 0) return;
  const vdk::GuestPtr<objects::DescriptorComponent> body(object->descriptor);
  if (body->first_child == mode) return;
  if (body->first_child != 0) {
    NodePtr child = NodePtr(owner)->first_child;
    for (uint32_t n = 0; child && n < kMaxChildren; ++n) {
      const NodePtr next = child->next_sibling;
      if (child->owner_kind == scene::kOwnerGameObject) {
        const ObjectPtr child_object(child->owner);
        const uint32_t cell = child_object ? uint32_t{child_object->motion_link} : 0u;
        const uint32_t motion = cell == 0 ? 0u : uint32_t{vdk::guest::At<vdk::be_u32>(cell)};
        const uint32_t source =
            motion == 0 ? 0u : uint32_t{vdk::guest::At<vdk::be_u32>(motion + 4)};
        if (source != 0 && motion::camera::kIsMotionSourceActive(source) == 1)
          motion::camera::kDetachMotionFromNode(motion, child.address());
        engine::game::kAttachObjectNodeToRoot(child.address());
      }
      child = next;
    }
  }
  body->first_child = mode;
  scene::kReparentNode(NodePtr(owner), NodePtr(NodePtr(owner)->parent), mode);
}

}  // namespace

uint32_t WorldControlProcedures(uint32_t owner, uint32_t first, uint32_t /*result*/) {
  vdk::guest::Enter(kWorldControlProcedures);
  ArgumentReader args(owner, first);
  const uint32_t index = args.own_index();
  const uint32_t w = args.RawWord();
  switch (index) {
    case kSetEngineObjectCell:
    case kSetEngineObjectCellPair: {
      const uint32_t cell = objects::kGetDistinguishedRecord();
      if (cell == 0) break;
      if (index == kSetEngineObjectCell) {
        objects::kSetRecordWord0(cell, interpreter::ResolveObjectHandle(w));
      } else {
        objects::kSetRecordWordPair(cell, interpreter::ResolveObjectHandle(w));
      }
      break;
    }
    case kSettleObject:
      if (const ObjectPtr object = ScriptObject(w)) objects::kActivateObject(object);
      break;
    case kResetObjectActivity:
      if (const ObjectPtr object = ScriptObject(w)) objects::kSuspendObject(object);
      break;
    case kGoToLevelByNameFirst:
    case kGoToLevelByName:
    case kGoToLevelByNameToo:
      GoToLevelByName(args.TextOfValue(), index == kGoToLevelByNameFirst ? 1 : 0);
      break;
    case kDeferStatus:
      *interpreter::kDeferredStatus = static_cast<uint8_t>(w);
      *interpreter::kDeferredDelay = 1;
      break;
    case kRefreshObjectStamps:
      RefreshObjectStamps(ScriptObject(w).address());
      break;
    case kSetOwnerAttachMode:
      SetOwnerAttachMode(owner, static_cast<uint8_t>(w));
      break;
    case kSetClockPaused:
      if (w != 0) {
        frontend::menus::kPauseGameClock();
      } else if (*kClockPaused != 0) {
        frontend::menus::kResumeGameClock();
      }
      *kClockPaused = static_cast<uint8_t>(w);
      break;
    case kSetClampedSetting:
      objects::kSetTimeScale(std::bit_cast<float>(w));
      break;
    default:
      break;
  }
  return args.next();
}
VDK_GUEST_FUNCTION(kWorldControlProcedures, WorldControlProcedures);

}  // namespace tavo::script::builtins
