// Editing a chain's points: inserting one point with its bend vectors, removing a run of points,
// cutting out a loop where the chain comes close to itself, and wrapping every segment.
#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>

#include "effects/particles/particles_api.h"
#include "image_constants.h"
#include "script/vectors/chain_geometry.h"
#include "script/vectors/chain_internal.h"
#include "script/vectors/chain_records.h"
#include "script/vectors/vectors_api.h"

namespace tavo::script::vectors {

namespace {

// Straight-line length between the two points; the order of the arguments does not change the
// result.
float Distance(const Float3& a, const Float3& b) {
  const Float3 d = Difference(a, b);
  return std::sqrt(Dot(d, d));
}

// Whether the position is further than the least spacing from the point.
bool ClearOf(const Float3& position, const ChainPoint& point) {
  // The float distance is widened because the limit is stored as a double. The test is strict, so
  // a point exactly at the limit counts as too close.
  return static_cast<double>(Distance(position, Load(point.position))) > *kMinimumPointSpacing;
}

Float3 LoadAt(uint32_t address) {
  return Load(vdk::guest::At<engine::transform::Vector3>(address));
}

}  // namespace

// An index past the count (a gap of unset points, or past the record) is refused whole.
void InsertChainPoint(uint32_t address, uint32_t position, uint32_t bend_offset,
                      uint32_t bend_axis, uint32_t index) {
  // Checks the spacing, opens the slot, fills it, then logs the insert. A refused point returns
  // before the log, so a chain that replays the events does not see it.
  vdk::guest::Enter(kInsertChainPoint);
  const ChainRef chain(address);
  const uint32_t count = chain->count;
  if (index > count) return;
  if (count < kChainPointCapacity) {
    // An append takes no spacing test and shifts nothing; the checks below apply only when the new
    // point goes between or before existing ones.
    if (index != count) {
      const Float3 at = LoadAt(position);
      // Index 0 has no point before it, so only the point now at the index, which becomes the next
      // one, is tested.
      if (index >= 1 && !ClearOf(at, chain->points[index - 1])) return;
      if (!ClearOf(at, chain->points[index])) return;
      // Runs from the top down so that each point is read before it is overwritten. With 4 points
      // and index 1, the moves are 3 to 4, 2 to 3 and 1 to 2.
      for (uint32_t k = count; k > index; --k) chain->points[k] = chain->points[k - 1];
    }
    ChainPoint& point = chain->points[index];
    CopyVectorWords(vdk::guest::AddressOf(&point.position), position);
    CopyVectorWords(vdk::guest::AddressOf(&point.bend_offset), bend_offset);
    CopyVectorWords(vdk::guest::AddressOf(&point.bend_axis), bend_axis);
    chain->count = static_cast<uint8_t>(count + 1);
  }
  const float none = *image::kZero;
  // The insert has to be logged before its bends: replay opens the slot on the first event and
  // writes the bends into it on the next two. In the other order they would land on the point that
  // is about to be shifted.
  RecordChainEvent(address, kEventPointInserted, index, position, none);
  RecordChainEvent(address, kEventBendOffset, index, bend_offset, none);
  RecordChainEvent(address, kEventBendAxis, index, bend_axis, none);
}
VDK_GUEST_FUNCTION(kInsertChainPoint, InsertChainPoint);

// A run that starts past the last point removes nothing; one that ends past it stops there.
void RemoveChainPoints(uint32_t address, uint8_t first, uint8_t last) {
  vdk::guest::Enter(kRemoveChainPoints);
  const ChainRef chain(address);
  const uint32_t count = BoundedCount(chain);
  if (first > last || count == 0 || first >= count) return;
  // The last index is inclusive. With 6 points, a run of 2 to 3 gives 2 removed and 4 remaining,
  // and points 4 and 5 move to 2 and 3. A run of 4 to 9 ends at 5.
  const uint32_t end = last < count ? last : count - 1;
  const uint32_t removed = end - first + 1;
  const uint32_t remaining = count - removed;
  chain->count = static_cast<uint8_t>(remaining);
  const float none = *image::kZero;
  for (uint32_t i = first; i <= end; ++i) {
    RecordChainEvent(address, kEventPointRemoved, i, kChainFallbackVector.address(), none);
  }
  // The run reached the end of the chain, so there is no tail to close up.
  if (first == remaining) return;
  for (uint32_t i = first; i < remaining; ++i) chain->points[i] = chain->points[i + removed];
  FillVectorWords(vdk::guest::AddressOf(&chain->points[remaining].position),
                  image::kZero.As<vdk::be_u32>()[0]);
}
VDK_GUEST_FUNCTION(kRemoveChainPoints, RemoveChainPoints);

// Cuts at most one loop per call and returns 1 if it did, 0 if no two segments come close enough.
uint32_t CutChainSelfContacts(uint32_t address) {
  vdk::guest::Enter(kCutChainSelfContacts);
  const ChainRef chain(address);
  const uint32_t count = BoundedCount(chain);
  // Four points are the fewest that give two segments without a shared point, 0 and 2.
  if (count < 4) return 0;
  const float zero = *image::kZero;
  bool found = false;
  uint16_t i = 0;
  uint16_t j = 0;
  for (i = 0; i + 1u < count && !found; ++i) {
    for (j = 0; j + 2u < count; ++j) {
      // A segment is not measured against itself or its neighbours, which touch it at a shared
      // point by design.
      if (j + 1u == i || j == i || j == i + 1u) continue;
      MeasureChainSegmentGap(address, i, j);
      const float d = kSegmentGap->squared;
      // A negative value means the pair does not come close. The limit is compared with the
      // squared gap, so a limit of 4 accepts gaps shorter than 2.
      if (!(d < zero) && d < chain->gap_limit) {
        found = true;
        break;
      }
    }
    // Leaves before the increment, so i still names the segment that was hit. Stopping here also
    // keeps the shared gap record on the accepted pair, whose midpoint is used below.
    if (found) break;
  }
  if (!found) return 0;
  // The inner loop stops short of the last segment, so when that one takes part it is i, and i is
  // the larger index.
  const uint32_t lo = i < j ? i : j;
  const uint32_t hi = i < j ? j : i;
  ChainPoint& kept = chain->points[lo + 1];
  const Float3 later = Difference(Load(chain->points[hi].position),
                                  Load(chain->points[hi + 1].position));
  // Both directions are taken before the kept point moves, since the earlier one depends on its
  // old position.
  const Float3 earlier = Difference(Load(kept.position), Load(chain->points[lo].position));
  Store(kLoopSegmentDirections[0], later);
  Store(kLoopSegmentDirections[1], earlier);
  const uint32_t crossing = kSegmentGap.Field(&SegmentGap::midpoint).address();
  CopyVectorWords(vdk::guest::AddressOf(&kept.position), crossing);
  const float half = *image::kHalf;
  const float scale = *image::kImageFloat9990;
  const ChainPoint& far = chain->points[hi];
  // The far point must be read before the removal below, which takes it out and shifts other
  // points into its place.
  kept.bend_offset.x = (kept.bend_offset.x + far.bend_offset.x) * half;
  kept.bend_offset.y = (kept.bend_offset.y + far.bend_offset.y) * half;
  kept.bend_offset.z = (kept.bend_offset.z + far.bend_offset.z) * half;
  kept.bend_axis.x = kept.bend_offset.x * scale;
  kept.bend_axis.y = kept.bend_offset.y * scale;
  kept.bend_axis.z = kept.bend_offset.z * scale;
  // With segments 1 and 4 in contact, point 2 moves to the midpoint and points 3 and 4 go, leaving
  // 0, 1, 2, 5 and so on. Neighbours were skipped, so the run holds at least one point.
  RemoveChainPoints(address, static_cast<uint8_t>(lo + 2), static_cast<uint8_t>(hi));
  effects::particles::kSpawnEffect(kChainEffectId, crossing, crossing, EffectParam(chain),
                                   *image::kImageFloat9390);
  return 1;
}
VDK_GUEST_FUNCTION(kCutChainSelfContacts, CutChainSelfContacts);

// The count is read once, so points added while a segment is being wrapped do not lengthen this
// pass.
void WrapChainSegments(uint32_t address) {
  vdk::guest::Enter(kWrapChainSegments);
  const uint32_t count = BoundedCount(ChainRef(address));
  if (count <= 1) return;
  for (uint32_t i = 0; i + 1 < count; ++i) kWrapChainSegment(address, static_cast<uint16_t>(i));
}
VDK_GUEST_FUNCTION(kWrapChainSegments, WrapChainSegments);

}  // namespace tavo::script::vectors
