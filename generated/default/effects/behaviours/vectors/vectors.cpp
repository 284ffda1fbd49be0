// The small scalar and vector routines of the behaviour code.
#include <cmath>
#include <cstdint>
#include <cstring>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/math.h>
#include <vdkruntime/crt/random.h>

#include "effects/behaviours/behaviours_records.h"
#include "effects/behaviours/vectors/vectors_api.h"
#include "effects/particles/particles_records.h"
#include "image_constants.h"

namespace tavo::effects::behaviours {
namespace {

// Does float arithmetic directly on values, and vector work in place on big-endian guest memory
// named by 32-bit addresses. Routines with a guest entry first call Enter with that entry and are
// registered right after their body; the helpers at the end have neither and are plain host calls.
// SquaredLengthOf and ScaleInPlace hold the arithmetic shared by the length, normalise and scale
// routines, so these round alike. Copies go through Words as integers, so float bit patterns
// survive.
vdk::GuestPtr<vdk::be_u32> Words(uint32_t address) { return vdk::GuestPtr<vdk::be_u32>{address}; }

// y*y, then + x*x, then + z*z, each step fused and rounded to single.
float SquaredLengthOf(const Vector3& v) {
  const float x = v.x;
  const float y = v.y;
  const float z = v.z;
  // Only the y product is rounded by itself; the x and z products enter the fused adds unrounded,
  // so another order could change the last bit.
  float q = y * y;
  q = vdk::ppc::Fmadd(x, x, q);
  return vdk::ppc::Fmadd(z, z, q);
}

void ScaleInPlace(Vector3& v, float factor) {
  v.x = v.x * factor;
  v.y = v.y * factor;
  v.z = v.z * factor;
}

}  // namespace

float EffectAbs(float value) {
  vdk::guest::Enter(kEffectAbsCopies);
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  // Clears bit 31 alone: -2.5 is 0xC0200000 and becomes 0x40200000, which is 2.5.
  bits &= 0x7FFFFFFFu;
  std::memcpy(&value, &bits, sizeof bits);
  return value;
}
VDK_GUEST_FUNCTION(kEffectAbsCopies, EffectAbs);

float EffectCos(float angle) {
  vdk::guest::Enter(kEffectCosCopies);
  return static_cast<float>(vdk::crt::Cos(angle));
}
VDK_GUEST_FUNCTION(kEffectCosCopies, EffectCos);

float EffectSin(float angle) {
  vdk::guest::Enter(kEffectSinCopies);
  return static_cast<float>(vdk::crt::Sin(angle));
}
VDK_GUEST_FUNCTION(kEffectSinCopies, EffectSin);

float EffectSqrt(float value) {
  vdk::guest::Enter(kEffectSqrtCopies);
  // A negative value gives a NaN, while -0.0 stays -0.0.
  return std::sqrt(value);
}
VDK_GUEST_FUNCTION(kEffectSqrtCopies, EffectSqrt);

float SquaredLength3(uint32_t vector) {
  vdk::guest::Enter(kSquaredLength3);
  return SquaredLengthOf(vdk::guest::At<Vector3>(vector));
}
VDK_GUEST_FUNCTION(kSquaredLength3, SquaredLength3);

void ScaleToUnitLength3(uint32_t vector, float squared_length) {
  vdk::guest::Enter(kScaleToUnitLength3);
  // The length comes from the caller, not from the vector: (3, 0, 4) with 25 gives length 5 and
  // factor 0.2, so about (0.6, 0, 0.8). Any other squared length leaves a vector that is not of
  // unit length.
  const float length = std::sqrt(squared_length);
  ScaleInPlace(vdk::guest::At<Vector3>(vector), *image::kOne / length);
}
VDK_GUEST_FUNCTION(kScaleToUnitLength3, ScaleToUnitLength3);

void NormalizeVector3(uint32_t vector) {
  vdk::guest::Enter(kNormalizeVector3);
  Vector3& v = vdk::guest::At<Vector3>(vector);
  const float length = std::sqrt(SquaredLengthOf(v));
  // If the squared length overflows to infinity, as with a finite component of 1e20, the factor is
  // 0 and the vector collapses to zeros.
  ScaleInPlace(v, *image::kOne / length);
}
VDK_GUEST_FUNCTION(kNormalizeVector3, NormalizeVector3);

void ScaleVector3(uint32_t vector, float factor) {
  vdk::guest::Enter(kScaleVector3);
  ScaleInPlace(vdk::guest::At<Vector3>(vector), factor);
}
VDK_GUEST_FUNCTION(kScaleVector3, ScaleVector3);

void AddVector3(uint32_t vector, uint32_t addend) {
  vdk::guest::Enter(kAddVector3);
  Vector3& v = vdk::guest::At<Vector3>(vector);
  const Vector3& a = vdk::guest::At<Vector3>(addend);
  // Read all three first: the two vectors may overlap.
  const float x = a.x;
  const float y = a.y;
  const float z = a.z;
  // With addend at vector - 4, a.y is the same word as v.x, so this store would change an addend
  // not yet read.
  v.x = v.x + x;
  v.y = v.y + y;
  v.z = v.z + z;
}
VDK_GUEST_FUNCTION(kAddVector3, AddVector3);

void CopyVector4(uint32_t destination, uint32_t source) {
  vdk::guest::Enter(kCopyVector4);
  // Words move one at a time in ascending order, so a destination 4 bytes above source repeats the
  // first word throughout.
  for (uint32_t i = 0; i < 4; ++i) Words(destination)[i] = uint32_t{Words(source)[i]};
}
VDK_GUEST_FUNCTION(kCopyVector4, CopyVector4);

void MakePoint4(uint32_t destination, uint32_t source) {
  vdk::guest::Enter(kMakePoint4);
  for (uint32_t i = 0; i < 3; ++i) Words(destination)[i] = uint32_t{Words(source)[i]};
  // Source needs only 12 readable bytes, but destination needs 16 writable ones.
  Words(destination)[3] = uint32_t{image::kOne.As<vdk::be_u32>()[0]};
}
VDK_GUEST_FUNCTION(kMakePoint4, MakePoint4);

uint32_t WordElementAddress(uint32_t base, uint32_t index) {
  vdk::guest::Enter(kWordElementAddress);
  // Wrapping makes negative indices work: index 0xFFFFFFFF gives base - 4.
  return base + 4u * index;
}
VDK_GUEST_FUNCTION(kWordElementAddress, WordElementAddress);

void EmptyVector4Member(uint32_t /*vector*/) { vdk::guest::Enter(kEmptyVector4Members); }
VDK_GUEST_FUNCTION(kEmptyVector4Members, EmptyVector4Member);

void EffectNoOp() { vdk::guest::Enter(kEffectNoOps); }
VDK_GUEST_FUNCTION(kEffectNoOps, EffectNoOp);

bool ReadVector3(uint32_t address, GuestVector& out) {
  // Must come before At, which forms the reference that is then read.
  if (!vdk::guest::Holds<Vector3>(address)) return false;
  const Vector3& v = vdk::guest::At<Vector3>(address);
  out = GuestVector{v.x, v.y, v.z};
  return true;
}

GuestVector ReadVectorOrZero(uint32_t address) {
  GuestVector v{0.0f, 0.0f, 0.0f};
  // The result can be ignored because a failed read leaves the zeros in v.
  ReadVector3(address, v);
  return v;
}

void CopyGuestWord(uint32_t destination, uint32_t source) {
  // Unlike ReadVector3, this checks neither address, so callers must pass valid ones.
  vdk::guest::At<vdk::be_u32>(destination) = vdk::guest::At<vdk::be_u32>(source);
}

// The value is not scaled to 0..1; that is left to the caller.
float RandAsFloat() { return static_cast<float>(vdk::crt::Rand()); }

float EffectSineEntry(uint32_t index) {
  const uint32_t table = *particles::kEffectSineTablePointer;
  // Checking the whole table once covers every index the mask below can produce.
  if (!vdk::guest::Holds<vdk::be_f32>(table, kEffectSineEntries)) return 0.0f;
  // The mask wraps whole turns and relies on a power-of-two length: 513 reads entry 1, and
  // 0xFFFFFFFF reads entry 511.
  return vdk::GuestPtr<vdk::be_f32>{table}[index & (kEffectSineEntries - 1)];
}

}  // namespace tavo::effects::behaviours
