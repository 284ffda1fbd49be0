// The controller-driven movement procedure: one controller slot's stick and direction buttons
// turned into a movement request for the script's owner. The stick is calibrated (the slot's
// ranges widen to the values seen) and scaled to percentages, the buttons and the magnitude are
// smoothed over the elapsed frames, a dead zone applies, and the input becomes a world vector in
// the target's frame (mode 2) or relative to the direction from the owner to the target (other
// modes), which may turn the owner toward it. Everything lands in the slot's motion outputs.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/math.h>

#include "engine/game/engine_state_records.h"
#include "engine/game/game_api.h"
#include "engine/game/game_records.h"
#include "engine/objects/objects_component_api.h"
#include "engine/objects/objects_records.h"
#include "engine/scene/scene_api.h"
#include "engine/scene/scene_records.h"
#include "engine/transform/transform_api.h"
#include "engine/transform/transform_axes_api.h"
#include "engine/transform/transform_ops_api.h"
#include "motion/camera/camera_api.h"
#include "script/builtins/arguments/reader.h"
#include "script/input/controls_api.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_tables.h"
#include "script/typed_values/controller_movement_records.h"

namespace tavo::script::typed_values {

using builtins::ArgumentReader;
using builtins::OwnIndex;

namespace {

namespace transform = engine::transform;
using transform::Transform;
using transform::Vector3;
using vdk::ppc::Fmadd;
using vdk::ppc::Fmsub;

// ProcControllerMovement resolves its target, reads its arguments, turns either the buttons or the
// stick into the percentages p0 and p1, and makes a vector of them. Every return path first hands
// its result to Store and then returns args.next(). The percentages give the direction, while the
// length comes from a separately smoothed magnitude. Some state outlives the call, kept per slot:
// the calibrated ranges, kSmoothedButtonAxis0 and kSmoothedButtonAxis1, and the settings that
// Store writes. Zero vectors are caught before they are normalised, so those tests must stay ahead
// of the divisions.
inline constexpr vdk::guest::Entry<0x8224AAE8, interpreter::ProcedureFn> kProcControllerMovement;

// The slot's controls and ranges as the pad-slot getters write them (a local record).
struct SlotInputs {
  vdk::be_u32 axis0;          // +92
  vdk::be_u32 axis1;          // +96
  vdk::be_u32 axis0_down;     // +116
  vdk::be_u32 axis0_step;     // +120
  vdk::be_u32 axis1_low;      // +108
  vdk::be_u32 axis1_step;     // +112
  vdk::be_u32 modifier;       // +124
  vdk::be_s8 range0[2];       // pair A: minimum, maximum
  vdk::be_s8 range1[2];       // pair B
  vdk::be_s8 centre[2];       // pair C
  vdk::Pad<2> unused;
};

struct Axes {
  Vector3 x;
  Vector3 y;
  Vector3 z;
};

struct V3 {
  float x, y, z;
};

V3 Read(const Vector3& v) {
  return {v.x, v.y, v.z};
}

// An exact test, used as the guard before dividing by a length; negative zero also counts as zero.
bool IsZero(const V3& v) {
  return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

// x, then y, then z, each product added with one rounding.
float Dot(const V3& a, const V3& b) {
  return Fmadd(a.z, b.z, Fmadd(a.y, b.y, a.x * b.x));
}

float Length(const V3& v) {
  return std::sqrt(Dot(v, v));
}

V3 Scale(const V3& v, float s) {
  return {v.x * s, v.y * s, v.z * s};
}

// k, k^2, k^3 for one, two and three frames, k^4 for any other count.
float PerFrames(float k, int32_t frames) {
  // With k = 0.5, one frame keeps 0.5, two keep 0.25, three keep 0.125, and five keep 0.0625 like
  // four.
  const float k2 = k * k;
  if (frames == 1) return k;
  if (frames == 2) return k2;
  if (frames == 3) return k2 * k;
  return k2 * k2;
}

bool Down(uint32_t control) {
  return control != 0 && script::input::kIsControlDown(control) != 0;
}

// A slot with no control bound to the axis reads as 0.
int32_t StickValue(uint32_t control) {
  if (control == 0) return 0;
  return vdk::ppc::ConvertToInt32TowardZero(script::input::kGetControlValue(control));
}

// Widens the range to the raw value, compared as a signed 16-bit number.
void Calibrate(int32_t raw, vdk::be_s8 (&range)[2]) {
  const int16_t value = static_cast<int16_t>(raw);
  if (value > range[1]) {
    range[1] = static_cast<int8_t>(raw);
  } else if (value < range[0]) {
    range[0] = static_cast<int8_t>(raw);
  }
}

// A zero divisor yields 0, which covers a range with no width on one side. The -1 case negates in
// unsigned arithmetic because INT32_MIN / -1 overflows.
int32_t Divide(int32_t a, int32_t b) {
  if (b == 0) return 0;
  if (b == -1) return static_cast<int32_t>(0u - static_cast<uint32_t>(a));
  return a / b;
}

// Multiplies as unsigned so that a large product wraps instead of being undefined signed overflow.
int32_t Times(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

// The percentage of the deflection from the centre toward the end of the range it points to.
int32_t Percentage(int32_t raw, int8_t centre, int8_t low, int8_t high) {
  // With centre 10, low -90 and high 110, raw 60 gives 100 * 50 / 100 = 50, and raw -40 gives -100
  // * -50 / -100 = -50. The sign of the result follows the side of the centre.
  const int32_t d = static_cast<int32_t>(static_cast<uint32_t>(raw) - static_cast<uint32_t>(centre));
  if (d > 0) return Divide(Times(100, d), high - centre);
  if (d < 0) return Divide(Times(-100, d), low - centre);
  return 0;
}

float Sign(float v) {
  if (v > 0.0f) return 1.0f;
  if (v < 0.0f) return -1.0f;
  return *image::kZero;
}

// How much of an input axis the target-frame mode keeps: the sign of the dot product of the
// owner's and the target's axes times the aligned part, at most one unit.
float AlignmentWeight(float dot) {
  // The power is taken of the absolute value, since a negative base with a fractional exponent
  // gives NaN; Sign puts the direction back afterwards.
  const float power = static_cast<float>(vdk::crt::Pow(std::fabs(dot), *kAlignmentExponent));
  float weight = *image::kImageFloat539C * power;
  const float unit = *image::kOne;
  if (weight > unit) weight = unit;
  return Sign(dot) * weight;
}

// The result can be null for a missing node or for a node without a global transform, so callers
// test its address before use.
vdk::GuestPtr<Transform> GlobalOf(uint32_t node) {
  if (node == 0) return vdk::GuestPtr<Transform>(0);
  return vdk::GuestPtr<engine::scene::SceneNode>(node)->global.get();
}

V3 Translation(vdk::GuestPtr<Transform> t) {
  const auto& row = t->matrix.m;
  return {row[12], row[13], row[14]};
}

// The three axes of a node's global transform; zero axes for a node without one.
Axes NodeAxes(vdk::GuestPtr<Transform> global) {
  vdk::guest::StackLocal<Axes> axes;
  if (global.address() != 0) {
    transform::kGetTransformAxes(global, axes.ptr().Field(&Axes::x), axes.ptr().Field(&Axes::y),
                                 axes.ptr().Field(&Axes::z));
  }
  return *axes;
}

// The target's inversion byte (its game object's state record +597); 0 without one.
uint8_t InvertByte(uint32_t target) {
  const uint32_t object = interpreter::GameObjectOfHandle(target);
  if (object == 0) return 0;
  const uint32_t state = vdk::guest::At<engine::objects::GameObject>(object).object_state;
  if (state == 0) return 0;
  return engine::objects::kGetStateByte597(vdk::GuestPtr<engine::objects::ObjectStateRecord>(state));
}

// Turns the owner about its vertical by the angle, re-derives its local transform and brings its
// motion record along.
void TurnOwner(uint32_t owner, vdk::GuestPtr<Transform> global, float angle) {
  vdk::guest::StackLocal<Transform> rotation;
  transform::kSetTransformIdentity(rotation.ptr());
  transform::kRotateTransformY(rotation.ptr(), angle);
  // Writes the turned axes back into the owner's own global transform and keeps its translation,
  // so the owner turns in place. The local transform and the motion record are updated from this
  // result and must come after it.
  transform::kMultiplyTransformsKeepTranslation(global, rotation.ptr(), global);
  engine::scene::DeriveLocalWhenLinked(engine::scene::NodePtr(owner));
  const uint32_t object = interpreter::GameObjectOfHandle(owner);
  if (object == 0) return;
  const uint32_t cell = vdk::guest::At<engine::objects::GameObject>(object).motion_link;
  if (cell == 0) return;
  // The link leads to a cell whose first word is the motion record's address, so there are two
  // loads and either may be zero.
  const uint32_t motion = vdk::guest::At<vdk::be_u32>(cell);
  if (motion != 0) motion::camera::kSyncMotionToTransform(motion, global.address());
}

// All fields start at zero, so an early exit only has to fill in what it knows.
struct Outputs {
  V3 v{};
  int32_t p0 = 0;
  int32_t p1 = 0;
  float m = 0.0f;
  float raw = 0.0f;
  float angle = 0.0f;
  uint32_t sector = 0;
};

void Store(uint8_t slot, const Outputs& out) {
  vdk::guest::StackLocal<Vector3> v;
  v->x = out.v.x;
  v->y = out.v.y;
  v->z = out.v.z;
  // Negative percentages are passed as their low 16 bits: -100 becomes 65436.
  script::input::kSetPadSettings(slot, v.address(), static_cast<uint16_t>(out.p0),
                                 static_cast<uint16_t>(out.p1), out.m, out.raw, out.angle,
                                 out.sector);
}

}  // namespace

uint32_t ProcControllerMovement(uint32_t owner, uint32_t first, uint32_t /*result*/) {
  vdk::guest::Enter(kProcControllerMovement);
  const float zero = *image::kZero;
  const float unit = *image::kOne;
  float bx = zero;  // button value of axis 1
  float by = zero;  // button value of axis 0
  bool any = false;

  vdk::guest::StackLocal<vdk::be_u32> target_slot;
  *target_slot = owner;
  interpreter::kResolveBuiltinTarget(interpreter::kGetProcedureFlags(OwnIndex(first)), owner,
                                     target_slot.address());
  // The override works on the slot in place, so the target is read from it only after this call.
  engine::game::kApplyControlTargetOverride(target_slot.address());
  const uint32_t target = *target_slot;
  const bool inverted = InvertByte(target) != 0;

  ArgumentReader args(owner, first);
  const uint8_t number = static_cast<uint8_t>(args.TruncatedFloat64());
  *kLastMovementController = number;
  // The slot indexes the smoothed button arrays, so a number outside them falls back to slot 0.
  // The last-controller global keeps the number as the script gave it.
  const uint8_t slot = number < kMovementSlotCount ? number : 0;
  vdk::guest::StackLocal<SlotInputs> in;
  script::input::kGetPadSlotWords(slot, in.address() + offsetof(SlotInputs, axis0),
                                  in.address() + offsetof(SlotInputs, axis1));
  script::input::kGetPadSlotFiveWords(slot, in.address() + offsetof(SlotInputs, axis0_down),
                                      in.address() + offsetof(SlotInputs, axis0_step),
                                      in.address() + offsetof(SlotInputs, axis1_low),
                                      in.address() + offsetof(SlotInputs, axis1_step),
                                      in.address() + offsetof(SlotInputs, modifier));
  // The six range bytes are addressed by offset from range0, so range0, range1 and centre must
  // stay adjacent and in this order.
  const uint32_t ranges = in.address() + offsetof(SlotInputs, range0);
  script::input::kGetPadSlotPairA(slot, ranges, ranges + 1);
  script::input::kGetPadSlotPairB(slot, ranges + 2, ranges + 3);
  script::input::GetPadSlotPairC(slot, ranges + 4, ranges + 5);
  const bool unsmoothed = script::input::kGetPadSlotByte(slot) != 0;

  // The arguments are taken in script order and all before the first early exit, so the node
  // returned lies past the whole list on each path.
  const float dead_zone = args.Float();
  const float min_turn = *image::kAngleArgumentScale * args.Float();
  float turn_rate = args.Float();
  const float smoothing = args.Float();
  const int32_t mode = args.TruncatedFloat();
  uint32_t turn_flag = args.RawWord();
  const uint32_t sector_flag = args.RawWord();

  Outputs out;
  out.v = {zero, zero, zero};
  out.m = out.raw = out.angle = zero;
  // Mode 0 clears the slot's outputs but leaves its calibrated ranges and smoothed button values
  // as they were.
  if (mode == 0) {
    Store(slot, out);
    return args.next();
  }

  const float ticks = static_cast<float>(static_cast<int32_t>(uint32_t{*engine::game::kFrameTimeCount}));
  // Adding the half before truncating rounds to the nearest frame count, so a ratio of 1.6 gives
  // 2.
  const int32_t frames = vdk::ppc::ConvertToInt32TowardZero(
      ticks / (*engine::game::kFrameTickLength * *image::kImageFloat5DA8) + *image::kHalf);

  const float low = *image::kImageFloatA43C;
  const float step = *image::kImageFloat5DC0;
  if (Down(in->axis1_low)) {
    bx = low;
    any = true;
  }
  // Adds rather than assigns, so holding both buttons of the axis combines them into low + step.
  if (Down(in->axis1_step)) {
    bx = bx + step;
    any = true;
  }
  // Inversion swaps the two directions of this axis only. Without it the first button gives step,
  // the second alone gives -step, and both together cancel to 0.
  if (Down(in->axis0_step)) {
    by = inverted ? low : step;
    any = true;
  }
  if (Down(in->axis0_down)) {
    by = inverted ? by + step : by - step;
    any = true;
  }

  int32_t p0 = 0;
  int32_t p1 = 0;
  // Buttons take precedence: the stick is read and calibrated only while no direction button is
  // down.
  if (!any) {
    int32_t raw0 = StickValue(in->axis0);
    const int32_t raw1 = StickValue(in->axis1);
    if (inverted) raw0 = static_cast<int32_t>(0u - static_cast<uint32_t>(raw0));
    // Widening comes before the percentage so that a new extreme reads as full deflection. With
    // centre 0 and high 90, raw 100 first moves high to 100 and gives 100, not 111.
    Calibrate(raw0, in->range0);
    Calibrate(raw1, in->range1);
    script::input::kSetPadSlotPairA(slot, static_cast<uint8_t>(int8_t{in->range0[0]}),
                                    static_cast<uint8_t>(int8_t{in->range0[1]}));
    script::input::kSetPadSlotPairB(slot, static_cast<uint8_t>(int8_t{in->range1[0]}),
                                    static_cast<uint8_t>(int8_t{in->range1[1]}));
    p0 = Percentage(raw0, in->centre[0], in->range0[0], in->range0[1]);
    p1 = Percentage(raw1, in->centre[1], in->range1[0], in->range1[1]);
    const int32_t q = static_cast<int32_t>(static_cast<uint32_t>(Times(p0, p0)) +
                                           static_cast<uint32_t>(Times(p1, p1)));
    // Diagonal input beyond the limit is brought back to a length of about 100: p0 = p1 = 100 has
    // length 141.4, and each becomes 70 after truncation.
    if (*kStickRadiusSquaredLimit < static_cast<float>(q)) {
      const float scale = unit / std::sqrt(static_cast<float>(q));
      p0 = vdk::ppc::ConvertToInt32TowardZero(scale * static_cast<float>(Times(100, p0)));
      p1 = vdk::ppc::ConvertToInt32TowardZero(scale * static_cast<float>(Times(100, p1)));
    }
  } else {
    float k = *image::kImageFloat9D84;
    if (Down(in->modifier)) {
      bx = *image::kHalf * bx;
      by = *image::kHalf * by;
      k = *image::kImageFloatFC14;
    }
    // The diagonal factor applies only when both axes carry a value; a single axis keeps its full
    // size.
    if (bx != zero && by != zero) {
      bx = *image::kImageFloatFB20 * bx;
      by = *image::kImageFloatFB20 * by;
    }
    if (!unsmoothed) {
      const float kept = PerFrames(k, frames);
      // Moves from the stored value toward the new one and keeps the fraction kept of the gap:
      // from 0 toward 100 with 0.25 kept gives 75.
      bx = Fmadd(kSmoothedButtonAxis1[slot] - bx, kept, bx);
      by = Fmadd(kSmoothedButtonAxis0[slot] - by, kept, by);
    }
    p1 = vdk::ppc::ConvertToInt32TowardZero(bx);
    p0 = vdk::ppc::ConvertToInt32TowardZero(by);
  }
  // Stores the untruncated values for the next call. On the stick path both are still zero, so
  // button smoothing starts afresh after stick use.
  kSmoothedButtonAxis1[slot] = bx;
  kSmoothedButtonAxis0[slot] = by;

  if (mode == 2) {
    turn_rate = zero;
    turn_flag = 0;
  }
  // The default layout puts the input in the xy plane for the reference direction below. Mode 2
  // uses x and z instead, to match the axes it weighs.
  V3 v{-static_cast<float>(p0), static_cast<float>(p1), zero};
  if (mode == 2) v = {-static_cast<float>(p0), zero, -static_cast<float>(p1)};
  float raw_magnitude = Length(v);
  // A raw input at or below the dead zone loses its direction here, yet the smoothed magnitude
  // below may still be fading out.
  if (raw_magnitude <= dead_zone) {
    v = {zero, zero, zero};
    raw_magnitude = zero;
    turn_flag = 0;
  }
  float magnitude = raw_magnitude;
  if (smoothing > zero) {
    magnitude = Fmadd(script::input::kGetPadSlotFloatA(slot) - raw_magnitude,
                      PerFrames(smoothing, frames), raw_magnitude);
    // When the smoothed magnitude runs ahead of the raw one by more than the dead zone, the
    // direction is dropped but the magnitude stays. From 80 toward 0 with 0.25 kept it is 20,
    // which a dead zone of 10 lets through with a zero vector.
    if (magnitude - raw_magnitude > dead_zone) {
      v = {zero, zero, zero};
      turn_flag = 0;
    }
  }
  out.m = magnitude;
  out.raw = raw_magnitude;
  // Only the two magnitudes are reported here; vector, percentages, angle and sector stay zero.
  // The test is strict, so a magnitude equal to the dead zone goes on.
  if (magnitude < dead_zone) {
    Store(slot, out);
    return args.next();
  }

  float facing = zero;
  const vdk::GuestPtr<Transform> owner_global = GlobalOf(owner);
  const vdk::GuestPtr<Transform> target_global = GlobalOf(target);
  if (mode == 2) {
    if (!IsZero(v)) v = Scale(Scale(v, unit / Length(v)), magnitude);
    const Axes o = NodeAxes(owner_global);
    const Axes t = NodeAxes(target_global);
    const V3 xo = Read(o.x);
    const V3 zo = Read(o.z);
    // Each component is weighted by how well the owner's axis matches the target's. An opposed
    // axis flips the input and a perpendicular one removes it, because Sign gives 0.
    const float wx = AlignmentWeight(Dot(xo, Read(t.x))) * v.x;
    const float wz = AlignmentWeight(Dot(zo, Read(t.z))) * v.z;
    v = {Fmadd(wz, zo.x, wx * xo.x), Fmadd(wz, zo.y, wx * xo.y), Fmadd(wz, zo.z, wx * xo.z)};
  } else {
    const auto flat = [&](void (*get)(vdk::GuestPtr<Transform>, vdk::GuestPtr<Vector3>)) {
      vdk::guest::StackLocal<Vector3> axis;
      if (target_global.address() != 0) get(target_global, axis.ptr());
      return V3{axis->x, axis->y, zero};
    };
    // Captures nothing, so it converts to the plain function pointer that flat takes.
    const auto axis_y = [](vdk::GuestPtr<Transform> t, vdk::GuestPtr<Vector3> out_axis) {
      transform::kGetTransformAxisY(t, out_axis);
    };
    const auto axis_z = [](vdk::GuestPtr<Transform> t, vdk::GuestPtr<Vector3> out_axis) {
      transform::kGetTransformAxisZ(t, out_axis);
    };
    V3 d{zero, zero, zero};
    // Stays zero when either transform is missing, and also comes out zero when the target is the
    // owner itself; the target's own axes then serve as reference.
    if (owner_global.address() != 0 && target_global.address() != 0) {
      const V3 a = Translation(target_global);
      const V3 b = Translation(owner_global);
      d = {a.x - b.x, a.y - b.y, a.z - b.z};
    }
    if (!IsZero(d)) d = Scale(d, unit / Length(d));
    V3 r;
    // The line to the target is used only while the input is not pulling back and the line is not
    // too steep. Otherwise the target's flattened y axis is taken, or its z axis when that
    // vanishes.
    if (!IsZero(d) && p1 >= 0 && std::fabs(d.z) <= *image::kImageFloat9388) {
      r = {d.x, d.y, zero};
      if (IsZero(r)) r = flat(axis_z);
    } else {
      r = flat(axis_y);
      if (IsZero(r)) r = flat(axis_z);
    }
    // With no reference direction the input is stored untransformed, and the owner is not turned.
    if (IsZero(r)) {
      out.v = v;
      out.p0 = p0;
      out.p1 = p1;
      out.sector = sector_flag;
      Store(slot, out);
      return args.next();
    }
    r = Scale(r, unit / Length(r));
    // This is r crossed with (0, 0, 1), a sideways axis in the plane. For r = (1, 0, 0) it is (0,
    // -1, 0), and an input v of (0, 100, 0) becomes w = (100, 0, 0) along r.
    const V3 cross{r.y - r.z * zero, r.z * zero - r.x, r.x * zero - r.y * zero};
    V3 w{Fmadd(v.z, zero, Fmadd(v.y, r.x, v.x * cross.x)),
         Fmadd(v.z, zero, Fmadd(v.y, r.y, v.x * cross.y)),
         Fmadd(v.z, unit, Fmadd(v.y, r.z, v.x * cross.z))};
    // A zero input (a dead zone of zero or less, or an input the magnitude smoothing cancelled)
    // has no direction: it stays zero and faces nowhere.
    const bool no_direction = IsZero(w);
    if (!no_direction) w = Scale(w, unit / Length(w));

    vdk::guest::StackLocal<Vector3> owner_y;
    if (owner_global.address() != 0) transform::kGetTransformAxisY(owner_global, owner_y.ptr());
    // The owner's facing is its negated y axis without the z part. If nothing remains, no angle
    // can be measured and the untransformed input is stored.
    V3 f{-owner_y->x, -owner_y->y, zero};
    if (f.x == 0.0f && f.y == 0.0f) {
      out.v = v;
      out.p0 = p0;
      out.p1 = p1;
      out.sector = sector_flag;
      Store(slot, out);
      return args.next();
    }
    f = Scale(f, unit / Length(f));
    float angle = zero;
    if (!no_direction) {
      float c = Dot(w, f);
      // Rounding can push the dot product of two unit vectors just past 1 or -1, where the arc
      // cosine is NaN.
      if (c < *image::kMinusOne) c = *image::kMinusOne;
      if (c > unit) c = unit;
      angle = vdk::crt::Acosf(c);
      // The z part of f cross w gives the side. With f = (0, -1), w = (1, 0) gives 1 and keeps the
      // angle positive, while w = (-1, 0) gives -1 and negates it.
      if (Fmsub(f.x, w.y, f.y * w.x) < zero) angle = -angle;
    }
    if (turn_flag != 0 && turn_rate != zero) {
      float turn = *image::kTransformTolerance * ticks * turn_rate * angle * magnitude;
      // Limits the step to the remaining angle, so a long frame cannot swing the owner past the
      // direction.
      if (std::fabs(turn) > std::fabs(angle)) turn = angle;
      // The owner turns only for a flag of exactly 1, a step above the minimum and live raw input;
      // a magnitude that is merely fading out does not turn it.
      if (std::fabs(turn) > min_turn && raw_magnitude != zero && turn_flag == 1 &&
          owner_global.address() != 0) {
        TurnOwner(owner, owner_global, turn);
      }
    }
    // w is a unit vector or zero, so the smoothed magnitude alone sets the length.
    v = Scale(w, magnitude);
    // Reports the angle measured before any turn made above.
    facing = *image::kAngleResultScale * angle;
  }

  uint32_t sector = 0;
  if (sector_flag != 0) {
    if (mode == 2) {
      const int32_t a = p1;
      const int32_t b = p0;
      const int32_t minus_a = static_cast<int32_t>(0u - static_cast<uint32_t>(a));
      // The two diagonals split the input into four sectors: p1 = 100 with p0 = 0 gives 3, p1 =
      // -100 gives 1, p0 = 100 with p1 = 0 gives 2, and p0 = -100 gives 4.
      if (a >= b) {
        sector = minus_a >= b ? 4 : 3;
      } else {
        sector = minus_a < b ? 2 : 1;
      }
    } else {
      const float size = std::fabs(facing);
      // Sector 1 is ahead within the first limit, 4 and 2 are the positive and negative sides, and
      // 3 is whatever lies at or past the side limit.
      if (size <= *image::kImageFloat9A2C) {
        sector = 1;
      } else if (size < *kSideSectorLimit) {
        sector = facing > zero ? 4 : 2;
      } else {
        sector = 3;
      }
    }
  }
  out.v = v;
  out.p0 = p0;
  out.p1 = p1;
  out.angle = facing;
  out.sector = sector;
  Store(slot, out);
  return args.next();
}
VDK_GUEST_FUNCTION(kProcControllerMovement, ProcControllerMovement);

}  // namespace tavo::script::typed_values
