// The rig styles of a view motion record: the initialisers of styles 1 and 3 (style 2's belongs to
// the follow controllers), the procedures that run them, and the reset the motion steps run first.
#include <bit>
#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/guest_memory.h>

#include "engine/game/game_api.h"
#include "engine/objects/objects_api.h"
#include "engine/objects/objects_component_api.h"
#include "engine/objects/objects_component_records.h"
#include "engine/objects/objects_records.h"
#include "engine/scene/scene_records.h"
#include "script/builtins/arguments/reader.h"
#include "script/typed_values/typed_values_api.h"
#include "script/vectors/vectors_api.h"
#include "script/view_control/rig_style_records.h"
#include "script/view_control/step_c_records.h"
#include "script/view_control/view_control_api.h"
#include "script/view_control/view_control_records.h"

namespace tavo::script::view_control {
namespace {

using engine::objects::ObjectStateBlock;
using engine::objects::ObjectStateRecord;
using vdk::guest::At;
using vdk::ppc::Fmadd;
using StateRef = vdk::GuestPtr<ObjectStateRecord>;
using BlockRef = vdk::GuestPtr<ObjectStateBlock>;

// Flag word A (+112) and B (+114) bits the initialisers change.
inline constexpr uint16_t kFlagA01 = 0x0001;
inline constexpr uint16_t kFlagA02 = 0x0002;
inline constexpr uint16_t kFlagA04 = 0x0004;
inline constexpr uint16_t kFlagA08 = 0x0008;
inline constexpr uint16_t kFlagA10 = 0x0010;
inline constexpr uint16_t kFlagA20 = 0x0020;
inline constexpr uint16_t kFlagA40 = 0x0040;
inline constexpr uint16_t kFlagB08 = 0x0008;
inline constexpr uint16_t kFlagB80 = 0x0080;

enum class Flags { kA, kB };
// Sets or clears the mask in one flag word of the current, initial and saved blocks.
void UpdateFlags(uint32_t record, Flags which, bool set, uint16_t mask) {
  const StateRef r(record);
  // The chosen offset is added to all three block addresses, so one call changes the same flag
  // word in each block: half_70 lies at 0x70 = 112 (word A), half_72 at 0x72 = 114 (word B).
  const uint32_t offset = which == Flags::kA ? offsetof(ObjectStateBlock, half_70)
                                             : offsetof(ObjectStateBlock, half_72);
  typed_values::kUpdateFlagWords(record, r->current_block + offset, r->initial_block + offset,
                                 r->saved_block + offset, kWritePermanent, set ? 1 : 0, mask);
}
// Permanent scope puts the value into the current, initial and saved blocks alike, so they agree
// on it afterwards. An id outside the float range is dropped silently by SetStateFloatById.
void SetFloat(uint32_t record, uint32_t id, float value) {
  SetStateFloatById(record, id, kWritePermanent, kWriteSet, value);
}
uint32_t Word(uint32_t address) {
  return At<vdk::be_u32>(address);
}
// Masks off the sign bit, so +0 and -0 both count as zero (0x80000000 & 0x7FFFFFFF = 0), while a
// NaN or a denormal does not.
bool IsZeroMagnitude(float f) {
  return (std::bit_cast<uint32_t>(f) & 0x7FFFFFFFu) == 0;
}
// Shared state: RecordOfOwner stores this word before a procedure runs its initialiser, which
// picks it up here rather than as a parameter. It can be 0, so callers test it before writing.
uint32_t CurrentStateRecord() {
  return kMotionGlobals->current_state_record;
}

// The steps both initialisers share; style 1 and 3 differ in the values of 584 and 581. Without a
// current state record there is nothing to write.
void InitCommon(uint32_t s, float value_584, float value_581) {
  if (s == 0) return;
  UpdateFlags(s, Flags::kB, true, kFlagB80);
  UpdateFlags(s, Flags::kA, false, kFlagA04);
  SetFloat(s, 584, value_584);
  UpdateFlags(s, Flags::kA, false, kFlagA01);
  UpdateFlags(s, Flags::kA, true, kFlagA10);
  UpdateFlags(s, Flags::kA, false, kFlagA08);
  UpdateFlags(s, Flags::kA, true, kFlagA02);
  UpdateFlags(s, Flags::kA, true, kFlagA20);
  UpdateFlags(s, Flags::kA, true, kFlagA40);
  UpdateFlags(s, Flags::kB, true, kFlagB08);
  // SetStateVectorById takes a guest address, so the vector needs guest memory. Its three words
  // are read before that call returns, which is why a stack local lives long enough.
  vdk::guest::StackLocal<Vector3> lift;
  // Filling the vector through integer words copies the bits of the image constants with no float
  // conversion.
  const auto words = lift.ptr().As<vdk::be_u32>();
  words[0] = uint32_t{*image::kZero.As<vdk::be_u32>()};
  words[1] = uint32_t{*image::kZero.As<vdk::be_u32>()};
  words[2] = uint32_t{*image::kImageFloatF464.As<vdk::be_u32>()};
  SetStateVectorById(s, 572, kWritePermanent, kWriteSet, lift.address());
  SetFloat(s, 577, *image::kZero);
  SetFloat(s, 581, value_581);
}

// The pitch and distance values both styles start from (raw copies of the parameters).
void StartPitchAndDistance(MotionRecordRef record) {
  const auto params = kMotionParamBlock;
  record->base_pitch = params->base_pitch;
  record->lowest_pitch = *image::kImageFloat151EC;
  record->highest_pitch = *image::kImageFloatF4A8;
  record->nominal_distance = params->nominal_distance;
  record->distance = params->nominal_distance;
  // Both pitches are read back from the record, so base_pitch has to be stored before them.
  record->published_pitch = record->base_pitch;
  record->pitch = record->base_pitch;
}

// The record of the owner's view slot, with its state record made the current one; 0 when the
// owner is bound to no view slot.
uint32_t RecordOfOwner(uint32_t owner) {
  const uint32_t state = engine::objects::NodeStateRecordOf(owner);
  if (state == 0) return 0;
  // This happens before the slot is checked: an owner with a state record but no view slot still
  // becomes the current one, although the result is 0.
  kMotionGlobals->current_state_record = state;
  const int32_t slot = BlockRef(StateRef(state)->current_block)->word_74;
  // An unbound object holds -1 here (SetStateBoundFlag writes it when the flag is cleared). The
  // upper bound keeps the table access below inside its kViewMotionSlots records.
  if (slot < 0 || slot >= static_cast<int32_t>(kViewMotionSlots)) return 0;
  return (kViewMotionTable + static_cast<uint32_t>(slot)).address();
}

}  // namespace

// Clears the per-run words only; pitch, distance, subject, aim target and style keep their values.
// The initialisers of styles 1 and 3 call it before their own writes, since style 3 sets
// turn_following again afterwards.
void ClearMotionRecordWords(uint32_t record) {
  vdk::guest::Enter(kClearMotionRecordWords);
  const MotionRecordRef r(record);
  r->word_238 = 0;
  r->probe_hit = 0;
  r->recentre_started = 0;
  r->target_mode = 0;
  r->blocked = 0;
  r->force_branch = 0;
  r->word_248 = 0;
  r->turn_following = 0;
  r->in_focus = 0;
  r->derived_pitch_current = 0;
  r->stop_marker = 0;
  r->keep_heading = 0;
  r->word_258 = 0;
  r->input_c_off = 0;
}
VDK_GUEST_FUNCTION(kResetFollowControllerState, ClearMotionRecordWords);

// Without a current state record the state variables are skipped, but the motion record is still
// filled in completely.
void InitRigStyle1(uint32_t record) {
  vdk::guest::Enter(kInitRigStyle1);
  const MotionRecordRef r(record);
  const uint32_t s = CurrentStateRecord();
  ClearMotionRecordWords(record);
  InitCommon(s, *kStyle1Float584, *kStyle1Float581);
  StartPitchAndDistance(r);
  r->pitch_offset = *image::kZero;
  // Must follow StartPitchAndDistance, which has just loaded base_pitch from the parameter block.
  if (s != 0) SetFloat(s, 579, r->base_pitch);
  r->ignored_element = kMotionParamBlock->reticle_sprite_a;
}
VDK_GUEST_FUNCTION(kInitRigStyle1, InitRigStyle1);

void InitRigStyle3(uint32_t record) {
  vdk::guest::Enter<"InitRigStyle3">();
  const MotionRecordRef r(record);
  const uint32_t s = CurrentStateRecord();
  // With the lock on, 584 and 581 both take the same image value and the player view count is not
  // asked for.
  const bool locked = *kMotionAimLock != 0;
  const double v584 = locked ? *image::kImageDouble151C0 : *kStyle3Double584;
  double v581 = *image::kImageDouble151C0;
  if (!locked)
    v581 = engine::game::kGetPlayerViewCount() == 2 ? *kStyle3Double581Split : *kStyle3Double581;
  InitCommon(s, static_cast<float>(v584), static_cast<float>(v581));
  StartPitchAndDistance(r);
  // The heading: horizontally from the aim target to the subject, else the subject's second axis.
  bool from_target = false;
  // The slot holds the address of a script variable, not its value: 0 means the slot is unbound,
  // and the byte behind the address is the switch.
  const uint32_t mode = r->variable_slots[kSlotAimAtTarget];
  if (mode != 0 && At<vdk::be_u8>(mode) != 0) {
    const uint32_t cell = r->variable_slots[kSlotAimTarget];
    // Stored before the target is checked, so the record keeps the word even when it yields no
    // heading.
    r->aim_target = cell == 0 ? 0 : Word(cell);
    const uint32_t target = r->aim_target;
    // The word comes from a script variable: only a live object node with a global transform
    // gives a heading.
    const uint32_t position =
        target != 0 && builtins::CheckedNode(target) != 0 ? AimTargetPosition(target) : 0;
    if (position != 0 && r->subject_position != 0) {
      const vdk::GuestPtr<Vector3> p(r->subject_position);
      const vdk::GuestPtr<Vector3> t(position);
      // Subject minus target, so the axis points away from the target. Height is left out, and z
      // comes from the zero constant below.
      const float dx = p->x - t->x;
      const float dy = p->y - t->y;
      const float c0 = *image::kZero;
      // A subject straight above or below the target has no horizontal direction, and dividing by
      // its zero length would give no usable axis. The node's axis is used instead.
      if (!(IsZeroMagnitude(dx) && IsZeroMagnitude(dy) && IsZeroMagnitude(c0))) {
        // Scales the offset to unit length. For dx = 3 and dy = 4 the sum is 25, f is 0.2 and the
        // axis becomes (0.6, 0.8, 0).
        const float f = *image::kOne / std::sqrt(Fmadd(dy, dy, dx * dx));
        r->subject_axis.x = dx * f;
        r->subject_axis.y = dy * f;
        r->subject_axis.z = c0 * f;
        from_target = true;
      }
    }
  }
  // Reached when the aim switch is unbound or off, the target is missing or no live node, a
  // position is missing, or the horizontal offset is zero.
  if (!from_target) GetNodeAxisY(record + offsetof(ViewMotionRecord, subject_axis), r->subject_node);
  r->turn_distance = r->distance;
  // ClearMotionRecordWords has zeroed this word above, so setting it has to come after that call.
  r->turn_following = 1;
}

// Carries out a reset that a script asks for through a byte variable, once the subject is near the
// given position. Each early return leaves the byte as it was, so a pending request is tried again
// on the next call.
void ResetMotionRecordIfRequested(uint32_t record) {
  vdk::guest::Enter<"ResetMotionRecordIfRequested">();
  const MotionRecordRef r(record);
  const uint32_t request = r->variable_slots[kSlotResetRequest];
  const uint32_t spot = r->variable_slots[kSlotResetPosition];
  // An unbound request or position slot, or no subject position, asks for nothing.
  if (request == 0 || spot == 0 || r->subject_position == 0) return;
  if (At<vdk::be_u8>(request) == 0) return;
  const vdk::GuestPtr<Vector3> p(r->subject_position);
  const vdk::GuestPtr<Vector3> q(spot);
  const float dx = p->x - q->x;
  const float dy = p->y - q->y;
  const float dz = p->z - q->z;
  const float dist = std::sqrt(Fmadd(dz, dz, Fmadd(dy, dy, dx * dx)));
  // The distance must be strictly below one: an offset of (0.6, 0, 0) passes, exactly 1 does not.
  // The negated test also turns away a NaN distance, which compares false.
  if (!(dist < *image::kOne)) return;
  const uint32_t s = CurrentStateRecord();
  if (s == 0) return;
  // The state record is reset before the style initialiser runs, so that the initialiser's writes
  // come last and stay in place.
  engine::objects::kResetObjectState(StateRef(s));
  vectors::kSetPivotReferenceAll(s, r->subject_node);
  // A style other than 1 to 3 gets no initialiser, but the axis, stamp and request steps below
  // still run.
  switch (uint8_t{r->style}) {
    case 1:
      InitRigStyle1(record);
      break;
    case 2:
      vectors::kInitViewMotionRecordStyle2(record);
      break;
    case 3:
      InitRigStyle3(record);
      break;
    default:
      break;
  }
  const uint32_t axis = record + offsetof(ViewMotionRecord, subject_axis);
  // Runs for every style and so replaces a heading that style 3 may just have taken from the aim
  // target; the state record receives the node's own axis.
  GetNodeAxisY(axis, r->subject_node);
  vectors::kSetStateVectorsAndFlag4000(s, kWritePermanent, 1, axis, kReferenceAxis.address());
  r->input_stamp = 0;
  // Cleared last, so one request leads to one reset.
  At<vdk::be_u8>(request) = 0;
}

// Returns first unchanged, as the procedure reads no arguments. An owner without a view slot
// leaves every motion record untouched.
uint32_t ProcInitRigStyle1(uint32_t owner, uint32_t first, uint32_t) {
  vdk::guest::Enter(kProcInitRigStyle1);
  const uint32_t record = RecordOfOwner(owner);
  if (record == 0) return first;
  InitRigStyle1(record);
  // ResetMotionRecordIfRequested later selects the initialiser by this byte.
  MotionRecordRef(record)->style = 1;
  return first;
}
VDK_GUEST_FUNCTION(kProcInitRigStyle1, ProcInitRigStyle1);

uint32_t ProcInitRigStyle3(uint32_t owner, uint32_t first, uint32_t) {
  vdk::guest::Enter<"ProcInitRigStyle3">();
  const uint32_t record = RecordOfOwner(owner);
  if (record == 0) return first;
  // Relies on RecordOfOwner having just made the owner's state record current, because
  // InitRigStyle3 writes its state floats there.
  InitRigStyle3(record);
  MotionRecordRef(record)->style = 3;
  return first;
}

}  // namespace tavo::script::view_control
