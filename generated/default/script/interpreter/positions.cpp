// Position records: allocation on the script heap, creation, copies and field access, the small
// word tests beside them, and the conversion of a position to world coordinates.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>

#include "engine/game/game_api.h"
#include "engine/objects/live_records.h"
#include "engine/memory/memory_api.h"
#include "engine/scene/scene_api.h"
#include "engine/scene/scene_records.h"
#include "engine/transform/transform_api.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_error_codes.h"
#include "script/interpreter/interpreter_position_records.h"
#include "script/interpreter/interpreter_records.h"

namespace tavo::script::interpreter {

namespace {

using engine::transform::Vector3;
using engine::transform::Vector3Ptr;

inline constexpr uint32_t kSecondChannel = 1;

void CopyWords(uint32_t destination, uint32_t source, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    vdk::guest::At<vdk::be_u32>(destination + 4 * i) = vdk::guest::At<vdk::be_u32>(source + 4 * i);
  }
}

// The empty entries beside the position routines, reached through the image's tables.
inline constexpr vdk::guest::Entry<0x82263680, void()> kPositionNoOp;
inline constexpr vdk::guest::EntrySet<kPositionNoOp, 0x82263688, 0x82263830, 0x82263838, 0x82263840,
                                      0x82263848, 0x82263850>
    kPositionNoOps;

// Readers of a scene node's local transform (+32) and point offset (+56) words, reached through
// the image's tables (its object and global transform words are read by the object layer's
// readers).
inline constexpr vdk::guest::Entry<0x82262548, uint32_t(uint32_t node)> kReadLocalTransformWord;
inline constexpr vdk::guest::Entry<0x82262550, uint32_t(uint32_t node)> kReadPointOffsetWord;

}  // namespace

uint32_t ReadLocalTransformWord(uint32_t node) {
  vdk::guest::Enter(kReadLocalTransformWord);
  return vdk::GuestPtr<engine::scene::SceneNode>(node)->local.get().address();
}
VDK_GUEST_FUNCTION(kReadLocalTransformWord, ReadLocalTransformWord);

uint32_t ReadPointOffsetWord(uint32_t node) {
  vdk::guest::Enter(kReadPointOffsetWord);
  return vdk::GuestPtr<engine::scene::SceneNode>(node)->collision_volume;
}
VDK_GUEST_FUNCTION(kReadPointOffsetWord, ReadPointOffsetWord);

uint32_t AllocatePositionRecord() {
  vdk::guest::Enter(kAllocatePositionRecord);
  const bool switched = engine::game::kIsMemoryPhase2() == 0;
  if (switched) engine::game::kEnterMemoryPhase2();
  const PositionRef record(engine::memory::kEngineAlloc(sizeof(PositionRecord), kSecondChannel));
  if (switched) engine::game::kEnterMemoryPhase1();
  if (record.address() == 0) return 0;
  record->node = 0;
  // A script may name the record (a position variable's value): it is live until it is freed.
  engine::objects::AddLiveRecord(engine::objects::LiveKind::kRecord, record.address(),
                                 sizeof(PositionRecord));
  return record.address();
}
VDK_GUEST_FUNCTION(kAllocatePositionRecord, AllocatePositionRecord);

uint32_t CreatePositionRecord(uint32_t vector, uint32_t /*unused*/, uint32_t node, float f) {
  vdk::guest::Enter(kCreatePositionRecord);
  const PositionRef record(AllocatePositionRecord());
  if (record.address() == 0) return 0;
  CopyWords(record.address(), vector, 3);
  record->extra = f;
  record->node = node;
  return record.address();
}
VDK_GUEST_FUNCTION(kCreatePositionRecord, CreatePositionRecord);

uint32_t ClonePositionRecord(uint32_t record) {
  vdk::guest::Enter(kClonePositionRecord);
  const PositionRef source(record);
  return CreatePositionRecord(record, 0, source->node, source->extra);
}
VDK_GUEST_FUNCTION(kClonePositionRecord, ClonePositionRecord);

void FreePositionRecord(uint32_t record) {
  vdk::guest::Enter(kFreePositionRecord);
  engine::objects::RemoveLiveRecord(engine::objects::LiveKind::kRecord, record);
  vdk::guest::StackLocal<vdk::be_u32> word;
  *word = record;
  engine::memory::kEngineFree(word.ptr(), kSecondChannel);
}
VDK_GUEST_FUNCTION(kFreePositionRecord, FreePositionRecord);

void CopyPositionValue(uint32_t destination, uint32_t source) {
  vdk::guest::Enter(kCopyPositionValue);
  CopyWords(destination, source, 4);
}
VDK_GUEST_FUNCTION(kCopyPositionValue, CopyPositionValue);

void CopyVector3(uint32_t source, uint32_t destination) {
  vdk::guest::Enter(kCopyVector3);
  CopyWords(destination, source, 3);
}
VDK_GUEST_FUNCTION(kCopyVector3, CopyVector3);

void SetPositionVector(uint32_t record, uint32_t vector) {
  vdk::guest::Enter(kSetPositionVector);
  CopyWords(record, vector, 3);
}
VDK_GUEST_FUNCTION(kSetPositionVector, SetPositionVector);

float GetPositionFloat(uint32_t record) {
  vdk::guest::Enter(kGetPositionFloat);
  return PositionRef(record)->extra;
}
VDK_GUEST_FUNCTION(kGetPositionFloat, GetPositionFloat);

void SetPositionFloat(uint32_t record, float f) {
  vdk::guest::Enter(kSetPositionFloat);
  PositionRef(record)->extra = f;
}
VDK_GUEST_FUNCTION(kSetPositionFloat, SetPositionFloat);

uint32_t GetPositionNode(uint32_t record) {
  vdk::guest::Enter(kGetPositionNode);
  return PositionRef(record)->node;
}
VDK_GUEST_FUNCTION(kGetPositionNode, GetPositionNode);

void SetPositionNode(uint32_t record, uint32_t node) {
  vdk::guest::Enter(kSetPositionNode);
  PositionRef(record)->node = node;
}
VDK_GUEST_FUNCTION(kSetPositionNode, SetPositionNode);

uint32_t HasReferenceNode(uint32_t record) {
  vdk::guest::Enter(kHasReferenceNode);
  return PositionRef(record)->node != 0 ? 1 : 0;
}
VDK_GUEST_FUNCTION(kHasReferenceNode, HasReferenceNode);

uint32_t IsWorldPosition(uint32_t record) {
  vdk::guest::Enter(kIsWorldPosition);
  return PositionRef(record)->node == 0 ? 1 : 0;
}
VDK_GUEST_FUNCTION(kIsWorldPosition, IsWorldPosition);

void ClearFirstWord(uint32_t address) {
  vdk::guest::Enter(kClearFirstWord);
  vdk::guest::At<vdk::be_u32>(address) = 0;
}
VDK_GUEST_FUNCTION(kClearFirstWord, ClearFirstWord);

uint32_t IsNonZero(uint32_t word) {
  vdk::guest::Enter(kIsNonZero);
  return word != 0 ? 1 : 0;
}
VDK_GUEST_FUNCTION(kIsNonZero, IsNonZero);

uint32_t IsZero(uint32_t word) {
  vdk::guest::Enter(kIsZero);
  return word == 0 ? 1 : 0;
}
VDK_GUEST_FUNCTION(kIsZero, IsZero);

uint32_t ReturnStatusType() {
  vdk::guest::Enter(kReturnStatusType);
  return kStatusValue;
}
VDK_GUEST_FUNCTION(kReturnStatusType, ReturnStatusType);

void PositionNoOp() {
  vdk::guest::Enter(kPositionNoOps);
}
VDK_GUEST_FUNCTION(kPositionNoOps, PositionNoOp);

// A record (or its reference node, or the node's global transform) that does not lie whole in
// guest memory is a forged one: reported, and the world position is the record's own point (the
// origin for a record that cannot be read at all).
void ResolveWorldPosition(uint32_t record, uint32_t out) {
  vdk::guest::Enter(kResolveWorldPosition);
  // The point is copied first, so out may be the record itself.
  vdk::guest::StackLocal<Vector3> copy;
  if (!vdk::guest::Holds<PositionRecord>(record)) {
    kReportScriptError(kErrorBadScriptAddress, 0);
    for (uint32_t i = 0; i < 3; ++i) vdk::guest::At<vdk::be_u32>(copy.address() + 4 * i) = 0;
    CopyWords(out, copy.address(), 3);
    return;
  }
  CopyWords(copy.address(), record, 3);
  const uint32_t node = PositionRef(record)->node;
  const uint32_t global = engine::scene::PlacedGlobalTransform(node);
  if (global == 0) {
    if (node != 0) kReportScriptError(kErrorBadScriptAddress, 0);
    CopyWords(out, copy.address(), 3);
    return;
  }
  engine::transform::kTransformPoint(Vector3Ptr(out), engine::transform::TransformPtr(global),
                                     copy.ptr());
}
VDK_GUEST_FUNCTION(kResolveWorldPosition, ResolveWorldPosition);

}  // namespace tavo::script::interpreter
