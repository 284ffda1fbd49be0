// The entries of the second built-in family that other subsystems call: by topic, each block
// headed by its topic.
#pragma once

#include <cstdint>

#include <vdk/guest/guest.h>

#include "script/queries/queries_records.h"

namespace tavo::script::queries {}  // namespace tavo::script::queries

// ---- Routes: building a route over a waypoint graph into an object's route slot, walking it by
// cursor, the waypoint searches over a graph, the collision shape measures, the vector cross
// product and normalisation, and the curve and corner steps along a path.
// Handlers: (owner, first argument node, result value) -> the node where evaluation continues.
namespace tavo::script::queries {

using RouteBuiltin = uint32_t(uint32_t owner, uint32_t first, uint32_t result);
inline constexpr vdk::guest::Entry<0x8225B5D8, RouteBuiltin> kFnBuildRoute;
inline constexpr vdk::guest::Entry<0x8225C750, RouteBuiltin> kFnGetObjectFlagSet;
inline constexpr vdk::guest::Entry<0x8225B8C0, RouteBuiltin> kFnRouteCursor;
inline constexpr vdk::guest::Entry<0x8225C5C8, RouteBuiltin> kFnRouteEndProximity;
inline constexpr vdk::guest::Entry<0x8225BCC8, RouteBuiltin> kFnFindWaypointContaining;
inline constexpr vdk::guest::Entry<0x8225BE78, RouteBuiltin> kFnFindWaypoint;
inline constexpr vdk::guest::Entry<0x8225C7B0, RouteBuiltin> kFnVectorCrossNormalise;
inline constexpr vdk::guest::Entry<0x82259778, RouteBuiltin> kFnCollisionShapeExtent;
inline constexpr vdk::guest::Entry<0x82259920, RouteBuiltin> kFnCollisionShapeMainAxis;
inline constexpr vdk::guest::Entry<0x8225FB90, RouteBuiltin> kFnStepAlongCurve;
inline constexpr vdk::guest::Entry<0x8225FEE8, RouteBuiltin> kFnFollowRoundedCorner;

}  // namespace tavo::script::queries
