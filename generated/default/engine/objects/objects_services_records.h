// Records and globals of the object layer's small services: the kind byte sets, the tagged list,
// the text slot table, key-value lists, part entries and channel records.
#pragma once

#include <cstddef>
#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/objects/lists/linked_lists_records.h"
#include "engine/objects/objects_pool_records.h"
#include "engine/transform/transform_records.h"
#include "motion/animation/evaluation/evaluation_records.h"
#include "motion/animation/event_track/event_track_records.h"
#include "motion/animation/state/state_records.h"
#include "sound/api/sound_categories_records.h"

namespace tavo::engine::objects {

// ---- Byte sets -------------------------------------------------------------------------------

// Up to sixteen distinct byte values in insertion order and their count.
inline constexpr uint32_t kByteSetCapacity = 16;
struct ByteSet {
  vdk::be_u8 values[kByteSetCapacity];
  vdk::be_u32 count;
};
VDK_RECORD_SIZE(ByteSet, 20);
VDK_RECORD_OFFSET(ByteSet, count, 16);

// The two sets the level loader and the script built-ins fill: the kinds of the level objects
// (set A) and of the models (set B).
inline constexpr vdk::GuestPtr<ByteSet> kObjectKindSet{0x82BD6C20};
inline constexpr vdk::GuestPtr<ByteSet> kModelKindSet{0x82BD6C40};

// ---- Level lists -----------------------------------------------------------------------------

// A record that names a model by its index in the model list.
struct ModelIndexHolder {
  vdk::Pad<12> unused_00;
  vdk::be_s32 model_index;
};
VDK_RECORD_OFFSET(ModelIndexHolder, model_index, 0x0C);

// The first entries of the level's model list (list A) and level-object list (list C); their
// entries are LevelListEntry records (objects_pool_records.h).
inline constexpr auto kModelListFirst = kLevelListBlock;
inline constexpr vdk::GuestPtr<vdk::be_u32> kLevelObjectListFirst{0x82C061F8};

// A record whose word +0x2C is the first item of a singly linked list (next at +0).
struct LinkedItemHolder {
  vdk::Pad<0x2C> unused_00;
  vdk::be_u32 first_item;
};
VDK_RECORD_OFFSET(LinkedItemHolder, first_item, 0x2C);

// An item of the tagged list of the engine state block (its head kTaggedList is in
// lists/engine_lists_records.h).
struct TaggedListItem {
  LinkedListLinks links;
  vdk::Pad<0x40> unused_0c;
  vdk::be_u8 tag;
  vdk::Pad<1> unused_4d;
  vdk::be_u8 sector;  // the sector whose file the item's object came with
  vdk::be_u8 flags;   // bit 0: the item's object came with its sector
};
VDK_RECORD_OFFSET(TaggedListItem, tag, 0x4C);
VDK_RECORD_OFFSET(TaggedListItem, sector, 0x4E);
VDK_RECORD_OFFSET(TaggedListItem, flags, 0x4F);

// ---- The text slot table ---------------------------------------------------------------------

inline constexpr uint32_t kTextSlotCount = 30;  // also the "no slot" index

// The per-text state of a slot: {1, 0, 0, 0, 0} while unused.
struct TextSlotRecord {
  vdk::be_u32 words[5];
};
VDK_RECORD_SIZE(TextSlotRecord, 20);

inline constexpr vdk::GuestPtr<vdk::be_u32> kTextSlotFree{0x82BCEBC0};  // 1 = free
// The owner key of each slot: the scene node of the text's object, 0 when free.
inline constexpr vdk::GuestPtr<vdk::be_u32> kTextSlotOwner{0x82BCEC40};
inline constexpr vdk::GuestPtr<TextSlotRecord> kTextSlotRecords{0x82BCECC0};

// ---- Key-value lists -------------------------------------------------------------------------

// A list node mapping a blend key to a blend slot.
struct KeyValueNode {
  LinkedListLinks links;
  vdk::be_u16 key;
  vdk::be_u16 value;
};
VDK_RECORD_SIZE(KeyValueNode, 16);
VDK_RECORD_OFFSET(KeyValueNode, key, 12);
using KeyValueList = LinkedListHeader;

// ---- Channel records (part entries) ----------------------------------------------------------

// One channel of an animation component's table (140 bytes): the scene node it drives and the
// node that replaces it.
using ChannelRecord = motion::animation::ChannelNode;
using PartEntry = ChannelRecord;

// A text object's glyph set: the array of its 20-byte glyph entries.
struct GlyphSet {
  vdk::Pad<4> unused_00;
  vdk::be_u32 entries;
};
VDK_RECORD_OFFSET(GlyphSet, entries, 4);
struct TextObjectGlyph {
  vdk::Pad<4> unused_00;
  vdk::be_u32 owner;  // what the glyph's channel node shows; 0 for a blank glyph
  vdk::Pad<12> unused_08;
};
VDK_RECORD_SIZE(TextObjectGlyph, 20);
// The owner kinds a glyph gives its channel node.
inline constexpr uint32_t kGlyphOwnerKind = 8;
inline constexpr uint32_t kBlankGlyphOwnerKind = 1;

inline constexpr vdk::GuestPtr<vdk::be_u32> kMarkedChannel{0x828865EC};
// Added to every glyph index (its low 16 bits, signed); option O sets it, each new layout
// cursor clears it.
inline constexpr vdk::GuestPtr<vdk::be_s32> kGlyphBase{0x82885FC4};
// The sequence state word (written by the event-track player: 2 while a sequence plays); while a
// sequence plays, nodes keep their shown state.
inline constexpr auto kGameModeWord = motion::animation::kEventTrackPlaybackState;
inline constexpr uint16_t kModeKeepsShownState = 2;

// ---- The motion record's second buffer ------------------------------------------------------

// The second buffer holds the object's contacts: a mask of the active entries and six entries,
// each with a value, a direction, a point, the surface element touched (its +4 word the
// material) and the scene node touched. Entry 0 is the default contact (used when the mask is
// 0); entry 3's node is the one that carries the motion.
struct ContactEntry {
  vdk::be_f32 value;
  transform::Vector3 direction;
  transform::Vector3 point;
  vdk::be_u32 word_28;
  vdk::be_u32 element;
  vdk::be_u32 node;
};
VDK_RECORD_SIZE(ContactEntry, 40);
VDK_RECORD_OFFSET(ContactEntry, direction, 4);
VDK_RECORD_OFFSET(ContactEntry, point, 16);
VDK_RECORD_OFFSET(ContactEntry, element, 32);
VDK_RECORD_OFFSET(ContactEntry, node, 36);

inline constexpr uint32_t kContactEntryCount = 6;
inline constexpr uint32_t kCarrierEntry = 3;

struct MotionSecondBufferFields {
  vdk::Pad<4> unused_00;
  vdk::be_u32 flags;  // kContactBit of each active entry
  ContactEntry entries[kContactEntryCount];
};
VDK_RECORD_SIZE(MotionSecondBufferFields, 248);
VDK_RECORD_OFFSET(MotionSecondBufferFields, flags, 0x04);
VDK_RECORD_OFFSET(MotionSecondBufferFields, entries, 0x08);
// The mask bit of entries 1 to 5; entry 3's (the carrier's) is kCarriedFlag.
inline constexpr uint32_t kContactBit[kContactEntryCount] = {0, 0x1, 0x4, 0x00010000, 0x40, 0x10};
inline constexpr uint32_t kCarriedFlag = kContactBit[kCarrierEntry];
static_assert(offsetof(MotionSecondBufferFields, entries) + kCarrierEntry * sizeof(ContactEntry) +
                  offsetof(ContactEntry, node) ==
              0xA4);

// ---- Attachment records and named attachment lists -------------------------------------------

// The binding of an object to an attachment (400 bytes); kept in a named attachment list.
struct AttachmentRecord {
  vdk::Pad<4> unused_000;
  vdk::be_u32 track_data;  // the track the actor plays (its length: u16 +80)
  vdk::be_u32 key;         // the event-list node that keeps the binding (release mode 1)
  vdk::be_u8 byte_00c;
  vdk::Pad<0xFF> unused_00d;
  vdk::be_u32 object;             // the bound GameObject
  vdk::be_u32 release_animation;  // started on the object when released
  vdk::be_u32 cleared_record;     // its word +0x54 is cleared when released
  vdk::be_u32 word_118;
  vdk::be_u8 set_no_scripts;   // the binding set behaviour flag 0x00010000
  vdk::be_u8 set_no_camera;    // the binding set behaviour flag 0x00008000
  vdk::be_u8 keep_no_scripts;  // keep 0x00010000 after release
  vdk::be_u8 keep_no_camera;   // keep 0x00008000 after release
  vdk::be_u8 bytes_120[3];
  vdk::Pad<1> unused_123;
  vdk::be_u32 word_124;
  vdk::be_u8 place_at_channel;
  vdk::Pad<1> unused_129;
  vdk::be_u16 channel;
  vdk::be_u8 active;
  vdk::be_u8 release_mode;  // 0: when the animation has finished; else when the key goes
  vdk::be_u8 byte_12e;
  vdk::Pad<1> unused_12f;
  vdk::be_u32 word_130;
  vdk::be_u8 byte_134;
  vdk::Pad<3> unused_135;
  vdk::be_u32 first_list_guard;
  vdk::be_u8 switch_second_list;
  vdk::Pad<3> unused_13d;
  vdk::be_u32 second_list_state;
  vdk::be_u8 switch_first_list;
  vdk::Pad<3> unused_145;
  vdk::be_u32 first_list_state;
  vdk::be_u8 start_sound_guards[4];
  vdk::be_u32 start_sounds[4];
  vdk::be_u8 release_sound_guards[4];
  vdk::be_u32 release_sounds[4];
  vdk::be_u32 word_174;
  LinkedListHeader sub_entries;  // entries linked at their +8 (next, previous, this header)
  LinkedListLinks links;
};
VDK_RECORD_SIZE(AttachmentRecord, 400);
VDK_RECORD_OFFSET(AttachmentRecord, key, 0x008);
VDK_RECORD_OFFSET(AttachmentRecord, object, 0x10C);
VDK_RECORD_OFFSET(AttachmentRecord, set_no_scripts, 0x11C);
VDK_RECORD_OFFSET(AttachmentRecord, word_124, 0x124);
VDK_RECORD_OFFSET(AttachmentRecord, channel, 0x12A);
VDK_RECORD_OFFSET(AttachmentRecord, active, 0x12C);
VDK_RECORD_OFFSET(AttachmentRecord, first_list_guard, 0x138);
VDK_RECORD_OFFSET(AttachmentRecord, first_list_state, 0x148);
VDK_RECORD_OFFSET(AttachmentRecord, start_sound_guards, 0x14C);
VDK_RECORD_OFFSET(AttachmentRecord, release_sound_guards, 0x160);
VDK_RECORD_OFFSET(AttachmentRecord, track_data, 0x004);
VDK_RECORD_OFFSET(AttachmentRecord, sub_entries, 0x178);
VDK_RECORD_OFFSET(AttachmentRecord, links, 0x184);

// Non-zero: an object's playback position is its animation component's frame value plus one.
inline constexpr auto kFramePositionMode = motion::animation::kFixedStepMode;

// The sound category words the attachment sounds play under (category 1, 2, then 3 and 5 at the
// fourth and fifth words).
inline constexpr auto kSoundCategoryWords = sound::api::kSoundCategoryWords;
inline constexpr uint32_t kCategory1Word = 0;
inline constexpr uint32_t kCategory2Word = 1;
inline constexpr uint32_t kCategory3Word = 3;
inline constexpr uint32_t kCategory5Word = 4;

// A named list of attachment records (288 bytes), chained from kNamedAttachmentLists.
inline constexpr uint32_t kAttachmentListNameSize = 256;
struct NamedAttachmentList {
  LinkedListHeader records;
  vdk::be_u32 next_list;
  vdk::be_u32 previous_list;  // 0 for the first
  vdk::Pad<4> unused_14;
  vdk::be_u8 byte_18;
  vdk::Pad<3> unused_19;
  vdk::be_u32 word_1c;
  vdk::be_u8 name[kAttachmentListNameSize];
};
VDK_RECORD_SIZE(NamedAttachmentList, 288);
VDK_RECORD_OFFSET(NamedAttachmentList, next_list, 0x0C);
VDK_RECORD_OFFSET(NamedAttachmentList, previous_list, 0x10);
VDK_RECORD_OFFSET(NamedAttachmentList, byte_18, 0x18);
VDK_RECORD_OFFSET(NamedAttachmentList, name, 0x20);

}  // namespace tavo::engine::objects
