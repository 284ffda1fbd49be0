// Whole-list routines of the contact pipeline: the merge of two lists in fraction order and the
// comparisons of the touched edges the collision code records beside each query.
#include <cmath>
#include <cstdint>
#include <cstring>

#include <vdk/guest/guest.h>

#include "motion/camera/contacts/contacts_api.h"
#include "motion/camera/contacts/contacts_internal.h"
#include "render/collision/collision_api.h"

namespace tavo::motion::camera {

using namespace contacts_detail;
using engine::transform::Vector3;

namespace {

// The merged list in host memory: never more than the list's capacity.
struct MergeBuffer {
  ContactRecord records[kContactListCapacity];
  int32_t count = 0;

  void Append(const ContactRecord& record) {
    if (count < kContactListCapacity) std::memcpy(&records[count++], &record, sizeof(record));
  }
};

// The next live record of the list from index on (count when there is none).
int32_t NextLive(uint32_t list, int32_t count, int32_t index) {
  while (index < count && IsDiscardedContact(*ContactAt(list, index))) ++index;
  return index;
}

bool SamePoint(const Vector3& a, const Vector3& b, float tolerance) {
  return std::fabs(a.x - b.x) < tolerance && std::fabs(a.y - b.y) < tolerance &&
         std::fabs(a.z - b.z) < tolerance;
}

}  // namespace

namespace contacts_detail {
render::collision::ContactSegment FetchContactEdge(int32_t k) {
  using render::collision::ContactSegment;
  vdk::guest::StackLocal<ContactSegment> edge;
  const uint32_t at = edge.address();
  render::collision::kGetContactSegment(k, at + offsetof(ContactSegment, start),
                                        at + offsetof(ContactSegment, end),
                                        at + offsetof(ContactSegment, contactIndex));
  return *edge;
}
}  // namespace contacts_detail

void MergeContactLists(uint32_t count_a, uint32_t list_a, int32_t count_b, uint32_t list_b) {
  vdk::guest::Enter<"MergeContactLists">();
  vdk::be_s32& a_count = vdk::guest::At<vdk::be_s32>(count_a);
  const int32_t na = BoundedContactCount(a_count);
  const int32_t nb = BoundedContactCount(count_b);
  MergeBuffer merged;
  // Discarded records of B never reach the result, the first one included.
  int32_t j = NextLive(list_b, nb, 0);
  for (int32_t i = 0; i < na; ++i) {
    const ContactRecord& a = *ContactAt(list_a, i);
    if (IsDiscardedContact(a)) continue;
    while (j < nb && ContactAt(list_b, j)->fraction < a.fraction) {
      merged.Append(*ContactAt(list_b, j));
      j = NextLive(list_b, nb, j + 1);
    }
    merged.Append(a);
  }
  for (; j < nb; ++j) {
    const ContactRecord& b = *ContactAt(list_b, j);
    if (!IsDiscardedContact(b)) merged.Append(b);
  }
  for (int32_t k = 0; k < merged.count; ++k) *ContactAt(list_a, k) = merged.records[k];
  a_count = merged.count;
}

uint32_t IsSameContactEdge(int32_t k, const Vector3& p, const Vector3& q) {
  vdk::guest::Enter<"IsSameContactEdge">();
  const render::collision::ContactSegment edge = FetchContactEdge(k);
  const float tolerance = *image::kImageFloat5DA0;
  if (SamePoint(edge.start, p, tolerance) && SamePoint(edge.end, q, tolerance)) return 1;
  return SamePoint(edge.start, q, tolerance) && SamePoint(edge.end, p, tolerance) ? 1 : 0;
}

uint32_t ContactEdgesShareEndpoint(int32_t i, int32_t j) {
  vdk::guest::Enter<"ContactEdgesShareEndpoint">();
  const render::collision::ContactSegment a = FetchContactEdge(i);
  const render::collision::ContactSegment b = FetchContactEdge(j);
  const float tolerance = *image::kImageFloat5DA0;
  return SamePoint(a.start, b.start, tolerance) || SamePoint(a.start, b.end, tolerance) ||
                 SamePoint(a.end, b.start, tolerance) || SamePoint(a.end, b.end, tolerance)
             ? 1
             : 0;
}

}  // namespace tavo::motion::camera
