// The sound and volume built-ins: stopping, pausing and resuming sound categories, category
// parameters and volume settings, sound banks, the tracked and pending sounds, an object's link
// node and component switch, and two procedures whose sound calls are empty.
#include <cstdint>

#include <image_constants.h>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "engine/game/game_api.h"
#include "engine/objects/objects_api.h"
#include "engine/objects/objects_records.h"
#include "frontend/ui/ui_api.h"
#include "motion/animation/animation_api.h"
#include "script/builtins/arguments/reader.h"
#include "script/builtins/arguments/target.h"
#include "script/interpreter/interpreter_error_codes.h"
#include "script/interpreter/interpreter_internal.h"
#include "script/interpreter/interpreter_sound.h"
#include "script/interpreter/interpreter_tables.h"
#include "sound/api/sound_api.h"

namespace tavo::script::interpreter {

namespace {

using builtins::ArgumentReader;
using vdk::guest::Entry;
using ObjectPtr = vdk::GuestPtr<engine::objects::GameObject>;

// Serves sound calls from scripts, where one function covers several procedure indexes and picks
// its case from the index of the call itself. Arguments are read through an ArgumentReader in
// script order, and the returned node is where the script goes on, so a case reads its arguments
// even when it finds nothing to act on. Category indexes become category ids through small word
// tables, with kNoSound for an index outside them. The volume and control procedures report an
// index they have no case for.
inline constexpr Entry<0x822639A0, ProcedureFn> kStopSoundCategory;
inline constexpr Entry<0x82263A48, ProcedureFn> kPauseSoundCategory;
inline constexpr Entry<0x82263AF8, ProcedureFn> kResumeSoundCategory;
inline constexpr Entry<0x82263E18, ProcedureFn> kSetSoundCategoryParameter;
inline constexpr Entry<0x82263F20, ProcedureFn> kSetVolumeSetting;
inline constexpr Entry<0x82263BA8, ProcedureFn> kSoundControl;
inline constexpr Entry<0x822638E0, ProcedureFn> kObjectSoundNoOpCall;
inline constexpr Entry<0x82263FC8, ProcedureFn> kScaledSoundNoOpCall;

// The category of the stop, pause and resume families by the index's offset in its family of
// six: words 0, 1, 3, 4 and 2, then every instance; -1 outside the family.
uint32_t FamilyCategory(uint32_t index, uint32_t family) {
  // The words are not in numeric order: in the family at 772, index 774 has offset 2 and gives
  // word 3, while index 776 has offset 4 and gives word 2.
  static constexpr uint32_t kWords[] = {0, 1, 3, 4, 2};
  // Unsigned, so an index below the family wraps to a huge offset and ends at kNoSound like one
  // above it.
  const uint32_t offset = index - family;
  if (offset < 5) return SoundCategory(kWords[offset]);
  if (offset == 5) return kAllSoundInstances;
  return kNoSound;
}

// A fault before any argument was evaluated: reported, the call's arguments passed over.
uint32_t NotServed(ScriptError code, uint32_t first) {
  kReportScriptError(code, 0);
  return SkipCallArguments(first);
}

}  // namespace

uint32_t StopSoundCategory(uint32_t, uint32_t first, uint32_t) {
  vdk::guest::Enter(kStopSoundCategory);
  // Covers indexes 772 to 777. No argument is evaluated, so the node comes back unchanged; for 777
  // the all-instances id goes straight to the stop call, unlike in pause and resume.
  sound::api::kStopSoundInstance(FamilyCategory(builtins::OwnIndex(first), 772));
  return first;
}
VDK_GUEST_FUNCTION(kStopSoundCategory, StopSoundCategory);

uint32_t PauseSoundCategory(uint32_t owner, uint32_t first, uint32_t) {
  vdk::guest::Enter(kPauseSoundCategory);
  ArgumentReader args(owner, first);
  // The value is dropped; the argument is evaluated so that next() lies past it.
  args.Any();
  const uint32_t id = FamilyCategory(args.own_index(), 794);
  // Index 799 means all instances and takes the push call, whose counterpart is the pop at index
  // 805; 794 to 798 pause a single category.
  if (id == kAllSoundInstances) {
    sound::api::kPushSoundPause();
  } else {
    sound::api::kPauseSoundInstance(id);
  }
  return args.next();
}
VDK_GUEST_FUNCTION(kPauseSoundCategory, PauseSoundCategory);

uint32_t ResumeSoundCategory(uint32_t owner, uint32_t first, uint32_t) {
  vdk::guest::Enter(kResumeSoundCategory);
  ArgumentReader args(owner, first);
  args.Any();
  const uint32_t id = FamilyCategory(args.own_index(), 800);
  // Index 805 takes the pop call. Indexes 800 to 804 resume the category with the same offset in
  // the pause family: 802 matches 796, both word 3.
  if (id == kAllSoundInstances) {
    sound::api::kPopSoundPause();
  } else {
    sound::api::kResumeSoundInstance(id);
  }
  return args.next();
}
VDK_GUEST_FUNCTION(kResumeSoundCategory, ResumeSoundCategory);

uint32_t SetSoundCategoryParameter(uint32_t owner, uint32_t first, uint32_t) {
  vdk::guest::Enter(kSetSoundCategoryParameter);
  ArgumentReader args(owner, first);
  const uint32_t index = args.own_index();
  builtins::ResolveProcedureTarget(owner, index);  // consumed, not used
  const uint32_t value = args.RawWord();
  // The first two words are swapped: index 789 gives 6, 790 gives 5, and 791 to 793 give 7 to 9.
  // An index below 789 wraps to a large offset and gets kNoSound.
  static constexpr uint32_t kWords[] = {6, 5, 7, 8, 9};
  const uint32_t offset = index - 789;
  sound::api::kSetSoundParameterByName(offset < 5 ? SoundCategory(kWords[offset]) : kNoSound,
                                       value);
  return args.next();
}
VDK_GUEST_FUNCTION(kSetSoundCategoryParameter, SetSoundCategoryParameter);

uint32_t SetVolumeSetting(uint32_t owner, uint32_t first, uint32_t) {
  vdk::guest::Enter(kSetVolumeSetting);
  ArgumentReader args(owner, first);
  // Read before the switch, so an index without a case still steps over its argument.
  const int32_t volume = static_cast<int32_t>(args.RawWord());
  switch (args.own_index()) {
    case 784:
      engine::game::kSetMovieAndSoundVolume(volume);
      break;
    case 785:
      engine::game::kSetVolumeSettingA(volume);
      break;
    case 786:
      engine::game::kSetVolumeSettingB(volume);
      break;
    case 787:
      engine::game::kSetVolumeSettingC(volume);
      break;
    case 788:
      engine::game::kSetVolumeSettingD(volume);
      break;
    default:
      kReportScriptError(kErrorIndexNotServedA, 0);
      break;
  }
  return args.next();
}
VDK_GUEST_FUNCTION(kSetVolumeSetting, SetVolumeSetting);

uint32_t SoundControl(uint32_t owner, uint32_t first, uint32_t) {
  vdk::guest::Enter(kSoundControl);
  ArgumentReader args(owner, first);
  const uint32_t index = args.own_index();
  // Resolved for every index, before the arguments, though only 751 and 752 use the object.
  const uint32_t target = builtins::ResolveProcedureTarget(owner, index);
  const ObjectPtr object(HandleObject(target));
  switch (index) {
    case 751: {
      // Evaluated before the object is tested: a missing object or sound source skips the link,
      // not the argument.
      const uint32_t node = ResolveObjectHandle(args.Object());
      if (object.address() != 0 && object->sound_source != 0) {
        motion::animation::kSetLinkNode(object->sound_source, node);
      }
      break;
    }
    case 752: {
      const uint8_t on = args.RawByte();
      if (object.address() != 0 && object->sound_emitter != 0) {
        engine::objects::kSetSoundEmitterEnabled(
            object, vdk::GuestPtr<engine::objects::SoundEmitterComponent>(object->sound_emitter),
            on);
      }
      break;
    }
    case 753:
      sound::api::kStopTrackedSound();
      break;
    case 754: {
      vdk::guest::StackLocal<vdk::be_u32> event;
      if (sound::api::kTakePendingSoundEvent(event.address()) == 1) {
        sound::api::kPlaySoundEvent(-1, -1, SoundCategory(3), *event, 0, 0);
      }
      break;
    }
    case 780: {
      // Read in a statement of its own, since C++ leaves the evaluation order of call arguments
      // open and two reads in one call could swap.
      const uint32_t a = args.RawWord();
      sound::api::kSetSoundLimitGroup(a, args.RawWord());
      break;
    }
    case 781:
      sound::api::kRemoveSoundLimitGroup(args.RawWord());
      break;
    case 782:
      sound::api::kLoadSoundBankList(frontend::ui::kGetLocalizedText(args.RawWord()));
      break;
    case 783:
      sound::api::kUnloadSoundBank(frontend::ui::kGetLocalizedText(args.RawWord()));
      break;
    default:
      // No argument has been read on this path, so the skip starts at first instead of using
      // args.next().
      return NotServed(kErrorIndexNotServedB, first);
  }
  return args.next();
}
VDK_GUEST_FUNCTION(kSoundControl, SoundControl);

uint32_t ObjectSoundNoOpCall(uint32_t owner, uint32_t first, uint32_t) {
  vdk::guest::Enter(kObjectSoundNoOpCall);
  ArgumentReader args(owner, first);
  const uint32_t index = args.own_index();
  const uint32_t target = builtins::ResolveProcedureTarget(owner, index);
  const uint32_t a = args.RawWord();
  const uint32_t b = args.RawWord();
  uint32_t category = kNoSound;
  if (index == 769) category = SoundCategory(4);
  if (index == 770) category = SoundCategory(1);
  if (index == 771) category = SoundCategory(3);
  // Only index 770 passes its target; 769 and 771 pass kNoSound there and differ in category
  // alone.
  sound::api::kSoundEngineNoOpC(index == 770 ? target : kNoSound, a, category, b);
  return args.next();
}
VDK_GUEST_FUNCTION(kObjectSoundNoOpCall, ObjectSoundNoOpCall);

uint32_t ScaledSoundNoOpCall(uint32_t owner, uint32_t first, uint32_t) {
  vdk::guest::Enter(kScaledSoundNoOpCall);
  ArgumentReader args(owner, first);
  const float scaled = args.RawFloat() * *image::kEmitterQueryScale;
  // The fraction is cut off, not rounded: a product of 2.9 gives 2 and -2.9 gives -2.
  sound::api::kSoundEngineNoOpA(vdk::ppc::ConvertToInt32TowardZero(scaled));
  return args.next();
}
VDK_GUEST_FUNCTION(kScaledSoundNoOpCall, ScaledSoundNoOpCall);

}  // namespace tavo::script::interpreter
