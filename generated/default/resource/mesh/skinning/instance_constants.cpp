// The instance constant block's sequencer and its steps: the bone palette, the relative
// transform, the object-space point and the further vectors, and the small copies the lighting
// step uses.
#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/graphics/helper_math.h>

#include "image_constants.h"
#include "resource/mesh/skinning/instance_constants_internal.h"
#include "resource/mesh/mesh_api.h"

namespace tavo::resource::mesh {

namespace g = vdk::graphics;
using vdk::be_u32;

// Fills one instance's block of vertex-shader constants in guest memory. BuildInstanceConstants
// runs the steps in sequence, and each gets a base inside the block that this function turns back
// into the block's start. The steps write separate parts of the block, so none reads another's
// output. Matrices are loaded, computed and stored as floats, while constants and copied vectors
// move as raw words. The falloff, colour and stage copies are called from the lighting step, not
// from the sequence.
vdk::GuestPtr<InstanceConstantBlock> BlockOfBase(uint32_t base) {
  return vdk::GuestPtr<InstanceConstantBlock>(base - kInstanceConstantBase);
}

g::Matrix4 InverseOrIdentity(const g::Matrix4& m) {
  if (const auto inverse = g::MatrixInverse(m)) return *inverse;
  g::Matrix4 identity{};
  for (int i = 0; i < 4; ++i)
    identity.m[i][i] = 1.0f;
  return identity;
}

void CopyRegisterWords(vdk::GuestPtr<ConstantRegister> destination, uint32_t source) {
  for (uint32_t i = 0; i < 4; ++i) {
    // Copying as integers keeps each float's exact bit pattern, NaNs included.
    vdk::guest::At<be_u32>(destination.address() + 4 * i) = vdk::guest::At<be_u32>(source + 4 * i);
  }
}

uint32_t BuildInstanceConstants(vdk::GuestPtr<InstanceConstantBlock> block, uint32_t /*a2*/,
                                uint32_t /*a3*/, uint32_t a4, uint32_t a5, uint32_t a6,
                                uint32_t /*a7*/, uint32_t a8, uint32_t a9, uint32_t a10,
                                uint32_t a11, uint32_t a12, uint32_t /*a13*/, uint32_t a14) {
  vdk::guest::Enter<"BuildInstanceConstants">();
  using MatrixPtr = vdk::GuestPtr<ConstantMatrix>;
  // With the block at 0x1000 the base is 0x1600, and BlockOfBase subtracts the same 0x600 again.
  const uint32_t base = block.address() + kInstanceConstantBase;
  // The && chain fixes the order, and a step returning 0 would skip the rest and leave the block
  // partly filled. The lighting step names a8, a9 and a10 projection, view and world. It takes the
  // material (a12) before the lights (a11), the reverse of their order here.
  return BuildInstanceLighting(base, vdk::GuestPtr<ConstantRegister>(a5),
                               vdk::GuestPtr<ConstantRegister>(a6), MatrixPtr(a8), MatrixPtr(a9),
                               MatrixPtr(a10), vdk::GuestPtr<render::geometry::Material>(a12),
                               vdk::GuestPtr<render::context::InstanceLightList>(a11)) != 0 &&
                 BuildBonePaletteStep(base, vdk::GuestPtr<PoseBone>(a14)) != 0 &&
                 BuildInstanceObjectVectors(base, MatrixPtr(a10)) != 0 &&
                 StoreRelativeTransform(base, MatrixPtr(a9), MatrixPtr(a10)) != 0 &&
                 BuildInstanceExtraConstants(base, vdk::GuestPtr<vdk::be_f32>(a4)) != 0
             ? 1
             : 0;
}

uint32_t BuildBonePaletteStep(uint32_t base, vdk::GuestPtr<PoseBone> pose) {
  vdk::guest::Enter<"BuildBonePaletteStep">();
  // The count passed is in registers, not bones: 96 is three planes of 32 bones, which fills the
  // palette's 1536 bytes.
  ConvertBonePalette(
      pose, kPaletteRegisters,
      BlockOfBase(base).Field(&InstanceConstantBlock::bone_palette).As<ConstantRegister>());
  return 1;
}

uint32_t StoreRelativeTransform(uint32_t base, vdk::GuestPtr<ConstantMatrix> a,
                                vdk::GuestPtr<ConstantMatrix> b) {
  vdk::guest::Enter<"StoreRelativeTransform">();
  // With row vectors, this undoes b first and then applies a. The sequencer passes the view as a
  // and the world as b. If b has no inverse, the result is simply a.
  const g::Matrix4 r = g::MatrixMultiply(InverseOrIdentity(g::LoadMatrix(b)), g::LoadMatrix(a));
  const uint32_t out =
      BlockOfBase(base).Field(&InstanceConstantBlock::relative_transform).address();
  // The fourth column does not come from the product: rows 0 and 1 get the same image constant,
  // row 2 gets zero and row 3 gets one.
  const uint32_t fourth[4] = {vdk::guest::At<be_u32>(kRelativeTransformW.address()),
                              vdk::guest::At<be_u32>(kRelativeTransformW.address()),
                              vdk::guest::At<be_u32>(tavo::image::kZero.address()),
                              vdk::guest::At<be_u32>(tavo::image::kOne.address())};
  for (uint32_t row = 0; row < 4; ++row) {
    for (uint32_t column = 0; column < 3; ++column) {
      vdk::guest::At<vdk::be_f32>(out + 16 * row + 4 * column) = r.m[row][column];
    }
    vdk::guest::At<be_u32>(out + 16 * row + 12) = fourth[row];
  }
  return 1;
}

float ComputeLightFalloff(vdk::GuestPtr<render::context::Light> light,
                          vdk::GuestPtr<vdk::graphics::Vec3Record> from,
                          vdk::GuestPtr<vdk::graphics::Vec3Record> to,
                          vdk::GuestPtr<ConstantRegister> out) {
  vdk::guest::Enter<"ComputeLightFalloff">();
  const float zero = *tavo::image::kZero;
  const float one = *tavo::image::kOne;
  const float dx = to->x - from->x;
  const float dy = to->y - from->y;
  const float dz = to->z - from->z;
  // The vector is stored before any early return, so out is filled even when the light does not
  // reach. It points from the light to the object and is not normalised.
  out->x = dx;
  out->y = dy;
  out->z = dz;
  vdk::guest::At<be_u32>(out.Field(&ConstantRegister::w).address()) =
      vdk::guest::At<be_u32>(tavo::image::kZero.address());
  const float outer = light->outer_range;
  const float inner = light->inner_range;
  const float o = outer * outer;
  const float i = inner * inner;
  // Equal ranges would divide by zero, so the scale falls back to one.
  const float scale = o != i ? one / (o - i) : one;
  float s = dx * dx;
  // The sum of squares only grows, so once it reaches the outer square the remaining axes cannot
  // bring the point back in range. The negated test also turns a NaN distance into zero.
  if (!(s < o)) return zero;
  s = vdk::ppc::MultiplyAddSingle(dy, dy, s);
  if (!(s < o)) return zero;
  s = vdk::ppc::MultiplyAddSingle(dz, dz, s);
  if (s < i) return one;
  // The fade is linear in squared distance. With inner 2 and outer 4, the squares are 4 and 16 and
  // the scale is 1/12; an offset of (3, 1, 0) has square 10 and gives 6/12 = 0.5.
  if (s < o) return (o - s) * scale;
  return zero;
}

void CopyMaterialColor2(vdk::GuestPtr<ConstantRegister> destination,
                        vdk::GuestPtr<render::geometry::Material> material) {
  vdk::guest::Enter<"CopyMaterialColor2">();
  CopyRegisterWords(destination, material.Field(&render::geometry::Material::colour_b).address());
}

void CopyMaterialColor1(vdk::GuestPtr<ConstantRegister> destination,
                        vdk::GuestPtr<render::geometry::Material> material) {
  vdk::guest::Enter<"CopyMaterialColor1">();
  CopyRegisterWords(destination, material.Field(&render::geometry::Material::colour_a).address());
}

void CopyStageMotion(vdk::GuestPtr<ConstantRegister> destination,
                     vdk::GuestPtr<render::geometry::Material> material) {
  vdk::guest::Enter<"CopyStageMotion">();
  const uint32_t stages = material->stage_count;
  // A count outside the range is not clamped: nothing is written, and the registers keep what they
  // held.
  if (stages < 1 || stages > render::geometry::kMaterialStageCount) return;
  for (uint32_t k = 0; k < stages; ++k) {
    const auto stage =
        material.Field(&render::geometry::Material::stages).As<render::geometry::MaterialStage>() +
        k;
    const uint32_t reg = (destination + k).address();
    // Only x and y are set. With two stages, registers 0 and 1 receive offsets, while their z and
    // w and registers 2 and 3 stay as they were.
    vdk::guest::At<be_u32>(reg) =
        vdk::guest::At<be_u32>(stage.Field(&render::geometry::MaterialStage::u_offset).address());
    vdk::guest::At<be_u32>(reg + 4) =
        vdk::guest::At<be_u32>(stage.Field(&render::geometry::MaterialStage::v_offset).address());
  }
}

uint32_t BuildInstanceObjectVectors(uint32_t base, vdk::GuestPtr<ConstantMatrix> matrix) {
  vdk::guest::Enter<"BuildInstanceObjectVectors">();
  const g::Matrix4 m = g::LoadMatrix(matrix);
  // This is row 1 of the matrix, its second axis, treated as a point, so the inverse's translation
  // applies to it. With unrotated axes and a translation of (5, 0, 0), the point (0, 1, 0) becomes
  // (-5, 1, 0).
  const g::Vec3 point{m.m[1][0], m.m[1][1], m.m[1][2]};
  const g::Vec3 local = g::Vec3TransformCoord(point, InverseOrIdentity(m));
  const auto out = BlockOfBase(base).Field(&InstanceConstantBlock::object_point);
  out->x = local.x;
  out->y = local.y;
  out->z = local.z;
  vdk::guest::At<be_u32>(out.Field(&ConstantRegister::w).address()) =
      vdk::guest::At<be_u32>(tavo::image::kOne.address());
  return 1;
}

uint32_t BuildInstanceExtraConstants(uint32_t base, vdk::GuestPtr<vdk::be_f32> scalars) {
  vdk::guest::Enter<"BuildInstanceExtraConstants">();
  const auto vectors =
      BlockOfBase(base).Field(&InstanceConstantBlock::further_vectors).As<ConstantRegister>();
  const uint32_t zero = vdk::guest::At<be_u32>(tavo::image::kZero.address());
  for (uint32_t k = 0; k < kFurtherVectors; ++k) {
    // Each scalar is spread over x, y and z with w zero, so 2.5 becomes (2.5, 2.5, 2.5, 0). The
    // caller must supply five consecutive scalars.
    const uint32_t s = vdk::guest::At<be_u32>((scalars + k).address());
    const uint32_t reg = (vectors + k).address();
    vdk::guest::At<be_u32>(reg) = s;
    vdk::guest::At<be_u32>(reg + 4) = s;
    vdk::guest::At<be_u32>(reg + 8) = s;
    vdk::guest::At<be_u32>(reg + 12) = zero;
  }
  return 1;
}

}  // namespace tavo::resource::mesh
