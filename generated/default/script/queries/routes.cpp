// Route built-ins: a route built over a waypoint graph by one of the graph searches and installed
// in the target's route slot (or the slot cleared when no route exists), the object's flag set the
// between-waypoints search filters links with, the route cursor members (each one route-slot
// service of the object layer), and the test whether the object has come near its route's first
// or last point.
#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "engine/helpers/helpers_api.h"
#include "engine/objects/live_records.h"
#include "engine/objects/objects_component_api.h"
#include "engine/objects/objects_records.h"
#include "engine/scene/scene_records.h"
#include "engine/transform/transform_records.h"
#include "script/builtins/arguments/reader.h"
#include "script/builtins/arguments/target.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_error_codes.h"
#include "script/interpreter/interpreter_position_records.h"
#include "script/interpreter/interpreter_records.h"
#include "script/queries/queries_api.h"
#include "script/typed_values/node_graphs_api.h"

namespace tavo::script::queries {

using builtins::ArgumentReader;
using engine::objects::component::CursorRef;
using interpreter::ValueRef;
using vdk::guest::Enter;
namespace graphs = script::typed_values;
namespace objects = engine::objects;

namespace {

inline constexpr uint32_t kWaypointValue = 10;
inline constexpr uint32_t kFlagSetValue = 44;

// The game object of a scene node (0 for none).
vdk::GuestPtr<objects::GameObject> GameObjectOf(uint32_t node) {
  if (node == 0) return vdk::GuestPtr<objects::GameObject>(0);
  return vdk::GuestPtr<objects::GameObject>(vdk::GuestPtr<engine::scene::SceneNode>(node)->owner);
}

// The route slot of the target's game object (0 without an object or a slot).
CursorRef RouteSlotOf(uint32_t node) {
  const auto object = GameObjectOf(node);
  if (object.address() == 0) return CursorRef(0);
  return CursorRef(object->list_cursor);
}

// The flag set of the target's game object when the target is a game object's node, else 0.
uint32_t TargetFlagSet(uint32_t node) {
  const vdk::GuestPtr<engine::scene::SceneNode> n(node);
  if (node == 0 || n->owner_kind != engine::scene::kOwnerGameObject) return 0;
  const auto object = GameObjectOf(node);
  if (object.address() == 0) return 0;
  return engine::helpers::kGetScriptFlags(object);
}

void Answer(uint32_t result, uint32_t word, uint32_t type) {
  const ValueRef value(result);
  value->word[0] = word;
  value->type = type;
}

void ReportUnservedIndex() {
  interpreter::kReportScriptError(interpreter::kErrorIndexNotServedA, 0);
}

}  // namespace

// ---- Route building (indices 188 to 194)
// ----------------------------------------------------------

uint32_t FnBuildRoute(uint32_t owner, uint32_t first, uint32_t result) {
  Enter(kFnBuildRoute);
  ArgumentReader args(owner, first);
  const uint32_t index = args.own_index();
  const uint32_t target = builtins::ResolveFunctionTarget(owner, index);
  const CursorRef slot = RouteSlotOf(target);
  // A graph a script names is used only where a live graph is.
  const uint32_t graph = args.Record(objects::LiveKind::kList, sizeof(graphs::NodeGraph));
  if (index < 188 || index > 194) {
    ReportUnservedIndex();
    return args.next();
  }
  uint32_t from = 0;
  uint32_t to = 0;
  if (index == 188) {
    from = args.RawWord();
    to = args.RawWord();
  } else if (index != 191 && index != 192) {
    to = args.RawWord();
  }
  if (slot.address() == 0 || graph == 0) {
    Answer(result, 0, interpreter::kIntegerValue);
    return args.next();
  }
  const uint8_t loop = (index == 190 || index == 192 || index == 194) ? 1 : 0;
  uint32_t route = 0;
  switch (index) {
    case 188:
      route = graphs::kBuildRouteBetween(graph, from, to, TargetFlagSet(target));
      break;
    case 191:
    case 192:
      // An empty graph has no first waypoint: no route.
      if (graphs::kGetListCount(graph) != 0)
        route = graphs::kBuildRouteToWaypoint(graph, graphs::kGetFirstNodeKey(graph), loop, 0);
      break;
    case 193:
    case 194:
      route = graphs::kBuildRandomRouteToWaypoint(graph, to, loop);
      break;
    default:
      route = graphs::kBuildRouteToWaypoint(graph, to, loop, 0);
      break;
  }
  if (route == 0) {
    objects::kClearRouteSlot(slot);
    Answer(result, 0, interpreter::kIntegerValue);
  } else {
    objects::kInstallRoute(slot, route, loop);
    Answer(result, graphs::kGetListCount(route), interpreter::kIntegerValue);
  }
  return args.next();
}
VDK_GUEST_FUNCTION(kFnBuildRoute, FnBuildRoute);

uint32_t FnGetObjectFlagSet(uint32_t owner, uint32_t first, uint32_t result) {
  Enter(kFnGetObjectFlagSet);
  const uint32_t target = builtins::ResolveFunctionTarget(owner, builtins::OwnIndex(first));
  Answer(result, TargetFlagSet(target), kFlagSetValue);
  return first;
}
VDK_GUEST_FUNCTION(kFnGetObjectFlagSet, FnGetObjectFlagSet);

// ---- The route cursor (indices 195 to 207)
// --------------------------------------------------------

uint32_t FnRouteCursor(uint32_t owner, uint32_t first, uint32_t result) {
  Enter(kFnRouteCursor);
  const uint32_t index = builtins::OwnIndex(first);
  const uint32_t target = builtins::ResolveFunctionTarget(owner, index);
  const CursorRef slot = RouteSlotOf(target);
  // Without a slot nothing is evaluated: evaluation continues at the arguments.
  if (slot.address() == 0) {
    Answer(result, static_cast<uint32_t>(-1), interpreter::kIntegerValue);
    return first;
  }
  if (index < 195 || index > 207) {
    ReportUnservedIndex();
    return first;
  }
  ArgumentReader args(owner, first);
  uint32_t answer = 0;
  uint32_t type = interpreter::kIntegerValue;
  switch (index) {
    case 195:
      answer = static_cast<uint32_t>(objects::kGetRouteCursor(slot));
      break;
    case 196:
      answer = static_cast<uint32_t>(
          objects::kSetRouteCursor(slot, static_cast<int32_t>(args.RawWord())));
      break;
    case 197:
      answer = static_cast<uint32_t>(objects::kGetRouteFirstIndex(slot));
      break;
    case 198:
      answer = static_cast<uint32_t>(objects::kGetRouteLastIndex(slot));
      break;
    case 199:
      answer = static_cast<uint32_t>(
          objects::kStepRouteCursor(slot, static_cast<int32_t>(args.RawWord())));
      break;
    case 200:
      // The step negated in 32 bits (the most negative step stays itself).
      answer = static_cast<uint32_t>(
          objects::kStepRouteCursor(slot, static_cast<int32_t>(0u - args.RawWord())));
      break;
    case 201:
      answer = objects::kGetRoutePoint(slot, static_cast<int32_t>(args.RawWord()));
      type = kWaypointValue;
      break;
    case 202:
      answer = objects::kGetRouteLinkFlags(slot, static_cast<int32_t>(args.RawWord()));
      type = kFlagSetValue;
      break;
    case 203: {
      const auto point = static_cast<int32_t>(args.RawWord());
      const uint32_t bits = args.RawWord();
      const uint32_t mode = args.RawWord();
      answer = static_cast<uint32_t>(objects::kChangeRouteLinkFlags(slot, point, bits, mode));
      break;
    }
    case 204:
      answer = objects::kGetRouteLinkValue(slot, static_cast<int32_t>(args.RawWord()));
      break;
    case 205: {
      const auto point = static_cast<int32_t>(args.RawWord());
      const uint32_t value = args.RawWord();
      answer = static_cast<uint32_t>(objects::kSetRouteLinkValue(slot, point, value));
      break;
    }
    case 206:
      answer = static_cast<uint32_t>(objects::kFindRoutePoint(slot, args.RawWord()));
      break;
    default: {  // 207
      const int32_t at = objects::kFindRoutePoint(slot, args.RawWord());
      answer = static_cast<uint32_t>(at == -1 ? -1 : objects::kSetRouteCursor(slot, at));
      break;
    }
  }
  Answer(result, answer, type);
  return args.next();
}
VDK_GUEST_FUNCTION(kFnRouteCursor, FnRouteCursor);

// 1 near the first point (cursor 1), 2 near the last (cursor count - 1), 0 otherwise or when the
// object stands exactly on the point; -1 without a route slot.
uint32_t FnRouteEndProximity(uint32_t owner, uint32_t first, uint32_t result) {
  Enter(kFnRouteEndProximity);
  ArgumentReader args(owner, first);
  const uint32_t target = builtins::ResolveFunctionTarget(owner, args.own_index());
  float reach = args.RawFloat();
  const CursorRef slot = RouteSlotOf(target);
  if (slot.address() == 0) {
    Answer(result, static_cast<uint32_t>(-1), interpreter::kIntegerValue);
    return args.next();
  }
  const int32_t count = objects::kGetRouteCount(slot);
  const int32_t cursor = objects::kGetRouteCursor(slot);
  int32_t point = 0;
  uint32_t candidate = 0;
  if (cursor == 1) {
    point = 0;
    candidate = 1;
  } else if (cursor == static_cast<int32_t>(static_cast<uint32_t>(count) - 1u)) {
    point = cursor;
    candidate = 2;
  }
  const uint32_t waypoint = candidate == 0 ? 0 : objects::kGetRoutePoint(slot, point);
  const vdk::GuestPtr<engine::transform::Transform> local =
      vdk::GuestPtr<engine::scene::SceneNode>(target)->local;
  // A route whose nodes end before its count names no point, and a node without a local
  // transform has no position: neither is near anything.
  if (waypoint == 0 || local.address() == 0) {
    Answer(result, 0, interpreter::kIntegerValue);
    return args.next();
  }
  if (reach == 0.0f) reach = interpreter::kGetPositionFloat(waypoint);
  const auto& m = local->matrix.m;
  const float px = m[engine::transform::MatrixIndex(3, 0)];
  const float py = m[engine::transform::MatrixIndex(3, 1)];
  const float pz = m[engine::transform::MatrixIndex(3, 2)];
  const vdk::GuestPtr<vdk::be_f32> q(waypoint);
  const float qx = q[0], qy = q[1], qz = q[2];
  uint32_t answer = 0;
  if (!(px == qx && py == qy && pz == qz)) {
    const float dx = qx - px, dy = qy - py, dz = qz - pz;
    float sum = dx * dx;
    sum = static_cast<float>(vdk::ppc::MultiplyAddSingle(dy, dy, sum));
    sum = static_cast<float>(vdk::ppc::MultiplyAddSingle(dz, dz, sum));
    if (reach > std::sqrt(sum)) answer = candidate;
  }
  Answer(result, answer, interpreter::kIntegerValue);
  return args.next();
}
VDK_GUEST_FUNCTION(kFnRouteEndProximity, FnRouteEndProximity);

}  // namespace tavo::script::queries
