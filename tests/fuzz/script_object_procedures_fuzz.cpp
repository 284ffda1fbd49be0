// The script built-ins of the object procedures, node graphs and motion services on hostile
// calls: each input is a sequence of calls through the image's procedure and function tables, any
// handler under any table index, with argument nodes of any type and value, on a planted scene of
// objects with and without motion records and models, the guest heap in checking mode. Only the
// handlers registered in the build are called; every other address a handler calls answers from a
// stub. After each call no heap block was written past its end and the tables are unchanged.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdk/guest/registry.h>
#include <vdk/ppc/memory.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/heap/process_heap.h>

#include "../support/script_node_layout.h"
#include "engine/objects/live_records.h"
#include "engine/objects/objects_records.h"
#include "fuzz_guest_world.h"
#include "fuzz_heap_checks.h"
#include "fuzz_target.h"
#include "script_builtin_calls.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_tables.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace interpreter = tavo::script::interpreter;
namespace layout = tavo::test::script;
using tavo::engine::objects::GameObject;
using tavo::engine::objects::LiveKind;
using tavo::engine::objects::ScriptSlot;

using tavo::fuzz::builtins::kFunc;
using tavo::fuzz::builtins::kProc;
using tavo::fuzz::builtins::Reader;
using tavo::fuzz::builtins::Slot;
// The handlers at the table slots the handlers' descriptions name.
constexpr Slot kSlots[] = {
    {kFunc, 171, 0x82255070},  // FuncNearestGraph
    {kFunc, 181, 0x822550E8},  // FuncGraphNeighbourQuery
    {kFunc, 182, 0x822550E8},  // FuncGraphNeighbourQuery
    {kFunc, 183, 0x822550E8},  // FuncGraphNeighbourQuery
    {kFunc, 184, 0x822550E8},  // FuncGraphNeighbourQuery
    {kFunc, 185, 0x822550E8},  // FuncGraphNeighbourQuery
    {kFunc, 186, 0x822550E8},  // FuncGraphNeighbourQuery
    {kFunc, 187, 0x822550E8},  // FuncGraphNeighbourQuery
    {kFunc, 209, 0x82254E90},  // FuncGraphEdgeByKeys
    {kFunc, 210, 0x82254E90},  // FuncGraphEdgeByKeys
    {kFunc, 211, 0x82254E90},  // FuncGraphEdgeByKeys
    {kFunc, 212, 0x82254E90},  // FuncGraphEdgeByKeys
    {kFunc, 242, 0x82254920},  // FuncMotionRecordZero
    {kFunc, 243, 0x82254920},  // FuncMotionRecordZero
    {kFunc, 248, 0x822547D0},  // FuncListedItemPoint
    {kFunc, 249, 0x822547D0},  // FuncListedItemPoint
    {kFunc, 250, 0x822547D0},  // FuncListedItemPoint
    {kFunc, 251, 0x822545A8},  // FuncListedItemCentre
    {kFunc, 252, 0x822545A8},  // FuncListedItemCentre
    {kFunc, 253, 0x822545A8},  // FuncListedItemCentre
    {kProc, 11, 0x8224F898},  // ProcSetNodeFlagAndLevel
    {kProc, 12, 0x8224F898},  // ProcSetNodeFlagAndLevel
    {kProc, 14, 0x8224F7D0},  // ProcSelectObjectKey
    {kProc, 15, 0x8224F7D0},  // ProcSelectObjectKey
    {kProc, 16, 0x8224F898},  // ProcSetNodeFlagAndLevel
    {kProc, 17, 0x8224F898},  // ProcSetNodeFlagAndLevel
    {kProc, 18, 0x8224F898},  // ProcSetNodeFlagAndLevel
    {kProc, 19, 0x8224F898},  // ProcSetNodeFlagAndLevel
    {kProc, 39, 0x8224EC80},  // ProcSetObjectRecordBytes
    {kProc, 39, 0x8224ED80},  // ProcSetObjectRecordByte347
    {kProc, 39, 0x8224EEE8},  // ProcSetNodeVectors
    {kProc, 78, 0x8224F4E0},  // ProcStartTargetAnimation
    {kProc, 80, 0x8224F4E0},  // ProcStartTargetAnimation
    {kProc, 81, 0x8224F4E0},  // ProcStartTargetAnimation
    {kProc, 82, 0x8224F4E0},  // ProcStartTargetAnimation
    {kProc, 83, 0x8224F4E0},  // ProcStartTargetAnimation
    {kProc, 84, 0x8224F4E0},  // ProcStartTargetAnimation
    {kProc, 85, 0x8224F4E0},  // ProcStartTargetAnimation
    {kProc, 86, 0x8224F4E0},  // ProcStartTargetAnimation
    {kProc, 87, 0x8224F4E0},  // ProcStartTargetAnimation
    {kProc, 88, 0x8224F4E0},  // ProcStartTargetAnimation
    {kProc, 131, 0x8224F770},  // ProcSetTargetFlag8
    {kProc, 148, 0x8224F2F0},  // ProcFaceMotionTowards
    {kProc, 149, 0x8224F2F0},  // ProcFaceMotionTowards
    {kProc, 195, 0x82248E78},  // ProcSetMotionModeVector
    {kProc, 201, 0x82248E78},  // ProcSetMotionModeVector
    {kProc, 207, 0x82248E78},  // ProcSetMotionModeVector
    {kProc, 213, 0x82248E78},  // ProcSetMotionModeVector
    {kProc, 219, 0x822482B0},  // ProcSetObjectPosition
    {kProc, 220, 0x822482B0},  // ProcSetObjectPosition
    {kProc, 221, 0x82248E78},  // ProcSetMotionModeVector
    {kProc, 227, 0x82248E78},  // ProcSetMotionModeVector
    {kProc, 260, 0x8224A298},  // ProcClearMotionLinkedRecord
    {kProc, 261, 0x8224A298},  // ProcClearMotionLinkedRecord
    {kProc, 273, 0x822483B0},  // ProcSetMotionFlag
    {kProc, 274, 0x822483B0},  // ProcSetMotionFlag
    {kProc, 275, 0x822483B0},  // ProcSetMotionFlag
    {kProc, 276, 0x822483B0},  // ProcSetMotionFlag
    {kProc, 277, 0x822483B0},  // ProcSetMotionFlag
    {kProc, 278, 0x822483B0},  // ProcSetMotionFlag
    {kProc, 279, 0x822483B0},  // ProcSetMotionFlag
    {kProc, 280, 0x822483B0},  // ProcSetMotionFlag
    {kProc, 281, 0x822483B0},  // ProcSetMotionFlag
    {kProc, 282, 0x822483B0},  // ProcSetMotionFlag
    {kProc, 283, 0x822483B0},  // ProcSetMotionFlag
    {kProc, 284, 0x822483B0},  // ProcSetMotionFlag
    {kProc, 285, 0x822483B0},  // ProcSetMotionFlag
    {kProc, 286, 0x822483B0},  // ProcSetMotionFlag
    {kProc, 287, 0x822483B0},  // ProcSetMotionFlag
    {kProc, 288, 0x822483B0},  // ProcSetMotionFlag
    {kProc, 289, 0x822483B0},  // ProcSetMotionFlag
    {kProc, 290, 0x822483B0},  // ProcSetMotionFlag
    {kProc, 291, 0x822483B0},  // ProcSetMotionFlag
    {kProc, 292, 0x82248958},  // ProcSetMotionParameter
    {kProc, 293, 0x82248958},  // ProcSetMotionParameter
    {kProc, 294, 0x82248958},  // ProcSetMotionParameter
    {kProc, 295, 0x82248958},  // ProcSetMotionParameter
    {kProc, 296, 0x82248958},  // ProcSetMotionParameter
    {kProc, 297, 0x82248958},  // ProcSetMotionParameter
    {kProc, 298, 0x82248958},  // ProcSetMotionParameter
    {kProc, 299, 0x82248C58},  // ProcSetMotionTriple
    {kProc, 300, 0x82248958},  // ProcSetMotionParameter
    {kProc, 301, 0x82248958},  // ProcSetMotionParameter
    {kProc, 302, 0x82248958},  // ProcSetMotionParameter
    {kProc, 303, 0x82248D20},  // ProcUpdateMotionVectors
    {kProc, 304, 0x82248958},  // ProcSetMotionParameter
    {kProc, 305, 0x82248D20},  // ProcUpdateMotionVectors
    {kProc, 306, 0x82248958},  // ProcSetMotionParameter
    {kProc, 307, 0x82248D20},  // ProcUpdateMotionVectors
    {kProc, 308, 0x8224A1A8},  // ProcAddVectorToListedMotion
    {kProc, 309, 0x82248E78},  // ProcSetMotionModeVector
    {kProc, 318, 0x82249EF0},  // ProcAttachToObject
    {kProc, 319, 0x82249EF0},  // ProcAttachToObject
    {kProc, 320, 0x8224A328},  // ProcSetMotionVectors
    {kProc, 321, 0x8224A328},  // ProcSetMotionVectors
    {kProc, 322, 0x82248958},  // ProcSetMotionParameter
    {kProc, 323, 0x82248958},  // ProcSetMotionParameter
    {kProc, 324, 0x82248958},  // ProcSetMotionParameter
    {kProc, 326, 0x82248958},  // ProcSetMotionParameter
    {kProc, 328, 0x82248958},  // ProcSetMotionParameter
    {kProc, 329, 0x82248958},  // ProcSetMotionParameter
    {kProc, 330, 0x82249FA0},  // ProcSetParentObject
    {kProc, 331, 0x82249FA0},  // ProcSetParentObject
    {kProc, 332, 0x82249FA0},  // ProcSetParentObject
    {kProc, 350, 0x8224A490},  // ProcSetObjectRecordFields
    {kProc, 351, 0x8224A490},  // ProcSetObjectRecordFields
    {kProc, 352, 0x8224A490},  // ProcSetObjectRecordFields
    {kProc, 353, 0x8224A5A0},  // ProcSetTwoBitField
    {kProc, 354, 0x8224A5A0},  // ProcSetTwoBitField
    {kProc, 355, 0x8224A5A0},  // ProcSetTwoBitField
    {kProc, 356, 0x8224A5A0},  // ProcSetTwoBitField
    {kProc, 357, 0x8224A5A0},  // ProcSetTwoBitField
    {kProc, 358, 0x8224A5A0},  // ProcSetTwoBitField
    {kProc, 359, 0x8224A5A0},  // ProcSetTwoBitField
    {kProc, 360, 0x8224A5A0},  // ProcSetTwoBitField
    {kProc, 361, 0x8224A5A0},  // ProcSetTwoBitField
    {kProc, 362, 0x8224A5A0},  // ProcSetTwoBitField
    {kProc, 363, 0x8224A5A0},  // ProcSetTwoBitField
    {kProc, 364, 0x8224A5A0},  // ProcSetTwoBitField
    {kProc, 366, 0x8224A7E0},  // ProcSetComponentFlag
    {kProc, 367, 0x8224A7E0},  // ProcSetComponentFlag
    {kProc, 368, 0x8224A7E0},  // ProcSetComponentFlag
    {kProc, 369, 0x8224A7E0},  // ProcSetComponentFlag
    {kProc, 370, 0x8224A7E0},  // ProcSetComponentFlag
    {kProc, 371, 0x8224A7E0},  // ProcSetComponentFlag
    {kProc, 372, 0x8224A8F0},  // ProcSetComponentLimit
    {kProc, 373, 0x8224A8F0},  // ProcSetComponentLimit
    {kProc, 374, 0x8224A8F0},  // ProcSetComponentLimit
    {kProc, 375, 0x82248150},  // ProcEngineStateBytes
    {kProc, 376, 0x82248150},  // ProcEngineStateBytes
    {kProc, 377, 0x82248150},  // ProcEngineStateBytes
    {kProc, 379, 0x8224BBE8},  // ProcControllerSlotSettings
    {kProc, 380, 0x8224BBE8},  // ProcControllerSlotSettings
    {kProc, 381, 0x8224BBE8},  // ProcControllerSlotSettings
    {kProc, 382, 0x8224BBE8},  // ProcControllerSlotSettings
    {kProc, 431, 0x8224C468},  // ProcSetObjectLinkState
    {kProc, 432, 0x8224C5A0},  // ProcSetObjectLightEnabled
    {kProc, 438, 0x8224C710},  // ProcSetObjectLinkParams
    {kProc, 439, 0x8224C710},  // ProcSetObjectLinkParams
    {kProc, 440, 0x8224C710},  // ProcSetObjectLinkParams
    {kProc, 442, 0x8224CD00},  // ProcSetPositionRecord
    {kProc, 443, 0x8224CD00},  // ProcSetPositionRecord
    {kProc, 445, 0x8224C620},  // ProcSetObjectFlags24
    {kProc, 446, 0x8224C620},  // ProcSetObjectFlags24
    {kProc, 447, 0x8224C620},  // ProcSetObjectFlags24
    {kProc, 448, 0x8224C620},  // ProcSetObjectFlags24
    {kProc, 459, 0x8224ED80},  // ProcSetObjectRecordByte347
    {kProc, 460, 0x8224C810},  // ProcTargetNodePlacement
    {kProc, 461, 0x8224C810},  // ProcTargetNodePlacement
    {kProc, 462, 0x8224C810},  // ProcTargetNodePlacement
    {kProc, 463, 0x8224C810},  // ProcTargetNodePlacement
    {kProc, 464, 0x8224C810},  // ProcTargetNodePlacement
    {kProc, 465, 0x8224C810},  // ProcTargetNodePlacement
    {kProc, 468, 0x8224D870},  // ProcMoveNodeWithReferences
    {kProc, 469, 0x8224D870},  // ProcMoveNodeWithReferences
    {kProc, 470, 0x8224D870},  // ProcMoveNodeWithReferences
    {kProc, 471, 0x8224D870},  // ProcMoveNodeWithReferences
    {kProc, 472, 0x8224D870},  // ProcMoveNodeWithReferences
    {kProc, 473, 0x8224D870},  // ProcMoveNodeWithReferences
    {kProc, 474, 0x8224D870},  // ProcMoveNodeWithReferences
    {kProc, 475, 0x8224D870},  // ProcMoveNodeWithReferences
    {kProc, 476, 0x8224D870},  // ProcMoveNodeWithReferences
    {kProc, 477, 0x8224D870},  // ProcMoveNodeWithReferences
    {kProc, 488, 0x8224EA88},  // ProcEditNodeGroupItems
    {kProc, 489, 0x8224EA88},  // ProcEditNodeGroupItems
    {kProc, 490, 0x8224EA88},  // ProcEditNodeGroupItems
    {kProc, 491, 0x8224EA88},  // ProcEditNodeGroupItems
    {kProc, 492, 0x8224EA88},  // ProcEditNodeGroupItems
    {kProc, 493, 0x8224EA88},  // ProcEditNodeGroupItems
    {kProc, 494, 0x8224C810},  // ProcTargetNodePlacement
    {kProc, 495, 0x8224DE08},  // ProcRotateNodeWithReferences
    {kProc, 496, 0x8224DE08},  // ProcRotateNodeWithReferences
    {kProc, 497, 0x8224DE08},  // ProcRotateNodeWithReferences
    {kProc, 498, 0x8224DE08},  // ProcRotateNodeWithReferences
    {kProc, 499, 0x8224DE08},  // ProcRotateNodeWithReferences
    {kProc, 500, 0x8224DE08},  // ProcRotateNodeWithReferences
    {kProc, 501, 0x8224DE08},  // ProcRotateNodeWithReferences
    {kProc, 502, 0x8224DE08},  // ProcRotateNodeWithReferences
    {kProc, 503, 0x8224DE08},  // ProcRotateNodeWithReferences
    {kProc, 504, 0x8224DE08},  // ProcRotateNodeWithReferences
    {kProc, 505, 0x8224DE08},  // ProcRotateNodeWithReferences
    {kProc, 506, 0x8224DE08},  // ProcRotateNodeWithReferences
    {kProc, 507, 0x8224DE08},  // ProcRotateNodeWithReferences
    {kProc, 508, 0x8224DE08},  // ProcRotateNodeWithReferences
    {kProc, 509, 0x8224DE08},  // ProcRotateNodeWithReferences
    {kProc, 510, 0x8224DE08},  // ProcRotateNodeWithReferences
    {kProc, 511, 0x8224DE08},  // ProcRotateNodeWithReferences
    {kProc, 512, 0x8224DE08},  // ProcRotateNodeWithReferences
    {kProc, 513, 0x8224DE08},  // ProcRotateNodeWithReferences
    {kProc, 514, 0x8224DE08},  // ProcRotateNodeWithReferences
    {kProc, 516, 0x8224E0D0},  // ProcAimNodeWithReferences
    {kProc, 517, 0x8224E0D0},  // ProcAimNodeWithReferences
    {kProc, 518, 0x8224E0D0},  // ProcAimNodeWithReferences
    {kProc, 519, 0x8224E0D0},  // ProcAimNodeWithReferences
    {kProc, 520, 0x8224E0D0},  // ProcAimNodeWithReferences
    {kProc, 521, 0x8224E0D0},  // ProcAimNodeWithReferences
    {kProc, 522, 0x8224E0D0},  // ProcAimNodeWithReferences
    {kProc, 523, 0x8224E0D0},  // ProcAimNodeWithReferences
    {kProc, 524, 0x8224E0D0},  // ProcAimNodeWithReferences
    {kProc, 525, 0x8224E0D0},  // ProcAimNodeWithReferences
    {kProc, 528, 0x8224CE40},  // ProcTurnTargetTowardPoint
    {kProc, 558, 0x8224EC80},  // ProcSetObjectRecordBytes
    {kProc, 559, 0x8224EC80},  // ProcSetObjectRecordBytes
    {kProc, 560, 0x8224EC80},  // ProcSetObjectRecordBytes
    {kProc, 564, 0x8224EEE8},  // ProcSetNodeVectors
    {kProc, 565, 0x8224EEE8},  // ProcSetNodeVectors
    {kProc, 707, 0x8224FDF0},  // ProcSetOwnRecordByte9
    {kProc, 708, 0x8224FDF0},  // ProcSetOwnRecordByte9
    {kProc, 868, 0x8224F4E0},  // ProcStartTargetAnimation
    {kProc, 869, 0x8224F4E0},  // ProcStartTargetAnimation
    {kProc, 870, 0x8224F4E0},  // ProcStartTargetAnimation
};
// The node transform procedure has no address of its own: the image's slots 172 to 254 hold
// one word, which the build binds by slot 172.
constexpr uint32_t kTransformWord = 0x8280A000;
constexpr uint32_t kTransformFirst = 172;
constexpr uint32_t kTransformLast = 254;

constexpr uint32_t kOwner = 0x82950000;
constexpr uint32_t kMaxCalls = 24;
constexpr uint32_t kMaxArgs = 7;
constexpr uint32_t kRunWork = 20000;

uint8_t* g_base = nullptr;
void Store32(uint32_t a, uint32_t v) { vdk::mem::Store32(g_base, a, v); }
void Store8(uint32_t a, uint8_t v) { vdk::mem::Store8(g_base, a, v); }
uint32_t Load32(uint32_t a) { return vdk::mem::Load32(g_base, a); }
void StoreFloat(uint32_t a, float f) { Store32(a, std::bit_cast<uint32_t>(f)); }


class ProceduresWorld {
 public:
  ProceduresWorld() {
    g_base = guest_.base();
    for (const Slot& s : kSlots) {
      if (vdk::runtime::ReadFunctionTable(guest_.base(), s.address) != nullptr) handlers_.push_back(s);
    }
    PlantTables();
    vdk::guest::BindImageSlots(g_base);
    if (vdk::runtime::ReadFunctionTable(g_base, kTransformWord) != nullptr) {
      for (uint32_t i = kTransformFirst; i <= kTransformLast; ++i)
        handlers_.push_back({kProc, i, kTransformWord});
    }
    // Every address no function serves answers from the stub (callees of unbuilt subsystems).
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
    const uint32_t words = heap.AllocateZeroed(1, 64);
    FuzzCheck(nodes && value && words, "the call's blocks");
    interpreter::ClearNodeArrays();
    interpreter::RegisterNodeArray(nodes, kMaxArgs + 3);
    for (uint32_t i = 0; i < 16; ++i) Store32(words + 4 * i, in.Word());
    for (uint32_t call = 0; call < kMaxCalls && in.more(); ++call) {
      const Slot& h = handlers_[(in.Byte() << 8 | in.Byte()) % handlers_.size()];
      const uint8_t how = in.Byte();
      const vdk::guest::ImageTable& table = h.table == kProc ? interpreter::kProcedureTable : interpreter::kFunctionTable;
      // Mostly the handler's own slot; otherwise any index of its table, the handler planted there.
      uint32_t index = h.index;
      if ((how & 3) == 0) index = (in.Byte() << 8 | in.Byte()) % table.count;
      const uint32_t entry = table.EntryAddress(index);
      const uint32_t saved_word = Load32(entry);
      const uint8_t saved_flag = vdk::mem::Load8(g_base, entry + 4);
      Store32(entry, h.address);
      Store8(entry + 4, (how & 4) ? 1 : 0);
      // A pending target: an object node, as an object-reference prefix leaves one.
      Store32(0x82B3CB30, (how & 8) ? nodes_[in.Byte() % nodes_.size()] : 0);
      const uint32_t args = in.Byte() % (kMaxArgs + 1);
      WriteNode(nodes, index, 0, h.table == kProc ? layout::kTypeCallProcedure : layout::kTypeCallFunction);
      for (uint32_t a = 0; a < args; ++a) {
        const uint8_t kind = in.Byte();
        uint32_t payload = 0;
        uint8_t type = layout::kTypeInteger;
        switch (kind % 6) {
          case 0: payload = static_cast<uint32_t>(static_cast<int8_t>(in.Byte())); break;
          case 1: type = layout::kTypeFloat; payload = in.Word(); break;
          case 2: type = layout::kTypeObject; payload = Pick(in.Byte()); break;
          case 3: type = layout::kTypeVectorConstant; payload = words + 4 * (in.Byte() % 12); break;
          case 4: payload = Pick(in.Byte()); break;
          default: payload = in.Word(); break;
        }
        WriteNode(nodes + 8 * (1 + a), payload, 1, type);
      }
      WriteNode(nodes + 8 * (1 + args), 0, 0, layout::kTypeEnd);
      WriteNode(nodes + 8 * (2 + args), 0, 0, layout::kTypeEnd);
      interpreter::kEvaluateScriptNode(kOwner, nodes, value);
      Store32(entry, saved_word);
      Store8(entry + 4, saved_flag);
      tavo::fuzz::HeapChecks::AfterStep(heap);
    }
    FuzzCheck(TablesIntact(), "the image's tables unchanged");
    interpreter::ClearNodeArrays();
    for (const uint32_t block : {nodes, value, words}) FuzzCheck(heap.Free(block), "a block intact");
    checks_.AfterRun(heap);
  }

 private:
  tavo::fuzz::GuestFuzzWorld guest_;  // first: set up before and torn down after the rest
  std::vector<Slot> handlers_;
  uint32_t root_ = 0;
  std::vector<uint32_t> palette_;
  std::vector<uint32_t> nodes_;    // the planted object nodes  // planted nodes, objects and records a payload may name
  std::vector<uint8_t> tables_;
  tavo::fuzz::HeapChecks checks_;

  static void WriteNode(uint32_t node, uint32_t payload, uint8_t depth, uint8_t type) {
    tavo::fuzz::builtins::WriteNode(g_base, node, payload, depth, type);
  }

  uint32_t Pick(uint8_t b) const { return palette_[b % palette_.size()]; }

  void PlantTables() {
    Store32(0x82005390, 0);
    tavo::fuzz::builtins::PlantNodeHandlers(g_base);
    for (const Slot& s : handlers_) {
      const auto& t = s.table == kProc ? interpreter::kProcedureTable : interpreter::kFunctionTable;
      Store32(t.EntryAddress(s.index), s.address);
    }
    for (uint32_t i = kTransformFirst; i <= kTransformLast; ++i)
      Store32(interpreter::kProcedureTable.EntryAddress(i), kTransformWord);
  }

  // A heap block of the size, zero-filled.
  static uint32_t Block(uint32_t size) {
    const uint32_t b = vdk::heap::ProcessHeap()->AllocateZeroed(1, size);
    FuzzCheck(b != 0, "a scene block");
    return b;
  }
  static void Identity(uint32_t t) {
    Store32(t, 1);
    for (int i = 0; i < 16; ++i) StoreFloat(t + 4 + 4 * i, i % 5 == 0 ? 1.0f : 0.0f);
    for (int i = 0; i < 4; ++i) StoreFloat(t + 68 + 4 * i, 1.0f);
  }

  // An object node (128 bytes) heading a game object (44 bytes), with transforms, a descriptor
  // whose +12 is the node, and optionally a motion record and a model with sub-elements.
  uint32_t Object(uint32_t node, bool motion, uint32_t elements) {
    const uint32_t object = Block(44);
    const uint32_t descriptor = Block(64);
    const uint32_t global = Block(84), local = Block(84);
    Identity(global);
    Identity(local);
    Store32(node, 2);
    Store32(node + 4, object);
    Store32(node + 28, root_);
    Store32(node + 32, local);
    Store32(node + 36, global);
    Store32(object + 4, descriptor);
    Store32(descriptor + 12, node);
    if (motion) {
      const uint32_t cell = Block(8), record = Block(0x328), placement = Block(32);
      Store32(object + 8, cell);
      Store32(cell, record);
      Store32(cell + 4, placement);
    }
    if (elements != 0) {
      const uint32_t model = Block(436), entries = Block(140 * elements);
      Store32(object, model);
      Store32(model + 0x94, entries);
      Store32(model + 0x98, elements);
      for (uint32_t e = 0; e + 1 < elements; ++e) {
        const uint32_t sub = Block(128), sub_global = Block(84);
        Identity(sub_global);
        Store32(sub + 36, sub_global);
        Store32(sub + 32, Block(84));
        Store32(sub + 28, node);
        Store32(entries + 140 * e, sub);
      }
    }
    tavo::engine::objects::AddLiveRecord(LiveKind::kHandle, node, 128);
    tavo::engine::objects::AddLiveRecord(LiveKind::kGameObject, object, 44);
    palette_.push_back(node);
    palette_.push_back(object);
    nodes_.push_back(node);
    return object;
  }

  void PlantScene() {
    StoreFloat(0x82005388, 1.0f);
    StoreFloat(0x8200FC00, 0.017453292f);
    StoreFloat(0x82005DA0, 0.01f);
    // The scene root every object node hangs below.
    root_ = Block(128);
    const uint32_t root_global = Block(84);
    Identity(root_global);
    Store32(root_ + 36, root_global);
    const uint32_t root_local = Block(84);
    Identity(root_local);
    Store32(root_ + 32, root_local);
    // The transform stack's bottom slot: the identity the global transforms are composed from.
    const uint32_t stack_bottom = Block(84);
    Identity(stack_bottom);
    Store32(0x82CA76A0, stack_bottom);
    // The owner: object node at its fixed address, with its script slot (a whole record: the
    // handlers write its bytes) whose word 0 is the script holder.
    const uint32_t owner_object = Object(kOwner, true, 3);
    const uint32_t script_slot = Block(sizeof(ScriptSlot)), holder = Block(32);
    Store32(owner_object + offsetof(GameObject, script_slot), script_slot);
    Store32(script_slot + offsetof(ScriptSlot, model), holder);
    Object(Block(128), false, 0);
    Object(Block(128), true, 0);
    Object(Block(128), false, 2);
    const uint32_t position = Block(20);
    tavo::engine::objects::AddLiveRecord(LiveKind::kRecord, position, 20);
    Store32(position + 16, kOwner);
    palette_.push_back(position);
    palette_.push_back(0);
    palette_.push_back(Block(128));  // memory no record lives in
    tables_ = Snapshot();
  }

  std::vector<uint8_t> Snapshot() const {
    std::vector<uint8_t> bytes;
    for (uint32_t a = 0x82839838; a < 0x8283C4D8; ++a) bytes.push_back(vdk::mem::Load8(g_base, a));
    return bytes;
  }
  bool TablesIntact() const { return Snapshot() == tables_; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ProceduresWorld world;
  world.Run(data, size);
  return 0;
}
