// Small text utilities and release routines.
#include "online/collections/text_utilities.h"

#include <charconv>
#include <string>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>

#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/sockets/sockets_records.h"
#include "online/foundation/text/memory.h"
#include "online/strings/text/framework_string.h"
#include "online/strings/timing/wait_timer.h"

namespace tavo::online::collections {
namespace {

// The longest dotted address and its terminator.
constexpr uint32_t kDottedTextRoom = 16;
// Where the four address bytes lie in a socket-address block.
constexpr uint32_t kAddressBytesOffset = 4;

// The C text in upper case (a..z only); empty for a null text.
std::string UpperText(uint32_t text) {
  // A null text has to be caught before its length is measured. It becomes the same empty string
  // as a text of length zero, so the caller needs one test for both.
  if (text == 0) return {};
  std::string s = vdk::guest::ReadString(text, vdk::crt::Strlen(text));
  // One byte always maps to one byte, so an index found in the upper-cased copy is also valid in
  // the original text.
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

}  // namespace

uint32_t FormatDottedAddress(uint32_t text, uint32_t address) {
  vdk::guest::Enter<"FormatDottedAddress">();
  // The zero fill supplies the terminator, because std::to_chars writes none.
  char dotted[kDottedTextRoom] = {};
  char* p = dotted;
  for (uint32_t i = 0; i < 4; ++i) {
    if (i != 0) *p++ = '.';
    const uint8_t byte = foundation::text::LoadByte(address + kAddressBytesOffset + i);
    p = std::to_chars(p, dotted + kDottedTextRoom - 1, unsigned{byte}).ptr;
  }
  vdk::guest::StackFrame frame(kDottedTextRoom);
  foundation::text::StoreBytes(frame.locals(), dotted, kDottedTextRoom);
  strings::DuplicateString(text, frame.locals());
  return text;
}

int32_t FindTextNoCase(uint32_t haystack, uint32_t needle) {
  vdk::guest::Enter<"FindTextNoCase">();
  const std::string hay = UpperText(haystack);
  const std::string sought = UpperText(needle);
  // An empty needle needs its own test, since std::string::find would report it at index 0.
  if (hay.empty() || sought.empty()) return -1;
  const size_t at = hay.find(sought);
  // An index that does not fit the signed result counts as not found. Example: "xxAb" and "aB"
  // become "XXAB" and "AB", which gives 2.
  return at == std::string::npos || at > 0x7FFFFFFF ? -1 : static_cast<int32_t>(at);
}

void ReleaseClockRecord() {
  vdk::guest::Enter<"ReleaseClockRecord">();
  strings::ReleaseStartTimeRecord();
}
VDK_GUEST_FUNCTION(kReleaseClockRecordEntry, ReleaseClockRecord);

uint32_t DeleteCategory2Record(uint32_t record, uint32_t flags) {
  vdk::guest::Enter<"DeleteCategory2Record">();
  // Only bit 0 is tested. After a release the returned address is just a number and must not be
  // dereferenced.
  if ((flags & 1) != 0)
    core_runtime::FrameworkRelease(record, core_runtime::AllocationCategory::kPoolChunk);
  return record;
}
VDK_GUEST_FUNCTION(kDeleteCategory2RecordEntry, DeleteCategory2Record);

}  // namespace tavo::online::collections
