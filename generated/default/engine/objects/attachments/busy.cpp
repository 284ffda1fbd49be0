// Whether a chain of attachment records is still playing: the test a new start or a release of
// the chain waits for.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/objects/kinds/kinds_internal.h"
#include "engine/objects/lists/engine_lists_records.h"
#include "engine/objects/objects_kinds_records.h"
#include "engine/objects/objects_services_api.h"
#include "motion/animation/state/state_records.h"

namespace tavo::engine::objects {

namespace {

using RecordPtr = vdk::GuestPtr<AttachmentRecord>;

// The playback position of the bound object's animation, in frames: its frame value plus one in
// the frame-position mode, else the frames since its start times its speed, scaled (single
// precision at each step).
float PlaybackPosition(vdk::GuestPtr<AnimationComponent> core) {
  if (*kFramePositionMode != 0) return core->frame_value + *image::kOne;
  const int64_t elapsed = static_cast<int64_t>(static_cast<uint32_t>(*kEngineClock)) -
                          static_cast<int64_t>(static_cast<uint32_t>(core->start_time));
  const float frames = static_cast<float>(elapsed) * static_cast<float>(uint8_t{core->speed});
  return frames * *image::kImageFloat5DA0;
}

// The length of the track the object's current animation state plays, 0 without state or track.
float TrackLength(vdk::GuestPtr<AnimationComponent> core) {
  if (core->state == 0) return 0.0f;
  const uint32_t data = vdk::GuestPtr<AnimationState>(core->state)->word_84;
  if (data == 0) return 0.0f;
  return static_cast<float>(uint16_t{vdk::GuestPtr<TrackData>(data)->length});
}

// Calls visit(record) for the records of the chain, never more than kMaxListWalk of them;
// visit returns true to stop.
template <typename Visit>
void ForEachRecord(uint32_t head, Visit visit) {
  uint32_t record = vdk::guest::At<vdk::be_u32>(head);
  for (uint32_t i = 0; record != 0 && i < kMaxListWalk; ++i) {
    const uint32_t next = RecordPtr(record)->links.next;
    if (visit(RecordPtr(record))) return;
    record = next;
  }
}

}  // namespace

uint8_t PrepareAttachmentRelease(uint32_t head) {
  vdk::guest::Enter(kPrepareAttachmentRelease);
  uint32_t records = 0, active = 0;
  ForEachRecord(head, [&](RecordPtr record) {
    kCheckAttachmentRelease(record);
    ++records;
    if (record->active != 0) ++active;
    return false;
  });
  if (records == 0 || active == records) return 1;
  bool playing = false;
  ForEachRecord(head, [&](RecordPtr record) {
    if (record->active == 0) return false;
    const vdk::GuestPtr<GameObject> object(record->object);
    if (!object || object->animation == 0) return false;
    const vdk::GuestPtr<AnimationComponent> core(object->animation);
    if (core->time_d0 != *kEngineClock) return false;
    if (TrackLength(core) > PlaybackPosition(core)) return playing = true;
    core->byte_91 = 1;
    kCheckAttachmentRelease(record);
    return false;
  });
  return playing ? 1 : 0;
}
VDK_GUEST_FUNCTION(kPrepareAttachmentRelease, PrepareAttachmentRelease);

}  // namespace tavo::engine::objects
