// The view control built-ins against baselines in the same run.
// - 1,000 state-variable writes (the float write rule, reached through its entry as the motion
//   steps and the follow controllers call it) over every float id and some outside the range,
//   both scopes and the three operations and one past them, against the same rule on
//   native-endian host records; both sides start each run from the same blocks with no snapshot
//   taken, and their blocks are compared bit for bit before timing.
// - A condition through the interpreter's condition-call path (the node handler table, the
//   condition call node, the image's condition table) against a direct call of the same handler:
//   the contact condition of index 28 on an object with a contact record.
#if __has_include("script/view_control/view_control_api.h")
#include <cstdint>

#include <benchmark/benchmark.h>

#include <vdk/guest/guest.h>

#include "guest_pair_bench.h"
#include "script/interpreter/interpreter_api.h"
#include "script/view_control/view_control_api.h"
#include "view_control_host_state.h"

namespace {

namespace interp = tavo::script::interpreter;
namespace vc = tavo::script::view_control;
using tavo::bench::AsFloat;
using tavo::bench::AsWord;
using tavo::bench::HostSetStateFloat;
using tavo::bench::HostState;
using vdk::guest::At;
using tavo::bench::Put;
using tavo::bench::PutF;
using tavo::bench::Get;

// ---- The state-variable writes

constexpr uint32_t kStateRecord = 0x82A10000;
constexpr uint32_t kBlocks = 0x82A10400;  // four blocks of 124 bytes, 128 apart
constexpr uint32_t kBlockStride = 128;
constexpr uint32_t kBlockWords = tavo::bench::kHostBlockWords;
constexpr uint32_t kFlags74 = kStateRecord + 0x74;
constexpr int kWrites = 1000;

struct Write {
  uint32_t id, scope, op;
  float value;
};
// Ids 570 to 594 (573 to 590 written), scopes 0 to 2, operations -1 to 2.
Write WriteNumber(int i) {
  return {570 + static_cast<uint32_t>(i * 7) % 25, static_cast<uint32_t>(i % 3),
          static_cast<uint32_t>(i / 3 % 4) - 1u, 0.25f * static_cast<float>(i % 17) - 1.5f};
}

uint32_t StartWord(uint32_t block, uint32_t w) {
  return AsWord(static_cast<float>(block * 40 + w) * 0.5f - 3.0f);
}
void PlantGuestState() {
  for (uint32_t b = 0; b < 4; ++b) {
    Put(kStateRecord + 4 * b, kBlocks + kBlockStride * b);
    for (uint32_t w = 0; w < kBlockWords; ++w)
      Put(kBlocks + kBlockStride * b + 4 * w, StartWord(b, w));
  }
  At<vdk::be_u8>(kFlags74) = 0;
}
void PlantHostState(HostState& s) {
  for (uint32_t b = 0; b < 4; ++b)
    for (uint32_t w = 0; w < kBlockWords; ++w)
      s.blocks[b][w] = StartWord(b, w);
  s.flags_74 = 0;
}
void GuestWrites() {
  PlantGuestState();
  for (int i = 0; i < kWrites; ++i) {
    const Write w = WriteNumber(i);
    vc::kSetStateFloatProperty(kStateRecord, w.id, w.scope, w.op, w.value);
  }
}
void HostWrites(HostState& s) {
  PlantHostState(s);
  for (int i = 0; i < kWrites; ++i) {
    const Write w = WriteNumber(i);
    HostSetStateFloat(s, w.id, w.scope, w.op, w.value);
  }
  benchmark::DoNotOptimize(s);
}
bool SameBlocks(const HostState& s) {
  for (uint32_t b = 0; b < 4; ++b)
    for (uint32_t w = 0; w < kBlockWords; ++w)
      if (Get(kBlocks + kBlockStride * b + 4 * w) != s.blocks[b][w]) return false;
  return (At<vdk::be_u8>(kFlags74) & 1) == (s.flags_74 & 1);
}

void BM_StateFloatWrites(benchmark::State& state) {
  tavo::bench::GuestBenchEnvironment env;
  PutF(0x82005390, 0.0f);  // the image's zero
  static HostState host;
  GuestWrites();
  HostWrites(host);
  if (!SameBlocks(host)) {
    state.SkipWithError("the guest and host blocks differ");
    return;
  }
  tavo::bench::TimePair(
      state, kWrites, [] { HostWrites(host); }, [] { GuestWrites(); }, "host_ns", "guest_ns");
}
BENCHMARK(BM_StateFloatWrites);

// ---- The condition call

constexpr uint32_t kNodeHandlers = 0x82839838;
constexpr uint32_t kConditions = 0x8283C4D8;
constexpr uint32_t kConditionCallHandler = 0x82264B98;
constexpr uint8_t kConditionNode = 5;
constexpr uint8_t kEndNode = 8;
constexpr uint32_t kEndHandler = 0x82264A28;
constexpr uint32_t kIndex = 28;  // contact of kind 2
// Where the bench's function table reaches the handler (an address no function serves).
constexpr uint32_t kHandlerAt = 0x82809100;
constexpr uint32_t kNodes = 0x82A20000;
constexpr uint32_t kResult = 0x82A20100;
constexpr uint32_t kTruth = 0x82A20110;
constexpr uint32_t kOwner = 0x82A20200;  // node, object, cell, motion record, contact record
constexpr uint32_t kObject = 0x82A20300;
constexpr uint32_t kCell = 0x82A20340;
constexpr uint32_t kMotion = 0x82A20400;
constexpr uint32_t kContact = 0x82A20800;
constexpr int kCalls = 1000;

void PlantConditionCall() {
  Put(kNodeHandlers + 4 * kConditionNode, kConditionCallHandler);
  Put(kNodeHandlers + 4 * kEndNode, kEndHandler);
  Put(kConditions + 8 * kIndex, kHandlerAt);
  Put(kNodes, kIndex);
  Put(kNodes + 4, kConditionNode);
  Put(kNodes + 8, 0);
  Put(kNodes + 12, kEndNode);
  interp::RegisterNodeArray(kNodes, 2);
  Put(0x82B3CB30, 0);  // no pending target
  Put(kOwner, 2);
  Put(kOwner + 4, kObject);
  Put(kObject + 8, kCell);
  Put(kCell, kMotion);
  Put(kMotion + 328, kContact);
  Put(kContact + 4, 0x4);  // contact of kind 2
}

void BM_ConditionThroughTheTable(benchmark::State& state) {
  tavo::bench::GuestBenchEnvironment env;
  tavo::bench::TableOverrides overrides;
  // As the image-load binding of the condition's slot writes it: the adapter and the typed face.
  overrides.Install(kHandlerAt, vdk::guest::HostFunction<&vc::CondContactFlags>(),
                    vdk::guest::TypedHostFunction<&vc::CondContactFlags>());
  PlantConditionCall();
  Put(kResult, 7);
  Put(kTruth, 7);
  interp::kEvaluateScriptNode(kOwner, kNodes, kResult);
  vc::CondContactFlags(kOwner, kNodes + 8, kTruth);
  if (Get(kResult) != 1 || Get(kTruth) != 1) {
    state.SkipWithError("the condition is not true on both paths");
    return;
  }
  tavo::bench::TimePair(
      state, kCalls,
      [] {
        for (int i = 0; i < kCalls; ++i)
          benchmark::DoNotOptimize(vc::CondContactFlags(kOwner, kNodes + 8, kTruth));
      },
      [] {
        for (int i = 0; i < kCalls; ++i)
          benchmark::DoNotOptimize(interp::kEvaluateScriptNode(kOwner, kNodes, kResult));
      },
      "direct_ns", "table_ns");
  interp::ClearNodeArrays();
}
BENCHMARK(BM_ConditionThroughTheTable);

}  // namespace
#endif
