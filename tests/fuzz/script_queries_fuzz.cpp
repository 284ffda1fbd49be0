// The query, search, route, trace, number and text built-ins on hostile calls: each input is a
// sequence of calls through the image's function table, any handler under one of its own indices
// or any other, with argument nodes of numbers, vectors, texts, object references and forged
// addresses, on a planted scene: volumes under the level root with their object lists, portals and
// links, objects with descriptors, motion records, route slots and flag sets, a waypoint graph and
// the paged text file. The guest heap is in checking mode and the engine allocator a tracking
// double. Only the handlers registered in the build are called; every other address a handler
// calls answers from a stub. After each call no heap block was written past its end; after each
// input the image's tables and the scene's lists and counts are as planted, and the blocks the
// handlers keep are bounded. The script variables are linked again before each input (a read-once
// built-in deletes an unkept one); after it the list holds only planted variables in their order,
// its links, tail and count agree, a variable off the list is an unkept one, and no listed
// variable or its elements was written.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdk/guest/strings.h>
#include <vdk/ppc/memory.h>
#include <vdkruntime/crt/convert.h>
#include <vdkruntime/files/file_system.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/heap/process_heap.h>

#include "../support/script_node_layout.h"
#include "engine/objects/live_records.h"
#include "frontend/menus/menus_records.h"
#include "fuzz_engine_allocator.h"
#include "fuzz_files.h"
#include "fuzz_guest_world.h"
#include "fuzz_heap_checks.h"
#include "fuzz_target.h"
#include "render/scene_driver/scene_driver_api.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_tables.h"
#include "script/queries/paged_text_records.h"
#include "script/typed_values/node_graphs_api.h"
#include "script_builtin_calls.h"

namespace {

using tavo::engine::objects::LiveKind;
using tavo::fuzz::FuzzCheck;
using tavo::fuzz::builtins::Reader;
namespace interpreter = tavo::script::interpreter;
namespace layout = tavo::test::script;
namespace graphs = tavo::script::typed_values;

// One function-table handler and the indices it serves (first == last == 0: any index).
struct Handler {
  uint32_t address;
  uint16_t first, last;
};
constexpr Handler kHandlers[] = {
    {0x822554A0, 0, 0},      // FnFindListItemById
    {0x82255528, 0, 0},      // FnBitMask
    {0x822556B8, 218, 218},  // FnTargetAnimationWord
    {0x82255730, 166, 166},  // FuncFlaggedObjectCount
    {0x82255798, 239, 239},  // FuncTakeNamedRecordWord
    {0x82255838, 0, 0},      // FnDotProduct
    {0x822558C8, 235, 237},  // FnSystemCommand (and 440)
    {0x82255AB8, 238, 238},  // FnTakeFlagB
    {0x82255AF0, 240, 240},  // FnCompareTextNoCase
    {0x82255B90, 241, 241},  // FuncFixedText
    {0x82255BB8, 0, 0},      // FnFrameTime
    {0x822562B0, 0, 0},      // FnReflectVector
    {0x822563E8, 343, 345},  // FnObjectSlot
    {0x822564E8, 0, 0},      // FuncControlLabel
    {0x82256540, 0, 0},      // FnFalse
    {0x82256558, 0, 0},      // FnTextLanguage
    {0x82256578, 0, 0},      // FnTextLanguageNext
    {0x82256598, 0, 0},      // FuncEngineTableText
    {0x822565F8, 0, 0},      // FnTextToInteger
    {0x82256650, 0, 0},      // FnRendererQueryA
    {0x82256698, 0, 0},      // FnRendererQueryB
    {0x822566E0, 0, 0},      // FnRendererQueryC
    {0x82256728, 0, 0},      // FuncAlwaysOne
    {0x82256778, 0, 0},      // FuncScratchText
    {0x822567C0, 0, 0},      // FuncFixedHundred
    {0x82256808, 0, 0},      // FnTrue
    {0x82256820, 0, 0},      // FnTargetedEvaluateFalse
    {0x82256878, 367, 375},  // FnIntegerArithmetic
    {0x822569C8, 0, 0},      // FnBitwiseNot
    {0x82256A10, 376, 376},  // FnGameRegion
    {0x82256A68, 377, 379},  // FuncPagedTextFile
    {0x82257280, 438, 439},  // FnFrontEndQuery
    {0x822572E8, 0, 0},      // FuncRecordFloat
    {0x82257338, 0, 0},      // FnWorldPositionOf
    {0x822573E8, 39, 44},    // FnChooseNumber
    {0x822575D0, 22, 22},    // FuncIntegerOrRandom
    {0x82257688, 0, 0},      // FnTurnByTargetTransform
    {0x822576E8, 0, 0},      // FnNoOperation
    {0x822576F0, 0, 0},      // FnTurnByTargetRotation
    {0x82257760, 0, 0},      // FnPowerBlend
    {0x82257910, 46, 51},    // FnObjectCounter
    {0x82257AE8, 67, 68},    // FnEngineClock
    {0x82257B60, 70, 127},   // FuncControllerInput
    {0x82257F50, 0, 0},      // FuncConstOne
    {0x82257F68, 0, 0},      // FuncConstZero
    {0x82257F80, 0, 0},      // FnFixedIntegerA
    {0x82257FD0, 0, 0},      // FnMaterialQuery
    {0x82258478, 87, 97},    // FnColourOperation
    {0x822587A8, 0, 0},      // FnFrameFloat
    {0x822587C8, 107, 109},  // FnStateNodeList
    {0x82258868, 113, 113},  // FuncNameIndex
    {0x822588D8, 114, 120},  // FuncPadSlotSetting
    {0x822589F8, 122, 122},  // FnCountTextPieces
    {0x82258AB8, 128, 130},  // FnNamedRecord
    {0x82258BB8, 134, 136},  // FnPadQuery
    {0x82258D98, 441, 441},  // FnIndexedSixty
    {0x82258DC0, 442, 442},  // FnIndexedZero
    {0x82258DE8, 0, 0},      // FnJitterVector
    {0x82258E68, 0, 0},      // FuncRenderFlagsBothSet
    {0x82258EC0, 0, 0},      // FnRenderContextFlagPair
    {0x82258F18, 0, 0},      // FnCachedRenderFlagA
    {0x82258F68, 0, 0},      // FnCachedRenderFlagB
    {0x82258FB8, 0, 0},      // FnStorageCall
    {0x82259008, 0, 0},      // FnEvaluateFalse
    {0x82259048, 111, 112},  // FnFlagSelectedConstant
    {0x822590B0, 0, 0},      // FuncEffectStateWord
    {0x822595D8, 77, 77},    // FuncPlanarDirection
    {0x82259778, 257, 259},  // FnCollisionShapeExtent
    {0x82259920, 254, 256},  // FnCollisionShapeMainAxis
    {0x82259AF8, 260, 260},  // FuncNearestPointOffset
    {0x82259E68, 231, 234},  // FuncShowTextObject
    {0x8225AF08, 153, 171},  // FnFindObject
    {0x8225B5D8, 188, 194},  // FnBuildRoute
    {0x8225B8C0, 195, 207},  // FnRouteCursor
    {0x8225BCC8, 172, 172},  // FnFindWaypointContaining
    {0x8225BE78, 173, 180},  // FnFindWaypoint
    {0x8225C5C8, 0, 0},      // FnRouteEndProximity
    {0x8225C750, 0, 0},      // FnGetObjectFlagSet
    {0x8225C7B0, 220, 221},  // FnVectorCrossNormalise
    {0x8225CD10, 156, 157},  // FnNearestZoneObject
    {0x8225DBD0, 309, 312},  // FnTextQuery
    {0x8225DFD8, 285, 287},  // FnSegmentTraceQuery
    {0x8225E230, 0, 0},      // FuncSegmentHitPoint
    {0x8225E408, 0, 0},      // FuncSegmentQuery
    {0x8225E718, 268, 270},  // FnDirectionComparison
    {0x8225F6B8, 365, 365},  // FnTextVariableOperation
    {0x8225F920, 0, 0},      // FnDistanceToObject
    {0x8225FA18, 0, 0},      // FnDistanceBetweenOrigins
    {0x8225FAF0, 0, 0},      // FnTargetPosition
    {0x8225FB58, 0, 0},      // FnOwnerPosition
    {0x8225FB90, 0, 0},      // FnStepAlongCurve
    {0x8225FEE8, 0, 0},      // FnFollowRoundedCorner
    {0x82260A78, 0, 0},      // FnAbsoluteValue
    {0x82260AE8, 24, 38},    // FnNumberOperation
    {0x82260EB8, 262, 267},  // FnVectorOperation
};

constexpr uint32_t kOwner = 0x82950000;
constexpr uint32_t kScratch = 0x38000000;  // the data path
constexpr uint32_t kMaxCalls = 24;
constexpr uint32_t kMaxArgs = 7;
constexpr uint32_t kRunWork = 20000;
constexpr uint32_t kPendingTarget = 0x82B3CB30;
constexpr uint32_t kLevelRootCell = 0x82C060A4;
constexpr uint32_t kObjectCollisionSet = 0x82C06070;
constexpr uint32_t kFindVolume = tavo::render::scene_driver::kFindVolumeForPoint.kAddress;
constexpr uint32_t kVolumeRecordSize = 416;
constexpr uint32_t kLocalizedTextSize = 64;
constexpr int kGrid = 2;
constexpr int kWaypoints = 5;
// More blocks than this kept by the handlers from one input to the next is a leak.
constexpr size_t kMostKeptBlocks = 256;

uint8_t* g_base = nullptr;
void Store32(uint32_t a, uint32_t v) {
  vdk::mem::Store32(g_base, a, v);
}
void Store8(uint32_t a, uint8_t v) {
  vdk::mem::Store8(g_base, a, v);
}
uint32_t Load32(uint32_t a) {
  return vdk::mem::Load32(g_base, a);
}
void StoreFloat(uint32_t a, float f) {
  Store32(a, std::bit_cast<uint32_t>(f));
}

uint32_t g_localized = 0;  // the text every localized id names
uint32_t DataPath() {
  return kScratch;
}
int32_t ParseDecimal(uint32_t text) {
  return vdk::crt::Atoi(text);
}
uint32_t LocalizedText(uint32_t) {
  return g_localized;
}
// The volumes as the scene driver would find them: (node, record) pairs.
std::vector<std::pair<uint32_t, uint32_t>> g_volumes;
float FloatAt(uint32_t a) {
  return std::bit_cast<float>(vdk::mem::Load32(g_base, a));
}
// The volume node whose box holds the point, or 0.
uint32_t FindVolumeForPoint(uint32_t /*root*/, uint32_t point) {
  const float p[3] = {FloatAt(point), FloatAt(point + 4), FloatAt(point + 8)};
  for (const auto& [node, record] : g_volumes) {
    bool inside = true;
    for (uint32_t k = 0; k < 3; ++k)
      inside = inside && p[k] >= FloatAt(record + 96 + 4 * k) && p[k] <= FloatAt(record + 108 + 4 * k);
    if (inside) return node;
  }
  return 0;
}

class QueriesWorld {
 public:
  QueriesWorld() {
    g_base = guest_.base();
    FuzzCheck(guest_.memory().Commit(kScratch, 0x1000), "the scratch region");
    for (const Handler& h : kHandlers) {
      if (vdk::runtime::ReadFunctionTable(g_base, h.address) != nullptr) handlers_.push_back(h);
    }
    vdk::runtime::WriteFunctionTable(g_base, 0x82189610,
                                     vdk::guest::HostFunction<&tavo::fuzz::EngineAlloc>());
    vdk::runtime::WriteFunctionTable(g_base, 0x82189958,
                                     vdk::guest::HostFunction<&tavo::fuzz::EngineFree>());
    vdk::runtime::WriteFunctionTable(g_base, 0x82226B10, vdk::guest::HostFunction<&DataPath>());
    vdk::runtime::WriteFunctionTable(g_base, 0x82101CB0,
                                     vdk::guest::HostFunction<&ParseDecimal>());
    vdk::runtime::WriteFunctionTable(g_base, 0x82133348,
                                     vdk::guest::HostFunction<&LocalizedText>());
    if (vdk::runtime::ReadFunctionTable(g_base, kFindVolume) == nullptr)
      vdk::runtime::WriteFunctionTable(g_base, kFindVolume,
                                       vdk::guest::HostFunction<&FindVolumeForPoint>());
    tavo::fuzz::builtins::PlantNodeHandlers(g_base);
    Store32(0x82005390, 0);
    tavo::fuzz::builtins::StubUnservedAddresses(g_base);
    interpreter::SetMaxRunWork(kRunWork);
    PlantPagedTextFile();
    PlantScene();
    tables_ = Snapshot(0x82839838, 0x8283C4D8);
    kept_ = tavo::fuzz::EngineBlocks().size();
  }
  ~QueriesWorld() { vdk::files::FileSystem::Get().Configure({}); }
  QueriesWorld(const QueriesWorld&) = delete;
  QueriesWorld& operator=(const QueriesWorld&) = delete;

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
    LinkVariables();
    vdk::guest::WriteString(g_localized, std::string(kLocalizedTextSize - 1, 't'),
                            kLocalizedTextSize);
    for (uint32_t i = 0; i < 16; ++i) Store32(words + 4 * i, in.Word());
    const auto& table = interpreter::kFunctionTable;
    for (uint32_t call = 0; call < kMaxCalls && in.more(); ++call) {
      const Handler& h = handlers_[in.Half() % handlers_.size()];
      const uint8_t how = in.Byte();
      // Mostly one of the handler's own indices; otherwise any index of the table.
      uint32_t index = h.first + in.Byte() % (h.last - h.first + 1u);
      if (h.first == 0 || (how & 3) == 0) index = in.Half() % table.count;
      const uint32_t entry = table.EntryAddress(index);
      const uint32_t saved_word = Load32(entry);
      const uint8_t saved_flag = vdk::mem::Load8(g_base, entry + 4);
      Store32(entry, h.address);
      Store8(entry + 4, (how & 4) ? 1 : 0);
      // Sometimes a localized text id in the result, as a text variable is read into.
      if (how & 16) {
        Store32(value, in.Byte());
        Store32(value + 12, interpreter::kTextIdValue);
      }
      // A pending target: an object node, as an object-reference prefix leaves one.
      Store32(kPendingTarget, (how & 8) ? objects_[in.Byte() % objects_.size()] : 0);
      const uint32_t args = in.Byte() % (kMaxArgs + 1);
      WriteNode(nodes, index, 0, layout::kTypeCallFunction);
      for (uint32_t a = 0; a < args; ++a) WriteArgument(in, nodes + 8 * (1 + a), words);
      WriteNode(nodes + 8 * (1 + args), 0, 0, layout::kTypeEnd);
      WriteNode(nodes + 8 * (2 + args), 0, 0, layout::kTypeEnd);
      interpreter::kEvaluateScriptNode(kOwner, nodes, value);
      Store32(entry, saved_word);
      Store8(entry + 4, saved_flag);
      tavo::fuzz::HeapChecks::AfterStep(heap);
    }
    FuzzCheck(Snapshot(0x82839838, 0x8283C4D8) == tables_, "the image's tables unchanged");
    FuzzCheck(LevelSnapshot() == level_, "the level's lists and counts unchanged");
    CheckVariables();
    FuzzCheck(tavo::fuzz::EngineBlocks().size() <= kept_ + kMostKeptBlocks,
              "the handlers keep a bounded number of blocks");
    interpreter::ClearNodeArrays();
    for (const uint32_t block : {nodes, value, words}) FuzzCheck(heap.Free(block), "a block intact");
    checks_.AfterRun(heap);
  }

 private:
  tavo::fuzz::GuestFuzzWorld guest_{32};  // first: set up before and torn down after the rest
  tavo::fuzz::TempFolder top_{"script_queries_"};
  std::vector<Handler> handlers_;
  std::vector<uint32_t> palette_;  // words an argument may name: records, graphs, forged blocks
  std::vector<uint32_t> texts_;
  std::vector<uint32_t> objects_;  // the object nodes
  std::vector<uint32_t> volumes_;  // the volume records
  std::vector<uint32_t> classes_;  // the animation sets
  std::vector<uint8_t> tables_;
  std::vector<uint32_t> level_;
  size_t kept_ = 0;
  // A script variable as planted: its node and fields, and the element storage it names.
  struct Variable {
    uint32_t node, name;
    uint8_t flags, count;
    uint32_t value;
  };
  std::vector<Variable> variables_;
  std::vector<uint8_t> variable_storage_;
  std::vector<std::pair<uint32_t, uint32_t>> storage_blocks_;  // address, size
  uint32_t root_ = 0;
  tavo::fuzz::HeapChecks checks_;

  static void WriteNode(uint32_t node, uint32_t payload, uint8_t depth, uint8_t type) {
    tavo::fuzz::builtins::WriteNode(g_base, node, payload, depth, type);
  }

  void WriteArgument(Reader& in, uint32_t node, uint32_t words) {
    const uint8_t kind = in.Byte();
    uint32_t payload = 0;
    uint8_t type = layout::kTypeInteger;
    switch (kind % 8) {
      case 0: payload = static_cast<uint32_t>(static_cast<int8_t>(in.Byte())); break;
      case 1: type = layout::kTypeFloat; payload = in.Word(); break;
      case 2: type = layout::kTypeObject; payload = objects_[in.Byte() % objects_.size()]; break;
      case 3: type = layout::kTypeVectorConstant; payload = words + 4 * (in.Byte() % 14); break;
      case 4: type = layout::kTypeText; payload = texts_[in.Byte() % texts_.size()]; break;
      case 5: type = layout::kTypeTextId; payload = in.Byte(); break;
      case 6: payload = palette_[in.Byte() % palette_.size()]; break;
      default: payload = in.Word(); break;  // any word: a forged address among them
    }
    WriteNode(node, payload, 1, type);
  }

  // A heap block of the size, zero-filled.
  static uint32_t Block(uint32_t size) {
    const uint32_t b = vdk::heap::ProcessHeap()->AllocateZeroed(1, size);
    FuzzCheck(b != 0, "a scene block");
    return b;
  }
  static uint32_t Transform(float x, float y, float z) {
    const uint32_t t = Block(84);
    Store32(t, 2);
    for (int i = 0; i < 16; ++i) StoreFloat(t + 4 + 4 * i, i % 5 == 0 ? 1.0f : 0.0f);
    StoreFloat(t + 52, x);
    StoreFloat(t + 56, y);
    StoreFloat(t + 60, z);
    for (int i = 0; i < 4; ++i) StoreFloat(t + 68 + 4 * i, 1.0f);
    return t;
  }
  static uint32_t Node(uint32_t at, uint32_t kind, uint32_t owner, uint32_t parent, float x,
                       float y, float z) {
    const uint32_t node = at != 0 ? at : Block(128);
    Store32(node, kind);
    Store32(node + 4, owner);
    Store32(node + 28, parent);
    Store32(node + 32, Transform(x, y, z));
    Store32(node + 36, Transform(x, y, z));
    return node;
  }
  // A list of {item, next} cells; answers the first.
  static uint32_t Cells(const std::vector<uint32_t>& items) {
    uint32_t next = 0;
    for (size_t i = items.size(); i-- > 0;) {
      const uint32_t cell = Block(8);
      Store32(cell, items[i]);
      Store32(cell + 4, next);
      next = cell;
    }
    return next;
  }

  // An object node below the volume (at a fixed address for the owner) heading a game object
  // with a class record, a descriptor (categories, search flags, flag set), a motion record, a
  // script holder and a route slot.
  uint32_t Object(uint32_t at, uint32_t volume_node, float x, float y, float z, uint32_t bits) {
    // The animation component, its animation set (the class the searches filter by) one of a
    // few empty sets.
    const uint32_t object = Block(44), descriptor = Block(100), class_record = Block(0x1B4);
    const uint32_t node = Node(at, 2, object, volume_node, x, y, z);
    Store32(object + 0, class_record);
    Store32(object + 4, descriptor);
    Store32(class_record + 20, classes_[bits % classes_.size()]);
    Store32(descriptor + 12, node);
    Store32(descriptor + 24, bits);
    Store32(descriptor + 32, bits | 0x10);
    Store32(descriptor + 36, bits >> 1);
    Store8(descriptor + 41, 0x04);
    const uint32_t cell = Block(8), motion = Block(0x328), placement = Block(32);
    Store32(object + 8, cell);
    Store32(cell, motion);
    Store32(cell + 4, placement);
    const uint32_t holder_cell = Block(4), holder = Block(32);
    Store32(object + 12, holder_cell);
    Store32(holder_cell, holder);
    const uint32_t route_slot = Block(12);
    Store32(route_slot + 4, 0xFFFFFFFF);
    Store32(object + 24, route_slot);
    tavo::engine::objects::AddLiveRecord(LiveKind::kHandle, node, 128);
    tavo::engine::objects::AddLiveRecord(LiveKind::kGameObject, object, 44);
    objects_.push_back(node);
    palette_.push_back(node);
    palette_.push_back(object);
    return node;
  }

  // A grid of box volumes of side 10 under the level root, each with its objects, portals to its
  // orthogonal neighbours and links to all its neighbours.
  void PlantScene() {
    StoreFloat(0x82005388, 1.0f);
    StoreFloat(0x820056A8, 0.5f);
    StoreFloat(0x82005DA0, 0.0001f);
    StoreFloat(0x820092CC, 1.0e30f);
    StoreFloat(0x82015030, -1.0e30f);
    StoreFloat(0x8200FC00, 0.017453292f);
    Store32(0x8283951C, 64);
    Store32(0x82CA76A0, Transform(0, 0, 0));  // the transform stack's bottom slot
    // The objects' collision set, as start-up makes it: here one without parts to merge into.
    Store32(kObjectCollisionSet, Block(256));
    for (int k = 0; k < 3; ++k) {
      classes_.push_back(Block(0x60));
      palette_.push_back(classes_.back());
    }
    root_ = Node(0, 1, 0, 0, 0, 0, 0);
    Store32(kLevelRootCell, root_);
    std::vector<uint32_t> volume_nodes;
    uint32_t previous = 0;
    for (int i = 0; i < kGrid * kGrid; ++i) {
      const uint32_t record = Block(kVolumeRecordSize);
      const uint32_t node = Node(0, 4, record, root_, 0, 0, 0);
      const float x = 10.0f * static_cast<float>(i % kGrid), z = 10.0f * static_cast<float>(i / kGrid);
      StoreFloat(record + 96, x);
      StoreFloat(record + 100, 0);
      StoreFloat(record + 104, z);
      StoreFloat(record + 108, x + 10);
      StoreFloat(record + 112, 10);
      StoreFloat(record + 116, z + 10);
      Store32(previous == 0 ? root_ + 8 : previous + 20, node);
      previous = node;
      volume_nodes.push_back(node);
      volumes_.push_back(record);
      g_volumes.emplace_back(node, record);
    }
    Object(kOwner, volume_nodes[0], 2, 1, 2, 0x3);
    for (int i = 0; i < kGrid * kGrid; ++i) {
      const uint32_t record = volumes_[i];
      std::vector<uint32_t> items;
      if (i == 0) items.push_back(kOwner);
      const float x = 10.0f * static_cast<float>(i % kGrid), z = 10.0f * static_cast<float>(i / kGrid);
      for (int k = 0; k < 2; ++k)
        items.push_back(Object(0, volume_nodes[i], x + 3 + 4 * k, 1, z + 5, 1u << (i + k)));
      Store32(record + 0, Cells(items));
      std::vector<uint32_t> links;
      uint32_t portals = 0, portal_count = 0;
      for (int j = 0; j < kGrid * kGrid; ++j) {
        if (j == i) continue;
        links.push_back(volume_nodes[j]);
        if (j % kGrid != i % kGrid && j / kGrid != i / kGrid) continue;  // diagonal
        const uint32_t cell = Block(12);
        Store8(cell + 2, 0);
        Store32(cell + 4, volume_nodes[j]);
        Store32(cell + 8, portals);
        portals = cell;
        ++portal_count;
      }
      Store32(record + 36, portals);
      Store32(record + 44, portal_count);
      Store32(record + 60, Cells(links));
      Store32(record + 68, static_cast<uint32_t>(links.size()));
    }
    // A waypoint graph: a chain with edges both ways.
    const uint32_t graph = graphs::kCreateNodeGraph();
    FuzzCheck(graph != 0, "the graph");
    std::vector<uint32_t> waypoints;
    for (int i = 0; i < kWaypoints; ++i) {
      const uint32_t w = Block(32);
      StoreFloat(w, 6.0f * static_cast<float>(i));
      StoreFloat(w + 4, 1.0f);
      StoreFloat(w + 8, 4.0f);
      StoreFloat(w + 12, 2.0f);
      graphs::kAppendGraphNode(graph, w, static_cast<uint32_t>(i & 3));
      waypoints.push_back(w);
      palette_.push_back(w);
    }
    for (int i = 0; i + 1 < kWaypoints; ++i) {
      graphs::kSetEdgeByKeys(graphs::GraphRef(graph), waypoints[i], waypoints[i + 1], 5, 1);
      graphs::kSetEdgeByKeys(graphs::GraphRef(graph), waypoints[i + 1], waypoints[i], 3, 1);
    }
    palette_.push_back(graph);
    const uint32_t record = Block(20);
    tavo::engine::objects::AddLiveRecord(LiveKind::kRecord, record, 20);
    Store32(record + 16, kOwner);
    palette_.push_back(record);
    palette_.push_back(0);
    palette_.push_back(Block(128));  // memory no record lives in
    for (const char* text : {"", "a", "Key", "%d %s %f", "a longer text with\\nbreaks\\t",
                             "12345678901234567890123456789012345678901234567890"}) {
      const uint32_t size = static_cast<uint32_t>(std::char_traits<char>::length(text)) + 1;
      const uint32_t block = Block(size);
      vdk::guest::WriteString(block, text, size);
      texts_.push_back(block);
    }
    PlantVariables();
    g_localized = Block(kLocalizedTextSize);
    vdk::guest::WriteString(g_localized, std::string(kLocalizedTextSize - 1, 't'),
                            kLocalizedTextSize);
    level_ = LevelSnapshot();
  }

  // Script variables of every type, single and arrays, kept and not, one name twice (the second
  // is found once the first is released), names among the argument texts.
  void PlantVariables() {
    const uint32_t words = Block(12), text_list = Block(8), vector = Block(12), bytes = Block(4);
    for (uint32_t k = 0; k < 3; ++k) Store32(words + 4 * k, 40 + k);
    Store32(text_list, texts_[4]);
    for (uint32_t k = 0; k < 3; ++k) StoreFloat(vector + 4 * k, 1.5f * static_cast<float>(k));
    Store32(bytes, 0x01F27F80);
    storage_blocks_ = {{words, 12}, {text_list, 8}, {vector, 12}, {bytes, 4}};
    namespace menus = tavo::frontend::menus;
    variables_ = {
        {Block(24), texts_[2], menus::kVariableWord, 3, words},
        {Block(24), texts_[1], menus::kVariableText | menus::kVariableKept, 2, text_list},
        {Block(24), texts_[0], menus::kVariableVector, 1, vector},
        {Block(24), texts_[3], menus::kVariableByte | menus::kVariableKept, 4, bytes},
        {Block(24), texts_[5], menus::kVariableFloat, 1, 0x3FC00000},
        {Block(24), texts_[2], menus::kVariableHalf, 1, 0xFFFF0000},
        {Block(24), texts_[4], menus::kVariableText, 1, texts_[5]},
    };
    for (const auto& [address, size] : storage_blocks_) palette_.push_back(address);
    for (const Variable& v : variables_) palette_.push_back(v.node);
    variable_storage_ = VariableStorage();
  }
  void LinkVariables() const {
    const uint32_t list = tavo::frontend::menus::kScriptVariables.address();
    for (size_t i = 0; i < variables_.size(); ++i) {
      const Variable& v = variables_[i];
      Store32(v.node, i + 1 < variables_.size() ? variables_[i + 1].node : 0);
      Store32(v.node + 4, i > 0 ? variables_[i - 1].node : 0);
      Store32(v.node + 8, list);
      Store32(v.node + 12, v.name);
      Store8(v.node + 16, v.flags);
      Store8(v.node + 17, v.count);
      Store32(v.node + 20, v.value);
    }
    Store32(list, variables_.front().node);
    Store32(list + 4, variables_.back().node);
    Store32(list + 8, static_cast<uint32_t>(variables_.size()));
  }
  std::vector<uint8_t> VariableStorage() const {
    std::vector<uint8_t> bytes;
    for (const auto& [address, size] : storage_blocks_) {
      const std::vector<uint8_t> block = Snapshot(address, address + size);
      bytes.insert(bytes.end(), block.begin(), block.end());
    }
    return bytes;
  }
  // A variable the read-once built-in released (an unkept one, taken off the list and deleted)
  // may have its fields and storage cleared; every other one is as planted.
  void CheckVariables() {
    const uint32_t list = tavo::frontend::menus::kScriptVariables.address();
    uint32_t node = Load32(list), previous = 0, walked = 0;
    size_t at = 0;  // the planted variables before this one
    std::vector<bool> listed(variables_.size(), false);
    while (node != 0) {
      while (at < variables_.size() && variables_[at].node != node) ++at;
      FuzzCheck(at < variables_.size(), "the variable list holds planted variables in order");
      FuzzCheck(Load32(node + 4) == previous && Load32(node + 8) == list, "a variable's links");
      listed[at] = true;
      previous = node;
      node = Load32(node);
      ++walked;
      ++at;
    }
    FuzzCheck(Load32(list + 4) == previous && Load32(list + 8) == walked,
              "the variable list's tail and count");
    for (size_t i = 0; i < variables_.size(); ++i) {
      const Variable& v = variables_[i];
      if (!listed[i]) {
        FuzzCheck((v.flags & tavo::frontend::menus::kVariableKept) == 0,
                  "only an unkept variable is released");
        continue;
      }
      FuzzCheck(Load32(v.node + 12) == v.name && vdk::mem::Load8(g_base, v.node + 16) == v.flags &&
                    vdk::mem::Load8(g_base, v.node + 17) == v.count &&
                    Load32(v.node + 20) == v.value,
                "a variable's fields unchanged");
    }
    // The element blocks of the first four variables, in their order (PlantVariables).
    size_t offset = 0;
    for (size_t k = 0; k < storage_blocks_.size(); ++k) {
      const auto& [address, size] = storage_blocks_[k];
      if (listed[k]) {
        const std::vector<uint8_t> block = Snapshot(address, address + size);
        FuzzCheck(std::equal(block.begin(), block.end(), variable_storage_.begin() + offset),
                  "the variables' elements unchanged");
      }
      offset += size;
    }
  }

  // A paged text file of three sections in the game data folder.
  void PlantPagedTextFile() {
    vdk::guest::WriteString(kScratch, "game:\\", 0x40);
    vdk::guest::WriteString(tavo::script::queries::kPagedTextFileName, "pages.txt", 16);
    vdk::guest::WriteString(tavo::script::queries::kPagedTextOpenMode, "rb", 4);
    vdk::files::DataRoots roots;
    roots.game_data = top_.path() / "game";
    std::filesystem::create_directories(roots.game_data);
    vdk::files::FileSystem::Get().Configure(roots);
    std::ofstream(roots.game_data / "pages.txt", std::ios::binary | std::ios::trunc)
        << "3\n2 4\nfirst row\nsecond row\n1 3\nonly row\n0 0\n";
  }

  static std::vector<uint8_t> Snapshot(uint32_t first, uint32_t end) {
    std::vector<uint8_t> bytes;
    for (uint32_t a = first; a < end; ++a) bytes.push_back(vdk::mem::Load8(g_base, a));
    return bytes;
  }
  // The volumes' list heads and counts, the root's first child and the volume chain.
  std::vector<uint32_t> LevelSnapshot() const {
    std::vector<uint32_t> words{Load32(kLevelRootCell), Load32(root_ + 8)};
    for (const uint32_t record : volumes_) {
      for (const uint32_t offset : {0u, 36u, 44u, 60u, 68u}) words.push_back(Load32(record + offset));
    }
    return words;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static QueriesWorld world;
  world.Run(data, size);
  return 0;
}
