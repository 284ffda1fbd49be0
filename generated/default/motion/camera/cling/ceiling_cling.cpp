// The ceiling-cling move step: the wall-cling step's sibling under a ceiling, with the last
// ceiling contact's normal as the up vector; it never turns the body.
#include "motion/camera/cling/cling_api.h"
#include "motion/camera/cling/cling_internal.h"

namespace tavo::motion::camera {

using namespace cling;

namespace {

// Entries of one update's chain after which the step gives up.
constexpr int32_t kCeilingClingNesting = 5;

// The bit a failed step sets, unless the record aligns on entry.
void MarkGaveUp(MotionRecord& r) {
  if ((r.state_flags & kClingAligned) == 0) r.state_flags = r.state_flags | kClingGaveUp;
}

void NoSupportEnding(MotionRecord& r) {
  r.current = r.previous;
  ZeroVelocity(r);
  MarkGaveUp(r);
  RestoreStatus(r);
}

// A lone edge stops the body at the previous translation.
void EdgeEnding(MotionRecord& r) {
  MarkGaveUp(r);
  PlaceAtTranslationOf(r.current, r.previous);
  ZeroVelocity(r);
  RestoreStatus(r);
}

void CeilingClingStep(uint32_t record, uint32_t node, float dt, int depth) {
  MotionRecord& r = vdk::guest::At<MotionRecord>(record);
  const float zero = *image::kZero;
  const float eps = *image::kImageFloat5DA0;

  vdk::guest::StackLocal<Transform> probe_low;
  vdk::guest::StackLocal<Transform> probe_high;
  *probe_low = r.current;
  *probe_high = r.current;
  bool ordinary_seen = false;
  const HostVec previous = TranslationOf(r.previous);
  vdk::guest::StackLocal<Vector3> motion;
  Store(*motion, TranslationOf(r.current) - previous);
  const HostVec d = Load(*motion);

  *kMoveNestingCounter = *kMoveNestingCounter + 1;
  if (*kMoveNestingCounter > kCeilingClingNesting || depth >= kCeilingClingNesting) {
    PlaceAtTranslationOf(r.current, r.previous);
    ZeroVelocity(r);
    return;
  }
  // A NaN or infinite move ends as a move that found no support (see the wall-cling step).
  if (!IsFinite(d)) {
    NoSupportEnding(r);
    return;
  }

  float reach = LengthFused(d) * r.slope_factor;
  if (*image::kImageFloat93B0 > reach) reach = *image::kImageFloat93B0;

  // The up vector and reference point: the ceiling the status kept. A body without a status
  // takes the vertical and its own previous position.
  vdk::guest::StackLocal<Vector3> up_local;
  HostVec reference = previous;
  // A kept normal with a NaN component counts as none.
  const uint32_t status = StatusOf(r);
  const uint32_t slot = status + offsetof(MotionStatus, ceiling_contact);
  if (status != 0 && !HasNaN(LoadAt(slot + offsetof(ContactRecord, normal)))) {
    *up_local = vdk::guest::At<Vector3>(slot + offsetof(ContactRecord, normal));
    reference = LoadAt(slot + offsetof(ContactRecord, point));
  } else {
    Store(*up_local, {zero, zero, *image::kOne});
  }
  HostVec up = Load(*up_local);

  const float across = DotPlain(d, up);
  const HostVec p = previous + (d - (up * across));
  PlaceAt(*probe_high, p + (up * reach));
  PlaceAt(*probe_low, p - (up * reach));

  vdk::guest::StackLocal<vdk::be_s32> count_word;
  if (kCollideMovingObject(count_word.address(), *kContactBufferPointer, record, node,
                           probe_high.address(), probe_low.address(), 1) == 0) {
    NoSupportEnding(r);
    return;
  }
  kFilterCeilingClingContacts(*count_word, *kContactBufferPointer, record, motion.address());
  const int32_t count = *count_word;
  const uint32_t buffer = *kContactBufferPointer;
  const int32_t n_records = RecordsHeld(buffer, count);

  // The ceiling: the first ceiling-cling ceiling contact; the scan goes on until a contact of an
  // ordinary kind (not an edge) has been seen.
  vdk::GuestPtr<ContactRecord> ceiling{0};
  int32_t ceiling_scan = 0;
  while (ceiling_scan < n_records && !(ceiling.address() != 0 && ordinary_seen)) {
    const auto c = ContactAt(buffer, ceiling_scan++);
    if (!IsLiveContact(*c)) continue;
    if (!HasNaN(Load(c->normal)) && IsCeilingClingContact(*c) &&
        kIsCeilingContact(MotionRef(record), c) == 1) {
      if (ceiling.address() == 0) ceiling = c;
      if (!IsEdgeKind(c->kind)) ordinary_seen = true;
    }
  }
  uint32_t axis = up_local.address();
  if (ceiling.address() != 0) {
    up = Load(ceiling->normal);
    reference = Load(ceiling->point);
    axis = NormalOf(ceiling);
  }

  // The obstacle: the first other surface that rises from the ceiling plane.
  vdk::GuestPtr<ContactRecord> obstacle{0};
  int32_t obstacle_scan = 0;
  while (obstacle_scan < n_records && obstacle.address() == 0) {
    const auto c = ContactAt(buffer, obstacle_scan++);
    if (!IsLiveContact(*c) || IsCeilingClingContact(*c)) continue;
    if (DotYxz(Load(c->normal), up) >= *image::kImageFloatF404) continue;
    if (DotYxz(Load(c->point) - reference, up) <= *image::kImageFloatFFC0) continue;
    obstacle = c;
  }
  int32_t limit = ceiling_scan;
  if (obstacle.address() != 0 && obstacle_scan > limit) limit = obstacle_scan;
  kClassifyContacts(record, node, n_records, *kContactBufferPointer, limit - 1);

  const HostVec low = TranslationOf(*probe_low);
  if (obstacle.address() != 0) {
    const bool penetrating = obstacle->fraction < zero;
    vdk::guest::StackLocal<Vector3> combined;
    if (ceiling.address() == 0 && penetrating) {
      kCombineContactMotion(combined.address(), record, n_records, *kContactBufferPointer, limit);
      const HostVec target = low + Load(*combined);
      PlaceAt(r.current, target);
      Store(*motion, d - (target - previous));
      PlaceAt(r.previous, target);
    } else if (ceiling.address() != 0 && penetrating && *kMoveNestingCounter >= 3) {
      kCombineContactMotion(combined.address(), record, n_records, *kContactBufferPointer, limit);
      kSetTransformTranslationSum(record + offsetof(MotionRecord, current),
                                  probe_low.address() + offsetof(Transform, matrix) + 48,
                                  combined.address());
      Store(*motion, d - (TranslationOf(r.current) - previous));
      PlaceAtTranslationOf(r.previous, r.current);
    } else {
      PlaceAtTranslationOf(r.current, r.previous);
    }
    vdk::guest::StackLocal<Vector3> slide;
    SlideAlongCrease(slide.address(), record, motion.address(), axis, NormalOf(obstacle), dt, 0);
    if (AllBelow(Load(*slide), eps)) {
      PlaceAtTranslationOf(r.current, r.previous);
    } else {
      CeilingClingStep(record, node, dt, depth + 1);
    }
    kComputeVelocityFromDisplacement(record, dt);
    return;
  }
  if (ceiling.address() == 0) {
    NoSupportEnding(r);
    return;
  }
  if (IsEdgeKind(ceiling->kind) && !ordinary_seen && count > 0) {
    // A lone edge: no other live contact at its point.
    int32_t coincident = 0;
    for (int32_t k = 0; k < n_records; ++k) {
      const auto c = ContactAt(buffer, k);
      if (IsLiveContact(*c) && AllBelow(Load(c->point) - reference, eps)) ++coincident;
    }
    if (coincident == 1 && (ceiling->flags & 0x4) == 0) {
      EdgeEnding(r);
      return;
    }
  }
  PlaceAt(r.current, low + Load(ceiling->push_out));
  kComputeVelocityFromDisplacement(record, dt);
}

}  // namespace

void ResolveCeilingClingStep(uint32_t record, uint32_t node, float dt) {
  vdk::guest::Enter(kResolveCeilingClingStep);
  CeilingClingStep(record, node, dt, 0);
}
VDK_GUEST_FUNCTION(kResolveCeilingClingStep, ResolveCeilingClingStep);

}  // namespace tavo::motion::camera
