// The interpreter's list of node arrays: every walk reads nodes only inside the registered array
// that holds its start, or else inside the loaded level-data block that holds it, and the
// evaluator refuses a node outside both.
#include <algorithm>
#include <vector>

#include <vdkruntime/guest_memory.h>

#include "resource/level/loaded_places_api.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_internal.h"
#include "script/interpreter/interpreter_tables.h"

namespace tavo::script::interpreter {
namespace {

// Nodes one array may hold: far more than any compiled script; keeps first + 8 x count in range.
constexpr uint32_t kMaxArrayNodes = 0x100000;

// The procedure call node's handler: a node whose type the image's table serves with it is a
// procedure call.
constexpr uint32_t kCallProcedureNodeAddress = 0x82264C98;

// Sorted by first node; arrays do not overlap (a new one replaces those it overlaps).
std::vector<NodeArrayExtent>& Arrays() {
  static std::vector<NodeArrayExtent> arrays;
  return arrays;
}

// The array the last lookup found: walks stay in one array, so most lookups hit it.
NodeArrayExtent& LastFound() {
  return detail::last_found_array;
}

}  // namespace

NodeArrayExtent detail::last_found_array;

void NodeArrayExtent::WriteSpan(uint32_t node, uint16_t span) const {
  if (Contains(node)) vdk::guest::At<ScriptNode>(node).span = span;
}

void RegisterNodeArray(uint32_t first, uint32_t count) {
  if (count == 0 || count > kMaxArrayNodes || first > 0xFFFFFFFFu - 8 * count) return;
  const NodeArrayExtent added(first, count);
  std::vector<NodeArrayExtent>& arrays = Arrays();
  std::erase_if(arrays, [&](const NodeArrayExtent& e) {
    return e.first() < added.end() && added.first() < e.end();
  });
  arrays.insert(std::upper_bound(arrays.begin(), arrays.end(), added,
                                 [](const NodeArrayExtent& a, const NodeArrayExtent& b) {
                                   return a.first() < b.first();
                                 }),
                added);
  LastFound() = NodeArrayExtent{};
}

void UnregisterNodeArray(uint32_t first) {
  std::erase_if(Arrays(), [&](const NodeArrayExtent& e) { return e.first() == first; });
  LastFound() = NodeArrayExtent{};
}

void ClearNodeArrays() {
  Arrays().clear();
  LastFound() = NodeArrayExtent{};
}

namespace {

// Compiled scripts that arrive with the level data lie inside its blocks, where no code registers
// them: a node in a loaded block (a placed block slot's file, or an allocated block of a level
// memory channel's pool: never the pool's header, a chunk's size word or a free chunk, so the
// span cache cannot reach the allocator's records) has the whole block as its extent, on the 8-byte boundaries of its own phase counted from the
// block's base. A node lies on a 4-byte boundary (the engine's channels hand out 4-aligned
// blocks, so an array made on a channel and kept with the level data may start 4 bytes past an
// 8-byte boundary); one that does not is refused. Every walk and skip from such a node stays
// inside the block on its phase, and a node past the block's last whole node reads as an
// end-of-list node. Not remembered as the last array found: the block's release ends the extent
// at once, with nothing to forget.
NodeArrayExtent LoadedBlockExtent(uint32_t node) {
  if (node % 4 != 0) return NodeArrayExtent{};
  const resource::level::LoadedPlacedBlock block = resource::level::FindLoadedPlacedBlock(node);
  if (!block.found() || node < block.base || node - block.base >= block.size) {
    return NodeArrayExtent{};
  }
  const uint32_t phase = (node - block.base) % kNodeSize;
  const uint32_t count = std::min((block.size - phase) / kNodeSize, kMaxArrayNodes);
  if (count == 0) return NodeArrayExtent{};
  return NodeArrayExtent(block.base + phase, count);
}

}  // namespace

NodeArrayExtent detail::SearchNodeArrays(uint32_t node) {
  NodeArrayExtent& last = LastFound();
  const std::vector<NodeArrayExtent>& arrays = Arrays();
  auto it = std::upper_bound(arrays.begin(), arrays.end(), node,
                             [](uint32_t n, const NodeArrayExtent& e) { return n < e.first(); });
  if (it == arrays.begin()) return LoadedBlockExtent(node);
  --it;
  if (!it->Contains(node)) return LoadedBlockExtent(node);
  last = *it;
  return last;
}

bool TryReadScriptWord(uint32_t address, uint32_t& word) {
  uint8_t bytes[4];
  if (!vdk::memory::TryReadGuest(vdk::guest::Base(), address, bytes, sizeof bytes)) return false;
  word = uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
  return true;
}

bool ScriptRangeReadable(uint32_t address, uint32_t size) {
  constexpr uint32_t kPage = 4096;
  if (size == 0 || size > kPage) return false;
  const uint32_t last = address + (size - 1);
  if (last < address) return false;
  if (address < vdk::mem::kPhysicalViewStart && last >= vdk::mem::kPhysicalViewStart) return false;
  uint32_t word = 0;
  return TryReadScriptWord(address & ~3u, word) && TryReadScriptWord(last & ~3u, word);
}

uint64_t ProcedureCallTypeMask() {
  uint64_t mask = 0;
  for (uint32_t type = 0; type < kNodeHandlerTable.count; ++type) {
    if (vdk::guest::At<vdk::be_u32>(kNodeHandlerTable.EntryAddress(type)) ==
        kCallProcedureNodeAddress) {
      mask |= uint64_t{1} << type;
    }
  }
  return mask;
}

bool IsProcedureCallNode(const NodeView& node) {
  return node.type < kNodeTypeCount && ((ProcedureCallTypeMask() >> node.type) & 1) != 0;
}

}  // namespace tavo::script::interpreter
