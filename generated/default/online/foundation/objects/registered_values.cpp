// Registered values and guarded setters.
#include "online/foundation/objects/registered_values.h"

#include <vdk/guest/guest.h>

#include "online/foundation/objects/objects_records.h"

namespace tavo::online::foundation {
namespace {

using vdk::guest::At;

// The object's n-th word (1 = the first).
vdk::be_u32& Word(uint32_t object, uint32_t n) {
  // n starts at 1, so word 3 lies at object + 8. The caller must not pass 0, which would address
  // the word before the object; both option setters return false before they get here with 0.
  return At<vdk::be_u32>(object + 4 * (n - 1));
}

}  // namespace

void RegisteredValueInit(uint32_t entry, uint32_t word1, uint32_t word2, uint32_t name,
                         uint32_t value) {
  vdk::guest::Enter<"RegisteredValueInit">();
  RegisteredValue& record = At<RegisteredValue>(entry);
  record.word1 = word1;
  record.word2 = word2;
  record.name = name;
  record.stored_value = value;
  // A new entry starts open, so SetRegisteredValue accepts changes from here on.
  record.frozen = 0;
}

bool SetRegisteredValue(uint32_t entry, uint32_t value) {
  vdk::guest::Enter<"SetRegisteredValue">();
  RegisteredValue& record = At<RegisteredValue>(entry);
  if (record.frozen != 0) return false;
  record.stored_value = value;
  return true;
}

bool RegisteredValueIsOpen(uint32_t entry) {
  return At<RegisteredValue>(entry).frozen == 0;
}

bool TrySetWord(uint32_t word, uint32_t value) {
  vdk::guest::Enter<"TrySetWord">();
  vdk::be_u32& field = At<vdk::be_u32>(word);
  // The word itself is the only occupancy mark. Storing a value of 0 answers true yet leaves the
  // word empty, so a later call can still fill it.
  if (field != 0) return false;
  field = value;
  return true;
}

bool TryClearWord(uint32_t word) {
  vdk::guest::Enter<"TryClearWord">();
  vdk::be_u32& field = At<vdk::be_u32>(word);
  if (field == 0) return false;
  field = 0;
  return true;
}

bool StoreWordTrue(uint32_t word, uint32_t value) {
  At<vdk::be_u32>(word) = value;
  return true;
}

uint32_t OptionArgumentValue(uint32_t argument_slot) {
  // Adding 7 and masking the low three bits rounds up: 0x1001 to 0x1008 all give 0x1008, and the
  // word is then read at 0x100C, the low half of a big-endian 64-bit value.
  const uint32_t slot = (argument_slot + 7) & ~7u;
  return At<vdk::be_u32>(slot + 4);
}

bool SetOptionByKindA(uint32_t object, uint32_t kind, uint32_t argument_slot) {
  vdk::guest::Enter<"SetOptionByKindA">();
  // Real word numbers start at 1, so 0 can mean that no field matches. Kind 1 keeps it 0 and
  // returns before the argument slot is read.
  uint32_t word = 0;
  if (kind == 0) word = 3;
  if (kind == 2) word = 2;
  if (word == 0) return false;
  Word(object, word) = OptionArgumentValue(argument_slot);
  return true;
}

bool SetOptionByKindB(uint32_t object, uint32_t kind, uint32_t argument_slot) {
  vdk::guest::Enter<"SetOptionByKindB">();
  // Kind 0 is refused here, although SetOptionByKindA maps it to the third word; the two
  // numberings are not interchangeable.
  uint32_t word = 0;
  if (kind == 1) word = 3;
  if (kind == 2) word = 2;
  if (kind == 3) word = 4;
  if (word == 0) return false;
  Word(object, word) = OptionArgumentValue(argument_slot);
  return true;
}

void SetIntervalAtLeast5000(uint32_t interval_word, int32_t interval) {
  vdk::guest::Enter<"SetIntervalAtLeast5000">();
  // The comparison is signed, so a negative interval also becomes 5000; 4999 is raised and 5000 is
  // kept.
  At<vdk::be_s32>(interval_word) = interval >= 5000 ? interval : 5000;
}

}  // namespace tavo::online::foundation
