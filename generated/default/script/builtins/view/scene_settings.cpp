// Scene and engine setting procedures: script arguments copied into the scene blend triples, the
// scene vector and float triple, the scene flag bytes, a bit of the engine flag word, the text
// flag and the renderer's auxiliary textures; and entries that do nothing or call empty hooks.
#include "engine/objects/objects_services_api.h"
#include "motion/animation/animation_api.h"
#include "render/core/core_api.h"
#include "render/geometry/geometry_api.h"
#include "script/builtins/arguments/handlers_internal.h"
#include "script/builtins/arguments/reader.h"
#include "script/builtins/view/screen_records.h"

namespace tavo::script::builtins {

using vdk::guest::Enter;
using vdk::guest::Entry;
using vdk::guest::EntrySet;

namespace {
inline constexpr Entry<0x82240BD8, BuiltinProcedure> kTextFlagProcedures;
inline constexpr Entry<0x82240C40, BuiltinProcedure> kPassNumberToObjectHook;
inline constexpr Entry<0x82240C90, BuiltinProcedure> kSceneTripleProcedures;
inline constexpr Entry<0x82240D60, BuiltinProcedure> kSetSceneFloatTriple;
inline constexpr Entry<0x82240DE0, BuiltinProcedure> kSetSceneVectorScaled;
inline constexpr Entry<0x82240E60, BuiltinProcedure> kSceneHookProcedures;
inline constexpr Entry<0x82240F10, BuiltinProcedure> kSetSceneFlagBits;
inline constexpr Entry<0x82240FB8, BuiltinProcedure> kSetEngineFlagBit;
inline constexpr Entry<0x82241BC8, BuiltinProcedure> kAuxiliaryTextureProcedures;
inline constexpr Entry<0x82241250, BuiltinProcedure> kNoOperation;
inline constexpr Entry<0x82241CC0, BuiltinProcedure> kNoOperationB;
// Two separate entries share one empty body, so both are registered through this set.
inline constexpr EntrySet<kNoOperation, kNoOperationB> kNoOperations;

// Reads a 16-bit argument and sign-extends it, so 0xFFFF arrives as -1 and the result lies between
// -32768 and 32767.
int32_t Short(ArgumentReader& args) {
  return static_cast<int16_t>(args.Half());
}
}  // namespace

// Index 132 passes on the script's text and index 133 passes 0 in its place, reading no argument.
uint32_t TextFlagProcedures(uint32_t owner, uint32_t first) {
  Enter(kTextFlagProcedures);
  ArgumentReader args(owner, first);
  switch (args.own_index()) {
    case 132:
      motion::animation::kSetScriptSwitch(args.Text());
      break;
    case 133:
      motion::animation::kSetScriptSwitch(0);
      break;
    default:
      break;
  }
  return args.next();
}
VDK_GUEST_FUNCTION(kTextFlagProcedures, TextFlagProcedures);

// The argument is read even though the hook is empty, because the returned position has to lie
// beyond it.
uint32_t PassNumberToObjectHook(uint32_t owner, uint32_t first) {
  Enter(kPassNumberToObjectHook);
  ArgumentReader args(owner, first);
  engine::objects::kEmptyObjectHook(owner, static_cast<int16_t>(Short(args)));
  return args.next();
}
VDK_GUEST_FUNCTION(kPassNumberToObjectHook, PassNumberToObjectHook);

uint32_t SceneTripleProcedures(uint32_t owner, uint32_t first) {
  Enter(kSceneTripleProcedures);
  ArgumentReader args(owner, first);
  // The index decides how many arguments follow: two for 58, three for the others.
  const uint32_t index = args.own_index();
  const int32_t a = Short(args);
  const int32_t b = Short(args);
  // Index 58 gives a pair, and the third component becomes 0. It returns before the third read,
  // which would otherwise take script data that is not its own and move the returned position too
  // far.
  if (index == 58) {
    render::geometry::kSetSceneTripleTarget(a, b, 0);
    render::geometry::kSetSceneTripleStart(a, b, 0);
    return args.next();
  }
  const int32_t c = Short(args);
  switch (index) {
    // Index 61 writes the same triple to target and start, while 62 and 63 each write one and
    // leave the other alone.
    case 61:
      render::geometry::kSetSceneTripleTarget(a, b, c);
      render::geometry::kSetSceneTripleStart(a, b, c);
      break;
    case 62:
      render::geometry::kSetSceneTripleTarget(a, b, c);
      break;
    case 63:
      render::geometry::kSetSceneTripleStart(a, b, c);
      break;
    default:
      break;
  }
  return args.next();
}
VDK_GUEST_FUNCTION(kSceneTripleProcedures, SceneTripleProcedures);

uint32_t SetSceneFloatTriple(uint32_t owner, uint32_t first) {
  Enter(kSetSceneFloatTriple);
  ArgumentReader args(owner, first);
  // Read into locals one at a time, so that x, y and z follow the script's order whatever order
  // the call evaluates its arguments in.
  const float x = args.RawFloat();
  const float y = args.RawFloat();
  const float z = args.RawFloat();
  render::geometry::kStoreSceneFloatTriple(x, y, z);
  return args.next();
}
VDK_GUEST_FUNCTION(kSetSceneFloatTriple, SetSceneFloatTriple);

uint32_t SetSceneVectorScaled(uint32_t owner, uint32_t first) {
  Enter(kSetSceneVectorScaled);
  ArgumentReader args(owner, first);
  const vdk::guest::StackLocal<engine::transform::Vector3> v;
  args.Vector(v.ptr());
  const float k = *image::kImageFloat56A4;
  // The vector is viewed as three consecutive floats and scaled in place. Only the stack copy
  // changes, and its address is what the setter receives.
  auto c = v.ptr().As<vdk::be_f32>();
  for (int i = 0; i < 3; ++i)
    c[i] = c[i] * k;
  render::geometry::kSetSceneVector(v.address());
  return args.next();
}
VDK_GUEST_FUNCTION(kSetSceneVectorScaled, SetSceneVectorScaled);

uint32_t SceneHookProcedures(uint32_t owner, uint32_t first) {
  Enter(kSceneHookProcedures);
  ArgumentReader args(owner, first);
  // The three floats are consumed before the index is looked at, so the script position advances
  // equally for both hooks and for an unknown index.
  const float x = args.RawFloat();
  const float y = args.RawFloat();
  const float z = args.RawFloat();
  switch (args.own_index()) {
    case 64:
      render::geometry::kEmptySceneHookA(x, y, z);
      break;
    case 65:
      render::geometry::kEmptySceneHookB(x, y, z);
      break;
    default:
      break;
  }
  return args.next();
}
VDK_GUEST_FUNCTION(kSceneHookProcedures, SceneHookProcedures);

uint32_t SetSceneFlagBits(uint32_t owner, uint32_t first) {
  Enter(kSetSceneFlagBits);
  ArgumentReader args(owner, first);
  // The byte is taken as signed, so 128 to 255 turn negative and fall into the branch below 64.
  // For example 200 becomes -56, and the cast back hands 200 to flag B.
  const int8_t v = static_cast<int8_t>(args.RawByte());
  if (v < 64) {
    render::geometry::kSetSceneFlagB(static_cast<uint8_t>(v));
    return args.next();
  }
  // From 64 up the value is a command on flag A: 64 and 65 clear and set bit 0, 66 and 67 clear
  // and set bit 1. The current byte is fetched first so that its other bits survive: with A at 3,
  // command 66 leaves 1. Values 68 to 127 write A back unchanged.
  uint8_t a = render::geometry::kGetSceneFlagA();
  switch (v) {
    case 64:
      a = static_cast<uint8_t>(a & ~0x01);
      break;
    case 65:
      a = static_cast<uint8_t>(a | 0x01);
      break;
    case 66:
      a = static_cast<uint8_t>(a & ~0x02);
      break;
    case 67:
      a = static_cast<uint8_t>(a | 0x02);
      break;
    default:
      break;
  }
  render::geometry::kSetSceneFlagA(a);
  return args.next();
}
VDK_GUEST_FUNCTION(kSetSceneFlagBits, SetSceneFlagBits);

uint32_t SetEngineFlagBit(uint32_t owner, uint32_t first) {
  Enter(kSetEngineFlagBit);
  ArgumentReader args(owner, first);
  // Both words are read before the range test, so a rejected bit number still leaves the script
  // position after the two arguments.
  const int32_t bit = static_cast<int32_t>(args.RawWord());
  int32_t mode = static_cast<int32_t>(args.RawWord());
  // Shifting a 32-bit value by a negative count or by 32 and more is undefined in C++, so such bit
  // numbers change nothing.
  if (bit < 0 || bit > 31) return args.next();
  const uint32_t mask = 1u << bit;
  const uint32_t word = *kEngineFlagWord;
  // Mode 2 toggles: it is first turned into clear or set from the bit's present state, so it must
  // come before the two tests below. With bit 3 and a word of 0x0A, the mask is 0x08, the mode
  // becomes 0 and the word ends as 0x02. Modes other than 0, 1 and 2 leave the word alone.
  if (mode == 2) mode = (word & mask) != 0 ? 0 : 1;
  if (mode == 0) *kEngineFlagWord = word & ~mask;
  if (mode == 1) *kEngineFlagWord = word | mask;
  return args.next();
}
VDK_GUEST_FUNCTION(kSetEngineFlagBit, SetEngineFlagBit);

uint32_t AuxiliaryTextureProcedures(uint32_t /*owner*/, uint32_t first) {
  Enter(kAuxiliaryTextureProcedures);
  // These procedures take no arguments, so no reader is built: the index is looked up directly,
  // and the position comes back as it was given.
  switch (OwnIndex(first)) {
    case 862:
      render::core::kCreateAuxiliaryTextures();
      break;
    case 863:
      render::core::kReleaseAuxiliaryTextures();
      break;
    default:
      break;
  }
  return first;
}
VDK_GUEST_FUNCTION(kAuxiliaryTextureProcedures, AuxiliaryTextureProcedures);

uint32_t EmptySceneProcedure(uint32_t /*owner*/, uint32_t first) {
  Enter(kNoOperations);
  return first;
}
VDK_GUEST_FUNCTION(kNoOperations, EmptySceneProcedure);

}  // namespace tavo::script::builtins
