// Route-following follower placement: once per call, the point of the follower's route where it
// should stand so that its distance to its pivot comes back into the allowed range, moving along
// the route by at most one waypoint and turning where the route bends back. The point becomes the
// follower's fixed position (state record +52, with flag 0x2000 on the snapshot).
#include <cmath>

#include <vdk/ppc/fpu.h>

#include "engine/objects/objects_component_api.h"
#include "engine/objects/objects_component_records.h"
#include "engine/objects/objects_records.h"
#include "engine/scene/scene_records.h"
#include "script/builtins/arguments/reader.h"
#include "script/builtins/arguments/target.h"
#include "script/typed_values/object_motion_context_records.h"
#include "script/typed_values/typed_values_api.h"
#include "script/vectors/vectors_api.h"
#include "script/view_control/follower_records.h"
#include "script/view_control/view_control_api.h"

namespace tavo::script::view_control {
namespace {

using engine::objects::ObjectStateBlock;
using engine::objects::ObjectStateRecord;
using engine::transform::Vector3;
using typed_values::ObjectMotionContext;
using vdk::guest::At;
using vdk::guest::StackLocal;

constexpr uint16_t kFixedPositionFlag = 0x2000;
constexpr uint32_t kMinimumDistance = 6;  // block floats: +24 and +28
constexpr uint32_t kMaximumDistance = 7;

struct Waypoint {
  Vector3 position;
  vdk::be_f32 radius;
};

// i + k and -k at 32 bits, wrapping as the guest's arithmetic does (the route index and the
// travel direction are data).
int32_t Add32(int32_t i, int32_t k) {
  return static_cast<int32_t>(static_cast<uint32_t>(i) + static_cast<uint32_t>(k));
}
int32_t Negate32(int32_t k) {
  return static_cast<int32_t>(0u - static_cast<uint32_t>(k));
}

// The route's waypoint i, or 0.
uint32_t Point(uint32_t cursor, int32_t i) {
  return engine::objects::kGetRoutePoint(engine::objects::component::CursorRef(cursor), i);
}
// A waypoint's position, or the fallback's where it is missing.
uint32_t PositionOr(uint32_t waypoint, uint32_t fallback) {
  return waypoint != 0 ? waypoint : fallback;
}

float Distance(const Vector3& a, const Vector3& b) {
  const float dx = a.x - b.x;
  const float dy = a.y - b.y;
  const float dz = a.z - b.z;
  return std::sqrt(vdk::ppc::Fmadd(dz, dz, vdk::ppc::Fmadd(dy, dy, dx * dx)));
}

// The pivot reference's position: the translation of its local transform (+32), or 0 for a
// pivot without one.
uint32_t PivotPosition(uint32_t pivot) {
  if (pivot == 0) return 0;
  const uint32_t transform = At<engine::scene::SceneNode>(pivot).local.get().address();
  if (transform == 0) return 0;
  return transform + offsetof(engine::transform::Transform, matrix) + 48;
}

}  // namespace

uint32_t ProcFollowRoute(uint32_t owner, uint32_t first, uint32_t) {
  vdk::guest::Enter<"ProcFollowRoute">();
  const uint32_t target = builtins::ResolveProcedureTarget(owner, builtins::OwnIndex(first));
  const uint32_t object = target != 0 ? uint32_t{At<vdk::be_u32>(target + 4)} : 0;
  if (object == 0) return first;
  const auto& game_object = At<engine::objects::GameObject>(object);
  const uint32_t cursor = game_object.list_cursor;
  const uint32_t record_address = game_object.object_state;
  if (cursor == 0) return first;
  // A follower without a state record or its blocks is left alone; one whose pivot has no
  // transform keeps only its snapshot.
  if (record_address == 0) return first;
  auto& record = At<ObjectStateRecord>(record_address);
  if (record.current_block == 0 || record.initial_block == 0 || record.saved_block == 0) {
    return first;
  }

  engine::objects::kSaveObjectStateCopy(engine::objects::component::StateRef(record_address));
  StackLocal<ObjectMotionContext> context;
  typed_values::kBuildObjectMotionContext(target, context.address());
  const auto& saved = At<ObjectStateBlock>(record.saved_block);
  const uint32_t pivot = PivotPosition(saved.target_node);
  if (pivot == 0) return first;
  const uint32_t follower = vdk::guest::AddressOf(&context->position[0]);
  const float d = Distance(At<Vector3>(follower), At<Vector3>(pivot));
  const float min = saved.parameters[kMinimumDistance];
  const float max = saved.parameters[kMaximumDistance];
  float want = *image::kZero;
  bool in_range = false;
  if (min == max) {
    const float off = min - d;
    in_range = std::fabs(off) < *image::kImageFloat56A4;
    if (!in_range) want = min;
  } else if (d < min) {
    want = min;
  } else if (d > max) {
    want = max;
  } else {
    in_range = true;
  }

  StackLocal<Vector3> out;
  *out = At<Vector3>(follower);
  if (!in_range) {
    vectors::kResolveRigReferences(context.address());
    const uint32_t pivot_point = vdk::guest::AddressOf(&context->reference[0]);
    const auto route = engine::objects::component::CursorRef(cursor);
    const int32_t i = engine::objects::kGetRouteCursor(route);
    const uint32_t w = Point(cursor, i);
    const int32_t dir = *kRouteTravelDirection;
    const int32_t back_dir = Negate32(dir);
    const auto place = [&](uint32_t a, uint32_t b) {
      typed_values::kComputeSphereApproachPoint(context.address(), out.address(), a, b, want);
    };
    const auto segment = [&](uint32_t a, uint32_t b) {
      return typed_values::kDistanceToSegment(pivot_point, a, b);
    };
    const auto near = [&](uint32_t point, uint32_t waypoint) {
      return typed_values::kIsWithinDistance(point, follower, At<Waypoint>(waypoint).radius) != 0;
    };
    if (w == 0) {
      // No current waypoint: the follower stays where it is.
    } else if (near(w, w)) {
      const uint32_t p = PositionOr(Point(cursor, Add32(i, -1)), w);
      const uint32_t n = PositionOr(Point(cursor, Add32(i, 1)), w);
      if (segment(w, p) <= segment(w, n)) {
        *kRouteTravelDirection = -1;
        engine::objects::kStepRouteCursor(route, -1);
        place(w, p);
      } else {
        *kRouteTravelDirection = 1;
        engine::objects::kStepRouteCursor(route, 1);
        place(n, w);
      }
    } else {
      const uint32_t back = Point(cursor, Add32(i, back_dir));
      const uint32_t a = PositionOr(back, w);
      const uint32_t b = PositionOr(Point(cursor, Add32(i, Add32(back_dir, back_dir))), a);
      const uint32_t c = PositionOr(Point(cursor, Add32(i, dir)), w);
      const float e0 = segment(a, w);
      const float e1 = segment(a, b);
      const float e2 = segment(c, w);
      bool step_back = false;
      if (e2 > e0) {
        if (e0 <= e1) {
          place(w, a);
        } else {
          step_back = true;
        }
      } else if (e2 <= e1) {
        *out = At<Vector3>(w);
      } else {
        step_back = true;
      }
      if (step_back) {
        if (near(a, back != 0 ? back : w)) {
          *kRouteTravelDirection = back_dir;
          engine::objects::kStepRouteCursor(route, back_dir);
          place(a, b);
        } else {
          *out = At<Vector3>(a);
        }
      }
    }
  }
  record.fixed_position = *out;
  typed_values::kUpdateFlagWords(
      record_address, record.current_block + offsetof(ObjectStateBlock, half_72),
      record.initial_block + offsetof(ObjectStateBlock, half_72),
      record.saved_block + offsetof(ObjectStateBlock, half_72), 1, 1, kFixedPositionFlag);
  return first;
}

}  // namespace tavo::script::view_control
