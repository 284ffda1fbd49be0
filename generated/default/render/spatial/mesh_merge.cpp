// Merging dynamic meshes into one prepared destination: positions and normals end to end, the
// vertex-sphere, segment and vertex-pair elements appended to the destination's slots 0, 1 and 2
// with their vertex indices moved by the vertices before them, the point lists' header values
// and counts collected in slot 3.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/logging.h>

#include "render/spatial/spatial_api.h"
#include "render/spatial/spatial_internal.h"

namespace tavo::render::spatial {

namespace {

using collision::CountOf;
using detail::SpatialLog;

// The most a 16-bit vertex or element count holds as a count (read signed).
constexpr int32_t kMaxCount = 0x7FFF;

// The destination's slots 0 to 3 must hold kinds 7, 8, 9 and 5 with headers.
bool HasMergeLayout(MeshPtr mesh) {
  static constexpr uint16_t kLayout[4] = {kPartSpheres, kPartSegments, kPartPairs, kPartPoints};
  if (!mesh->kinds || !mesh->parts || mesh->partSlotCount < 4) return false;
  for (int16_t slot = 0; slot < 4; ++slot)
    if (*detail::KindCell(mesh, slot) != kLayout[slot] || *detail::PartCell(mesh, slot) == 0)
      return false;
  return true;
}

// The elements of one part appended at the destination part's end, each index field moved by
// base (16-bit, as stored).
template <typename Element, typename Part, typename Shift>
void Append(vdk::GuestPtr<Part> to, vdk::GuestPtr<Part> from, uint16_t base, Shift shift) {
  const int32_t k = from->elements ? CountOf(from->elementCount) : 0;
  const vdk::GuestPtr<Element> source(from->elements);
  const vdk::GuestPtr<Element> target = vdk::GuestPtr<Element>(to->elements) + to->elementCount;
  for (int32_t e = 0; e < k; ++e) {
    target[e] = source[e];
    if (base != 0) shift(target[e], base);
  }
  to->elementCount = static_cast<uint16_t>(to->elementCount + k);
}

uint16_t Moved(uint16_t index, uint16_t base) {
  return static_cast<uint16_t>(index + base);
}

// What one source adds to the four collected counts.
struct Added {
  int32_t counts[4] = {};
};
Added CountsOf(MeshPtr source) {
  Added added;
  if (!source->kinds || !source->parts) return added;
  for (int32_t slot = 0; slot < source->partSlotCount; ++slot) {
    const auto j = static_cast<int16_t>(slot);
    const uint32_t header = *detail::PartCell(source, j);
    if (header == 0) continue;
    switch (*detail::KindCell(source, j)) {
      case kPartSpheres:
        added.counts[0] += CountOf(vdk::GuestPtr<SpherePart>(header)->elementCount);
        break;
      case kPartSegments:
        added.counts[1] += CountOf(vdk::GuestPtr<SegmentPart>(header)->elementCount);
        break;
      case kPartPairs:
        added.counts[2] += CountOf(vdk::GuestPtr<PairPart>(header)->elementCount);
        break;
      case kPartPoints:
        added.counts[3] += CountOf(vdk::GuestPtr<PointPart>(header)->pointCount);
        break;
      default:
        break;
    }
  }
  return added;
}

}  // namespace

// The merge does not know the room of the destination's arrays (no field holds it); what it
// guards is the destination's layout and the 16-bit counts: a source whose vertices or elements
// would take a count past 32,767 is not merged, nor any after it, and the merge says so.
MeshPtr MergeMeshes(MeshPtr destination, uint32_t sources, int16_t count) {
  vdk::guest::Enter<"MergeMeshes">();
  if (!HasMergeLayout(destination)) {
    VDK_LOG_WARN(SpatialLog(),
                 "merge into mesh {:08X}: slots 0 to 3 do not hold a sphere, segment, pair and "
                 "point part; nothing merged",
                 destination.address());
    return destination;
  }
  const auto spheres = detail::PartAt<SpherePart>(destination, 0);
  const auto segments = detail::PartAt<SegmentPart>(destination, 1);
  const auto pairs = detail::PartAt<PairPart>(destination, 2);
  const auto points = detail::PartAt<PointPart>(destination, 3);
  spheres->elementCount = 0;
  segments->elementCount = 0;
  pairs->elementCount = 0;
  points->pointCount = 0;
  int32_t totals[4] = {};
  int32_t base = 0;
  const U32Ptr list(sources);
  for (int32_t s = 0; s < count; ++s) {
    const MeshPtr source(list[s]);
    if (!source) {
      VDK_LOG_WARN(SpatialLog(), "merge into mesh {:08X}: source {} is null; passed over",
                   destination.address(), s);
      continue;
    }
    const int32_t n = CountOf(static_cast<uint16_t>(source->vertexCount.get()));
    if (n == 0) continue;
    const Added added = CountsOf(source);
    bool fits = base + n <= kMaxCount;
    for (int32_t k = 0; k < 4; ++k)
      fits = fits && totals[k] + added.counts[k] <= kMaxCount;
    if (!fits) {
      VDK_LOG_WARN(SpatialLog(),
                   "merge into mesh {:08X}: source {} would take a count past {}; it and the "
                   "{} after it not merged",
                   destination.address(), s, kMaxCount, count - s - 1);
      break;
    }
    for (int32_t k = 0; k < 4; ++k)
      totals[k] += added.counts[k];
    for (int32_t v = 0; v < n; ++v)
      detail::CopyRecord(destination->positions.get() + base + v, source->positions.get() + v);
    if (destination->normals && source->normals)
      for (int32_t v = 0; v < n; ++v)
        detail::CopyRecord(destination->normals.get() + base + v, source->normals.get() + v);
    const auto shift = static_cast<uint16_t>(base);
    for (int32_t slot = 0; slot < source->partSlotCount && source->kinds && source->parts; ++slot) {
      const auto j = static_cast<int16_t>(slot);
      if (*detail::PartCell(source, j) == 0) continue;
      switch (*detail::KindCell(source, j)) {
        case kPartSpheres:
          Append<SphereElement>(
              spheres, detail::PartAt<SpherePart>(source, j), shift,
              [](SphereElement& e, uint16_t b) { e.center = Moved(e.center, b); });
          break;
        case kPartSegments:
          Append<SegmentElement>(segments, detail::PartAt<SegmentPart>(source, j), shift,
                                 [](SegmentElement& e, uint16_t b) {
                                   e.minVertex = Moved(e.minVertex, b);
                                   e.maxVertex = Moved(e.maxVertex, b);
                                 });
          break;
        case kPartPairs:
          Append<PairElement>(pairs, detail::PartAt<PairPart>(source, j), shift,
                              [](PairElement& e, uint16_t b) {
                                e.v.first = Moved(e.v.first, b);
                                e.v.second = Moved(e.v.second, b);
                              });
          break;
        case kPartPoints: {
          const auto from = detail::PartAt<PointPart>(source, j);
          points->value = from->value;
          points->word = from->word;
          points->pointCount =
              static_cast<uint16_t>(points->pointCount + CountOf(from->pointCount));
          break;
        }
        default:
          break;
      }
    }
    base += n;
  }
  destination->vertexCount = static_cast<int16_t>(base);
  return destination;
}

}  // namespace tavo::render::spatial
