// Waypoint searches over a waypoint graph: the waypoint whose radius holds a point, and the
// waypoint nearest the target (with a clear line, a flag filter, excluded waypoints, the target
// inside its radius, or inside a cone) or lying most along a direction. Every search honours the
// node search distance range; ties keep the waypoint met first in graph order.
#include <bit>
#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/math.h>

#include "engine/objects/live_records.h"
#include "engine/objects/objects_api.h"
#include "engine/objects/objects_pool_api.h"
#include "engine/objects/objects_records.h"
#include "engine/scene/scene_queries_api.h"
#include "engine/scene/scene_records.h"
#include "engine/transform/transform_records.h"
#include "script/builtins/arguments/reader.h"
#include "script/builtins/arguments/target.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_error_codes.h"
#include "script/interpreter/interpreter_records.h"
#include "script/queries/queries_api.h"
#include "script/typed_values/node_graph_records.h"
#include "script/typed_values/node_graphs_api.h"

namespace tavo::script::queries {

using builtins::ArgumentReader;
using engine::transform::Vector3;
using vdk::guest::Enter;
using vdk::guest::StackLocal;
namespace graphs = script::typed_values;

namespace {

inline constexpr uint32_t kWaypointValue = 10;

struct Vec {
  float x, y, z;
};

Vec Load(const Vector3& v) {
  return {v.x, v.y, v.z};
}

// x², then + y², then + z², each step a fused multiply-add rounded to single.
float SumOfSquares(float x, float y, float z) {
  float sum = x * x;
  sum = static_cast<float>(vdk::ppc::MultiplyAddSingle(y, y, sum));
  return static_cast<float>(vdk::ppc::MultiplyAddSingle(z, z, sum));
}

float Dot(const Vec& a, const Vec& b) {
  float sum = a.x * b.x;
  sum = static_cast<float>(vdk::ppc::MultiplyAddSingle(a.y, b.y, sum));
  return static_cast<float>(vdk::ppc::MultiplyAddSingle(a.z, b.z, sum));
}

// The node search range: with a maximum other than ±0, lo <= d <= hi.
struct Range {
  float lo, hi;
  bool Admits(float d) const {
    if ((std::bit_cast<uint32_t>(hi) & 0x7FFFFFFFu) == 0) return true;
    return lo <= d && d <= hi;
  }
};

Range SearchRange() {
  return {interpreter::kGetScriptParameterA(), interpreter::kGetScriptParameterB()};
}

// "No best yet": the image's marker value; a best equal to it counts as unset.
bool Unset(float best) {
  return best == *image::kMinusOne;
}

void Answer(uint32_t result, uint32_t waypoint) {
  const interpreter::ValueRef value(result);
  value->word[0] = waypoint;
  value->type = kWaypointValue;
}

void ReportUnservedIndex() {
  interpreter::kReportScriptError(interpreter::kErrorIndexNotServedA, 0);
}

// The graph's node count for a walk: negative counts walk nothing, and no walk goes past the
// longest graph a level holds.
int32_t WalkCount(uint32_t graph) {
  const auto count = static_cast<int32_t>(graphs::kGetListCount(graph));
  if (count <= 0) return 0;
  return count > static_cast<int32_t>(graphs::kMaxGraphWalk)
             ? static_cast<int32_t>(graphs::kMaxGraphWalk)
             : count;
}

}  // namespace

// ---- The waypoint holding a point (index 172) -------------------------------------------------

uint32_t FnFindWaypointContaining(uint32_t owner, uint32_t first, uint32_t result) {
  Enter(kFnFindWaypointContaining);
  const Range range = SearchRange();
  ArgumentReader args(owner, first);
  StackLocal<Vector3> point;
  args.Vector(point.ptr());
  const Vec p = Load(*point);
  const uint32_t graph = args.Record(engine::objects::LiveKind::kList, sizeof(graphs::NodeGraph));
  if (args.own_index() != 172) {
    ReportUnservedIndex();
    return args.next();
  }
  uint32_t best = 0;
  float best_distance = *image::kMinusOne;
  const int32_t count = graph == 0 ? 0 : WalkCount(graph);
  StackLocal<vdk::be_u32> flags;
  StackLocal<Vector3> world;
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t w = graphs::kGetGraphNodeWaypoint(graph, i, flags.ptr());
    if (w == 0) break;  // the graph's nodes end before its count
    interpreter::kResolveWorldPosition(w, world.address());
    const Vec at = Load(*world);
    const float d = std::sqrt(SumOfSquares(at.x - p.x, at.y - p.y, at.z - p.z));
    if (d > interpreter::kGetPositionFloat(w)) continue;
    if (!Unset(best_distance) && !(d < best_distance)) continue;
    if (!range.Admits(d)) continue;
    best = w;
    best_distance = d;
  }
  Answer(result, best);
  return args.next();
}
VDK_GUEST_FUNCTION(kFnFindWaypointContaining, FnFindWaypointContaining);

// ---- Nearest and direction searches (indices 173 to 180) ---------------------------------------

namespace {

struct Search {
  uint32_t index = 0;
  uint32_t line = 0;
  float height_scale = 1.0f;
  uint32_t mask = 0;
  uint32_t excluded1 = 0;
  uint32_t excluded2 = 0;
  Vec direction{};
  Vec apex{};
  Vec axis{};
  float angle = 0.0f;
};

// Whether a waypoint passes the member's exclusions and flag filter.
bool Eligible(const Search& s, uint32_t w, uint32_t node_flags) {
  if (s.index == 173) return true;
  if (w == s.excluded1 || w == s.excluded2) return false;
  if (s.index == 177) return node_flags == s.mask;
  return (node_flags & s.mask) == s.mask;
}

}  // namespace

uint32_t FnFindWaypoint(uint32_t owner, uint32_t first, uint32_t result) {
  Enter(kFnFindWaypoint);
  ArgumentReader args(owner, first);
  Search s;
  s.index = args.own_index();
  const uint32_t target = builtins::ResolveFunctionTarget(owner, s.index);
  float best = *image::kMinusOne;
  const Range range = SearchRange();
  const uint32_t graph = args.Record(engine::objects::LiveKind::kList, sizeof(graphs::NodeGraph));
  if (s.index != 180) s.line = args.RawWord();
  s.height_scale = *image::kOne;
  StackLocal<Vector3> vector;
  if (s.index == 174) {
    const float h = args.RawFloat();
    s.height_scale = h * h;
  } else if (s.index == 180) {
    args.Vector(vector.ptr());
    s.apex = Load(*vector);
    args.Vector(vector.ptr());
    s.axis = Load(*vector);
    s.angle = args.Float();
    s.mask = args.RawWord();
    s.excluded1 = args.RawWord();
    s.excluded2 = args.RawWord();
  }
  if (s.index < 173 || s.index > 180) {
    ReportUnservedIndex();
    return args.next();
  }
  if (s.index == 175 || s.index == 176 || s.index == 177 || s.index == 179) s.mask = args.RawWord();
  if (s.index >= 175 && s.index <= 179) {
    s.excluded1 = args.RawWord();
    s.excluded2 = args.RawWord();
  }
  if (s.index == 178 || s.index == 179) {
    args.Vector(vector.ptr());
    s.direction = Load(*vector);
  }
  // A target that is no node or has no global transform has no position: nothing is near it.
  const vdk::GuestPtr<engine::scene::SceneNode> node(target);
  const vdk::GuestPtr<engine::transform::Transform> global =
      target == 0 ? vdk::GuestPtr<engine::transform::Transform>(0) : node->global.get();
  if (graph == 0 || global.address() == 0) {
    Answer(result, 0);
    return args.next();
  }

  const auto& m = global->matrix.m;
  const Vec p{m[engine::transform::MatrixIndex(3, 0)], m[engine::transform::MatrixIndex(3, 1)],
              m[engine::transform::MatrixIndex(3, 2)]};
  // The target's volume: the zone word its game object's place record names (none without one).
  uint32_t zone = 0;
  const vdk::GuestPtr<engine::objects::GameObject> object(node->owner);
  if (const engine::objects::VolumePtr place = engine::objects::HeldVolumeComponent(object))
    zone = engine::objects::kReadVolumeRecord(place.address());
  StackLocal<Vector3> start;
  StackLocal<Vector3> delta;
  start->x = p.x;
  start->y = p.y;
  start->z = p.z;
  // Whether the segment from the target along D meets the zone's geometry.
  auto blocked = [&](const Vec& d) {
    if (s.line == 0 || zone == 0) return false;
    delta->x = d.x;
    delta->y = d.y;
    delta->z = d.z;
    return engine::scene::kSegmentHitsScene(start.ptr(), delta.ptr(),
                                            engine::scene::NodePtr(zone)) != 0;
  };

  const bool towards = s.index == 178 || s.index == 179;
  const float cone_cosine =
      s.index == 180 ? vdk::crt::Cosf(s.angle * *image::kAngleArgumentScale) : 0.0f;
  const float axis_length =
      s.index == 180 ? std::sqrt(SumOfSquares(s.axis.x, s.axis.y, s.axis.z)) : 0.0f;
  uint32_t chosen = 0;
  const int32_t count = WalkCount(graph);
  StackLocal<vdk::be_u32> flags;
  StackLocal<Vector3> world;
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t w = graphs::kGetGraphNodeWaypoint(graph, i, flags.ptr());
    if (w == 0) break;  // the graph's nodes end before its count
    if (!Eligible(s, w, *flags)) continue;
    interpreter::kResolveWorldPosition(w, world.address());
    const Vec at = Load(*world);
    const Vec d{at.x - p.x, at.y - p.y, at.z - p.z};
    if (towards) {
      const float distance = std::sqrt(SumOfSquares(d.x, d.y, d.z));
      if (!range.Admits(distance)) continue;
      const float k = Dot(s.direction, d) / distance;
      if (!(Unset(best) || k > best)) continue;
      if (blocked(d)) continue;
      best = k;
      chosen = w;
      continue;
    }
    const float scaled_z = s.height_scale * d.z;
    const float distance = std::sqrt(SumOfSquares(d.x, d.y, scaled_z));
    if (!Unset(best) && !(distance < best)) continue;
    if (s.index == 180) {
      if (!range.Admits(distance)) continue;
      const Vec e{at.x - s.apex.x, at.y - s.apex.y, at.z - s.apex.z};
      const float e_length = std::sqrt(SumOfSquares(e.x, e.y, e.z));
      if (!(e_length > *image::kImageFloat92E8)) continue;
      if (!((axis_length * cone_cosine) * e_length < Dot(s.axis, e))) continue;
    } else {
      if (s.index == 176 && distance > interpreter::kGetPositionFloat(w)) continue;
      if (!range.Admits(distance)) continue;
      if (blocked(d)) continue;
    }
    best = distance;
    chosen = w;
  }
  Answer(result, chosen);
  return args.next();
}
VDK_GUEST_FUNCTION(kFnFindWaypoint, FnFindWaypoint);

}  // namespace tavo::script::queries
