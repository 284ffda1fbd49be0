// The spot search's globals: the preferred (alternate) state block, the candidate list and its
// count, and the image constants only the spot steps read.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/objects/objects_component_records.h"

namespace tavo::script::vectors::spots {

// The saved block with the alternate settings, rewritten by every alternate spot computation.
inline constexpr vdk::GuestPtr<engine::objects::ObjectStateBlock> kAlternateStateBlock{0x82C7E280};

// One candidate: the displacement from the lead point and its score (lower is better).
struct CandidateEntry {
  vdk::be_f32 displacement[3];
  vdk::be_f32 score;
};
VDK_RECORD_SIZE(CandidateEntry, 16);

// 256 entries up to the spot hold flag (0x82C7F300), and their count.
inline constexpr uint32_t kCandidateCapacity = 256;
inline constexpr vdk::GuestPtr<CandidateEntry> kCandidateList{0x82C7E300};
inline constexpr vdk::GuestPtr<vdk::be_u16> kCandidateCount{0x82B3CB38};

// The sweep hit record (64 bytes of the caller's stack): the fraction of the way at the hit first.
struct SweepHitRecord {
  vdk::be_f32 fraction;
  vdk::Pad<60> unused_04;
};

// Flag word B (+114) bits only the spot steps read.
inline constexpr uint16_t kFlagsBNoOrbitRetarget = 0x0004;
inline constexpr uint16_t kFlagsBNoZoneObjects = 0x0010;
inline constexpr uint16_t kFlagsBTrial = 0x0040;  // a block of a trial computation
// The state record's +117 bit: the alternate spot starts from the initial block.
inline constexpr uint8_t kFlags117AlternateFromInitial = 0x02;

}  // namespace tavo::script::vectors::spots
