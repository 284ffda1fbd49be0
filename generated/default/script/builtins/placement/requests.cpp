// The three procedures that fill the node-placement queue: attach the target's node to a point of
// another object's model, turn it by two directions, snap it onto another object's node. They move
// nothing themselves; the per-frame step drains the queue after the scripts.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "script/builtins/arguments/reader.h"
#include "script/builtins/arguments/target.h"
#include "script/builtins/placement/queue_records.h"
#include "script/interpreter/interpreter_api.h"

namespace tavo::script::builtins {
namespace {

using vdk::GuestPtr;
using vdk::guest::Entry;
using Procedure = uint32_t(uint32_t owner, uint32_t first);

inline constexpr Entry<0x8223CE30, Procedure> kQueueAttachToModelPoint;
inline constexpr Entry<0x8223CF30, Procedure> kQueueAimByTwoVectors;
inline constexpr Entry<0x8223D038, Procedure> kQueueSnapToObject;

inline constexpr uint8_t kNoPoint = 255;

// The request at the queue's count, or none when the queue is full. The target is stored first.
GuestPtr<NodePlacementRequest> OpenRequest(const ArgumentReader& arguments) {
  const uint16_t count = *kPlacementQueueCount;
  if (count >= kPlacementQueueCapacity) return GuestPtr<NodePlacementRequest>();
  const GuestPtr<NodePlacementRequest> request = kPlacementQueueEntries + count;
  request->node = ResolveProcedureTarget(arguments.owner(), arguments.own_index());
  return request;
}

// The count becomes the request's slot plus 1: the count read when the request was opened, not
// the count now (an argument that queued a request of its own wrote into the same slot, and a
// count past it would let the drain apply a slot nobody wrote this frame).
void CloseRequest(GuestPtr<NodePlacementRequest> request, PlacementKind kind) {
  request->kind = kind;
  const uint32_t slot = (request.address() - kPlacementQueueEntries.address()) /
                        static_cast<uint32_t>(sizeof(NodePlacementRequest));
  *kPlacementQueueCount = static_cast<uint16_t>(slot + 1);
}

uint32_t QueueAttachToModelPoint(uint32_t owner, uint32_t first) {
  vdk::guest::Enter(kQueueAttachToModelPoint);
  ArgumentReader arguments(owner, first);
  const GuestPtr<NodePlacementRequest> request = OpenRequest(arguments);
  if (!request) return interpreter::kSkipToBlockEnd(first);
  const GuestPtr<AttachToPointFields> fields = request.As<AttachToPointFields>();
  fields->other = interpreter::ResolveObjectHandle(arguments.Object());
  if (fields->other == fields->node) return interpreter::kSkipToBlockEnd(arguments.next());
  fields->point = arguments.RawByte();
  if (fields->point == kNoPoint) return interpreter::kSkipToBlockEnd(arguments.next());
  arguments.Vector(fields.Field(&AttachToPointFields::offset));
  CloseRequest(request, kPlaceAttachToPoint);
  return arguments.next();
}
VDK_GUEST_FUNCTION(kQueueAttachToModelPoint, QueueAttachToModelPoint);

uint32_t QueueAimByTwoVectors(uint32_t owner, uint32_t first) {
  vdk::guest::Enter(kQueueAimByTwoVectors);
  ArgumentReader arguments(owner, first);
  const GuestPtr<NodePlacementRequest> request = OpenRequest(arguments);
  if (!request) return interpreter::kSkipToBlockEnd(first);
  const GuestPtr<AimFields> fields = request.As<AimFields>();
  fields->world = arguments.RawByte();
  arguments.Vector(fields.Field(&AimFields::a));
  arguments.Vector(fields.Field(&AimFields::b));
  const uint16_t mode = arguments.Half();
  CloseRequest(request, kPlaceAim);
  fields->mode = mode;
  return arguments.next();
}
VDK_GUEST_FUNCTION(kQueueAimByTwoVectors, QueueAimByTwoVectors);

uint32_t QueueSnapToObject(uint32_t owner, uint32_t first) {
  vdk::guest::Enter(kQueueSnapToObject);
  ArgumentReader arguments(owner, first);
  const GuestPtr<NodePlacementRequest> request = OpenRequest(arguments);
  if (!request) return interpreter::kSkipToBlockEnd(first);
  const GuestPtr<SnapToNodeFields> fields = request.As<SnapToNodeFields>();
  fields->source = interpreter::ResolveObjectHandle(arguments.Object());
  fields->unused_marker = kNoPoint;
  CloseRequest(request, kPlaceSnapToNode);
  return arguments.next();
}
VDK_GUEST_FUNCTION(kQueueSnapToObject, QueueSnapToObject);

}  // namespace
}  // namespace tavo::script::builtins
