// Chains (also called paths): polylines of up to 100 points stretched between two objects, in a
// fixed table of eight records; the ring of events every change to a chain appends to; and the
// module's globals.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/transform/transform_records.h"
#include "image_constants.h"

namespace tavo::script::vectors {

// 52 bytes. Position, the bend axis (second handle) and the bend offset (first handle) are
// written by the chain update and the point editing; the rest position by the motion reset.
struct ChainPoint {
  engine::transform::Vector3 position;
  engine::transform::Vector3 bend_axis;    // second handle
  engine::transform::Vector3 bend_offset;  // first handle
  engine::transform::Vector3 rest;
  vdk::Pad<4> unused_48;
};
VDK_RECORD_SIZE(ChainPoint, 52);
VDK_RECORD_OFFSET(ChainPoint, bend_axis, 12);
VDK_RECORD_OFFSET(ChainPoint, bend_offset, 24);
VDK_RECORD_OFFSET(ChainPoint, rest, 36);

inline constexpr uint32_t kChainPointCapacity = 100;
inline constexpr uint32_t kChainSlotCount = 8;

// 5304 bytes. A slot is free when its owner word is 0 (group 0xFF after a free).
struct ChainRecord {
  vdk::be_u8 group;  // slot index, or the linked chain's group; 128 and up: skipped by lookups
  vdk::Pad<3> unused_01;
  vdk::be_u32 owner;     // owning object node; 0 = free
  vdk::be_u32 follower;  // owner of a chain created with this owner as its link object
  vdk::be_u32 source;    // source node; the link word of the lookup by source
  vdk::be_u32 target;    // target node; the value that lookup answers
  vdk::be_u32 linked;    // non-zero: the chain logs no events
  vdk::be_u32 state;     // 0 growing, 1 spanning, 2 drawn back to the source, 3 to the target,
                         // 4 ended
  vdk::be_u8 count;      // points in use
  vdk::be_u8 effect_slot;  // index into kChainEffectParams
  vdk::Pad<2> unused_30;
  vdk::be_f32 speed;
  vdk::be_u32 mode;  // 0 wraps around obstacles, else straight (the progress mode)
  vdk::be_f32 progress;
  vdk::be_f32 gap_limit;  // two segments closer than this close a loop
  vdk::be_f32 rate;
  ChainPoint points[kChainPointCapacity];
  vdk::be_u8 replay_pause;
  vdk::Pad<3> unused_5253;
  vdk::be_u32 interval;         // flicker interval, ms
  vdk::be_u32 second_interval;  // ms
  vdk::be_u16 unused_5264;
  vdk::Pad<2> unused_5266;
  vdk::be_u32 replay_count;
  vdk::be_u32 update_count;  // the tick every event is stamped with
  vdk::be_u32 state_stamp;
  vdk::be_u32 previous_clock;
  vdk::be_u32 current_clock;
  vdk::be_u32 clock_delta;
  vdk::be_u32 flicker_stamp;
  vdk::be_u32 second_stamp;
  vdk::be_u32 flicker_flag;
};
VDK_RECORD_SIZE(ChainRecord, 5304);
VDK_RECORD_OFFSET(ChainRecord, owner, 4);
VDK_RECORD_OFFSET(ChainRecord, source, 12);
VDK_RECORD_OFFSET(ChainRecord, linked, 20);
VDK_RECORD_OFFSET(ChainRecord, state, 24);
VDK_RECORD_OFFSET(ChainRecord, count, 28);
VDK_RECORD_OFFSET(ChainRecord, effect_slot, 29);
VDK_RECORD_OFFSET(ChainRecord, speed, 32);
VDK_RECORD_OFFSET(ChainRecord, gap_limit, 44);
VDK_RECORD_OFFSET(ChainRecord, rate, 48);
VDK_RECORD_OFFSET(ChainRecord, points, 52);
VDK_RECORD_OFFSET(ChainRecord, replay_pause, 5252);
VDK_RECORD_OFFSET(ChainRecord, interval, 5256);
VDK_RECORD_OFFSET(ChainRecord, second_interval, 5260);
VDK_RECORD_OFFSET(ChainRecord, replay_count, 5268);
VDK_RECORD_OFFSET(ChainRecord, update_count, 5272);
VDK_RECORD_OFFSET(ChainRecord, state_stamp, 5276);
VDK_RECORD_OFFSET(ChainRecord, flicker_flag, 5300);
using ChainRef = vdk::GuestPtr<ChainRecord>;

inline constexpr ChainRef kChainTable{0x82C73CA0};
inline constexpr uint8_t kFreeChainGroup = 0xFF;

// 28 bytes: one event of the ring.
struct ChainEvent {
  vdk::be_u8 group;
  vdk::Pad<3> unused_01;
  vdk::be_u32 kind;
  vdk::be_u32 tick;  // kChainEventEndMark after the newest entry
  vdk::be_u8 byte;   // a point index or count
  vdk::Pad<3> unused_13;
  vdk::be_u32 words[3];  // a vector, or one float in words[0]
};
VDK_RECORD_SIZE(ChainEvent, 28);
VDK_RECORD_OFFSET(ChainEvent, kind, 4);
VDK_RECORD_OFFSET(ChainEvent, tick, 8);
VDK_RECORD_OFFSET(ChainEvent, byte, 12);
VDK_RECORD_OFFSET(ChainEvent, words, 16);

inline constexpr vdk::GuestPtr<ChainEvent> kChainEvents{0x82C6CF40};
inline constexpr uint32_t kChainEventCount = 1000;
inline constexpr uint32_t kChainEventEndMark = 30000000;
inline constexpr vdk::GuestPtr<vdk::be_u16> kChainEventIndex{0x82C6CF20};
inline constexpr vdk::GuestPtr<vdk::be_u16> kChainEventSpare{0x82C6CF22};
// The logging gate: while both are 0 only inserts, removals and ends are logged; the first of
// those sets the active flag.
inline constexpr vdk::GuestPtr<vdk::be_u32> kChainLogAllFlag{0x82C6CF10};
inline constexpr vdk::GuestPtr<vdk::be_u32> kChainLogActiveFlag{0x82C6CF14};

// Event kinds.
enum ChainEventKind : uint32_t {
  kEventPointInserted = 100,
  kEventBendOffset = 101,  // the first handle of an inserted or snapshot point
  kEventBendAxis = 102,    // its second handle
  kEventPointRemoved = 103,
  kEventPointPosition = 104,  // a snapshot point's position
  kEventProgress = 105,
  kEventChainEnded = 106,
  kEventSnapshot = 107,
};

// The three effect parameter words, indexed by a chain's effect slot.
inline constexpr vdk::GuestPtr<vdk::be_u32> kChainEffectParams{0x82C7E260};
inline constexpr uint32_t kChainEffectParamCount = 3;
// The vector handed out where there is no point, and logged with events that carry none.
inline constexpr vdk::GuestPtr<engine::transform::Vector3> kChainFallbackVector{0x82C7E270};
inline constexpr vdk::GuestPtr<vdk::be_f32> kSegmentEffectScale{0x82C6CF18};
inline constexpr vdk::GuestPtr<vdk::be_s32> kSegmentEffectId{0x82C6CF1C};
inline constexpr int32_t kDefaultSegmentEffectId = 21;

// The closest approach of two segments of a chain: the squared gap (kMinusOne's value when they
// do not come close within both segments) and the midpoint of the closest points.
struct SegmentGap {
  vdk::be_f32 squared;
  engine::transform::Vector3 midpoint;
};
VDK_RECORD_SIZE(SegmentGap, 16);
inline constexpr vdk::GuestPtr<SegmentGap> kSegmentGap{0x82B3CB54};
// Written when a loop is cut: the later segment reversed, the earlier segment's direction.
inline constexpr vdk::GuestPtr<engine::transform::Vector3> kLoopSegmentDirections{0x82B3CB3C};

// Image data the chain routines read.
inline constexpr auto kMinimumPointSpacing = image::kImageDouble151B0;  // a new point's distance
                                                                   // from its neighbours
inline constexpr uint32_t kChainEffectId = 45;
// The chain progress tiers: 5 entries of a threshold byte, a shrink and a grow rate.
struct ChainProgressTier {
  vdk::be_u8 threshold;
  vdk::Pad<3> unused_01;
  vdk::be_f32 shrink_rate;
  vdk::be_f32 grow_rate;
};
VDK_RECORD_SIZE(ChainProgressTier, 12);
inline constexpr vdk::GuestPtr<ChainProgressTier> kChainProgressTiers{0x8283CBE4};
inline constexpr uint32_t kChainProgressTierCount = 5;

}  // namespace tavo::script::vectors
