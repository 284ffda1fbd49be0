// The light record: its creation, copy, accessors, the values derived from its ranges, angles and
// volume corners, and its fields in the saved-value registry.
#include <type_traits>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/math.h>

#include "engine/memory/memory_api.h"
#include "engine/transform/saved_values_api.h"
#include "engine/transform/transform_api.h"
#include "render/context/context_api.h"

namespace tavo::render::context {

namespace {

using engine::transform::Transform;
using engine::transform::Vector3;

constexpr uint32_t kFirstChannel = 0;
// Sets bits 0 and 1, the two that SetLightListFlagBit0 and SetLightListFlagBit1 switch one at a
// time.
constexpr uint8_t kListFlagsOfNewLight = 3;

LightPtr L(uint32_t light) {
  return LightPtr(light);
}

void StoreVector(Vector3& v, float x, float y, float z) {
  v.x = x;
  v.y = y;
  v.z = z;
}

// The light's fields in the saved-value registry, in their saving order: a byte, then words.
template <typename Visit>
void ForEachSavedField(LightPtr light, Visit visit) {
  // Each visit gets a field's guest address and whether the field is a byte. Saving and dropping
  // both walk this list, so they agree on the addresses; RestoreLightValues names the same fields
  // by hand, so a field added here has to be added there too.
  visit(light.Field(&Light::enabled).address(), true);
  visit(light.Field(&Light::outer_range).address(), false);
  visit(light.Field(&Light::inner_range).address(), false);
  visit(light.Field(&Light::angle_a).address(), false);
  visit(light.Field(&Light::angle_b).address(), false);
  // The four colour channels count as four separate words: channel 2, for example, is registered
  // at the colour's address plus 8.
  const uint32_t colour = light.Field(&Light::colour).address();
  for (uint32_t i = 0; i < 4; ++i)
    visit(colour + 4 * i, false);
  visit(light.Field(&Light::list_flags).address(), true);
}

}  // namespace

void CreateLight(uint32_t slot, uint16_t kind) {
  vdk::guest::Enter(kCreateLight);
  const uint32_t block = engine::memory::kEngineAlloc(sizeof(Light), kFirstChannel);
  // The slot is written before the check, so a failed allocation leaves 0 there for the caller to
  // test.
  vdk::GuestPtr<vdk::be_u32>(slot)->set(block);
  if (block == 0) return;  // reported by the allocator
  const LightPtr light(block);
  light->kind = kind;
  engine::transform::kSetTransformIdentity(light.Field(&Light::transform));
  light->enabled = 1;
  for (auto& c : light->colour)
    c = kDefaultLightColourValue;
  light->subtree_mark = 1;
  light->ignore_normals = 0;
  light->list_flags = kListFlagsOfNewLight;
  const float zero = *image::kZero;
  for (auto& c : light->second_colour)
    c = zero;
  // The terms 1, 0, 0 mean no falloff with distance. They stay so until SetLightRange is called on
  // a point light.
  light->attenuation[0] = *image::kOne;
  light->attenuation[2] = zero;
  light->attenuation[1] = zero;
}
VDK_GUEST_FUNCTION(kCreateLight, CreateLight);

// The assignment copies the whole record, so the destination also takes over the source's kind,
// transform, enabled byte and derived values.
void CopyLightSettings(uint32_t destination, uint32_t source) {
  vdk::guest::Enter(kCopyLightSettings);
  *L(destination) = *L(source);
}
VDK_GUEST_FUNCTION(kCopyLightSettings, CopyLightSettings);

uint32_t GetLightRecordSize() {
  vdk::guest::Enter<"GetLightRecordSize">();
  return sizeof(Light);
}

// Both ranges are stored for every kind of light, but the attenuation terms are derived for point
// lights alone; other kinds keep the terms they had. RestoreLightValues relies on this method to
// rebuild those terms, because they are not among the saved fields.
void SetLightRange(uint32_t light, float inner, float outer) {
  vdk::guest::Enter(kSetLightRange);
  Light& l = *L(light);
  l.inner_range = inner;
  l.outer_range = outer;
  if (l.kind != kLightPoint) return;
  l.attenuation[0] = *image::kOne;
  // A zero, negative or NaN outer range fails this test and takes the fallback, which keeps a zero
  // range out of the division.
  if (outer > *image::kZero) {
    const float square = outer * outer;
    l.attenuation[2] = kQuadraticAttenuationNumerator / square;
  } else {
    l.attenuation[2] = kFallbackQuadraticAttenuation;
  }
  // This uses the quadratic term just stored, so it must come after both branches. With inner 4
  // and outer 10, the quadratic term is the numerator over 100 and the linear term is six times
  // that; equal ranges give a linear term of 0.
  l.attenuation[1] = l.attenuation[2] * (outer - inner);
}
VDK_GUEST_FUNCTION(kSetLightRange, SetLightRange);

void GetLightRanges(uint32_t light, FloatCell inner, FloatCell outer) {
  vdk::guest::Enter(kGetLightRanges);
  *inner = L(light)->inner_range.get();
  *outer = L(light)->outer_range.get();
}
VDK_GUEST_FUNCTION(kGetLightRanges, GetLightRanges);

// The angles are kept as given, so GetLightConeAngles can return them without inverting a tangent.
// The light's kind is not checked here.
void SetLightAngles(uint32_t light, float a, float b) {
  vdk::guest::Enter(kSetLightAngles);
  Light& l = *L(light);
  l.angle_a = a;
  l.angle_b = b;
  const float half = *image::kHalf;
  // The argument is a full angle in radians: pi/2 is halved to pi/4, whose tangent gives a limit
  // of about 1. The halving is done in single precision before widening to double, and the result
  // is narrowed again.
  l.inner_cone_limit = static_cast<float>(vdk::crt::Tan(static_cast<double>(a * half)));
  l.outer_cone_limit = static_cast<float>(vdk::crt::Tan(static_cast<double>(b * half)));
}
VDK_GUEST_FUNCTION(kSetLightAngles, SetLightAngles);

void GetLightConeAngles(uint32_t light, FloatCell a, FloatCell b) {
  vdk::guest::Enter(kGetLightConeAngles);
  *a = L(light)->angle_a.get();
  *b = L(light)->angle_b.get();
}
VDK_GUEST_FUNCTION(kGetLightConeAngles, GetLightConeAngles);

// Derives a sphere around the outer box: its centre is the midpoint of the two corners and its
// radius half the diagonal. Corners (0, 0, 0) and (2, 4, 4) give centre (1, 2, 2), a squared
// diagonal of 36 and a range of 3. Swapped corners give the same result, since the differences are
// squared.
void UpdateLightVolumeBounds(LightPtr light) {
  vdk::guest::Enter<"UpdateLightVolumeBounds">();
  if (light.address() == 0 || light->kind != kLightBox) return;
  Light& l = *light;
  const float half = *image::kHalf;
  const Vector3& c1 = l.box_outer_min;
  const Vector3& c2 = l.box_outer_max;
  StoreVector(l.box_centre, (c1.x + c2.x) * half, (c1.y + c2.y) * half, (c1.z + c2.z) * half);
  const float dx = c2.x - c1.x, dy = c2.y - c1.y, dz = c2.z - c1.z;
  // The squares are accumulated x first, then y, then z, with fused multiply-adds; a plain sum or
  // another order can change the last bits of the range.
  const float square = vdk::ppc::Fmadd(dz, dz, vdk::ppc::Fmadd(dy, dy, dx * dx));
  l.box_range = static_cast<float>(vdk::ppc::SquareRootSingle(square)) * half;
}

void SetLightAreaVector(uint32_t light, float x, float y, float z) {
  vdk::guest::Enter(kSetLightAreaVector);
  StoreVector(L(light)->box_inner_min, x, y, z);
  // The bounds depend on the outer corners alone, so moving this inner corner does not alter the
  // centre or range that those corners give.
  UpdateLightVolumeBounds(L(light));
}
VDK_GUEST_FUNCTION(kSetLightAreaVector, SetLightAreaVector);

void SetLightVolumeCorner1(LightPtr light, float x, float y, float z) {
  vdk::guest::Enter<"SetLightVolumeCorner1">();
  StoreVector(light->box_outer_min, x, y, z);
  UpdateLightVolumeBounds(light);
}

void SetLightVolumeVector2(LightPtr light, float x, float y, float z) {
  vdk::guest::Enter<"SetLightVolumeVector2">();
  StoreVector(light->box_inner_max, x, y, z);
  UpdateLightVolumeBounds(light);
}

void SetLightVolumeCorner2(LightPtr light, float x, float y, float z) {
  vdk::guest::Enter<"SetLightVolumeCorner2">();
  StoreVector(light->box_outer_max, x, y, z);
  UpdateLightVolumeBounds(light);
}

void SetLightEnabled(uint32_t light, uint32_t on) {
  vdk::guest::Enter(kSetLightEnabled);
  // Comparing with zero before narrowing matters: 256 enables the light, whereas a plain cast to a
  // byte would give 0.
  L(light)->enabled = on != 0 ? 1 : 0;
}
VDK_GUEST_FUNCTION(kSetLightEnabled, SetLightEnabled);

void GetLightEnabledWord(uint32_t light, uint32_t word) {
  vdk::guest::Enter(kGetLightEnabledWord);
  vdk::GuestPtr<vdk::be_u32>(word)->set(L(light)->enabled != 0 ? 1 : 0);
}
VDK_GUEST_FUNCTION(kGetLightEnabledWord, GetLightEnabledWord);

uint16_t GetLightKind(uint32_t light) {
  vdk::guest::Enter(kGetLightKind);
  return L(light)->kind;
}
VDK_GUEST_FUNCTION(kGetLightKind, GetLightKind);

// Changes the kind alone and derives nothing. The attenuation terms of a new point light, or the
// bounds of a new box light, follow at the next call of a range or corner setter, so set the kind
// first.
void SetLightKind(uint32_t light, uint16_t kind) {
  vdk::guest::Enter(kSetLightKind);
  L(light)->kind = kind;
}
VDK_GUEST_FUNCTION(kSetLightKind, SetLightKind);

// Replaces the whole byte, keeping the low eight bits of the value, while the two bit setters
// below preserve the other bits.
void SetLightFlagByte(LightPtr light, uint32_t value) {
  vdk::guest::Enter<"SetLightFlagByte">();
  light->list_flags = static_cast<uint8_t>(value);
}

uint8_t GetLightFlagByte(uint32_t light) {
  vdk::guest::Enter(kGetLightFlagByte);
  return L(light)->list_flags;
}
VDK_GUEST_FUNCTION(kGetLightFlagByte, GetLightFlagByte);

void SetLightListFlagBit0(LightPtr light, uint8_t on) {
  vdk::guest::Enter<"SetLightListFlagBit0">();
  const uint8_t flags = light->list_flags;
  // Starting from 3, switching bit 0 off leaves 2.
  light->list_flags = on != 0 ? flags | 1 : flags & 0xFE;
}

void SetLightListFlagBit1(LightPtr light, uint8_t on) {
  vdk::guest::Enter<"SetLightListFlagBit1">();
  const uint8_t flags = light->list_flags;
  light->list_flags = on != 0 ? flags | 2 : flags & 0xFD;
}

void SetLightTransform(uint32_t light, uint32_t transform) {
  vdk::guest::Enter(kSetLightTransform);
  // The transform is copied into the record, so later changes to the caller's transform do not
  // reach the light.
  L(light)->transform = *vdk::GuestPtr<Transform>(transform);
}
VDK_GUEST_FUNCTION(kSetLightTransform, SetLightTransform);

void CopyLightTransformOut(LightPtr light, vdk::GuestPtr<Transform> out) {
  vdk::guest::Enter<"CopyLightTransformOut">();
  *out = light->transform;
}

void SetLightColor(uint32_t light, uint32_t colour) {
  vdk::guest::Enter(kSetLightColor);
  const vdk::GuestPtr<vdk::be_f32> source(colour);
  for (uint32_t i = 0; i < 4; ++i)
    L(light)->colour[i] = source[i].get();
}
VDK_GUEST_FUNCTION(kSetLightColor, SetLightColor);

void GetLightColor(LightPtr light, vdk::GuestPtr<vdk::be_f32> colour) {
  vdk::guest::Enter<"GetLightColor">();
  for (uint32_t i = 0; i < 4; ++i)
    colour[i] = light->colour[i].get();
}

void SetLightSecondColour(LightPtr light, vdk::GuestPtr<vdk::be_f32> colour) {
  vdk::guest::Enter<"SetLightSecondColour">();
  for (uint32_t i = 0; i < 4; ++i)
    light->second_colour[i] = colour[i].get();
}

void GetLightSecondColour(LightPtr light, vdk::GuestPtr<vdk::be_f32> colour) {
  vdk::guest::Enter<"GetLightSecondColour">();
  for (uint32_t i = 0; i < 4; ++i)
    colour[i] = light->second_colour[i].get();
}

void SetLightObjectParams(LightPtr light, float a, float b) {
  vdk::guest::Enter<"SetLightObjectParams">();
  light->box_edge_level = a;
  light->box_full_level = b;
}

void GetLightObjectParams(LightPtr light, FloatCell a, FloatCell b) {
  vdk::guest::Enter<"GetLightObjectParams">();
  *a = light->box_edge_level.get();
  *b = light->box_full_level.get();
}

void SetLightSecondaryFlagAndValue(LightPtr light, uint8_t flag, float value) {
  vdk::guest::Enter<"SetLightSecondaryFlagAndValue">();
  light->user_flag = flag;
  light->secondary_value = value;
}

void SaveLightState(uint32_t light, uint32_t tag) {
  vdk::guest::Enter(kSaveLightState);
  // The registry entry is keyed by field address and tag, so one light can hold saved values under
  // several tags. The width flag picks the byte or the word call.
  ForEachSavedField(L(light), [tag](uint32_t field, bool byte) {
    if (byte)
      engine::transform::kSaveByteValue(field, tag);
    else
      engine::transform::kSaveWordValue(field, tag);
  });
}
VDK_GUEST_FUNCTION(kSaveLightState, SaveLightState);

void DropLightState(uint32_t light, uint32_t tag) {
  vdk::guest::Enter(kDropLightState);
  // The address and tag are enough to find an entry, so the width is ignored.
  ForEachSavedField(
      L(light), [tag](uint32_t field, bool) { engine::transform::kDropSavedValue(field, tag); });
}
VDK_GUEST_FUNCTION(kDropLightState, DropLightState);

void RestoreLightValues(LightPtr light, uint32_t tag) {
  vdk::guest::Enter<"RestoreLightValues">();
  // A field comes back when the registry holds a value for its address under the tag.
  const auto restore = [tag](auto& field) {
    const uint32_t address = vdk::guest::AddressOf(&field);
    const uint32_t saved = engine::transform::kFindSavedValue(address, tag);
    // The field's own type sets the width of the read, matching the byte or word that was saved.
    // With no saved value the field keeps its current one.
    if (saved != 0) field = *vdk::GuestPtr<std::remove_reference_t<decltype(field)>>(saved);
  };
  Light& l = *light;
  restore(l.enabled);
  restore(l.outer_range);
  restore(l.inner_range);
  // Both ranges must be back before this call, which recomputes a point light's attenuation from
  // them. It also runs when neither range had a saved value, and then works from the current ones.
  SetLightRange(light.address(), l.inner_range, l.outer_range);
  restore(l.angle_a);
  restore(l.angle_b);
  // Each channel is looked up by its own address, as it was saved.
  for (auto& c : l.colour)
    restore(c);
  restore(l.list_flags);
}

}  // namespace tavo::render::context
