// The node transform procedure's orient and rotate operations, each a call from assembled
// argument nodes on an object node below a scene root, against the same maths on host floats
// (compose the node's global transform, turn it, derive its local transform again). After
// timing, the node's local transform on each side is compared, entry by entry within 1/1000 (the
// host maths sums and takes its roots in another order, so the last bits may differ); each run
// starts from the identity local transform on both sides, so the difference does not grow.

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include <benchmark/benchmark.h>

#include <vdk/guest/guest.h>
#include <vdk/ppc/memory.h>

#include "guest_pair_bench.h"
#include "script/interpreter/interpreter_api.h"
#include "script/typed_values/typed_values_api.h"

namespace {

constexpr uint32_t kProcedureTable = 0x828398E8;
constexpr uint32_t kNodeHandlerTable = 0x82839838;
constexpr uint32_t kTransformWord = 0x8280A000;
constexpr uint32_t kArea = 0x82960000;
constexpr uint32_t kRoot = kArea, kNode = kArea + 0x100, kObject = kArea + 0x200;
constexpr uint32_t kRootGlobal = kArea + 0x300, kRootLocal = kArea + 0x400;
constexpr uint32_t kGlobal = kArea + 0x500, kLocal = kArea + 0x600, kStackBottom = kArea + 0x700;
constexpr uint32_t kOrientNodes = kArea + 0x800, kRotateNodes = kArea + 0x900;
constexpr uint32_t kDirection = kArea + 0xA00;
// Node types of the planted node-handler table: float and vector constants, the list end.
constexpr uint8_t kFloatNode = 10, kVectorNode = 15, kEndNode = 8, kCallNode = 4;

uint8_t* g_base = nullptr;
void Store32(uint32_t a, uint32_t v) { vdk::mem::Store32(g_base, a, v); }
void StoreFloat(uint32_t a, float f) { Store32(a, std::bit_cast<uint32_t>(f)); }
void Identity(uint32_t t) {
  Store32(t, 1);
  for (int i = 0; i < 16; ++i) StoreFloat(t + 4 + 4 * i, i % 5 == 0 ? 1.0f : 0.0f);
  for (int i = 0; i < 4; ++i) StoreFloat(t + 68 + 4 * i, 1.0f);
}
void Node(uint32_t at, uint32_t payload, uint8_t depth, uint8_t type) {
  Store32(at, payload);
  Store32(at + 4, (uint32_t{depth} << 8) | type);
}

void PlantScene() {
  // Another benchmark may have left words here: every field the procedure reads starts at 0.
  for (uint32_t a = kArea; a < kDirection + 16; a += 4) Store32(a, 0);
  StoreFloat(0x82005388, 1.0f);
  StoreFloat(0x82005390, 0.0f);
  StoreFloat(0x8200FC00, 0.017453292f);
  StoreFloat(0x82005DA0, 0.01f);
  Store32(kNodeHandlerTable + 4 * kFloatNode, 0x82264918);
  Store32(kNodeHandlerTable + 4 * kVectorNode, 0x82264930);
  Store32(kNodeHandlerTable + 4 * kEndNode, 0x82264A28);
  for (uint32_t index : {172u, 176u, 178u}) Store32(kProcedureTable + 8 * index, kTransformWord);
  vdk::guest::BindImageSlots(g_base);
  Identity(kStackBottom);
  Store32(0x82CA76A0, kStackBottom);
  Identity(kRootGlobal);
  Identity(kRootLocal);
  Store32(kRoot + 32, kRootLocal);
  Store32(kRoot + 36, kRootGlobal);
  Identity(kGlobal);
  Identity(kLocal);
  Store32(kNode, 2);
  Store32(kNode + 4, kObject);
  Store32(kNode + 28, kRoot);
  Store32(kNode + 32, kLocal);
  Store32(kNode + 36, kGlobal);
  StoreFloat(kDirection, 0.0f);
  StoreFloat(kDirection + 4, 0.6f);
  StoreFloat(kDirection + 8, -0.8f);
  Node(kOrientNodes, 176, 0, kCallNode);
  Node(kOrientNodes + 8, kDirection, 1, kVectorNode);
  Node(kOrientNodes + 16, 0, 0, kEndNode);
  Node(kRotateNodes, 178, 0, kCallNode);
  Node(kRotateNodes + 8, std::bit_cast<uint32_t>(5.0f), 1, kFloatNode);
  Node(kRotateNodes + 16, 0, 0, kEndNode);
  tavo::script::interpreter::RegisterNodeArray(kOrientNodes, 3);
  tavo::script::interpreter::RegisterNodeArray(kRotateNodes, 3);
}

// The same maths on host floats: 4x4 row-vector transforms.
struct M4 {
  float m[16];
};
M4 Multiply(const M4& a, const M4& b) {  // a then b
  M4 r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += a.m[4 * i + k] * b.m[4 * k + j];
      r.m[4 * i + j] = s;
    }
  return r;
}
M4 RigidInverse(const M4& a) {
  M4 r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r.m[4 * i + j] = a.m[4 * j + i];
  for (int j = 0; j < 3; ++j)
    r.m[12 + j] = -(a.m[12] * r.m[j] + a.m[13] * r.m[4 + j] + a.m[14] * r.m[8 + j]);
  r.m[15] = 1;
  return r;
}
struct HostNode {
  M4 parent, local, global;
};
void SetRows(M4& t, const float (&rows)[3][3]) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) t.m[4 * i + j] = rows[i][j];
}
void Normalise(float (&v)[3]) {
  const float s = 1.0f / std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  for (float& c : v) c *= s;
}
void Cross(float (&out)[3], const float (&a)[3], const float (&b)[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}
void HostOrient(HostNode& n, const float (&p)[3]) {
  n.global = Multiply(n.local, n.parent);
  float rows[3][3];
  float y[3] = {-p[0], -p[1], -p[2]};
  Normalise(y);
  const float ref[3] = {n.global.m[8], n.global.m[9], n.global.m[10]};
  float x[3], z[3];
  Cross(x, y, ref);
  if (x[0] * x[0] + x[1] * x[1] + x[2] * x[2] <= 1e-4f) {
    const float ref0[3] = {n.global.m[0], n.global.m[1], n.global.m[2]};
    Cross(x, y, ref0);
  }
  Normalise(x);
  Cross(z, x, y);
  Normalise(z);
  for (int j = 0; j < 3; ++j) rows[0][j] = x[j], rows[1][j] = y[j], rows[2][j] = z[j];
  SetRows(n.global, rows);
  n.local = Multiply(n.global, RigidInverse(n.parent));
}
void HostRotate(HostNode& n, float degrees) {
  n.global = Multiply(n.local, n.parent);
  const float angle = degrees * 0.017453292f;
  const float c = static_cast<float>(std::cos(static_cast<double>(angle)));
  const float s = static_cast<float>(std::sin(static_cast<double>(angle)));
  const float turn[3][3] = {{1, 0, 0}, {0, c, s}, {0, -s, c}};
  float rows[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      rows[i][j] = turn[i][0] * n.global.m[j] + turn[i][1] * n.global.m[4 + j] +
                   turn[i][2] * n.global.m[8 + j];
  SetRows(n.global, rows);
  n.local = Multiply(n.global, RigidInverse(n.parent));
}

// range(0): 0 orient and rotate, 1 orient alone, 2 rotate alone.
void BM_NodeTransformOrientAndRotate(benchmark::State& state) {
  tavo::bench::GuestBenchEnvironment env;
  g_base = env.base();
  PlantScene();
  HostNode host{};
  for (int i = 0; i < 4; ++i) host.parent.m[5 * i] = host.local.m[5 * i] = 1.0f;
  const M4 identity = host.local;
  const float direction[3] = {0.0f, 0.6f, -0.8f};
  const bool orient = state.range(0) != 2, rotate = state.range(0) != 1;
  constexpr int kCalls = 64;
  tavo::bench::TimeComparedPair(
      state, (orient && rotate ? 2.0 : 1.0) * kCalls,
      [&] {
        for (int i = 0; i < kCalls; ++i) {
          if (orient) HostOrient(host, direction);
          if (rotate) HostRotate(host, 5.0f);
        }
        benchmark::DoNotOptimize(host);
      },
      [&] {
        for (int i = 0; i < kCalls; ++i) {
          if (orient)
            benchmark::DoNotOptimize(
                tavo::script::typed_values::ProcTransformNode(kNode, kOrientNodes + 8));
          if (rotate)
            benchmark::DoNotOptimize(
                tavo::script::typed_values::ProcTransformNode(kNode, kRotateNodes + 8));
        }
      },
      [&] {
        for (int i = 0; i < 16; ++i) {
          uint32_t bits = vdk::mem::Load32(g_base, kLocal + 4 + 4 * i);
          float guest;
          std::memcpy(&guest, &bits, 4);
          if (!(std::fabs(guest - host.local.m[i]) <= 1e-3f)) return false;
        }
        return true;
      },
      "host_ns_per_operation", "guest_ns_per_operation",
      [&] { host.local = identity; },
      [] {
        Identity(kLocal);
        Identity(kGlobal);
      });
}
BENCHMARK(BM_NodeTransformOrientAndRotate)->Arg(0)->Arg(1)->Arg(2);

}  // namespace
