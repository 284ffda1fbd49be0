// The node-placement queue: requests to move or turn an object's scene node that script
// procedures append during the scripts and the per-frame step applies once per frame, right after
// the game-state update and before the frame is drawn.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/transform/transform_records.h"

namespace tavo::script::builtins {

// What a request asks for (byte +32); any other value is skipped by the drain.
enum PlacementKind : uint8_t {
  kPlaceAttachToPoint = 0,  // onto a point of another object's model, at an offset in its axes
  kPlaceAim = 1,            // turned so that two of its axes follow two directions
  kPlaceSnapToNode = 2,     // onto another node, its global transform copied whole
};

// One request (36 bytes). Word +0 is the ObjectHandle of the object to move, which is also its
// scene node; the bytes from +4 to +31 are read by kind, and the bytes a kind does not name are
// left as they were.
struct NodePlacementRequest {
  vdk::be_u32 node;
  vdk::Pad<28> by_kind;  // the kind's own fields, below
  vdk::be_u8 kind;       // PlacementKind
  vdk::Pad<3> unused_33;
};
VDK_RECORD_SIZE(NodePlacementRequest, 36);
VDK_RECORD_OFFSET(NodePlacementRequest, kind, 32);

// Kind 0 at +4: the node (ObjectHandle) of the object whose model point is the anchor, the point
// index (255 is never stored) and the offset in the point's axes.
struct AttachToPointFields {
  vdk::be_u32 node;
  vdk::be_u32 other;
  vdk::be_u8 point;
  vdk::Pad<3> unused_09;
  engine::transform::Vector3 offset;
  vdk::Pad<12> unused_24;
};
VDK_RECORD_SIZE(AttachToPointFields, 36);
VDK_RECORD_OFFSET(AttachToPointFields, other, 4);
VDK_RECORD_OFFSET(AttachToPointFields, point, 8);
VDK_RECORD_OFFSET(AttachToPointFields, offset, 12);

// Kind 1: directions A and B, the axis mode (0 to 5) and whether A and B are world directions
// (non-zero) or given in the node's own axes (0).
struct AimFields {
  vdk::be_u32 node;
  engine::transform::Vector3 a;
  engine::transform::Vector3 b;
  vdk::be_u16 mode;
  vdk::be_u8 world;
  vdk::Pad<1> unused_31;
  vdk::Pad<4> unused_32;
};
VDK_RECORD_SIZE(AimFields, 36);
VDK_RECORD_OFFSET(AimFields, a, 4);
VDK_RECORD_OFFSET(AimFields, b, 16);
VDK_RECORD_OFFSET(AimFields, mode, 28);
VDK_RECORD_OFFSET(AimFields, world, 30);

// Kind 2: the node whose global transform is copied (0: none); byte +8 is written as 255.
struct SnapToNodeFields {
  vdk::be_u32 node;
  vdk::be_u32 source;
  vdk::be_u8 unused_marker;
  vdk::Pad<27> unused_09;
};
VDK_RECORD_SIZE(SnapToNodeFields, 36);
VDK_RECORD_OFFSET(SnapToNodeFields, source, 4);
VDK_RECORD_OFFSET(SnapToNodeFields, unused_marker, 8);

inline constexpr uint16_t kPlacementQueueCapacity = 20;

// The queue: a producer writes the entry at the count and then stores the count plus 1, refusing
// a request when the count is 20 or more; the drain applies every entry and stores 0.
inline constexpr vdk::GuestPtr<vdk::be_u16> kPlacementQueueCount{0x82B3C744};
inline constexpr vdk::GuestPtr<NodePlacementRequest> kPlacementQueueEntries{0x82B3C748};

}  // namespace tavo::script::builtins
