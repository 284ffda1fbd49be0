// The entries of the second built-in family that other subsystems call: by topic, each block
// headed by its topic.
#pragma once

#include <cstdint>

#include <vdk/guest/guest.h>

#include "script/queries/queries_records.h"

namespace tavo::script::queries {}  // namespace tavo::script::queries

// ---- Segment traces, object searches and the nearest point offset ---------------------------

namespace tavo::script::queries {

// What the segment in kTraceState (start, end) meets first, in the mode kTraceMode, skipping the
// object node ignored (0 ignores nothing); the results are left in kTraceState. Also known as
// RunSegmentQuery.
inline constexpr vdk::guest::Entry<0x822592A8, void(uint32_t ignored)> kTraceSegment;
inline constexpr auto kRunSegmentQuery = kTraceSegment;
void TraceSegment(uint32_t ignored);

// The best candidate of one volume's object list for an object search (the index of the search
// built-in chooses the rule), or best when none beats it; the best distance and score cells carry
// from volume to volume.
inline constexpr vdk::guest::Entry<
    0x8225AA98,
    uint32_t(uint32_t best, uint32_t best_distance, uint32_t best_score, uint32_t target,
             uint32_t origin, uint32_t axis, uint32_t frame, uint32_t volume, uint32_t index,
             uint32_t class_filter, uint32_t mask, float w1, float w2, float w3, float c1, float c2)>
    kSearchVolumeObjects;
// The nearest node of the zone's object list sharing a category bit with the mask (category
// mask B for index 157, else A), within the search distance bounds; 0 when none.
inline constexpr vdk::guest::Entry<0x8225CBA8, uint32_t(uint32_t origin, uint32_t zone,
                                                        uint32_t mask, int32_t index)>
    kFindNearestObjectInZone;

// The function built-ins (owner, first argument node, result value) -> the node to continue at.
using QueryFunction = uint32_t(uint32_t owner, uint32_t first, uint32_t result);
inline constexpr vdk::guest::Entry<0x82259AF8, QueryFunction> kFuncNearestPointOffset;
inline constexpr vdk::guest::Entry<0x8225AF08, QueryFunction> kFnFindObject;
inline constexpr vdk::guest::Entry<0x8225CD10, QueryFunction> kFnNearestZoneObject;
inline constexpr vdk::guest::Entry<0x8225DFD8, QueryFunction> kFnSegmentTraceQuery;
inline constexpr vdk::guest::Entry<0x8225E230, QueryFunction> kFuncSegmentHitPoint;
inline constexpr vdk::guest::Entry<0x8225E408, QueryFunction> kFuncSegmentQuery;

}  // namespace tavo::script::queries
