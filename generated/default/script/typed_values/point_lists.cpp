// Point-list built-ins: a point of a point-list record set (its position, or its direction made
// unit length), and an object tested against a record: a rested point re-activated, then the
// nearest or the farthest active point de-activated when it is within the near or beyond the far
// threshold. Records lie in the path slot table (script/builtins/paths/slot_records.h).
//
// A record holds 40 points, and a point 40 would lie over the count, the last test's indices,
// the delay and the thresholds: every point access stays below 40 and below the count, a record
// index outside the table names no record, and a test that found no point (index 40) takes no
// point out.
#include <bit>
#include <cmath>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "engine/objects/lists/engine_lists_records.h"
#include "engine/objects/objects_component_api.h"
#include "engine/objects/objects_kinds_records.h"
#include "engine/scene/scene_records.h"
#include "engine/transform/transform_records.h"
#include "script/builtins/arguments/reader.h"
#include "script/builtins/builtins_api.h"
#include "script/builtins/paths/slot_records.h"
#include "script/interpreter/interpreter_api.h"
#include "script/typed_values/typed_values_api.h"

namespace tavo::script::typed_values {

using builtins::ArgumentReader;
using builtins::CheckedObject;
using builtins::kPathPointCapacity;
using builtins::kPathSlotCapacity;
using builtins::kPathSlotTable;
using builtins::OwnIndex;
using builtins::PathPoint;
using builtins::PathSlot;
using vdk::guest::Enter;
using vdk::guest::Entry;
using vdk::ppc::MultiplyAddSingle;

namespace {
inline constexpr Entry<0x8224F208, uint32_t(uint32_t owner, uint32_t first)>
    kProcSetPointListEntry;
inline constexpr Entry<0x8224F190, uint32_t(uint32_t owner, uint32_t first, uint32_t result)>
    kFuncTestPointList;
inline constexpr Entry<0x8224F008, uint32_t(uint32_t a, uint32_t node)> kTestPointListProximity;

inline constexpr uint8_t kNearTest = 1;
inline constexpr uint8_t kFarTest = 2;
inline constexpr uint8_t kBothTests = 3;  // the far test then leaves no stamp

float Fused(float a, float b, float c) {
  return static_cast<float>(MultiplyAddSingle(a, b, c));
}

// The record, or null for an index outside the table.
vdk::GuestPtr<PathSlot> Record(uint32_t a) {
  return a < kPathSlotCapacity ? kPathSlotTable + a : vdk::GuestPtr<PathSlot>(0u);
}

// The points a walk may reach: the count, at most the record's room.
uint32_t PointsInUse(const PathSlot& rec) {
  const uint32_t count = rec.point_count;
  return count < kPathPointCapacity ? count : kPathPointCapacity;
}

void TakeOut(PathPoint& point, uint32_t stamp) {
  point.active = 0;
  point.time_stamp = stamp;
}
}  // namespace

uint32_t ProcSetPointListEntry(uint32_t owner, uint32_t first) {
  Enter(kProcSetPointListEntry);
  ArgumentReader args(owner, first);
  const uint32_t a = args.RawWord();
  const uint32_t n = args.RawWord();
  args.Any();
  const interpreter::ScriptValue& v = args.value();
  const float x = std::bit_cast<float>(uint32_t{v.word[0]});
  const float y = std::bit_cast<float>(uint32_t{v.word[1]});
  const float z = std::bit_cast<float>(uint32_t{v.word[2]});
  const vdk::GuestPtr<PathSlot> rec = Record(a);
  if (rec.address() == 0 || n >= PointsInUse(*rec)) return args.next();
  PathPoint& point = rec->points[n];
  switch (OwnIndex(first)) {
    case 843:
      point.position[0] = x;
      point.position[1] = y;
      point.position[2] = z;
      break;
    case 844: {
      const float length = std::sqrt(Fused(z, z, Fused(y, y, x * x)));
      const float s = *image::kOne / length;
      point.extra[0] = x * s;
      point.extra[1] = y * s;
      point.extra[2] = z * s;
      break;
    }
    default:
      break;
  }
  return args.next();
}
VDK_GUEST_FUNCTION(kProcSetPointListEntry, ProcSetPointListEntry);

uint32_t TestPointListProximity(uint32_t a, uint32_t node) {
  Enter(kTestPointListProximity);
  const vdk::GuestPtr<PathSlot> rec = Record(a);
  if (rec.address() == 0 || node == 0) return 0;
  const uint32_t global = vdk::GuestPtr<engine::transform::Transform>(vdk::GuestPtr<engine::scene::SceneNode>(node)->global).address();
  if (global == 0) return 0;
  const vdk::GuestPtr<engine::transform::Vector4> p = engine::transform::TranslationRowOf(
      engine::transform::MatrixOf(vdk::GuestPtr<engine::transform::Transform>(global)));
  const float px = p->x;
  const float py = p->y;
  const float pz = p->z;
  rec->word_a = kPathPointCapacity;  // the farthest
  rec->word_b = kPathPointCapacity;  // the nearest
  float dmin = *image::kImageFloatF3B0;
  float dmax = *image::kZero;
  const uint32_t count = PointsInUse(*rec);
  for (uint32_t n = 0; n < count; ++n) {
    const PathPoint& point = rec->points[n];
    if (point.active == 0) continue;
    const float dy = point.position[1] - py;
    const float dz = point.position[2] - pz;
    const float dx = point.position[0] - px;
    const float d = Fused(dx, dx, Fused(dz, dz, dy * dy));
    if (d < dmin) {
      dmin = d;
      rec->word_b = n;
    }
    if (d >= dmax) {
      dmax = d;
      rec->word_a = n;
    }
  }
  const uint8_t tests = rec->flag;
  const uint32_t clock = *engine::objects::kEngineClock;
  if ((tests & kNearTest) != 0 && dmin <= rec->limit_1) {
    const uint32_t n = rec->word_b;
    if (n >= kPathPointCapacity) return 0;
    TakeOut(rec->points[n], clock);
    return 2;
  }
  if ((tests & kFarTest) != 0 && rec->limit_2 <= dmax) {
    const uint32_t n = rec->word_a;
    if (n >= kPathPointCapacity) return 0;
    TakeOut(rec->points[n], tests == kBothTests ? 0 : clock);
    return 2;
  }
  return 0;
}
VDK_GUEST_FUNCTION(kTestPointListProximity, TestPointListProximity);

uint32_t FuncTestPointList(uint32_t owner, uint32_t first, uint32_t result) {
  Enter(kFuncTestPointList);
  ArgumentReader args(owner, first);
  const uint32_t a = args.RawWord();
  const uint32_t node = engine::objects::NodeOfObject(CheckedObject(args.RawWord())).address();
  uint32_t r = builtins::kActivateDuePathPoint(a);
  r += kTestPointListProximity(a, node);
  const vdk::GuestPtr<interpreter::ScriptValue> value(result);
  value->word[0] = r;
  value->type = interpreter::kIntegerValue;
  return args.next();
}
VDK_GUEST_FUNCTION(kFuncTestPointList, FuncTestPointList);

}  // namespace tavo::script::typed_values
