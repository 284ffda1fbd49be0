// Where a sound is and how it moves: the placement record's stores and its orientation copies.
#include <cstddef>
#include <cstdint>

#include <vdk/guest/guest.h>

#include "sound/playback/listeners/sound_placement_api.h"

namespace tavo::sound::playback {

using vdk::GuestPtr;
using vdk::guest::At;

namespace {

// Three floats at the address (a vector of a placement or an orientation).
void StoreVector(uint32_t vector, float x, float y, float z) {
  // Offsets 0, 4 and 8 match the be_f32[3] arrays of both records; the values are stored as given,
  // with no normalising or range check.
  At<vdk::be_f32>(vector) = x;
  At<vdk::be_f32>(vector + 4) = y;
  At<vdk::be_f32>(vector + 8) = z;
}

// Views the last 24 bytes of a placement as an orientation. This holds only while front and top
// stay adjacent and in that order in both records: for a placement at 0x1000, front is at 0x1018
// and top at 0x1024.
GuestPtr<PlacementOrientation> OrientationOf(GuestPtr<SoundPlacement> placement) {
  return GuestPtr<PlacementOrientation>{
      static_cast<uint32_t>(placement.address() + offsetof(SoundPlacement, front))};
}

// Words, not floats: a value the code only moves keeps its bits.
void CopyWords(uint32_t destination, uint32_t source, uint32_t count) {
  // Copies upwards, one word at a time, so a destination that overlaps the source from above reads
  // words already overwritten: with destination = source + 4, every word becomes the first one.
  for (uint32_t i = 0; i < count; ++i) {
    At<vdk::be_u32>(destination + 4 * i) = static_cast<uint32_t>(At<vdk::be_u32>(source + 4 * i));
  }
}

// The default vectors are unit length and perpendicular, facing along +z with +y up.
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

}  // namespace

// Writes all twelve floats, so the record needs no earlier contents.
void SoundPlacementInit(uint32_t placement) {
  vdk::guest::Enter(kSoundPlacementInit);
  WriteDefaultState(GuestPtr<SoundPlacement>{placement});
}
VDK_GUEST_FUNCTION(kSoundPlacementInit, SoundPlacementInit);

// Expects the address of the front vector, not of the placement: given a placement's start, it
// would overwrite position and velocity instead.
void SoundPlacementResetOrientation(uint32_t orientation) {
  vdk::guest::Enter(kSoundPlacementResetOrientation);
  WriteDefaultOrientation(GuestPtr<PlacementOrientation>{orientation});
}
VDK_GUEST_FUNCTION(kSoundPlacementResetOrientation, SoundPlacementResetOrientation);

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
  // Six words are the 24 bytes of PlacementOrientation; the count must follow that record's size.
  CopyWords(destination, source, 6);
}

void PlacementOrientationFromVectors(GuestPtr<PlacementOrientation> orientation, uint32_t front,
                                     uint32_t top) {
  vdk::guest::Enter<"PlacementOrientationFromVectors">();
  // Front is written before top is read, so a top source lying inside this orientation's front
  // would yield the new front values.
  CopyWords(orientation.address() + offsetof(PlacementOrientation, front), front, 3);
  CopyWords(orientation.address() + offsetof(PlacementOrientation, top), top, 3);
}

void PlacementStateSetOrientation(SoundPlacementPtr state,
                                  GuestPtr<PlacementOrientation> orientation) {
  vdk::guest::Enter<"PlacementStateSetOrientation">();
  // Writes bytes 24 to 47 of the state; position and velocity keep their values.
  CopySixFloats(OrientationOf(state).address(), orientation.address());
}

}  // namespace tavo::sound::playback
