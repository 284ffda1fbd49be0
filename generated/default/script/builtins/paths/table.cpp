// The path slot table's services: slots handed out in order, points appended up to the slot's
// capacity, the shape parameters, owner queries and the activation of due points.
#include "engine/objects/lists/engine_lists_records.h"
#include "engine/objects/objects_kinds_records.h"
#include "script/builtins/builtins_api.h"
#include "script/builtins/paths/slot_records.h"
#include "script/builtins/paths/slots_internal.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_error_codes.h"

namespace tavo::script::builtins {

using vdk::GuestPtr;
using vdk::guest::Enter;

// Keeps a fixed table of path slots in guest memory and hands them out by raising a shared count,
// which also limits the owner search. Services that take a slot number share one bounds check, and
// do nothing or return 0 when the number names no slot. A slot gets a capacity and an owner, is
// filled point by point and may be given shape values; a separate call then switches on one
// waiting point at a time. Only AddPathSlot raises the count, so calling InitPathSlot directly
// sets up a record without claiming its number.
vdk::GuestPtr<PathSlot> PathSlotAt(uint32_t slot) {
  // Slot numbers come from scripts and from track data: one outside the table names no slot.
  if (slot >= kPathSlotCapacity) return vdk::GuestPtr<PathSlot>(0);
  return kPathSlotTable + slot;
}

// If the report returns, the null pointer is still handed back, so a caller has to test it before
// use.
vdk::GuestPtr<PathSlot> ScriptPathSlot(uint32_t slot) {
  const vdk::GuestPtr<PathSlot> path = PathSlotAt(slot);
  if (path.address() == 0) interpreter::kReportScriptError(interpreter::kErrorIndexOutOfRange, 0);
  return path;
}

// Clears the count alone and leaves the records as they are; the next AddPathSlot returns slot 0
// and sets that record up afresh.
void ResetPathSlotCount() {
  Enter(kResetPathSlotCount);
  *kPathSlotCount = 0;
}
VDK_GUEST_FUNCTION(kResetPathSlotCount, ResetPathSlotCount);

// The point records are left untouched: with point_count at 0, AppendPathPoint rewrites each one
// before the count covers it.
void InitPathSlot(uint32_t slot, uint32_t capacity, uint32_t owner) {
  Enter(kInitPathSlot);
  const GuestPtr<PathSlot> path = PathSlotAt(slot);
  if (path.address() == 0) return;
  path->point_count = 0;
  path->capacity = capacity > kPathPointCapacity ? kPathPointCapacity : capacity;
  path->owner = owner;
  path->activation_delay = 0;
  path->mask = 0;
  path->flag = 1;
  path->cleared_b = 0;
  path->cleared_c = 0;
  path->limit_1 = *image::kOne;  // moved as the image's word
  path->shape = 0;
  path->limit_2 = *image::kImageFloat91D4;
  path->cleared_a = 0;
}
VDK_GUEST_FUNCTION(kInitPathSlot, InitPathSlot);

int32_t AddPathSlot(uint32_t capacity, uint32_t owner) {
  Enter(kAddPathSlot);
  const uint32_t slot = *kPathSlotCount;
  // A full table gives -1 with the count unchanged; otherwise the old count is the new slot's
  // number.
  if (slot > kPathSlotCapacity - 1) return -1;
  *kPathSlotCount = slot + 1;
  InitPathSlot(slot, capacity, owner);
  return static_cast<int32_t>(slot);
}
VDK_GUEST_FUNCTION(kAddPathSlot, AddPathSlot);

// Empties a slot but keeps its capacity and activation delay. The table's count does not drop, so
// AddPathSlot will not hand this number out again until the count is reset.
void ResetPathSlot(uint32_t slot) {
  Enter(kResetPathSlot);
  const GuestPtr<PathSlot> path = PathSlotAt(slot);
  if (path.address() == 0) return;
  path->point_count = 0;
  path->owner = 0;
  path->mask = 0;
  const uint32_t capacity = path->capacity;
  // Covers the whole capacity, not just the counted points. Time stamps stay behind;
  // AppendPathPoint zeroes them when it reuses a record.
  for (uint32_t k = 0; k < capacity && k < kPathPointCapacity; ++k)
    path->points[k].active = 0;
  path->shape = 0;
  path->cleared_a = 0;
}
VDK_GUEST_FUNCTION(kResetPathSlot, ResetPathSlot);

void AppendPathPoint(uint32_t slot, uint32_t position) {
  Enter(kAppendPathPoint);
  const GuestPtr<PathSlot> path = PathSlotAt(slot);
  if (path.address() == 0) return;
  const uint32_t n = path->point_count;
  // A full slot drops the point silently: with capacity 4, the fifth append finds n = 4 and
  // changes nothing.
  if (n >= path->capacity || n >= kPathPointCapacity) return;
  PathPoint& point = path->points[n];
  const GuestPtr<vdk::be_f32> source(position);
  for (int i = 0; i < 3; ++i) {
    point.position[i] = source[i];
    point.extra[i] = *image::kZero;
  }
  // A new point is active and unstamped, so ActivateDuePathPoint passes over it until it is made
  // inactive and given a stamp.
  point.time_stamp = 0;
  point.active = 1;
  path->point_count = n + 1;
}
VDK_GUEST_FUNCTION(kAppendPathPoint, AppendPathPoint);

void SetPathSlotShape(uint32_t slot, uint32_t shape, uint32_t values, float w1, float w2) {
  Enter(kSetPathSlotShape);
  const GuestPtr<PathSlot> path = PathSlotAt(slot);
  if (path.address() == 0) return;
  const GuestPtr<vdk::be_f32> xyz(values);
  const float k0 = *image::kZero;
  const float x = xyz[0];
  const float y = xyz[1];
  float z = xyz[2];
  // Limits the third value to the smaller of the first two: 10, 6, 8 passes this test, then drops
  // to 6 in the next. The lowered value is also written back into the caller's guest vector.
  if (x - z < k0) {
    z = x;
    xyz[2] = z;
  }
  if (y - z < k0) {
    z = y;
    xyz[2] = z;
  }
  // The order matters: w2 is first held to w1, then to what k3 leaves beside w1, so the sum is
  // tested with the lowered w2.
  if (w1 - w2 < k0) w2 = w1;
  const float k3 = *image::kColourByteScale;
  if (w1 + w2 > k3) w2 = k3 - w1;
  path->shape = shape;
  path->shape_values[0] = x;
  path->shape_values[1] = y;
  path->shape_values[2] = z;
  const float k4 = *image::kColourUnpackScale;
  path->scaled_widths[0] = w1 * k4;
  path->scaled_widths[1] = w2 * k4;
  path->cleared_a = 0;
}
VDK_GUEST_FUNCTION(kSetPathSlotShape, SetPathSlotShape);

void SetPathPointFlag(uint32_t slot, uint32_t point, uint32_t on) {
  Enter(kSetPathPointFlag);
  const GuestPtr<PathSlot> path = PathSlotAt(slot);
  if (path.address() == 0 || point >= kPathPointCapacity) return;
  // Only the low byte of on counts: 0x100 clears the flag, 0x101 sets it.
  path->points[point].active = (on & 0xFF) != 0 ? 1 : 0;
}
VDK_GUEST_FUNCTION(kSetPathPointFlag, SetPathPointFlag);

uint32_t IsPathSlotOwner(uint32_t owner) {
  Enter(kIsPathSlotOwner);
  const uint32_t count = *kPathSlotCount;
  for (uint32_t i = 0; i < count && i < kPathSlotCapacity; ++i) {
    if (kPathSlotTable[i].owner == owner) return 1;
  }
  return 0;
}
VDK_GUEST_FUNCTION(kIsPathSlotOwner, IsPathSlotOwner);

uint32_t ActivateDuePathPoint(uint32_t slot) {
  Enter(kActivateDuePathPoint);
  const GuestPtr<PathSlot> path = PathSlotAt(slot);
  if (path.address() == 0) return 0;
  // Cleared on each call, so 0 can mean point 0 or no point; the return value tells the two apart.
  path->last_activated = 0;
  const uint32_t delay = path->activation_delay;
  const uint32_t count = path->point_count;
  if (delay == 0 || count == 0) return 0;
  const uint32_t now = *engine::objects::kEngineClock;
  for (uint32_t k = 0; k < count && k < kPathPointCapacity; ++k) {
    PathPoint& point = path->points[k];
    const uint32_t stamp = point.time_stamp;
    // A stamp of 0 means the point is not waiting. The unsigned difference survives a clock wrap:
    // now 5 and stamp 0xFFFFFFFB give 10.
    if (point.active == 0 && stamp != 0 && now - stamp >= delay) {
      point.active = 1;
      path->last_activated = k;
      point.time_stamp = 0;
      // Stops at the first due point, so several due at once need several calls, lowest index
      // first.
      return 1;
    }
  }
  return 0;
}
VDK_GUEST_FUNCTION(kActivateDuePathPoint, ActivateDuePathPoint);

}  // namespace tavo::script::builtins
