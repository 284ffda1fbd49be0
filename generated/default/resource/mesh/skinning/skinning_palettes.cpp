// Bone palettes: packing a pose's bone matrices into three column planes, and expanding planes
// back into row-major matrices for the processor skinning.
#include <vdk/guest/guest.h>

#include "image_constants.h"
#include "resource/mesh/mesh_api.h"

namespace tavo::resource::mesh {

namespace {

using vdk::be_u32;

// Rows from planes plane_floats floats apart: row i = (X[i], Y[i], Z[i], w). The floats are moved
// as words.
void ExpandRows(uint32_t out, uint32_t rows, uint32_t x, uint32_t plane_floats) {
  const uint32_t zero = vdk::guest::At<be_u32>(tavo::image::kZero.address());
  const uint32_t one = vdk::guest::At<be_u32>(tavo::image::kOne.address());
  const uint32_t plane_bytes = plane_floats * 4;
  for (uint32_t i = 0; i < rows; ++i) {
    // With plane_floats 8, row 5 starts at out + 80 and takes its X from x + 20, its Y from x + 52
    // and its Z from x + 84.
    const uint32_t row = out + 16 * i;
    const uint32_t from = x + 4 * i;
    vdk::guest::At<be_u32>(row) = vdk::guest::At<be_u32>(from);
    vdk::guest::At<be_u32>(row + 4) = vdk::guest::At<be_u32>(from + plane_bytes);
    vdk::guest::At<be_u32>(row + 8) = vdk::guest::At<be_u32>(from + 2 * plane_bytes);
    // Only rows 3, 7, 11 and so on get one, so each four rows form a matrix whose last column is
    // 0, 0, 0, 1.
    vdk::guest::At<be_u32>(row + 12) = (i % 4 == 3) ? one : zero;
  }
}

}  // namespace

// Transposes three columns of the matrix into registers row_stride apart. The fourth column is
// dropped, and ExpandRows puts it back as a constant, so a matrix with another last column does
// not survive the round trip.
void StoreBoneColumns(vdk::GuestPtr<ConstantRegister> destination, uint32_t row_stride,
                      vdk::GuestPtr<ConstantMatrix> m) {
  vdk::guest::Enter<"StoreBoneColumns">();
  const uint32_t matrix = m.address();
  for (uint32_t column = 0; column < 3; ++column) {
    const uint32_t reg = (destination + column * row_stride).address();
    for (uint32_t row = 0; row < 4; ++row) {
      vdk::guest::At<be_u32>(reg + 4 * row) =
          vdk::guest::At<be_u32>(matrix + 16 * row + 4 * column);
    }
  }
}

// Bone i takes registers i, i + bones and i + 2 * bones: with 10 bones, bone 2 lands in 2, 12 and
// 22. The division rounds down, so a remainder adds no bone.
uint32_t ConvertBonePalette(vdk::GuestPtr<PoseBone> pose, uint32_t registers,
                            vdk::GuestPtr<ConstantRegister> destination) {
  vdk::guest::Enter<"ConvertBonePalette">();
  const uint32_t bones = registers / kPalettePlanes;
  for (uint32_t i = 0; i < bones; ++i) {
    StoreBoneColumns(destination + i, bones, (pose + i).Field(&PoseBone::matrix));
  }
  return 1;
}

// Passing rows as the plane size too means the planes must lie back to back, Y starting 4 * rows
// bytes after X.
void ExpandBonePalette(uint32_t out, uint32_t rows, uint32_t planes) {
  vdk::guest::Enter<"ExpandBonePalette">();
  ExpandRows(out, rows, planes, rows);
}

void ExpandPosePalette(vdk::GuestPtr<BoneMatrices> out,
                       vdk::GuestPtr<InstanceConstantBlock> block) {
  vdk::guest::Enter<"ExpandPosePalette">();
  ExpandBonePalette(out.address(), kPaletteRows,
                    block.Field(&InstanceConstantBlock::bone_palette).address());
}

// element is the address of the bone's first X float, not an index. Each plane holds four floats
// per bone, so with 10 bones Y lies 160 bytes after X; a wrong bones value mixes in other bones'
// floats.
void UnpackBoneMatrix(vdk::GuestPtr<ConstantMatrix> out, uint32_t bones, uint32_t element) {
  vdk::guest::Enter<"UnpackBoneMatrix">();
  ExpandRows(out.address(), 4, element, 4 * bones);
}

}  // namespace tavo::resource::mesh
