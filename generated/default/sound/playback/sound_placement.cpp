// Where a sound is and how it moves: the placement record's stores, and the placement object
// that tells its listeners of each change.
#include <cstddef>
#include <cstdint>

#include <vdk/guest/guest.h>

#include "sound/framework/sound_memory_api.h"
#include "sound/framework/sound_tree_api.h"
#include "sound/playback/sound_placement_api.h"

namespace tavo::sound::playback {

namespace fw = framework;
using vdk::GuestPtr;
using vdk::guest::At;

namespace {

// The listener set: one word per node (the listener's address), ordered unsigned, unique.
inline constexpr fw::SoundTreeDescriptor kListenerSet{fw::SoundTreeKeyKind::kUnsigned32, 20};

// Three floats at the address (a vector of a placement or an orientation).
void StoreVector(uint32_t vector, float x, float y, float z) {
  // Each component takes 4 bytes, so a vector spans 12: with the velocity at +12 of the record, z
  // lands at +20 and the front vector begins right after it at +24.
  At<vdk::be_f32>(vector) = x;
  At<vdk::be_f32>(vector + 4) = y;
  At<vdk::be_f32>(vector + 8) = z;
}

// Views the tail of the record as an orientation. This works because front and top sit next to
// each other at +24 and +36, the same 12-byte spacing as in PlacementOrientation. The result
// points into the placement, so writes through it change the placement itself.
GuestPtr<PlacementOrientation> OrientationOf(GuestPtr<SoundPlacement> placement) {
  return GuestPtr<PlacementOrientation>{
      static_cast<uint32_t>(placement.address() + offsetof(SoundPlacement, front))};
}

// Words, not floats: a value the code only moves keeps its bits.
void CopyWords(uint32_t destination, uint32_t source, uint32_t count) {
  // The count is in words, so 6 moves 24 bytes. Words go lowest first, so a destination that
  // starts inside the source range would overwrite words not yet read.
  for (uint32_t i = 0; i < count; ++i) {
    At<vdk::be_u32>(destination + 4 * i) = static_cast<uint32_t>(At<vdk::be_u32>(source + 4 * i));
  }
}

void WriteDefaultOrientation(GuestPtr<PlacementOrientation> orientation) {
  const float zero = *image::kZero;
  const float one = *image::kOne;
  StoreVector(orientation.address() + offsetof(PlacementOrientation, front), zero, zero, one);
  StoreVector(orientation.address() + offsetof(PlacementOrientation, top), zero, one, zero);
}

void WriteDefaultState(GuestPtr<SoundPlacement> placement) {
  const float zero = *image::kZero;
  StoreVector(placement.address() + offsetof(SoundPlacement, position), zero, zero, zero);
  StoreVector(placement.address() + offsetof(SoundPlacement, velocity), zero, zero, zero);
  WriteDefaultOrientation(OrientationOf(placement));
}

// Tells every listener, lowest address first. The end is read again after each call; the walk
// stops after as many steps as the set held when it began, so a set changed by a listener
// against the rule cannot make it loop.
template <typename Notify>
void NotifyListeners(SoundPlacementObjectPtr placement, Notify notify) {
  const GuestPtr<fw::SoundTree> set = placement.Field(&SoundPlacementObject::listeners);
  // The head is what the walk below compares against as its end, so a set without one is skipped
  // before an iterator is asked for.
  if (set->head == 0) return;
  vdk::guest::StackLocal<vdk::be_u32> iterator;
  *iterator = fw::SoundTreeBegin(set);
  // With three listeners at the start, at most three calls are made; if one of them adds a fourth,
  // some listener may go without this notice.
  for (uint32_t left = set->count; left != 0 && *iterator != set->head; --left) {
    notify(static_cast<uint32_t>(At<vdk::be_u32>(fw::SoundTreeElement(*iterator))),
           placement.address());
    // The step starts from the node just visited, after its listener has returned, so that node
    // must still be in the set: a listener must not remove itself from inside its own
    // notification.
    fw::kSoundTreeIncrement(iterator.address());
  }
}

uint32_t StateOf(SoundPlacementObjectPtr placement) {
  return placement.Field(&SoundPlacementObject::state).address();
}

uint32_t PlacementTable() {
  // The slot is filled on first use with the guest address of the deleting destructor; later calls
  // find it nonzero and leave it alone.
  if (kSoundPlacementTable[0] == 0) kSoundPlacementTable[0] = kSoundPlacementDelete.kAddress;
  return kSoundPlacementTable.address();
}

}  // namespace

void SoundPlacementInit(uint32_t placement) {
  vdk::guest::Enter(kSoundPlacementInit);
  WriteDefaultState(GuestPtr<SoundPlacement>{placement});
}
VDK_GUEST_FUNCTION(kSoundPlacementInit, SoundPlacementInit);

// Takes the address of the 24-byte orientation, not of the placement holding it: given a
// placement's start, it would overwrite position and velocity instead.
void SoundPlacementResetOrientation(uint32_t orientation) {
  vdk::guest::Enter(kSoundPlacementResetOrientation);
  WriteDefaultOrientation(GuestPtr<PlacementOrientation>{orientation});
}
VDK_GUEST_FUNCTION(kSoundPlacementResetOrientation, SoundPlacementResetOrientation);

// Works on the bare 48-byte record and tells no listener. Given a placement object's address
// instead, x would land on its table word, since the object's state starts at +4.
void SoundPlacementSetPosition(uint32_t placement, float x, float y, float z) {
  vdk::guest::Enter(kSoundPlacementSetPosition);
  StoreVector(placement + offsetof(SoundPlacement, position), x, y, z);
}
VDK_GUEST_FUNCTION(kSoundPlacementSetPosition, SoundPlacementSetPosition);

void SoundPlacementSetVelocity(uint32_t placement, float x, float y, float z) {
  vdk::guest::Enter(kSoundPlacementSetVelocity);
  StoreVector(placement + offsetof(SoundPlacement, velocity), x, y, z);
}
VDK_GUEST_FUNCTION(kSoundPlacementSetVelocity, SoundPlacementSetVelocity);

void CopySixFloats(uint32_t destination, uint32_t source) {
  vdk::guest::Enter<"CopySixFloats">();
  CopyWords(destination, source, 6);
}

// The two vectors may come from unrelated addresses, whereas CopySixFloats needs them back to
// back.
void PlacementOrientationFromVectors(GuestPtr<PlacementOrientation> orientation, uint32_t front,
                                     uint32_t top) {
  vdk::guest::Enter<"PlacementOrientationFromVectors">();
  CopyWords(orientation.address() + offsetof(PlacementOrientation, front), front, 3);
  CopyWords(orientation.address() + offsetof(PlacementOrientation, top), top, 3);
}

void PlacementStateSetOrientation(SoundPlacementPtr state,
                                  GuestPtr<PlacementOrientation> orientation) {
  vdk::guest::Enter<"PlacementStateSetOrientation">();
  CopySixFloats(OrientationOf(state).address(), orientation.address());
}

// The result is that of building the listener set; the table and default state are already written
// when it is false. back_end_word is not set here.
bool SoundPlacementConstruct(SoundPlacementObjectPtr placement) {
  vdk::guest::Enter<"SoundPlacementConstruct">();
  placement->table = PlacementTable();
  WriteDefaultState(placement.Field(&SoundPlacementObject::state));
  // Insertion, erasure and destruction pass this same descriptor, which fixes the key order and
  // node layout; all four must agree.
  return fw::SoundTreeConstruct(placement.Field(&SoundPlacementObject::listeners), kListenerSet,
                                false);
}

// Listeners are not told that the placement is going away, and the object's own block is left for
// the caller to free.
void SoundPlacementDestruct(SoundPlacementObjectPtr placement) {
  vdk::guest::Enter<"SoundPlacementDestruct">();
  placement->table = PlacementTable();
  fw::SoundTreeDestroy(placement.Field(&SoundPlacementObject::listeners), kListenerSet);
}

uint32_t SoundPlacementDelete(uint32_t placement, uint32_t flags) {
  vdk::guest::Enter(kSoundPlacementDelete);
  SoundPlacementDestruct(SoundPlacementObjectPtr{placement});
  // Flags of 1 or 3 free the block, 0 or 2 only destruct it. After a free, the returned address is
  // just a number and must not be read through.
  if ((flags & 1) != 0) fw::kSoundFree(placement);
  return placement;
}
VDK_GUEST_FUNCTION(kSoundPlacementDelete, SoundPlacementDelete);

// Adding the same listener twice leaves one entry, so it gets one call per change and a single
// removal takes it out. A new listener is not told the current state; it hears only of later
// changes.
void SoundPlacementAddListener(SoundPlacementObjectPtr placement, uint32_t listener) {
  vdk::guest::Enter<"SoundPlacementAddListener">();
  vdk::guest::StackLocal<vdk::be_u32> key;
  *key = listener;
  fw::SoundTreeInsert(placement.Field(&SoundPlacementObject::listeners), kListenerSet,
                      key.address());
}

// The set holds bare addresses that notifications call through, so a listener has to be removed
// before its memory is released.
void SoundPlacementRemoveListener(SoundPlacementObjectPtr placement, uint32_t listener) {
  vdk::guest::Enter<"SoundPlacementRemoveListener">();
  vdk::guest::StackLocal<vdk::be_u32> key;
  *key = listener;
  fw::SoundTreeEraseKey(placement.Field(&SoundPlacementObject::listeners), kListenerSet,
                        key.address());
}

// The new position is stored before anyone is told, so a listener that reads the placement back
// sees it. The notice goes out even when the values are unchanged, and carries the object's
// address, not that of its state.
void SoundPlacementObjectSetPosition(SoundPlacementObjectPtr placement, float x, float y, float z) {
  vdk::guest::Enter<"SoundPlacementObjectSetPosition">();
  StoreVector(StateOf(placement) + offsetof(SoundPlacement, position), x, y, z);
  NotifyListeners(placement, [](uint32_t l, uint32_t p) { kPlacementPositionChanged(l, p); });
}

void SoundPlacementObjectSetVelocity(SoundPlacementObjectPtr placement, float x, float y, float z) {
  vdk::guest::Enter<"SoundPlacementObjectSetVelocity">();
  StoreVector(StateOf(placement) + offsetof(SoundPlacement, velocity), x, y, z);
  NotifyListeners(placement, [](uint32_t l, uint32_t p) { kPlacementVelocityChanged(l, p); });
}

void SoundPlacementSetOrientation(SoundPlacementObjectPtr placement, float front_x, float front_y,
                                  float front_z, float top_x, float top_y, float top_z) {
  vdk::guest::Enter<"SoundPlacementSetOrientation">();
  // Both vectors are gathered here first and copied over in one go, so listeners get a single
  // notice and never see a new front beside an old top.
  vdk::guest::StackLocal<PlacementOrientation> orientation;
  StoreVector(orientation.address() + offsetof(PlacementOrientation, front), front_x, front_y,
              front_z);
  StoreVector(orientation.address() + offsetof(PlacementOrientation, top), top_x, top_y, top_z);
  PlacementStateSetOrientation(placement.Field(&SoundPlacementObject::state), orientation.ptr());
  NotifyListeners(placement, [](uint32_t l, uint32_t p) { kPlacementOrientationChanged(l, p); });
}

}  // namespace tavo::sound::playback
