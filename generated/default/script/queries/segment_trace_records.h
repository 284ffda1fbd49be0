// The segment trace's globals: the segment and mode the callers write, the results the trace
// leaves, and the words the trace built-ins keep their one-trace-per-frame cache in.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/scene/scene_queries_records.h"
#include "engine/transform/transform_records.h"
#include "render/collision/collision_records.h"

namespace tavo::script::queries {

// The results: the material word of the last reporting test (0 when none), the node hit (a
// level node, or the game-object node above an object hit; 0 when none), the hit normal and
// point; then the inputs, the segment's end point and start point.
struct TraceState {
  vdk::be_u32 hit_material;
  vdk::be_u32 hit_node;
  engine::transform::Vector3 hit_normal;
  vdk::Pad<4> unused_14;
  engine::transform::Vector3 hit_point;
  vdk::Pad<4> unused_24;
  engine::transform::Vector3 end;
  vdk::Pad<4> unused_34;
  engine::transform::Vector3 start;
};
VDK_RECORD_OFFSET(TraceState, hit_node, 4);
VDK_RECORD_OFFSET(TraceState, hit_normal, 8);
VDK_RECORD_OFFSET(TraceState, hit_point, 24);
VDK_RECORD_OFFSET(TraceState, end, 40);
VDK_RECORD_OFFSET(TraceState, start, 56);
VDK_RECORD_SIZE(TraceState, 68);
inline constexpr vdk::GuestPtr<TraceState> kTraceState{0x82C7F878};

// The trace mode: 0 geometry only, 1 objects only, any other value both.
inline constexpr vdk::GuestPtr<vdk::be_u32> kTraceMode{0x82839518};
inline constexpr uint32_t kTraceGeometryOnly = 0;
inline constexpr uint32_t kTraceObjectsOnly = 1;
// Node flag bits the geometry tests skip; callers put it back to kDefaultGeometrySkipMask after
// their trace.
inline constexpr vdk::GuestPtr<vdk::be_u32> kGeometrySkipMask{0x8283951C};
inline constexpr uint32_t kDefaultGeometrySkipMask = 64;
// The mask the node segment test skips nodes by, set before each phase of a trace.
inline vdk::GuestPtr<vdk::be_u32> ActiveSkipMask() {
  return engine::scene::kNearestHitScratch.Field(&engine::scene::NearestHitScratch::exclusion_mask);
}
// The second option word of a query: the collision layer's material mask, in force only during
// the query it is given to (0 outside one).
inline constexpr auto kTraceOptionWord = render::collision::kCollisionMaterialMask;

// The cache of the trace built-ins: the engine clock of the last trace, and which family made it
// (1 the hit-point family, 2 the trace query family).
inline constexpr vdk::GuestPtr<vdk::be_u32> kTraceCacheStamp{0x82B3CAF4};
inline constexpr vdk::GuestPtr<vdk::be_u32> kTraceOwnerWord{0x82B3CAF8};
inline constexpr uint32_t kTraceByHitPointFamily = 1;
inline constexpr uint32_t kTraceByQueryFamily = 2;

// Level data is hostile: no walk steps through more than this many cells, and a walk through a
// list of volumes shares one budget with the object lists it leads to (and the walks up from
// their hits), so a list that runs in a circle, or a count that leads through one long list
// again and again, ends there.
inline constexpr uint32_t kMaxVolumeListWalk = 0x10000;
class CellBudget {
 public:
  // Takes one step; false once the budget is spent.
  bool Take() {
    if (left_ == 0) return false;
    --left_;
    return true;
  }

 private:
  uint32_t left_ = kMaxVolumeListWalk;
};

// A portal cell and the portal kind that ends a volume's portal walk.
struct PortalCell {
  vdk::Pad<2> unused_00;
  vdk::be_u8 kind;
  vdk::Pad<1> unused_03;
  vdk::be_u32 target;  // the volume node the portal leads to
  vdk::be_u32 next;
};
VDK_RECORD_SIZE(PortalCell, 12);
VDK_RECORD_OFFSET(PortalCell, kind, 2);
inline constexpr uint8_t kPortalKindEnd = 2;

// The collision byte of an object's descriptor: bit 0x04 lets segment traces test the object;
// and the flag of its behaviour word that does the same.
inline constexpr uint8_t kTraceCollidesBit = 0x04;
inline constexpr uint32_t kTraceTestedFlag = 0x10;

}  // namespace tavo::script::queries
