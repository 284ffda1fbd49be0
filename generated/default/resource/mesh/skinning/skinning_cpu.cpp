// Processor skinning: each position blended through up to four bones of the expanded palette,
// the weight left over going to the untransformed position.
#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/graphics/helper_math.h>

#include "image_constants.h"
#include "resource/mesh/mesh_api.h"

namespace tavo::resource::mesh {

namespace {

namespace g = vdk::graphics;
using vdk::ppc::MultiplyAddSingle;

g::Vec3 LoadPosition(uint32_t address) {
  return {vdk::guest::At<vdk::be_f32>(address), vdk::guest::At<vdk::be_f32>(address + 4),
          vdk::guest::At<vdk::be_f32>(address + 8)};
}

// [start, start + (count - 1) stride + element) inside [block, block + block_bytes), in 64 bits.
bool StreamInside(uint64_t start, uint64_t stride, uint64_t element, uint64_t count, uint64_t block,
                  uint64_t block_bytes) {
  // An empty stream fits anywhere; leaving here also keeps count - 1 from wrapping.
  if (count == 0) return true;
  if (block == 0 || start < block) return false;
  // The last element needs only its own size, not a full stride. Three 8-byte elements from +48
  // with stride 72 end at 48 + 144 + 8 = 200, inside a block of 216 bytes.
  const uint64_t end = start + (count - 1) * stride + element;
  return end <= block + block_bytes && block + block_bytes <= (uint64_t{1} << 32);
}

}  // namespace

// Each stream advances by its own stride, so interleaved and separate arrays both work. No address
// is checked here; ApplyCpuSkinning checks the streams beforehand.
void SkinPositions(uint32_t dst, uint32_t dst_stride, uint32_t src, uint32_t src_stride,
                   uint32_t weights, uint32_t weight_stride, uint32_t bone_indices,
                   uint32_t bone_index_stride, vdk::GuestPtr<BoneMatrices> palette,
                   uint32_t count) {
  vdk::guest::Enter<"SkinPositions">();
  if (count == 0) return;
  const float zero = *tavo::image::kZero;
  const float one = *tavo::image::kOne;
  // The palette is read once: the output never lies in it.
  g::Matrix4 bones[kPaletteBones];
  for (uint32_t b = 0; b < kPaletteBones; ++b) {
    bones[b] = g::LoadMatrix(g::MatrixPtr(palette.Field(&BoneMatrices::bones).address() + 64 * b));
  }
  for (uint32_t v = 0; v < count; ++v) {
    const g::Vec3 position = LoadPosition(src);
    g::Vec3 out{zero, zero, zero};
    float remaining = one;
    bool finished = false;
    for (uint32_t k = 0; k < kSkinInfluences; ++k) {
      const float w = vdk::guest::At<vdk::be_f32>(weights + 4 * k);
      // Written as a negated test so that a NaN weight ends the list too.
      if (!(w > zero)) break;
      // Once the weights have used up the whole, later ones are ignored. The weight that crosses
      // the limit still counts in full: 0.5, 0.75, 0.25 applies the first two, 1.25 in total, with
      // no rescaling.
      if (!(remaining > zero)) {
        finished = true;
        break;
      }
      const uint32_t j = vdk::guest::At<vdk::be_u16>(bone_indices + 2 * k);
      // Leaves before the subtraction, so this weight's share joins the rest: weights 0.5 and 0.3
      // with the second index at 40 leave 0.5 for the unmoved position.
      if (j >= kPaletteBones) break;  // no bone of the palette: the rest stays unmoved
      remaining = remaining - w;
      const g::Vec3 p = g::Vec3TransformCoord(position, bones[j]);
      out.x = MultiplyAddSingle(p.x, w, out.x);
      out.y = MultiplyAddSingle(p.y, w, out.y);
      out.z = MultiplyAddSingle(p.z, w, out.z);
    }
    // A vertex whose first weight is 0 still has the full remainder and comes out as its source
    // position.
    if (!finished && remaining > zero) {
      out.x = MultiplyAddSingle(position.x, remaining, out.x);
      out.y = MultiplyAddSingle(position.y, remaining, out.y);
      out.z = MultiplyAddSingle(position.z, remaining, out.z);
    }
    vdk::guest::At<vdk::be_f32>(dst) = out.x;
    vdk::guest::At<vdk::be_f32>(dst + 4) = out.y;
    vdk::guest::At<vdk::be_f32>(dst + 8) = out.z;
    dst += dst_stride;
    src += src_stride;
    weights += weight_stride;
    bone_indices += bone_index_stride;
  }
}

bool SkinStreamsFitBlocks(vdk::GuestPtr<SkinnedMesh> mesh) {
  const VertexDataMesh& data = mesh->level3;
  const int32_t vertex_size = data.source_vertex_size;
  // The signed comparison also rejects a negative size, which the cast to 64 bits below would turn
  // into a huge block.
  if (vertex_size < static_cast<int32_t>(sizeof(SkinnedVertex))) return false;
  const uint64_t count = data.level1.vertex_count;
  const uint64_t copy = data.cpu_vertex_copy;
  const uint64_t copy_bytes = count * static_cast<uint64_t>(vertex_size);
  // The element sizes 12, 16 and 8 are the bytes SkinPositions reads per vertex. The output block
  // has exactly 12 bytes per vertex, so with two or more vertices a destination stride above 12 is
  // refused.
  return StreamInside(data.src_positions, data.src_stride, 12, count, copy, copy_bytes) &&
         StreamInside(data.weights, data.weight_stride, 16, count, copy, copy_bytes) &&
         StreamInside(data.bone_indices, data.bone_index_stride, 8, count, copy, copy_bytes) &&
         StreamInside(data.dst_positions, data.dst_stride, 12, count, data.cpu_positions,
                      12 * count);
}

// Every refusal returns silently and leaves the destination positions as they were.
void ApplyCpuSkinning(vdk::GuestPtr<SkinnedMesh> mesh, vdk::GuestPtr<BoneMatrices> palette) {
  vdk::guest::Enter<"ApplyCpuSkinning">();
  const VertexDataMesh& data = mesh->level3;
  if ((data.level1.described_flags & kDescribedSkinCpu) == 0) return;
  if ((data.level1.state_flags & kStateSkinCpu) == 0) return;
  if (!SkinStreamsFitBlocks(mesh)) return;
  SkinPositions(data.dst_positions, data.dst_stride, data.src_positions, data.src_stride,
                data.weights, data.weight_stride, data.bone_indices, data.bone_index_stride,
                palette, data.level1.vertex_count);
}

}  // namespace tavo::resource::mesh
