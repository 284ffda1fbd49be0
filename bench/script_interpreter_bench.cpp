// The script interpreter against native baselines, each ratio measured in one run:
// - a frame of 10,000 assignment statements of mixed integer and float operators on object
//   variables, run as a compiled script (big-endian nodes through the image's node-handler and
//   function tables), against the same algorithm on native-endian host records
//   (script_same_algorithm.h: the same records, tables, dispatch, chain of loads to a variable and
//   guards) and against a plain C++ interpreter of the same expression trees (host nodes, the
//   variables in a host array) with the same number rules, the three timed alternately:
//   "ratio" is the script's time over the same algorithm's, "plain_ratio" over the plain one's;
// - the dispatch of one call node through the image's tables against a direct call of the same
//   operator.
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "guest_pair_bench.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_internal.h"
#include "script_same_algorithm.h"
#include "script/interpreter/interpreter_variable_records.h"

namespace {

namespace interp = tavo::script::interpreter;
using vdk::guest::At;

// Node types as the planted node-handler table serves them.
enum : uint8_t { kInteger = 1, kCall = 3, kEnd = 8, kFloat = 10, kVariable = 11 };
// Function indexes: the arithmetic operator's and the assignment's.
enum : uint32_t { kAdd = 0, kSub = 1, kMul = 2, kDiv = 3, kRem = 5, kAssign = 12 };

constexpr uint32_t kStatements = 10'000;
constexpr uint32_t kVariables = 8;

// Guest layout (inside the image region the environment commits).
constexpr uint32_t kNodeHandlers = 0x82839838;
constexpr uint32_t kFunctions = 0x8283B460;
constexpr uint32_t kVariableTypes = 0x8283C280;
constexpr uint32_t kNodes = 0x82900000;
constexpr uint32_t kResult = 0x82A00000;
constexpr uint32_t kOwner = 0x82A01000;   // +4 the game object
constexpr uint32_t kObject = 0x82A01100;  // +12 the script slot
constexpr uint32_t kSlot = 0x82A01200;    // +0 the holder
constexpr uint32_t kHolder = 0x82A01300;  // +12 the variable block
constexpr uint32_t kBlock = 0x82A01400;
constexpr uint32_t kModelCell = 0x82A01500;
constexpr uint32_t kModel = 0x82A01600;
constexpr uint32_t kDescriptors = 0x82A01700;
constexpr uint32_t kStorage = 0x82A01800;

void Word(uint32_t address, uint32_t value) {
  At<vdk::be_u32>(address) = value;
}

// ---- The script, as host nodes (the native interpreter's) and as guest nodes.

struct HostNode {
  uint32_t payload;
  uint8_t depth;
  uint8_t type;
};

class ScriptBuilder {
 public:
  void Int(int32_t v, uint8_t d) { nodes_.push_back({static_cast<uint32_t>(v), d, kInteger}); }
  void Flt(float f, uint8_t d) { nodes_.push_back({std::bit_cast<uint32_t>(f), d, kFloat}); }
  void Var(uint32_t n, uint8_t d) { nodes_.push_back({n, d, kVariable}); }
  void Call(uint32_t index, uint8_t d) { nodes_.push_back({index, d, kCall}); }
  void End() { nodes_.push_back({0, 0, kEnd}); }
  const std::vector<HostNode>& nodes() const { return nodes_; }

 private:
  std::vector<HostNode> nodes_;
};

// Statement i: variable (i mod 8) = one of four expressions of the other variables.
std::vector<HostNode> BuildScript() {
  ScriptBuilder s;
  for (uint32_t i = 0; i < kStatements; ++i) {
    const uint32_t a = (i + 1) % kVariables;
    const uint32_t b = (i + 3) % kVariables;
    s.Call(kAssign, 0);
    s.Var(i % kVariables, 1);
    switch (i % 4) {
      case 0:  // (a + 3) x 2
        s.Call(kMul, 1);
        s.Call(kAdd, 2);
        s.Var(a, 3);
        s.Int(3, 3);
        s.Int(2, 2);
        break;
      case 1:  // (a - b) / 3
        s.Call(kDiv, 1);
        s.Call(kSub, 2);
        s.Var(a, 3);
        s.Var(b, 3);
        s.Int(3, 2);
        break;
      case 2:  // 0.5 x a + 5, a float made an integer by the store
        s.Call(kAdd, 1);
        s.Call(kMul, 2);
        s.Flt(0.5f, 3);
        s.Var(a, 3);
        s.Int(5, 2);
        break;
      default:  // (a rem 7) - 2 x b
        s.Call(kSub, 1);
        s.Call(kRem, 2);
        s.Var(a, 3);
        s.Int(7, 3);
        s.Call(kMul, 2);
        s.Int(2, 3);
        s.Var(b, 3);
        break;
    }
  }
  s.End();
  return s.nodes();
}

// ---- The native interpreter: the same number rules on host nodes and host variables.

struct HostValue {
  uint32_t word;
  bool is_float;
};

class NativeInterpreter {
 public:
  explicit NativeInterpreter(const std::vector<HostNode>& nodes) : nodes_(nodes) {}

  void RunFrame(int32_t* vars) {
    vars_ = vars;
    size_t i = 0;
    HostValue value{};
    while (nodes_[i].type != kEnd)
      i = Evaluate(i, value);
  }

 private:
  static float AsFloat(HostValue v) {
    return v.is_float ? std::bit_cast<float>(v.word)
                      : static_cast<float>(static_cast<int32_t>(v.word));
  }

  size_t SkipSubtree(size_t i) const {
    const uint8_t depth = nodes_[i].depth;
    ++i;
    while (nodes_[i].depth > depth && nodes_[i].type != kEnd)
      ++i;
    return i;
  }

  size_t Evaluate(size_t i, HostValue& out) {
    const HostNode& node = nodes_[i];
    switch (node.type) {
      case kInteger:
        out = {node.payload, false};
        return i + 1;
      case kFloat:
        out = {node.payload, true};
        return i + 1;
      case kVariable:
        out = {static_cast<uint32_t>(vars_[node.payload]), false};
        return i + 1;
      default:
        break;
    }
    if (node.payload == kAssign) {
      const uint32_t variable = nodes_[i + 1].payload;
      HostValue v{};
      const size_t next = Evaluate(i + 2, v);
      vars_[variable] = static_cast<int32_t>(ToInteger(v));
      return next;
    }
    return Arithmetic(node.payload, i + 1, out);
  }

  // The store's conversion of a float: truncated inside the bounds, else saturated.
  static uint32_t ToInteger(HostValue v) {
    if (!v.is_float) return v.word;
    const float f = std::bit_cast<float>(v.word);
    if (f < 2147483648.0f && f > -2147483648.0f) {
      return static_cast<uint32_t>(vdk::ppc::ConvertToInt32TowardZero(f));
    }
    return f > 0.0f ? 0x7FFFFFFFu : 0x80000001u;
  }

  size_t Arithmetic(uint32_t k, size_t first, HostValue& r) {
    size_t second = Evaluate(first, r);
    if ((k == kMul || k == kDiv) && (std::bit_cast<uint32_t>(AsFloat(r)) & 0x7FFFFFFF) == 0) {
      return SkipSubtree(second);
    }
    HostValue b{};
    const size_t next = Evaluate(second, b);
    const bool floats = r.is_float || b.is_float;
    if (floats) {
      if (!r.is_float) r.word = std::bit_cast<uint32_t>(AsFloat(r));
      if (!b.is_float) b.word = std::bit_cast<uint32_t>(AsFloat(b));
    }
    const uint32_t wa = r.word;
    const uint32_t wb = b.word;
    if (k == kRem) {
      const int32_t a = static_cast<int32_t>(wa);
      const int32_t d = static_cast<int32_t>(wb);
      const int32_t q = (d == 0 || (a == INT32_MIN && d == -1)) ? 0 : a / d;
      r = {wa - static_cast<uint32_t>(q) * wb, false};
      return next;
    }
    if (floats) {
      const float a = std::bit_cast<float>(wa);
      const float f = std::bit_cast<float>(wb);
      float x = 0;
      switch (k) {
        case kAdd:
          x = a + f;
          break;
        case kSub:
          x = a - f;
          break;
        case kMul:
          x = a * f;
          break;
        default:
          if (!(std::fabs(f) > 1.0e-6f)) {
            r = {0, false};
            return next;
          }
          x = a / f;
          break;
      }
      r = {std::bit_cast<uint32_t>(x), true};
      return next;
    }
    uint32_t x = 0;
    switch (k) {
      case kAdd:
        x = wa + wb;
        break;
      case kSub:
        x = wa - wb;
        break;
      case kMul:
        x = wa * wb;
        break;
      default: {
        const int32_t a = static_cast<int32_t>(wa);
        const int32_t d = static_cast<int32_t>(wb);
        x = (d == 0 || (a == INT32_MIN && d == -1)) ? 0 : static_cast<uint32_t>(a / d);
        break;
      }
    }
    r = {x, false};
    return next;
  }

  const std::vector<HostNode>& nodes_;
  int32_t* vars_ = nullptr;
};

// ---- The guest side: tables, the owner's variables and the script in guest memory.

void PlantInterpreter() {
  const std::pair<uint8_t, uint32_t> handlers[] = {{kInteger, 0x82264870},
                                                   {kFloat, 0x82264918},
                                                   {kCall, 0x82264BF8},
                                                   {kVariable, 0x82265670},
                                                   {kEnd, 0x82264A28}};
  for (const auto& [type, handler] : handlers)
    Word(kNodeHandlers + 4 * type, handler);
  for (const uint32_t k : {kAdd, kSub, kMul, kDiv, kRem})
    Word(kFunctions + 8 * k, 0x82266838);
  Word(kFunctions + 8 * kAssign, 0x82266F80);
  Word(kVariableTypes + 12 * 5 + 4, 0x82268198);  // type 5: a signed word
  Word(kVariableTypes + 12 * 5 + 8, 0x82268678);
  At<vdk::be_f32>(0x82015160) = 1.0e-6f;  // divisor threshold
  At<vdk::be_f32>(0x82005388) = 1.0f;
  At<vdk::be_f32>(0x82005390) = 0.0f;
  At<vdk::be_f32>(0x82015158) = -2147483648.0f;  // the integer conversion's bounds
  At<vdk::be_f32>(0x8201515C) = 2147483648.0f;
  At<vdk::be_u8>(0x82C7F303) = 0x20;  // no deferred status
  At<vdk::be_u8>(0x82C7F302) = 0;
  At<vdk::be_u8>(0x82B3CB28) = 0;  // rules, not the sequence
  Word(kOwner + 4, kObject);
  Word(kObject + 12, kSlot);
  Word(kSlot, kHolder);
  Word(kHolder + 12, kBlock);
  Word(kBlock, kModelCell);
  Word(kBlock + 8, kStorage);
  Word(kModelCell, kModel);
  Word(kModel + 4, kDescriptors);
  Word(kModel + 8, 4 * kVariables);
  At<vdk::be_u8>(kModel + 12) = kVariables;
  for (uint32_t n = 0; n < kVariables; ++n) {
    Word(kDescriptors + 16 * n, 4 * n);
    Word(kDescriptors + 16 * n + 4, 5);
  }
}

void PlantScript(const std::vector<HostNode>& nodes) {
  for (size_t i = 0; i < nodes.size(); ++i) {
    const uint32_t at = kNodes + 8 * static_cast<uint32_t>(i);
    Word(at, nodes[i].payload);
    At<vdk::be_u16>(at + 4) = 0;
    At<vdk::be_u8>(at + 6) = nodes[i].depth;
    At<vdk::be_u8>(at + 7) = nodes[i].type;
  }
  interp::RegisterNodeArray(kNodes, static_cast<uint32_t>(nodes.size()));
}

void SetVariables(int32_t* host) {
  for (uint32_t n = 0; n < kVariables; ++n) {
    host[n] = static_cast<int32_t>(n * 7 + 1);
    Word(kStorage + 4 * n, static_cast<uint32_t>(host[n]));
  }
}

bool SameVariables(const int32_t* host) {
  for (uint32_t n = 0; n < kVariables; ++n) {
    if (At<vdk::be_u32>(kStorage + 4 * n) != static_cast<uint32_t>(host[n])) return false;
  }
  return true;
}

// ---- The same algorithm on native-endian host records: the guest side's layout and tables.

namespace same = tavo::bench::same_algorithm;

class SameAlgorithmScript {
 public:
  explicit SameAlgorithmScript(const std::vector<HostNode>& nodes) {
    for (const HostNode& n : nodes)
      nodes_.push_back({n.payload, 0, n.depth, n.type});
    in_.SetNodes(nodes_.data(), nodes_.size());
    using In = same::Interpreter;
    in_.node_handlers[kInteger] = &In::IntegerNode;
    in_.node_handlers[kFloat] = &In::FloatNode;
    in_.node_handlers[kCall] = &In::CallFunctionNode;
    in_.node_handlers[kVariable] = &In::VariableNode;
    in_.node_handlers[kEnd] = &In::EndNode;
    for (const uint32_t k : {kAdd, kSub, kMul, kDiv, kRem})
      in_.functions[k].handler = &In::Arithmetic;
    in_.functions[kAssign].handler = &In::Assignment;
    in_.variable_types[5] = {4, &In::ReadInt32, &In::WriteInt32};  // a signed word
    for (uint32_t n = 0; n < kVariables; ++n)
      descriptors_[n] = {4 * n, 5, {0, 0}};
    model_ = {0, descriptors_, 4 * kVariables, static_cast<uint8_t>(kVariables)};
    model_cell_ = &model_;
    block_ = {&model_cell_, storage_};
    holder_.variables = &block_;
    slot_.holder = &holder_;
    object_.slot = &slot_;
    owner_.object = &object_;
  }

  void RunFrame() { in_.RunStatementList(&owner_, nodes_.data(), &result_); }
  void SetVariables(const int32_t* vars) { std::memcpy(storage_, vars, sizeof(storage_)); }
  bool Same(const int32_t* vars) const {
    return std::memcmp(storage_, vars, sizeof(storage_)) == 0;
  }

 private:
  std::vector<same::Node> nodes_;
  same::Interpreter in_;
  same::Descriptor descriptors_[kVariables];
  same::Model model_{};
  const same::Model* model_cell_ = nullptr;
  uint8_t storage_[4 * kVariables] = {};
  same::Block block_{};
  same::Holder holder_{};
  same::Slot slot_{};
  same::Object object_{};
  same::Owner owner_{};
  same::Value result_{};
};

void BM_ScriptFrameOfMixedOperators(benchmark::State& state) {
  tavo::bench::GuestBenchEnvironment env;
  const std::vector<HostNode> nodes = BuildScript();
  PlantInterpreter();
  PlantScript(nodes);
  NativeInterpreter native(nodes);
  SameAlgorithmScript same_algorithm(nodes);
  int32_t vars[kVariables];
  SetVariables(vars);
  same_algorithm.SetVariables(vars);
  native.RunFrame(vars);
  same_algorithm.RunFrame();
  interp::RunStatementList(kOwner, kNodes, kResult);
  if (!SameVariables(vars) || !same_algorithm.Same(vars)) {
    state.SkipWithError("the compiled script and the native interpreters disagree");
    return;
  }
  // The three alternately, each once per iteration.
  using Clock = std::chrono::steady_clock;
  Clock::duration plain{}, same_time{}, script{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    native.RunFrame(vars);
    const auto t1 = Clock::now();
    same_algorithm.RunFrame();
    const auto t2 = Clock::now();
    interp::RunStatementList(kOwner, kNodes, kResult);
    const auto t3 = Clock::now();
    plain += t1 - t0;
    same_time += t2 - t1;
    script += t3 - t2;
  }
  if (!SameVariables(vars) || !same_algorithm.Same(vars)) {
    state.SkipWithError("the runs drifted apart");
  }
  const double statements = static_cast<double>(state.iterations()) * kStatements;
  const auto per_statement = [&](Clock::duration d) {
    return std::chrono::duration<double, std::nano>(d).count() / statements;
  };
  state.counters["native_ns_per_statement"] = per_statement(plain);
  state.counters["same_algorithm_ns_per_statement"] = per_statement(same_time);
  state.counters["script_ns_per_statement"] = per_statement(script);
  state.counters["ratio"] = per_statement(script) / per_statement(same_time);
  state.counters["plain_ratio"] = per_statement(script) / per_statement(plain);
  state.counters["nodes"] = static_cast<double>(nodes.size());
  interp::ClearNodeArrays();
}
BENCHMARK(BM_ScriptFrameOfMixedOperators)->Unit(benchmark::kMicrosecond);

// One call node of the arithmetic operator on two integer constants: evaluated through the
// node-handler table and the function table, against the operator called directly.
void BM_ScriptCallNodeDispatch(benchmark::State& state) {
  tavo::bench::GuestBenchEnvironment env;
  PlantInterpreter();
  ScriptBuilder s;
  s.Call(kAdd, 0);
  s.Int(40, 1);
  s.Int(2, 1);
  s.End();
  PlantScript(s.nodes());
  constexpr int kCalls = 1000;
  tavo::bench::TimePair(
      state, kCalls,
      [] {
        for (int i = 0; i < kCalls; ++i) {
          benchmark::DoNotOptimize(interp::ArithmeticOperator(kOwner, kNodes + 8, kResult));
        }
      },
      [] {
        for (int i = 0; i < kCalls; ++i) {
          benchmark::DoNotOptimize(interp::EvaluateScriptNode(kOwner, kNodes, kResult));
        }
      },
      "direct_ns", "dispatched_ns");
  if (At<vdk::be_u32>(kResult) != 42u) state.SkipWithError("wrong sum");
  interp::ClearNodeArrays();
}
BENCHMARK(BM_ScriptCallNodeDispatch);

}  // namespace
