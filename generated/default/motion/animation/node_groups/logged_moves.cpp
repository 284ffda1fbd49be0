// The per-frame log of node moves: up to 150 nodes with a 3-float vector each, looked up by node.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "motion/animation/node_groups/node_groups_api.h"
#include "motion/animation/node_groups/node_groups_records.h"

namespace tavo::motion::animation {

namespace {

using engine::transform::Vector3;

// The vector is moved as its three words.
void CopyVector(uint32_t to, uint32_t from) {
  for (uint32_t k = 0; k < 3; ++k) {
    vdk::guest::At<vdk::be_u32>(to + 4 * k) = uint32_t{vdk::guest::At<vdk::be_u32>(from + 4 * k)};
  }
}

}  // namespace

void LogNodeTranslation(uint32_t node, uint32_t delta) {
  vdk::guest::Enter(kLogNodeTranslation);
  const uint32_t count = *kLoggedMoveCount;
  if (!(count < kMaxLoggedMoves)) return;
  kLoggedMoveKeys[count] = node;
  CopyVector((kLoggedMoveVectors + count).address(), delta);
  *kLoggedMoveCount = static_cast<uint8_t>(count + 1);
}
VDK_GUEST_FUNCTION(kLogNodeTranslation, LogNodeTranslation);

void ClearLoggedMoves() {
  vdk::guest::Enter(kClearFrameRecordCache);
  *kLoggedMoveCount = 0;
}
VDK_GUEST_FUNCTION(kClearFrameRecordCache, ClearLoggedMoves);

// A count byte above the capacity is read as the capacity.
uint32_t LookupLoggedMove(uint32_t node, uint32_t out) {
  vdk::guest::Enter<"LookupLoggedMove">();
  const uint32_t count = *kLoggedMoveCount;
  const uint32_t length = count < kMaxLoggedMoves ? count : kMaxLoggedMoves;
  for (uint32_t i = 0; i < length; ++i) {
    if (kLoggedMoveKeys[i] == node) {
      CopyVector(out, (kLoggedMoveVectors + i).address());
      return 1;
    }
  }
  return 0;
}

}  // namespace tavo::motion::animation
