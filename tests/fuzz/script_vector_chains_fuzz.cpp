// The chain built-ins and the chain update, the follow controller set-up, binding and node-list
// procedures and the behaviour driver on hostile data: each input first fills the chain table's
// eight records (any owner, source, target, state, mode, counts up to 255 and point positions),
// the event ring's index (up to 65535), the four follow controllers (any mode, slots, counts and
// floats) and the shared object state record with its four blocks (any state, flags and vectors,
// its view slot and source nodes). The chains' object links and the controllers' node links are
// mostly a planted node or none, and sometimes any address: in the heap or the image, in memory
// nothing committed, or unaligned. Then it makes a sequence of calls through
// the image's procedure and function tables, any handler under one of its own indices or any
// other, with argument nodes of any type and value, and of the behaviour driver on a motion
// context of random fields. The guest heap is in checking mode. Only the handlers registered in
// the build are called; every address of an unbuilt callee answers from a stub. After each call
// no heap block was written past its end, and no chain's count and no ring index was written out
// of its bounds (100 points, 1000 entries: a count planted past them may stay as it was, never
// grow); after each input the image's tables are unchanged and nothing was written in the guard
// bytes around the controllers, globals, ring and chain table.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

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
#include "render/scene_driver/scene_driver_api.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_tables.h"
#include "script/vectors/chain_records.h"
#include "script/vectors/vectors_api.h"
#include "script/view_control/view_control_records.h"
#include "script_builtin_calls.h"

namespace {

using tavo::engine::objects::GameObject;
using tavo::engine::objects::LiveKind;
using tavo::fuzz::FuzzCheck;
using tavo::fuzz::builtins::kFunc;
using tavo::fuzz::builtins::kProc;
using tavo::fuzz::builtins::Reader;
using tavo::fuzz::builtins::Table;
namespace interpreter = tavo::script::interpreter;
namespace layout = tavo::test::script;
namespace vectors = tavo::script::vectors;
namespace view_control = tavo::script::view_control;
using view_control::ViewMotionRecord;

// One handler and the table indices it serves (first == last == 0: any index).
struct Handler {
  Table table;
  uint32_t address;
  uint16_t first, last;
};
constexpr Handler kHandlers[] = {
    {kProc, 0x8226DF88, 0, 0},      // ProcSetChainUpdateRate
    {kProc, 0x8226E5F8, 0, 0},      // ProcSetChainRate
    {kFunc, 0x8226E4F0, 0, 0},      // FnGetChainPoint
    {kProc, 0x8226DB80, 0, 0},      // ProcSetSegmentEffect
    {kFunc, 0x82270B00, 0, 0},      // FnCreateChain
    {kFunc, 0x822712C0, 0, 0},      // FnRemoveChain
    {kProc, 0x82271330, 0, 0},      // ProcRetractChain
    {kFunc, 0x82271398, 0, 0},      // FnGetChainStep
    {kFunc, 0x82270DB8, 0, 0},      // FnUpdateChain
    {kFunc, 0x82270DB8, 0, 0},      // FnUpdateChain (twice the weight: the state machine)
    {kProc, 0x82272AE8, 0, 0},      // ProcSetUpFollowController
    {kProc, 0x82272DF8, 0, 0},      // ProcSetFollowWords
    {kProc, 0x82272FA8, 631, 635},  // ProcBindFollowVariable
    {kProc, 0x82271620, 0, 0},      // ProcSetFollowSwitch
    {kProc, 0x82273190, 0, 0},      // ProcAddFollowNode
    {kProc, 0x82273228, 0, 0},      // ProcRemoveFollowNode
    {kProc, 0x82273308, 0, 0},      // ProcSetFollowNodePartner
    {kProc, 0x82272D88, 0, 0},      // ProcEnterFollowModeTwo
    {kProc, 0x82272D18, 0, 0},      // ProcEnterFollowModeOne
};

constexpr uint32_t kOwner = 0x82950000;
constexpr uint32_t kMaxCalls = 24;
constexpr uint32_t kMaxArgs = 6;
constexpr uint32_t kRunWork = 20000;
constexpr uint32_t kFillWords = 48;  // random words an input writes into a chain's points

// The records the handlers write: the motion globals and parameters, the four controllers, the
// chain globals, the event ring and the chain table with its effect words and fallback vector:
// one run of memory, with guard bytes on either side.
constexpr uint32_t kRecordsBegin = 0x82C6C3B8;
constexpr uint32_t kRecordsEnd = 0x82C7E27C;
constexpr uint32_t kHoldFlags = 0x82C7F300;
constexpr uint32_t kGuard = 64;
constexpr uint32_t kControllers = 4;
constexpr uint32_t kStateRecordSize = 600;
constexpr uint32_t kStateBlockSize = 128;
constexpr uint32_t kContextSize = 208;
constexpr uint32_t kMotionSize = 0x328;

// The callees of subsystems not built that the handlers reach: the effect spawner, the spot
// routines, the view motion routines, the scene driver's volume lookup. Each answers 0 and
// writes nothing; where the build registers a function it runs instead.
constexpr uint32_t kAnswerZero[] = {0x821949C0,
                                    0x8226AE88,
                                    0x8226AF80,
                                    0x8226D1E8,
                                    0x8226D080,
                                    0x8226D5A8,
                                    0x8226D6A0,
                                    0x8226D000,
                                    0x82281650,
                                    0x82281640,
                                    0x82281C28,
                                    0x8227AC50,
                                    0x82281438,
                                    0x82281428,
                                    0x82281478,
                                    0x82271838,
                                    0x822717D0,
                                    0x82271BD0,
                                    tavo::render::scene_driver::kFindVolumeForPoint.kAddress};
// The axis rotation (record, vector, out) of an unbuilt subsystem: the vector unrotated.
constexpr uint32_t kRotateVectorAboutAxis = 0x821BC668;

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
void CopyVector(vdk::PPCContext& ctx, uint8_t*) {
  for (uint32_t k = 0; k < 12; k += 4)
    Store32(ctx.r5.u32 + k, Load32(ctx.r4.u32 + k));
}
void Double(uint32_t address, vdk::GuestFunction f) {
  if (vdk::runtime::ReadFunctionTable(g_base, address) == nullptr)
    vdk::runtime::WriteFunctionTable(g_base, address, f);
}

// A float of the input: mostly a small number of a few bits, sometimes any word.
float SmallFloat(Reader& in) {
  const uint8_t b = in.Byte();
  if (b >= 0xF0) return std::bit_cast<float>(in.Word());
  return static_cast<float>(static_cast<int8_t>(in.Byte())) * (1.0f + (b & 7));
}

// A count of the input: mostly below its bound, sometimes any value up to the field's width.
uint32_t HostileCount(Reader& in, uint32_t bound, uint32_t width_mask) {
  const uint8_t b = in.Byte();
  return b >= 0xF0 ? in.Word() & width_mask : b % bound;
}

class ChainsWorld {
 public:
  ChainsWorld() {
    g_base = guest_.base();
    for (const Handler& h : kHandlers) {
      if (vdk::runtime::ReadFunctionTable(g_base, h.address) != nullptr) handlers_.push_back(h);
    }
    behaviour_ = vdk::runtime::ReadFunctionTable(
                     g_base, vectors::kUpdateObjectBehaviour.kAddress) != nullptr;
    Store32(0x82005390, 0);
    tavo::fuzz::builtins::PlantNodeHandlers(g_base);
    vdk::guest::BindImageSlots(g_base);
    for (const uint32_t a : kAnswerZero)
      Double(a, &AnswerZero);
    Double(kRotateVectorAboutAxis, &CopyVector);
    // Every other address no function serves answers from the stub.
    tavo::fuzz::builtins::StubUnservedAddresses(g_base);
    interpreter::SetMaxRunWork(kRunWork);
    PlantScene();
  }

  void Run(const uint8_t* data, size_t size) {
    if (handlers_.empty()) return;
    Reader in(data, size);
    vdk::heap::GuestHeap& heap = *vdk::heap::ProcessHeap();
    const uint32_t nodes = heap.AllocateZeroed(1, 8 * (kMaxArgs + 3));
    const uint32_t value = heap.AllocateZeroed(1, 16);
    FuzzCheck(nodes && value, "the call's blocks");
    interpreter::ClearNodeArrays();
    interpreter::RegisterNodeArray(nodes, kMaxArgs + 3);
    FillChains(in);
    FillControllers(in);
    FillState(in);
    for (uint32_t i = 0; i < 16; ++i)
      StoreFloat(words_ + 4 * i, SmallFloat(in));
    for (uint32_t call = 0; call < kMaxCalls && in.more(); ++call) {
      const uint8_t how = in.Byte();
      const Counts before = ReadCounts();
      if ((how & 0xF0) == 0xF0 && behaviour_) {
        FillContext(in);
        vectors::kUpdateObjectBehaviour(context_);
      } else {
        Call(in, how, nodes, value);
      }
      tavo::fuzz::HeapChecks::AfterStep(heap);
      CheckCounts(before);
    }
    FuzzCheck(TablesIntact(), "the image's tables unchanged");
    FuzzCheck(GuardsIntact(), "nothing written outside the records");
    interpreter::ClearNodeArrays();
    for (const uint32_t block : {nodes, value})
      FuzzCheck(heap.Free(block), "a block intact");
    checks_.AfterRun(heap);
  }

 private:
  tavo::fuzz::GuestFuzzWorld guest_;  // first: set up before and torn down after the rest
  std::vector<Handler> handlers_;
  bool behaviour_ = false;
  uint32_t root_ = 0;
  uint32_t words_ = 0;             // 16 floats a vector argument or a bound variable names
  uint32_t state_ = 0;             // the object state record the owner and the context share
  uint32_t blocks_[4] = {};        // its default, current, initial and saved blocks
  uint32_t context_ = 0;           // the behaviour driver's motion context
  uint32_t motion_ = 0;            // the context's motion record
  std::vector<uint32_t> palette_;  // what an object argument or a link may name
  std::vector<uint32_t> nodes_;    // the planted object nodes
  std::vector<uint8_t> tables_;
  std::vector<uint8_t> guards_;
  tavo::fuzz::HeapChecks checks_;

  uint32_t Pick(uint8_t b) const { return palette_[b % palette_.size()]; }
  uint32_t PickNode(uint8_t b) const { return b & 0x80 ? 0 : nodes_[b % nodes_.size()]; }

  // A record's link: mostly the planted record, sometimes any address (in the heap or the image,
  // where nothing is committed, or one to three bytes past the planted record's start).
  static uint32_t Link(Reader& in, uint32_t planted) {
    const uint8_t b = in.Byte();
    if (b < 0xE8) return planted;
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
  uint32_t LinkNode(Reader& in) { return Link(in, PickNode(in.Byte())); }

  void Call(Reader& in, uint8_t how, uint32_t nodes, uint32_t value) {
    const Handler& h = handlers_[in.Byte() % handlers_.size()];
    const vdk::guest::ImageTable& table = tavo::fuzz::builtins::TableOf(h.table);
    // Mostly one of the handler's own indices; otherwise any index of its table.
    uint32_t index = h.first + in.Byte() % (h.last - h.first + 1);
    if (h.first == 0 || (how & 3) == 0) index = in.Half() % table.count;
    const uint32_t entry = table.EntryAddress(index);
    const uint32_t saved_word = Load32(entry);
    const uint8_t saved_flag = Load8(entry + 4);
    Store32(entry, h.address);
    Store8(entry + 4, (how & 4) ? 1 : 0);
    // A pending target: an object node, as an object-reference prefix leaves one.
    Store32(0x82B3CB30, (how & 8) ? nodes_[in.Byte() % nodes_.size()] : 0);
    const uint32_t args = in.Byte() % (kMaxArgs + 1);
    WriteNode(nodes, index, 0,
              h.table == kProc ? layout::kTypeCallProcedure : layout::kTypeCallFunction);
    for (uint32_t a = 0; a < args; ++a) {
      const uint8_t kind = in.Byte();
      uint32_t payload = 0;
      uint8_t type = layout::kTypeInteger;
      switch (kind % 6) {
        case 0:
          payload = static_cast<uint32_t>(static_cast<int8_t>(in.Byte()));
          break;
        case 1:
          type = layout::kTypeFloat;
          payload = std::bit_cast<uint32_t>(SmallFloat(in));
          break;
        case 2:
          type = layout::kTypeObject;
          payload = Pick(in.Byte());
          break;
        case 3:
          type = layout::kTypeVectorConstant;
          payload = words_ + 4 * (in.Byte() % 12);
          break;
        case 4:
          payload = Pick(in.Byte());
          break;
        default:
          payload = in.Word();
          break;
      }
      WriteNode(nodes + 8 * (1 + a), payload, 1, type);
    }
    WriteNode(nodes + 8 * (1 + args), 0, 0, layout::kTypeEnd);
    WriteNode(nodes + 8 * (2 + args), 0, 0, layout::kTypeEnd);
    interpreter::kEvaluateScriptNode(kOwner, nodes, value);
    Store32(entry, saved_word);
    Store8(entry + 4, saved_flag);
  }

  // The chain records: each free or in use by planted nodes, with random fields and points.
  void FillChains(Reader& in) {
    for (uint32_t c = 0; c < vectors::kChainSlotCount; ++c) {
      const uint32_t r =
          vectors::kChainTable.address() + c * uint32_t{sizeof(vectors::ChainRecord)};
      const uint8_t use = in.Byte();
      if ((use & 3) == 0) {
        Store8(r, vectors::kFreeChainGroup);
        Store32(r + 4, 0);
        continue;
      }
      Store8(r, (use & 4) ? in.Byte() : static_cast<uint8_t>(c));
      Store32(r + 4, (use & 8) ? LinkNode(in) : kOwner);
      Store32(r + 8, LinkNode(in));
      Store32(r + 12, LinkNode(in));
      Store32(r + 16, LinkNode(in));
      Store32(r + 20, (use & 16) ? 1 : 0);
      Store32(r + 24, in.Byte() % 6);
      Store8(r + 28, static_cast<uint8_t>(
                         HostileCount(in, vectors::kChainPointCapacity + 1, 0xFF)));
      Store8(r + 29, in.Byte());
      StoreFloat(r + 32, SmallFloat(in));
      Store32(r + 36, in.Byte() % 3);
      StoreFloat(r + 40, SmallFloat(in));
      StoreFloat(r + 44, SmallFloat(in));
      StoreFloat(r + 48, SmallFloat(in));
      // The first points' positions and handles, then the timing words.
      for (uint32_t w = 0; w < kFillWords && in.more(); ++w)
        StoreFloat(r + 52 + 4 * w, SmallFloat(in));
      Store8(r + 5252, in.Byte());
      for (uint32_t off = 5256; off < 5304; off += 4)
        Store32(r + off, (use & 32) ? in.Word() : in.Byte());
    }
    Store16(0x82C6CF20, static_cast<uint16_t>(HostileCount(in, vectors::kChainEventCount, 0xFFFF)));
    Store32(0x82C6CF10, in.Byte() & 1);
    Store32(0x82C6CF14, in.Byte() & 1);
    Store8(kHoldFlags, in.Byte() & 1);
    Store8(kHoldFlags + 1, in.Byte() & 1);
  }

  // The four controllers: links to planted nodes, blocks or none, any counts, modes and floats.
  void FillControllers(Reader& in) {
    for (uint32_t k = 0; k < kControllers; ++k) {
      const uint32_t r =
          view_control::kViewMotionTable.address() + k * uint32_t{sizeof(ViewMotionRecord)};
      const uint8_t use = in.Byte();
      for (uint32_t s = 0; s < view_control::kMotionVariableSlots; ++s)
        Store32(r + 4 * s, (use & 1) && (in.Byte() & 1) ? words_ + 4 * (s % 13) : 0);
      for (uint32_t off = offsetof(ViewMotionRecord, driven_node);
           off < offsetof(ViewMotionRecord, candidate_count); off += 4)
        Store32(r + off, LinkNode(in));
      Store16(r + offsetof(ViewMotionRecord, candidate_count),
              (use & 128) ? in.Half() : static_cast<uint16_t>(static_cast<int8_t>(in.Byte())));
      Store32(r + offsetof(ViewMotionRecord, render_view),
              (use & 2) ? 0x82C06314 + 112 * (k % 3) : 0);
      Store32(r + offsetof(ViewMotionRecord, state_record), (use & 4) ? state_ : 0);
      Store32(r + offsetof(ViewMotionRecord, aim_target), LinkNode(in));
      Store32(r + offsetof(ViewMotionRecord, subject_position), (use & 8) ? words_ : 0);
      Store32(r + offsetof(ViewMotionRecord, subject_motion), (use & 16) ? words_ + 12 : 0);
      for (uint32_t off = offsetof(ViewMotionRecord, tuning_ac);
           off < offsetof(ViewMotionRecord, driven_position); off += 4)
        StoreFloat(r + off, in.more() ? SmallFloat(in) : 0.0f);
      Store32(r + offsetof(ViewMotionRecord, driven_position), (use & 32) ? words_ + 24 : 0);
      for (uint32_t off = offsetof(ViewMotionRecord, driven_position) + 4;
           off < sizeof(ViewMotionRecord); off += 4)
        Store32(r + off, (use & 64) ? std::bit_cast<uint32_t>(SmallFloat(in)) : in.Byte() % 4);
      Store8(r + offsetof(ViewMotionRecord, style), in.Byte() % 5);
    }
  }

  // The state record and its blocks: any vectors, state, flags and view slot; source nodes.
  void FillState(Reader& in) {
    for (uint32_t off = 16; off < kStateRecordSize; off += 4)
      Store32(state_ + off, 0);
    for (uint32_t w = 0; w < 24 && in.more(); ++w)
      StoreFloat(state_ + 16 + 4 * (in.Byte() % 144), SmallFloat(in));
    Store32(state_ + 0x60, in.Byte() % 8);
    Store8(state_ + 0x74, in.Byte());
    Store8(state_ + 0x75, in.Byte());
    Store8(state_ + 0x76, in.Byte());
    Store16(state_ + 0x248, static_cast<uint16_t>(HostileCount(in, 12, 0xFFFF)));
    for (const uint32_t b : blocks_) {
      for (uint32_t off = 0; off < kStateBlockSize; off += 4)
        Store32(b + off, (off & 4) ? std::bit_cast<uint32_t>(SmallFloat(in)) : in.Byte());
      Store32(b + 104, PickNode(in.Byte()));
      Store32(b + 108, PickNode(in.Byte()));
      Store32(b + 0x74, static_cast<uint32_t>(static_cast<int8_t>(in.Byte()) % 5));
    }
  }

  // The motion context: the builder's links, then random floats and words.
  void FillContext(Reader& in) {
    for (uint32_t off = 28; off < kContextSize; off += 4)
      Store32(context_ + off, (in.Byte() & 1) ? std::bit_cast<uint32_t>(SmallFloat(in)) : 0);
    Store32(context_ + 0, motion_);
    Store32(context_ + 4, in.Byte() % 4);
    Store32(context_ + 8, state_);
    Store32(context_ + 12, blocks_[3]);
    Store32(context_ + 16, blocks_[1]);
    Store32(context_ + 20, blocks_[0]);
    Store32(context_ + 24, blocks_[2]);
    Store32(context_ + 28, nodes_[in.Byte() % nodes_.size()]);
    for (uint32_t w = 0; w < 12; ++w)
      StoreFloat(motion_ + 4 * (in.Byte() % 100), SmallFloat(in));
  }

  struct Counts {
    uint8_t chain[vectors::kChainSlotCount];
    uint16_t ring;
  };
  static Counts ReadCounts() {
    Counts counts{};
    for (uint32_t c = 0; c < vectors::kChainSlotCount; ++c)
      counts.chain[c] = Load8(vectors::kChainTable.address() +
                              c * uint32_t{sizeof(vectors::ChainRecord)} + 28);
    counts.ring = vdk::mem::Load16(g_base, 0x82C6CF20);
    return counts;
  }
  // Within its bound, or out of it as the input planted it and the call left it.
  static void CheckCounts(const Counts& before) {
    const Counts after = ReadCounts();
    for (uint32_t c = 0; c < vectors::kChainSlotCount; ++c) {
      FuzzCheck(after.chain[c] <= vectors::kChainPointCapacity || after.chain[c] == before.chain[c],
                "a chain's count at most 100");
    }
    FuzzCheck(after.ring < vectors::kChainEventCount || after.ring == before.ring,
              "the event ring's index below 1000");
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

  // An object node (128 bytes) heading a game object (44 bytes) with transforms at a position,
  // a descriptor whose +12 is the node, a motion record and optionally the shared state record.
  void Object(uint32_t node, float x, float y, float z, bool state) {
    const uint32_t object = Block(44), descriptor = Block(64);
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
    if (state) Store32(object + offsetof(GameObject, object_state), state_);
    tavo::engine::objects::AddLiveRecord(LiveKind::kHandle, node, 128);
    tavo::engine::objects::AddLiveRecord(LiveKind::kGameObject, object, 44);
    palette_.push_back(node);
    palette_.push_back(object);
    nodes_.push_back(node);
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
    root_ = Block(128);
    const uint32_t root_global = Block(84), root_local = Block(84);
    Identity(root_global, 0, 0, 0);
    Identity(root_local, 0, 0, 0);
    Store32(root_ + 36, root_global);
    Store32(root_ + 32, root_local);
    const uint32_t stack_bottom = Block(84);
    Identity(stack_bottom, 0, 0, 0);
    Store32(0x82CA76A0, stack_bottom);
    words_ = Block(64);
    state_ = Block(kStateRecordSize);
    for (uint32_t i = 0; i < 4; ++i) {
      blocks_[i] = Block(kStateBlockSize);
      Store32(state_ + 4 * i, blocks_[i]);
    }
    context_ = Block(kContextSize);
    motion_ = Block(kMotionSize);
    Object(kOwner, 0, 0, 0, true);
    Object(Block(128), 10, 0, 0, true);
    Object(Block(128), 0, 10, 2, false);
    Object(Block(128), -5, 3, 0, false);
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
    for (const auto& [begin, end] : {std::pair{kRecordsBegin - kGuard, kRecordsBegin},
                                     std::pair{kRecordsEnd, kRecordsEnd + 4}}) {
      const std::vector<uint8_t> part = Snapshot(begin, end);
      bytes.insert(bytes.end(), part.begin(), part.end());
    }
    return bytes;
  }
  // The procedure and function tables' entries.
  static std::vector<uint8_t> Tables() {
    std::vector<uint8_t> bytes;
    for (const vdk::guest::ImageTable* t :
         {&interpreter::kProcedureTable, &interpreter::kFunctionTable}) {
      const std::vector<uint8_t> part = Snapshot(t->address, t->address + t->stride * t->count);
      bytes.insert(bytes.end(), part.begin(), part.end());
    }
    return bytes;
  }
  bool TablesIntact() const { return Tables() == tables_; }
  bool GuardsIntact() const { return Guards() == guards_; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ChainsWorld world;
  world.Run(data, size);
  return 0;
}
