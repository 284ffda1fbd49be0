// The sound-emitter component, the list of emitters that belong to game objects and the queries
// through which the sound engine asks, by emitter id, where an object is, how fast it moves and
// how its emitter is turned.

#include <array>

#include <vdk/ppc/fpu.h>

#include "engine/game/engine_state_records.h"
#include "engine/game/game_records.h"
#include "engine/objects/components/checks.h"
#include "engine/objects/objects_api.h"
#include "engine/objects/objects_component_records.h"
#include "engine/objects/objects_internal.h"
#include "engine/objects/services/services_internal.h"
#include "engine/transform/transform_axes_api.h"
#include "motion/camera/camera_records.h"
#include "sound/api/sound_api.h"

namespace tavo::engine::objects {

// Declared ahead because EmitterNode, in the unnamed namespace below, calls it before its
// definition.
uint32_t FindSoundEmitterOwner(int32_t id);

namespace {

using motion::camera::MotionStatus;
using transform::Vector3;
using EmitterPtr = vdk::GuestPtr<SoundEmitterComponent>;
using EntryPtr = vdk::GuestPtr<SoundEmitterEntry>;

// The node of an object's descriptor, 0 without a descriptor.
NodePtr DescriptorNode(ObjectPtr object) {
  const vdk::GuestPtr<DescriptorComponent> descriptor(object->descriptor);
  if (descriptor.address() == 0) return {};
  return NodePtr(descriptor->node);
}

// The placed node of the emitter's owner, or a null pointer.
NodePtr EmitterNode(int32_t id) {
  // The id may have no entry, the owner no descriptor, or the descriptor no node. All three come
  // out as a null node, so callers need one test.
  const ObjectPtr owner(FindSoundEmitterOwner(id));
  if (owner.address() == 0) return {};
  return DescriptorNode(owner);
}

// Copies three 32-bit words rather than floats, so the values arrive bit for bit.
void CopyWords(VectorOut out, vdk::GuestPtr<Vector3> from) {
  const auto to = out.As<vdk::be_u32>();
  const auto source = from.As<vdk::be_u32>();
  for (int i = 0; i < 3; ++i)
    to[i] = uint32_t{source[i]};
}

// Three axis rows, as the transform library writes them.
struct Axes {
  Vector3 x;
  Vector3 y;
  Vector3 z;
};

// out = e.x * X + e.y * Y + e.z * Z of the node's world axes, where e is the emitter's own X
// (row 0) or Y (row 1) axis: the first product rounded, the other two added with fused
// multiply-adds.
void WorldEmitterAxis(NodePtr node, EmitterPtr emitter, int row, VectorOut out) {
  // Both sets of axes are read into guest stack space first, so out is written only after
  // everything has been computed.
  vdk::guest::StackLocal<Axes> world;
  vdk::guest::StackLocal<Axes> own;
  const auto rows = [](const vdk::guest::StackLocal<Axes>& axes) {
    return std::array{axes.ptr().Field(&Axes::x), axes.ptr().Field(&Axes::y),
                      axes.ptr().Field(&Axes::z)};
  };
  const auto w = rows(world);
  const auto o = rows(own);
  transform::GetTransformAxes(node->global, w[0], w[1], w[2]);
  transform::GetTransformAxes(vdk::GuestPtr<transform::Transform>(emitter->transform), o[0], o[1],
                              o[2]);
  // Row 0 picks the emitter's X axis; any other value picks Y.
  const Vector3& e = row == 0 ? own->x : own->y;
  // Each output component mixes the same component of the three world axes. An emitter axis of (0,
  // 1, 0) simply yields the node's world Y axis.
  const auto component = [&](vdk::be_f32 Vector3::*c) {
    const float first = float{e.x} * float{world->x.*c};
    // A fused multiply-add rounds once, where a separate product and sum would round twice.
    // Changing the order or the form can change the last bit of the result.
    const double second = vdk::ppc::MultiplyAddSingle(float{e.y}, float{world->y.*c}, first);
    return static_cast<float>(vdk::ppc::MultiplyAddSingle(float{e.z}, float{world->z.*c}, second));
  };
  const float x = component(&Vector3::x);
  const float y = component(&Vector3::y);
  const float z = component(&Vector3::z);
  out->x = x;
  out->y = y;
  out->z = z;
}

// One component of a vector query, times the query scale, as a saturated integer.
int32_t ScaledComponent(uint32_t (*query)(int32_t, VectorOut), int32_t id,
                        vdk::be_f32 Vector3::*c) {
  vdk::guest::StackLocal<Vector3> vector;
  // A failed query gives 0, which a caller can't tell from a component that really is 0.
  if (query(id, vector.ptr()) == 0) return 0;
  const float scaled = float{(*vector).*c} * *image::kEmitterQueryScale;
  // Drops the fraction: 2.9 becomes 2 and -2.9 becomes -2. Values beyond the 32-bit range stop at
  // its limits.
  return vdk::ppc::ConvertToInt32TowardZero(scaled);
}

}  // namespace

// ---- The component -----------------------------------------------------------------------------

uint32_t GetSoundEmitterComponentSize() {
  vdk::guest::Enter(kGetSoundEmitterComponentSize);
  // NewSoundEmitterComponent allocates by this size, so a field added to the struct enlarges the
  // allocation with it.
  return sizeof(SoundEmitterComponent);
}
VDK_GUEST_FUNCTION(kGetSoundEmitterComponentSize, GetSoundEmitterComponentSize);

// Both objects must already have the component, as neither pointer is tested. The flag is copied
// too, but no list entry is made for the destination; ResetSoundEmitterComponent registers an
// object whose flag is set when called with mode 1 or 2.
void CopySoundEmitterComponent(ObjectPtr destination, ObjectPtr source) {
  vdk::guest::Enter(kCopySoundEmitterComponent);
  const EmitterPtr to(destination->sound_emitter);
  const EmitterPtr from(source->sound_emitter);
  *to = *from;  // the transform pointer too: both then share one orientation
}
VDK_GUEST_FUNCTION(kCopySoundEmitterComponent, CopySoundEmitterComponent);

void CheckSoundEmitterComponent(ObjectPtr object) {
  vdk::guest::Enter(kCheckSoundEmitterComponents);
  // The result is dropped; the call is made only for what the check itself does.
  ComponentPresent(object, kKindSoundEmitter);
}
VDK_GUEST_FUNCTION(kCheckSoundEmitterComponents, CheckSoundEmitterComponent);

uint8_t GetEmitterFlag(EmitterPtr emitter) {
  vdk::guest::Enter(kGetEmitterFlag);
  // Non-zero means switched on. Registering stores 1, unregistering 0, and SetSoundEmitterEnabled
  // stores the byte it was given.
  return emitter->flag;
}
VDK_GUEST_FUNCTION(kGetEmitterFlag, GetEmitterFlag);

// ---- The emitter list --------------------------------------------------------------------------

void UnlinkEmitterEntry(vdk::GuestPtr<SoundEmitterEntry> entry) {
  // Takes the entry out of the list only. The sound engine's listener is separate, so callers
  // first pass the entry's id to kDestroySoundListener.
  UnlinkListItem(entry.address());
}

// Turns the sound engine's id back into a game object, the first step of every emitter query. An
// object registered twice has two entries, and either id finds it.
uint32_t FindSoundEmitterOwner(int32_t id) {
  vdk::guest::Enter(kFindSoundEmitterOwner);
  EntryPtr entry(kSoundEmitterList->first);
  // The step limit ends the walk even if the links form a loop; an id not reached by then counts
  // as not found.
  for (uint32_t steps = 0; entry.address() != 0 && steps < kMaxEmitterWalk; ++steps) {
    if (entry->id == id) return entry->owner;
    entry = EntryPtr(entry->next);
  }
  return 0;
}
VDK_GUEST_FUNCTION(kFindSoundEmitterOwner, FindSoundEmitterOwner);

uint32_t GetFirstEmitterOwner() {
  vdk::guest::Enter(kGetFirstEmitterOwner);
  const EntryPtr first(kSoundEmitterList->first);
  return first.address() == 0 ? 0 : uint32_t{first->owner};
}
VDK_GUEST_FUNCTION(kGetFirstEmitterOwner, GetFirstEmitterOwner);

// With an empty list there is no first entry: nothing is written (instead of the word at 0x10).
void SetFirstEmitterObject(uint32_t owner) {
  vdk::guest::Enter(kSetFirstEmitterObject);
  const EntryPtr first(kSoundEmitterList->first);
  // Only the owner changes. The entry keeps its id, so queries for that id now answer for the new
  // object.
  if (first.address() != 0) first->owner = owner;
}
VDK_GUEST_FUNCTION(kSetFirstEmitterObject, SetFirstEmitterObject);

void SetFirstEmitterOwner(uint32_t value) {
  vdk::guest::Enter(kSetFirstEmitterOwner);
  const EntryPtr first(kSoundEmitterList->first);
  // Takes the address of a record and uses the word at offset 4 as the owner, where
  // SetFirstEmitterObject takes the owner itself. With an empty list the record is not read.
  if (first.address() != 0) first->owner = vdk::guest::At<vdk::be_u32>(value + 4);
}
VDK_GUEST_FUNCTION(kSetFirstEmitterOwner, SetFirstEmitterOwner);

// Destroys each listener and empties the list but leaves the owners' component flags alone, so
// ResetSoundEmitterComponent can register those objects again in mode 1 or 2.
void ClearSoundEmitters() {
  vdk::guest::Enter(kClearSoundEmitters);
  const vdk::GuestPtr<SoundEmitterList> list = kSoundEmitterList;
  EntryPtr entry(list->first);
  for (uint32_t steps = 0; entry.address() != 0 && steps < kMaxEmitterWalk; ++steps) {
    // Taken before the unlink, which may change the entry's links.
    const EntryPtr next(entry->next);
    sound::api::kDestroySoundListener(entry->id);
    UnlinkEmitterEntry(entry);
    entry = next;
  }
  // Leaves the list empty even when the walk ended at the step limit with entries still linked.
  list->first = 0;
  list->last = 0;
  list->count = 0;
}
VDK_GUEST_FUNCTION(kClearSoundEmitters, ClearSoundEmitters);

// ---- Vector queries ----------------------------------------------------------------------------

uint32_t GetEmitterPosition(int32_t id, VectorOut out) {
  vdk::guest::Enter(kGetEmitterPosition);
  const NodePtr node = EmitterNode(id);
  if (node.address() == 0) return 0;
  const vdk::GuestPtr<transform::Transform> global = node->global;
  // Row 3 of the node's world matrix holds the translation, and its x, y and z lie next to each
  // other, so the row can be read as a vector.
  const uint32_t translation =
      vdk::guest::AddressOf(&global->matrix.m[transform::MatrixIndex(3, 0)]);
  CopyWords(out, vdk::GuestPtr<Vector3>(translation));
  return 1;
}
VDK_GUEST_FUNCTION(kGetEmitterPosition, GetEmitterPosition);

// Returns 1 only when out has been written. An object without a motion link or motion record gives
// 0 and leaves out untouched.
uint32_t GetEmitterVelocity(int32_t id, VectorOut out) {
  vdk::guest::Enter(kGetEmitterVelocity);
  if (out.address() == 0) return 0;
  const NodePtr node = EmitterNode(id);
  if (node.address() == 0) return 0;
  const vdk::GuestPtr<MotionLink> link(ObjectPtr(node->owner)->motion_link);
  if (link.address() == 0) return 0;
  const vdk::GuestPtr<MotionRecord> motion(link->record);
  if (motion.address() == 0) return 0;
  // A non-zero word here means the record's own velocity is used as it stands; otherwise the speed
  // is worked out from the displacement below.
  if (motion->word_0 != 0) {
    CopyWords(out, motion.Field(&MotionRecord::velocity));
    return 1;
  }
  const vdk::GuestPtr<MotionStatus> path(motion->status);
  const float frame_time = static_cast<float>(static_cast<double>(*game::kFrameTimeCount));
  // Turns a displacement into a rate by dividing by the frame time: a displacement of 3 over a
  // frame time of 20 gives 3/20 of the image's constant.
  const float per_unit = *image::kImageFloat5DA8 / frame_time;
  const float x = path->eye_displacement.x * per_unit;
  const float y = path->eye_displacement.y * per_unit;
  const float z = path->eye_displacement.z * per_unit;
  // Written only after all three values are computed, so the result holds even if out overlaps the
  // displacement.
  out->x = x;
  out->y = y;
  out->z = z;
  return 1;
}
VDK_GUEST_FUNCTION(kGetEmitterVelocity, GetEmitterVelocity);

// Needs the owner for two things, its node for the world axes and its emitter component for the
// local ones, so it looks the owner up itself instead of calling EmitterNode.
uint32_t GetEmitterXAxis(int32_t id, VectorOut out) {
  vdk::guest::Enter(kGetEmitterXAxis);
  const ObjectPtr owner(FindSoundEmitterOwner(id));
  if (owner.address() == 0) return 0;
  const NodePtr node = DescriptorNode(owner);
  if (node.address() == 0) return 0;
  const EmitterPtr emitter(owner->sound_emitter);
  if (emitter.address() == 0) return 0;
  WorldEmitterAxis(node, emitter, 0, out);
  return 1;
}
VDK_GUEST_FUNCTION(kGetEmitterXAxis, GetEmitterXAxis);

uint32_t GetEmitterYAxis(int32_t id, VectorOut out) {
  vdk::guest::Enter(kGetEmitterYAxis);
  if (out.address() == 0) return 0;
  const NodePtr node = EmitterNode(id);
  if (node.address() == 0) return 0;
  // Reaches the object back through the node's owner, where GetEmitterXAxis uses the owner from
  // the emitter list.
  const EmitterPtr emitter(ObjectPtr(node->owner)->sound_emitter);
  if (emitter.address() == 0) return 0;
  WorldEmitterAxis(node, emitter, 1, out);
  return 1;
}
VDK_GUEST_FUNCTION(kGetEmitterYAxis, GetEmitterYAxis);

// ---- Integer queries ---------------------------------------------------------------------------

#define TAVO_EMITTER_INT_QUERY(entry, name, query, component) \
  int32_t name(int32_t id) {                                  \
    vdk::guest::Enter(entry);                                 \
    return ScaledComponent(&query, id, &Vector3::component);  \
  }                                                           \
  VDK_GUEST_FUNCTION(entry, name)

// Each integer query runs the whole vector query again and keeps one component, so reading x, y
// and z as integers walks the emitter list three times.
TAVO_EMITTER_INT_QUERY(kEmitterPositionXInt, EmitterPositionXInt, GetEmitterPosition, x);
TAVO_EMITTER_INT_QUERY(kEmitterPositionYInt, EmitterPositionYInt, GetEmitterPosition, y);
TAVO_EMITTER_INT_QUERY(kEmitterPositionZInt, EmitterPositionZInt, GetEmitterPosition, z);
// An object without motion data reads as 0 here, the same as one at rest.
TAVO_EMITTER_INT_QUERY(kEmitterVelocityXInt, EmitterVelocityXInt, GetEmitterVelocity, x);
TAVO_EMITTER_INT_QUERY(kEmitterVelocityYInt, EmitterVelocityYInt, GetEmitterVelocity, y);
TAVO_EMITTER_INT_QUERY(kEmitterVelocityZInt, EmitterVelocityZInt, GetEmitterVelocity, z);
// The scale is applied before the fraction is dropped, which decides how much of an axis survives:
// unscaled, a component of 0.7 would become 0.
TAVO_EMITTER_INT_QUERY(kEmitterXAxisXInt, EmitterXAxisXInt, GetEmitterXAxis, x);
TAVO_EMITTER_INT_QUERY(kEmitterXAxisYInt, EmitterXAxisYInt, GetEmitterXAxis, y);
TAVO_EMITTER_INT_QUERY(kEmitterXAxisZInt, EmitterXAxisZInt, GetEmitterXAxis, z);
TAVO_EMITTER_INT_QUERY(kEmitterYAxisXInt, EmitterYAxisXInt, GetEmitterYAxis, x);
TAVO_EMITTER_INT_QUERY(kEmitterYAxisYInt, EmitterYAxisYInt, GetEmitterYAxis, y);
TAVO_EMITTER_INT_QUERY(kEmitterYAxisZInt, EmitterYAxisZInt, GetEmitterYAxis, z);

#undef TAVO_EMITTER_INT_QUERY

// Holds the thirteenth place in the query table RegisterEmitterQueryCallbacks hands over, between
// the twelve integer queries and the four vector queries. The answer is 0 for every id.
int32_t EmitterQueryZero(int32_t /*id*/) {
  vdk::guest::Enter(kEmitterQueryZero);
  return 0;
}
VDK_GUEST_FUNCTION(kEmitterQueryZero, EmitterQueryZero);

}  // namespace tavo::engine::objects
