// Turning a transform by two directions: the mode's primary axis takes the first direction, a
// second axis leans towards the second, the third completes a right-handed frame. Every step is
// single precision; sums of products fuse as the console's code does.

#include <bit>

#include <vdk/ppc/fpu.h>

#include "engine/transform/transform_axes_api.h"
#include "script/builtins/builtins_api.h"
#include "script/builtins/placement/orient_internal.h"

namespace tavo::script::builtins {

using engine::transform::Transform;
using engine::transform::Vector3;

// Packs vectors into 64-bit words and turns a transform's axes to follow two of them. In a packed
// pair x is the high half of the first word, y its low half and z the high half of the second. The
// current axes are read first, as they stand in for a zero direction or a parallel pair. The
// primary direction becomes one axis, a normalised cross product gives the next, and a cross
// product of those two perpendicular unit vectors completes the frame without further normalising.
PackedVector PackVector(float x, float y, float z) {
  return {(uint64_t{std::bit_cast<uint32_t>(x)} << 32) | std::bit_cast<uint32_t>(y),
          uint64_t{std::bit_cast<uint32_t>(z)} << 32};
}

PackedVector PackVector(vdk::GuestPtr<Vector3> v) {
  return PackVector(v->x, v->y, v->z);
}

namespace {

// Reverses PackVector bit for bit; the low half of z is ignored.
HostVector Unpack(uint64_t xy, uint64_t z) {
  return {std::bit_cast<float>(static_cast<uint32_t>(xy >> 32)),
          std::bit_cast<float>(static_cast<uint32_t>(xy)),
          std::bit_cast<float>(static_cast<uint32_t>(z >> 32))};
}

HostVector Negated(const HostVector& v) {
  return {-v.x, -v.y, -v.z};
}

// Which current row stands in for a zero direction, by mode: the primary one and the one that
// leans towards the second direction.
enum Row { kRowX, kRowY, kRowZ };
// Both tables must agree with the switch in OrientTransformByVectors. Mode 4 has X as primary and
// Z as secondary, so its first cross product yields Y.
constexpr Row kPrimaryRow[6] = {kRowY, kRowY, kRowZ, kRowZ, kRowX, kRowX};
constexpr Row kSecondaryRow[6] = {kRowZ, kRowX, kRowY, kRowX, kRowZ, kRowY};

}  // namespace

bool IsZeroVector(const HostVector& v) {
  return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

HostVector NormalisedVector(const HostVector& v) {
  double s = static_cast<float>(v.x * v.x);
  s = vdk::ppc::MultiplyAddSingle(v.y, v.y, s);
  s = vdk::ppc::MultiplyAddSingle(v.z, v.z, s);
  const float length = static_cast<float>(vdk::ppc::SquareRootSingle(s));
  // Multiplying by one rounded reciprocal is not the same as three divisions in the last bit. A
  // zero vector has no finite factor, which is why OrientTransformByVectors tests for one before
  // normalising.
  const float factor = *image::kOne / length;
  return {v.x * factor, v.y * factor, v.z * factor};
}

HostVector CrossProduct(const HostVector& u, const HostVector& v) {
  // Gives a*b - c*d with only c*d rounded beforehand, so exchanging the two products can change
  // the last bit.
  const auto term = [](float a, float b, float c, float d) {
    const double cd = static_cast<float>(c * d);
    return static_cast<float>(vdk::ppc::MultiplySubtractSingle(a, b, cd));
  };
  return {term(u.y, v.z, u.z, v.y), term(u.z, v.x, u.x, v.z), term(u.x, v.y, u.y, v.x)};
}

HostVector ReadVector(vdk::GuestPtr<Vector3> v) {
  return {v->x, v->y, v->z};
}

void WriteVector(vdk::GuestPtr<Vector3> out, const HostVector& v) {
  out->x = v.x;
  out->y = v.y;
  out->z = v.z;
}

void OrientTransformByVectors(vdk::GuestPtr<Transform> transform, uint64_t a_xy, uint64_t a_z,
                              uint64_t b_xy, uint64_t b_z, uint32_t mode_word) {
  vdk::guest::Enter(kOrientTransformByVectors);
  // Only the low 16 bits select the mode.
  const uint16_t mode = static_cast<uint16_t>(mode_word);
  vdk::guest::StackLocal<AxisRows> rows;
  engine::transform::kGetTransformAxes(transform, rows.ptr().Field(&AxisRows::x),
                                       rows.ptr().Field(&AxisRows::y),
                                       rows.ptr().Field(&AxisRows::z));
  const HostVector current[3] = {ReadVector(rows.ptr().Field(&AxisRows::x)),
                                 ReadVector(rows.ptr().Field(&AxisRows::y)),
                                 ReadVector(rows.ptr().Field(&AxisRows::z))};

  const HostVector a = Unpack(a_xy, a_z);
  const HostVector b = Unpack(b_xy, b_z);
  HostVector p{};
  if (!IsZeroVector(a)) {
    p = NormalisedVector(a);
    if (mode <= 1) p = Negated(p);
  } else if (mode <= 5) {
    p = current[kPrimaryRow[mode]];
  }
  HostVector s{};
  if (!IsZeroVector(b)) {
    s = NormalisedVector(b);
    if (mode == 3 || mode == 5) s = Negated(s);
  } else if (mode <= 5) {
    s = current[kSecondaryRow[mode]];
  }

  // The first cross product's axis keeps its current row when P and S are parallel.
  const auto first = [&](const HostVector& u, const HostVector& v, Row keep) {
    const HostVector c = CrossProduct(u, v);
    // Only an exactly zero product counts as parallel; a small non-zero one is still normalised to
    // full length.
    return IsZeroVector(c) ? current[keep] : NormalisedVector(c);
  };
  HostVector x, y, z;
  // The operand order keeps the frame right-handed. Mode 2 with A = (0,0,2) and B = (0,3,4): p =
  // (0,0,1), s = (0,0.6,0.8), s x p = (0.6,0,0), so x = (1,0,0) and y = p x x = (0,1,0). Z follows
  // A exactly, while Y only leans towards B.
  switch (mode) {
    case 0:
      y = p;
      x = first(p, s, kRowX);
      z = CrossProduct(x, p);
      break;
    case 1:
      y = p;
      z = first(s, p, kRowZ);
      x = CrossProduct(p, z);
      break;
    case 2:
      z = p;
      x = first(s, p, kRowX);
      y = CrossProduct(p, x);
      break;
    case 3:
      z = p;
      y = first(p, s, kRowY);
      x = CrossProduct(y, p);
      break;
    case 4:
      x = p;
      y = first(s, p, kRowY);
      z = CrossProduct(p, y);
      break;
    default:
      x = p;
      z = first(p, s, kRowZ);
      y = CrossProduct(z, p);
      break;
  }
  WriteVector(rows.ptr().Field(&AxisRows::x), x);
  WriteVector(rows.ptr().Field(&AxisRows::y), y);
  WriteVector(rows.ptr().Field(&AxisRows::z), z);
  engine::transform::kSetTransformAxes(transform, rows.ptr().Field(&AxisRows::x),
                                       rows.ptr().Field(&AxisRows::y),
                                       rows.ptr().Field(&AxisRows::z));
}
VDK_GUEST_FUNCTION(kOrientTransformByVectors, OrientTransformByVectors);

}  // namespace tavo::script::builtins
