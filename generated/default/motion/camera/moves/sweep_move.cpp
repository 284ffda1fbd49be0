// The swept move: out of what the object penetrates, then up to eight passes, each advancing the
// previous transform to the earliest contact and bending the current one along its plane.
#include <vdk/guest/guest.h>

#include "engine/transform/transform_api.h"
#include "image_constants.h"
#include "motion/camera/moves/moves_internal.h"
#include "motion/camera/moves/moves_records.h"

namespace tavo::motion::camera {

using namespace moves;  // NOLINT: the folder's own helpers

namespace {

// The contact fraction of a sweep is below this.
inline constexpr auto kFractionBound = image::kFarDistance;

// The contact with the least fraction below the bound (discarded ones included), or 0.
uint32_t EarliestContact(uint32_t buffer, int32_t count) {
  uint32_t best = 0;
  float least = *kFractionBound;
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t address = ContactAt(buffer, i);
    const float fraction = vdk::guest::At<ContactRecord>(address).fraction;
    if (fraction < least) {
      least = fraction;
      best = address;
    }
  }
  return best;
}

}  // namespace

void SweepMove(RecordPtr r, uint32_t node, float dt) {
  vdk::guest::Enter<"SweepMove">();
  const uint32_t record = r.address();
  const uint32_t buffer = *kContactBufferPointer;
  const uint32_t start = r.Field(&MotionRecord::previous).address();
  const uint32_t current = r.Field(&MotionRecord::current).address();
  vdk::guest::StackLocal<vdk::be_s32> count;
  vdk::guest::StackLocal<Vector3> step;
  const auto translate = [&](uint32_t transform, HostVec by) {
    Store(*step, by);
    engine::transform::kTranslateTransform(vdk::GuestPtr<Transform>(transform), step.ptr());
  };

  QueryResult q = Collide(count.address(), buffer, record, node, start, start, 1,
                          kContactBufferRecords);
  if (q.found != 0) {
    kCombineContactMotion(step.address(), record, q.count, buffer, 0);
    engine::transform::kTranslateTransform(vdk::GuestPtr<Transform>(start), step.ptr());
  }

  for (int32_t pass = 0; pass < kSweepMovePasses; ++pass) {
    HostVec rest = TranslationOf(r->current) - TranslationOf(r->previous);
    q = Collide(count.address(), buffer, record, node, start, current, 1, kContactBufferRecords);
    if (q.found == 0) break;
    // Contacts none of which lies within the sweep leave no earliest one: the move ends.
    const uint32_t earliest = EarliestContact(buffer, q.count);
    if (earliest == 0) break;
    const auto& b = vdk::guest::At<ContactRecord>(earliest);
    const HostVec advance = rest * b.fraction;
    translate(start, advance);
    rest = rest - advance;
    const HostVec n = Load(b.normal);
    translate(current, n * (kSweepPlaneOffset - Dot(rest, n)));
    if (kIsFloorNormal(r, NormalOf(earliest)) != 0) {
      kContactSummary->floor_contact = b;  // the last floor the swept move met
      r->behaviour_flags = r->behaviour_flags | kBehaviourFloorMet;
    }
  }
  r->state_flags = (r->state_flags & ~kStateSupported) | kStateBlocked;
  kComputeVelocityFromDisplacement(record, dt);
}

}  // namespace tavo::motion::camera
