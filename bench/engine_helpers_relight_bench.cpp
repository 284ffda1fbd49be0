// RefillMeshLights against the same algorithm on native-endian host data in one run: a mesh node
// of three levels of detail with n vertices each, its vertex light set already built; per level
// the renderer's lighting call, the intensities set to the default, the work buffer packed into
// the level's colours (scaled, truncated, limited to 16 bits), the renderer's refresh call; then
// the save of the original lights. The renderer's calls, the transform pushes and the save are
// empty functions on both sides (through the function table on the guest side, through function
// pointers on the native side). Checked to give the same colours before timing.
// Counters: ns per vertex of each side and their ratio (guest / native).
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/function_table.h>

#include "engine/helpers/helpers_api.h"
#include "guest_pair_bench.h"

namespace {

using tavo::bench::GuestBenchEnvironment;
using tavo::bench::TimePair;

constexpr uint32_t kLevels = 3;
constexpr uint32_t kRefillMeshLights = 0x827CEB10;
constexpr uint32_t kWorkBuffer = 0x82BA1E58;
constexpr uint32_t kNode = 0x82600000;
constexpr uint32_t kPayload = 0x82600100;
constexpr uint32_t kMesh = 0x82600110;
constexpr uint32_t kTable = 0x82600120;
constexpr uint32_t kValues = 0x82600140;
constexpr uint32_t kMeshLevels = 0x82600200;  // 0x100 apart
constexpr uint32_t kSet = 0x82601000;
constexpr uint32_t kLevelRecords = 0x82601010;
constexpr uint32_t kArrays = 0x82610000;
constexpr float kPackScale = 256.0f;

// The empty calls of both sides.
uint32_t PushNode(uint32_t) { return 1; }
uint32_t Pop() { return 1; }
void Lighting(uint32_t, uint32_t, uint32_t) {}
void Refresh(uint32_t) {}
uint32_t Save(uint32_t, int8_t) { return 1; }

template <auto Fn>
void Install(uint8_t* base, uint32_t address) {
  vdk::runtime::WriteFunctionTable(base, address, vdk::guest::HostFunction<Fn>(),
                                   vdk::guest::TypedHostFunction<Fn>());
}

// The native side: a level's colours and intensities, the work buffer, the calls as pointers.
struct NativeLevel {
  std::vector<int16_t> colours;
  std::vector<float> intensities;
};
struct NativeMesh {
  std::vector<NativeLevel> levels;
  std::vector<float> work;
  void (*lighting)(uint32_t, uint32_t, uint32_t) = Lighting;
  void (*refresh)(uint32_t) = Refresh;
  uint32_t (*push)(uint32_t) = PushNode;
  uint32_t (*pop)() = Pop;
  uint32_t (*save)(uint32_t, int8_t) = Save;
};

void NativeRefill(NativeMesh& mesh, float start, float scale) {
  const bool pushed = mesh.push(kNode) != 0;
  for (uint32_t d = 0; d < mesh.levels.size(); ++d) {
    NativeLevel& level = mesh.levels[d];
    mesh.lighting(kMeshLevels + 0x100 * d, kWorkBuffer, 0);
    const size_t n = level.intensities.size();
    for (size_t i = 0; i < n; ++i)
      level.intensities[i] = start;
    for (size_t i = 0; i < 4 * n; ++i) {
      // Truncated, saturated and limited to 16 bits (a NaN gives -32768), clamped in float.
      float v = mesh.work[i] * scale;
      v = std::isnan(v) ? -32768.0f : v;
      v = v < -32768.0f ? -32768.0f : v;
      v = v > 32767.0f ? 32767.0f : v;
      level.colours[i] = static_cast<int16_t>(static_cast<int32_t>(v));
    }
    mesh.refresh(kMeshLevels + 0x100 * d);
  }
  mesh.save(kPayload, 0);
  if (pushed) mesh.pop();
}

void BM_RefillMeshLightsGuestVsNative(benchmark::State& state) {
  const auto n = static_cast<uint32_t>(state.range(0));
  GuestBenchEnvironment env;
  uint8_t* const base = env.base();
  Install<&PushNode>(base, 0x822F74B0);
  Install<&Pop>(base, 0x822F6888);
  Install<&Lighting>(base, 0x821ED2C8);
  Install<&Refresh>(base, 0x821EFB50);
  Install<&Save>(base, 0x82232948);
  vdk::guest::At<vdk::be_f32>(0x820056A8) = 0.5f;
  vdk::guest::At<vdk::be_f32>(0x820260D0) = kPackScale;

  // A mesh node (kind 0x20) whose payload has its set of three levels built.
  vdk::guest::At<vdk::be_u32>(kNode) = 0x20;
  vdk::guest::At<vdk::be_u32>(kNode + 4) = kPayload;
  vdk::guest::At<vdk::be_u32>(kPayload) = kMesh;
  vdk::guest::At<vdk::be_u32>(kPayload + 4) = kSet;
  vdk::guest::At<vdk::be_u32>(kMesh) = kTable;
  vdk::guest::At<vdk::be_u16>(kTable + 4) = kLevels;
  vdk::guest::At<vdk::be_u32>(kTable + 12) = kValues;
  vdk::guest::At<vdk::be_u16>(kSet) = kLevels;
  vdk::guest::At<vdk::be_u32>(kSet + 4) = kLevelRecords;
  for (uint32_t d = 0; d < kLevels; ++d) {
    vdk::guest::At<vdk::be_u32>(kValues + 4 * d) = kMeshLevels + 0x100 * d;
    vdk::guest::At<vdk::be_u16>(kMeshLevels + 0x100 * d + 0x24) = static_cast<uint16_t>(n);
    const uint32_t level = kLevelRecords + 12 * d;
    vdk::guest::At<vdk::be_u16>(level) = static_cast<uint16_t>(n);
    vdk::guest::At<vdk::be_u32>(level + 4) = kArrays + 0x20000 * d;
    vdk::guest::At<vdk::be_u32>(level + 8) = kArrays + 0x20000 * d + 0x10000;
  }
  NativeMesh native;
  native.levels.resize(kLevels);
  native.work.resize(4 * n);
  for (NativeLevel& level : native.levels) {
    level.colours.assign(4 * n, 0);
    level.intensities.assign(n, 0);
  }
  for (uint32_t i = 0; i < 4 * n; ++i) {
    const float v = static_cast<float>(static_cast<int32_t>(i % 517) - 200) * 0.37f;
    native.work[i] = v;
    vdk::guest::At<vdk::be_f32>(kWorkBuffer + 4 * i) = v;
  }

  auto guest = [] { vdk::guest::Call<void(uint32_t, uint32_t)>(kRefillMeshLights, kNode, 0); };
  auto host = [&native] { NativeRefill(native, 0.5f, kPackScale); };
  guest();
  host();
  for (uint32_t d = 0; d < kLevels; ++d) {
    for (uint32_t i = 0; i < 4 * n; ++i) {
      const auto g = static_cast<int16_t>(
          vdk::guest::At<vdk::be_u16>(kArrays + 0x20000 * d + 2 * i).get());
      if (g != native.levels[d].colours[i]) {
        state.SkipWithError("the guest and native colours differ");
        return;
      }
    }
  }
  TimePair(state, static_cast<double>(kLevels * n), host, guest, "native_ns", "guest_ns");
}
BENCHMARK(BM_RefillMeshLightsGuestVsNative)->Arg(1000)->Arg(5000);

}  // namespace
