// The two replays of a view's 100 draw records against the same algorithm on native-endian host
// records in the same run (both checked to make the same calls first). Each record holds six
// render-state pairs; its drawable answers its flags (three in four drawn, half of them in each
// group) and is prepared with the option pair, and the record callback counts. Both sides set
// the states on the same graphics device (recording nothing), so the ratio measures the walk, the
// snapshot of the tracked states and the calls.
// Counters: ns per record and replay of each side and their ratio (guest / native).
#include <array>
#include <cstdint>

#include <benchmark/benchmark.h>

#include <vdk/guest/guest.h>
#include <vdkruntime/graphics/device.h>

#include "guest_pair_bench.h"
#include "render/parameters/parameters_api.h"

namespace {

namespace g = vdk::graphics;
namespace rp = tavo::render::parameters;
using tavo::bench::CreateNullDevice;
using tavo::bench::Get;
using tavo::bench::GuestBenchEnvironment;
using tavo::bench::Put;
using tavo::bench::TableOverrides;
using tavo::bench::TimePair;

constexpr uint32_t kRecords = 100;
constexpr uint32_t kScratch = 0x38000000;
constexpr uint32_t kParams = kScratch, kOut = kScratch + 0x200;
constexpr uint32_t kCallbacks = kScratch + 0x400;
constexpr uint32_t kMethodTable = kScratch + 0x500;
constexpr uint32_t kObjects = kScratch + 0x1000;  // 16 bytes apart
constexpr uint32_t kMatrix = kScratch + 0x2000, kCentre = kScratch + 0x2100;
constexpr uint32_t kDeviceCell = 0x829A45D0;  // the render-state device
constexpr uint32_t kFlagsCode = 0x82100100, kPrepareCode = 0x82100108, kDrawCode = 0x8210010C;
constexpr std::array<uint32_t, 6> kRecordStates = {40, 48, 96, 108, 128, 0};
constexpr std::array<uint32_t, 15> kTracked = {40,  48,  96,  108, 128, 120, 116, 132,
                                               136, 140, 124, 60,  72,  76,  56};

uint32_t g_prepared = 0, g_drawn = 0;

uint32_t FlagsOf(uint32_t n) {
  return n % 4 == 3 ? 4u : 5u;
}

uint32_t GuestFlags(uint32_t self) {
  vdk::guest::Enter<"BenchDrawableFlags">();
  return Get(self + 4);
}
void GuestPrepare(uint32_t, uint32_t, uint32_t) {
  vdk::guest::Enter<"BenchPrepareDrawable">();
  g_prepared = g_prepared + 1;
}
uint32_t GuestDraw(uint32_t, uint32_t) {
  vdk::guest::Enter<"BenchDrawRecord">();
  g_drawn = g_drawn + 1;
  return 1;
}

// ---- The host side: the same records and rules in host order.

struct HostPair {
  uint32_t id, value;
};
struct HostDrawable;
struct HostDrawableTable {
  uint32_t (*flags)(const HostDrawable&);
  void (*prepare)(const HostDrawable&, const HostPair& option, uint32_t one);
};
struct HostDrawable {
  const HostDrawableTable* table;
  uint32_t flags;
};
struct HostRecord {
  uint32_t stamp;
  std::array<HostPair, 6> states;
  uint8_t replay_group;
  const HostDrawable* drawable;
};
struct HostReplay {
  std::array<HostRecord, kRecords> records{};
  std::array<HostPair, 15> tracked{};
  uint32_t stamp = 1, split_count = 0, split_frames = 0, guard = 0, device = 0;
  bool in_use = true;
  uint32_t (*draw)(const HostRecord&, uint32_t) = nullptr;

  void Capture(HostPair& p) const {
    if (p.id != 0) p.value = g::GetRenderState(device, p.id);
  }
  void Apply(const HostPair& p) const {
    if (p.id != 0) g::SetRenderState(device, p.id, p.value);
  }
  void Replay(uint32_t selector) {
    if (!in_use) return;
    if ((guard & 1) == 0) {
      guard |= 1;
      for (uint32_t k = 0; k < 15; ++k) tracked[k] = {kTracked[k], 0};
    }
    for (HostPair& p : tracked) Capture(p);
    HostPair option{0x10007, 0};
    for (const HostRecord& r : records) {
      if (r.stamp != stamp) break;
      if ((r.drawable->table->flags(*r.drawable) & 1) == 0) continue;
      for (const HostPair& p : r.states) Apply(p);
      option.value = 0;
      r.drawable->table->prepare(*r.drawable, option, 1);
      if ((r.replay_group != 0) == (selector != 0)) draw(r, 1);
    }
    if (split_count != 0) split_frames = split_frames + 1;
  }
};

uint32_t g_host_prepared = 0, g_host_drawn = 0;
uint32_t HostFlags(const HostDrawable& d) {
  return d.flags;
}
void HostPrepare(const HostDrawable&, const HostPair&, uint32_t) {
  g_host_prepared = g_host_prepared + 1;
}
uint32_t HostDraw(const HostRecord&, uint32_t) {
  g_host_drawn = g_host_drawn + 1;
  return 1;
}
const HostDrawableTable kHostTable{&HostFlags, &HostPrepare};

void BM_ReplayDrawRecordsGuestVsNative(benchmark::State& state) {
  GuestBenchEnvironment env(64);
  vdk::memory::GuestMemory::Active()->Commit(kScratch, 0x10000);
  TableOverrides overrides;
  overrides.Install(kFlagsCode, vdk::guest::HostFunction<&GuestFlags>(),
                    vdk::guest::TypedHostFunction<&GuestFlags>());
  overrides.Install(kPrepareCode, vdk::guest::HostFunction<&GuestPrepare>(),
                    vdk::guest::TypedHostFunction<&GuestPrepare>());
  overrides.Install(kDrawCode, vdk::guest::HostFunction<&GuestDraw>(),
                    vdk::guest::TypedHostFunction<&GuestDraw>());
  const uint32_t device = CreateNullDevice(kParams, kOut);
  if (device == 0) {
    state.SkipWithError("no device");
    return;
  }
  // Released when the run ends: the benchmark runs this body several times.
  struct DeviceRelease {
    uint32_t device;
    ~DeviceRelease() {
      while (g::DeviceLog(device) != nullptr && g::ReleaseDevice(device)) {
      }
    }
  } release{device};
  Put(kDeviceCell, device);
  rp::kDrawRecordGlobals->device = device;
  for (uint32_t k = 0; k < 6; ++k) rp::kDrawRecordStateIds->id[k] = kRecordStates[k];
  Put(kMethodTable + 8, kFlagsCode);
  Put(kMethodTable + 24, kPrepareCode);
  Put(kCallbacks, kDrawCode);
  for (uint32_t i = 0; i < 16; ++i) vdk::guest::At<vdk::be_f32>(kMatrix + 4 * i) = i % 5 == 0 ? 1.0f : 0.0f;
  for (uint32_t i = 0; i < 3; ++i) vdk::guest::At<vdk::be_f32>(kCentre + 4 * i) = 0.0f;

  // One period of 100 records on both sides, in a pool of this run's heap.
  rp::kDrawRecordGlobals->pool = 0;
  const uint32_t pool = rp::DrawRecordPool();
  if (pool == 0) {
    state.SkipWithError("no pool");
    return;
  }
  rp::BeginDrawRecordFrame();
  HostReplay host;
  host.device = device;
  host.draw = &HostDraw;
  host.stamp = rp::kDrawRecordGlobals->frame_stamp;
  std::array<HostDrawable, kRecords> drawables{};
  for (uint32_t n = 0; n < kRecords; ++n) {
    const uint32_t object = kObjects + 16 * n;
    Put(object, kMethodTable);
    Put(object + 4, FlagsOf(n));
    const uint8_t group = (n / 2) % 2;
    const uint32_t record = rp::AllocateDrawRecord(sizeof(rp::DrawRecord), pool, kRecords);
    rp::FillDrawRecord(record, object, 0, 0, group, kMatrix, kCentre, 1.0f);
    drawables[n] = {&kHostTable, FlagsOf(n)};
    HostRecord& h = host.records[n];
    h.stamp = host.stamp;
    h.replay_group = group;
    h.drawable = &drawables[n];
    for (uint32_t k = 0; k < 6; ++k) {
      h.states[k] = {kRecordStates[k], 0};
      host.Capture(h.states[k]);
    }
  }
  host.split_count = rp::kDrawRecordGlobals->split_flagged_record_count;

  const auto guest_view = [&] {
    rp::ReplayDrawRecords(pool, kRecords, kCallbacks, 0);
    rp::ReplayDrawRecords(pool, kRecords, kCallbacks, 1);
  };
  const auto host_view = [&] {
    host.Replay(0);
    host.Replay(1);
  };
  guest_view();
  host_view();
  if (g_prepared != g_host_prepared || g_drawn != g_host_drawn || g_drawn == 0) {
    state.SkipWithError("the native baseline made other calls");
    return;
  }
  TimePair(
      state, 2.0 * kRecords,
      [&] {
        host_view();
        benchmark::ClobberMemory();
      },
      [&] {
        guest_view();
        benchmark::ClobberMemory();
      },
      "native_ns", "guest_ns");
}
BENCHMARK(BM_ReplayDrawRecordsGuestVsNative);

}  // namespace
