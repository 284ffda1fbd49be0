// The number function reached through the function table (as other code calls its entry, and as
// the interpreter's call node reaches it) against a direct C++ call of the same handler: the
// clamp of a float between two float constants, three argument nodes each call.

#include <bit>
#include <cstdint>

#include <benchmark/benchmark.h>

#include <vdk/guest/guest.h>

#include "guest_pair_bench.h"
#include "script/interpreter/interpreter_api.h"
#include "script/queries/queries_api.h"

namespace {

namespace interp = tavo::script::interpreter;
namespace queries = tavo::script::queries;
using vdk::guest::At;

// The interpreter picks a handler by node type, so these values index kNodeHandlers in steps of 4
// bytes: type 10 lands at 0x82839860. kClamp indexes kFunctions in steps of 8 bytes instead.
constexpr uint8_t kFloatNode = 10;
constexpr uint8_t kCallNode = 3;
constexpr uint8_t kEndNode = 8;
constexpr uint32_t kClamp = 35;

constexpr uint32_t kNodeHandlers = 0x82839838;
constexpr uint32_t kFunctions = 0x8283B460;
constexpr uint32_t kNodes = 0x82900000;
constexpr uint32_t kResult = 0x82A00000;
constexpr uint32_t kOwner = 0x82A01000;

// Writes the 8-byte node n in guest byte order: payload word, a zero halfword, then depth and type
// in the last two bytes. Arguments sit one level deeper than their call.
void Node(uint32_t n, uint32_t payload, uint8_t depth, uint8_t type) {
  const uint32_t at = kNodes + 8 * n;
  At<vdk::be_u32>(at) = payload;
  At<vdk::be_u16>(at + 4) = 0;
  At<vdk::be_u8>(at + 6) = depth;
  At<vdk::be_u8>(at + 7) = type;
}

// Must run inside a live guest environment and before either timed side. The nodes encode
// clamp(12.5, -4, 9): 12.5 is above the upper bound, so the answer is 9.
void PlantClampCall() {
  At<vdk::be_u32>(kNodeHandlers + 4 * kFloatNode) = 0x82264918;
  At<vdk::be_u32>(kNodeHandlers + 4 * kCallNode) = 0x82264BF8;
  At<vdk::be_u32>(kNodeHandlers + 4 * kEndNode) = 0x82264A28;
  At<vdk::be_u32>(kFunctions + 8 * kClamp) = queries::kFnNumberOperation.kAddress;
  At<vdk::be_u8>(0x82C7F303) = 0x20;  // no deferred status
  Node(0, kClamp, 0, kCallNode);
  Node(1, std::bit_cast<uint32_t>(12.5f), 1, kFloatNode);
  Node(2, std::bit_cast<uint32_t>(-4.0f), 1, kFloatNode);
  Node(3, std::bit_cast<uint32_t>(9.0f), 1, kFloatNode);
  Node(4, 0, 0, kEndNode);
  interp::RegisterNodeArray(kNodes, 5);
}

// Compares the bits of the float, so only an exact 9.0 passes, and the word at +12 must be 8 as
// well.
bool Clamped() {
  return At<vdk::be_u32>(kResult) == std::bit_cast<uint32_t>(9.0f) &&
         At<vdk::be_u32>(kResult + 12) == 8u;
}

constexpr int kCalls = 1000;

void BM_NumberOperationThroughTheTable(benchmark::State& state) {
  tavo::bench::GuestBenchEnvironment env;
  PlantClampCall();
  // Both sides start at kNodes + 8, the first argument, because the handler is entered past the
  // call node. They differ just in the way the handler is reached.
  tavo::bench::TimePair(
      state, kCalls,
      [] {
        for (int i = 0; i < kCalls; ++i)
          benchmark::DoNotOptimize(queries::NumberOperation(kOwner, kNodes + 8, kResult));
      },
      [] {
        for (int i = 0; i < kCalls; ++i)
          benchmark::DoNotOptimize(queries::kFnNumberOperation(kOwner, kNodes + 8, kResult));
      },
      "direct_ns", "table_ns");
  // Checked after the timing, so the comparison costs neither side anything.
  if (!Clamped()) state.SkipWithError("wrong clamp");
  // The registered array points into guest memory, so it is dropped while env still exists.
  interp::ClearNodeArrays();
}
BENCHMARK(BM_NumberOperationThroughTheTable);

void BM_NumberOperationThroughTheCallNode(benchmark::State& state) {
  tavo::bench::GuestBenchEnvironment env;
  PlantClampCall();
  tavo::bench::TimePair(
      state, kCalls,
      [] {
        for (int i = 0; i < kCalls; ++i)
          benchmark::DoNotOptimize(queries::NumberOperation(kOwner, kNodes + 8, kResult));
      },
      [] {
        // Starts at kNodes itself: the evaluator reads the call node, takes 35 from its payload
        // and finds the handler through kFunctions, work which the direct side skips.
        for (int i = 0; i < kCalls; ++i)
          benchmark::DoNotOptimize(interp::kEvaluateScriptNode(kOwner, kNodes, kResult));
      },
      "direct_ns", "call_node_ns");
  if (!Clamped()) state.SkipWithError("wrong clamp");
  interp::ClearNodeArrays();
}
BENCHMARK(BM_NumberOperationThroughTheCallNode);

}  // namespace
