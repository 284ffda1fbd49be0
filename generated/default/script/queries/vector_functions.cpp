// Vector built-ins: the six operations of the vector function (projection, blends plain and per
// frame, scaling, length, rotation about an axis), the dot product, the reflection-style
// combination, the jittered vector, the world position of a position record, and directions
// turned into and out of the target's space.

#include <bit>
#include <cmath>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/math.h>
#include <vdkruntime/guest_memory.h>

#include "engine/scene/scene_records.h"
#include "engine/transform/transform_api.h"
#include "engine/transform/transform_records.h"
#include "image_constants.h"
#include "render/geometry/geometry_api.h"
#include "script/builtins/arguments/reader.h"
#include "script/builtins/arguments/target.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_position_records.h"
#include "script/interpreter/interpreter_records.h"
#include "script/interpreter/interpreter_tables.h"
#include "script/queries/numbers_internal.h"

namespace tavo::script::queries {

using builtins::ArgumentReader;
using Function = interpreter::FunctionFn;
using interpreter::ScriptValue;
using interpreter::ValueRef;
namespace transform = engine::transform;

namespace {

// A host-side copy for arithmetic; results return to guest memory as bit patterns through
// StoreVector.
struct Vec {
  float x, y, z;
};

// Reinterprets the bits without converting a number: 0x3F800000 becomes 1.0.
float WordFloat(uint32_t word) {
  return std::bit_cast<float>(word);
}
// Takes the three words as floats whatever the type word says.
Vec VectorOf(const ScriptValue& value) {
  return {WordFloat(value.word[0]), WordFloat(value.word[1]), WordFloat(value.word[2])};
}
bool IsZero(float f) {
  // Dropping the sign bit makes -0.0 count as zero. A NaN or a tiny denormal still has bits left
  // and does not.
  return (std::bit_cast<uint32_t>(f) & 0x7FFFFFFFu) == 0;
}
// x*x, then y*y and z*z added by fused multiply-adds.
float Dot(const Vec& a, const Vec& b) {
  // The nesting fixes the order of rounding, so regrouping the terms could change the last bits.
  // For (1, 2, 3) and (4, 5, 6) the running sum is 4, 14, 32.
  return Fma(a.z, b.z, Fma(a.y, b.y, a.x * b.x));
}

// Leaves the type word alone; a caller has to set it separately, which lets the words and the type
// come from different arguments.
void StoreWords(uint32_t result, uint32_t x, uint32_t y, uint32_t z) {
  const ValueRef value(result);
  value->word[0] = x;
  value->word[1] = y;
  value->word[2] = z;
}
void StoreVector(uint32_t result, const Vec& v) {
  StoreWords(result, std::bit_cast<uint32_t>(v.x), std::bit_cast<uint32_t>(v.y),
             std::bit_cast<uint32_t>(v.z));
}
// The words of a kept vector, moved unchanged.
void StoreKept(uint32_t result, const ScriptValue& kept) {
  StoreWords(result, kept.word[0], kept.word[1], kept.word[2]);
}
void StoreType(uint32_t result, uint32_t type) {
  ValueRef(result)->type = type;
}
// Used where an argument passes through as the answer, type included.
void CopyValue(uint32_t result, const ScriptValue& value) {
  StoreKept(result, value);
  StoreType(result, value.type);
}

}  // namespace

inline constexpr vdk::guest::Entry<0x82260EB8, Function> kFnVectorOperation;
inline constexpr vdk::guest::Entry<0x82255838, Function> kFnDotProduct;
inline constexpr vdk::guest::Entry<0x822562B0, Function> kFnReflectVector;
inline constexpr vdk::guest::Entry<0x82258DE8, Function> kFnJitterVector;
inline constexpr vdk::guest::Entry<0x82257338, Function> kFnWorldPositionOf;
inline constexpr vdk::guest::Entry<0x82257688, Function> kFnTurnByTargetTransform;
inline constexpr vdk::guest::Entry<0x822576F0, Function> kFnTurnByTargetRotation;

// All operations share the first vector; the function's own index then decides how many further
// arguments are read and what type the result gets.
uint32_t VectorOperation(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFnVectorOperation);
  ArgumentReader args(owner, first);
  const uint32_t index = args.own_index();
  args.Any();
  // Has to be a copy, because reading the next argument replaces args.value(). Its raw words also
  // allow an unchanged vector to be returned bit for bit.
  const ScriptValue kept = args.value();
  const Vec a = VectorOf(kept);
  switch (index) {
    case 262: {  // projection onto the direction of d
      args.Any();
      const Vec d = VectorOf(args.value());
      // The type follows the last argument read, here d, even when the words come from the first
      // vector.
      StoreType(result, args.value().type);
      // A zero direction has no length to divide by, so the first vector comes back as it was.
      if (IsZero(d.x) && IsZero(d.y) && IsZero(d.z)) {
        StoreKept(result, kept);
        return args.next();
      }
      // With d (0, 2, 0) and a (3, 4, 5), k is 0.5, n is (0, 1, 0) and dot is 4, which gives (0,
      // 4, 0).
      const float k = *image::kOne / std::sqrt(Dot(d, d));
      const Vec n{k * d.x, k * d.y, k * d.z};
      const float dot = Dot(n, a);
      StoreVector(result, {n.x * dot, n.y * dot, n.z * dot});
      return args.next();
    }
    case 263:
    case 264: {  // b + (a - b) * w
      // The weight stands between the two vectors in the argument list, so it is read before b.
      const float t = args.Float();
      float w = t;
      // Index 264 adjusts the weight by the frame count of the current frame time. A zero weight
      // bypasses that and yields b.
      if (index == 264 && !IsZero(t)) w = PowerOfFrames(t, FramesInFrameTime());
      args.Any();
      const Vec b = VectorOf(args.value());
      StoreType(result, args.value().type);
      // The weight belongs to the first vector: 1 gives a, 0 gives b, and a 10 with b 2 at weight
      // 0.25 gives 4.
      StoreVector(result, {b.x + w * (a.x - b.x), b.y + w * (a.y - b.y), b.z + w * (a.z - b.z)});
      return args.next();
    }
    case 265: {
      const float s = args.Float();
      StoreVector(result, {a.x * s, a.y * s, a.z * s});
      // The last argument was a number here, so the type is written outright instead of being
      // taken from it.
      StoreType(result, interpreter::kVectorValue);
      return args.next();
    }
    case 266: {
      const ValueRef value(result);
      // Fills one word and the type; the result's other two words keep their old contents. A
      // vector (3, 4, 12) gives 13.
      value->word[0] = std::bit_cast<uint32_t>(std::sqrt(Dot(a, a)));
      value->type = interpreter::kFloatValue;
      return args.next();
    }
    case 267: {  // rotation about an axis
      const float angle = args.Float();
      // No turn means no trigonometry, and the first vector's words return exactly.
      if (IsZero(angle)) {
        StoreKept(result, kept);
        StoreType(result, interpreter::kVectorValue);
        // The axis is still unread at this point, so its subtree is stepped over without being
        // evaluated; otherwise the caller would go on from the axis.
        return interpreter::kSkipSubtree(args.next());
      }
      args.Any();
      const Vec axis = VectorOf(args.value());
      StoreType(result, args.value().type);
      // Flipping the top bit negates the float exactly. The half is there because a quaternion
      // holds the sine and cosine of half the turn.
      const float minus_half =
          std::bit_cast<float>(std::bit_cast<uint32_t>(float{*image::kHalf}) ^ 0x80000000u);
      const float h = minus_half * (*image::kAngleArgumentScale * angle);
      const double sine = vdk::crt::Sin(h);
      const double cosine = vdk::crt::Cos(h);
      vdk::guest::StackLocal<transform::Matrix4> rotation;
      // The axis is used as given, so the quaternion has unit length when the axis does. The
      // products are formed in double and rounded to single once.
      transform::MatrixFromQuaternion(
          rotation.ptr(), static_cast<float>(axis.x * sine), static_cast<float>(axis.y * sine),
          static_cast<float>(axis.z * sine), static_cast<float>(cosine));
      vdk::guest::StackLocal<transform::Vector3> turned;
      turned->x = a.x;
      turned->y = a.y;
      turned->z = a.z;
      // Source and destination are the same vector, so the turned value replaces the copy and not
      // the argument.
      transform::kTransformDirectionByMatrix(turned.ptr(), rotation.ptr(), turned.ptr());
      StoreVector(result, {turned->x, turned->y, turned->z});
      return args.next();
    }
    // Any other index answers with the first vector and its own type, and reads no more arguments.
    default:
      CopyValue(result, kept);
      return args.next();
  }
}
VDK_GUEST_FUNCTION(kFnVectorOperation, VectorOperation);

uint32_t DotProduct(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFnDotProduct);
  ArgumentReader args(owner, first);
  args.Any();
  // Taken out before the second read, which replaces args.value().
  const Vec a = VectorOf(args.value());
  args.Any();
  const Vec b = VectorOf(args.value());
  const ValueRef value(result);
  value->word[0] = std::bit_cast<uint32_t>(Dot(a, b));
  // A float result uses the first word alone; the words behind it are not cleared.
  value->type = interpreter::kFloatValue;
  return args.next();
}
VDK_GUEST_FUNCTION(kFnDotProduct, DotProduct);

uint32_t ReflectVector(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFnReflectVector);
  ArgumentReader args(owner, first);
  args.Any();
  const Vec a = VectorOf(args.value());
  args.Any();
  const Vec b = VectorOf(args.value());
  const float t = args.Float();
  // The second vector is not normalised: its length enters once through the dot product and again
  // when j scales it. For perpendicular vectors j is zero and the result is t * a.
  const float j = *image::kImageFloatF4FC * Dot(a, b);
  StoreVector(result, {t * (a.x + j * b.x), t * (a.y + j * b.y), t * (a.z + j * b.z)});
  StoreType(result, interpreter::kVectorValue);
  return args.next();
}
VDK_GUEST_FUNCTION(kFnReflectVector, ReflectVector);

uint32_t JitterVector(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFnJitterVector);
  ArgumentReader args(owner, first);
  vdk::guest::StackLocal<transform::Vector3> copy;
  args.Vector(copy.ptr());
  // The noise is added in place, so it works on a stack copy that is then moved to the result word
  // by word.
  render::geometry::kAddTableNoiseToVector(copy.address());
  const auto words = copy.ptr().As<vdk::be_u32>();
  StoreWords(result, words[0], words[1], words[2]);
  StoreType(result, interpreter::kVectorValue);
  return args.next();
}
VDK_GUEST_FUNCTION(kFnJitterVector, JitterVector);

namespace {

// Whether the node a script's position record names can be read with its global transform.
bool NodeFrameReadable(uint32_t node) {
  const uint8_t* base = vdk::guest::Base();
  // The node's own range is tested before its global field is read, and the transform's range
  // before the caller lets anything follow that pointer.
  if (!vdk::memory::IsGuestRangeCommitted(base, node, sizeof(engine::scene::SceneNode))) {
    return false;
  }
  const transform::TransformPtr global = vdk::GuestPtr<engine::scene::SceneNode>(node)->global;
  return global &&
         vdk::memory::IsGuestRangeCommitted(base, global.address(), sizeof(transform::Transform));
}

}  // namespace

uint32_t WorldPositionOf(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFnWorldPositionOf);
  ArgumentReader args(owner, first);
  const uint32_t record = args.RawWord();
  // Set ahead of the branches, since each of them answers with a vector.
  StoreType(result, interpreter::kVectorValue);
  const uint32_t zero = vdk::guest::At<vdk::be_u32>(image::kZero.address());
  // The record comes from script data: one outside guest memory, or naming a node that is none,
  // answers the zero vector as no record does.
  if (record == 0 || !vdk::memory::IsGuestRangeCommitted(vdk::guest::Base(), record,
                                                         sizeof(interpreter::PositionRecord))) {
    StoreWords(result, zero, zero, zero);
    return args.next();
  }
  const interpreter::PositionRef position(record);
  const uint32_t node = position->node;
  // A record without a node already holds the finished point, so its words are copied as they are.
  if (node == 0) {
    StoreWords(result, position->point[0], position->point[1], position->point[2]);
  } else if (NodeFrameReadable(node)) {
    // Resolving reads the node's global transform, which is why the test above comes first. It
    // receives the result's address directly.
    interpreter::kResolveWorldPosition(record, result);
  } else {
    StoreWords(result, zero, zero, zero);
  }
  return args.next();
}
VDK_GUEST_FUNCTION(kFnWorldPositionOf, WorldPositionOf);

namespace {

// The target's global transform, 0 when the target has none.
uint32_t TargetGlobal(uint32_t owner, uint32_t first) {
  const uint32_t target = builtins::ResolveFunctionTarget(owner, builtins::OwnIndex(first));
  // Lets the caller treat a missing target and a target without a transform alike, as 0.
  if (target == 0) return 0;
  const transform::TransformPtr global = vdk::GuestPtr<engine::scene::SceneNode>(target)->global;
  return global.address();
}

// Evaluates v into the result; the turned vector replaces its words, the type stays as evaluated.
template <typename Turn>
uint32_t TurnArgument(uint32_t owner, uint32_t first, uint32_t result, Turn turn) {
  // The target is looked up before the vector argument is evaluated; the order matters if that
  // evaluation has effects of its own.
  const uint32_t global = TargetGlobal(owner, first);
  ArgumentReader args(owner, first);
  vdk::guest::StackLocal<transform::Vector3> v;
  args.Vector(v.ptr());
  // Writes words and type first, so the return without a frame already has its full answer and the
  // turned case has to replace just the words.
  CopyValue(result, args.value());
  if (global == 0) return args.next();  // no frame to turn by: v as evaluated
  turn(transform::TransformPtr(global), v.ptr());
  const auto words = v.ptr().As<vdk::be_u32>();
  StoreWords(result, words[0], words[1], words[2]);
  return args.next();
}

}  // namespace

uint32_t TurnByTargetTransform(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFnTurnByTargetTransform);
  // The vector serves as input and output, which is what TurnArgument expects of a turn: it reads
  // the answer back from v.
  return TurnArgument(owner, first, result, [](transform::TransformPtr global, auto v) {
    transform::kRotateDirection(v, global, v);
  });
}
VDK_GUEST_FUNCTION(kFnTurnByTargetTransform, TurnByTargetTransform);

uint32_t TurnByTargetRotation(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFnTurnByTargetRotation);
  return TurnArgument(owner, first, result, [](transform::TransformPtr global, auto v) {
    // The inverse is built in a separate local, so the target's own transform stays unchanged for
    // its other users.
    vdk::guest::StackLocal<transform::Transform> inverse;
    transform::kInvertRigidTransform(inverse.ptr(), global);
    transform::kTransformDirection(v, inverse.ptr(), v);
  });
}
VDK_GUEST_FUNCTION(kFnTurnByTargetRotation, TurnByTargetRotation);

}  // namespace tavo::script::queries
