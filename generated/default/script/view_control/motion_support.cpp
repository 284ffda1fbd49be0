// Routines the view motion steps share: the negated second axis of a node, one level segment
// query and the lookup of the candidate that a query hit.
#include <bit>
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/objects/objects_api.h"
#include "engine/objects/objects_component_records.h"
#include "engine/objects/objects_kinds_records.h"
#include "engine/objects/objects_records.h"
#include "engine/scene/scene_records.h"
#include "engine/transform/transform_axes_api.h"
#include "script/builtins/arguments/reader.h"
#include "script/builtins/arguments/target.h"
#include "script/interpreter/interpreter_api.h"
#include "script/queries/queries_api.h"
#include "script/queries/segment_trace_records.h"
#include "script/vectors/follow_records.h"
#include "script/view_control/view_control_api.h"
#include "script/view_control/view_control_records.h"

namespace tavo::script::view_control {
namespace {

using VectorRef = vdk::GuestPtr<Vector3>;
using vdk::guest::At;

using vectors::kRenderViewSize;

// The view slot of the target's current state block, or -1 without a state record.
int32_t ViewSlotOf(uint32_t target) {
  const uint32_t record = engine::objects::NodeStateRecordOf(target);
  if (record == 0) return -1;
  const uint32_t block = vdk::GuestPtr<engine::objects::ObjectStateRecord>(record)->current_block;
  return vdk::GuestPtr<engine::objects::ObjectStateBlock>(block)->word_74;
}

}  // namespace

void NegatedNodeAxisY(uint32_t out, uint32_t node) {
  vdk::guest::Enter<"NegatedNodeAxisY">();
  if (NoNodeAxis(out, node)) return;
  const engine::scene::NodePtr n(node);
  engine::transform::kGetTransformAxisY(n->global.get(), VectorRef(out));
  const vdk::GuestPtr<vdk::be_u32> words(out);
  for (uint32_t k = 0; k < 3; ++k) words[k] = words[k] ^ 0x80000000u;
}

void RunMotionSegmentQuery(uint32_t ignored, uint32_t start, uint32_t vector, uint32_t mode) {
  vdk::guest::Enter(kRunMotionSegmentQuery);
  const auto trace = queries::kTraceState;
  trace->start = *VectorRef(start);
  trace->end = *VectorRef(vector);
  *queries::kTraceMode = mode;
  *queries::kTraceCacheStamp = uint32_t{*engine::objects::kEngineClock};
  trace->hit_node = 0;
  trace->hit_material = 0;
  queries::kTraceSegment(ignored);
}
VDK_GUEST_FUNCTION(kTraceSegmentFrom, RunMotionSegmentQuery);

uint32_t FindCandidateNode(uint32_t record, uint32_t hit_object) {
  vdk::guest::Enter<"FindCandidateNode">();
  const MotionRecordRef r(record);
  const int32_t count = r->candidate_count;
  // At most the record's four entries are read, whatever the count says.
  for (int32_t k = 0; k < count && k < static_cast<int32_t>(kMotionCandidates); ++k) {
    if (r->candidate_hits[k] == hit_object) return r->candidates[k];
  }
  return 0;
}

uint32_t FuncProjectPointToView(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter<"FuncProjectPointToView">();
  const int32_t slot =
      ViewSlotOf(builtins::ResolveFunctionTarget(owner, builtins::OwnIndex(first)));
  builtins::ArgumentReader args(owner, first);
  vdk::guest::StackLocal<Vector3> point;
  vdk::guest::StackLocal<Vector3> projected;
  args.Vector(point.ptr());
  // Only the three view slots have a render view.
  if (slot >= 0 && slot < static_cast<int32_t>(kViewMotionSlots)) {
    kProjectPointToView(projected.address(), point.address(),
                        vectors::kFollowRenderViews + kRenderViewSize * static_cast<uint32_t>(slot));
  }
  const interpreter::ValueRef value(result);
  const auto words = projected.ptr().As<vdk::be_u32>();
  for (uint32_t k = 0; k < 3; ++k) value->word[k] = uint32_t{words[k]};
  value->type = interpreter::kVectorValue;
  return args.next();
}

}  // namespace tavo::script::view_control
