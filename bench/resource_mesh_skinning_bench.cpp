// Processor skinning of a 5,000-vertex mesh with four influences per vertex (every weight
// positive, their sum one, so each vertex takes four bone transforms) through ApplyCpuSkinning,
// against the same algorithm on native-endian host vertices and matrices with the same rounding,
// checked to give the same positions bit for bit before timing.
// Counters: ns per vertex of each side and their ratio (guest / native).
#if __has_include("resource/mesh/skinning/skinning_api.h")
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/graphics/helper_math.h>

#include "guest_pair_bench.h"
#include "resource/mesh/mesh_api.h"

namespace {

namespace mesh = tavo::resource::mesh;
namespace g = vdk::graphics;
using tavo::bench::GuestBenchEnvironment;
using tavo::bench::Put;
using tavo::bench::PutF;
using tavo::bench::TimePair;
using vdk::ppc::MultiplyAddSingle;

constexpr uint32_t kVertices = 5000;
// Everything the guest side uses lies in this 1 MB arena. The palette takes 32 * 64 = 0x800 bytes
// of its 0x1000, the vertices 360000 bytes from 0x2000, and the 60000 bytes of output positions
// end at 0x689A0, so a much larger vertex count needs a larger commit.
constexpr uint32_t kArena = 0x82400000;
constexpr uint32_t kMesh = kArena;
constexpr uint32_t kPalette = kArena + 0x1000;
constexpr uint32_t kCopy = kArena + 0x2000;
constexpr uint32_t kPositions = kCopy + 72 * kVertices + 0x100;

// The field offsets matter as well as the size: the weights at 32 and the bones at 48 are the
// offsets used when the guest copy and its streams are written.
struct HostVertex {
  float position[3];
  float normal[3];
  float tex[2];
  float weights[4];
  uint16_t bones[4];
  float spare[4];
};
static_assert(sizeof(HostVertex) == 72);

// Compares floats by representation, so 0.0 and -0.0 count as different, which a plain == would
// hide.
uint32_t Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

struct SkinData {
  std::vector<HostVertex> vertices;
  g::Matrix4 palette[32];
  std::vector<g::Vec3> host_out;

  SkinData() {
    // A fixed seed gives the same vertices and matrices on each run with the same library.
    std::mt19937 rng(48);
    std::uniform_real_distribution<float> value(-2.0f, 2.0f);
    std::uniform_int_distribution<int> bone(0, 31);
    for (auto& m : palette) {
      for (auto& row : m.m)
        for (float& f : row)
          f = value(rng);
      // With a last column of 0, 0, 0, 1 the transformed w is 1, so the random matrices cannot
      // bring in a division by a value near zero.
      m.m[0][3] = m.m[1][3] = m.m[2][3] = 0.0f;
      m.m[3][3] = 1.0f;
    }
    vertices.resize(kVertices);
    host_out.resize(kVertices);
    for (HostVertex& v : vertices) {
      std::memset(&v, 0, sizeof v);
      for (float& f : v.position)
        f = value(rng) * 10.0f;
      // The first weight varies between about 0.3 and 0.5, and the fourth takes what is left: a =
      // 0.4 leaves 0.1, a = 0.35 leaves 0.15.
      const float a = 0.4f + 0.05f * value(rng), b = 0.3f, c = 0.2f;
      v.weights[0] = a;
      v.weights[1] = b;
      v.weights[2] = c;
      v.weights[3] = 1.0f - a - b - c;
      for (uint16_t& i : v.bones)
        i = static_cast<uint16_t>(bone(rng));
    }
    // The guest side: the same vertices and palette, big-endian, and the mesh's streams.
    for (uint32_t i = 0; i < kVertices; ++i) {
      const uint32_t at = kCopy + 72 * i;
      const HostVertex& v = vertices[i];
      for (int k = 0; k < 3; ++k)
        PutF(at + 4 * k, v.position[k]);
      for (int k = 0; k < 4; ++k) {
        PutF(at + 32 + 4 * k, v.weights[k]);
        vdk::guest::At<vdk::be_u16>(at + 48 + 2 * k) = v.bones[k];
      }
    }
    for (uint32_t b = 0; b < 32; ++b)
      g::StoreMatrix(g::MatrixPtr(kPalette + 64 * b), palette[b]);
    // Clears the mesh header before its fields are set, so those not written below read as zero.
    std::memset(vdk::guest::Base() + kMesh, 0, 180);
    Put(kMesh + 32, mesh::kDescribedMesh | mesh::kDescribedSkinCpu);
    Put(kMesh + 36, 0x1 | mesh::kStateSkinCpu);
    Put(kMesh + 48, kVertices);
    Put(kMesh + 84, kCopy);
    Put(kMesh + 88, kPositions);
    Put(kMesh + 92, 72);
    // Address and stride pairs: positions, weights and bones inside the 72-byte vertices, then the
    // tightly packed output of 12 bytes per position.
    const uint32_t streams[8] = {kCopy, 72, kCopy + 32, 72, kCopy + 48, 72, kPositions, 12};
    for (uint32_t k = 0; k < 8; ++k)
      Put(kMesh + 100 + 4 * k, streams[k]);
  }

  // The same blend on host data.
  void Host() {
    for (uint32_t i = 0; i < kVertices; ++i) {
      const HostVertex& v = vertices[i];
      const g::Vec3 p{v.position[0], v.position[1], v.position[2]};
      g::Vec3 out{0.0f, 0.0f, 0.0f};
      // The share of the vertex not yet given to a bone. Weights of 0.4, 0.3, 0.2 and 0.1 take it
      // from 1 to 0.6, 0.3, 0.1 and about 0.
      float remaining = 1.0f;
      bool finished = false;
      for (int k = 0; k < 4; ++k) {
        const float w = v.weights[k];
        // Written as a negated test so that a NaN weight ends the loop too, as a zero or negative
        // one does.
        if (!(w > 0.0f)) break;
        if (!(remaining > 0.0f)) {
          finished = true;
          break;
        }
        const uint32_t j = v.bones[k];
        // Leaves before the weight is subtracted, so the share of a bone outside the palette stays
        // in the remainder and goes to the untransformed position.
        if (j >= 32) break;
        remaining = remaining - w;
        const g::Vec3 t = g::Vec3TransformCoord(p, palette[j]);
        // Uses the PowerPC helper for its rounding: a separate multiply and add could differ in
        // the last bit and fail the exact comparison.
        out.x = MultiplyAddSingle(t.x, w, out.x);
        out.y = MultiplyAddSingle(t.y, w, out.y);
        out.z = MultiplyAddSingle(t.z, w, out.z);
      }
      // Whatever share is left, even a tiny rounding residue, is blended with the original
      // position. Dropping this step could change the low bits of a vertex whose weights nominally
      // add up to one.
      if (!finished && remaining > 0.0f) {
        out.x = MultiplyAddSingle(p.x, remaining, out.x);
        out.y = MultiplyAddSingle(p.y, remaining, out.y);
        out.z = MultiplyAddSingle(p.z, remaining, out.z);
      }
      host_out[i] = out;
    }
  }
  bool Same() const {
    for (uint32_t i = 0; i < kVertices; ++i) {
      const uint32_t at = kPositions + 12 * i;
      if (Bits(vdk::guest::At<vdk::be_f32>(at)) != Bits(host_out[i].x) ||
          Bits(vdk::guest::At<vdk::be_f32>(at + 4)) != Bits(host_out[i].y) ||
          Bits(vdk::guest::At<vdk::be_f32>(at + 8)) != Bits(host_out[i].z))
        return false;
    }
    return true;
  }
};

void BM_CpuSkinningGuestVsNative(benchmark::State& state) {
  GuestBenchEnvironment env;
  vdk::memory::GuestMemory::Active()->Commit(kArena, 0x00100000);
  // Sets the image's constant cells before the first guest pass, for code that loads 0 and 1 from
  // memory.
  PutF(tavo::image::kZero.address(), 0.0f);
  PutF(tavo::image::kOne.address(), 1.0f);
  // Built after the environment and the commit, because its constructor writes into guest memory.
  SkinData d;
  TimePair(
      state, kVertices,
      [&] {
        d.Host();
        benchmark::ClobberMemory();
      },
      [&] {
        mesh::ApplyCpuSkinning(vdk::GuestPtr<mesh::SkinnedMesh>(kMesh),
                               vdk::GuestPtr<mesh::BoneMatrices>(kPalette));
        benchmark::ClobberMemory();
      },
      "native_ns", "guest_ns");
  // Compares what the last pass of each side left behind. The native pass only reads its inputs,
  // so repeating it gives the same output.
  if (!d.Same()) state.SkipWithError("the native baseline computed something else");
}
BENCHMARK(BM_CpuSkinningGuestVsNative);

}  // namespace
#endif
