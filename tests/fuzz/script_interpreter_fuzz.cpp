// The script interpreter on any compiled script: the input's bytes after a seed are a node array
// (in a guest heap block, the heap in checking mode) that a script instance of up to four rules
// and a sequence runs for four frames, through the node-handler table of the tests' layout, the
// control-flow procedures and conditions, recording built-ins in every other table entry, and
// actions whose arguments are bound by signatures from the seed. Every run ends; the node array
// changes only in its span caches, the image's tables and every heap block stay intact, and the
// interpreter's nesting counters return to rest.
#include <algorithm>
#include <cstring>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdk/ppc/memory.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/heap/process_heap.h>

#include "../support/script_node_layout.h"
#include "fuzz_guest_world.h"
#include "fuzz_target.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_tables.h"
#include "script/view_control/view_control_api.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace interpreter = tavo::script::interpreter;
namespace vc = tavo::script::view_control;
namespace layout = tavo::test::script;

constexpr size_t kSeedBytes = 32;
constexpr uint32_t kMaxNodes = 4096;
constexpr uint32_t kFrames = 4;
constexpr uint32_t kRunWork = 50000;

// Code addresses of the built-ins the tables point to.
constexpr uint32_t kHandlers = 0x82808000;
enum Handler : uint32_t {
  kIf,
  kBlockA,
  kBlockB,
  kSkipBlock,
  kWhile,
  kEndWhile,
  kStatement,
  kFunction,
  kLogic,
  kCompare,
  kIsSet,
  kConstant,
  kCondition,
  kActionStart,
  kActionStep,
  kHandlerCount
};
constexpr uint32_t HandlerAddress(Handler h) {
  return kHandlers + 4 * h;
}

uint8_t* g_base = nullptr;
uint32_t Load32(uint32_t a) {
  return vdk::mem::Load32(g_base, a);
}
void Store32(uint32_t a, uint32_t v) {
  vdk::mem::Store32(g_base, a, v);
}
void Store8(uint32_t a, uint8_t v) {
  vdk::mem::Store8(g_base, a, v);
}

// Built-ins of the other tables: each evaluates its first argument (into a scratch value of its
// own for conditions) and passes over the rest. The procedure sets the value's low bits as its
// status, the condition its lowest bit as its truth.
constexpr uint32_t kScratchValue = 0x82941000;
uint32_t StatementProcedure(uint32_t owner, uint32_t first, uint32_t result) {
  interpreter::kEvaluateScriptNode(owner, first, result);
  interpreter::kSetProcedureStatus(Load32(result) & 0x1F);
  return interpreter::kSkipCallArguments(first);
}
uint32_t ValueFunction(uint32_t owner, uint32_t first, uint32_t result) {
  interpreter::kEvaluateScriptNode(owner, first, result);
  return interpreter::kSkipCallArguments(first);
}
uint32_t RecordingCondition(uint32_t owner, uint32_t first, uint32_t truth) {
  interpreter::kEvaluateScriptNode(owner, first, kScratchValue);
  Store32(truth, Load32(kScratchValue) & 1);
  return interpreter::kSkipCallArguments(first);
}
uint32_t ActionStart(uint32_t owner, uint32_t first, uint32_t, uint32_t) {
  return interpreter::kBindActionArguments(owner, first);
}
uint32_t g_step = 0;
uint32_t ActionStep(uint32_t, uint32_t) {
  g_step = g_step * 1103515245u + 12345u;
  return (g_step >> 16) & 0x0F;
}

struct HostHandler {
  Handler handler;
  vdk::GuestFunction host;
};

class InterpreterWorld {
 public:
  InterpreterWorld() {
    g_base = guest_.base();
    const HostHandler hosts[] = {
        {kIf, vdk::guest::HostFunction<&vc::ProcIf>()},
        {kBlockA, vdk::guest::HostFunction<&vc::ProcBlockUnlessFlagA>()},
        {kBlockB, vdk::guest::HostFunction<&vc::ProcBlockUnlessFlagB>()},
        {kSkipBlock, vdk::guest::HostFunction<&vc::ProcSkipBlock>()},
        {kWhile, vdk::guest::HostFunction<&vc::ProcWhile>()},
        {kEndWhile, vdk::guest::HostFunction<&vc::ProcEndWhile>()},
        {kStatement, vdk::guest::HostFunction<&StatementProcedure>()},
        {kFunction, vdk::guest::HostFunction<&ValueFunction>()},
        {kLogic, vdk::guest::HostFunction<&vc::CondLogic>()},
        {kCompare, vdk::guest::HostFunction<&vc::CondCompare>()},
        {kIsSet, vdk::guest::HostFunction<&vc::CondIsSet>()},
        {kConstant, vdk::guest::HostFunction<&vc::CondConstant>()},
        {kCondition, vdk::guest::HostFunction<&RecordingCondition>()},
        {kActionStart, vdk::guest::HostFunction<&ActionStart>()},
        {kActionStep, vdk::guest::HostFunction<&ActionStep>()},
    };
    for (const HostHandler& h : hosts) {
      vdk::runtime::WriteFunctionTable(g_base, HandlerAddress(h.handler), h.host);
    }
    PlantTables();
    // Runs that never end stop at this bound (the game's own is far larger): keeps inputs fast.
    interpreter::SetMaxRunWork(kRunWork);
  }
  InterpreterWorld(const InterpreterWorld&) = delete;
  InterpreterWorld& operator=(const InterpreterWorld&) = delete;

  void Run(const uint8_t* data, size_t size) {
    uint8_t seed[kSeedBytes] = {};
    if (size != 0) std::memcpy(seed, data, std::min(size, kSeedBytes));  // data may be null
    const uint32_t count = static_cast<uint32_t>(
        std::min<size_t>(size > kSeedBytes ? (size - kSeedBytes) / 8 : 0, kMaxNodes));
    if (count == 0) return;
    vdk::heap::GuestHeap& heap = *vdk::heap::ProcessHeap();

    // The node array, as the input has it.
    const uint32_t nodes = heap.AllocateZeroed(count, 8);
    FuzzCheck(nodes != 0, "the node array");
    std::vector<uint8_t> original(data + kSeedBytes, data + kSeedBytes + 8 * count);
    for (uint32_t i = 0; i < 8 * count; ++i)
      Store8(nodes + i, original[i]);
    interpreter::ClearNodeArrays();
    interpreter::RegisterNodeArray(nodes, count);

    // Sub-script references: sub-script nodes name one of four (the payload's low bits), each
    // with cells holding nodes of the array; vector constants name a vector when even.
    const uint32_t refs = heap.AllocateZeroed(1, 4 * 16 + 16);
    FuzzCheck(refs != 0, "the references");
    for (uint32_t r = 0; r < 4; ++r) {
      const uint32_t ref = refs + 16 * r;
      Store32(ref, ref + 8);
      Store32(ref + 4, ref + 12);
      Store32(ref + 8, nodes + 8 * (seed[8 + r] % count));
      Store32(ref + 12, 0);
    }
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t node = nodes + 8 * i;
      const uint8_t type = original[8 * i + 7];
      const uint32_t payload = Load32(node);
      if (type == layout::kTypeSubScript) Store32(node, refs + 16 * (payload & 3));
      if (type == layout::kTypeVectorConstant && (payload & 1) == 0) Store32(node, refs + 64);
      if (type == layout::kTypeSubScript || type == layout::kTypeVectorConstant) {
        for (uint32_t b = 0; b < 4; ++b)
          original[8 * i + b] = vdk::mem::Load8(g_base, node + b);
      }
    }

    // The instance: rules and the sequence start at nodes the seed picks.
    const uint32_t rule_count = seed[0] % 5;
    const uint32_t capacity = seed[1] % 6;
    const uint32_t state = heap.AllocateZeroed(1, 268);
    const uint32_t rules = heap.AllocateZeroed(4, 4);
    const uint32_t cell = heap.AllocateZeroed(1, 4);
    const uint32_t instance = heap.AllocateZeroed(1, 24);
    const uint32_t table = heap.AllocateZeroed(1, 8);
    const uint32_t entries = heap.AllocateZeroed(capacity == 0 ? 1 : capacity, 104);
    FuzzCheck(state && rules && cell && instance && table && entries, "the instance");
    for (uint32_t r = 0; r < 4; ++r)
      Store32(rules + 4 * r, nodes + 8 * (seed[2 + r] % count));
    Store32(state + 256, rules);
    Store32(state + 260, cell);
    Store8(state + 264, static_cast<uint8_t>(rule_count));
    Store32(cell, nodes + 8 * (seed[6] % count));
    Store32(instance + 4, (seed[7] & 1) != 0 ? Load32(cell) : 0);
    Store32(instance + 8, state);
    Store32(instance + 16, table);
    Store32(table, entries);
    Store8(table + 4, static_cast<uint8_t>(capacity));
    Store32(kHolder + 8, instance);
    Store8(kHolder + 16, 0);
    for (uint32_t a = 0; a < interpreter::kActionStartTable.count; ++a) {
      const char letters[] = "LXVAq";
      for (uint32_t k = 0; k < 12; ++k) {
        const uint8_t pick = seed[12 + (a + k) % 20];
        Store8(interpreter::kActionStartTable.EntryAddress(a) + 8 + k,
               k < static_cast<uint32_t>(pick % 10) ? static_cast<uint8_t>(letters[pick % 5]) : 0);
      }
    }
    ResetGlobals(seed);

    for (uint32_t frame = 0; frame < kFrames; ++frame) {
      Store8(0x828865F4, static_cast<uint8_t>(frame));  // the pass counter
      interpreter::kRunScriptInstance(kOwner, instance);
      FuzzCheck(vdk::mem::Load8(g_base, 0x82B3CB29) == 0, "no sub-script left running");
      const int32_t loops = static_cast<int32_t>(Load32(0x82B3CB6C));
      FuzzCheck(loops >= 0 && loops <= interpreter::kMaxLoopFrames, "the loop frames in bounds");
    }

    for (uint32_t i = 0; i < 8 * count; ++i) {
      if (i % 8 == 4 || i % 8 == 5) continue;  // the span cache
      FuzzCheck(vdk::mem::Load8(g_base, nodes + i) == original[i], "nodes unchanged but spans");
    }
    FuzzCheck(TablesIntact(), "the image's tables unchanged");
    interpreter::ClearNodeArrays();
    for (const uint32_t block : {nodes, refs, state, rules, cell, instance, table, entries}) {
      FuzzCheck(heap.Free(block), "a block intact");
    }
    FuzzCheck(heap.TakeReports().empty(), "no heap block written past its end");
    if (tavo::fuzz::WalkDue(runs_++, 256))
      tavo::fuzz::FuzzCheck(heap.Check().empty(), TAVO_FUZZ_HEAP_WALK "the heap is sound");
  }

 private:
  static constexpr uint32_t kOwner = 0x82950000;
  static constexpr uint32_t kObject = 0x82950100;
  static constexpr uint32_t kHolderCell = 0x82950200;
  static constexpr uint32_t kHolder = 0x82950300;

  tavo::fuzz::GuestFuzzWorld guest_;  // first: set up before and torn down after the rest

  void PlantTables() {
    Store32(0x82005390, 0);
    for (const layout::PayloadType& p : layout::kPayloadTypes) {
      Store32(interpreter::kNodeHandlerTable.EntryAddress(p.type), p.handler);
    }
    for (const layout::PlantedHandler& h : layout::kOtherHandlers) {
      // Field and variable reads reach other subsystems: left out, they are empty entries.
      if (h.type == layout::kTypeField || h.type == layout::kTypeVariable) continue;
      Store32(interpreter::kNodeHandlerTable.EntryAddress(h.type), h.handler);
    }
    for (uint32_t i = 0; i < interpreter::kProcedureTable.count; ++i) {
      Handler h = kStatement;
      if (i < 14) h = kIf;
      if (i == 14) h = kBlockA;
      if (i == 15) h = kBlockB;
      if (i == 17) h = kSkipBlock;
      if (i == 34) h = kWhile;
      if (i == 36) h = kEndWhile;
      Store32(interpreter::kProcedureTable.EntryAddress(i), i == 16 ? 0 : HandlerAddress(h));
    }
    for (uint32_t i = 0; i < interpreter::kFunctionTable.count; ++i) {
      Store32(interpreter::kFunctionTable.EntryAddress(i), HandlerAddress(kFunction));
    }
    for (uint32_t i = 0; i < interpreter::kConditionTable.count; ++i) {
      Handler h = kCondition;
      if (i < 4) h = kLogic;
      if (i >= 4 && i < 10) h = kCompare;
      if (i >= 50 && i < 58) h = kIsSet;
      if (i == 71 || i == 72) h = kConstant;
      Store32(interpreter::kConditionTable.EntryAddress(i), HandlerAddress(h));
    }
    for (uint32_t i = 0; i < interpreter::kValueTableA.count; ++i) {
      Store32(interpreter::kValueTableA.EntryAddress(i), HandlerAddress(kFunction));
    }
    for (uint32_t i = 0; i < interpreter::kValueTableB.count; ++i) {
      Store32(interpreter::kValueTableB.EntryAddress(i), HandlerAddress(kFunction));
    }
    for (uint32_t a = 0; a < interpreter::kActionStartTable.count; ++a) {
      Store32(interpreter::kActionStartTable.EntryAddress(a), HandlerAddress(kActionStart));
      Store32(interpreter::kActionStepTable.EntryAddress(a), HandlerAddress(kActionStep));
    }
    // The owner chain to the holder.
    Store32(kOwner + 4, kObject);
    Store32(kObject + 12, kHolderCell);
    Store32(kHolderCell, kHolder);
    tables_ = Snapshot();
  }

  // The node-handler table through the condition table, and the value table B.
  std::vector<uint8_t> Snapshot() const {
    std::vector<uint8_t> bytes;
    for (uint32_t a = 0x82839838; a < 0x8283C4D8 + 8 * 178; ++a)
      bytes.push_back(vdk::mem::Load8(g_base, a));
    for (uint32_t a = 0x8283CA68; a < 0x8283CA68 + 4 * 29; ++a)
      bytes.push_back(vdk::mem::Load8(g_base, a));
    return bytes;
  }
  bool TablesIntact() const { return Snapshot() == tables_; }

  void ResetGlobals(const uint8_t (&seed)[kSeedBytes]) {
    Store32(0x82B3CB6C, 0);  // loop depth
    Store8(0x82B3CB29, 0);   // sub-script depth
    Store32(0x82B3CB2C, 0);
    Store32(0x82B3CB30, 0);  // pending target
    Store8(0x82C7F303, 0x20);
    Store8(0x82C7F302, 0);
    Store8(0x8283CD6C, seed[10] & 1);
    Store8(0x82B3CB68, seed[11] & 1);
    g_step = seed[9];
  }

  std::vector<uint8_t> tables_;
  uint32_t runs_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static InterpreterWorld world;
  world.Run(data, size);
  return 0;
}
