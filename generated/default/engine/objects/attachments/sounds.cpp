// The sounds an attachment record plays when an object's binding starts and when it ends.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/objects/objects_component_api.h"
#include "engine/objects/objects_services_api.h"
#include "sound/api/sound_api.h"

namespace tavo::engine::objects {

namespace {

using RecordPtr = vdk::GuestPtr<AttachmentRecord>;
// Play casts this to int32_t, so the sound call receives -1 as its source.
constexpr uint32_t kNoSource = 0xFFFFFFFFu;
constexpr uint32_t kBatchStart = 0;
constexpr uint32_t kBatchEnd = 1;

// The bound object's scene node, 0 without object, descriptor or node.
uint32_t BoundNode(RecordPtr record) {
  // Only the object is tested here: a zero descriptor word goes on to GetDescriptorNode, which
  // answers a null descriptor with a null node.
  const vdk::GuestPtr<GameObject> object(record->object);
  if (!object) return 0;
  return kGetDescriptorNode(vdk::GuestPtr<DescriptorComponent>(object->descriptor)).address();
}

void Play(uint32_t source, uint32_t category_word, uint32_t sound) {
  sound::api::kPlaySoundEvent(static_cast<int32_t>(source), -1, kSoundCategoryWords[category_word],
                              sound, 0, 0);
}

}  // namespace

void PlayAttachmentReleaseSounds(RecordPtr record) {
  vdk::guest::Enter(kPlayAttachmentReleaseSounds);
  sound::api::kSetSoundPositionalMode(kBatchEnd);
  const uint32_t node = BoundNode(record);
  struct Row {
    uint32_t slot, source, category_word;
  };
  // The rows play in slot order 0, 2, 1, 3. Slots 0 and 1 sound from the bound node, slots 2 and 3
  // without a source. If nothing is bound, slots 0 and 1 are still requested, with source 0 and
  // not -1.
  for (const Row& row : {Row{0, node, kCategory1Word}, Row{2, kNoSource, kCategory3Word},
                         Row{1, node, kCategory2Word}, Row{3, kNoSource, kCategory5Word}}) {
    const uint32_t sound = record->release_sounds[row.slot];
    // Guard and sound must both be nonzero; otherwise the slot is passed over and the next row is
    // tried.
    if (record->release_sound_guards[row.slot] != 0 && sound != 0)
      Play(row.source, row.category_word, sound);
  }
}
VDK_GUEST_FUNCTION(kPlayAttachmentReleaseSounds, PlayAttachmentReleaseSounds);

void PlayAttachmentSounds(RecordPtr record) {
  vdk::guest::Enter(kPlayAttachmentSounds);
  sound::api::kSetSoundPositionalMode(kBatchStart);
  const uint32_t node = BoundNode(record);
  // All four start slots share the node and the category 1 word, so no row table is needed.
  for (uint32_t slot = 0; slot < 4; ++slot) {
    const uint32_t sound = record->start_sounds[slot];
    if (record->start_sound_guards[slot] != 0 && sound != 0) Play(node, kCategory1Word, sound);
  }
}
VDK_GUEST_FUNCTION(kPlayAttachmentSounds, PlayAttachmentSounds);

}  // namespace tavo::engine::objects
