// Scene node and transform entries the script built-ins and the image's callbacks reach: placing
// a node under the world root, writing a translation, a point with its fourth component, the flag
// bits of a subtree, and one-load accessors of node fields.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/entry_set.h>

namespace tavo::engine::game {

// Re-attaches the node under the world root (kAttachObjectNodeToRoot), writes the point into its
// local transform as kSetTransformTranslation does, then composes its global transform from its
// parent's.
inline constexpr vdk::guest::Entry<0x82103BA0, void(uint32_t node, float x, float y, float z)>
    kPlaceNodeAtRootPoint;
// Writes the three floats at point into the transform's translation (+52..+60) and 1.0 into +64;
// an identity transform (kind 1) becomes a translation (kind 2), any other kind stays.
inline constexpr vdk::guest::Entry<0x82103978, void(uint32_t transform, uint32_t point)>
    kSetTransformTranslation;
// out (four floats) = the three floats at point followed by 1.0.
inline constexpr vdk::guest::Entry<0x82103950, void(uint32_t out, uint32_t point)>
    kMakeHomogeneousPoint;
// Over the node's subtree, children first: mode 0 sets, mode 1 clears the bits 0x880 of the mask
// word (+0x2C) of each node whose type word has bit 1 or 2 set (and, for an object node, of the
// word +0xF8 of the record its object record points to); other modes change nothing.
inline constexpr vdk::guest::Entry<0x82102BC8, void(uint32_t node, uint32_t mode)>
    kSetSubtreeFlags;
// Stores the word into the node's mask word (+0x2C).
inline constexpr vdk::guest::Entry<0x82102BB8, void(uint32_t node, uint32_t word)>
    kSetNodeMaskWord;

// One-load accessors (no checks), each also at a second entry where the image has one.
inline constexpr vdk::guest::Entry<0x82102B98, uint32_t(uint32_t node)> kGetNodeTypeWord;
inline constexpr vdk::guest::Entry<0x82102BA0, uint32_t(uint32_t node)> kGetNodeObjectRecord;
inline constexpr vdk::guest::Entry<0x821039C0, uint32_t(uint32_t node)> kGetNodeFirstChild;
inline constexpr vdk::guest::Entry<0x821029F0, uint32_t(uint32_t node)> kGetNodeParent;
inline constexpr vdk::guest::Entry<0x82103AB0, uint32_t(uint32_t node)> kGetNodeLocalTransform;
inline constexpr vdk::guest::Entry<0x82102BA8, uint32_t(uint32_t node)> kGetNodeGlobalTransform;
inline constexpr vdk::guest::Entry<0x82102BB0, uint32_t(uint32_t node)> kGetNodeMaskWord;
// The node's byte +0x7E (the sector flag the direct level change tests).
inline constexpr vdk::guest::Entry<0x82102BC0, uint8_t(uint32_t node)> kGetNodeSectorFlag;
// The address of the transform's translation (transform + 52).
inline constexpr vdk::guest::Entry<0x821029E8, uint32_t(uint32_t transform)>
    kGetTransformTranslation;

inline constexpr vdk::guest::EntrySet<kGetNodeTypeWord, 0x82103A98> kGetNodeTypeWords;
inline constexpr vdk::guest::EntrySet<kGetNodeObjectRecord, 0x82103AA0> kGetNodeObjectRecords;
inline constexpr vdk::guest::EntrySet<kGetNodeParent, 0x821039B8> kGetNodeParents;
inline constexpr vdk::guest::EntrySet<kGetNodeGlobalTransform, 0x82103AA8>
    kGetNodeGlobalTransforms;

}  // namespace tavo::engine::game
