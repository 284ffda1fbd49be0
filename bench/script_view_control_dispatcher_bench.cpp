// The view motion dispatchers against baselines in the same run: one step of the three records
// (slots 0 to 2), each driving its own object with its own subject and state record, against the
// same steps on native-endian host records. The calls into other subsystems (the transform axes,
// the axis reader, the follow vectors, the state-id test, the effects and the view projection)
// go to stand-ins on both sides, the guest's through the function table. The host follows the
// path the scene takes and aborts on any other; both sides' records and blocks are compared bit
// for bit before timing.
//
// Dispatcher C's scene: the gate byte set, no reset request, no aim target, the aim locked (the
// smoothed offsets stay zero), the subject facing along the look direction (no turn), the
// pitch below the base (the distance shortened) and the aim point on screen.
//
// Dispatcher A's scene: the subject mode (not free), no reset or recentre request, input D
// active past its dead band (the pitch lowered step by step down to the lowest pitch, then held
// there), the subject in neither steering state (no yaw), the aim ray and both side probes
// meeting nothing, no turn, the published pitch below the base (the distance shortened).
//
// Dispatcher B's scene: the gate byte clear, the sticks idle (no move vectors, the pitch at
// rest), no target, no focus or linked state, the subject's motion above the height bound, the
// aim not locked, the swing angle and the base pitch zero (the orbit point unrotated), both
// obstacle probes meeting nothing, no recentre (the idle time below the delay), the distance
// change below its threshold and the facing above the aim's lower angle (the marker parked).
#if __has_include("script/view_control/view_control_api.h")
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <benchmark/benchmark.h>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "effects/particles/particles_api.h"
#include "engine/game/engine_state_records.h"
#include "engine/objects/lists/engine_lists_records.h"
#include "engine/transform/transform_axes_api.h"
#include "engine/game/game_records.h"
#include "engine/objects/objects_kinds_records.h"
#include "engine/scene/scene_api.h"
#include "guest_pair_bench.h"
#include "script/queries/queries_api.h"
#include "script/queries/segment_trace_records.h"
#include "script/vectors/vectors_api.h"
#include "script/view_control/motion_step_b_records.h"
#include "script/view_control/view_control_api.h"
#include "script/view_control/view_control_records.h"
#include "view_control_host_state.h"

namespace {

namespace vc = tavo::script::view_control;
namespace tr = tavo::engine::transform;
using tavo::bench::AsFloat;
using tavo::bench::AsWord;
using tavo::bench::HostFloatWord;
using tavo::bench::HostSetStateFloat;
using tavo::bench::HostState;
using tavo::bench::kHostBlockWords;
using vdk::guest::At;
using vdk::ppc::Fmadd;
using vdk::ppc::Fmsub;
using tavo::bench::Put;
using tavo::bench::PutF;
using tavo::bench::Get;
using tavo::bench::GetF;

// Both sides loop over this count, and slot k is used as the quad slot as well. Raising it also
// needs guest addresses that stay apart, which GuestViewOf spaces by 0x400 for records and 0x1000
// for the other objects.
constexpr uint32_t kViews = 3;

// ---- The image constants the steps read, planted on the guest side and held natively on the
// host side.

struct Constants {
  // The zero is also used as the z component of horizontal vectors, and one and minus one are the
  // clamp bounds of the arccosine input, so these three take part in arithmetic that is compared
  // bit for bit.
  float zero = 0.0f, one = 1.0f, minus_one = -1.0f;
  float base_pitch = 0.0f, nominal_distance = 12.0f;  // the motion parameter block
  // Dispatcher A's pitch starts at the base of 0 and sinks by about 0.16 a step, so it passes -2
  // on the thirteenth step and is clamped there from then on.
  float lowest_pitch = -2.0f, highest_pitch = 1.25f;
  float aim_pitch_offset = -1.0f;
  float free_aim_length = 10.0f;
  float screen_low = 0.0f, screen_high = 640.0f, off_screen = -100.0f;
  float quad_size = 2.0f;
  // With the planted pitch of -1 the shortened distance is 7, which stays at or above
  // close_distance. A value under 4 together with the planted upward hit normal would send the
  // host steps to OffThePath.
  float near_distance = 2.0f, close_distance = 4.0f;
  double turn_threshold = 0.5;
  float reference_axis[3] = {0.0f, 0.0f, 1.0f};
  uint32_t aim_lock = 1;
  // Dispatcher A's pitch step, aim ray and side probes.
  int32_t input_d = 20;
  // Scales the pitch input before it is squared, so a change here changes dispatcher A's step
  // quadratically: 2 in place of 1 would make each step four times as large.
  uint32_t frame_time = 1;
  // Serves two steps: the segment query stamps the trace state with it, and dispatcher B compares
  // it with its recentre delay, so it must stay at or below that delay.
  uint32_t engine_clock = 1234;
  double pitch_input_gain = 0.05;
  float ray_length = 30.0f;
  float side_offset = 1.5f;
  double side_probe_lift = 0.5;
};
// Held in data (not folded into the host code), as a native program reads its tuning.
Constants g_constants;

// Writes the values of g_constants to the guest addresses, so both sides compute from one source.
// It has to run before PlantConstantsB, which overrides the aim lock and the input_d_active flag
// set here.
void PlantConstants() {
  const Constants& c = g_constants;
  PutF(0x82005390, c.zero);
  PutF(0x82005388, c.one);
  PutF(0x82005DBC, c.minus_one);
  PutF(vc::kMotionParamBlock.address() + offsetof(vc::MotionParamBlock, base_pitch), c.base_pitch);
  PutF(vc::kMotionParamBlock.address() + offsetof(vc::MotionParamBlock, nominal_distance),
       c.nominal_distance);
  PutF(0x820151EC, c.lowest_pitch);
  PutF(0x8200F4A8, c.highest_pitch);
  PutF(0x8200F470, c.aim_pitch_offset);
  PutF(0x82005DCC, c.free_aim_length);
  PutF(0x8201528C, c.screen_low);
  PutF(0x82015288, c.screen_high);
  PutF(0x82015284, c.off_screen);
  PutF(0x82005DB8, c.quad_size);
  PutF(0x82009398, c.near_distance);
  PutF(0x82009390, c.close_distance);
  // The double constants need the eight-byte big-endian type, while PutF is for the floats. A
  // constant planted in the wrong width would be read back as a different number.
  At<vdk::be_f64>(0x82015220) = c.turn_threshold;
  for (uint32_t i = 0; i < 3; ++i)
    PutF(vc::kReferenceAxis.address() + 4 * i, c.reference_axis[i]);
  Put(vc::kMotionAimLock.address(), c.aim_lock);
  vc::kMotionGlobals->input_d = c.input_d;
  vc::kMotionGlobals->input_d_active = 1;
  Put(tavo::engine::game::kFrameTimeCount.address(), c.frame_time);
  Put(tavo::engine::objects::kEngineClock.address(), c.engine_clock);
  At<vdk::be_f64>(0x82015218) = c.pitch_input_gain;
  PutF(0x8200913C, c.ray_length);
  PutF(0x820056A0, c.side_offset);
  At<vdk::be_f64>(0x82009B98) = c.side_probe_lift;
  std::memset(vdk::guest::Base() + tavo::script::queries::kTraceState.address(), 0,
              sizeof(tavo::script::queries::TraceState));
}

// Dispatcher B's tuning, planted over the shared constants for its scene only.
struct ConstantsB {
  // With the base pitch at 0 and the highest at 1, the distance limit divides by 0 - 1. Equal
  // values would make that range zero and the division meaningless.
  float base_pitch = 0.0f, nominal_distance = 12.0f;
  float lowest_pitch = -1.0f, highest_pitch = 1.0f;
  float two = 2.0f, half = 0.5f;
  float swing_angle = 0.0f, aim_low_angle = -1.0f;
  float facing_band_low = 1.0f;
  double snap_threshold = 0.01;
  double height_bound = 0.0;
  // Large enough that the first step passes as well: last_distance starts at 0, so the first
  // change is the full 12.
  double distance_change_threshold = 1e30;
  float probe_base = 0.5f;
  float recentre_delay = 1e9f;
  float yaw_range = 0.75f;
  float shown_scale = 1.5f;
  double shown_factor = 0.25;
  float shown_upper = 3.0f;
  uint32_t reticle_sprite = 7;
};
// Kept as a mutable global for the same reason as g_constants: the host steps must load these
// values at run time.
ConstantsB g_constants_b;

// Adds dispatcher B's values after PlantConstants has run. The base pitch and nominal distance go
// to B's own fields of the parameter block, so the ones for A and C are left as they were.
void PlantConstantsB() {
  namespace b = vc::step_b;
  const ConstantsB& c = g_constants_b;
  const uint32_t params = vc::kMotionParamBlock.address();
  PutF(params + offsetof(vc::MotionParamBlock, base_pitch_b), c.base_pitch);
  PutF(params + offsetof(vc::MotionParamBlock, nominal_distance_b), c.nominal_distance);
  Put(params + offsetof(vc::MotionParamBlock, reticle_sprite_b), c.reticle_sprite);
  PutF(0x82012D04, c.lowest_pitch);
  PutF(0x8200F400, c.highest_pitch);
  PutF(0x8200538C, c.two);
  PutF(0x820056A8, c.half);
  PutF(b::kSwingAxisAngle.address(), c.swing_angle);
  PutF(0x82005DC8, c.aim_low_angle);
  PutF(0x820093A8, c.facing_band_low);
  At<vdk::be_f64>(b::kSnapThreshold.address()) = c.snap_threshold;
  At<vdk::be_f64>(b::kMotionHeightBound.address()) = c.height_bound;
  At<vdk::be_f64>(b::kDistanceChangeThreshold.address()) = c.distance_change_threshold;
  PutF(0x82009D84, c.probe_base);
  PutF(vc::kMotionRecentreDelay.address(), c.recentre_delay);
  PutF(0x8200F508, c.yaw_range);
  PutF(0x820056A4, c.shown_scale);
  At<vdk::be_f64>(0x820151D0) = c.shown_factor;
  PutF(0x82009BE4, c.shown_upper);
  // Overwrites the shared value of 1. The next benchmark gets it back because PlantAndCompare
  // plants the shared constants first.
  Put(vc::kMotionAimLock.address(), 0);
  vc::kMotionGlobals->input_d_active = 0;
}

// The subject's motion vector (above the height bound).
constexpr float kSubjectMotion[3] = {0.5f, 0.25f, 1.0f};

// ---- The scene: each view's driven object and subject turned by its own angle about the
// vertical, the subject at its own place.

struct Scene {
  float angle;
  float position[3];
};
// Gives views 0, 1 and 2 the angles -0.3, 0.1 and 0.5 radians and the places (0, 5, 2), (10, 5, 2)
// and (20, 5, 2), so a step that used another view's object would show up as a difference.
Scene SceneOf(uint32_t k) {
  const float a = 0.4f * static_cast<float>(k) - 0.3f;
  return {a, {10.0f * static_cast<float>(k), 5.0f, 2.0f}};
}
// Gives each word of a view's four blocks its own value as long as a block has at most 40 words,
// so a write to the wrong word or block is seen. The values are multiples of one half and
// therefore exact floats: block 3, word 1 starts at (120 + 1) * 0.5 - 3 = 57.5.
float StartBlockWord(uint32_t block, uint32_t w) {
  return static_cast<float>(block * 40 + w) * 0.5f - 3.0f;
}

// Guest addresses of view k.
struct GuestView {
  uint32_t record, driven, subject, driven_global, subject_global, state, blocks, gate, direction;
};
GuestView GuestViewOf(uint32_t k) {
  // Within a view's 0x1000 bytes the two transforms take 68 bytes each and sit 0x80 apart, and the
  // four blocks fill 0x400 to 0x5FF. PlantSceneB puts the subject's motion at 0x820, behind the
  // three floats of the direction, so that space has to stay free.
  const uint32_t base = 0x82A48000 + 0x1000 * k;
  return {0x82A40000 + 0x400 * k, base, base + 0x80, base + 0x100, base + 0x180,
          base + 0x200, base + 0x400, base + 0x800, base + 0x810};
}
constexpr uint32_t kRenderViews = 0x82C06314;
constexpr uint32_t kRenderViewSize = 112;

// Lays out a transform as one leading word and four rows of 16 bytes. Row r starts at 4 + 16 * r,
// which puts the position at offset 52, the offset used for subject_position and driven_position.
// The rotation is about z, so the second axis is (-sin, cos, 0).
void PlantGuestTransform(uint32_t global, float angle, const float position[3]) {
  const float s = std::sin(angle), c = std::cos(angle);
  const float rows[4][4] = {
      {c, s, 0, 0}, {-s, c, 0, 0}, {0, 0, 1, 0}, {position[0], position[1], position[2], 1}};
  Put(global, 0);
  for (uint32_t r = 0; r < 4; ++r)
    for (uint32_t i = 0; i < 4; ++i)
      PutF(global + 4 + 16 * r + 4 * i, rows[r][i]);
}

// Fills one view's guest memory with what PlantHostScene puts into the host records. The two have
// to be changed together, or the comparison fails before anything is timed.
void PlantGuestView(uint32_t k) {
  const GuestView g = GuestViewOf(k);
  const Scene s = SceneOf(k);
  const float origin[3] = {0, 0, 0};
  Put(g.driven + 36, g.driven_global);
  Put(g.subject + 36, g.subject_global);
  PlantGuestTransform(g.driven_global, s.angle, origin);
  PlantGuestTransform(g.subject_global, s.angle, s.position);
  for (uint32_t b = 0; b < 4; ++b) {
    Put(g.state + 4 * b, g.blocks + 0x80 * b);
    for (uint32_t w = 0; w < kHostBlockWords; ++w)
      PutF(g.blocks + 0x80 * b + 4 * w, StartBlockWord(b, w));
  }
  At<vdk::be_u8>(g.state + 0x74) = 0;
  // Clears the record before any field is set, which leaves the other variable slots at zero. They
  // match the null pointers of the host view, so no reset, recentre or aim mode is requested.
  std::memset(vdk::guest::Base() + g.record, 0, sizeof(vc::ViewMotionRecord));
  const vdk::GuestPtr<vc::ViewMotionRecord> r(g.record);
  // The slot holds the address of the gate, not its value, so PlantSceneB can later clear the byte
  // without touching the slot.
  At<vdk::be_u8>(g.gate) = 1;
  r->variable_slots[vc::kSlotGateByte] = g.gate;
  r->variable_slots[vc::kSlotAimDirection] = g.direction;
  r->driven_node = g.driven;
  r->subject_node = g.subject;
  r->subject_position = g.subject_global + 52;
  r->render_view = kRenderViews + kRenderViewSize * k;
  r->state_record = g.state;
  r->focus_state = 5;
  r->second_state = 6;
  // An upward normal makes the close-distance test depend on the distance alone: below 4 the step
  // would leave the path the host implements.
  r->hit_normal.z = 1.0f;
  r->quad_slot = k;
  r->view_number = k + 1;
  r->style = 3;
  r->reticle_half_width = 8.0f;
  r->reticle_half_height = 6.0f;
  // Dispatcher A never recomputes this value on the host, so -1 is what shortens its distance in
  // each step. Dispatchers B and C overwrite it.
  r->published_pitch = -1.0f;
}

// ---- The stand-ins: the guest's (through the function table) and the host's, the same
// arithmetic.

double g_guest_quads = 0.0;
// Both sums keep growing through the timed runs, so they match only after both sides have done the
// same number of steps. PlantAndCompare sets them back to zero.
double g_host_quads = 0.0;

// The screen position is taken from x and z, with y passed on as the depth. A point at (11, -5, 2)
// lands at 342 across and 236 down.
float ProjectedX(float x) {
  return 320.0f + 2.0f * x;
}
float ProjectedY(float z) {
  return 240.0f - 2.0f * z;
}
// Folds one quad's arguments into a number so that quads can be compared without storing them. For
// the three views the first term is 4, 9 and 14. Guest and host must add in this same order, since
// the sums are compared for exact equality and another order could round differently.
double QuadSum(int32_t view, int32_t slot, const float a[3], const float b[3], float size) {
  return static_cast<double>(view * 4 + slot) + a[0] + a[1] + a[2] + b[0] + b[1] + b[2] + size;
}

// Reads the second row of the transform, which follows the leading word and the 16 bytes of the
// first row.
void GuestAxisY(vdk::GuestPtr<tr::Transform> t, vdk::GuestPtr<tr::Vector3> out) {
  const uint32_t row = t.address() + 4 + 16;
  out->x = GetF(row);
  out->y = GetF(row + 4);
  out->z = GetF(row + 8);
}
void GuestAxisX(vdk::GuestPtr<tr::Transform> t, vdk::GuestPtr<tr::Vector3> out) {
  const uint32_t row = t.address() + 4;
  out->x = GetF(row);
  out->y = GetF(row + 4);
  out->z = GetF(row + 8);
}
void GuestAxes(vdk::GuestPtr<tr::Transform> t, vdk::GuestPtr<tr::Vector3> x,
               vdk::GuestPtr<tr::Vector3> y, vdk::GuestPtr<tr::Vector3> z) {
  GuestAxisX(t, x);
  GuestAxisY(t, y);
  const uint32_t row = t.address() + 4 + 32;
  z->x = GetF(row);
  z->y = GetF(row + 4);
  z->z = GetF(row + 8);
}
// One empty function stands in for four different calls, among them the segment trace. What those
// calls would have changed therefore stays as it was planted.
void GuestRecordStep(uint32_t) {}
void GuestNodeStep(tavo::engine::scene::NodePtr) {}
// The follow preset: the pitch range and distances of the motion parameters.
void GuestPresetA(uint32_t record) {
  // Does the same as HostPresetA from the same constants. It also puts the distance back to 12 in
  // each step, so the shortening later in the step starts afresh and does not build up.
  const vdk::GuestPtr<vc::ViewMotionRecord> r(record);
  r->base_pitch = g_constants.base_pitch;
  r->lowest_pitch = g_constants.lowest_pitch;
  r->highest_pitch = g_constants.highest_pitch;
  r->nominal_distance = g_constants.nominal_distance;
  r->distance = g_constants.nominal_distance;
}
void GuestReadAxes(uint32_t) {}
void GuestFollowVectors(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}
uint32_t GuestIsOfKind(uint32_t, uint32_t) {
  // A result of zero for any state puts the subject in neither steering state, which is why the
  // host sets dispatcher A's yaw offset to zero without computing it.
  return 0;
}
void GuestSpawnEffect(int32_t, uint32_t, uint32_t, int32_t, float) {}
void GuestOverlayQuad(int32_t view, int32_t slot, uint32_t a, uint32_t b, float size, int32_t) {
  // The corners arrive as guest addresses and are read out here, so the sum uses the same native
  // floats as the host's. The last argument is not part of the sum on either side.
  const float fa[3] = {GetF(a), GetF(a + 4), GetF(a + 8)};
  const float fb[3] = {GetF(b), GetF(b + 4), GetF(b + 8)};
  g_guest_quads += QuadSum(view, slot, fa, fb, size);
}
uint32_t GuestProject(uint32_t out, uint32_t point, uint32_t) {
  PutF(out, ProjectedX(GetF(point)));
  PutF(out + 4, ProjectedY(GetF(point + 8)));
  // Stores the point's y as the third output, matching the host's order of x from x, y from z, and
  // depth from y.
  PutF(out + 8, GetF(point + 4));
  return 0;
}

template <auto Fn>
void InstallStandIn(tavo::bench::TableOverrides& o, uint32_t address) {
  o.Install(address, vdk::guest::HostFunction<Fn>(), vdk::guest::TypedHostFunction<Fn>());
}
// All three benchmarks install this one set, whether or not a dispatcher calls each entry.
void InstallStandIns(tavo::bench::TableOverrides& o) {
  InstallStandIn<&GuestAxisY>(o, tr::kGetTransformAxisY.kAddress);
  InstallStandIn<&GuestReadAxes>(o, tavo::script::vectors::kReadAimInputs.kAddress);
  InstallStandIn<&GuestFollowVectors>(o, tavo::script::vectors::kSetStateVectorsAndFlag4000.kAddress);
  InstallStandIn<&GuestIsOfKind>(o, tavo::script::vectors::kHasCurrentStateId.kAddress);
  InstallStandIn<&GuestSpawnEffect>(o, tavo::effects::particles::kSpawnEffect.kAddress);
  InstallStandIn<&GuestOverlayQuad>(o, tavo::effects::particles::kWriteOverlayQuad.kAddress);
  InstallStandIn<&GuestProject>(o, vc::kProjectPointToView.kAddress);
  namespace vec = tavo::script::vectors;
  InstallStandIn<&GuestAxisX>(o, tr::kGetTransformAxisX.kAddress);
  InstallStandIn<&GuestAxes>(o, tr::kGetTransformAxes.kAddress);
  InstallStandIn<&GuestNodeStep>(o, tavo::engine::scene::kComputeNodeGlobalTransform.kAddress);
  InstallStandIn<&GuestPresetA>(o, vec::kApplyFollowPresetA.kAddress);
  InstallStandIn<&GuestRecordStep>(o, vec::kApplySubjectStateTuning.kAddress);
  InstallStandIn<&GuestRecordStep>(o, vec::kTraceFromFollowTarget.kAddress);
  InstallStandIn<&GuestRecordStep>(o, vec::kRestoreOrbitAngle.kAddress);
  InstallStandIn<&GuestRecordStep>(o, tavo::script::queries::kTraceSegment.kAddress);
}

// ---- The host records

struct V3 {
  float x, y, z;
};
// The position comes before the third axis, and PlantHostScene fills these records by position in
// the braces. Reordering the members without changing those lists would swap the two silently, as
// both are of type V3.
struct HostNode {
  V3 axis_x, axis_y;  // the first and second axes of its global transform
  V3 position;
  V3 axis_z;
};
// The segment trace's inputs and results.
struct HostTrace {
  // The member named end receives the displacement from the start, not an end point, as
  // HostSegmentQuery's callers pass a vector.
  V3 start, end, hit_point, hit_normal;
  uint32_t mode, stamp, hit_node, hit_material;
};
struct HostView {
  // Variable slots (null when unbound).
  const uint8_t* gate;
  const uint8_t* aim_mode;
  const uint8_t* reset_request;
  // Points into HostScene::direction, so the steps write the result through the view and
  // SameCommon reads it back through the same pointer.
  V3* direction;
  const HostNode* driven;
  const HostNode* subject;
  const V3* subject_position;
  HostState* state;
  uint32_t aim_target, focus_state, second_state, turn_following, quad_slot, view_number;
  V3 aim_point, reticle, subject_axis, hit_normal, look_direction;
  float base_pitch, lowest_pitch, highest_pitch, published_pitch, nominal_distance, distance;
  float facing_angle, smoothed_c, smoothed_d, reticle_half_width, reticle_half_height;
  // Dispatcher A's pitch step and yaw.
  const int8_t* recentre;
  uint32_t free_mode;
  int32_t last_input_d;
  float pitch, pitch_offset, yaw_offset;
  V3 overhead_hit;
  // Dispatcher B's steering, orbit point, probes and memory of the last step.
  const V3* subject_motion;
  // The record's hit normal has two host counterparts. This group's hit_normal_b is what
  // dispatcher B's probe writes and what SameAsHostB compares, while hit_normal keeps the planted
  // upward vector for the distance test in A and C.
  V3 heading, fallback_heading, target_point, hit_normal_b, hit_point, probe_start, probe_delta;
  V3 last_position, last_look_direction;
  float slope_angle, last_distance;
  uint32_t probe_hit, blocked, word_258, in_focus;
};

// The views point at the gate and into the arrays of the same object, so a copied scene would
// still refer to the original. It is planted in place and passed by reference for that reason.
struct HostScene {
  HostNode driven[kViews], subject[kViews];
  V3 subject_motion[kViews];
  HostState state[kViews];
  V3 direction[kViews];
  uint8_t gate = 1;
  HostView views[kViews];
  HostState* current_state = nullptr;
  HostTrace trace{};
};

// Resets everything the steps change, so a scene left over from an earlier benchmark does not leak
// into the next. The zero hit point planted here matters too, since HostSegmentQuery does not
// clear it and the probes test it.
void PlantHostScene(HostScene& h) {
  h.gate = 1;
  h.trace = {};
  for (uint32_t k = 0; k < kViews; ++k) {
    const Scene s = SceneOf(k);
    const float sn = std::sin(s.angle), cs = std::cos(s.angle);
    h.driven[k] = {{cs, sn, 0}, {-sn, cs, 0}, {0, 0, 0}, {0, 0, 1}};
    h.subject[k] = {
        {cs, sn, 0}, {-sn, cs, 0}, {s.position[0], s.position[1], s.position[2]}, {0, 0, 1}};
    for (uint32_t b = 0; b < 4; ++b)
      for (uint32_t w = 0; w < kHostBlockWords; ++w)
        h.state[k].blocks[b][w] = AsWord(StartBlockWord(b, w));
    h.state[k].flags_74 = 0;
    h.direction[k] = {0, 0, 0};
    // Value-initialisation sets the unnamed members to zero or null, the counterpart of the memset
    // on the guest record.
    HostView v{};
    v.gate = &h.gate;
    v.direction = &h.direction[k];
    v.driven = &h.driven[k];
    v.subject = &h.subject[k];
    v.subject_position = &h.subject[k].position;
    v.state = &h.state[k];
    v.focus_state = 5;
    v.second_state = 6;
    v.hit_normal = {0, 0, 1.0f};
    v.quad_slot = k;
    v.view_number = k + 1;
    v.reticle_half_width = 8.0f;
    v.reticle_half_height = 6.0f;
    v.published_pitch = -1.0f;
    h.subject_motion[k] = {kSubjectMotion[0], kSubjectMotion[1], kSubjectMotion[2]};
    v.subject_motion = &h.subject_motion[k];
    h.views[k] = v;
  }
}

// Stops the whole process, because the host steps contain no code for the other branches. Carrying
// on would time less work than the guest does.
[[noreturn]] void OffThePath() {
  std::abort();
}

V3 HostNegatedAxisY(const HostNode& n) {
  return {-n.axis_y.x, -n.axis_y.y, -n.axis_y.z};
}
// Masks off the sign bit, so 0x80000000, the pattern of -0.0, counts as zero as well. Denormals do
// not.
bool ZeroMagnitude(float f) {
  return (AsWord(f) & 0x7FFFFFFFu) == 0;
}

// The signed angle in the horizontal plane from a to b.
float HostSignedAngleXY(const V3& a, const V3& b) {
  // Normalises both vectors, takes the arccosine of their dot product and gives it the sign of the
  // cross product. From (1, 0) to (0, 1) the dot product is 0 and the cross product 1, so the
  // result is about +1.571; swapping the two gives -1.571. A vector without horizontal length
  // yields zero, which also avoids dividing by zero.
  const float c = g_constants.zero;
  const float k = g_constants.one;
  if (ZeroMagnitude(a.x) && ZeroMagnitude(a.y) && ZeroMagnitude(c)) return c;
  if (ZeroMagnitude(b.x) && ZeroMagnitude(b.y) && ZeroMagnitude(c)) return c;
  const float ia = k / std::sqrt(Fmadd(a.y, a.y, a.x * a.x));
  const float ib = k / std::sqrt(Fmadd(b.y, b.y, b.x * b.x));
  const float a1 = a.x * ia, a2 = a.y * ia, b1 = b.x * ib, b2 = b.y * ib;
  float d = Fmadd(a2, b2, a1 * b1);
  // Adds the product of the two zero z components. It does not change the size of the sum but
  // keeps the arithmetic in the three-component form.
  d = Fmadd(c * ia, c * ib, d);
  // Rounding can push the dot product of two equal directions just past 1, where the arccosine
  // would return NaN. The scene turns driven object and subject by the same angle, so this is the
  // usual case here.
  if (d > g_constants.one) d = g_constants.one;
  if (d < g_constants.minus_one) d = g_constants.minus_one;
  float angle = static_cast<float>(std::acos(static_cast<double>(d)));
  if (Fmsub(b2, a1, b1 * a2) < c) angle = -angle;
  return angle;
}

// Puts the aim point 10 units ahead of the subject, projects it, and hands in a quad around the
// result. For view 1, at (10, 5, 2) and turned by 0.1, the aim point is about (11.0, -4.95, 2). It
// projects to about (342, 236), and the quad runs from (334, 230) to (350, 242).
void HostUpdateAimAndReticle(HostView& v) {
  if (v.aim_mode != nullptr && *v.aim_mode != 0) OffThePath();
  const float c0 = g_constants.zero;
  const V3& p = *v.subject_position;
  V3 w = HostNegatedAxisY(*v.subject);
  // Written as a negated equality so that a NaN offset ends the run too. The same holds for the
  // test of y against the upper screen edge below.
  if (!(v.smoothed_c == c0) || !(v.smoothed_d == c0)) OffThePath();
  const float length = g_constants.free_aim_length;
  v.aim_point = {p.x + w.x * length, p.y + w.y * length, p.z + w.z * length};
  v.reticle = {ProjectedX(v.aim_point.x), ProjectedY(v.aim_point.z), v.aim_point.y};
  const float x = v.reticle.x, y = v.reticle.y;
  if (x < g_constants.screen_low || x > g_constants.screen_high || !(y >= c0)) OffThePath();
  if (v.direction != nullptr) {
    // Works the direction out again from the stored aim point instead of reusing the facing
    // vector. The rounding of the addition and subtraction goes into the result, which is compared
    // bit for bit.
    const float wx = v.aim_point.x - p.x, wy = v.aim_point.y - p.y, wz = v.aim_point.z - p.z;
    const float f = g_constants.one / std::sqrt(Fmadd(wz, wz, Fmadd(wy, wy, wx * wx)));
    *v.direction = {wx * f, wy * f, wz * f};
  }
  const float a[3] = {v.reticle.x - v.reticle_half_width, v.reticle.y - v.reticle_half_height,
                      v.reticle.z};
  const float b[3] = {v.reticle.x + v.reticle_half_width, v.reticle.y + v.reticle_half_height,
                      v.reticle.z};
  g_host_quads += QuadSum(static_cast<int32_t>(v.view_number), static_cast<int32_t>(v.quad_slot),
                          a, b, g_constants.quad_size);
}

// Follows dispatcher C in a fixed order: the preset must come before the distance is shortened,
// and the pitch must be written to the state record before it is read back as the published pitch.
uint32_t HostMotionStepC(HostScene& h, HostView& v) {
  if (v.driven == nullptr || v.subject == nullptr || v.subject_position == nullptr) OffThePath();
  v.look_direction = HostNegatedAxisY(*v.driven);
  if (v.gate == nullptr || *v.gate == 0) OffThePath();
  if (v.reset_request != nullptr && *v.reset_request != 0) OffThePath();
  v.base_pitch = g_constants.base_pitch;
  v.lowest_pitch = g_constants.lowest_pitch;
  v.highest_pitch = g_constants.highest_pitch;
  v.nominal_distance = g_constants.nominal_distance;
  v.distance = g_constants.nominal_distance;
  HostState* state = h.current_state;
  if (v.aim_mode != nullptr && *v.aim_mode != 0) OffThePath();
  v.aim_target = 0;
  const float pitch = g_constants.aim_pitch_offset;
  // The horizontal heading of the subject.
  const V3 a = v.subject->axis_y;
  // If the axis had no horizontal part, subject_axis would keep its value from the step before
  // instead of being divided by zero.
  if (!(ZeroMagnitude(a.x) && ZeroMagnitude(a.y) && ZeroMagnitude(g_constants.zero))) {
    const float f = g_constants.one / std::sqrt(Fmadd(a.y, a.y, a.x * a.x));
    v.subject_axis = {a.x * f, a.y * f, g_constants.zero * f};
  }
  HostSetStateFloat(*state, 579, 0, 1, pitch);
  if (g_constants.aim_lock == 0) OffThePath();
  HostUpdateAimAndReticle(v);
  // Taken from block 1 of the state record, not from the local pitch, so the value passes through
  // the write above.
  v.published_pitch = AsFloat(state->blocks[1][HostFloatWord(579)]);
  // The low-pitch shortening (the subject in neither state).
  if (v.published_pitch < v.base_pitch) {
    // Runs linearly from the near distance at the lowest pitch to the nominal one at the base. For
    // a published pitch of -1 with a range of -2 to 0, t is 0.5 and the distance 0.5 * (12 - 2) +
    // 2 = 7. The test that follows lets it shorten the distance but not lengthen it.
    const float t = (v.published_pitch - v.lowest_pitch) / (v.base_pitch - v.lowest_pitch);
    const float near = g_constants.near_distance;
    const float d = Fmadd(t, v.nominal_distance - near, near);
    if (d < v.distance) v.distance = d;
  }
  const V3 facing = HostNegatedAxisY(*v.subject);
  v.facing_angle = HostSignedAngleXY(v.look_direction, facing);
  // The turn test recomputes the same angle.
  v.facing_angle = HostSignedAngleXY(v.look_direction, facing);
  if (static_cast<double>(std::fabs(v.facing_angle)) > g_constants.turn_threshold) OffThePath();
  if (v.turn_following != 0) OffThePath();
  if (!(v.distance >= g_constants.close_distance) && v.hit_normal.z > g_constants.zero)
    OffThePath();
  // The same distance goes to two separate indices, 573 and 574, after the shortening, so the
  // state record receives 7 and not the nominal 12.
  HostSetStateFloat(*state, 573, 0, 1, v.distance);
  HostSetStateFloat(*state, 574, 0, 1, v.distance);
  return 0;
}

// Dispatcher A's host steps.

V3 Add(const V3& a, const V3& b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
V3 Subtract(const V3& a, const V3& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
V3 Scale(const V3& v, float f) {
  return {v.x * f, v.y * f, v.z * f};
}
float Length(const V3& v) {
  // Uses MultiplyAddSingle where LengthB uses Fmadd. Keep the two apart: dispatcher A's steps call
  // this one and B's the other, and their results are compared by bits.
  return std::sqrt(
      vdk::ppc::MultiplyAddSingle(v.z, v.z, vdk::ppc::MultiplyAddSingle(v.y, v.y, v.x * v.x)));
}
bool IsZeroVector(const V3& v) {
  return ZeroMagnitude(v.x) && ZeroMagnitude(v.y) && ZeroMagnitude(v.z);
}

// The segment query: its inputs into the trace state, the trace itself a stand-in.
void HostSegmentQuery(HostScene& h, const V3& start, const V3& vector, uint32_t mode) {
  // Records the inputs and clears the two hit fields, but leaves hit_point and hit_normal as
  // planted. Each query overwrites the one before, so after a step the trace holds just its last
  // probe.
  h.trace.start = start;
  h.trace.end = vector;
  h.trace.mode = mode;
  h.trace.stamp = g_constants.engine_clock;
  h.trace.hit_node = 0;
  h.trace.hit_material = 0;
}

void HostPresetA(HostView& v) {
  v.base_pitch = g_constants.base_pitch;
  v.lowest_pitch = g_constants.lowest_pitch;
  v.highest_pitch = g_constants.highest_pitch;
  v.nominal_distance = g_constants.nominal_distance;
  v.distance = g_constants.nominal_distance;
}

// Lowers the pitch by the square of the scaled input. With an input of 20 the part past the dead
// band is 8, times 0.05 gives 0.4, and the square takes 0.16 off the offset. It needs the range
// from HostPresetA, so that has to run first.
void HostPitchFromInput(HostView& v) {
  if (v.recentre != nullptr && *v.recentre != 0) OffThePath();
  if (v.free_mode != 0) OffThePath();
  const int32_t d = g_constants.input_d;
  if (d <= 0 || !IsZeroVector(v.overhead_hit)) OffThePath();
  // The squared step past the dead band.
  const float frame = static_cast<float>(g_constants.frame_time);
  const float x = static_cast<float>(d - 12) * frame;
  const float q = static_cast<float>(g_constants.pitch_input_gain * static_cast<double>(x));
  const float offset = v.pitch_offset - q * q;
  const float pitch = offset + v.base_pitch;
  v.pitch_offset = offset;
  v.pitch = pitch;
  // When the pitch is clamped, the offset is set to match it. Otherwise the offset would go on
  // sinking while the pitch is held, and the stored value would drift away from the limit.
  if (pitch > v.highest_pitch) {
    v.pitch = v.highest_pitch;
    v.pitch_offset = v.highest_pitch - v.base_pitch;
  } else if (pitch < v.lowest_pitch) {
    v.pitch = v.lowest_pitch;
    v.pitch_offset = v.lowest_pitch - v.base_pitch;
  }
  v.last_input_d = d;
}

void HostReticleSubjectMode(HostScene& h, HostView& v) {
  const V3 f = HostNegatedAxisY(*v.subject);
  // The height difference between base and pitch tilts the ray, so a lower pitch aims higher. At
  // -2 the vector has length sqrt(5), about 2.24; scaled to 30 it rises by about 26.8.
  const V3 toward = {f.x, f.y, v.base_pitch - v.pitch};
  const V3 ray = Scale(toward, g_constants.ray_length / Length(toward));
  const V3 reference = {g_constants.reference_axis[0], g_constants.reference_axis[1],
                        g_constants.reference_axis[2]};
  // Lifts the start by one unit, since the reference axis is (0, 0, 1). The aim point and the
  // direction are both measured from this raised start, not from the subject's position.
  const V3 start = Add(*v.subject_position, reference);
  HostSegmentQuery(h, start, ray, 2);
  if (h.trace.hit_node != 0) OffThePath();
  const V3 aim = Add(start, ray);
  v.aim_point = aim;
  // The projected point stays local and is not stored in the view. It reaches the comparison
  // through the quad sum alone.
  const V3 p = {ProjectedX(aim.x), ProjectedY(aim.z), aim.y};
  const V3 w = Subtract(aim, start);
  if (v.direction != nullptr) *v.direction = Scale(w, g_constants.one / Length(w));
  const float a[3] = {p.x - v.reticle_half_width, p.y - v.reticle_half_height, p.z};
  const float b[3] = {p.x + v.reticle_half_width, p.y + v.reticle_half_height, p.z};
  g_host_quads += QuadSum(static_cast<int32_t>(v.view_number), static_cast<int32_t>(v.quad_slot),
                          a, b, g_constants.quad_size);
}

// Sends two probes from just above the subject, back against the look direction and to either
// side. In the driven object's own axes the vectors are (1.5, 12, 0) and (-1.5, 12, 0). It runs
// before the distance is shortened, so the arm has the nominal length of 12.
void HostSideObstacles(HostScene& h, HostView& v) {
  const float r = v.distance;
  const V3 arm = Scale(v.look_direction, r);
  const V3& p = *v.subject_position;
  // The lift is added in double precision and rounded once to float, as the planted constant is a
  // double.
  const V3 start = {p.x, p.y,
                    static_cast<float>(static_cast<double>(p.z) + g_constants.side_probe_lift)};
  V3 side = Scale(v.driven->axis_x, g_constants.side_offset);
  for (int probe = 0; probe < 2; ++probe) {
    HostSegmentQuery(h, start, Subtract(side, arm), 0);
    if (!IsZeroVector(h.trace.hit_point)) OffThePath();
    side = {-side.x, -side.y, -side.z};
  }
}

// The order matters: the preset supplies the range for the pitch, the pitch tilts the aim ray, and
// the side probes use the distance before it is shortened.
uint32_t HostMotionStepA(HostScene& h, HostView& v) {
  if (v.reset_request != nullptr && *v.reset_request != 0) OffThePath();
  v.look_direction = HostNegatedAxisY(*v.driven);
  HostPresetA(v);
  // Takes the axis as it is, whereas dispatcher C stores it flattened and normalised and B uses
  // the driven object's axis in its place.
  v.subject_axis = v.subject->axis_y;
  HostPitchFromInput(v);
  // The subject in neither steering state: no yaw.
  v.yaw_offset = g_constants.zero;
  HostReticleSubjectMode(h, v);
  v.facing_angle = HostSignedAngleXY(v.look_direction, HostNegatedAxisY(*v.subject));
  if (static_cast<double>(std::fabs(v.facing_angle)) > g_constants.turn_threshold) OffThePath();
  if (v.turn_following != 0) OffThePath();
  HostSideObstacles(h, v);
  // The planted pitch of -1 gives 7 here in each step, because HostPresetA has just set the
  // distance back to 12. That 7 is still above the close distance of 4 tested next.
  if (v.published_pitch < v.base_pitch) {
    const float t = (v.published_pitch - v.lowest_pitch) / (v.base_pitch - v.lowest_pitch);
    const float near = g_constants.near_distance;
    const float d = Fmadd(t, v.nominal_distance - near, near);
    if (d < v.distance) v.distance = d;
  }
  if (!(v.distance >= g_constants.close_distance) && v.hit_normal.z > g_constants.zero)
    OffThePath();
  HostState& state = *h.current_state;
  HostSetStateFloat(state, 573, 0, 1, v.distance);
  HostSetStateFloat(state, 574, 0, 1, v.distance);
  HostSetStateFloat(state, 579, 0, 1, v.published_pitch);
  HostSetStateFloat(state, 577, 0, 1, v.yaw_offset);
  return 0;
}

// Dispatcher B's host steps.

V3 Fused3(float m, const V3& v, const V3& p) {
  // Multiply-add for each component, m * v + p. Splitting it into a plain product and sum could
  // change the last bit.
  return {Fmadd(m, v.x, p.x), Fmadd(m, v.y, p.y), Fmadd(m, v.z, p.z)};
}
float LengthB(const V3& v) {
  return std::sqrt(Fmadd(v.z, v.z, Fmadd(v.y, v.y, v.x * v.x)));
}
// Reads words 3 to 5 of block 3, which start at 58.5, 59 and 59.5.
V3 SavedOffset(const HostState& s) {
  return {AsFloat(s.blocks[3][3]), AsFloat(s.blocks[3][4]), AsFloat(s.blocks[3][5])};
}

// The move vectors of idle sticks: the first and third axes scaled by zero.
void HostStickMoveVectors(HostView& v) {
  // Multiplies by zero instead of assigning it, so the sign of each resulting zero comes from the
  // arithmetic. The heading is later compared by bits, where +0 and -0 differ, although the test
  // below accepts both.
  const float c = g_constants.zero;
  const V3& x = v.driven->axis_x;
  const V3 z = v.driven->axis_z;
  v.heading = Add(Scale(x, c), Scale(z, c));
  if (!IsZeroVector(v.heading)) OffThePath();
}

// Halves the pitch offset in each step and snaps to the base once it is below 0.01. An offset of 1
// would get there with the seventh halving, at about 0.0078. The scene starts at zero, so it snaps
// at once. The base must already be set by the step.
void HostPitchAtRest(HostView& v) {
  const float base = v.base_pitch;
  const float offset = g_constants_b.half * v.pitch_offset;
  v.pitch_offset = offset;
  if (static_cast<double>(std::fabs(offset)) < g_constants_b.snap_threshold) {
    v.pitch = v.base_pitch;
    v.pitch_offset = g_constants.zero;
  } else {
    v.pitch = offset + base;
  }
  float bound;
  if (v.pitch > v.highest_pitch) {
    bound = v.highest_pitch;
  } else if (v.pitch < v.lowest_pitch) {
    bound = v.lowest_pitch;
  } else {
    return;
  }
  v.pitch_offset = bound - base;
  v.pitch = bound;
}

// Flattens the driven object's second axis and brings it to unit length. The orbit point uses the
// result, so this has to run before target_point is worked out.
void HostHeadingFromDriven(HostView& v) {
  V3 a = v.driven->axis_y;
  a.z = g_constants.zero;
  if (ZeroMagnitude(a.x) && ZeroMagnitude(a.y) && ZeroMagnitude(g_constants.zero)) OffThePath();
  const float f = g_constants.one / std::sqrt(Fmadd(a.y, a.y, a.x * a.x));
  v.subject_axis = {a.x * f, a.y * f, f * g_constants.zero};
}

// The probe delta towards the target, lengthened by the nominal distance.
V3 HostProbeDelta(const HostView& v, const V3& d) {
  // The factor 0.5 + 12 / length makes the new length half the old one plus 12: a vector of length
  // 10 is scaled by 1.7 to 17. A zero length would divide by zero, hence the abort.
  const float length = LengthB(d);
  if (length == g_constants.zero) OffThePath();
  return Scale(d, g_constants_b.probe_base + v.nominal_distance / length);
}

// Starts from a point behind the subject along the look direction, at the distance held in word 1
// of block 3, raised by 0.5. It probes from there through the orbit point, so target_point must be
// set first.
void HostObstacleProbe(HostScene& h, HostView& v) {
  const V3 look = v.look_direction;
  const float m = AsFloat(h.current_state->blocks[3][1]);
  V3 q = Fused3(-m, look, *v.subject_position);
  q.z = static_cast<float>(static_cast<double>(q.z) + g_constants.side_probe_lift);
  const V3 d = Subtract(v.target_point, q);
  // Neither heading is set: no side vectors.
  if (!IsZeroVector(v.heading) || !IsZeroVector(v.fallback_heading)) OffThePath();
  const V3 e1 = HostProbeDelta(v, d);
  // With no side vectors the second probe equals the first. It is still worked out and sent
  // separately, so that the host does the work of two probes.
  const V3 e2 = HostProbeDelta(v, d);
  HostSegmentQuery(h, q, e1, 0);
  // Copied before the second query, since both queries share one trace record and these fields
  // belong to the first probe.
  v.hit_normal_b = h.trace.hit_normal;
  v.hit_point = h.trace.hit_point;
  const bool first = !IsZeroVector(h.trace.hit_point);
  HostSegmentQuery(h, q, e2, 0);
  const bool second = !IsZeroVector(h.trace.hit_point);
  if (first || second) OffThePath();
  v.probe_hit = 0;
  v.probe_start = q;
  v.probe_delta = e1;
  v.blocked = 0;
}

// Later parts rest on earlier ones: the pitch and heading feed the orbit point, the orbit point
// feeds the probe, and the distance limit comes after both, so they see the nominal distance of
// 12.
uint32_t HostMotionStepB(HostScene& h, HostView& v) {
  const ConstantsB& cb = g_constants_b;
  if (v.reset_request != nullptr && *v.reset_request != 0) OffThePath();
  // An unbound gate counts as clear here, whereas dispatcher C needs it bound and set.
  if (v.gate != nullptr && *v.gate != 0) OffThePath();
  HostState& state = *h.current_state;
  v.base_pitch = cb.base_pitch;
  v.lowest_pitch = cb.lowest_pitch;
  v.highest_pitch = cb.highest_pitch;
  v.nominal_distance = cb.nominal_distance;
  v.distance = cb.nominal_distance;
  v.look_direction = HostNegatedAxisY(*v.driven);
  HostStickMoveVectors(v);
  // Neither in focus nor forced; the motion above the height bound.
  v.in_focus = 0;
  if (!(static_cast<double>(v.subject_motion->z) >= cb.height_bound)) OffThePath();
  v.word_258 = 0;
  v.facing_angle = HostSignedAngleXY(v.look_direction, HostNegatedAxisY(*v.subject));
  // No facing offset below the band.
  if (cb.facing_band_low < std::fabs(v.facing_angle)) OffThePath();
  HostPitchAtRest(v);
  HostHeadingFromDriven(v);
  // The orbit point: the swing and the pitch zero, so the arm is not turned.
  if (!ZeroMagnitude(cb.swing_angle) || !ZeroMagnitude(v.pitch)) OffThePath();
  v.target_point = Add(Add(*v.subject_position, SavedOffset(state)), Scale(v.subject_axis, v.distance));
  HostObstacleProbe(h, v);
  // No recentre: the idle time below the delay.
  if (!(static_cast<float>(g_constants.engine_clock) <= cb.recentre_delay)) OffThePath();
  HostSetStateFloat(state, 578, 1, 1, cb.yaw_range);
  v.published_pitch = v.pitch;
  // The distance limit at the pitch.
  {
    // Lets the distance shrink from nominal at the base pitch to 2 at the highest. A pitch of 0.5
    // would give 2 + 10 * -0.5 / -1 = 7. In the scene the pitch equals the base, so the limit is
    // 12 and the distance is unchanged.
    const float base = v.base_pitch, pitch = v.pitch, nominal = v.nominal_distance;
    if (base > pitch) OffThePath();
    const float at_highest = cb.two;
    const float span = pitch - v.highest_pitch;
    const float range = base - v.highest_pitch;
    float limit = at_highest + (nominal - at_highest) * span / range;
    if (limit > nominal) limit = nominal;
    if (v.distance > limit) v.distance = limit;
  }
  HostSetStateFloat(state, 579, 0, 1, v.published_pitch);
  HostSetStateFloat(state, 573, 0, 1, v.distance);
  HostSetStateFloat(state, 574, 0, 1, v.distance);
  if (static_cast<double>(std::fabs(v.distance - v.last_distance)) > cb.distance_change_threshold)
    OffThePath();
  v.last_distance = v.distance;
  if (v.turn_following != 0) OffThePath();
  {
    // Comes to the square root of 1.5 * 12, about 4.24, times 0.25, or about 1.06. That lies
    // between the bounds of 1 and 3, so neither clamp applies in this scene.
    const float root = std::sqrt(cb.shown_scale * v.distance);
    float d = static_cast<float>(static_cast<double>(root) * cb.shown_factor);
    if (d > cb.shown_upper) {
      d = cb.shown_upper;
    } else if (d < g_constants.one) {
      d = g_constants.one;
    }
    HostSetStateFloat(state, 584, 0, 1, d);
  }
  // The marker parked: the facing above the aim's lower angle.
  if (!(v.facing_angle < cb.swing_angle || v.facing_angle > cb.aim_low_angle)) OffThePath();
  const float* ref = g_constants.reference_axis;
  // A parked marker is still submitted, with both corners on the reference axis and size zero, so
  // it has to be counted in the host's sum as well.
  g_host_quads += QuadSum(static_cast<int32_t>(v.view_number), static_cast<int32_t>(v.quad_slot),
                          ref, ref, g_constants.zero);
  if (v.direction != nullptr) *v.direction = HostNegatedAxisY(*v.subject);
  // Stored at the end of the step, after everything that could still need the values of the step
  // before.
  v.last_position = v.driven->position;
  v.last_look_direction = v.look_direction;
  return 0;
}

// ---- One step of the three records on each side

template <uint32_t (*Step)(uint32_t)>
void GuestSteps() {
  for (uint32_t k = 0; k < kViews; ++k) {
    const GuestView g = GuestViewOf(k);
    // The step is given the record alone and finds its state through this global, so it must be
    // set for each view before the call. The host does the same with current_state.
    vc::kMotionGlobals->current_state_record = g.state;
    benchmark::DoNotOptimize(Step(g.record));
  }
}
template <uint32_t (*Step)(HostScene&, HostView&)>
void HostSteps(HostScene& h) {
  for (uint32_t k = 0; k < kViews; ++k) {
    h.current_state = h.views[k].state;
    benchmark::DoNotOptimize(Step(h, h.views[k]));
  }
  // Keeps the compiler from dropping the host's writes, which nothing in the timed code reads.
  benchmark::DoNotOptimize(h);
}

bool SameWords(uint32_t guest, const float* host, uint32_t n) {
  // Compares the raw bits, so +0 and -0 count as different and two NaNs with the same bits as
  // equal.
  for (uint32_t i = 0; i < n; ++i)
    if (Get(guest + 4 * i) != AsWord(host[i])) return false;
  return true;
}
bool SameVector(uint32_t guest, const V3& v) {
  const float f[3] = {v.x, v.y, v.z};
  return SameWords(guest, f, 3);
}

// The fields every dispatcher writes, the state blocks and the reticle quads.
bool SameCommon(const HostScene& h) {
  for (uint32_t k = 0; k < kViews; ++k) {
    const GuestView g = GuestViewOf(k);
    const HostView& v = h.views[k];
    const vdk::GuestPtr<vc::ViewMotionRecord> r(g.record);
    const auto at = [&](auto member) { return r.Field(member).address(); };
    // Compared as one run of words from base_pitch on, which relies on these four fields being
    // neighbours in the guest record in this order. The same goes for the two distances, and for
    // pitch and pitch_offset in the checks for A and B.
    const float scalars[] = {v.base_pitch, v.lowest_pitch, v.highest_pitch, v.published_pitch};
    const float distances[] = {v.nominal_distance, v.distance};
    if (!SameVector(at(&vc::ViewMotionRecord::look_direction), v.look_direction) ||
        !SameVector(at(&vc::ViewMotionRecord::subject_axis), v.subject_axis) ||
        !SameVector(at(&vc::ViewMotionRecord::aim_point), v.aim_point) ||
        !SameVector(g.direction, *v.direction) ||
        !SameWords(at(&vc::ViewMotionRecord::base_pitch), scalars, 4) ||
        !SameWords(at(&vc::ViewMotionRecord::nominal_distance), distances, 2) ||
        !SameWords(at(&vc::ViewMotionRecord::facing_angle), &v.facing_angle, 1) ||
        r->turn_following != v.turn_following) {
      return false;
    }
    for (uint32_t b = 0; b < 4; ++b)
      for (uint32_t w = 0; w < kHostBlockWords; ++w)
        if (Get(g.blocks + 0x80 * b + 4 * w) != v.state->blocks[b][w]) return false;
    // Just the lowest bit of this byte is compared; differences in the other bits would go
    // unnoticed.
    if ((At<vdk::be_u8>(g.state + 0x74) & 1) != (v.state->flags_74 & 1)) return false;
  }
  return g_guest_quads == g_host_quads;
}

// Checks the reticle and the aim target on top of the common fields, as C is the one host step
// that writes them.
bool SameAsHostC(const HostScene& h) {
  for (uint32_t k = 0; k < kViews; ++k) {
    const vdk::GuestPtr<vc::ViewMotionRecord> r(GuestViewOf(k).record);
    if (!SameVector(r.Field(&vc::ViewMotionRecord::reticle).address(), h.views[k].reticle) ||
        r->aim_target != h.views[k].aim_target) {
      return false;
    }
  }
  return SameCommon(h);
}

bool SameAsHostA(const HostScene& h) {
  namespace q = tavo::script::queries;
  for (uint32_t k = 0; k < kViews; ++k) {
    const HostView& v = h.views[k];
    const vdk::GuestPtr<vc::ViewMotionRecord> r(GuestViewOf(k).record);
    const float pitch[] = {v.pitch, v.pitch_offset};
    if (!SameWords(r.Field(&vc::ViewMotionRecord::pitch).address(), pitch, 2) ||
        !SameWords(r.Field(&vc::ViewMotionRecord::yaw_offset).address(), &v.yaw_offset, 1) ||
        r->last_input_d != v.last_input_d) {
      return false;
    }
  }
  // The trace record is shared by the three views, so this sees the last query of the run: the
  // second side probe of view 2. The aim rays have been overwritten by then and show up through
  // aim_point and direction.
  const HostTrace& t = h.trace;
  const uint32_t trace = q::kTraceState.address();
  if (!SameVector(trace + offsetof(q::TraceState, start), t.start) ||
      !SameVector(trace + offsetof(q::TraceState, end), t.end) ||
      Get(q::kTraceMode.address()) != t.mode || Get(q::kTraceCacheStamp.address()) != t.stamp ||
      q::kTraceState->hit_node != t.hit_node || q::kTraceState->hit_material != t.hit_material) {
    return false;
  }
  return SameCommon(h);
}

// Dispatcher B's scene over the common one: the gate clear, the positions and the subject's
// motion bound, its tuning planted.
void PlantSceneB(HostScene& h) {
  // Has to run after the common planting, which clears the guest records and sets both gates to 1.
  // Run earlier, its changes would be lost.
  PlantConstantsB();
  for (uint32_t k = 0; k < kViews; ++k) {
    const GuestView g = GuestViewOf(k);
    const vdk::GuestPtr<vc::ViewMotionRecord> r(g.record);
    At<vdk::be_u8>(g.gate) = 0;
    const uint32_t motion = g.direction + 0x10;
    for (uint32_t i = 0; i < 3; ++i)
      PutF(motion + 4 * i, kSubjectMotion[i]);
    // Bound here because PlantGuestView leaves these two guest fields at zero. The host view
    // already has its motion pointer from PlantHostScene.
    r->driven_position = g.driven_global + 52;
    r->subject_motion = motion;
  }
  h.gate = 0;
}

// Covers the fields that B's host step carries from one step to the next, such as last_position
// and last_distance, along with its probe results. The guest's hit_normal is compared with
// hit_normal_b, since B replaces the planted normal.
bool SameAsHostB(const HostScene& h) {
  namespace q = tavo::script::queries;
  using R = vc::ViewMotionRecord;
  for (uint32_t k = 0; k < kViews; ++k) {
    const HostView& v = h.views[k];
    const vdk::GuestPtr<R> r(GuestViewOf(k).record);
    const auto at = [&](auto member) { return r.Field(member).address(); };
    const float pitch[] = {v.pitch, v.pitch_offset};
    if (!SameWords(at(&R::pitch), pitch, 2) ||
        !SameVector(at(&R::heading), v.heading) ||
        !SameVector(at(&R::fallback_heading), v.fallback_heading) ||
        !SameVector(at(&R::target_point), v.target_point) ||
        !SameVector(at(&R::hit_normal), v.hit_normal_b) ||
        !SameVector(at(&R::hit_point), v.hit_point) ||
        !SameVector(at(&R::probe_start), v.probe_start) ||
        !SameVector(at(&R::probe_delta), v.probe_delta) ||
        !SameVector(at(&R::last_position), v.last_position) ||
        !SameVector(at(&R::last_look_direction), v.last_look_direction) ||
        !SameWords(at(&R::slope_angle), &v.slope_angle, 1) ||
        !SameWords(at(&R::last_distance), &v.last_distance, 1) ||
        r->probe_hit != v.probe_hit || r->blocked != v.blocked || r->word_258 != v.word_258 ||
        r->in_focus != v.in_focus) {
      return false;
    }
  }
  const HostTrace& t = h.trace;
  const uint32_t trace = q::kTraceState.address();
  if (!SameVector(trace + offsetof(q::TraceState, start), t.start) ||
      !SameVector(trace + offsetof(q::TraceState, end), t.end) ||
      Get(q::kTraceMode.address()) != t.mode || Get(q::kTraceCacheStamp.address()) != t.stamp) {
    return false;
  }
  return SameCommon(h);
}

// Enough steps for dispatcher A's pitch to reach its lowest angle and be held there.
constexpr int kComparedSteps = 20;

// Plants both sides' scenes, runs the compared steps on each and compares them; false after a
// skip.
bool PlantAndCompare(benchmark::State& state, void (*guest)(), void (*host)(HostScene&),
                     bool (*same)(const HostScene&), HostScene& h,
                     void (*plant_more)(HostScene&) = nullptr) {
  // Plants from scratch on each call. The benchmark library may run a benchmark function several
  // times while it settles on an iteration count, and the records must start from the same state
  // on both sides each time.
  PlantConstants();
  for (uint32_t k = 0; k < kViews; ++k)
    PlantGuestView(k);
  PlantHostScene(h);
  if (plant_more != nullptr) plant_more(h);
  // Cleared after planting and before the first step, since the sums would otherwise still hold
  // quads from the benchmark that ran before.
  g_guest_quads = g_host_quads = 0.0;
  for (int i = 0; i < kComparedSteps; ++i) {
    guest();
    host(h);
  }
  if (!same(h)) {
    state.SkipWithError("the guest and host records differ");
    return false;
  }
  return true;
}

// Has static storage, so the captureless lambdas below can name it and the pointers inside the
// scene stay valid across the runs.
HostScene g_host;

void BM_DispatcherAThreeViews(benchmark::State& state) {
  tavo::bench::GuestBenchEnvironment env;
  tavo::bench::TableOverrides overrides;
  InstallStandIns(overrides);
  // If the records differ, the state has already been marked as skipped, and the function must
  // return without timing anything.
  if (!PlantAndCompare(state, GuestSteps<&vc::MotionStepA>, HostSteps<&HostMotionStepA>,
                       SameAsHostA, g_host)) {
    return;
  }
  // The host comes first and the guest second, and the two labels follow the same order. Both
  // continue from the state left by the compared steps, with dispatcher A's pitch already held at
  // its lowest.
  tavo::bench::TimeComparedPair(
      state, 1, [] { HostSteps<&HostMotionStepA>(g_host); },
      [] { GuestSteps<&vc::MotionStepA>(); }, [] { return SameAsHostA(g_host); }, "host_ns",
      "guest_ns");
}
BENCHMARK(BM_DispatcherAThreeViews);

// Passes PlantSceneB as the extra planting step, because B needs the gate clear and its own
// tuning. A and C use the common scene as it is.
void BM_DispatcherBThreeViews(benchmark::State& state) {
  tavo::bench::GuestBenchEnvironment env;
  tavo::bench::TableOverrides overrides;
  InstallStandIns(overrides);
  if (!PlantAndCompare(state, GuestSteps<&vc::MotionStepB>, HostSteps<&HostMotionStepB>,
                       SameAsHostB, g_host, PlantSceneB)) {
    return;
  }
  tavo::bench::TimeComparedPair(
      state, 1, [] { HostSteps<&HostMotionStepB>(g_host); },
      [] { GuestSteps<&vc::MotionStepB>(); }, [] { return SameAsHostB(g_host); }, "host_ns",
      "guest_ns");
}
BENCHMARK(BM_DispatcherBThreeViews);

void BM_DispatcherCThreeViews(benchmark::State& state) {
  tavo::bench::GuestBenchEnvironment env;
  tavo::bench::TableOverrides overrides;
  InstallStandIns(overrides);
  if (!PlantAndCompare(state, GuestSteps<&vc::MotionStepC>, HostSteps<&HostMotionStepC>,
                       SameAsHostC, g_host)) {
    return;
  }
  // The final check compares state that has built up over the timed steps, so it also covers the
  // quads handed in during timing.
  tavo::bench::TimeComparedPair(
      state, 1, [] { HostSteps<&HostMotionStepC>(g_host); },
      [] { GuestSteps<&vc::MotionStepC>(); }, [] { return SameAsHostC(g_host); }, "host_ns",
      "guest_ns");
}
BENCHMARK(BM_DispatcherCThreeViews);

}  // namespace
#endif
