// The contact pipeline of the motion steps: the collision step that gathers and filters the
// contacts of a move, their classification into the contact summary, the folding of their
// push-out vectors into one correction, the list merge and the touched-edge comparisons, the
// pruning filters and the crease search.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "motion/camera/contacts/contacts_records.h"

namespace tavo::motion::camera {

// ---- The collision step

// Gathers the contacts of the object's move from start to end into the buffer (the count word
// receives their number), filters them, completes them and decides which ones block; contacts
// against surfaces of two material classes are averaged into one classified contact. 1 when a
// contact was kept as blocking, else 0. skip_step_filter non-zero leaves out the step filter
// (kFilterStepContacts). Also QueryContacts.
inline constexpr vdk::guest::Entry<0x821BC068,
                                   uint32_t(uint32_t count_word, uint32_t buffer, uint32_t motion,
                                            uint32_t node, uint32_t start, uint32_t end,
                                            uint32_t skip_step_filter)>
    kCollideMovingObject;
inline constexpr auto kQueryContacts = kCollideMovingObject;
// Live contacts past the end of the move are put back at its end (their point recomputed from
// base point, direction and distance); those met on the way get the push-out back_off * (1 - t).
inline constexpr vdk::guest::Entry<0x821B2070,
                                   void(int32_t count, uint32_t first, uint32_t back_off)>
    kFinishContactRecords;
// Discards floor contacts whose element A carries material flag 0x10.
inline constexpr vdk::guest::Entry<0x821B48C8, void(int32_t count, uint32_t first, uint32_t motion)>
    kDiscardFlaggedFloorContacts;

// ---- Classification

// Offers the contacts in order to the six slots of the contact summary (first, floor, wall,
// object, marked surface, ceiling) and sets the summary's flag bits of the slots filled; the scan
// stops at the first contact past index_limit whose fraction differs from the one before. The
// object contact is handed to the touched object; floor and wall normals are copied into an
// extended record.
inline constexpr vdk::guest::Entry<0x821BB050,
                                   void(uint32_t motion, uint32_t node, int32_t count,
                                        uint32_t first, int32_t index_limit)>
    kClassifyContacts;
// The resolution pass's name: it raises a finished move's contact events (the touched-object
// notification among them) through this routine.
inline constexpr auto kDispatchContactEvents = kClassifyContacts;

// ---- Combination

// Folds the push-out vectors of the contacts (flag bit 0x1 first, then 0x2) into one correction
// vector at result, held against the plane of the first marked-surface contact. 1 when no
// contribution pointed against the vector built so far, else 0. The motion record is not read.
inline constexpr vdk::guest::Entry<0x821BB528,
                                   uint32_t(uint32_t result, uint32_t motion, int32_t count,
                                            uint32_t first, int32_t index_limit)>
    kCombineContactMotion;
// The resolution pass's name: the vector that moves the record out of its contacts.
inline constexpr auto kComputePushOut = kCombineContactMotion;

// ---- Pruning filters (discard by kind 99; never remove a record)

// Discards contacts that face along their edge or lie along the move's step edge, except those
// on two marked surfaces and, outside a band of normals, those on animated nodes. Also
// PruneContactsForObjects.
inline constexpr vdk::guest::Entry<0x821B2D80, void(int32_t count, uint32_t first, uint32_t motion)>
    kFilterStepContacts;
inline constexpr auto kPruneContactsForObjects = kFilterStepContacts;
// Discards ceilings and the walls the direction runs into; one-sided surfaces decide by the
// normal's height alone. Also PruneSideContacts.
inline constexpr vdk::guest::Entry<0x821B4790, void(int32_t count, uint32_t first, uint32_t motion,
                                                    uint32_t direction)>
    kFilterCeilingClingContacts;
inline constexpr auto kPruneSideContacts = kFilterCeilingClingContacts;
// Discards every floor, every contact met before the end of the move and every edge contact, and
// the others unless they stand above the lowest floor's plane (or the reference height when there
// is no floor). Also PruneContactsBelowFloor.
inline constexpr vdk::guest::Entry<0x821B4968, void(int32_t count, uint32_t first, uint32_t motion)>
    kFilterSlideContacts;
inline constexpr auto kPruneContactsBelowFloor = kFilterSlideContacts;

// ---- Creases

// Looks for a floor and an edge contact made by one touched edge with the edge facing the move;
// then discards the floors touching that edge and answers 1, else 0. Counts its calls in
// kCreaseCounter (cleared on a crease). The collision step's first filter. Also
// FindCreaseContacts.
inline constexpr vdk::guest::Entry<0x821B3D48, uint32_t(uint32_t motion, int32_t count,
                                                        uint32_t first)>
    kFilterBodyContacts;
inline constexpr auto kFindCreaseContacts = kFilterBodyContacts;

// ---- Lists and touched edges

// Merges list B (count_b records) into list A (its count in the word at count_a) by ascending
// fraction, A's record first at equal fractions, leaving out discarded records and keeping at
// most 75. List B is not changed.
void MergeContactLists(uint32_t count_a, uint32_t list_a, int32_t count_b, uint32_t list_b);
// 1 when touched edge k runs from p to q or from q to p (each component within the near-zero
// tolerance), else 0.
uint32_t IsSameContactEdge(int32_t k, const engine::transform::Vector3& p,
                           const engine::transform::Vector3& q);
// 1 when an endpoint of touched edge i lies on an endpoint of edge j, else 0.
uint32_t ContactEdgesShareEndpoint(int32_t i, int32_t j);

// The collision step's completion of the records with the back-off vector given by value.
void FinishContacts(int32_t count, uint32_t first, float back_x, float back_y, float back_z);

}  // namespace tavo::motion::camera
