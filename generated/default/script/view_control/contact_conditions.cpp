// Conditions on the contact record the collision step fills for a moving object: the kinds of
// contact it has, the material flags of the surfaces it touches and the object it stands on.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "resource/shared/shared_api.h"
#include "script/builtins/arguments/reader.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_tables.h"
#include "script/view_control/object_conditions_internal.h"
#include "script/view_control/view_control_api.h"

namespace tavo::script::view_control {
namespace {

using namespace object_conditions;
using interpreter::ScriptValue;
using vdk::guest::StackLocal;

// Contact flags (+4): the three kinds of contact and two further states.
inline constexpr uint32_t kContactKind0 = 1u << 0;
inline constexpr uint32_t kContactKind2 = 1u << 2;
inline constexpr uint32_t kContactKind4 = 1u << 4;
inline constexpr uint32_t kContactState6 = 1u << 6;
inline constexpr uint32_t kContactStandsOn = 1u << 16;

inline constexpr uint32_t kContactFlags = 4;
inline constexpr uint32_t kAnyContactElement = 40;
inline constexpr uint32_t kStandingRecord = 164;

// The longest chain of +28 links followed to an object's owner record.
inline constexpr uint32_t kMaxOwnerLinks = 256;
inline constexpr uint32_t kOwnerKindObject = 2;

uint32_t ContactRecordOf(uint32_t node) {
  return node == 0 ? 0 : interpreter::kGetMotionWord328(node);
}

// The first record with kind 2 along the +28 links from the record; 0 when the chain ends.
uint32_t FindOwningHandle(uint32_t record) {
  for (uint32_t i = 0; record != 0 && i < kMaxOwnerLinks; ++i) {
    if (Word(record) == kOwnerKindObject) return record;
    record = Word(record + 28);
  }
  return 0;
}

// The mask argument: the low 16 bits of word 0 of the evaluated value.
uint32_t EvaluateMask(uint32_t owner, uint32_t first, uint16_t& mask) {
  const StackLocal<ScriptValue> value;
  const uint32_t next = interpreter::kEvaluateScriptNode(owner, first, value.address());
  mask = static_cast<uint16_t>(uint32_t{value->word[0]});
  return next;
}

}  // namespace

uint32_t HasMaterialFlags(uint32_t element, uint16_t mask) {
  vdk::guest::Enter<"HasMaterialFlags">();
  if (resource::shared::kIsPointerSet(element) == 0) return 0;
  const uint32_t material =
      resource::shared::kGetMaterialOf(resource::shared::MaterialRefPtr{element});
  if (material == 0xFFFFFFFFu || material == 0) return 0;
  const uint16_t flags =
      resource::shared::kGetMaterialFlags(resource::shared::MaterialPtr{material});
  return (flags & mask) == mask ? 1 : 0;
}

uint32_t ContactHasMaterialFlags(uint32_t owner, uint16_t mask) {
  vdk::guest::Enter<"ContactHasMaterialFlags">();
  const uint32_t contact = ContactRecordOf(owner);
  return contact == 0 ? 0 : HasMaterialFlags(Word(contact + 80), mask);
}

// Own index 27: contact of kind 0; 28: kind 2; 29: no contact at all; 30: kind 4; 31: standing on
// an object; 32: state 6. False without a contact record.
uint32_t CondContactFlags(uint32_t owner, uint32_t first, uint32_t truth_word) {
  vdk::guest::Enter<"CondContactFlags">();
  const uint32_t k = OwnIndex(first);
  const uint32_t contact = ContactRecordOf(ConditionTarget(owner, k));
  uint32_t truth = 0;
  if (contact != 0) {
    const uint32_t f = Word(contact + kContactFlags);
    switch (k) {
      case 27:
        truth = (f & kContactKind0) != 0;
        break;
      case 28:
        truth = (f & kContactKind2) != 0;
        break;
      case 29:
        truth = f == 0;
        break;
      case 30:
        truth = (f & kContactKind4) != 0;
        break;
      case 31:
        truth = (f & kContactStandsOn) != 0;
        break;
      case 32:
        truth = (f & kContactState6) != 0;
        break;
      default:
        break;
    }
  }
  StoreTruth(truth_word, truth);
  return first;
}
VDK_GUEST_SLOT(interpreter::kConditionTable, 27, CondContactFlags);
VDK_GUEST_SLOT(interpreter::kConditionTable, 28, CondContactFlags);
VDK_GUEST_SLOT(interpreter::kConditionTable, 29, CondContactFlags);
VDK_GUEST_SLOT(interpreter::kConditionTable, 30, CondContactFlags);
VDK_GUEST_SLOT(interpreter::kConditionTable, 31, CondContactFlags);
VDK_GUEST_SLOT(interpreter::kConditionTable, 32, CondContactFlags);

// Own index 34, 35, 37: the material of the surface of contact kind 0, 2, 4 (elements +76, +116,
// +236) has the mask's flags; 36: the first touched surface of those kinds lacks them (true with
// none touched).
uint32_t CondContactMaterialA(uint32_t owner, uint32_t first, uint32_t truth_word) {
  vdk::guest::Enter<"CondContactMaterialA">();
  const uint32_t k = OwnIndex(first);
  const uint32_t contact = ContactRecordOf(ConditionTarget(owner, k));
  if (contact == 0) {
    StoreTruth(truth_word, 0);
    return first;
  }
  uint16_t mask = 0;
  const uint32_t next = EvaluateMask(owner, first, mask);
  const uint32_t f = Word(contact + kContactFlags);
  uint32_t truth = 0;
  switch (k) {
    case 34:
      truth = (f & kContactKind0) != 0 && HasMaterialFlags(Word(contact + 76), mask);
      break;
    case 35:
      truth = (f & kContactKind2) != 0 && HasMaterialFlags(Word(contact + 116), mask);
      break;
    case 36:
      if ((f & kContactKind0) != 0) {
        truth = !HasMaterialFlags(Word(contact + 76), mask);
      } else if ((f & kContactKind2) != 0) {
        truth = !HasMaterialFlags(Word(contact + 116), mask);
      } else if ((f & kContactKind4) != 0) {
        truth = !HasMaterialFlags(Word(contact + 236), mask);
      } else {
        truth = 1;
      }
      break;
    case 37:
      truth = (f & kContactKind4) != 0 && HasMaterialFlags(Word(contact + 236), mask);
      break;
    default:
      break;
  }
  StoreTruth(truth_word, truth);
  return next;
}
VDK_GUEST_SLOT(interpreter::kConditionTable, 34, CondContactMaterialA);
VDK_GUEST_SLOT(interpreter::kConditionTable, 35, CondContactMaterialA);
VDK_GUEST_SLOT(interpreter::kConditionTable, 36, CondContactMaterialA);
VDK_GUEST_SLOT(interpreter::kConditionTable, 37, CondContactMaterialA);

// Own index 73: any contact and the element +40 has the flags; 74, 75, 76: contact of kind 2, 0,
// 4 and its second element (+120, +80, +240) has them.
uint32_t CondContactMaterialB(uint32_t owner, uint32_t first, uint32_t truth_word) {
  vdk::guest::Enter<"CondContactMaterialB">();
  const uint32_t k = OwnIndex(first);
  const uint32_t contact = ContactRecordOf(ConditionTarget(owner, k));
  if (contact == 0) {
    StoreTruth(truth_word, 0);
    return first;
  }
  uint16_t mask = 0;
  const uint32_t next = EvaluateMask(owner, first, mask);
  const uint32_t f = Word(contact + kContactFlags);
  uint32_t truth = 0;
  switch (k) {
    case 73:
      truth = f != 0 && HasMaterialFlags(Word(contact + kAnyContactElement), mask);
      break;
    case 74:
      truth = (f & kContactKind2) != 0 && HasMaterialFlags(Word(contact + 120), mask);
      break;
    case 75:
      truth = (f & kContactKind0) != 0 && HasMaterialFlags(Word(contact + 80), mask);
      break;
    case 76:
      truth = (f & kContactKind4) != 0 && HasMaterialFlags(Word(contact + 240), mask);
      break;
    default:
      break;
  }
  StoreTruth(truth_word, truth);
  return next;
}
VDK_GUEST_SLOT(interpreter::kConditionTable, 73, CondContactMaterialB);
VDK_GUEST_SLOT(interpreter::kConditionTable, 74, CondContactMaterialB);
VDK_GUEST_SLOT(interpreter::kConditionTable, 75, CondContactMaterialB);
VDK_GUEST_SLOT(interpreter::kConditionTable, 76, CondContactMaterialB);

// The target stands on the object whose owner record the argument names.
uint32_t CondStandsOnObject(uint32_t owner, uint32_t first, uint32_t truth_word) {
  vdk::guest::Enter<"CondStandsOnObject">();
  const uint32_t k = OwnIndex(first);
  const uint32_t target = ConditionTarget(owner, k);
  const StackLocal<ScriptValue> value;
  const uint32_t next = interpreter::kEvaluateScriptNode(owner, first, value.address());
  // The reference comes from the script: only a live object's handle is followed.
  const uint32_t r = builtins::CheckedNode(value->word[0]);
  const uint32_t h = WordOf(WordOf(r, 4), 12);
  const uint32_t contact = ContactRecordOf(target);
  uint32_t truth = 0;
  if (contact != 0 && (Word(contact + kContactFlags) & kContactStandsOn) != 0) {
    const uint32_t standing = Word(contact + kStandingRecord);
    // An argument that names no object is stood on by nothing.
    truth = h != 0 && standing != 0 && FindOwningHandle(standing) == h;
  }
  StoreTruth(truth_word, truth);
  return next;
}

}  // namespace tavo::script::view_control
