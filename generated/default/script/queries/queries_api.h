// The entries of the second built-in family that other subsystems call: by topic, each block
// headed by its topic.
#pragma once

#include <cstdint>

#include <vdk/guest/guest.h>

#include "script/queries/queries_records.h"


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

namespace tavo::script::queries {

// ---- Texts: colour values, text built-ins, the paged text file and timed texts

// Colours: four components packed into word 0 (component 0 the most significant byte), each a
// percentage 0..100, in a value of type 40. The routines take (owner, argument node, where) and
// answer the node after the arguments they read.
using ColourRoutine = uint32_t(uint32_t owner, uint32_t node, uint32_t where);
// Evaluates a number (a float truncated toward zero) and stores it clamped to 0..100 as a word.
// Also called EvaluatePercent.
inline constexpr vdk::guest::Entry<0x822581B0, ColourRoutine> kEvaluatePercentArgument;
// Component k of the colour word at where from one percentage argument. Also called
// ReadPercentChannel0 .. ReadPercentChannel3.
inline constexpr vdk::guest::Entry<0x82258228, ColourRoutine> kEvaluateColourComponent0;
inline constexpr vdk::guest::Entry<0x82258260, ColourRoutine> kEvaluateColourComponent1;
inline constexpr vdk::guest::Entry<0x82258298, ColourRoutine> kEvaluateColourComponent2;
inline constexpr vdk::guest::Entry<0x822582D0, ColourRoutine> kEvaluateColourComponent3;
// A colour value from three arguments (component 3 = 0). Also called ReadPercentColour.
inline constexpr vdk::guest::Entry<0x82258308, ColourRoutine> kEvaluateColour3;
// A colour value from four arguments.
inline constexpr vdk::guest::Entry<0x82258370, ColourRoutine> kEvaluateColour4;
// Adds two packed colours component by component, each sum capped at 100. Also called
// AddPercentColours.
inline constexpr vdk::guest::Entry<0x822583B8, uint32_t(uint32_t a, uint32_t b)>
    kAddColoursClamped;
// The colour built-in (function table 87 to 97).
inline constexpr vdk::guest::Entry<0x82258478, ColourRoutine> kFnColourOperation;

uint32_t EvaluatePercentArgument(uint32_t owner, uint32_t node, uint32_t out);
uint32_t EvaluateColourComponent0(uint32_t owner, uint32_t node, uint32_t colour);
uint32_t EvaluateColourComponent1(uint32_t owner, uint32_t node, uint32_t colour);
uint32_t EvaluateColourComponent2(uint32_t owner, uint32_t node, uint32_t colour);
uint32_t EvaluateColourComponent3(uint32_t owner, uint32_t node, uint32_t colour);
uint32_t EvaluateColour3(uint32_t owner, uint32_t node, uint32_t result);
uint32_t EvaluateColour4(uint32_t owner, uint32_t node, uint32_t result);
uint32_t AddColoursClamped(uint32_t a, uint32_t b);
}  // namespace tavo::script::queries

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

namespace tavo::script::queries {

// ---- numbers

// The number function: the operation of its own function-table index on its number arguments
// (owner, first argument node, result value) -> the node after the arguments it consumed.
inline constexpr vdk::guest::Entry<0x82260AE8,
                                   uint32_t(uint32_t owner, uint32_t first, uint32_t result)>
    kFnNumberOperation;
uint32_t NumberOperation(uint32_t owner, uint32_t first, uint32_t result);
}  // namespace tavo::script::queries

namespace tavo::script::queries {

// ---- Record getters: one-load readers the image's tables and other subsystems reach by address.
// The word at +0 (both entries), the word at +4 (all three entries) and the word at +44 of the
// record the +4 word points to.
inline constexpr vdk::guest::Entry<0x82259168, uint32_t(uint32_t record)> kGetFirstWordA;
inline constexpr vdk::guest::Entry<0x822591A8, uint32_t(uint32_t record)> kGetFirstWordB;
inline constexpr vdk::guest::Entry<0x82259170, uint32_t(uint32_t record)> kLoadWordAt4;
inline constexpr vdk::guest::Entry<0x822591B8, uint32_t(uint32_t record)> kGetSecondWordA;
inline constexpr vdk::guest::Entry<0x822591F0, uint32_t(uint32_t record)> kGetSecondWordB;
inline constexpr vdk::guest::Entry<0x82259220, uint32_t(uint32_t record)> kGetLinkedWord44;

}  // namespace tavo::script::queries

namespace tavo::script::queries {

// ---- Objects: level objects, progress and achievements, collision item points)

// The point of the first collision item with the key among those the object node lists under the
// list kind (0..3), else among its linked nodes' items; in the object's frame (frame 0) or in world
// space. The point is written only when an item is found. Also FindCollisionShapeCentre.
inline constexpr vdk::guest::Entry<0x8225A830, void(uint32_t node, uint16_t key, uint8_t kind,
                                                    uint8_t world, uint32_t point)>
    kFindListedItemPoint;
inline constexpr auto kFindCollisionShapeCentre = kFindListedItemPoint;
void FindListedItemPoint(uint32_t node, uint16_t key, uint8_t kind, uint8_t world, uint32_t point);

// Up to four nodes of the level object list whose objects carry the placed flag, in list order,
// into out[0..3] (the rest 0); answers how many.
inline constexpr vdk::guest::Entry<0x82261870, uint32_t(uint32_t out)> kCollectFlaggedObjects;
uint32_t CollectFlaggedObjects(uint32_t out);

// Resets the scripts of every game object under the node (game objects below another game
// object's node are not visited). Also ReinitialiseObjectTreeScripts.
inline constexpr vdk::guest::Entry<0x822617E0, void(uint32_t node)> kResetSubtreeScripts;
inline constexpr auto kReinitialiseObjectTreeScripts = kResetSubtreeScripts;
void ResetSubtreeScripts(uint32_t node);
// The same under the level's two object roots, the world root first.
inline constexpr vdk::guest::Entry<0x82261B40, void()> kReinitialiseLevelObjectScripts;
void ReinitialiseLevelObjectScripts();

// Awards the achievement whose number is the low 16 bits, sign-extended. Also AwardAchievement
// (the family's name) and AwardAchievementById.
inline constexpr vdk::guest::Entry<0x82261B78, void(uint32_t number)> kUnlockAchievement;
inline constexpr auto kAwardAchievementById = kUnlockAchievement;
void UnlockAchievement(uint32_t number);

// Builds, once per run, the levels that take part in progress kinds 4, 5 and 6 from the image's
// level table (the save-game code calls it after it restored the achieved masks).
inline constexpr vdk::guest::Entry<0x82261B80, void()> kInitProgressMasks;
void InitProgressMasks();

// ---- Objects: contacts, node transforms and measures, facing and launch, attributes and world
// queries. Handlers: (owner, first argument node, result value) -> the node to continue at.
using ObjectQuery = uint32_t(uint32_t owner, uint32_t first, uint32_t result);
inline constexpr vdk::guest::Entry<0x82255C60, ObjectQuery> kFnContactQuery;
inline constexpr vdk::guest::Entry<0x82255570, ObjectQuery> kFnTargetContactPoint;
inline constexpr vdk::guest::Entry<0x82255618, ObjectQuery> kFnOwnerContactPoint;
inline constexpr vdk::guest::Entry<0x8225D140, ObjectQuery> kFnContactDirectionQuery;
inline constexpr vdk::guest::Entry<0x8225ED18, ObjectQuery> kFnContactEntryNode;
inline constexpr vdk::guest::Entry<0x8225DF28, ObjectQuery> kFnTouchedObject;
inline constexpr vdk::guest::Entry<0x8225D8C0, ObjectQuery> kFuncGetNodeTransformVector;
inline constexpr vdk::guest::Entry<0x822607B0, ObjectQuery> kFuncMeasureToObject;
inline constexpr vdk::guest::Entry<0x8225D830, ObjectQuery> kFnFacingDirection;
inline constexpr vdk::guest::Entry<0x8225CE28, ObjectQuery> kFnTurnTowardsPoint;
inline constexpr vdk::guest::Entry<0x8225F090, ObjectQuery> kFnLaunchVelocity;
inline constexpr vdk::guest::Entry<0x8225CA60, ObjectQuery> kFnObjectPropertyByte;
inline constexpr vdk::guest::Entry<0x8225CAE0, ObjectQuery> kFnCollisionShapeCentre;
inline constexpr vdk::guest::Entry<0x8225EDE0, ObjectQuery> kFnParentObject;
inline constexpr vdk::guest::Entry<0x8225EEA0, ObjectQuery> kFnCollisionShapeBits;
inline constexpr vdk::guest::Entry<0x8225EF78, ObjectQuery> kFnObjectStateByte;
inline constexpr vdk::guest::Entry<0x8225F4F8, ObjectQuery> kFnAnimationWordHigh;
// Indices 78 (FnSpawnCopyAt), 79 (FnCountSpawnedInstances), 80 (FnGlobalFlagByte), 81
// (FnLevelSuffixNumber) and 305 (FnRetagAsType22).
inline constexpr vdk::guest::Entry<0x82261480, ObjectQuery> kFnWorldQuery;

// The material flags of a contact entry's element: 0 when the element is unset or has no
// material.
uint16_t GetEntryMaterialFlags(uint32_t entry);

// ---- Named records: a script variable's element read once or kept, the storage state, and a
// world's score or count of the front end's progress (owner, first argument node, result value)
// -> the node to continue at.
inline constexpr vdk::guest::Entry<0x82258AB8,
                                   uint32_t(uint32_t owner, uint32_t first, uint32_t result)>
    kFnNamedRecord;
inline constexpr vdk::guest::Entry<0x82257280,
                                   uint32_t(uint32_t owner, uint32_t first, uint32_t result)>
    kFnFrontEndQuery;

}  // namespace tavo::script::queries
