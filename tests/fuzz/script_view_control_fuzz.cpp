// The view motion, object state and condition built-ins and the three motion step entries on
// hostile data: each input first fills the three view motion records of slots 0 to 2 (any
// fields, floats and counts; variable slots naming planted script words or none, the words any
// number, node or address; the object links the set-up procedure checks a planted node or none;
// the aim target a planted node, none or any address), the motion globals and the rig tuning
// block, three driven objects' state records with their four blocks (any vectors, flags,
// states and view slot numbers; pivot and look-at references, which the setters take from
// checked objects, a planted node or none; the blocks themselves always planted) and their contact
// records (any flags; elements planted, none or unset; what they stand on planted or none). Then
// it makes a sequence of calls through the image's procedure, function and condition tables:
// mostly a built-in bound by slot at one of its own indices, sometimes any index of its table,
// or a built-in reached by no slot of its own (the step entries among them) under any index,
// with argument nodes of any type and value and any of the objects as the owner. The guest heap
// is in checking mode; the segment trace, the effect spawner and the screen quad are stand-ins,
// and every address of an unbuilt callee answers from a stub. After each call
// no heap block was written past its end; after each input the image's tables are unchanged and
// nothing was written behind the third record (the fourth record's room) or in the guard bytes
// around the rig tuning block and its backup.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

#include <vdk/guest/adapter.h>
#include <vdk/guest/guest.h>
#include <vdk/ppc/memory.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/heap/process_heap.h>

#include "../support/script_node_layout.h"
#include "engine/objects/live_records.h"
#include "engine/objects/objects_records.h"
#include "fuzz_guest_world.h"
#include "fuzz_heap_checks.h"
#include "fuzz_target.h"
#include "resource/shared/shared_records.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_tables.h"
#include "script/view_control/view_control_api.h"
#include "script/view_control/view_control_records.h"
#include "script_builtin_calls.h"
#include "sound/playback/parameters/parameter_registry_records.h"

namespace {

using tavo::engine::objects::GameObject;
using tavo::engine::objects::LiveKind;
using tavo::fuzz::FuzzCheck;
using tavo::fuzz::builtins::Reader;
namespace interpreter = tavo::script::interpreter;
namespace layout = tavo::test::script;
namespace vc = tavo::script::view_control;
using vc::ViewMotionRecord;

enum Table : uint8_t { kProc, kFunc, kCond };
const vdk::guest::ImageTable& TableOf(Table t) {
  switch (t) {
    case kProc:
      return interpreter::kProcedureTable;
    case kFunc:
      return interpreter::kFunctionTable;
    default:
      return interpreter::kConditionTable;
  }
}
uint8_t NodeTypeOf(Table t) {
  switch (t) {
    case kProc:
      return layout::kTypeCallProcedure;
    case kFunc:
      return layout::kTypeCallFunction;
    default:
      return layout::kTypeCallCondition;
  }
}

// The indices the folder binds by slot: a table and a range (some ranges hold other handlers
// between their ends: those are called too).
struct Bound {
  Table table;
  uint16_t first, last;
};
constexpr Bound kBound[] = {
    {kCond, 0, 9},     {kCond, 27, 37},   {kCond, 42, 57},   {kCond, 62, 65},
    {kCond, 68, 69},   {kCond, 71, 85},   {kCond, 87, 90},   {kCond, 91, 114},
    {kCond, 118, 133}, {kCond, 145, 148}, {kCond, 151, 173}, {kCond, 175, 176},
    {kProc, 0, 15},    {kProc, 34, 36},   {kProc, 235, 236}, {kProc, 571, 592},
    {kProc, 598, 616}, {kProc, 618, 619}, {kProc, 621, 623}, {kFunc, 380, 401},
    {kFunc, 404, 405}, {kFunc, 411, 412}, {kFunc, 425, 436},
};

// The built-ins reached by no slot of their own: called under any index of their table.
struct Unbound {
  Table table;
  vdk::GuestFunction host;
};
template <auto Fn>
constexpr Unbound U(Table t) {
  return {t, vdk::guest::HostFunction<Fn>()};
}
const Unbound kUnbound[] = {
    U<&vc::FuncMotionStepA>(kFunc),
    U<&vc::FuncMotionStepB>(kFunc),
    U<&vc::FuncMotionStepC>(kFunc),
    U<&vc::ProcSkipBlock>(kProc),
    U<&vc::ProcStartInstance>(kProc),
    U<&vc::ProcStartInstanceFromLists>(kProc),
    U<&vc::ProcSpawnInstance>(kProc),
    U<&vc::ProcSpawnInstanceFromLists>(kProc),
    U<&vc::ProcSetStateRecordByte596>(kProc),
    U<&vc::ProcCheckJumpRange>(kProc),
    U<&vc::ProcFollowRoute>(kProc),
    U<&vc::ProcApplyFollowerPose>(kProc),
    U<&vc::ProcInitRigStyle1>(kProc),
    U<&vc::ProcInitRigStyle3>(kProc),
    U<&vc::ProcSetViewBoundFlag>(kProc),
    U<&vc::ProcSetPivotReference>(kProc),
    U<&vc::ProcSetLookAtReference>(kProc),
    U<&vc::ProcSetAttachmentChannel>(kProc),
    U<&vc::ProcSetStateRecordBit>(kProc),
    U<&vc::ProcRestoreInitialState>(kProc),
    U<&vc::ProcResetObjectState>(kProc),
    U<&vc::ProcSetRigParam>(kProc),
    U<&vc::ProcSetEngineByte>(kProc),
    U<&vc::ProcBindViewSlot>(kProc),
    U<&vc::ProcApplyPendingRigState>(kProc),
    U<&vc::ProcRestartRig>(kProc),
    U<&vc::FuncGetSelfObject>(kFunc),
    U<&vc::FuncGetDistinguishedObject>(kFunc),
    U<&vc::FuncGetObjectRenderFlag>(kFunc),
    U<&vc::FuncGetStateByteA>(kFunc),
    U<&vc::FuncGetLinkedVector>(kFunc),
    U<&vc::FuncIsSoundPlaying>(kFunc),
    U<&vc::FuncLastSoundStartResult>(kFunc),
    U<&vc::FuncProjectPointToView>(kFunc),
    U<&vc::FuncGetStateLinkedObject>(kFunc),
    U<&vc::FuncGetStateViewSlot>(kFunc),
    U<&vc::FuncRigFramePoint>(kFunc),
    U<&vc::FuncRigGoalPosition>(kFunc),
    U<&vc::CondIsNonzero>(kCond),
    U<&vc::CondSameWord>(kCond),
    U<&vc::CondTrue>(kCond),
    U<&vc::CondTimeElapsed>(kCond),
    U<&vc::CondFlagByteBit1>(kCond),
    U<&vc::CondFlagByteBit7>(kCond),
    U<&vc::CondInCurrentArea>(kCond),
    U<&vc::CondStandsOnObject>(kCond),
    U<&vc::CondWithinRadius>(kCond),
    U<&vc::CondVectorBelowLimit>(kCond),
    U<&vc::CondIsAttachedTo>(kCond),
    U<&vc::CondAnyControllerActive>(kCond),
    U<&vc::CondEngineByte>(kCond),
    U<&vc::CondFrontEndByte>(kCond),
    U<&vc::CondInstanceDone>(kCond),
    U<&vc::CondSoundEngineFlag>(kCond),
};
constexpr uint32_t kUnboundCount = sizeof(kUnbound) / sizeof(kUnbound[0]);

constexpr uint32_t kMaxCalls = 24;
constexpr uint32_t kMaxArgs = 6;
constexpr uint32_t kRunWork = 20000;
constexpr uint32_t kSlots = 3;
constexpr uint32_t kStateRecordSize = 600;
constexpr uint32_t kStateBlockSize = 124;
constexpr uint32_t kMotionSize = 0x328;
constexpr uint32_t kContactSize = 512;  // the motion sub-record (at least 344 bytes)
constexpr uint32_t kGuard = 64;
constexpr uint32_t kUnsetElement = tavo::resource::shared::kUnsetPointer;

// The motion globals (the interpreter's loop frames end where they begin), the three records and
// the storage behind them (a fourth record's room).
constexpr uint32_t kMotionBegin = 0x82C6C3B8;
constexpr uint32_t kRecordsEnd = 0x82C6C460 + kSlots * 684;
constexpr uint32_t kStorageEnd = 0x82C6CF10;
// The rig tuning block's backup and the block (128 bytes each, one after the other).
constexpr uint32_t kTuningBegin = 0x82BD6C60;
constexpr uint32_t kTuningEnd = 0x82BD6D60;

// The callees of other subsystems that walk the level's scene or draw, which no fuzz scene
// plants: the segment trace (answers no hit: the hit object and material cleared, the hit point
// at the segment's end), the effect spawner and the screen quad (answer 0, write nothing).
constexpr uint32_t kTraceSegment = 0x822592A8;
constexpr uint32_t kHitMaterial = 0x82C7F878;
constexpr uint32_t kHitObject = 0x82C7F87C;
constexpr uint32_t kHitPoint = 0x82C7F890;
constexpr uint32_t kQueryDelta = 0x82C7F8A0;
constexpr uint32_t kQueryStart = 0x82C7F8B0;
constexpr uint32_t kAnswerZero[] = {0x821949C0, 0x8218A520};

uint8_t* g_base = nullptr;
void Store32(uint32_t a, uint32_t v) {
  vdk::mem::Store32(g_base, a, v);
}
void Store16(uint32_t a, uint16_t v) {
  vdk::mem::Store16(g_base, a, v);
}
void Store8(uint32_t a, uint8_t v) {
  vdk::mem::Store8(g_base, a, v);
}
uint32_t Load32(uint32_t a) {
  return vdk::mem::Load32(g_base, a);
}
uint8_t Load8(uint32_t a) {
  return vdk::mem::Load8(g_base, a);
}
void StoreFloat(uint32_t a, float f) {
  Store32(a, std::bit_cast<uint32_t>(f));
}

void AnswerZero(vdk::PPCContext& ctx, uint8_t*) {
  ctx.r3.u64 = 0;
}
void NoHit(vdk::PPCContext& ctx, uint8_t*) {
  Store32(kHitObject, 0);
  Store32(kHitMaterial, 0);
  for (uint32_t k = 0; k < 12; k += 4) {
    StoreFloat(kHitPoint + k, std::bit_cast<float>(Load32(kQueryStart + k)) +
                                  std::bit_cast<float>(Load32(kQueryDelta + k)));
  }
  ctx.r3.u64 = 0;
}

// A float of the input: mostly a small number of a few bits, sometimes any word.
float SmallFloat(Reader& in) {
  const uint8_t b = in.Byte();
  if (b >= 0xF0) return std::bit_cast<float>(in.Word());
  return static_cast<float>(static_cast<int8_t>(in.Byte())) * (1.0f + (b & 7));
}
// A signed number: mostly small, sometimes any word.
uint32_t SmallInt(Reader& in) {
  const uint8_t b = in.Byte();
  if (b >= 0xF0) return in.Word();
  return static_cast<uint32_t>(static_cast<int8_t>(in.Byte()) % 8);
}

// An unserved code address, from the top of the code range down.
class AddressPool {
 public:
  uint32_t Next() {
    while (vdk::runtime::ReadFunctionTable(g_base, next_) != nullptr) next_ -= 4;
    const uint32_t a = next_;
    next_ -= 4;
    return a;
  }

 private:
  uint32_t next_ = vdk::image::kCodeBase + vdk::image::kCodeSize - 4;
};

class ViewControlWorld {
 public:
  ViewControlWorld() {
    g_base = guest_.base();
    AddressPool pool;
    // Each entry of the three tables holds an address of its own, so that the slot-bound
    // built-ins are bound at theirs; the unbound ones get addresses of their own.
    for (const Table t : {kProc, kFunc, kCond}) {
      const vdk::guest::ImageTable& table = TableOf(t);
      for (uint32_t i = 0; i < table.count; ++i)
        Store32(table.EntryAddress(i), pool.Next());
    }
    for (const Unbound& u : kUnbound) {
      unbound_.push_back(pool.Next());
      vdk::runtime::WriteFunctionTable(g_base, unbound_.back(), u.host);
    }
    Store32(0x82005390, 0);
    tavo::fuzz::builtins::PlantNodeHandlers(g_base);
    vdk::guest::BindImageSlots(g_base);
    for (const Bound& b : kBound) {
      for (uint32_t i = b.first; i <= b.last; ++i) {
        if (vdk::runtime::ReadFunctionTable(g_base, Load32(TableOf(b.table).EntryAddress(i))))
          bound_.push_back({b.table, i});
      }
    }
    vdk::runtime::WriteFunctionTable(g_base, kTraceSegment, &NoHit);
    for (const uint32_t a : kAnswerZero)
      vdk::runtime::WriteFunctionTable(g_base, a, &AnswerZero);
    tavo::fuzz::builtins::StubUnservedAddresses(g_base);
    interpreter::SetMaxRunWork(kRunWork);
    PlantScene();
  }

  void Run(const uint8_t* data, size_t size) {
    Reader in(data, size);
    vdk::heap::GuestHeap& heap = *vdk::heap::ProcessHeap();
    const uint32_t nodes = heap.AllocateZeroed(1, 8 * (kMaxArgs + 3));
    const uint32_t value = heap.AllocateZeroed(1, 16);
    FuzzCheck(nodes && value, "the call's blocks");
    interpreter::ClearNodeArrays();
    interpreter::RegisterNodeArray(nodes, kMaxArgs + 3);
    FillGlobals(in);
    for (uint32_t k = 0; k < kSlots; ++k) {
      FillRecord(in, k);
      FillState(in, driven_[k]);
    }
    // The script words: numbers, or (the variables that name objects) a node, none or any
    // address.
    for (uint32_t w = 0; w < 32; ++w) {
      const uint8_t b = in.Byte();
      Store32(words_ + 4 * w, (b & 3) == 0   ? LinkNode(in)
                              : (b & 3) == 1 ? std::bit_cast<uint32_t>(SmallFloat(in))
                                             : SmallInt(in));
    }
    for (uint32_t call = 0; call < kMaxCalls && in.more(); ++call) {
      Call(in, nodes, value);
      tavo::fuzz::HeapChecks::AfterStep(heap);
    }
    FuzzCheck(Tables() == tables_, "the image's tables unchanged");
    FuzzCheck(Guards() == guards_, "nothing written outside the records");
    interpreter::ClearNodeArrays();
    for (const uint32_t block : {nodes, value})
      FuzzCheck(heap.Free(block), "a block intact");
    checks_.AfterRun(heap);
  }

 private:
  struct Driven {
    uint32_t node = 0, state = 0, blocks[4] = {}, contact = 0, position = 0;
  };
  struct Index {
    Table table;
    uint32_t index;
  };

  tavo::fuzz::GuestFuzzWorld guest_;  // first: set up before and torn down after the rest
  std::vector<Index> bound_;
  std::vector<uint32_t> unbound_;  // the unbound built-ins' addresses, in kUnbound's order
  Driven driven_[kSlots];
  uint32_t subject_ = 0;  // the subject's global transform
  uint32_t root_ = 0;
  uint32_t words_ = 0;     // 32 words the variable slots and vector arguments name
  uint32_t element_ = 0;   // a contact element with its material
  uint32_t material_ = 0;
  std::vector<uint32_t> nodes_;    // the planted object nodes
  std::vector<uint32_t> palette_;  // what an object argument may name
  std::vector<uint8_t> tables_;
  std::vector<uint8_t> guards_;
  tavo::fuzz::HeapChecks checks_;

  uint32_t PickNode(uint8_t b) const { return b & 0x80 ? 0 : nodes_[b % nodes_.size()]; }

  // A link scripts set: mostly the planted value, sometimes any address (in the heap or the
  // image, where nothing is committed, or one to three bytes past the planted value).
  static uint32_t Forge(Reader& in, uint32_t planted) {
    const uint8_t b = in.Byte();
    if (b < 0xEC) return planted;
    switch (b & 3) {
      case 0:
        return vdk::heap::kMainArenaBase + (in.Word() & 0x00FFFFFCu);
      case 1:
        return 0x82000000u + (in.Word() & 0x00FFFFFFu);
      case 2:
        return in.Word();
      default:
        return planted + 1 + (in.Byte() % 3);
    }
  }
  uint32_t LinkNode(Reader& in) { return Forge(in, PickNode(in.Byte())); }

  void Call(Reader& in, uint32_t nodes, uint32_t value) {
    const uint8_t how = in.Byte();
    Table table;
    uint32_t index;
    uint32_t handler;
    if ((how & 3) != 3 && !bound_.empty()) {
      // A slot-bound built-in: mostly at its own index, sometimes under any index of its table.
      const Index& b = bound_[in.Half() % bound_.size()];
      table = b.table;
      index = b.index;
      handler = Load32(TableOf(table).EntryAddress(index));
      if ((how & 0x1C) == 0) index = in.Half() % TableOf(table).count;
    } else {
      const uint32_t u = in.Byte() % kUnboundCount;
      table = kUnbound[u].table;
      index = in.Half() % TableOf(table).count;
      handler = unbound_[u];
    }
    const uint32_t entry = TableOf(table).EntryAddress(index);
    const uint32_t saved_word = Load32(entry);
    const uint8_t saved_flag = Load8(entry + 4);
    Store32(entry, handler);
    if (table != kCond) Store8(entry + 4, (how & 0x20) ? 1 : 0);
    // A pending target: an object node, as an object-reference prefix leaves one.
    Store32(0x82B3CB30, (how & 0x40) ? nodes_[in.Byte() % nodes_.size()] : 0);
    const uint32_t owner = nodes_[in.Byte() % nodes_.size()];
    const uint32_t args = in.Byte() % (kMaxArgs + 1);
    WriteNode(nodes, index, 0, NodeTypeOf(table));
    for (uint32_t a = 0; a < args; ++a) {
      uint32_t payload = 0;
      uint8_t type = layout::kTypeInteger;
      switch (in.Byte() % 6) {
        case 0:
          payload = SmallInt(in);
          break;
        case 1:
          type = layout::kTypeFloat;
          payload = std::bit_cast<uint32_t>(SmallFloat(in));
          break;
        case 2:
          type = layout::kTypeObject;
          payload = palette_[in.Byte() % palette_.size()];
          break;
        case 3:
          type = layout::kTypeVectorConstant;
          payload = words_ + 4 * (in.Byte() % 29);
          break;
        case 4:
          payload = 571 + in.Byte() % 56;  // the state variables' and selectors' range
          break;
        default:
          payload = in.Word();
          break;
      }
      WriteNode(nodes + 8 * (1 + a), payload, 1, type);
    }
    WriteNode(nodes + 8 * (1 + args), 0, 0, layout::kTypeEnd);
    WriteNode(nodes + 8 * (2 + args), 0, 0, layout::kTypeEnd);
    interpreter::kEvaluateScriptNode(owner, nodes, value);
    Store32(entry, saved_word);
    Store8(entry + 4, saved_flag);
  }

  // The motion globals: the last state record looked up, the inputs and the parameters; the aim
  // lock; the rig tuning block and its backup.
  void FillGlobals(Reader& in) {
    Store32(kMotionBegin, (in.Byte() & 1) ? driven_[in.Byte() % kSlots].state : 0);
    for (uint32_t off = 4; off < 40; off += 4)
      Store32(kMotionBegin + off, SmallInt(in));
    for (uint32_t off = 40; off < 168; off += 4)
      StoreFloat(kMotionBegin + off, in.more() ? SmallFloat(in) : 0.0f);
    Store32(0x82B3CB64, in.Byte() & 1);
    for (uint32_t off = 0; off < kTuningEnd - kTuningBegin; off += 4)
      Store32(kTuningBegin + off,
              (off & 4) ? std::bit_cast<uint32_t>(SmallFloat(in)) : SmallInt(in));
  }

  // View motion record k: variable slots naming the script words, none or (now and then) any
  // address; object links planted, none or any; engine-owned links planted or none.
  void FillRecord(Reader& in, uint32_t k) {
    const uint32_t r = vc::kViewMotionTable.address() + k * uint32_t{sizeof(ViewMotionRecord)};
    const uint8_t use = in.Byte();
    for (uint32_t s = 0; s < vc::kMotionVariableSlots; ++s)
      Store32(r + 4 * s, (use & 1) && (in.Byte() & 1) ? words_ + 4 * (s % 29) : 0);
    for (uint32_t off = offsetof(ViewMotionRecord, driven_node);
         off < offsetof(ViewMotionRecord, candidate_count); off += 4)
      Store32(r + off, PickNode(in.Byte()));
    if (use & 2) Store32(r + offsetof(ViewMotionRecord, driven_node), driven_[k].node);
    Store16(r + offsetof(ViewMotionRecord, candidate_count),
            (use & 128) ? in.Half() : static_cast<uint16_t>(static_cast<int8_t>(in.Byte()) % 6));
    Store32(r + offsetof(ViewMotionRecord, render_view), (use & 4) ? 0x82C06314 + 112 * k : 0);
    Store32(r + offsetof(ViewMotionRecord, state_record), (use & 8) ? driven_[k].state : 0);
    Store32(r + offsetof(ViewMotionRecord, aim_target), LinkNode(in));
    Store32(r + offsetof(ViewMotionRecord, subject_position), (use & 16) ? subject_ + 52 : 0);
    Store32(r + offsetof(ViewMotionRecord, subject_motion), (use & 32) ? words_ + 64 : 0);
    for (uint32_t off = offsetof(ViewMotionRecord, tuning_ac);
         off < offsetof(ViewMotionRecord, driven_position); off += 4)
      StoreFloat(r + off, in.more() ? SmallFloat(in) : 0.0f);
    Store32(r + offsetof(ViewMotionRecord, driven_position),
            (use & 64) ? driven_[k].position : 0);
    for (uint32_t off = offsetof(ViewMotionRecord, driven_position) + 4;
         off < sizeof(ViewMotionRecord); off += 4) {
      const uint8_t b = in.Byte();
      Store32(r + off, (b & 1) ? std::bit_cast<uint32_t>(SmallFloat(in)) : b % 4);
    }
    Store8(r + offsetof(ViewMotionRecord, style), in.Byte() % 5);
  }

  // A driven object's state record and blocks, and its contact record.
  void FillState(Reader& in, const Driven& d) {
    for (uint32_t off = 16; off < kStateRecordSize; off += 4)
      Store32(d.state + off, 0);
    for (uint32_t w = 0; w < 16 && in.more(); ++w)
      StoreFloat(d.state + 16 + 4 * (in.Byte() % 140), SmallFloat(in));
    Store32(d.state + 0x60, in.Byte() % 8);
    Store8(d.state + 0x74, in.Byte());
    Store8(d.state + 0x75, in.Byte());
    Store8(d.state + 0x76, in.Byte());
    Store16(d.state + 0x248, static_cast<uint16_t>(SmallInt(in)));
    for (const uint32_t b : d.blocks) {
      for (uint32_t off = 0; off < 104; off += 4)
        StoreFloat(b + off, SmallFloat(in));
      Store32(b + 0x68, PickNode(in.Byte()));
      Store32(b + 0x6C, PickNode(in.Byte()));
      Store16(b + 0x70, in.Half());
      Store16(b + 0x72, in.Half());
      Store32(b + 0x74, (in.Byte() & 0x0F) ? static_cast<uint32_t>(static_cast<int8_t>(in.Byte()) % 5)
                                           : in.Word());
      Store8(b + 0x78, in.Byte());
      Store8(b + 0x79, in.Byte() & 1);
      Store8(b + 0x7A, in.Byte());
    }
    for (uint32_t off = 0; off < kContactSize; off += 4)
      Store32(d.contact + off, 0);
    Store32(d.contact + 4, in.Word());
    for (const uint32_t off : {40u, 80u}) {
      const uint8_t b = in.Byte();
      Store32(d.contact + off, b < 0x80 ? element_ : (b & 1) ? kUnsetElement : 0);
    }
    Store32(d.contact + 164, PickNode(in.Byte()));
    Store16(material_ + 4, in.Half());
  }

  static void WriteNode(uint32_t node, uint32_t payload, uint8_t depth, uint8_t type) {
    tavo::fuzz::builtins::WriteNode(g_base, node, payload, depth, type);
  }
  static uint32_t Block(uint32_t size) {
    const uint32_t b = vdk::heap::ProcessHeap()->AllocateZeroed(1, size);
    FuzzCheck(b != 0, "a scene block");
    return b;
  }
  static void Identity(uint32_t t, float x, float y, float z) {
    Store32(t, 1);
    for (int i = 0; i < 16; ++i)
      StoreFloat(t + 4 + 4 * i, i % 5 == 0 ? 1.0f : 0.0f);
    StoreFloat(t + 52, x);
    StoreFloat(t + 56, y);
    StoreFloat(t + 60, z);
    for (int i = 0; i < 4; ++i)
      StoreFloat(t + 68 + 4 * i, 1.0f);
  }

  // An object node (128 bytes) heading a game object (44 bytes) with transforms at a position, a
  // descriptor whose +12 is the node, a motion record with its contact record, and optionally a
  // state record. Answers the global transform.
  uint32_t Object(uint32_t node, float x, float y, float z, Driven* d) {
    const uint32_t object = Block(44), descriptor = Block(100);
    const uint32_t global = Block(84), local = Block(84);
    Identity(global, x, y, z);
    Identity(local, x, y, z);
    Store32(node, 2);
    Store32(node + 4, object);
    Store32(node + 28, root_);
    Store32(node + 32, local);
    Store32(node + 36, global);
    Store32(object + 4, descriptor);
    Store32(descriptor + 12, node);
    const uint32_t cell = Block(8), record = Block(kMotionSize), placement = Block(32);
    Store32(object + 8, cell);
    Store32(cell, record);
    Store32(cell + 4, placement);
    const uint32_t contact = Block(kContactSize);
    Store32(record + 328, contact);
    if (d != nullptr) {
      d->node = node;
      d->state = Block(kStateRecordSize);
      for (uint32_t i = 0; i < 4; ++i) {
        d->blocks[i] = Block(kStateBlockSize);
        Store32(d->state + 4 * i, d->blocks[i]);
      }
      d->contact = contact;
      d->position = global + 52;
      Store32(object + offsetof(GameObject, object_state), d->state);
    }
    tavo::engine::objects::AddLiveRecord(LiveKind::kHandle, node, 128);
    tavo::engine::objects::AddLiveRecord(LiveKind::kGameObject, object, 44);
    palette_.push_back(node);
    palette_.push_back(object);
    nodes_.push_back(node);
    return global;
  }

  void PlantScene() {
    StoreFloat(0x82005388, 1.0f);
    StoreFloat(0x8200538C, 2.0f);
    StoreFloat(0x820056A8, 0.5f);
    StoreFloat(0x82005DBC, -1.0f);
    StoreFloat(0x82005DC4, 3.14159265f);
    StoreFloat(0x82005DC8, 1.57079633f);
    StoreFloat(0x8200938C, 6.28318531f);
    StoreFloat(0x82009450, 0.001f);
    StoreFloat(0x820092EC, 0.1f);
    StoreFloat(0x82005DA8, 1.0f);
    StoreFloat(0x82005DA0, 0.01f);
    StoreFloat(0x8200FC00, 0.017453292f);
    StoreFloat(0x82C062D4, 0.033f);  // frame time
    StoreFloat(vc::kReferenceAxis.address() + 8, 1.0f);
    // The sound parameter registry's method table, as the image holds it (the volume functions
    // find their parameters through it).
    for (uint32_t slot = 0; slot < std::size(tavo::sound::playback::kSoundParameterRegistrySlots);
         ++slot) {
      Store32(tavo::sound::playback::kSoundParameterRegistryTable + 4 * slot,
              tavo::sound::playback::kSoundParameterRegistrySlots[slot]);
    }
    root_ = Block(128);
    const uint32_t root_global = Block(84), root_local = Block(84);
    Identity(root_global, 0, 0, 0);
    Identity(root_local, 0, 0, 0);
    Store32(root_ + 36, root_global);
    Store32(root_ + 32, root_local);
    const uint32_t stack_bottom = Block(84);
    Identity(stack_bottom, 0, 0, 0);
    Store32(0x82CA76A0, stack_bottom);
    words_ = Block(128);
    material_ = Block(16);
    element_ = Block(16);
    for (uint32_t off = 0; off < 16; off += 4)
      Store32(element_ + off, material_);
    Object(Block(128), 0, 0, 0, &driven_[0]);
    Object(Block(128), 10, 0, 0, &driven_[1]);
    Object(Block(128), 0, 10, 2, &driven_[2]);
    subject_ = Object(Block(128), -5, 3, 0, nullptr);
    palette_.push_back(0);
    palette_.push_back(words_);  // memory no object lives in
    tables_ = Tables();
    guards_ = Guards();
  }

  static std::vector<uint8_t> Snapshot(uint32_t begin, uint32_t end) {
    std::vector<uint8_t> bytes;
    for (uint32_t a = begin; a < end; ++a)
      bytes.push_back(Load8(a));
    return bytes;
  }
  static std::vector<uint8_t> Guards() {
    std::vector<uint8_t> bytes;
    for (const auto& [begin, end] :
         {std::pair{kRecordsEnd, kStorageEnd},
          std::pair{kTuningBegin - kGuard, kTuningBegin}, std::pair{kTuningEnd, kTuningEnd + kGuard}}) {
      const std::vector<uint8_t> part = Snapshot(begin, end);
      bytes.insert(bytes.end(), part.begin(), part.end());
    }
    return bytes;
  }
  // The procedure, function and condition tables' entries.
  static std::vector<uint8_t> Tables() {
    std::vector<uint8_t> bytes;
    for (const Table t : {kProc, kFunc, kCond}) {
      const vdk::guest::ImageTable& table = TableOf(t);
      const std::vector<uint8_t> part =
          Snapshot(table.address, table.address + table.stride * table.count);
      bytes.insert(bytes.end(), part.begin(), part.end());
    }
    return bytes;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ViewControlWorld world;
  world.Run(data, size);
  return 0;
}
