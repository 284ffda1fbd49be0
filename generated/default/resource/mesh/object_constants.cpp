// The per-object constant block: the keyed pool lookup and the fillers of the constant area (the
// object transform, the gathered lights with their ambient colour, the material's colours, the
// object-space point and the splat vectors).
//
// A light list holds eight entries; a larger count is read as eight. Direction slots stay inside
// their bank's four: a slot beyond them (kind-7 lights that took a slot and then were dropped) is
// not written.
#include <algorithm>
#include <cmath>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/graphics/helper_math.h>

#include "image_constants.h"
#include "render/context/context_records.h"
#include "render/context/draw_list_records.h"
#include "render/core/core_records.h"
#include "render/geometry/geometry_records.h"
#include "resource/mesh/vertex_constants_api.h"
#include "resource/mesh/vertex_constants_pending.h"
#include "resource/mesh/vertex_constants_records.h"

namespace tavo::resource::mesh {

namespace {

namespace g = vdk::graphics;
namespace core = render::core;
using engine::transform::Vector4;
using render::context::InstanceLightList;
using render::context::Light;

// Light kinds the gathering reads.
constexpr uint16_t kDirectionalLight = 1;
constexpr uint16_t kRangedLight = 2;
constexpr uint16_t kAmbientLight = 4;
constexpr uint16_t kRangedDirectionalLight = 7;
// The limit on coloured lights over both banks; ambient contributions do not count towards it.
constexpr uint32_t kMostGatheredLights = kObjectLightBanks * kObjectLightsPerBank;

struct Float4 {
  float v[4];
};

// Callers pass a base that lies kInstanceConstantBase bytes past the start of the block;
// subtracting it gives the block itself.
InstanceConstantBlock& AreaFromBase(uint32_t base) {
  return vdk::guest::At<InstanceConstantBlock>(base - kInstanceConstantBase);
}

Float4 Load(const Vector4& v) {
  return {{v.x, v.y, v.z, v.w}};
}
Float4 LoadAt(uint32_t address) {
  return Load(vdk::guest::At<Vector4>(address));
}
void Store(uint32_t address, const Float4& f) {
  Vector4& v = vdk::guest::At<Vector4>(address);
  v.x = f.v[0];
  v.y = f.v[1];
  v.z = f.v[2];
  v.w = f.v[3];
}
// Copies the values as integers, so every bit pattern arrives unchanged, with no float conversion
// on the way.
void CopyWords(uint32_t destination, uint32_t source, uint32_t words) {
  for (uint32_t i = 0; i < words; ++i) {
    vdk::guest::At<vdk::be_u32>(destination + 4 * i) =
        static_cast<uint32_t>(vdk::guest::At<vdk::be_u32>(source + 4 * i));
  }
}

// v / |v| over all four components (a sum of fused squares, one division each); zero stays.
Float4 Normalise4(const Float4& a) {
  // Each fused step rounds once, so the order of the components affects the last bits of the
  // result. (3, 0, 4, 0) sums to 25, has length 5 and becomes (0.6, 0, 0.8, 0).
  double sum = a.v[0] * a.v[0];
  for (int k = 1; k < 4; ++k)
    sum = vdk::ppc::MultiplyAddSingle(a.v[k], a.v[k], sum);
  const float length = std::sqrt(static_cast<float>(sum));
  if (length == 0.0f) return a;
  Float4 out;
  for (int k = 0; k < 4; ++k)
    out.v[k] = a.v[k] / length;
  return out;
}

// (x, y, z, w) x m: each column a chain of fused products, row 0 first.
Float4 Transform4(const Float4& a, const g::Matrix4& m) {
  // Row-vector convention: row 3 is the translation and enters weighted by the vector's w.
  Float4 out;
  for (int c = 0; c < 4; ++c) {
    double sum = a.v[0] * m.m[0][c];
    for (int r = 1; r < 4; ++r)
      sum = vdk::ppc::MultiplyAddSingle(a.v[r], m.m[r][c], sum);
    out.v[c] = static_cast<float>(sum);
  }
  return out;
}

// A direction into object space: normalised, through the inverse world, w = 1, the first three
// normalised again.
Float4 ObjectDirection(const Float4& direction, const g::Matrix4& inverse_world) {
  // The incoming w takes part in both the first normalisation and the transform; only the second
  // normalisation is limited to x, y and z.
  const Float4 t = Transform4(Normalise4(direction), inverse_world);
  const g::Vec3 n = g::Vec3Normalize(g::Vec3{t.v[0], t.v[1], t.v[2]});
  return {{n.x, n.y, n.z, *image::kOne}};
}

// The inverse of the matrix at the address; the identity when it has none.
uint32_t InvertInto(vdk::guest::StackLocal<g::MatrixRecord>& scratch, uint32_t matrix) {
  // The identity goes in first because the inverse's result is not checked: a singular matrix
  // leaves it standing. The returned address points into the caller's scratch and is good only as
  // long as that lives.
  g::StoreMatrix(scratch.ptr(),
                 g::Matrix4{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}});
  g::MatrixInverse(scratch.ptr(), 0, g::MatrixPtr(matrix));
  return scratch.address();
}

// One bank's outputs: four colour rows (column i = light i) and four direction slots.
struct Bank {
  uint32_t colours;
  uint32_t directions;
  uint32_t column = 0;
  uint32_t slot = 0;

  void PutColumn(const Float4& colour) {
    for (int k = 0; k < 4; ++k) {
      // Colours are stored transposed, one component per row: light 2's green (k = 1, column = 2)
      // lands at 16 + 8 = byte 24.
      vdk::guest::At<vdk::be_f32>(colours + 16 * k + 4 * column) = colour.v[k];
    }
    ++column;
  }
  void PutDirection(const Float4& direction) {
    if (slot < kObjectLightsPerBank) Store(directions + 16 * slot, direction);
    ++slot;
  }
};

// The light's colour times scale, its alpha also times the list's alpha factor.
Float4 ScaledColour(const Light& light, float alpha_factor, float scale) {
  Float4 c;
  for (int k = 0; k < 3; ++k)
    c.v[k] = light.colour[k] * scale;
  c.v[3] = light.colour[3] * alpha_factor * scale;
  return c;
}

}  // namespace

uint32_t FindKeyedBlock(uint32_t /*record_size*/, uint32_t table, uint32_t record_count,
                        uint32_t key) {
  vdk::guest::Enter<"FindKeyedBlock">();
  ObjectConstantPoolWords& words = *kObjectConstantPoolWords;
  // Set before the walk, so it reads 1 for a free record and also when nothing is found; only a
  // key match clears it.
  words.new_record = 1;
  // A walk never wraps past the end of guest memory.
  const uint64_t room = (uint64_t{1} << 32) - table;
  const uint64_t count = std::min<uint64_t>(record_count, room / kObjectConstantRecordSize);
  const uint32_t mark = words.in_use_mark;
  for (uint64_t i = 0; i < count; ++i) {
    const uint32_t address = table + static_cast<uint32_t>(i) * kObjectConstantRecordSize;
    const ObjectConstantRecord& record = vdk::guest::At<ObjectConstantRecord>(address);
    // A record without the current mark counts as free and ends the walk, so records in use have
    // to lie in front without gaps: a matching key behind a free record is not found. Neither mark
    // nor key is written here; claiming the record is left to the caller.
    if (record.mark != mark) return address;
    if (record.key == key) {
      words.new_record = 0;
      return address;
    }
  }
  // Every record visited is in use under another key. new_record is still 1, so the address has to
  // be tested before that flag is relied on.
  return 0;
}

uint32_t GatherObjectLights(uint32_t colours_1, uint32_t directions_1, uint32_t colours_2,
                            uint32_t directions_2, uint32_t ambient, uint32_t light_list,
                            uint32_t inverse_world) {
  vdk::guest::Enter<"GatherObjectLights">();
  // A null or empty list returns before anything is written: the banks and the ambient register
  // keep their contents, and the list's own ambient colour is not applied.
  if (light_list == 0) return 0;
  const InstanceLightList& list = vdk::guest::At<InstanceLightList>(light_list);
  const uint32_t count = list.count;
  if (count == 0) return 0;

  const float zero = *image::kZero;
  float sums[4] = {zero, zero, zero, zero};
  bool ambient_seen = false;
  uint32_t gathered = 0;
  Bank banks[kObjectLightBanks] = {{colours_1, directions_1}, {colours_2, directions_2}};
  Bank* bank = &banks[0];
  const g::Matrix4 inverse = g::LoadMatrix(g::MatrixPtr(inverse_world));
  const float alpha_factor = list.alpha;

  // The object's position: the translation row of the current world record, w = 0.
  vdk::guest::StackLocal<Vector4> object_position;
  // The position comes from the render context's current object transform, not from an argument,
  // so that transform has to be set for this object before the call. It is the reference point for
  // the falloff of ranged lights.
  const auto& world = core::kRenderContextPointer->get()->object_transform.get()->matrix;
  object_position->x = world.m[12];
  object_position->y = world.m[13];
  object_position->z = world.m[14];
  object_position->w = zero;
  vdk::guest::StackLocal<ConstantRegister> to_object;

  const uint32_t visited = std::min(count, render::context::kInstanceLightListMax);
  for (uint32_t e = 0; e < visited; ++e) {
    const uint32_t address = list.lights[e];
    // Empty entries may lie between lights; they are passed over and do not end the list.
    if (address == 0) continue;
    // Ends the whole walk, so ambient lights further down the list are not added either. The order
    // of the list therefore matters once both banks are full.
    if (gathered == kMostGatheredLights) break;
    // Lights fill the first bank before the second: with four gathered, the fifth colour goes to
    // column 0 of the second bank, whose own counters start at zero.
    if (gathered == kObjectLightsPerBank && bank == &banks[0]) bank = &banks[1];
    const Light& light = vdk::guest::At<Light>(address);
    const uint16_t kind = light.kind;
    // The light's matrix has 16 bytes per row: row 2 at +32 serves as its direction and row 3 at
    // +48 as its position.
    const uint32_t transform =
        address + offsetof(Light, transform) + offsetof(engine::transform::Transform, matrix);
    const Float4 direction = LoadAt(transform + 32);  // row 2
    switch (kind) {
      case kDirectionalLight:
        // Plain directional lights have no falloff, so they always take both a direction and a
        // colour column.
        bank->PutDirection(ObjectDirection(direction, inverse));
        bank->PutColumn(ScaledColour(light, alpha_factor, kLightIntensityScale));
        ++gathered;
        continue;
      case kRangedDirectionalLight:
        bank->PutDirection(ObjectDirection(direction, inverse));
        break;
      case kRangedLight:
        break;
      case kAmbientLight:
        // Added without the intensity scale, which the final store applies to the sums. Ambient
        // lights take no column and are not part of the returned count.
        for (int k = 0; k < 3; ++k)
          sums[k] = sums[k] + light.colour[k];
        sums[3] = sums[3] + light.colour[3] * alpha_factor;
        ambient_seen = true;
        continue;
      default:
        continue;
    }
    // Ranged lights: weighed by their falloff at the object; the ambient ones add to the sums.
    const float factor = ComputeLightFalloff(
        vdk::GuestPtr<Light>(address), vdk::GuestPtr<g::Vec3Record>(transform + 48),
        vdk::GuestPtr<g::Vec3Record>(object_position.address()), to_object.ptr());
    // Written as a negated comparison so that a NaN factor is dropped as well as zero and negative
    // ones.
    if (!(factor > 0.0f)) continue;
    // Only lights that respect normals take a column; the others have no use for a direction and
    // go into the ambient sums, already weighed by their falloff.
    if (light.ignore_normals == 0) {
      Float4 colour;
      for (int k = 0; k < 3; ++k)
        colour.v[k] = light.colour[k] * factor * kLightIntensityScale;
      colour.v[3] = light.colour[3] * alpha_factor * factor * kLightIntensityScale;
      bank->PutColumn(colour);
      ++gathered;
      // The ranged directional kind stored its own direction in the switch; a second one here
      // would shift the slots of the lights after it.
      if (kind == kRangedLight)
        bank->PutDirection(ObjectDirection(LoadAt(to_object.address()), inverse));
    } else {
      for (int k = 0; k < 3; ++k)
        sums[k] = sums[k] + light.colour[k] * factor * kLightIntensityScale;
      sums[3] = sums[3] + light.colour[3] * alpha_factor * factor * kLightIntensityScale;
    }
  }

  // The list's packed ambient colour is a fallback, used only when no ambient light was visited.
  // Ranged lights that went into the sums do not suppress it.
  if (!ambient_seen) {
    const uint32_t bytes = list.ambient;
    for (int k = 0; k < 4; ++k) {
      // The first component sits in the highest byte: 0x11223344 gives 0x11 for k = 0 and 0x44 for
      // k = 3, the alpha, which also takes the list's alpha factor.
      const float value = static_cast<float>((bytes >> (24 - 8 * k)) & 0xFF) * kListAmbientScale;
      sums[k] = sums[k] + (k == 3 ? value * alpha_factor : value);
    }
  }
  Float4 out;
  for (int k = 0; k < 4; ++k)
    out.v[k] = sums[k] * kLightIntensityScale;
  Store(ambient, out);
  return gathered;
}

uint32_t SetObjectConstants(uint32_t base, uint32_t vector_a, uint32_t vector_b,
                            uint32_t projection, uint32_t view, uint32_t world, uint32_t material,
                            uint32_t light_list) {
  vdk::guest::Enter<"SetObjectConstants">();
  const uint32_t area = base - kInstanceConstantBase;
  CopyWords(area + offsetof(InstanceConstantBlock, object_vector_a), vector_a, 4);
  CopyWords(area + offsetof(InstanceConstantBlock, object_vector_b), vector_b, 4);
  const g::MatrixPtr transform(area + offsetof(InstanceConstantBlock, transform));
  // Builds world x view x projection in two steps, the second writing over its own right operand.
  // The order follows the row-vector convention, and the transpose comes last so that each
  // register holds one column of the product.
  g::MatrixMultiply(transform, g::MatrixPtr(view), g::MatrixPtr(projection));
  g::MatrixMultiply(transform, g::MatrixPtr(world), transform);
  g::MatrixTranspose(transform, transform);
  // SetObjectLightConstants adds kObjectLightBaseOffset to its base, so it is taken off here to
  // arrive at the same area. Should the subtraction wrap, the unsigned addition undoes it.
  SetObjectLightConstants(area - kObjectLightBaseOffset, 0, 0, world, material, light_list);
  CopyStageMotion(
      vdk::GuestPtr<ConstantRegister>(area + offsetof(InstanceConstantBlock, stage_motion)),
      vdk::GuestPtr<render::geometry::Material>(material));
  return 1;
}

uint32_t SetObjectLightConstants(uint32_t base, uint32_t /*matrix_a*/, uint32_t /*matrix_b*/,
                                 uint32_t world, uint32_t material, uint32_t light_list) {
  vdk::guest::Enter<"SetObjectLightConstants">();
  const uint32_t area = base + kObjectLightBaseOffset;
  static_assert(offsetof(InstanceConstantBlock, light_banks) == kObjectLightConstantsOffset);
  vdk::guest::StackLocal<g::MatrixRecord> inverse;
  // Inverted once for all lights of the object; the scratch has to outlive the gathering, which
  // reads it by address. A world matrix without an inverse leaves directions in world space.
  InvertInto(inverse, world);
  const uint32_t banks = area + offsetof(InstanceConstantBlock, light_banks);
  const auto bank_field = [banks](uint32_t bank, size_t field) {
    return banks + bank * static_cast<uint32_t>(sizeof(LightBank)) + static_cast<uint32_t>(field);
  };
  // The count of gathered lights is not passed on: this function answers 1 even when the list is
  // null or empty.
  GatherObjectLights(
      bank_field(0, offsetof(LightBank, colours)), bank_field(0, offsetof(LightBank, directions)),
      bank_field(1, offsetof(LightBank, colours)), bank_field(1, offsetof(LightBank, directions)),
      area + offsetof(InstanceConstantBlock, ambient), light_list, inverse.address());
  CopyMaterialColor2(
      vdk::GuestPtr<ConstantRegister>(area + offsetof(InstanceConstantBlock, material_colour_b)),
      vdk::GuestPtr<render::geometry::Material>(material));
  CopyFloat4At4(area + offsetof(InstanceConstantBlock, material_colour_a), material);
  return 1;
}

void CopyFloat4At4(uint32_t destination, uint32_t record) {
  vdk::guest::Enter<"CopyFloat4At4">();
  // Skips the record's first word and takes the 16 bytes behind it.
  CopyWords(destination, record + 4, 4);
}

uint32_t SetObjectSpacePoint(uint32_t base, uint32_t matrix) {
  vdk::guest::Enter<"SetObjectSpacePoint">();
  vdk::guest::StackLocal<g::MatrixRecord> inverse;
  InvertInto(inverse, matrix);
  const g::MatrixRecord& m = *g::MatrixPtr(matrix);
  // Row 1 is treated as a point, so the inverse's translation counts too. For an unrotated,
  // unscaled matrix translated by (5, 0, 0), the row (0, 1, 0) becomes (-5, 1, 0).
  const g::Vec3 point{m.m[1][0], m.m[1][1], m.m[1][2]};
  const g::Vec3 local = g::Vec3TransformCoord(point, g::LoadMatrix(inverse.ptr()));
  ConstantRegister& out = AreaFromBase(base).object_point;
  out.x = local.x;
  out.y = local.y;
  out.z = local.z;
  out.w = *image::kOne;
  return 1;
}

uint32_t SetSplatConstants(uint32_t base, uint32_t scalars) {
  vdk::guest::Enter<"SetSplatConstants">();
  InstanceConstantBlock& area = AreaFromBase(base);
  const float zero = *image::kZero;
  // Reads kFurtherVectors consecutive floats and spreads each over x, y and z: 0.5 becomes (0.5,
  // 0.5, 0.5, 0).
  for (uint32_t k = 0; k < kFurtherVectors; ++k) {
    const float s = vdk::guest::At<vdk::be_f32>(scalars + 4 * k);
    area.further_vectors[k].x = s;
    area.further_vectors[k].y = s;
    area.further_vectors[k].z = s;
    area.further_vectors[k].w = zero;
  }
  return 1;
}

}  // namespace tavo::resource::mesh
