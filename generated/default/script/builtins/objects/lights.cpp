// The object light procedure: switches, colours, sizes and shapes the light that the target
// object carries, through the light component's operations.

#include <vdk/guest/guest.h>

#include "engine/objects/objects_api.h"
#include "engine/objects/objects_records.h"
#include "engine/scene/scene_records.h"
#include "script/builtins/arguments/reader.h"
#include "script/builtins/arguments/target.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_tables.h"

namespace tavo::script::builtins {

namespace objects = engine::objects;

inline constexpr vdk::guest::Entry<0x82245268, interpreter::ProcedureFn> kSetObjectLightProperty;

namespace {

// A flag argument: word 0 non-zero.
uint8_t Flag(ArgumentReader& args) {
  return args.RawWord() != 0 ? 1 : 0;
}

}  // namespace

// The light is looked up before the index is checked or an argument is read, so a target without a
// light has its arguments skipped whatever the index.
uint32_t SetObjectLightProperty(uint32_t owner, uint32_t first, uint32_t /*result*/) {
  vdk::guest::Enter(kSetObjectLightProperty);
  ArgumentReader args(owner, first);
  const uint32_t index = args.own_index();
  const uint32_t target = ResolveProcedureTarget(owner, index);
  uint32_t light = 0;
  // The light stays 0 unless the target's first word marks it as a game object; the handle is not
  // followed for another kind of target.
  if (target != 0 && vdk::guest::At<vdk::be_u32>(target) == engine::scene::kOwnerGameObject) {
    const uint32_t object = interpreter::HandleObject(target);
    if (object != 0) light = vdk::GuestPtr<objects::GameObject>(object)->light;
  }
  if (light == 0) return interpreter::kSkipCallArguments(first);
  // This range check is what lets the default case below subtract 126 without a test of its own.
  if (index < 120 || index > 130) return first;

  const objects::LightPtr component(light);
  switch (index) {
    case 120:
    case 121:
      objects::kSetLightEnabled(component, index == 120 ? 1 : 0);
      break;
    case 122: {
      // Any leaves the evaluated value in the reader, and the converter works on guest addresses,
      // hence value_address and the guest stack local for the four floats.
      args.Any();
      vdk::guest::StackLocal<vdk::be_f32[4]> colour;
      interpreter::kColorBytesToFloats(args.value_address(), colour.address());
      objects::kSetLightColorRGBA(component, (*colour)[0], (*colour)[1], (*colour)[2],
                                  (*colour)[3]);
      break;
    }
    case 123: {
      // Separate locals fix the reading order. C++ leaves the evaluation order of call arguments
      // open, so two reads inside one call could swap the values.
      const float inner = args.Float();
      const float outer = args.Float();
      objects::kSetLightRanges(component, inner, outer);
      break;
    }
    case 124:
      objects::kSetLightInnerCone(component, args.Float());
      objects::kSetLightOuterCone(component, args.Float());
      break;
    case 125: {
      // The flag is read in its own statement so that it is taken before the float in the call
      // below.
      const uint8_t on = Flag(args);
      objects::kSetLightSpin(component, on, args.Float());
      break;
    }
    case 126: {
      const uint8_t on = Flag(args);
      const float a = args.Float();
      const float b = args.Float();
      objects::kSetLightPulse(component, on, a, b);
      break;
    }
    default:  // 127 to 130: kinds 1 to 4
      // Index 127 gives 1 and index 130 gives 4.
      objects::kSetLightKindOf(component, static_cast<uint16_t>(index - 126));
      break;
  }
  return args.next();
}
VDK_GUEST_FUNCTION(kSetObjectLightProperty, SetObjectLightProperty);

}  // namespace tavo::script::builtins
