// Records and globals of the object layer's side of sound: the sound-source callback sets, the
// subtitle (caption) state and its name table, the named-values file, the sequence table and the
// layer's start-up records.
#pragma once

#include <cstddef>
#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/game/drawing/letterbox_records.h"
#include "engine/objects/lists/linked_lists_records.h"
#include "engine/transform/transform_records.h"
#include "frontend/ui/text/text_store_records.h"
#include "placed_globals.h"
#include "script/parser/named/named_entry_records.h"

namespace tavo::engine::objects {

// ---- Sound sources ---------------------------------------------------------------------------

// The sound-source record of a game object (component kind 10, GameObject +40): the three fields
// the sound engine copies for the object's sounds.
struct SoundSourceComponent {
  vdk::be_u32 word_0;
  vdk::be_u32 word_4;
  vdk::be_u8 byte_8;
  vdk::Pad<3> unused_9;
};
VDK_RECORD_SIZE(SoundSourceComponent, 12);
VDK_RECORD_OFFSET(SoundSourceComponent, byte_8, 8);

// The sound engine's copy of such a record (an out-parameter of the source queries).
using SoundRecord = SoundSourceComponent;

// What a sector's owner record holds for hearing between sectors: 8-byte entries.
struct HearingEntry {
  vdk::be_u32 sector;  // a sector's SceneNode
  vdk::be_u32 audible;
};
VDK_RECORD_SIZE(HearingEntry, 8);

// The fifteen callbacks of one sound-source set, in the sound engine's slot order.
inline constexpr uint32_t kSoundSourceSlots = 15;
// The five sets: the instance id word of each (its volume parameter) and the word that keeps
// the handle the registration returned (the key the set's sounds are played under).
inline constexpr uint32_t kSoundSourceSets = 5;
inline constexpr uint32_t kSoundSetInstanceWords[kSoundSourceSets] = {
    0x82837400, 0x828373FC, 0x82837404, 0x8283740C, 0x82837408};
inline constexpr uint32_t kSoundSetHandleWords[kSoundSourceSets] = {
    0x828373E8, 0x828373EC, 0x828373F4, 0x828373F0, 0x828373F8};
// The volume the registration gives every set's parameter.
inline constexpr uint32_t kSoundSetFullVolume = 127;

// The bounds of the answers of the motion-values query (before the shift by 7).
inline constexpr int32_t kMotionValueMost = 0xC80000;
inline constexpr int32_t kMotionValueLeast = 0x1999;

// ---- Subtitles -------------------------------------------------------------------------------

// The named-entry table of subtitles and named values: name -> localized text id (+0x0C).
inline constexpr vdk::GuestPtr<script::parser::NamedEntryTable> kSubtitleNameTable{0x82BCE200};
inline constexpr vdk::GuestPtr<vdk::be_u32> kSubtitleTableReady{0x828865D4};

inline constexpr vdk::GuestPtr<vdk::be_s32> kSubtitleSlot{0x82837340};
inline constexpr vdk::GuestPtr<vdk::be_u32> kSubtitleLayout{0x82837344};
inline constexpr vdk::GuestPtr<vdk::be_u32> kSubtitleGate{0x82837348};
inline constexpr vdk::GuestPtr<vdk::be_s32> kSubtitleCueCategory{0x8283734C};
// The overlay's layout record for the subtitle slot.
inline constexpr uint32_t kSubtitleLayoutRecord = 0x82837350;
inline constexpr uint32_t kLanguageSlots = 5;
inline constexpr vdk::GuestPtr<vdk::be_u32> kSubtitleLanguageDelay{0x8283735C};
inline constexpr uint32_t kCueStages = 6;
inline constexpr vdk::GuestPtr<vdk::be_u32> kSubtitleStageTimes{0x82837370};
inline constexpr vdk::GuestPtr<vdk::be_u32> kSubtitleVisible{0x828865D0};
inline constexpr vdk::GuestPtr<vdk::be_u32> kSubtitleShown{0x828865D8};
inline constexpr vdk::GuestPtr<vdk::be_u32> kSubtitleSticky{0x828865DC};
inline constexpr vdk::GuestPtr<vdk::be_u32> kSubtitleHideStart{0x828865E0};
inline constexpr vdk::GuestPtr<vdk::be_u32> kSubtitleCueStart{0x828865E4};
inline constexpr vdk::GuestPtr<vdk::be_u32> kSubtitleCueStage{0x828865E8};
// The name of the shown subtitle (also the message text the constant-text test compares).
inline constexpr uint32_t kSubtitleNameSize = 256;
inline constexpr uint32_t kSubtitleName = 0x82885FD0;
inline constexpr uint32_t kSubtitleTextSize = 1024;
inline constexpr uint32_t kSubtitleText = 0x828860D0;
// The copy of the last caption sound's name.
inline constexpr uint32_t kCaptionSoundName = 0x828864D0;
// The options menu's caption setting: 0 lets the launch option turn captions off.
inline constexpr vdk::GuestPtr<vdk::be_u32> kCaptionSetting{0x82876150};
// The letterbox rate: while it is non-zero every subtitle is shown.
inline constexpr auto kSubtitleDisplayOption = game::kLetterboxRate;
// How long a subtitle stays after its voice ended, in milliseconds (hidden from 2001 on).
inline constexpr uint32_t kSubtitleHoldMs = 2000;

// ---- Sequences -------------------------------------------------------------------------------

// The sequence table (100 bytes), reached through the word at engine state block +0x1B54
// (kSequenceTable, lists/engine_lists_records.h).
struct SequenceTable {
  vdk::be_u32 first;  // the first sequence (a NamedAttachmentList)
  vdk::be_u32 word_4;
  vdk::be_u32 word_8;
  transform::Transform transform;
  vdk::be_u32 bound_node;  // the node of the actor that binds the player; cleared when it ends
};
VDK_RECORD_SIZE(SequenceTable, 100);
VDK_RECORD_OFFSET(SequenceTable, transform, 12);
VDK_RECORD_OFFSET(SequenceTable, bound_node, 96);

// An entry of an actor's sub-list (AttachmentRecord::sub_entries): its links start at +8.
struct ActorSubEntry {
  vdk::Pad<8> unused_00;
  LinkedListLinks links;
};
VDK_RECORD_OFFSET(ActorSubEntry, links, 8);

// ---- The object layer's start-up records ------------------------------------------------------

// The variant record: two entries of (u16 mask bit, two-character code).
struct VariantEntry {
  vdk::be_u16 mask_bit;
  vdk::be_u8 code[2];
};
VDK_RECORD_SIZE(VariantEntry, 4);
inline constexpr uint32_t kVariantEntries = 2;
inline constexpr vdk::GuestPtr<VariantEntry> kVariantRecord{0x82BFE508};
inline constexpr uint32_t kVariantPrefixLength = 13;

// The start-up record the object layer resets is the text store (the game data's record of type
// 200 is copied over it).
using SoundSupportRecord = frontend::ui::TextStore;
inline constexpr auto kSoundSupportRecord = frontend::ui::kTextStore;

// The module byte of the layer's error records: 0xFF until they are registered.
inline constexpr vdk::GuestPtr<vdk::be_u8> kLayerErrorModule{0x82837410};
inline constexpr uint8_t kLayerErrorModuleUnset = 0xFF;

// The two scratch collision shapes the collision tests gather parts into.
inline constexpr uint32_t kScratchShapeWords[2] = {0x82C06070, 0x82C06090};

// The game clock's reading at the last start of an audio processing pass (GameAudioPassHook).
inline constexpr vdk::GuestPtr<vdk::be_u64> kAudioPassClockReading{
    placed::kAudioPassClockReading.first};
static_assert(sizeof(vdk::be_u64) <= placed::kAudioPassClockReading.size);

}  // namespace tavo::engine::objects
