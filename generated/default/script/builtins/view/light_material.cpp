// The light, material and renderer built-ins: script values passed to a scene light's switch,
// range and colour, a material's colours, frames, flags and texture-coordinate motion, a scene
// node's colour, a renderer float, the scene-blend banks, and two renderer stubs.
#include <bit>

#include "engine/game/game_records.h"
#include "engine/helpers/helpers_api.h"
#include "engine/scene/scene_api.h"
#include "render/context/context_api.h"
#include "render/core/core_api.h"
#include "render/geometry/geometry_api.h"
#include "script/builtins/arguments/handlers_internal.h"
#include "script/builtins/arguments/reader.h"
#include "script/builtins/arguments/target.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_error_codes.h"

namespace tavo::script::builtins {

using vdk::guest::At;
using vdk::guest::Enter;
using vdk::guest::Entry;

namespace {
inline constexpr Entry<0x8223EBB0, BuiltinProcedure> kLightOperation;
inline constexpr Entry<0x8223ED78, BuiltinProcedure> kMaterialMotionOperation;
inline constexpr Entry<0x82240830, BuiltinProcedure> kMaterialOperation;
inline constexpr Entry<0x8223FC50, BuiltinProcedure> kSetObjectNodeColour;
inline constexpr Entry<0x8223F8D8, BuiltinProcedure> kSetRendererFloat;
inline constexpr Entry<0x8223F918, BuiltinProcedure> kCopySceneBlendBank;
inline constexpr Entry<0x8223DFC8, BuiltinProcedure> kPassToRendererStubA;
inline constexpr Entry<0x8223E008, BuiltinProcedure> kPassToRendererStubB;

// Four floats on the guest stack, for the colour setters that take their address.
using ColourFloats = vdk::guest::StackLocal<vdk::be_f32[4]>;

// The colour argument's four bytes as four floats (the value conversion's own rule); answers
// the floats' address.
uint32_t ColourArgument(ArgumentReader& args, const ColourFloats& floats) {
  // Any() must run before value_address() is used, since it evaluates the argument found there.
  // The returned address points into the caller's floats, so they have to outlive the setter call
  // that receives it.
  args.Any();
  interpreter::kColorBytesToFloats(args.value_address(), floats.address());
  return floats.address();
}
// A light or material record a script named (word 0 of an argument): a live record of the
// renderer; any other word, reported, and 0 name none.
constexpr uint32_t kRenderRecordSize = 4;
bool ScriptRenderRecord(uint32_t word) {
  // Zero is turned down before CheckedRecord is called. Comparing the answer with the word accepts
  // a record only when the check gives back the very address the script named.
  return word != 0 &&
         CheckedRecord(engine::objects::LiveKind::kRecord, word, kRenderRecordSize) == word;
}

// Evaluates one argument and hands its word 0 to the renderer entry.
template <typename Stub>
uint32_t PassWordTo(uint32_t owner, uint32_t first, Stub stub) {
  // next() is asked for after RawWord() has moved the reader past the argument; the order of these
  // statements matters.
  ArgumentReader args(owner, first);
  stub(args.RawWord());
  return args.next();
}
}  // namespace

uint32_t LightOperation(uint32_t owner, uint32_t first) {
  Enter(kLightOperation);
  ArgumentReader args(owner, first);
  const uint32_t index = args.own_index();
  // These two indexes work on the whole level scene and name no light, so they are served before
  // the first argument would be read as one. The root is fetched from guest memory at each call.
  if (index == 436 || index == 437) {
    const uint32_t root = At<vdk::be_u32>(engine::game::kLevelSceneRoot.address());
    engine::helpers::kRelightSceneTree(root, index == 437 ? 1 : 0);
    return args.next();
  }
  const uint32_t light = args.RawWord();
  // At this point the reader has passed the light alone, so args.next() would stop in front of the
  // remaining arguments. Skipping from first steps over the whole call instead.
  if (!ScriptRenderRecord(light)) return interpreter::kSkipCallArguments(first);
  switch (index) {
    case 433:
      render::context::kSetLightEnabled(light, args.RawWord());
      break;
    case 434: {
      // The two reads stay separate statements so that inner is taken before outer; inside the
      // call their order would be open.
      const float inner = args.RawFloat();
      const float outer = args.RawFloat();
      render::context::kSetLightRange(light, inner, outer);
      break;
    }
    case 435: {
      // Unlike ColourArgument, which unpacks one argument into four floats, this takes four
      // arguments and copies their words bit for bit. They sit on the guest stack because the
      // setter takes an address.
      const vdk::guest::StackLocal<vdk::be_u32[4]> colour;
      auto words = colour.ptr().As<vdk::be_u32>();
      for (int i = 0; i < 4; ++i)
        words[i] = args.RawWord();
      render::context::kSetLightColor(light, colour.address());
      break;
    }
    default:
      break;
  }
  return args.next();
}
VDK_GUEST_FUNCTION(kLightOperation, LightOperation);

uint32_t MaterialMotionOperation(uint32_t owner, uint32_t first) {
  Enter(kMaterialMotionOperation);
  ArgumentReader args(owner, first);
  const uint32_t material = args.RawWord();
  if (!ScriptRenderRecord(material)) return interpreter::kSkipCallArguments(first);
  // Scales both numbers of indexes 451 and 453. Index 159 in MaterialOperation reaches the same
  // scroll setter as 451 but passes its floats unscaled.
  const float k = *image::kImageFloat92EC;
  switch (args.own_index()) {
    case 451: {
      const float a = args.RawFloat();
      const float b = args.RawFloat();
      render::geometry::kSetMaterialUvScroll(material, 0, 1, a * k, b * k);
      break;
    }
    case 452:
      // The script's word goes through unchanged here, while index 454 turns its argument into one
      // of two fixed values: a byte of 7 gives 3, a byte of 0 gives 1.
      render::geometry::kRestrictMaterialUvMotion(material, args.RawWord());
      break;
    case 453: {
      const float a = args.RawFloat();
      const float b = args.RawFloat();
      render::geometry::kSetMaterialUvMotion(material, 0, 2, a * k, b * k);
      break;
    }
    case 454:
      render::geometry::kRestrictMaterialUvMotion(material, args.RawByte() != 0 ? 3 : 1);
      break;
    default:
      // The material has been read by now, so the call is reported and then continues from just
      // behind that argument.
      interpreter::kReportScriptError(interpreter::kErrorIndexNotServedA, 0);
      break;
  }
  return args.next();
}
VDK_GUEST_FUNCTION(kMaterialMotionOperation, MaterialMotionOperation);

// The material is the first argument for all indexes here and is checked before the switch, so no
// case hands a setter a record that failed the check. What follows it differs by case, and each
// case must read exactly its own arguments for next() to come out right.
uint32_t MaterialOperation(uint32_t owner, uint32_t first) {
  Enter(kMaterialOperation);
  ArgumentReader args(owner, first);
  const uint32_t material = args.RawWord();
  if (!ScriptRenderRecord(material)) {
    return interpreter::kSkipCallArguments(first);
  }
  switch (args.own_index()) {
    case 153: {
      // Declared inside the case so that the floats still exist when the setter reads them through
      // the address ColourArgument answers.
      const ColourFloats colour;
      render::geometry::kSetMaterialColor3(material, ColourArgument(args, colour));
      break;
    }
    // Indexes 154 and 155 make the same pair of calls, B before A. This one supplies the number
    // and an address it does not fill; 155 supplies a filled colour and 0 in the number's place.
    case 154: {
      const int32_t n = args.Integer();
      const ColourFloats unused;
      render::geometry::kEmptyMaterialSetterB(material);
      render::geometry::kEmptyMaterialSetterA(material, static_cast<uint32_t>(n), unused.address());
      break;
    }
    case 155: {
      const ColourFloats colour;
      const uint32_t floats = ColourArgument(args, colour);
      render::geometry::kEmptyMaterialSetterB(material);
      render::geometry::kEmptyMaterialSetterA(material, 0, floats);
      break;
    }
    case 156: {
      const ColourFloats colour;
      render::geometry::kSetMaterialColor2(material, ColourArgument(args, colour));
      break;
    }
    case 157: {
      const ColourFloats colour;
      render::geometry::kSetMaterialColor(material, ColourArgument(args, colour));
      break;
    }
    case 158:
      render::geometry::kSetMaterialFrameBit(material, static_cast<int32_t>(args.RawWord()));
      break;
    case 159: {
      // a must be read before b, hence two statements.
      const float a = args.Float();
      const float b = args.Float();
      render::geometry::kSetMaterialUvScroll(material, 0, 1, a, b);
      break;
    }
    case 160:
      // The argument's value is not used, but it has to be evaluated so that next() lands behind
      // it. Index 161, which clears the flag, takes no argument after the material.
      args.Any();
      render::geometry::kSetMaterialFlag1(material);
      break;
    case 161:
      render::geometry::kClearMaterialFlag1(material);
      break;
    case 162:
      render::geometry::kSelectMaterialFrame(material, args.Integer());
      break;
    case 820:
      render::geometry::kRefreshMaterialStages(material);
      break;
    default:
      break;
  }
  return args.next();
}
VDK_GUEST_FUNCTION(kMaterialOperation, MaterialOperation);

// The node comes from the owner for index 466 and from the first argument for 467, so 467 reads
// one argument more. The flag and the three colour parts follow in both.
uint32_t SetObjectNodeColour(uint32_t owner, uint32_t first) {
  Enter(kSetObjectNodeColour);
  ArgumentReader args(owner, first);
  uint32_t node = 0;
  switch (args.own_index()) {
    case 466:
      node = ResolveProcedureTarget(owner, 466);
      break;
    case 467:
      // A node a script named: only a live object handle is written.
      node = CheckedNode(args.RawWord());
      break;
    default:
      interpreter::kReportScriptError(interpreter::kErrorIndexNotServedA, 0);
      // Leaves at once, before the flag and colour are read.
      return args.next();
  }
  const uint32_t flag = args.RawWord();
  const uint32_t r = args.RawWord();
  const uint32_t g = args.RawWord();
  const uint32_t b = args.RawWord();
  // Tested after the four reads, not before, so that a call without a node still returns a
  // position behind all its arguments.
  if (node == 0) return args.next();
  // The parts are packed with r highest: 255, 128, 0 gives 0xFF8000. The packing holds for parts
  // of 0 to 255. The flag is cut to its low byte.
  engine::scene::kSetNodeMarkerValue(engine::scene::NodePtr(node), static_cast<uint8_t>(flag),
                                     (r << 16) | (g << 8) | b);
  return args.next();
}
VDK_GUEST_FUNCTION(kSetObjectNodeColour, SetObjectNodeColour);

uint32_t SetRendererFloat(uint32_t owner, uint32_t first) {
  Enter(kSetRendererFloat);
  ArgumentReader args(owner, first);
  render::geometry::kRendererFloatSetter(args.RawFloat());
  return args.next();
}
VDK_GUEST_FUNCTION(kSetRendererFloat, SetRendererFloat);

// Takes no arguments, so no reader is made: the index is looked up from first, and first is
// returned unchanged. Index 548 runs copy A, any other copy B.
uint32_t CopySceneBlendBank(uint32_t /*owner*/, uint32_t first) {
  Enter(kCopySceneBlendBank);
  if (OwnIndex(first) == 548) {
    render::geometry::kSceneBlendGroupCopyA();
  } else {
    render::geometry::kSceneBlendGroupCopyB();
  }
  return first;
}
VDK_GUEST_FUNCTION(kCopySceneBlendBank, CopySceneBlendBank);

// The entry point for stub A; PassWordTo does the reading and answers the next position. Stub B
// differs in its target alone.
uint32_t PassToRendererStubA(uint32_t owner, uint32_t first) {
  Enter(kPassToRendererStubA);
  return PassWordTo(owner, first, render::core::kRendererStubA);
}
VDK_GUEST_FUNCTION(kPassToRendererStubA, PassToRendererStubA);

uint32_t PassToRendererStubB(uint32_t owner, uint32_t first) {
  Enter(kPassToRendererStubB);
  return PassWordTo(owner, first, render::core::kRendererStubB);
}
VDK_GUEST_FUNCTION(kPassToRendererStubB, PassToRendererStubB);

}  // namespace tavo::script::builtins
