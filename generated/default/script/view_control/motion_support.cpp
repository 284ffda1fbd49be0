// Routines the view motion steps share: the negated second axis of a node, one level segment
// query, the lookup of the candidate that a query hit, the projection of a point into a
// render view and the word-to-truth routine.
#include <bit>
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/objects/lists/engine_lists_records.h"
#include "engine/objects/objects_api.h"
#include "engine/objects/objects_component_records.h"
#include "engine/objects/objects_kinds_records.h"
#include "engine/objects/objects_records.h"
#include "engine/scene/scene_records.h"
#include "engine/transform/transform_axes_api.h"
#include "render/context/context_records.h"
#include "render/core/cameras/camera_records.h"
#include "render/core/views/view_records.h"
#include "render/resources/point_transforms_api.h"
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

uint32_t ProjectPointToView(uint32_t out, uint32_t point, uint32_t view) {
  vdk::guest::Enter(kProjectPointToView);
  // Without a view, a camera cell or a camera there is nothing to project through: out is left
  // as it was.
  if (view == 0) return 0;
  const vdk::GuestPtr<render::core::RenderView> v(view);
  const vdk::GuestPtr<vdk::be_ptr<render::core::Camera>> cell = v->camera_cell;
  if (cell.address() == 0) return 0;
  const vdk::GuestPtr<render::core::Camera> camera = *cell;
  if (camera.address() == 0) return 0;
  vdk::guest::StackLocal<render::resources::PaddedPoint> carried;
  render::resources::TransformPointArray(1, VectorRef(point), carried.ptr(),
                                         camera.Field(&render::core::Camera::transform));
  render::resources::ProjectPointArray(camera, 1, carried.ptr(), carried.ptr());
  const float px = carried.ptr()->x;
  const float py = carried.ptr()->y;
  const float pz = carried.ptr()->z;
  // The aspect factors from the view's two percentages, divided as unsigned integers; a zero on
  // either side gives 1 and 1. A quotient of 0 leaves b infinite, as on the console.
  const float one = *image::kOne;
  float a = one;
  float b = one;
  const uint32_t height_percent = v->height_percent;
  const uint32_t width_percent = v->width_percent;
  if (height_percent != 0 && width_percent != 0) {
    const float q = static_cast<float>(height_percent / width_percent);
    b = one / q;
    a = q < one ? one : q;
    if (b < one) b = one;
  }
  const auto as_float = [](uint32_t word) {
    return static_cast<float>(static_cast<double>(word));
  };
  const float scale = *image::kImageFloat5DC0;
  const float dx = px - as_float(static_cast<uint32_t>(static_cast<int32_t>(v->left)));
  const float x = scale * ((dx / as_float(v->width)) * b);
  const float dy = py - as_float(static_cast<uint32_t>(static_cast<int32_t>(v->top)));
  const float y = scale * ((dy / as_float(v->height)) * a);
  const VectorRef o(out);
  o->x = x;
  o->z = pz;
  o->y = y;
  return 0;
}
VDK_GUEST_FUNCTION(kProjectPointToView, ProjectPointToView);

uint32_t ToBoolean(uint32_t word) {
  vdk::guest::Enter(kToBoolean);
  return word != 0 ? 1u : 0u;
}
VDK_GUEST_FUNCTION(kToBoolean, ToBoolean);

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
