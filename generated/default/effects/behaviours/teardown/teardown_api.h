// What ends effect behaviours outside their own logic: the reset of the whole behaviour table, the
// destructor bodies and destructors of the classes without members of their own, and the id-15
// puff cluster pool's constructor, destructor body and destructor.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/entry_set.h>

namespace tavo::effects::behaviours {

// Destroys every behaviour whose handle resolves, zeroes the 8192-byte table and every per-kind
// singleton word (their handles would name new objects once the heap reset restarts handles at
// 1). The effects core's reset runs it just before the heap reset. Also ResetEffectBehaviours.
inline constexpr vdk::guest::Entry<0x821A2DB8, void()> kClearEffectBehaviourTable;

// Clears every per-kind singleton word: the handle words of ids 12, 14, 15, 16, 24, 25 (ten),
// 28, 29, 34 and 999. Run by both table resets.
void ClearSingletonWords();

// Destructor bodies: store the base table at +0 and nothing else (r3 = the object).
inline constexpr vdk::guest::Entry<0x8219CEB0, void(uint32_t object)> kEndKind25Behaviour;
inline constexpr auto kEndQuadShell = kEndKind25Behaviour;
inline constexpr vdk::guest::Entry<0x8219D648, void(uint32_t object)> kEndKind26Behaviour;
inline constexpr auto kEndSpriteBurst = kEndKind26Behaviour;
inline constexpr vdk::guest::Entry<0x8219E1B0, void(uint32_t object)> kEndDelayedFadeSprite;
inline constexpr vdk::guest::Entry<0x821A0618, void(uint32_t object)> kEndMotionEmitter;
// Also DestroyTypewriterCaption.
inline constexpr vdk::guest::Entry<0x821A1E58, void(uint32_t object)> kEndCaptionText;
inline constexpr auto kDestroyTypewriterCaption = kEndCaptionText;
// Also DestroySegmentChain.
inline constexpr vdk::guest::Entry<0x821A21E0, void(uint32_t object)> kEndSegmentedArc;
inline constexpr auto kDestroySegmentChain = kEndSegmentedArc;
inline constexpr vdk::guest::EntrySet<kEndKind25Behaviour, kEndKind26Behaviour,
                                      kEndDelayedFadeSprite, kEndMotionEmitter, kEndCaptionText,
                                      kEndSegmentedArc>
    kPlainDestructorBodies;

// Six identical destructors (virtual slot 1) that store the base table and return the object are
// base-table stores of the base plumbing (kBaseTableStores, base/plumbing_api.h).

// The id-15 PuffClusterPool (0xDFB0 bytes): its constructor (also ConstructId15Behaviour) builds
// the 100 clusters of 0x23C bytes at +0x40 and zeroes its counters; it leaves the pool's handle
// word alone (the factory stores the handle there). Returns the pool.
inline constexpr vdk::guest::Entry<0x821A3088, uint32_t(uint32_t pool)> kConstructPuffClusterPool;
inline constexpr auto kConstructId15Behaviour = kConstructPuffClusterPool;
// Its destructor body: the clusters destroyed last first, then the base table.
inline constexpr vdk::guest::Entry<0x821A3150, void(uint32_t pool)> kEndPuffClusterPool;
// Its destructor (virtual slot 1): the body; returns the pool.
inline constexpr vdk::guest::Entry<0x821A31D8, uint32_t(uint32_t pool)> kDestroyPuffClusterPool;
// The id-16 pool's destructor (also DeletePuffTrail): its body; returns the pool.
inline constexpr vdk::guest::Entry<0x821A3380, uint32_t(uint32_t pool)>
    kDestroyBlendedPuffClusterPool;
inline constexpr auto kDeletePuffTrail = kDestroyBlendedPuffClusterPool;
// The DebrisBurst's (id 21's shard cluster) destructor body (also DestroyShardCluster): its
// table, the 8 shards destroyed last first, then the base table.
inline constexpr vdk::guest::Entry<0x821A2EC8, void(uint32_t object)> kEndDebrisBurst;
inline constexpr auto kDestroyShardCluster = kEndDebrisBurst;

// The id-15 pool's virtual table (in the image) and its layout.
inline constexpr uint32_t kPuffClusterPoolVtable = 0x8200FD1C;
inline constexpr uint32_t kPuffClusterCount = 100;
inline constexpr uint32_t kPuffClusterSize = 0x23C;
inline constexpr uint32_t kPuffClustersOffset = 0x40;
// The debris burst's eight shards (kind 21), from +0x20.
inline constexpr uint32_t kDebrisShardCount = 8;
inline constexpr uint32_t kDebrisShardSize = 56;
inline constexpr uint32_t kDebrisShardsOffset = 0x20;

// The header the two puff containers (kinds 15 and 16) share: +0x20 the image's float at
// 0x8200FD18, the words +0x28 to +0x3C cleared.
void ResetPuffContainerHeader(uint32_t container);

}  // namespace tavo::effects::behaviours
