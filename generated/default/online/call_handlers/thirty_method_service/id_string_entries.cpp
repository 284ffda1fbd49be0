// The thirty-method service's id-string entry.
#include "online/call_handlers/thirty_method_service/id_string_entries.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>

#include "online/call_handlers/thirty_method_service/call_handlers_value_methods.h"
#include "online/call_handlers/thirty_method_service/call_handlers_value_records.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/text/c_string.h"
#include "online/protocol_types/fields/field_codecs.h"
#include "online/protocol_types/fields/string_fields.h"
#include "online/serialisation/streams/message_stream.h"
#include "online/strings/text/framework_string.h"

namespace tavo::online::call_handlers {
namespace {

using vdk::guest::At;

// Keeps a twelve-byte guest record of a class table, a number and an owned text, and moves it to
// and from a message stream. Construction and copying fill raw memory, while assignment works on
// an entry whose text already exists. Destruction gives up the text alone, and the single virtual
// slot adds the optional free. Writer and reader both take the number before the text, so the two
// must change together.
constexpr std::array<uint32_t, 1> kEntrySlots = {kDeleteIdStringEntryEntry.kAddress};
constinit const foundation::FrameworkClass kEntryClass{"IdStringEntry", kEntrySlots};

constexpr uint32_t kNumber = offsetof(IdStringEntry, number);
constexpr uint32_t kText = offsetof(IdStringEntry, text);

}  // namespace

uint32_t IdStringEntryTable() {
  return kEntryClass.Table();
}

uint32_t ConstructIdStringEntry(uint32_t entry) {
  vdk::guest::Enter<"ConstructIdStringEntry">();
  At<IdStringEntry>(entry).table = IdStringEntryTable();
  At<IdStringEntry>(entry).number = 0;
  strings::StringInitEmpty(entry + kText);
  return entry;
}

uint32_t CopyIdStringEntry(uint32_t entry, uint32_t other) {
  vdk::guest::Enter<"CopyIdStringEntry">();
  At<IdStringEntry>(entry).table = IdStringEntryTable();
  At<IdStringEntry>(entry).number = static_cast<uint32_t>(At<IdStringEntry>(other).number);
  // StringCopy builds a text in raw memory. StringAssign, used by AssignIdStringEntry, expects a
  // live one, so the two are not interchangeable.
  strings::StringCopy(entry + kText, other + kText);
  return entry;
}

void CopyIdStringEntryInto(uint32_t storage, uint32_t other) {
  vdk::guest::Enter<"CopyIdStringEntryInto">();
  // A caller whose allocation gave 0 may pass it on, but gets no sign that no entry was built.
  if (storage != 0) CopyIdStringEntry(storage, other);
}

uint32_t AssignIdStringEntry(uint32_t entry, uint32_t other) {
  vdk::guest::Enter<"AssignIdStringEntry">();
  At<IdStringEntry>(entry).number = static_cast<uint32_t>(At<IdStringEntry>(other).number);
  strings::StringAssign(entry + kText, other + kText);
  return entry;
}

bool IdStringEntriesEqual(uint32_t entry, uint32_t other) {
  vdk::guest::Enter<"IdStringEntriesEqual">();
  // The texts are compared by characters, since equal texts may sit at different addresses;
  // differing numbers skip that comparison.
  return At<IdStringEntry>(entry).number == At<IdStringEntry>(other).number &&
         foundation::StringEquals(At<IdStringEntry>(entry).text.chars,
                                  At<IdStringEntry>(other).text.chars);
}

void DestroyIdStringEntry(uint32_t entry) {
  vdk::guest::Enter<"DestroyIdStringEntry">();
  strings::StringDestroy(entry + kText);
}

uint32_t DeleteIdStringEntry(uint32_t entry, uint32_t flags) {
  vdk::guest::Enter(kDeleteIdStringEntryEntry);
  DestroyIdStringEntry(entry);
  if ((flags & 1) != 0) core_runtime::FrameworkDelete(entry);
  return entry;
}
// Ties this function to the address held in kEntrySlots, so a guest delete through slot 0 lands
// here.
VDK_GUEST_FUNCTION(kDeleteIdStringEntryEntry, DeleteIdStringEntry);

bool WriteIdStringEntry(uint32_t stream, uint32_t entry) {
  vdk::guest::Enter<"WriteIdStringEntry">();
  // The result is kept rather than tested at once, so the text is still written after a failed
  // number; the answer is true only when both succeeded.
  const bool number = serialisation::StreamWrite(stream, entry + kNumber, 4, 1);
  return protocol_types::WriteStringField(stream, entry + kText) && number;
}

bool ReadIdStringEntry(uint32_t stream, uint32_t entry) {
  vdk::guest::Enter<"ReadIdStringEntry">();
  // The number is stored only when its four bytes are there (a cut one keeps its value).
  if (!protocol_types::ReadU32Array(stream, entry + kNumber, 1)) return false;
  // The number has already been replaced here. On false the entry may therefore pair a new number
  // with a text that was not read, and should not be used as a whole entry.
  return protocol_types::ReadStringField(stream, entry + kText);
}

}  // namespace tavo::online::call_handlers
