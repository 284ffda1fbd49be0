// Contact resolution and ground: the choice of the ground contact and its edge test, the wall
// pruning around the ground, the resolution pass of a move, the clip of a move against the floor
// planes, the squeeze flag and the touch notice, and the contact-move mode.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::motion::camera {

// The ground contact among the floor contacts of the run (count, first): the first floor contact,
// or a lower one beside it that the move direction (3 floats) reaches. *first_kept = 1 when the
// first floor contact was kept, 0 when a lower one replaced it. 0 when there is no floor contact.
// Also SelectGroundContact.
inline constexpr vdk::guest::Entry<0x821B4230,
                                   uint32_t(uint32_t record, int32_t count, uint32_t first,
                                            uint32_t direction, uint32_t first_kept)>
    kPickGroundContact;
inline constexpr auto kSelectGroundContact = kPickGroundContact;

// 1 when the ground contact is an edge (kinds 7 and 8) blocked by a wall that faces the vector at
// its point, with a lower floor beside it, met in that order in the run; else 0. Also
// TestGroundEdge.
inline constexpr vdk::guest::Entry<0x821B4420,
                                   uint32_t(uint32_t record, int32_t count, uint32_t first,
                                            uint32_t ground, uint32_t vector)>
    kIsGroundEdgeContact;
inline constexpr auto kTestGroundEdge = kIsGroundEdgeContact;

// Discards the kind-8 wall contacts that no other edge wall contact backs up at the same point,
// until one of them has a partner. Also PruneIsolatedEdgeWalls.
inline constexpr vdk::guest::Entry<0x821B3A50, void(int32_t count, uint32_t first, uint32_t record)>
    kCullRepeatedWallContacts;
inline constexpr auto kPruneIsolatedEdgeWalls = kCullRepeatedWallContacts;

// Discards the wall contacts on or below the ground contact's plane (through the lowest edge
// floor contact's point when there is one); nothing when the ground contact is 0. Also
// PruneWallsBelowGround.
inline constexpr vdk::guest::Entry<0x821B3BA0, void(int32_t count, uint32_t first, uint32_t record,
                                                    uint32_t ground)>
    kCullContactsByGround;
inline constexpr auto kPruneWallsBelowGround = kCullContactsByGround;

// The resolution pass of one move: places the current transform at the resolved position and the
// start transform behind it by the response, restarting a penetrating start or handing a floor
// to the recursive move.
inline constexpr vdk::guest::Entry<0x821B4B78, void(uint32_t record, uint32_t node, int32_t count,
                                                    uint32_t contacts, float dt)>
    kResolveMotionContacts;

// Sets bit 0x80000 of the record's +12 when the run holds a floor and a ceiling contact and one of
// them (the floor first) penetrates and belongs to an object without class flag 0x40; clears it
// otherwise. Also UpdateSqueezeFlag.
inline constexpr vdk::guest::Entry<0x821BBF68, void(uint32_t record, int32_t count, uint32_t first)>
    kDetectCrushContacts;
inline constexpr auto kUpdateSqueezeFlag = kDetectCrushContacts;

// Writes the touch into the status of the object that owns the touched surface, when its record
// has one; mover is stored as the toucher (the colliding node or its motion record, as the caller
// passes it). Also NotifyTouchedMover.
inline constexpr vdk::guest::Entry<0x821BAF60, void(uint32_t mover, uint32_t contact)>
    kNotifyContactTarget;
inline constexpr auto kNotifyTouchedMover = kNotifyContactTarget;

// The contact-move mode (+12 bit 0x100000): the move's own query, the hand-over of a floor to the
// recursive move, else one response, the height limit of the first updates and the cancel on
// another plane. Also ContactMoveUpdate.
inline constexpr vdk::guest::Entry<0x821B9AF8, void(uint32_t record, uint32_t node, float dt)>
    kBehaviourRoutine100000;
inline constexpr auto kContactMoveUpdate = kBehaviourRoutine100000;

// out = the wanted displacement (3 floats) clipped against every distinct floor plane of the last
// query's contacts that faces it, and against the extra normal (0 for none); the current
// transform moves by out. Nothing moves for a near-zero displacement. Reached through a table of
// the game data.
void ClipMotionByGroundPlanes(uint32_t out, uint32_t record, uint32_t displacement,
                              uint32_t extra_normal);
// Sort order of two contact indices (their addresses) by |normal . the sort reference|: -1, 0, 1.
int32_t CompareContactsByMotion(uint32_t a, uint32_t b);

}  // namespace tavo::motion::camera
