// The sound event and object entry procedures: sound events played for the owner, a target or
// no object (optionally on one of the target's entries), the sound slot table, the sound layer's
// flag table, an object's pair of scaled integers and the flags of an object's entries.
#include <cstdint>

#include <image_constants.h>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "engine/objects/objects_kinds_records.h"
#include "engine/objects/objects_pool_api.h"
#include "engine/objects/objects_records.h"
#include "engine/objects/objects_services_api.h"
#include "engine/objects/objects_services_records.h"
#include "motion/animation/animation_api.h"
#include "script/builtins/arguments/reader.h"
#include "script/builtins/arguments/target.h"
#include "script/interpreter/interpreter_error_codes.h"
#include "script/interpreter/interpreter_internal.h"
#include "script/interpreter/interpreter_sound.h"
#include "script/interpreter/interpreter_tables.h"
#include "sound/api/play_records.h"
#include "sound/api/sound_api.h"

namespace tavo::script::interpreter {

namespace {

using builtins::ArgumentReader;
using vdk::guest::Entry;
using ObjectPtr = vdk::GuestPtr<engine::objects::GameObject>;
using AnimationPtr = vdk::GuestPtr<engine::objects::AnimationComponent>;

// Plays sound events for scripts and changes the sound and entry state around them. The event
// procedure looks its index up in a table of rows; the row decides which further arguments are
// read, whether the resolved target is passed, how an entry is chosen and which category and mode
// apply. The mode travels through the shared word kSoundPlayMode, set before the play call and put
// back to 0 after it. Where a procedure tests its index only after reading arguments, a wrong
// index is reported and the script still goes on past them.
inline constexpr Entry<0x82264020, ProcedureFn> kSoundByteNoOpProcedure;
inline constexpr Entry<0x82264060, ProcedureFn> kSoundFloatNoOpProcedure;
inline constexpr Entry<0x822640A0, ProcedureFn> kSoundSlotProcedures;
inline constexpr Entry<0x82264140, ProcedureFn> kClearFlagTableEntry;
inline constexpr Entry<0x822641E8, ProcedureFn> kEvaluateFiveArgumentsProcedure;
inline constexpr Entry<0x82264280, ProcedureFn> kEvaluateTwoArgumentsProcedure;
inline constexpr Entry<0x822642F0, ProcedureFn> kSoundEventProcedures;
inline constexpr Entry<0x822645C0, ProcedureFn> kObjectPairProcedures;
inline constexpr Entry<0x82264710, ProcedureFn> kObjectEntryFlagProcedures;

// Passed as first word when a call has none. It differs from kNoSound, which marks a missing
// target, entry or category.
inline constexpr uint32_t kNoFirstWord = 0xFFFFFFFD;  // -3
inline constexpr int32_t kNoEntry = -1;
inline constexpr uint32_t kSlotCategoryWord = 3;
// Used by index 816 alone, as the extra category of its play call.
inline constexpr uint32_t kSecondCategoryWord = 7;

// The sound-flag table's 40-byte entries: +32 the address of the entry's flag byte.
inline constexpr uint32_t kFlagEntrySize = 40;
struct SoundFlagEntry {
  vdk::Pad<32> unused_00;
  vdk::be_u32 flag;
  vdk::Pad<4> unused_24;
};
// The table is read by pointer indexing, so this size is the step between entries: 32 + 4 + 4 = 40
// bytes. Another size would misplace the flag of every entry but the first.
VDK_RECORD_SIZE(SoundFlagEntry, kFlagEntrySize);
VDK_RECORD_OFFSET(SoundFlagEntry, flag, 32);

// A fault before any argument was evaluated: reported, the call's arguments passed over.
uint32_t NotServed(ScriptError code, uint32_t first) {
  kReportScriptError(code, 0);
  return SkipCallArguments(first);
}

// Gives address 0 both when the handle has no object and when the object has no animation, so
// callers need a single test.
AnimationPtr AnimationOf(uint32_t handle) {
  const ObjectPtr object(HandleObject(handle));
  return AnimationPtr(object.address() == 0 ? 0 : uint32_t{object->animation});
}

// The object's default entry number, -1 for none (or no animation set).
int32_t DefaultEntry(AnimationPtr animation) {
  if (animation.address() == 0 || animation->animation_set == 0) return kNoEntry;
  return vdk::GuestPtr<engine::objects::AnimationSet>(animation->animation_set)->default_channel;
}

// Selects entry n of the target's object for the sound layer; the entry's identifier, -1 when
// the object has no entries or the entry's word is 0. An entry past the object's entries is a
// script fault: nothing is read and the sound plays without an entry.
uint32_t SelectEntry(uint32_t target, uint16_t n) {
  const ObjectPtr object(HandleObject(target));
  const AnimationPtr animation = AnimationOf(target);
  engine::objects::kMarkChannelForSound(object.As<vdk::be_u32>(), n);
  uint32_t identifier = kNoSound;
  // An object without an entry array is no fault and gives kNoSound unreported. With 3 entries, n
  // = 2 is the last one read and n = 3 is reported.
  if (animation.address() != 0 && animation->channels != 0) {
    if (n < animation->channel_count) {
      const vdk::GuestPtr<engine::objects::ChannelRecord> entry(
          animation->channels + n * uint32_t{sizeof(engine::objects::ChannelRecord)});
      if (entry->node != 0) identifier = entry->node;
    } else {
      kReportScriptError(kErrorListIndex, 0);
    }
  }
  sound::api::kSoundWildcardName();
  return identifier;
}

// How a sound event index plays: target (the resolved one or none), entry (none, by number, the
// default), category word and mode byte; whether a first word precedes.
enum class EntryKind : uint8_t { kNone, kByNumber, kDefault };
struct EventRow {
  uint16_t index;
  // Stands for one more argument, read after the event and before an entry number.
  bool first_word;
  bool on_target;
  // kByNumber takes the number from a further argument; kDefault reads none and asks the target's
  // animation set.
  EntryKind entry;
  uint8_t category;
  uint8_t mode;
};
// A row must match the arguments a script passes, since it sets how many are read. Index 765 reads
// event, first word and entry number; 757 reads event and entry number; 758 reads the event alone
// and takes the default entry.
inline constexpr EventRow kEventRows[] = {
    {755, false, true, EntryKind::kNone, 0, 0},     {756, false, true, EntryKind::kNone, 1, 0},
    {757, false, true, EntryKind::kByNumber, 1, 1}, {758, false, true, EntryKind::kDefault, 1, 1},
    {759, false, false, EntryKind::kNone, 3, 0},    {760, false, false, EntryKind::kNone, 3, 2},
    {761, false, false, EntryKind::kNone, 4, 0},    {762, false, false, EntryKind::kNone, 2, 0},
    {763, true, true, EntryKind::kNone, 0, 0},      {764, true, true, EntryKind::kNone, 1, 0},
    {765, true, true, EntryKind::kByNumber, 1, 1},  {766, false, false, EntryKind::kNone, 3, 0},
    {767, true, false, EntryKind::kNone, 4, 0},     {768, false, false, EntryKind::kNone, 2, 0},
    {816, false, false, EntryKind::kNone, 4, 0},
};

const EventRow* FindEventRow(uint32_t index) {
  for (const EventRow& row : kEventRows) {
    if (row.index == index) return &row;
  }
  return nullptr;
}

}  // namespace

uint32_t SoundByteNoOpProcedure(uint32_t owner, uint32_t first, uint32_t) {
  vdk::guest::Enter(kSoundByteNoOpProcedure);
  ArgumentReader args(owner, first);
  sound::api::kSoundEngineNoOpB(args.RawByte());
  return args.next();
}
VDK_GUEST_FUNCTION(kSoundByteNoOpProcedure, SoundByteNoOpProcedure);

uint32_t SoundFloatNoOpProcedure(uint32_t owner, uint32_t first, uint32_t) {
  vdk::guest::Enter(kSoundFloatNoOpProcedure);
  ArgumentReader args(owner, first);
  sound::api::kEmptySoundFloatHook(args.Float());
  return args.next();
}
VDK_GUEST_FUNCTION(kSoundFloatNoOpProcedure, SoundFloatNoOpProcedure);

uint32_t SoundSlotProcedures(uint32_t owner, uint32_t first, uint32_t) {
  vdk::guest::Enter(kSoundSlotProcedures);
  ArgumentReader args(owner, first);
  const int32_t slot = args.Integer();
  const uint32_t category = SoundCategory(kSlotCategoryWord);
  switch (args.own_index()) {
    case 811:
      // The value comes first and the slot second. What 811 stores here is what 812 loads from the
      // same slot and plays as its event.
      engine::objects::kStoreGlobalSlot(sound::api::kSoundZeroQuery(category), slot);
      break;
    case 812:
      sound::api::kPlayRegisteredSoundEvent(kNoFirstWord, kNoSound, kNoSound, category,
                                            engine::objects::kLoadGlobalSlot(slot), 0, 0);
      break;
    default:
      kReportScriptError(kErrorIndexNotServedB, 0);
      break;
  }
  return args.next();
}
VDK_GUEST_FUNCTION(kSoundSlotProcedures, SoundSlotProcedures);

uint32_t ClearFlagTableEntry(uint32_t owner, uint32_t first, uint32_t) {
  vdk::guest::Enter(kClearFlagTableEntry);
  ArgumentReader args(owner, first);
  if (args.own_index() != 813) return NotServed(kErrorIndexNotServedB, first);
  const int32_t n = args.Integer();
  const uint32_t count = sound::api::kGetSoundFlagCount();
  // Script numbers start at 1: with a count of 4, 1 to 4 reach entries 0 to 3, while 0, 5 and
  // negative numbers change nothing and are not reported. The sign is tested before n is cast to
  // unsigned.
  if (n >= 1 && static_cast<uint32_t>(n) <= count) {
    const vdk::GuestPtr<SoundFlagEntry> entries(sound::api::kGetSoundFlagTable());
    const uint32_t flag = entries[static_cast<uint32_t>(n) - 1].flag;
    // The entry holds the flag's address, so the write goes to the byte it points at; address 0
    // means there is none to clear.
    if (flag != 0) vdk::guest::At<vdk::be_u8>(flag) = 0;
  }
  return args.next();
}
VDK_GUEST_FUNCTION(kClearFlagTableEntry, ClearFlagTableEntry);

uint32_t EvaluateFiveArgumentsProcedure(uint32_t owner, uint32_t first, uint32_t) {
  vdk::guest::Enter(kEvaluateFiveArgumentsProcedure);
  ArgumentReader args(owner, first);
  // The values are dropped; the reads carry out the argument expressions and move next() past all
  // five, even for an index that is then reported.
  for (int i = 0; i < 5; ++i)
    args.Any();
  if (args.own_index() != 814) kReportScriptError(kErrorIndexNotServedB, 0);
  return args.next();
}
VDK_GUEST_FUNCTION(kEvaluateFiveArgumentsProcedure, EvaluateFiveArgumentsProcedure);

uint32_t EvaluateTwoArgumentsProcedure(uint32_t owner, uint32_t first, uint32_t) {
  vdk::guest::Enter(kEvaluateTwoArgumentsProcedure);
  ArgumentReader args(owner, first);
  args.Any();
  args.Any();
  if (args.own_index() != 815) kReportScriptError(kErrorIndexNotServedB, 0);
  return args.next();
}
VDK_GUEST_FUNCTION(kEvaluateTwoArgumentsProcedure, EvaluateTwoArgumentsProcedure);

// Works in a fixed order: target, event, the row's extra arguments, then the play call. The mode
// is 0 from the start, so an index without a row plays with mode 0 and with no target, entry or
// category.
uint32_t SoundEventProcedures(uint32_t owner, uint32_t first, uint32_t) {
  vdk::guest::Enter(kSoundEventProcedures);
  ArgumentReader args(owner, first);
  const uint32_t index = args.own_index();
  const uint32_t target = builtins::ResolveProcedureTarget(owner, index);
  // The event is a record of the game's sound data; -1 names none.
  uint32_t event = args.RawWord();
  if (event != kNoSound)
    event = builtins::CheckedDataRecord(event, sizeof(sound::api::SoundEventRecord));
  *kSoundPlayMode = 0;
  uint32_t first_word = kNoFirstWord;
  uint32_t target_argument = kNoSound;
  uint32_t entry = kNoSound;
  uint32_t category = kNoSound;
  const EventRow* row = FindEventRow(index);
  if (row != nullptr) {
    if (row->first_word) first_word = args.RawWord();
    category = SoundCategory(row->category);
    if (row->on_target) target_argument = target;
    *kSoundPlayMode = row->mode;
    if (row->entry == EntryKind::kByNumber) {
      // Done before the play call because it also marks the entry on the object for the sound
      // layer.
      entry = SelectEntry(target, args.Half());
    } else if (row->entry == EntryKind::kDefault) {
      const int32_t n = DefaultEntry(AnimationOf(target));
      // -1 must not reach the cast, where it would turn into entry 65535.
      if (n != kNoEntry) entry = SelectEntry(target, static_cast<uint16_t>(n));
    }
  }
  // This index plays through a different call, which takes a second category and no first word;
  // its row supplies category word 4 and neither target nor entry.
  if (index == 816) {
    sound::api::kPlaySoundByCategory(target_argument, entry, category, event, 0, 0,
                                     SoundCategory(kSecondCategoryWord));
  } else {
    sound::api::kPlayRegisteredSoundEvent(first_word, target_argument, entry, category, event, 0,
                                          0);
  }
  *kSoundPlayMode = 0;
  return args.next();
}
VDK_GUEST_FUNCTION(kSoundEventProcedures, SoundEventProcedures);

uint32_t ObjectPairProcedures(uint32_t owner, uint32_t first, uint32_t) {
  vdk::guest::Enter(kObjectPairProcedures);
  ArgumentReader args(owner, first);
  // Both numbers are scaled and then cut toward zero, not rounded: a product of -7.8 gives -7.
  // Each is read in its own statement, which fixes x before y.
  const float scale = *image::kEmitterQueryScale;
  const int32_t x = vdk::ppc::ConvertToInt32TowardZero(args.Float() * scale);
  const int32_t y = vdk::ppc::ConvertToInt32TowardZero(args.Float() * scale);
  const uint32_t index = args.own_index();
  if (index == 809) {
    const ObjectPtr object(HandleObject(builtins::ResolveProcedureTarget(owner, index)));
    if (object.address() != 0 && object->sound_source != 0) {
      // The sound source is written as two integers at its start, x at +0 and y at +4.
      const vdk::GuestPtr<vdk::be_s32> pair(object->sound_source);
      pair[0] = x;
      pair[1] = y;
    }
  } else if (index == 810) {
    vdk::guest::StackLocal<vdk::be_s32[2]> pair;
    (*pair)[0] = x;
    (*pair)[1] = y;
    motion::animation::kApplyAnimationPair(pair.address());
  } else {
    kReportScriptError(kErrorIndexNotServedA, 0);
  }
  return args.next();
}
VDK_GUEST_FUNCTION(kObjectPairProcedures, ObjectPairProcedures);

uint32_t ObjectEntryFlagProcedures(uint32_t owner, uint32_t first, uint32_t) {
  vdk::guest::Enter(kObjectEntryFlagProcedures);
  ArgumentReader args(owner, first);
  const uint32_t index = args.own_index();
  if (index != 778 && index != 779) return NotServed(kErrorIndexNotServedA, first);
  const uint32_t target = builtins::ResolveProcedureTarget(owner, index);
  const vdk::GuestPtr<engine::objects::GameObject> object(HandleObject(target));
  int32_t n = 0;
  if (index == 778) {
    n = static_cast<int32_t>(args.RawWord());
  } else {
    n = DefaultEntry(AnimationOf(target));
    // Without a default entry nothing is cleared; 779 has read no argument of its own.
    if (n == kNoEntry) return args.next();
  }
  engine::objects::kClearPartByteB(object, static_cast<uint16_t>(n));
  return args.next();
}
VDK_GUEST_FUNCTION(kObjectEntryFlagProcedures, ObjectEntryFlagProcedures);

}  // namespace tavo::script::interpreter
