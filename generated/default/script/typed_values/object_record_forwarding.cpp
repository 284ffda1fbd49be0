// Procedures that hand a few arguments to the game object model's setters: the script flag word
// of the target's record, and the light record of an object (its effect parameters, its enabled
// byte, and the list its list node belongs to).
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/helpers/helpers_api.h"
#include "engine/objects/objects_api.h"
#include "engine/objects/objects_component_api.h"
#include "engine/objects/objects_pool_api.h"
#include "engine/objects/objects_records.h"
#include "engine/scene/scene_records.h"
#include "render/scene_driver/scene_driver_api.h"
#include "script/builtins/arguments/reader.h"
#include "script/builtins/arguments/target.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_tables.h"

namespace tavo::script::typed_values {

using builtins::ArgumentReader;
using builtins::OwnIndex;
using builtins::ResolveProcedureTarget;

namespace {

namespace objects = engine::objects;
using interpreter::ProcedureFn;
using ObjectPtr = vdk::GuestPtr<objects::GameObject>;
using LightPtr = vdk::GuestPtr<objects::LightComponent>;
using NodePtr = vdk::GuestPtr<engine::scene::SceneNode>;

inline constexpr vdk::guest::Entry<0x8224C620, ProcedureFn> kProcSetObjectFlags24;
inline constexpr vdk::guest::Entry<0x8224C710, ProcedureFn> kProcSetObjectLinkParams;
inline constexpr vdk::guest::Entry<0x8224C5A0, ProcedureFn> kProcSetObjectLightEnabled;
inline constexpr vdk::guest::Entry<0x8224C468, ProcedureFn> kProcSetObjectLinkState;

// Table indices, not flag values: one handler serves several indices and switches on the index
// found in its own call node.
inline constexpr uint32_t kStoreFlags = 445;
inline constexpr uint32_t kSetFlags = 446;
inline constexpr uint32_t kClearFlags = 447;
inline constexpr uint32_t kApplyFlags = 448;
inline constexpr uint32_t kEffectOff = 438;
inline constexpr uint32_t kEffectOne = 439;
inline constexpr uint32_t kEffectThree = 440;
inline constexpr uint32_t kLinkStateIndex = 431;
inline constexpr uint32_t kLightEnabledIndex = 432;

// The light record of a game object, 0 without one.
uint32_t LightOf(uint32_t object) {
  return object == 0 ? 0 : uint32_t{ObjectPtr(object)->light};
}

// An object a script names, its own node and that node's game object's light record.
struct NamedLight {
  uint32_t node = 0;
  // Stays 0 when there is no light record, which is what the handlers test before they set
  // anything.
  uint32_t light = 0;
};
NamedLight LightOfNamed(uint32_t object) {
  NamedLight named;
  // The node is kept beside the light because the link state procedure also changes the node's
  // flags.
  named.node = objects::NodeOfObject(object).address();
  named.light = LightOf(interpreter::GameObjectOfHandle(named.node));
  return named;
}

}  // namespace

// The target is resolved first, then the arguments are read. Each case tests the object for
// itself, so a target without a game object still has its arguments consumed and the returned node
// lies past them.
uint32_t ProcSetObjectFlags24(uint32_t owner, uint32_t first, uint32_t /*result*/) {
  vdk::guest::Enter(kProcSetObjectFlags24);
  const uint32_t index = OwnIndex(first);
  const ObjectPtr object(interpreter::GameObjectOfHandle(ResolveProcedureTarget(owner, index)));
  ArgumentReader args(owner, first);
  const uint32_t value = args.RawWord();
  switch (index) {
    case kStoreFlags:
      if (object) engine::helpers::kSetScriptFlags(object, value);
      break;
    case kSetFlags:
      if (object) engine::helpers::kSetScriptFlagBits(object, value);
      break;
    case kClearFlags:
      if (object) engine::helpers::kClearScriptFlagBits(object, value);
      break;
    case kApplyFlags: {
      // Just this index takes a second argument. It is read before the object test, so the
      // position returned does not depend on whether the object exists.
      const uint32_t mode = args.RawWord();
      if (object) engine::helpers::kApplyScriptFlagOp(object, value, mode);
      break;
    }
    default:
      break;
  }
  return args.next();
}
VDK_GUEST_FUNCTION(kProcSetObjectFlags24, ProcSetObjectFlags24);

// A target that is no game object has no light record: nothing is set.
uint32_t ProcSetObjectLinkParams(uint32_t owner, uint32_t first, uint32_t /*result*/) {
  vdk::guest::Enter(kProcSetObjectLinkParams);
  const uint32_t index = OwnIndex(first);
  const uint32_t light =
      LightOf(interpreter::GameObjectOfHandle(ResolveProcedureTarget(owner, index)));
  ArgumentReader args(owner, first);
  // These values reach the setter unchanged when the index is none of the three cases, and then no
  // argument is read. Note that c is a full 32-bit word of ones here, while the three-argument
  // case limits it to 0..255.
  uint8_t mode = 0xFF;
  uint8_t a = 0xFF;
  uint8_t b = 0xFF;
  uint32_t c = 0xFFFFFFFF;
  switch (index) {
    case kEffectOff:
      mode = a = b = 0;
      c = 0;
      break;
    case kEffectOne:
      mode = 1;
      // Only the low byte is kept: 300 (0x12C) arrives as 44 (0x2C).
      a = static_cast<uint8_t>(args.RawWord());
      b = 0;
      c = 0;
      break;
    case kEffectThree:
      mode = 2;
      // Separate statements fix the order in which the script's arguments are consumed: a, b, then
      // c. Reading them inside the setter call would leave that order to the compiler.
      a = static_cast<uint8_t>(args.RawWord());
      b = static_cast<uint8_t>(args.RawWord());
      c = args.RawWord() & 0xFF;
      break;
    default:
      break;
  }
  if (light != 0) objects::kSetLightEffect(LightPtr(light), mode, a, b, c);
  return args.next();
}
VDK_GUEST_FUNCTION(kProcSetObjectLinkParams, ProcSetObjectLinkParams);

uint32_t ProcSetObjectLightEnabled(uint32_t owner, uint32_t first, uint32_t /*result*/) {
  vdk::guest::Enter(kProcSetObjectLightEnabled);
  // For another index the node is returned as it came, with no argument evaluated.
  if (OwnIndex(first) != kLightEnabledIndex) return first;
  ArgumentReader args(owner, first);
  const NamedLight named = LightOfNamed(args.Object());
  // The low byte is passed on as it is, not reduced to 0 or 1: 2 stays 2, and 256 becomes 0.
  const uint8_t on = static_cast<uint8_t>(args.RawWord());
  if (named.light != 0) objects::kSetLightEnabled(LightPtr(named.light), on);
  return args.next();
}
VDK_GUEST_FUNCTION(kProcSetObjectLightEnabled, ProcSetObjectLightEnabled);

// The first byte, a, selects whether the light's list node is taken off its list or moved to the
// list of the object's current volume; the second, b, drives the light flag of the scene node in
// both cases.
uint32_t ProcSetObjectLinkState(uint32_t owner, uint32_t first, uint32_t /*result*/) {
  vdk::guest::Enter(kProcSetObjectLinkState);
  if (OwnIndex(first) != kLinkStateIndex) return first;
  ArgumentReader args(owner, first);
  const NamedLight named = LightOfNamed(args.Object());
  const uint8_t a = static_cast<uint8_t>(args.RawWord());
  const uint8_t b = static_cast<uint8_t>(args.RawWord());
  // Tested after all three arguments are read, so an object without a light record still returns
  // the node after them.
  if (named.light == 0) return args.next();
  const LightPtr light(named.light);
  const NodePtr node(named.node);
  uint8_t placement = 0;
  if (a != 0) {
    // With a nonzero, the list node is unlinked and not linked anywhere else here; placement 1
    // records that choice.
    render::scene_driver::kUnlinkListNode(objects::kGetLightListNode(light));
    objects::kNodeFlagLight.Set(node->flags, b != 0);
    placement = 1;
  } else {
    // The volume is looked up before the node's flag changes; keep that order. When it is 0 the
    // list node stays where it is, but the flag, placement and node_flag are still written.
    const uint32_t volume = objects::kGetObjectCurrentVolume(named.node);
    objects::kNodeFlagLight.Set(node->flags, b != 0);
    if (volume != 0) {
      // Unlinking comes first so that the node leaves its old list before it joins the volume's.
      render::scene_driver::kUnlinkListNode(objects::kGetLightListNode(light));
      render::scene_driver::kRelinkNodeToSharedList(volume, objects::kGetLightListNode(light));
    }
  }
  light->placement = placement;
  // Stores the byte itself, whereas the scene node's flag takes only b != 0: with b = 2 the flag
  // is set and 2 is stored here.
  light->node_flag = b;
  return args.next();
}
VDK_GUEST_FUNCTION(kProcSetObjectLinkState, ProcSetObjectLinkState);

}  // namespace tavo::script::typed_values
