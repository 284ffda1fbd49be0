// Network address records and their counted lists.
#include "online/foundation/sockets/net_address_record.h"

#include <algorithm>
#include <string>

#include <vdk/guest/guest.h>
#include <vdk/guest/strings.h>

#include "online/foundation/sockets/address.h"
#include "online/foundation/sockets/sockets_records.h"
#include "online/foundation/text/hex_base64.h"

namespace tavo::online::foundation {
namespace {

using vdk::guest::At;

// The texts of flag bits 0, 2 and 1, appended in that order.
constexpr const char* kFlagTextBit0 = "online ";
constexpr const char* kFlagTextBit2 = "local ";
constexpr const char* kFlagTextBit1 = "secure ";
// The flag text's working size.
constexpr size_t kFlagTextCapacity = 512;

// The accessors below go through this view, so a plain assignment converts between host numbers
// and the record's guest byte order. The address has to be that of a real record; it is not
// checked.
NetAddressRecord& Record(uint32_t record) {
  return At<NetAddressRecord>(record);
}

// Copies the text and its terminator into `size` bytes: a text that does not fit is cut to
// size - 1 characters, so the output always ends in a NUL (nothing is written when size is 0).
void CopyCut(uint32_t output, const std::string& text, uint32_t size) {
  if (size == 0) return;
  // The size is at least 1 here, so the subtraction cannot wrap. "online " with a size of 4
  // becomes "onl" and the terminator.
  const uint32_t length = static_cast<uint32_t>(std::min<size_t>(text.size(), size - 1));
  for (uint32_t i = 0; i < length; ++i) {
    *vdk::guest::HostOf(output + i) = static_cast<uint8_t>(text[i]);
  }
  *vdk::guest::HostOf(output + length) = 0;
}

}  // namespace

void NetAddressRecordSetA(uint32_t record, uint32_t ipv4) {
  Record(record).address_a = ipv4;
}
void NetAddressRecordSetB(uint32_t record, uint32_t ipv4) {
  Record(record).address_b = ipv4;
}
void NetAddressRecordSetC(uint32_t record, uint32_t ipv4) {
  Record(record).address_c = ipv4;
}
void NetAddressRecordSetFlags(uint32_t record, uint32_t flags) {
  Record(record).flags = flags;
}
// console_address is the guest address of the source bytes, which must be readable for the full
// length of the field. They are copied one by one and keep their order.
void NetAddressRecordSetConsoleAddress(uint32_t record, uint32_t console_address) {
  vdk::guest::Enter<"NetAddressRecordSetConsoleAddress">();
  for (uint32_t i = 0; i < sizeof(NetAddressRecord::console_address); ++i) {
    Record(record).console_address[i] = *vdk::guest::HostOf(console_address + i);
  }
}
uint32_t NetAddressRecordGetA(uint32_t record) {
  return Record(record).address_a;
}
uint32_t NetAddressRecordGetB(uint32_t record) {
  return Record(record).address_b;
}
uint32_t NetAddressRecordGetC(uint32_t record) {
  return Record(record).address_c;
}
uint32_t NetAddressRecordGetFlags(uint32_t record) {
  return Record(record).flags;
}
// The guest address of the text, not a copy; it may be 0, which NetAddressRecordFormatName treats
// as no name.
uint32_t NetAddressRecordGetName(uint32_t record) {
  return Record(record).name;
}
// Points into the record itself, so a write through it changes the record.
uint32_t NetAddressRecordConsoleAddress(uint32_t record) {
  return record + offsetof(NetAddressRecord, console_address);
}

// The limit of FormatIpv4 applies to this and the next two: a size below 17 gives 0 and leaves the
// output unwritten.
uint32_t NetAddressRecordFormatA(uint32_t record, uint32_t output, uint32_t size) {
  return FormatIpv4(Record(record).address_a, output, size);
}
uint32_t NetAddressRecordFormatB(uint32_t record, uint32_t output, uint32_t size) {
  return FormatIpv4(Record(record).address_b, output, size);
}
uint32_t NetAddressRecordFormatC(uint32_t record, uint32_t output, uint32_t size) {
  return FormatIpv4(Record(record).address_c, output, size);
}

uint32_t NetAddressRecordFormatName(uint32_t record, uint32_t output, uint32_t size) {
  vdk::guest::Enter<"NetAddressRecordFormatName">();
  const uint32_t name = Record(record).name;
  // The output is untouched in this case, so a caller must check the answer before reading it.
  if (name == 0) return 0;
  // No more than the output can take is read.
  CopyCut(output, vdk::guest::ReadString(name, size), size);
  // Also the answer when the name was cut, or when a size of 0 let nothing be written.
  return 1;
}

uint32_t NetAddressRecordFormatFlags(uint32_t record, uint32_t output, uint32_t size) {
  vdk::guest::Enter<"NetAddressRecordFormatFlags">();
  const uint32_t flags = Record(record).flags;
  std::string text;
  // Each text ends in a space, which stays at the end of the result: flags 5 gives "online local "
  // and flags 7 gives "online local secure ". With none of the three bits set the output is an
  // empty string.
  if ((flags & 1) != 0) text += kFlagTextBit0;
  if ((flags & 4) != 0) text += kFlagTextBit2;
  if ((flags & 2) != 0) text += kFlagTextBit1;
  // The three texts come to 20 characters together, so this limit takes effect only if they grow.
  if (text.size() >= kFlagTextCapacity) text.resize(kFlagTextCapacity - 1);
  CopyCut(output, text, size);
  return 1;
}

uint32_t NetAddressRecordFormatConsoleAddress(uint32_t record, uint32_t output, uint32_t size) {
  vdk::guest::Enter<"NetAddressRecordFormatConsoleAddress">();
  // Two hex digits for each byte and a terminator; a smaller buffer is refused before anything is
  // written.
  if (size < 2 * sizeof(NetAddressRecord::console_address) + 1) return 0;
  return BytesToHex(NetAddressRecordConsoleAddress(record),
                    sizeof(NetAddressRecord::console_address), output, size);
}

// Makes the list empty by overwriting its header. A record array it named before is not freed, so
// its owner must keep that address elsewhere.
void NetAddressRecordListInit(uint32_t list) {
  At<NetAddressRecordList>(list).count = 0;
  At<NetAddressRecordList>(list).records = 0;
}
uint32_t NetAddressRecordListCount(uint32_t list) {
  return At<NetAddressRecordList>(list).count;
}
// The index is not compared with the count: callers must keep it below NetAddressRecordListCount.
// After NetAddressRecordListInit the base is 0, so no index is valid.
uint32_t NetAddressRecordListAt(uint32_t list, uint32_t index) {
  // The records lie back to back, so index 2 is two record sizes past the base.
  return At<NetAddressRecordList>(list).records + index * sizeof(NetAddressRecord);
}

}  // namespace tavo::online::foundation
