// Variant values: typed setters and getters on the tagged payload.
#include "online/foundation/numbers/variant_value.h"

#include <bit>
#include <cstring>

#include <vdk/guest/guest.h>

#include "online/foundation/numbers/numbers_records.h"

namespace tavo::online::foundation {
namespace {

Variant& Of(uint32_t variant) {
  return vdk::guest::At<Variant>(variant);
}

// Replaces the whole payload and the tag together, so nothing of an earlier value remains. The
// flag and eight-byte setters write their payload themselves.
void Store(uint32_t variant, uint64_t value, VariantKind type) {
  Variant& v = Of(variant);
  v.value = value;
  v.type = static_cast<uint32_t>(type);
}

VariantKind TypeOf(uint32_t variant) {
  return static_cast<VariantKind>(static_cast<uint32_t>(Of(variant).type));
}

bool IsInteger(uint32_t variant) {
  const VariantKind type = TypeOf(variant);
  return type == VariantKind::kSigned || type == VariantKind::kUnsigned;
}

// The payload's first byte (the flag) as guest memory holds it.
uint8_t& FirstByte(uint32_t variant) {
  return vdk::guest::At<uint8_t>(variant + offsetof(Variant, value));
}

}  // namespace

// Only the tag is cleared; the payload keeps its old bytes, which the typed getters do not return
// while the tag is kNone.
void VariantInit(uint32_t variant) {
  Of(variant).type = static_cast<uint32_t>(VariantKind::kNone);
}
void VariantSetInt64(uint32_t variant, int64_t value) {
  Store(variant, static_cast<uint64_t>(value), VariantKind::kSigned);
}
void VariantSetUInt64(uint32_t variant, uint64_t value) {
  Store(variant, value, VariantKind::kUnsigned);
}
// Sign-extends, while VariantSetUInt32 zero-extends. -1 is stored as 0xFFFFFFFFFFFFFFFF and
// 0xFFFFFFFF as 0x00000000FFFFFFFF: equal through VariantGetInt32, different through
// VariantGetInt64.
void VariantSetInt32(uint32_t variant, int32_t value) {
  Store(variant, static_cast<uint64_t>(static_cast<int64_t>(value)), VariantKind::kSigned);
}
void VariantSetUInt32(uint32_t variant, uint32_t value) {
  Store(variant, value, VariantKind::kUnsigned);
}
void VariantSetReal(uint32_t variant, double value) {
  Store(variant, std::bit_cast<uint64_t>(value), VariantKind::kReal);
}
// Writes the byte at the lowest address, which is the most significant one of the big-endian
// payload. Going through Store would put the flag in the last byte, where VariantGetFlag does not
// look. The other seven bytes keep their contents.
void VariantSetFlag(uint32_t variant, uint8_t value) {
  FirstByte(variant) = value;
  Of(variant).type = static_cast<uint32_t>(VariantKind::kFlag);
}
void VariantSetValue8(uint32_t variant, uint32_t source) {
  // A raw copy between two guest locations: byte order is kept and `source` needs no alignment.
  std::memcpy(&Of(variant).value, vdk::guest::HostOf(source), sizeof(uint64_t));
  Of(variant).type = static_cast<uint32_t>(VariantKind::kValue8);
}

uint32_t VariantType(uint32_t variant) {
  return Of(variant).type;
}
uint64_t VariantGetInt64(uint32_t variant) {
  return IsInteger(variant) ? static_cast<uint64_t>(Of(variant).value) : 0;
}
// Keeps the low 32 bits of an integer payload, so larger values are cut: 0x100000005 reads as 5.
uint32_t VariantGetInt32(uint32_t variant) {
  return static_cast<uint32_t>(VariantGetInt64(variant));
}
// Reinterprets the stored bits and does not convert: an integer variant holding 3 reads as 0.0,
// not 3.0.
double VariantGetReal(uint32_t variant) {
  return TypeOf(variant) == VariantKind::kReal
             ? std::bit_cast<double>(static_cast<uint64_t>(Of(variant).value))
             : 0.0;
}
uint8_t VariantGetFlag(uint32_t variant) {
  return TypeOf(variant) == VariantKind::kFlag ? FirstByte(variant) : 0;
}
void VariantGetValue8(uint32_t output, uint32_t variant) {
  if (TypeOf(variant) == VariantKind::kValue8) {
    std::memcpy(vdk::guest::HostOf(output), &Of(variant).value, sizeof(uint64_t));
  } else {
    // Writes zeros on a type mismatch, so the output is set on either path.
    vdk::guest::At<vdk::be_u64>(output) = 0;
  }
}

}  // namespace tavo::online::foundation
