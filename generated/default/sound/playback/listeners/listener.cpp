// Listeners: the listener object and its methods, the listener set with its observers, the
// pose's comparison and stored form, and the front and side direction factors.
#include <cmath>
#include <cstdint>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "sound/framework/memory/sound_memory_api.h"
#include "sound/framework/tree/sound_tree_api.h"
#include "sound/playback/listeners/listener_api.h"
#include "sound/playback/listeners/sound_placement_api.h"
#include "sound/streams/stream_scalars_api.h"

namespace tavo::sound::playback {
namespace {

using framework::SoundTree;
using framework::SoundTreeDescriptor;
using framework::SoundTreeKeyKind;
using vdk::GuestPtr;
using vdk::guest::At;
using vdk::ppc::MultiplyAddSingle;
using vdk::ppc::MultiplySubtractSingle;

// Every set here holds object addresses only (20-byte nodes), ordered unsigned, each once: the
// observers and listeners of the listener set, and the objects a listener tells of its changes
// (its set at +52).
const SoundTreeDescriptor kAddressSet{SoundTreeKeyKind::kUnsigned32, 20};

// 48 bytes over 4 gives 12 floats, so a loop up to this count covers position, velocity, front and
// top in record order.
constexpr uint32_t kPoseFloats = sizeof(SoundPlacement) / 4;

// No set is walked further than this: a longer walk means a corrupted link.
constexpr uint32_t kMaxSetWalk = 1u << 20;

GuestPtr<SoundTree> Observers(ListenerRegistryPtr registry) {
  return registry.Field(&ListenerRegistry::observers);
}
GuestPtr<SoundTree> Listeners(ListenerRegistryPtr registry) {
  return registry.Field(&ListenerRegistry::listeners);
}

// The set's members in order, gathered before anyone is called, so that a call that changes
// the set cannot leave the walk on a freed node.
std::vector<uint32_t> Members(GuestPtr<SoundTree> tree) {
  std::vector<uint32_t> members;
  const uint32_t end = framework::SoundTreeEnd(tree);
  uint32_t node = framework::SoundTreeBegin(tree);
  // A null link or the step limit ends the walk with the members gathered so far, so a damaged set
  // gives a shortened list instead of an endless loop.
  for (uint32_t steps = 0; node != end && node != 0 && steps < kMaxSetWalk; ++steps) {
    members.push_back(At<vdk::be_u32>(framework::SoundTreeElement(node)));
    node = framework::SoundTreeNext(node);
  }
  return members;
}

// Inserts the address; false when no node could be made (or it was there already).
bool InsertAddress(GuestPtr<SoundTree> tree, uint32_t address) {
  vdk::guest::StackLocal<vdk::be_u32> key;
  *key = address;
  return framework::SoundTreeInsert(tree, kAddressSet, key.address()).inserted;
}

// A miss comes back as the tree's end node, so callers compare with the end as well as with 0
// before they use the result.
uint32_t FindAddress(GuestPtr<SoundTree> tree, uint32_t address) {
  vdk::guest::StackLocal<vdk::be_u32> key;
  *key = address;
  return framework::SoundTreeFind(tree, kAddressSet, key.address());
}

void CopyWord(vdk::be_f32& destination, vdk::GuestPtr<vdk::be_f32> source) {
  destination = *source;  // moved as its word
}

using Vector = vdk::be_f32[3];

void StoreVector(Vector& v, float x, float y, float z) {
  v[0] = x;
  v[1] = y;
  v[2] = z;
}

void CopyVector(Vector& v, vdk::GuestPtr<vdk::be_f32> x, vdk::GuestPtr<vdk::be_f32> y,
                vdk::GuestPtr<vdk::be_f32> z) {
  CopyWord(v[0], x);
  CopyWord(v[1], y);
  CopyWord(v[2], z);
}

struct Offset3 {
  float x, y, z;
};

// The point is three consecutive big-endian floats at offsets 0, 4 and 8. The result runs from the
// pose to the point, so a point in front has a positive dot product with the front vector.
Offset3 FromPosition(ListenerPosePtr pose, uint32_t point) {
  const Vector& origin = pose->position;
  return {At<vdk::be_f32>(point) - origin[0], At<vdk::be_f32>(point + 4) - origin[1],
          At<vdk::be_f32>(point + 8) - origin[2]};
}

// The address is taken as a SoundListener whatever the caller holds. The placement functions below
// pass their object through here too, so it must carry its set at the same offset.
GuestPtr<SoundTree> ChangeListeners(uint32_t listener) {
  return GuestPtr<SoundListener>(listener).Field(&SoundListener::map);
}

// Tells every object of the listener's set, lowest address first, through one of its slots
// (0 position, 1 velocity, 2 orientation changed) with the listener.
template <typename Notify>
void TellChange(uint32_t listener, Notify notify) {
  // The list is a snapshot: an object taken out of the set by an earlier call in the same pass is
  // still told, and one added during the pass is not.
  for (const uint32_t object : Members(ChangeListeners(listener)))
    notify(object, listener);
}

}  // namespace

// The slot order is part of the guest layout: delete, position, velocity, orientation. Writing the
// table again stores the same addresses, so each construction can repeat it.
void WriteSoundListenerTable() {
  const uint32_t slots[kSoundListenerTableSlots] = {
      kSoundListenerDelete.kAddress, kSoundListenerSetPosition.kAddress,
      kSoundListenerSetVelocity.kAddress, kSoundListenerSetOrientation.kAddress};
  for (uint32_t i = 0; i < kSoundListenerTableSlots; ++i) {
    At<vdk::be_u32>(kSoundListenerTable + 4 * i) = slots[i];
  }
}

// ---- The listener object.

uint32_t ListenerConstruct(uint32_t block) {
  vdk::guest::Enter(kListenerConstruct);
  // The table is filled before the object points at it, so a call through the new listener's table
  // finds its slots in place.
  WriteSoundListenerTable();
  SoundListener& listener = At<SoundListener>(block);
  listener.table = kSoundListenerTable;
  SoundPlacement& pose = listener.pose;
  // These are guest addresses of constants, not values; CopyVector loads a word through each.
  // Front takes b in its third component and top in its second, and the other components are a.
  // The direction factors read the same two constants.
  const auto a = kCoincidentDistance;
  const auto b = kDirectionFactorOffset;
  CopyVector(pose.position, a, a, a);
  CopyVector(pose.velocity, a, a, a);
  CopyVector(pose.front, a, a, b);
  CopyVector(pose.top, a, b, a);
  // Head and count are 0 before the tree is built. The result of the build is not used, so the
  // block is returned either way.
  listener.map.head = 0;
  listener.map.count = 0;
  framework::SoundTreeConstruct(GuestPtr<SoundListener>(block).Field(&SoundListener::map),
                                kAddressSet, false);
  return block;
}
VDK_GUEST_FUNCTION(kListenerConstruct, ListenerConstruct);

// Only the set's own nodes go; the objects listed in it are left alone. Bit 0 of the flags decides
// whether the block is freed, and after that the returned address must not be dereferenced. The
// listener set is not updated here, so an owner takes the listener out of it first, as
// SoundListenerRemove does.
uint32_t SoundListenerDelete(uint32_t listener, uint32_t flags) {
  vdk::guest::Enter(kSoundListenerDelete);
  At<SoundListener>(listener).table = kSoundListenerTable;
  framework::SoundTreeDestroy(ChangeListeners(listener), kAddressSet);
  if ((flags & 1) != 0) framework::kSoundFree(listener);
  return listener;
}
VDK_GUEST_FUNCTION(kSoundListenerDelete, SoundListenerDelete);

// The pose is stored before anyone is told, so an object that reads it back during the call sees
// the new position. The old value is not compared, so setting the same position notifies again.
void SoundListenerSetPosition(uint32_t listener, float x, float y, float z) {
  vdk::guest::Enter(kSoundListenerSetPosition);
  StoreVector(At<SoundListener>(listener).pose.position, x, y, z);
  TellChange(listener, [](uint32_t o, uint32_t l) { kPlacementPositionChanged(o, l); });
}
VDK_GUEST_FUNCTION(kSoundListenerSetPosition, SoundListenerSetPosition);

void SoundListenerSetVelocity(uint32_t listener, float x, float y, float z) {
  vdk::guest::Enter(kSoundListenerSetVelocity);
  StoreVector(At<SoundListener>(listener).pose.velocity, x, y, z);
  TellChange(listener, [](uint32_t o, uint32_t l) { kPlacementVelocityChanged(o, l); });
}
VDK_GUEST_FUNCTION(kSoundListenerSetVelocity, SoundListenerSetVelocity);

void SoundListenerSetOrientation(uint32_t listener, float fx, float fy, float fz, float tx,
                                 float ty, float tz) {
  vdk::guest::Enter(kSoundListenerSetOrientation);
  SoundPlacement& pose = At<SoundListener>(listener).pose;
  // Both vectors are stored before the single notification, so nobody is told while a new front
  // stands beside an old top. Neither is normalised, and their lengths carry through to the
  // direction factors.
  StoreVector(pose.front, fx, fy, fz);
  StoreVector(pose.top, tx, ty, tz);
  TellChange(listener, [](uint32_t o, uint32_t l) { kPlacementOrientationChanged(o, l); });
}
VDK_GUEST_FUNCTION(kSoundListenerSetOrientation, SoundListenerSetOrientation);

// Adding the same listener twice leaves one entry. The insert's result is dropped, so the caller
// cannot tell a new entry from a repeated or failed one.
void SoundPlacementAddListener(uint32_t placement, uint32_t listener) {
  vdk::guest::Enter<"SoundPlacementAddListener">();
  InsertAddress(ChangeListeners(placement), listener);
}

void SoundPlacementRemoveListener(uint32_t placement, uint32_t listener) {
  vdk::guest::Enter<"SoundPlacementRemoveListener">();
  vdk::guest::StackLocal<vdk::be_u32> key;
  *key = listener;
  framework::SoundTreeEraseKey(ChangeListeners(placement), kAddressSet, key.address());
}

// ---- The listener set.

bool ListenerRegistryConstruct(ListenerRegistryPtr registry) {
  vdk::guest::Enter<"ListenerRegistryConstruct">();
  // Both trees are attempted before the results are combined, so a failure of the first does not
  // leave the second unbuilt.
  const bool observers = framework::SoundTreeConstruct(Observers(registry), kAddressSet, false);
  const bool listeners = framework::SoundTreeConstruct(Listeners(registry), kAddressSet, false);
  return observers && listeners;
}

// Returns 0 when the block or its set node cannot be made, and in both cases no observer hears of
// the listener. On success the set owns the object until SoundListenerRemove or
// ListenerRegistryDestruct deletes it.
uint32_t SoundListenerCreate(ListenerRegistryPtr registry) {
  vdk::guest::Enter(kSoundListenerCreate);
  constexpr uint32_t kSize = sizeof(SoundListener);
  const uint32_t block = framework::kSoundAlloc(kSize);
  if (block == 0) {
    framework::ReportSoundAllocFailure("SoundListenerCreate", kSize);
    return 0;
  }
  const uint32_t listener = ListenerConstruct(block);
  if (!InsertAddress(Listeners(registry), listener)) {
    // A listener the set cannot hold would never be updated nor deleted: refuse it.
    SoundListenerDelete(listener, 1);
    return 0;
  }
  // The listener is already in the set here, so ListenerRegistryContains answers true for an
  // observer that asks during the call.
  for (const uint32_t observer : Members(Observers(registry))) {
    kListenerObserverAdded(observer, listener);
  }
  return listener;
}
VDK_GUEST_FUNCTION(kSoundListenerCreate, SoundListenerCreate);

uint32_t SoundListenerRemove(ListenerRegistryPtr registry, uint32_t listener) {
  vdk::guest::Enter(kSoundListenerRemove);
  const GuestPtr<SoundTree> listeners = Listeners(registry);
  const uint32_t node = FindAddress(listeners, listener);
  // An address the set does not hold returns 0 without being dereferenced, so removing a listener
  // a second time does nothing while its address is not in use again.
  if (node == framework::SoundTreeEnd(listeners) || node == 0) return 0;
  framework::SoundTreeErase(listeners, kAddressSet, node);
  // The node is gone but the object is still alive, so an observer can read the listener while it
  // drops its own references. Deletion has to stay after this loop.
  for (const uint32_t observer : Members(Observers(registry))) {
    kListenerObserverRemoved(observer, listener);
  }
  if (listener != 0) kSpatialTargetDelete(listener, 1);
  return 1;
}
VDK_GUEST_FUNCTION(kSoundListenerRemove, SoundListenerRemove);

void ListenerRegistryDestruct(ListenerRegistryPtr registry) {
  vdk::guest::Enter<"ListenerRegistryDestruct">();
  // Observers are not told of these deletions. The tree still holds the deleted addresses until it
  // is destroyed just below, so nothing may follow them in between.
  for (const uint32_t listener : Members(Listeners(registry))) {
    if (listener != 0) kSpatialTargetDelete(listener, 1);
  }
  framework::SoundTreeDestroy(Listeners(registry), kAddressSet);
  framework::SoundTreeDestroy(Observers(registry), kAddressSet);
}

// False also means the observer was already there. A new observer is not told of listeners that
// exist already; it hears only of later ones.
bool ListenerRegistryAddObserver(ListenerRegistryPtr registry, uint32_t observer) {
  vdk::guest::Enter<"ListenerRegistryAddObserver">();
  return InsertAddress(Observers(registry), observer);
}

bool ListenerRegistryRemoveObserver(ListenerRegistryPtr registry, uint32_t observer) {
  vdk::guest::Enter<"ListenerRegistryRemoveObserver">();
  const GuestPtr<SoundTree> observers = Observers(registry);
  const uint32_t node = FindAddress(observers, observer);
  // A miss stops here, so the end node is never handed to the erase.
  if (node == framework::SoundTreeEnd(observers) || node == 0) return false;
  framework::SoundTreeErase(observers, kAddressSet, node);
  return true;
}

// Compares the address only and never reads through it, so it can be asked about a listener that
// may already be deleted.
bool ListenerRegistryContains(ListenerRegistryPtr registry, uint32_t listener) {
  const GuestPtr<SoundTree> listeners = Listeners(registry);
  const uint32_t node = FindAddress(listeners, listener);
  return node != 0 && node != framework::SoundTreeEnd(listeners);
}

// ---- The pose.

uint32_t ListenerPoseEquals(ListenerPosePtr a, ListenerPosePtr b) {
  vdk::guest::Enter<"ListenerPoseEquals">();
  for (uint32_t i = 0; i < kPoseFloats; ++i) {
    const float x = At<vdk::be_f32>(a.address() + 4 * i);
    const float y = At<vdk::be_f32>(b.address() + 4 * i);
    // Compared as float values, not as bits: 0.0 equals -0.0, while a pose holding a NaN differs
    // even from itself.
    if (!(x == y)) return 0;
  }
  return 1;
}

uint32_t ListenerPoseDiffers(ListenerPosePtr a, ListenerPosePtr b) {
  vdk::guest::Enter<"ListenerPoseDiffers">();
  return ListenerPoseEquals(a, b) == 0 ? 1 : 0;
}

void ListenerPoseRead(ListenerPosePtr pose, uint32_t stream) {
  vdk::guest::Enter<"ListenerPoseRead">();
  for (uint32_t i = 0; i < kPoseFloats; ++i)
    streams::kStreamReadU32Alt(stream, pose.address() + 4 * i);
}

void ListenerPoseWrite(ListenerPosePtr pose, uint32_t stream) {
  vdk::guest::Enter<"ListenerPoseWrite">();
  // The order must match ListenerPoseRead, which fills the same twelve floats one 32-bit word at a
  // time, because no tag or count is written with them.
  for (uint32_t i = 0; i < kPoseFloats; ++i) {
    streams::kStreamWriteFloat(stream, static_cast<float>(At<vdk::be_f32>(pose.address() + 4 * i)));
  }
}

// One weight is shared by every listener, is not clamped, and takes effect at the next
// SoundListenerPan.
void SetSideFactorWeight(float value) {
  vdk::guest::Enter<"SetSideFactorWeight">();
  *kSideFactorWeight = value;
}

float GetSideFactorWeight() {
  vdk::guest::Enter<"GetSideFactorWeight">();
  return *kSideFactorWeight;
}

// The order of the operands sets the sign: with a separate output, (1,0,0) and (0,1,0) give
// (0,0,1), and swapping them gives (0,0,-1).
void Vec3Cross(uint32_t out, uint32_t a, uint32_t b) {
  vdk::guest::Enter<"Vec3Cross">();
  vdk::be_f32* o = &At<vdk::be_f32>(out);
  const vdk::be_f32* u = &At<vdk::be_f32>(a);
  const vdk::be_f32* v = &At<vdk::be_f32>(b);
  // Each component reads its inputs just before it is written: out may be a or b.
  o[0] = static_cast<float>(u[1]) * static_cast<float>(v[2]) -
         static_cast<float>(u[2]) * static_cast<float>(v[1]);
  o[1] = static_cast<float>(u[2]) * static_cast<float>(v[0]) -
         static_cast<float>(u[0]) * static_cast<float>(v[2]);
  o[2] = static_cast<float>(u[0]) * static_cast<float>(v[1]) -
         static_cast<float>(u[1]) * static_cast<float>(v[0]);
}

// ---- The direction factors.

float SoundListenerFront(ListenerPosePtr pose, uint32_t point) {
  vdk::guest::Enter(kSoundListenerFront);
  const Offset3 d = FromPosition(pose, point);
  // The squares are summed as x, z, y with multiply-add steps. Rounding depends on this order, so
  // rearranging it can change the last bits of the result.
  float s = d.x * d.x;
  s = MultiplyAddSingle(d.z, d.z, s);
  s = MultiplyAddSingle(d.y, d.y, s);
  const float distance = std::sqrt(s);
  const float scale = *kDirectionFactorScale;
  // A point at this distance has no usable direction, so the bare scale is returned before the
  // division.
  if (distance == static_cast<float>(*kCoincidentDistance)) return scale;
  const Vector& front = pose->front;
  float t = front[1] * d.y;
  t = MultiplyAddSingle(front[2], d.z, t);
  t = MultiplyAddSingle(front[0], d.x, t);
  // This is a true cosine only for a front of length 1, since only the distance is divided out.
  // Such a front gives scale * (offset + 1) straight ahead and scale * (offset - 1) directly
  // behind.
  const float cosine = t / distance;
  return scale * (cosine + static_cast<float>(*kDirectionFactorOffset));
}
VDK_GUEST_FUNCTION(kSoundListenerFront, SoundListenerFront);

float SoundListenerPan(ListenerPosePtr pose, uint32_t point) {
  vdk::guest::Enter(kSoundListenerPan);
  const Offset3 d = FromPosition(pose, point);
  const float fx = pose->front[0], fy = pose->front[1], fz = pose->front[2];
  const float tx = pose->top[0], ty = pose->top[1], tz = pose->top[2];
  // The side vector is front cross top. Front (0,0,1) with top (0,1,0) gives (-1,0,0), so a point
  // 5 units along +x has cosine -1. Vectors that are not unit length or not perpendicular change
  // the side's length and the factor with it.
  const float side_x = MultiplySubtractSingle(fy, tz, fz * ty);
  const float side_y = MultiplySubtractSingle(fz, tx, fx * tz);
  const float side_z = MultiplySubtractSingle(fx, ty, fy * tx);
  // Summed as y, z, x, unlike SoundListenerFront, so the two distances for the same point may
  // differ in the last bit.
  float s = d.y * d.y;
  s = MultiplyAddSingle(d.z, d.z, s);
  s = MultiplyAddSingle(d.x, d.x, s);
  const float distance = std::sqrt(s);
  const float scale = *kDirectionFactorScale;
  if (distance == static_cast<float>(*kCoincidentDistance)) return scale;
  float t = d.y * side_y;
  t = MultiplyAddSingle(d.x, side_x, t);
  t = MultiplyAddSingle(d.z, side_z, t);
  const float cosine = t / distance;
  // The weight scales only the cosine. At weight 0 the direction drops out and the result is scale
  // * offset; in the -1 example above it is scale * (offset - weight).
  return scale * MultiplyAddSingle(*kSideFactorWeight, cosine, *kDirectionFactorOffset);
}
VDK_GUEST_FUNCTION(kSoundListenerPan, SoundListenerPan);

}  // namespace tavo::sound::playback
