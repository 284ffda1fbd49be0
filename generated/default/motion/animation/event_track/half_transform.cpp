// Half-precision transforms (the game's own rebiasing conversion), byte deltas, and the compact
// transforms of the event track's stream.
#include <vdk/guest/guest.h>
#include <vdk/guest/half.h>
#include <vdk/ppc/fpu.h>

#include "engine/transform/transform_api.h"
#include "engine/transform/transform_records.h"
#include "motion/animation/event_track/event_track_api.h"
#include "motion/animation/event_track/half_transform_api.h"

namespace tavo::motion::animation {
namespace {

using engine::transform::Matrix4;
using engine::transform::Transform;

// Converts transforms between twenty floats and twenty halves, packs differences of three floats
// into bytes, and reads the variable-length compact form from the event track's stream. For a
// stream read, CompactHalfTransformSize turns the kind word into a checked length, DecodeCompact
// builds a whole HalfTransform, and the cursor then moves past it. The decoder relies on that
// check and makes no bounds tests itself. When the check fails, the result is an identity and the
// cursor goes to the stream's end.
constexpr uint16_t kHalfOne = 0x3C00;
// Half indices of the HalfTransform: the matrix element (row, column), the translation row and
// the four trailing values.
constexpr int Element(int row, int column) { return 4 * row + column; }
constexpr int kTranslation = Element(3, 0);
constexpr int kHomogeneous = Element(3, 3);
constexpr int kExtra = 16;
constexpr uint32_t kKindBytes = 2;
constexpr uint32_t kHalfBytes = 2;

uint16_t Half(float value) { return vdk::half::RebiasFromFloat(value); }
float Widen(uint32_t address) { return vdk::half::RebiasToFloat(vdk::guest::At<vdk::be_u16>(address)); }

// Decoding writes only the halves that its kind carries or implies, so this zeroing supplies the
// rest.
void Clear(vdk::GuestPtr<HalfTransform> out) {
  out->kind = 0;
  for (int k = 0; k < 20; ++k) out->halves[k] = 0;
}

void SetDiagonal(vdk::GuestPtr<HalfTransform> out, uint16_t value) {
  for (int i = 0; i < 4; ++i) out->halves[Element(i, i)] = value;
}

void SetExtras(vdk::GuestPtr<HalfTransform> out, uint16_t value) {
  for (int i = 0; i < 4; ++i) out->halves[kExtra + i] = value;
}

void Identity(vdk::GuestPtr<HalfTransform> out) {
  Clear(out);
  out->kind = engine::transform::kKindIdentity;
  SetDiagonal(out, kHalfOne);
  SetExtras(out, kHalfOne);
}

void CopyHalves(vdk::GuestPtr<HalfTransform> out, int first, uint32_t source, int count) {
  for (int i = 0; i < count; ++i)
    out->halves[first + i] = vdk::guest::At<vdk::be_u16>(source + kHalfBytes * i);
}

// Rows 0 to 2 of the rotation of the halves (y, z, w, x) at source, each element scaled by scale
// when given, as halves; column 3 of those rows 0.
void StoreRotation(vdk::GuestPtr<HalfTransform> out, uint32_t source, const float* scale) {
  // The stored order is y, z, w, x while MatrixFromQuaternion takes x, y, z, w; reading them in
  // plain order would give a different rotation.
  const float y = Widen(source);
  const float z = Widen(source + 2);
  const float w = Widen(source + 4);
  const float x = Widen(source + 6);
  vdk::guest::StackLocal<Matrix4> m;
  engine::transform::MatrixFromQuaternion(m.ptr(), x, y, z, w);
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 4; ++column) {
      float value = m->m[Element(row, column)];
      // Scaling happens in float, so each element is narrowed to a half only once. Row 3 is not
      // touched, which keeps the translation written earlier.
      if (scale != nullptr) value = column == 3 ? 0.0f : value * *scale;
      out->halves[Element(row, column)] = Half(value);
    }
  }
}

// The bytes that follow the kind in a compact transform of this kind; 0 for a bad kind.
uint32_t CompactBodySize(uint16_t kind) {
  // An unknown kind gives 0xFFFFFFFF, because 0 is the real body size of kind 1. The other sizes
  // add up their halves: kind 6 has three for the translation, one scale and four for the
  // rotation, 8 * 2 = 16 bytes.
  switch (kind) {
    case 1: return 0;
    case 2: return 6;
    case 3: return 8;
    case 4: return 12;
    case 5: return 14;
    case 6: return 16;
    case 7:
    case 8: return sizeof(HalfTransform);
    default: return 0xFFFFFFFF;
  }
}

// Decodes the compact transform at address (known to lie in the stream) into out.
void DecodeCompact(vdk::GuestPtr<HalfTransform> out, uint32_t address) {
  // The kind must already have passed CompactBodySize: the default branch below would take an
  // unknown kind for a whole 42-byte transform.
  const uint16_t kind = vdk::guest::At<vdk::be_u16>(address);
  const uint32_t body = address + kKindBytes;
  const uint32_t after_translation = body + 3 * kHalfBytes;
  Clear(out);
  out->kind = kind;
  switch (kind) {
    case 1:
      SetDiagonal(out, kHalfOne);
      SetExtras(out, kHalfOne);
      break;
    case 2:
      SetDiagonal(out, kHalfOne);
      SetExtras(out, kHalfOne);
      CopyHalves(out, kTranslation, body, 3);
      break;
    case 3: {
      CopyHalves(out, kTranslation, body, 3);
      const uint16_t s = vdk::guest::At<vdk::be_u16>(after_translation);
      SetDiagonal(out, s);
      SetExtras(out, s);
      break;
    }
    case 4:
      CopyHalves(out, kTranslation, body, 3);
      out->halves[kHomogeneous] = kHalfOne;
      CopyHalves(out, kExtra, after_translation, 3);
      // The three scales serve twice, as halves 16 to 18 and as the diagonal; half 19 stays 0.
      for (int i = 0; i < 3; ++i) out->halves[Element(i, i)] = out->halves[kExtra + i];
      break;
    case 5:
      CopyHalves(out, kTranslation, body, 3);
      out->halves[kHomogeneous] = kHalfOne;
      StoreRotation(out, after_translation, nullptr);
      break;
    case 6: {
      CopyHalves(out, kTranslation, body, 3);
      out->halves[kHomogeneous] = kHalfOne;
      // The scale is kept in half 16 and also multiplied into the rotation; halves 17 to 19 stay
      // 0. The quaternion starts one half later, at body + 8.
      out->halves[kExtra] = vdk::guest::At<vdk::be_u16>(after_translation);
      const float s = Widen(after_translation);
      StoreRotation(out, after_translation + kHalfBytes, &s);
      break;
    }
    default:  // 7 and 8: a whole HalfTransform, its own kind included
      out->kind = vdk::guest::At<vdk::be_u16>(body);
      CopyHalves(out, 0, body + kKindBytes, 20);
      break;
  }
}

}  // namespace

int32_t FloatToHalf(float value) {
  vdk::guest::Enter(kFloatToHalf);
  return static_cast<int16_t>(Half(value));
}
VDK_GUEST_FUNCTION(kFloatToHalf, FloatToHalf);

void ExpandHalfTransform(vdk::GuestPtr<Transform> out, vdk::GuestPtr<HalfTransform> in) {
  vdk::guest::Enter(kExpandHalfTransform);
  out->kind = static_cast<uint32_t>(in->kind);
  for (int k = 0; k < 16; ++k) out->matrix.m[k] = vdk::half::RebiasToFloat(in->halves[k]);
  for (int k = 0; k < 4; ++k) out->extra[k] = vdk::half::RebiasToFloat(in->halves[kExtra + k]);
}
VDK_GUEST_FUNCTION(kExpandHalfTransform, ExpandHalfTransform);

void EncodeByteDelta(uint32_t out, uint32_t a, uint32_t b) {
  vdk::guest::Enter(kEncodeByteDelta);
  const double scale = *kByteDeltaScale;
  for (uint32_t k = 0; k < 3; ++k) {
    const float d = vdk::guest::At<vdk::be_f32>(a + 4 * k) - vdk::guest::At<vdk::be_f32>(b + 4 * k);
    // The offset takes the sign of the difference before the truncation toward zero, so opposite
    // differences give opposite step counts.
    double offset = *image::kImageDouble9278;
    if (*image::kZero > d) offset = -offset;
    const double product = static_cast<double>(d) * scale;
    const int32_t i = vdk::ppc::ConvertToInt32TowardZero(product + offset);
    // Only the low byte is kept and DecodeByteDelta reads it as signed, so a step count must lie
    // in -128 to 127 to come back unchanged.
    vdk::guest::At<vdk::be_u8>(out + k) = static_cast<uint8_t>(i);
  }
}
VDK_GUEST_FUNCTION(kEncodeByteDelta, EncodeByteDelta);

void DecodeByteDelta(uint32_t out, uint32_t bytes, uint32_t base) {
  vdk::guest::Enter(kDecodeByteDelta);
  const float step = *kByteDeltaStep;
  for (uint32_t k = 0; k < 3; ++k) {
    // The byte is signed, so 0xFF stands for minus one step from the base.
    const auto delta = static_cast<int8_t>(static_cast<uint8_t>(vdk::guest::At<vdk::be_u8>(bytes + k)));
    vdk::guest::At<vdk::be_f32>(out + 4 * k) =
        vdk::ppc::Fmadd(static_cast<float>(delta), step, vdk::guest::At<vdk::be_f32>(base + 4 * k));
  }
}
VDK_GUEST_FUNCTION(kDecodeByteDelta, DecodeByteDelta);

uint32_t CompactHalfTransformSize(uint32_t address, uint32_t end) {
  // The order test comes first so that end - address cannot wrap. A result of 0 is unambiguous,
  // since the shortest valid transform is its 2-byte kind word. Kind 5 needs 2 + 14 = 16 bytes;
  // with 15 left the result is 0.
  if (address > end || end - address < kKindBytes) return 0;
  const uint32_t body = CompactBodySize(vdk::guest::At<vdk::be_u16>(address));
  if (body == 0xFFFFFFFF || end - address - kKindBytes < body) return 0;
  return kKindBytes + body;
}

bool ReadCompactHalfTransformAtCursor(vdk::GuestPtr<HalfTransform> out) {
  const uint32_t cursor = *kEventTrackCursor;
  const uint32_t end = *kEventTrackStreamEnd;
  const uint32_t size = StreamHolds(cursor, kKindBytes) ? CompactHalfTransformSize(cursor, end) : 0;
  if (size == 0) {
    // A cut stream or a bad kind: the length of what follows is unknown, so the rest of the
    // stream cannot be read in step.
    if (StreamHolds(cursor, kKindBytes)) vdk::guest::Trap(vdk::trap::kDebugBreak);
    // The output is filled even on failure, so ReadCompactHalfTransform, which drops the result,
    // still leaves a complete transform.
    Identity(out);
    *kEventTrackCursor = end;
    return false;
  }
  DecodeCompact(out, cursor);
  *kEventTrackCursor = cursor + size;
  return true;
}

void ReadCompactHalfTransform(vdk::GuestPtr<HalfTransform> out) {
  vdk::guest::Enter(kReadCompactHalfTransform);
  ReadCompactHalfTransformAtCursor(out);
}
VDK_GUEST_FUNCTION(kReadCompactHalfTransform, ReadCompactHalfTransform);

// ExpandHalfTransform reverses this up to half precision; only the low 16 bits of the kind are
// kept.
void EncodeHalfTransform(vdk::GuestPtr<HalfTransform> out, vdk::GuestPtr<Transform> in) {
  out->kind = static_cast<uint16_t>(static_cast<uint32_t>(in->kind));
  for (int k = 0; k < 16; ++k) out->halves[k] = Half(in->matrix.m[k]);
  for (int k = 0; k < 4; ++k) out->halves[kExtra + k] = Half(in->extra[k]);
}

// This compares bits, kind included: halves 0x0000 and 0x8000 differ although both are zeros, and
// equal NaN patterns match.
uint32_t HalfTransformsEqual(vdk::GuestPtr<HalfTransform> a, vdk::GuestPtr<HalfTransform> b) {
  for (uint32_t i = 0; i < sizeof(HalfTransform); ++i) {
    if (vdk::guest::At<vdk::be_u8>(a.address() + i) != vdk::guest::At<vdk::be_u8>(b.address() + i))
      return 0;
  }
  return 1;
}

}  // namespace tavo::motion::animation
