// The lighting step of the instance constants: the combined transform, up to eight lights of
// the instance's light list in two banks of four, the ambient colour and the material's colours.
#include <cmath>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/graphics/helper_math.h>

#include "image_constants.h"
#include "render/core/core_records.h"
#include "resource/mesh/skinning/instance_constants_internal.h"
#include "resource/mesh/mesh_api.h"

namespace tavo::resource::mesh {

namespace {

namespace g = vdk::graphics;
using render::context::InstanceLightList;
using render::context::Light;
using vdk::ppc::MultiplyAddSingle;

// Turns an instance's light list, matrices and material into shader constants.
// BuildInstanceLighting stores two vectors and the combined transform, then shares
// FillLightsAndColours with BuildMaterialConstants, which applies it to a block inside another
// record. GatherObjectLights walks the list once: lights that keep a direction take columns in the
// two banks, and the others add to an ambient sum. The object position used for falloff comes from
// the global render context, not from the world matrix passed in, so the context must already hold
// the object being built.
constexpr uint16_t kDirectionalLight = 1;
constexpr uint16_t kRangedLight = 2;
constexpr uint16_t kAmbientLight = 4;
constexpr uint16_t kDirectedRangedLight = 7;
constexpr uint32_t kBankLights = 4;

g::Vec4 LoadRow(uint32_t address) {
  return {vdk::guest::At<vdk::be_f32>(address), vdk::guest::At<vdk::be_f32>(address + 4),
          vdk::guest::At<vdk::be_f32>(address + 8), vdk::guest::At<vdk::be_f32>(address + 12)};
}

// v / |v| over all four components (|v|^2 as a fused chain, one division each); zero stays zero.
g::Vec4 Normalize4(const g::Vec4& v) {
  float sq = v.x * v.x;
  sq = MultiplyAddSingle(v.y, v.y, sq);
  sq = MultiplyAddSingle(v.z, v.z, sq);
  sq = MultiplyAddSingle(v.w, v.w, sq);
  const float length = std::sqrt(sq);
  if (length == 0.0f) return v;
  return {v.x / length, v.y / length, v.z / length, v.w / length};
}

// v x m for a four-component row: column c = x m(0,c), + y m(1,c), + z m(2,c), + w m(3,c).
g::Vec4 Transform4(const g::Vec4& v, const g::Matrix4& m) {
  float out[4];
  for (int c = 0; c < 4; ++c) {
    float s = v.x * m.m[0][c];
    s = MultiplyAddSingle(v.y, m.m[1][c], s);
    s = MultiplyAddSingle(v.z, m.m[2][c], s);
    out[c] = MultiplyAddSingle(v.w, m.m[3][c], s);
  }
  return {out[0], out[1], out[2], out[3]};
}

// A direction into object space: normalised over four components, carried by the inverse
// world, w = 1, the first three normalised.
void StoreDirection(vdk::GuestPtr<ConstantRegister> slot, const g::Vec4& direction,
                    const g::Matrix4& inverse_world) {
  // The inverse's translation row is weighted by the direction's w, so a direction with w = 0
  // takes nothing from it. ComputeLightFalloff writes that zero into the vector used for kind 2
  // lights.
  const g::Vec4 t = Transform4(Normalize4(direction), inverse_world);
  const g::Vec3 n = g::Vec3Normalize({t.x, t.y, t.z});
  slot->x = n.x;
  slot->y = n.y;
  slot->z = n.z;
  slot->w = 1.0f;
}

struct Colour {
  float r, g, b, a;
};

// The light's colour, its alpha times the list's alpha factor.
Colour LightColour(vdk::GuestPtr<Light> light, float alpha_factor) {
  return {light->colour[0], light->colour[1], light->colour[2], light->colour[3] * alpha_factor};
}

// Where the next gathered light goes: the bank, its colour column and its direction slot. A
// direction slot past the bank's four is not written.
struct Banks {
  vdk::GuestPtr<LightBank> banks[2];
  // The column and the slot advance separately, because a light's colour and its direction are
  // stored at different moments and under different conditions.
  uint32_t bank = 0;
  uint32_t column = 0;
  uint32_t slot = 0;

  void StoreColour(const Colour& c) {
    const auto colours = banks[bank].Field(&LightBank::colours).As<ConstantRegister>();
    // One register holds the same channel of four lights, so a light is spread down a column: the
    // light in column 2 has red at +8, green at +24, blue at +40 and alpha at +56. The column
    // stays below four because each stored colour also raises the gathered count, which switches
    // banks.
    const uint32_t column_offset = 4 * column;
    vdk::guest::At<vdk::be_f32>(colours.address() + column_offset) = c.r;
    vdk::guest::At<vdk::be_f32>((colours + 1).address() + column_offset) = c.g;
    vdk::guest::At<vdk::be_f32>((colours + 2).address() + column_offset) = c.b;
    vdk::guest::At<vdk::be_f32>((colours + 3).address() + column_offset) = c.a;
    ++column;
  }
  void StoreDirectionSlot(const g::Vec4& direction, const g::Matrix4& inverse_world) {
    // A kind 7 light takes its slot before its range is tested, so more than four slots can be
    // asked for while the bank still has free columns. This test keeps the write inside the bank.
    if (slot < kBankLights) {
      StoreDirection(banks[bank].Field(&LightBank::directions).As<ConstantRegister>() + slot,
                     direction, inverse_world);
    }
    ++slot;
  }
};

Colour Scaled(const Colour& c, float s) {
  return {c.r * s, c.g * s, c.b * s, c.a * s};
}

}  // namespace

uint32_t GatherObjectLights(vdk::GuestPtr<LightBank> bank_1, vdk::GuestPtr<LightBank> bank_2,
                            vdk::GuestPtr<ConstantRegister> ambient,
                            vdk::GuestPtr<InstanceLightList> lights,
                            const g::Matrix4& inverse_world) {
  vdk::guest::Enter<"GatherObjectLights">();
  const float zero = *tavo::image::kZero;
  Colour sums{zero, zero, zero, zero};
  uint32_t gathered = 0;
  bool ambient_seen = false;
  Banks banks{{bank_1, bank_2}};
  const float alpha_factor = lights->alpha;
  // The object's position: the translation row of the render context's current world record.
  g::Vec4 object_position{zero, zero, zero, zero};
  // Without a context or a world record the position stays at the origin, and ranged lights are
  // measured from there.
  const vdk::GuestPtr<render::core::RenderContext> context = *render::core::kRenderContextPointer;
  if (context.address() != 0) {
    const uint32_t world = context->object_transform.get().address();
    if (world != 0) {
      // Rows are 16 bytes, so +48 is row 3 of the matrix.
      object_position = LoadRow(world + offsetof(engine::transform::Transform, matrix) + 48);
      object_position.w = zero;
    }
  }

  uint32_t count = lights->count;
  if (count == 0) return 0;  // an empty list leaves the ambient colour as it was
  // Clamped so that the loop cannot index past the list's fixed array.
  if (count > render::context::kInstanceLightListMax)
    count = render::context::kInstanceLightListMax;
  for (uint32_t e = 0; e < count; ++e) {
    const uint32_t address = lights->lights[e];
    if (address == 0) continue;
    // This comes before the kind is looked at, so after eight gathered lights no later entry
    // counts, not even an ambient one.
    if (gathered == 2 * kBankLights) break;
    // The switch waits for the next entry after the fourth gathered light. The bank test keeps it
    // from happening twice: entries that gather nothing leave the count at 4, and a repeated reset
    // would overwrite columns of the second bank.
    if (gathered == kBankLights && banks.bank == 0) {
      banks.bank = 1;
      banks.column = 0;
      banks.slot = 0;
    }
    const auto light = vdk::GuestPtr<Light>(address);
    const uint32_t matrix =
        light.Field(&Light::transform).address() + offsetof(engine::transform::Transform, matrix);
    const uint16_t kind = light->kind;
    if (kind == kDirectionalLight || kind == kDirectedRangedLight) {
      // The direction is row 2 of the light's matrix. A directional light is finished below, while
      // kind 7 goes on to the range test and gets its colour there.
      banks.StoreDirectionSlot(LoadRow(matrix + 32), inverse_world);
      if (kind == kDirectionalLight) {
        banks.StoreColour(Scaled(LightColour(light, alpha_factor), kLightIntensityScale));
        ++gathered;
        continue;
      }
    } else if (kind == kAmbientLight) {
      const Colour c = LightColour(light, alpha_factor);
      // Left unscaled here, because the whole sum is multiplied by kLightIntensityScale after the
      // loop.
      sums = {sums.r + c.r, sums.g + c.g, sums.b + c.b, sums.a + c.a};
      ambient_seen = true;
      continue;
    } else if (kind != kRangedLight) {
      continue;
    }
    // Ranged lights (kinds 2 and 7).
    vdk::guest::StackLocal<g::Vec3Record> light_position;
    // These are guest stack slots because ComputeLightFalloff takes guest pointers.
    vdk::guest::StackLocal<g::Vec3Record> position;
    vdk::guest::StackLocal<ConstantRegister> between;
    const g::Vec4 lp = LoadRow(matrix + 48);
    light_position->x = lp.x;
    light_position->y = lp.y;
    light_position->z = lp.z;
    position->x = object_position.x;
    position->y = object_position.y;
    position->z = object_position.z;
    // The light is passed as the start and the object as the end, so between runs from the light
    // towards the object.
    const float factor =
        ComputeLightFalloff(light, light_position.ptr(), position.ptr(), between.ptr());
    // A light that does not reach the object takes no colour column and leaves the gathered count
    // alone.
    if (!(factor > zero)) continue;
    const Colour c = LightColour(light, alpha_factor);
    const Colour lit{c.r * factor * kLightIntensityScale, c.g * factor * kLightIntensityScale,
                     c.b * factor * kLightIntensityScale, c.a * factor * kLightIntensityScale};
    // A light that ignores normals has no use for a direction, so it joins the ambient sum and
    // leaves its column to another light.
    if (light->ignore_normals == 0) {
      banks.StoreColour(lit);
      ++gathered;
      // Kind 7 has already stored its direction from the matrix; only kind 2 derives it from the
      // two positions.
      if (kind == kRangedLight) {
        banks.StoreDirectionSlot({between->x, between->y, between->z, between->w}, inverse_world);
      }
    } else {
      sums = {sums.r + lit.r, sums.g + lit.g, sums.b + lit.b, sums.a + lit.a};
    }
  }
  // The list's own ambient colour is a fallback, used only if no ambient light was met; a black
  // ambient light is enough to turn it off. Its four bytes are red, green, blue and alpha in
  // address order.
  if (!ambient_seen) {
    const uint32_t packed = lights.Field(&InstanceLightList::ambient).address();
    const float r = static_cast<float>(vdk::guest::At<vdk::be_u8>(packed)) * kListAmbientScale;
    const float gr = static_cast<float>(vdk::guest::At<vdk::be_u8>(packed + 1)) * kListAmbientScale;
    const float b = static_cast<float>(vdk::guest::At<vdk::be_u8>(packed + 2)) * kListAmbientScale;
    const float a = static_cast<float>(vdk::guest::At<vdk::be_u8>(packed + 3)) * kListAmbientScale *
                    alpha_factor;
    sums = {sums.r + r, sums.g + gr, sums.b + b, sums.a + a};
  }
  ambient->x = sums.r * kLightIntensityScale;
  ambient->y = sums.g * kLightIntensityScale;
  ambient->z = sums.b * kLightIntensityScale;
  ambient->w = sums.a * kLightIntensityScale;
  // Counts only the lights that took a bank column, not those folded into the ambient sum.
  return gathered;
}

namespace {

// The part the lighting and the material constants share: the lights in object space and the
// material's two colours, in the block whose lighting registers start at block + 96.
void FillLightsAndColours(vdk::GuestPtr<InstanceConstantBlock> block,
                          vdk::GuestPtr<ConstantMatrix> world,
                          vdk::GuestPtr<render::geometry::Material> material,
                          vdk::GuestPtr<InstanceLightList> lights) {
  // Inverted once and shared by all the lights. A world matrix without an inverse leaves
  // directions in world space.
  const g::Matrix4 inverse_world = InverseOrIdentity(g::LoadMatrix(world));
  // The two banks lie next to each other in the block, so banks + 1 is the second.
  const auto banks = block.Field(&InstanceConstantBlock::light_banks).As<LightBank>();
  GatherObjectLights(banks, banks + 1, block.Field(&InstanceConstantBlock::ambient), lights,
                     inverse_world);
  CopyMaterialColor2(block.Field(&InstanceConstantBlock::material_colour_b), material);
  CopyMaterialColor1(block.Field(&InstanceConstantBlock::material_colour_a), material);
}

}  // namespace

uint32_t BuildInstanceLighting(uint32_t base, vdk::GuestPtr<ConstantRegister> vector_a,
                               vdk::GuestPtr<ConstantRegister> vector_b,
                               vdk::GuestPtr<ConstantMatrix> projection,
                               vdk::GuestPtr<ConstantMatrix> view,
                               vdk::GuestPtr<ConstantMatrix> world,
                               vdk::GuestPtr<render::geometry::Material> material,
                               vdk::GuestPtr<InstanceLightList> lights) {
  vdk::guest::Enter<"BuildInstanceLighting">();
  const auto block = BlockOfBase(base);
  CopyRegisterWords(block.Field(&InstanceConstantBlock::object_vector_a), vector_a.address());
  CopyRegisterWords(block.Field(&InstanceConstantBlock::object_vector_b), vector_b.address());
  // With row vectors the order is world, view, projection. The transpose on storing puts one
  // column of the product in each register, so each output component is a single dot product with
  // the position.
  const g::Matrix4 view_projection =
      g::MatrixMultiply(g::LoadMatrix(view), g::LoadMatrix(projection));
  g::StoreMatrix(block.Field(&InstanceConstantBlock::transform).As<g::MatrixRecord>(),
                 g::MatrixTranspose(g::MatrixMultiply(g::LoadMatrix(world), view_projection)));
  FillLightsAndColours(block, world, material, lights);
  // Stage offsets are written only on this path; BuildMaterialConstants leaves them out.
  CopyStageMotion(block.Field(&InstanceConstantBlock::stage_motion).As<ConstantRegister>(),
                  material);
  return 1;
}

void BuildMaterialConstants(uint32_t record, vdk::GuestPtr<ConstantMatrix> /*matrix_a*/,
                            vdk::GuestPtr<ConstantMatrix> /*matrix_b*/,
                            vdk::GuestPtr<ConstantMatrix> world,
                            vdk::GuestPtr<render::geometry::Material> material,
                            vdk::GuestPtr<InstanceLightList> lights) {
  vdk::guest::Enter<"BuildMaterialConstants">();
  // The address is treated as the start of an instance block, but only bytes 96 to 351 and 608 to
  // 655 from there are written: the light banks, the ambient colour and the two material colours.
  // Moving those fields in InstanceConstantBlock would therefore also move them in this record.
  FillLightsAndColours(vdk::GuestPtr<InstanceConstantBlock>(record + kMaterialConstantsBlockOffset),
                       world, material, lights);
}

}  // namespace tavo::resource::mesh
