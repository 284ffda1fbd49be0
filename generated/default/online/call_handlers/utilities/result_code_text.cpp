// Result code names and the line built from them.
#include "online/call_handlers/utilities/result_code_text.h"

#include <array>
#include <span>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>

#include "online/foundation/framework/constant.h"
#include "online/foundation/text/builder.h"
#include "online/foundation/text/text_records.h"
#include "online/strings/text/framework_string.h"
#include "online/strings/text/strings_text_records.h"

namespace tavo::online::call_handlers {
namespace {

using foundation::FrameworkConstantText;

// Every text once; entries that show the same text share its index.
enum Text : uint8_t {
  // The enumerators are indexes into kTexts, so both lists must keep the same order: kSuccess is 0
  // and selects "Success", kNotImplemented is 1 and selects "Not implemented". A text inserted in
  // one list needs its counterpart at the same position in the other.
  kSuccess,  // code 1 of most facilities
  kNotImplemented,
  kInvalidArgument,
  kNullDestination,
  kProtocolError,
  kNotFound,
  kAlreadyExists,
  kOutOfMemory,
  kLimitReached,
  kConnectionLost, kDeadlinePassed, kOperationAborted,
  kUnknownProtocol, kCallFailed, kCallRejected, kCallCancelled, kCallTimedOut, kBadRequest,
  kBadReply, kServiceBusy, kServiceUnavailable, kCallNotFound,
  kTransportError, kAddressInvalid, kAddressInUse, kHostUnreachable, kConnectionRefused,
  kConnectionReset, kSendFailed, kReceiveFailed, kBufferFull,
  kAccessDenied, kInvalidCredentials, kTicketExpired,
  kSessionClosed, kSessionFull, kSessionNotJoined, kHostMigrated, kPeerLeft, kPeerUnreachable,
  kSessionLocked,
  kLockNotHeld,
  kQueueEmpty, kQueueFull, kEntryNotFound, kInvalidState, kRequestPending, kRequestDropped,
  kRequestExpired,
  kStorageError, kStorageFull, kReadFailed, kWriteFailed,
  kNameInUse, kNameInvalid, kAccountDisabled, kAccountLocked,
  kRelayError, kRelayClosed, kRelayFull, kRouteMissing, kRouteExpired, kPacketDropped,
  kPacketTooLarge, kChannelClosed, kChannelBusy, kChannelInvalid, kRelayTimedOut,
  kHostError,
  kStreamClosed, kStreamEnded, kStreamCorrupt, kStreamTooLong, kStreamNotReady,
  kServiceError, kServiceClosed, kServiceStopped, kServiceRefused, kServiceOverloaded,
  kServiceUnknown,
  // From here on the texts name facilities instead of codes. They are used as the `name` of the
  // rows in kFacilities.
  kFacilityCore, kFacilityRemoteCall, kFacilityTransport, kFacilityProtocol,
  kFacilityAuthentication, kFacilitySession, kFacilityLocking, kFacilityQueue,
  kFacilityStorage, kFacilityAccount, kFacilityRelay, kFacilityHost, kFacilityStream,
  kFacilityService,
  // Serves both as the size of kTexts and as the "no text" marker of the lookups, so it must stay
  // last and must never be used as an index. The uint8_t base also has to hold it.
  kTextCount
};

// Indexed by Text. More entries than kTextCount would not compile, but two swapped entries would,
// and would silently give codes the wrong names. constinit makes the table ready before dynamic
// initialisers run.
constinit const FrameworkConstantText kTexts[kTextCount] = {
    FrameworkConstantText{"Success"},
    FrameworkConstantText{"Not implemented"},
    FrameworkConstantText{"Invalid argument"},
    FrameworkConstantText{"Null destination"},
    FrameworkConstantText{"Protocol error"},
    FrameworkConstantText{"Not found"},
    FrameworkConstantText{"Already exists"},
    FrameworkConstantText{"Out of memory"},
    FrameworkConstantText{"Limit reached"},
    FrameworkConstantText{"Connection lost"},
    FrameworkConstantText{"Deadline passed"},
    FrameworkConstantText{"Operation aborted"},
    FrameworkConstantText{"Unknown protocol"},
    FrameworkConstantText{"Call failed"},
    FrameworkConstantText{"Call rejected"},
    FrameworkConstantText{"Call cancelled"},
    FrameworkConstantText{"Call timed out"},
    FrameworkConstantText{"Bad request"},
    FrameworkConstantText{"Bad reply"},
    FrameworkConstantText{"Service busy"},
    FrameworkConstantText{"Service unavailable"},
    FrameworkConstantText{"Call not found"},
    FrameworkConstantText{"Transport error"},
    FrameworkConstantText{"Address invalid"},
    FrameworkConstantText{"Address in use"},
    FrameworkConstantText{"Host unreachable"},
    FrameworkConstantText{"Connection refused"},
    FrameworkConstantText{"Connection reset"},
    FrameworkConstantText{"Send failed"},
    FrameworkConstantText{"Receive failed"},
    FrameworkConstantText{"Buffer full"},
    FrameworkConstantText{"Access denied"},
    FrameworkConstantText{"Invalid credentials"},
    FrameworkConstantText{"Ticket expired"},
    FrameworkConstantText{"Session closed"},
    FrameworkConstantText{"Session full"},
    FrameworkConstantText{"Session not joined"},
    FrameworkConstantText{"Host migrated"},
    FrameworkConstantText{"Peer left"},
    FrameworkConstantText{"Peer unreachable"},
    FrameworkConstantText{"Session locked"},
    FrameworkConstantText{"Lock not held"},
    FrameworkConstantText{"Queue empty"},
    FrameworkConstantText{"Queue full"},
    FrameworkConstantText{"Entry not found"},
    FrameworkConstantText{"Invalid state"},
    FrameworkConstantText{"Request pending"},
    FrameworkConstantText{"Request dropped"},
    FrameworkConstantText{"Request expired"},
    FrameworkConstantText{"Storage error"},
    FrameworkConstantText{"Storage full"},
    FrameworkConstantText{"Read failed"},
    FrameworkConstantText{"Write failed"},
    FrameworkConstantText{"Name in use"},
    FrameworkConstantText{"Name invalid"},
    FrameworkConstantText{"Account disabled"},
    FrameworkConstantText{"Account locked"},
    FrameworkConstantText{"Relay error"},
    FrameworkConstantText{"Relay closed"},
    FrameworkConstantText{"Relay full"},
    FrameworkConstantText{"Route missing"},
    FrameworkConstantText{"Route expired"},
    FrameworkConstantText{"Packet dropped"},
    FrameworkConstantText{"Packet too large"},
    FrameworkConstantText{"Channel closed"},
    FrameworkConstantText{"Channel busy"},
    FrameworkConstantText{"Channel invalid"},
    FrameworkConstantText{"Relay timed out"},
    FrameworkConstantText{"Host error"},
    FrameworkConstantText{"Stream closed"},
    FrameworkConstantText{"Stream ended"},
    FrameworkConstantText{"Stream corrupt"},
    FrameworkConstantText{"Stream too long"},
    FrameworkConstantText{"Stream not ready"},
    FrameworkConstantText{"Service error"},
    FrameworkConstantText{"Service closed"},
    FrameworkConstantText{"Service stopped"},
    FrameworkConstantText{"Service refused"},
    FrameworkConstantText{"Service overloaded"},
    FrameworkConstantText{"Service unknown"},
    FrameworkConstantText{"Core"},
    FrameworkConstantText{"Remote call"},
    FrameworkConstantText{"Transport"},
    FrameworkConstantText{"Protocol"},
    FrameworkConstantText{"Authentication"},
    FrameworkConstantText{"Session"},
    FrameworkConstantText{"Locking"},
    FrameworkConstantText{"Queue"},
    FrameworkConstantText{"Storage"},
    FrameworkConstantText{"Account"},
    FrameworkConstantText{"Relay"},
    FrameworkConstantText{"Host"},
    FrameworkConstantText{"Stream"},
    FrameworkConstantText{"Service"},
};

// One named code of a facility: `number` is compared with the low 16 bits of the result code, and
// `text` picks the wording, which other facilities may share.
struct CodeName {
  uint16_t number;
  Text text;
};

// Numbers may have gaps, here 2, 3 and 7 to 9; a code with such a number is printed without names.
// 0x00010005 is facility 1, number 5, and reads "Core: Not implemented".
constexpr CodeName kCore[] = {{1, kSuccess},         {4, kConnectionLost},
                              {5, kNotImplemented},  {6, kInvalidArgument},
                              {10, kNullDestination}, {11, kDeadlinePassed},
                              {12, kOperationAborted}};
// Number 1 is an error in this facility, not success: 0x00030001 reads "Remote call: Protocol
// error". The jump from 2 to 100 is one reason why rows are searched by number and not indexed.
constexpr CodeName kRemoteCall[] = {
    {1, kProtocolError},  {2, kUnknownProtocol}, {100, kCallFailed},   {101, kCallRejected},
    {102, kCallCancelled}, {103, kCallTimedOut}, {104, kBadRequest},   {105, kBadReply},
    {106, kServiceBusy},  {107, kServiceUnavailable}, {111, kCallNotFound}};
// This facility has no success entry either; its number 1 reads "Not implemented".
constexpr CodeName kTransport[] = {
    {1, kNotImplemented},   {2, kTransportError},    {3, kAddressInvalid}, {4, kAddressInUse},
    {5, kHostUnreachable},  {6, kConnectionRefused}, {7, kConnectionReset}, {8, kSendFailed},
    {9, kReceiveFailed},    {10, kBufferFull}};
// Only number 2 is named, with the same text that kRemoteCall gives its number 1.
constexpr CodeName kProtocol[] = {{2, kProtocolError}};
// Number 5 has no name. The texts for 3, 6 and 8 are shared with other facilities, so the wording
// alone does not tell which facility a code came from.
constexpr CodeName kAuthentication[] = {{1, kSuccess},         {2, kAccessDenied},
                                        {3, kNotFound},        {4, kInvalidCredentials},
                                        {6, kInvalidArgument}, {7, kTicketExpired},
                                        {8, kAlreadyExists}};
// The last two numbers lie far from the rest: 1001 is 0x3E9, so 0x000B03E9 (facility 11) reads
// "Session: Session locked".
constexpr CodeName kSession[] = {{1, kSuccess},          {2, kSessionClosed},
                                 {3, kSessionFull},      {4, kSessionNotJoined},
                                 {5, kHostMigrated},     {6, kPeerLeft},
                                 {7, kPeerUnreachable},  {1001, kSessionLocked},
                                 {1002, kOutOfMemory}};
constexpr CodeName kLocking[] = {{1, kSuccess}, {2, kLockNotHeld}};
constexpr CodeName kQueue[] = {{1, kSuccess},        {2, kQueueEmpty},      {3, kQueueFull},
                               {4, kEntryNotFound},  {5, kLimitReached},    {6, kInvalidState},
                               {7, kRequestPending}, {8, kRequestDropped},  {9, kRequestExpired}};
constexpr CodeName kStorage[] = {{1, kSuccess},     {2, kStorageError}, {3, kStorageFull},
                                 {4, kOutOfMemory}, {5, kReadFailed},   {6, kWriteFailed}};
constexpr CodeName kAccount[] = {{1, kSuccess},        {2, kNotFound},        {3, kAlreadyExists},
                                 {4, kInvalidArgument}, {5, kNameInUse},      {6, kNameInvalid},
                                 {7, kAccountDisabled}, {8, kAccountLocked}};
constexpr CodeName kRelay[] = {
    {1, kSuccess},        {2, kLimitReached},   {3, kRelayError},     {4, kRelayClosed},
    {5, kRelayFull},      {6, kRouteMissing},   {7, kRouteExpired},   {8, kPacketDropped},
    {9, kPacketTooLarge}, {10, kChannelClosed}, {11, kChannelBusy},   {12, kChannelInvalid},
    {13, kRelayTimedOut}};
constexpr CodeName kHost[] = {{1, kSuccess}, {2, kHostError}};
constexpr CodeName kStream[] = {{1, kSuccess},       {2, kNullDestination}, {3, kStreamClosed},
                                {4, kStreamEnded},   {5, kStreamCorrupt},   {6, kStreamTooLong},
                                {7, kStreamNotReady}};
// Number 8 is left without a name, so 0x00190008 prints the number only.
constexpr CodeName kService[] = {{1, kSuccess},        {2, kNotFound},        {3, kServiceError},
                                 {4, kServiceClosed},  {5, kServiceStopped},  {6, kServiceRefused},
                                 {7, kServiceOverloaded}, {9, kServiceUnknown}};

// The span refers to one of the constant arrays above and copies nothing. An empty span marks a
// facility without names; `name` cannot mark it, because a zeroed `name` equals kSuccess.
struct Facility {
  Text name;
  std::span<const CodeName> codes;
};

// Highest facility number with a row. The array has one element more, so the facility number is
// the index without an offset, and row 0 stays empty.
constexpr uint32_t kLastNamedFacility = 25;
// Rows 1 to 25; a row without codes has no names.
constexpr std::array<Facility, kLastNamedFacility + 1> kFacilities = [] {
  // The braces give each row an empty span, so facilities not assigned below, such as 2 or 19, are
  // found to have no names.
  std::array<Facility, kLastNamedFacility + 1> rows{};
  rows[1] = {kFacilityCore, kCore};
  rows[3] = {kFacilityRemoteCall, kRemoteCall};
  rows[4] = {kFacilityTransport, kTransport};
  rows[5] = {kFacilityProtocol, kProtocol};
  rows[9] = {kFacilityAuthentication, kAuthentication};
  rows[11] = {kFacilitySession, kSession};
  rows[13] = {kFacilityLocking, kLocking};
  rows[15] = {kFacilityQueue, kQueue};
  rows[16] = {kFacilityStorage, kStorage};
  rows[17] = {kFacilityAccount, kAccount};
  rows[18] = {kFacilityRelay, kRelay};
  rows[20] = {kFacilityHost, kHost};
  rows[21] = {kFacilityStream, kStream};
  // This index equals kLastNamedFacility. A row beyond it needs that constant raised first;
  // otherwise the index is out of range and the constant evaluation does not compile.
  rows[25] = {kFacilityService, kService};
  return rows;
}();

// The separators are held as framework constant texts because the builder calls below take a guest
// address, which a string_view does not supply.
constinit const FrameworkConstantText kOpen{kResultNamesOpen};
constinit const FrameworkConstantText kBetween{kResultNamesBetween};
constinit const FrameworkConstantText kClose{kResultNamesClose};
constinit const FrameworkConstantText kNoNames{kResultNoNames};

// The facility's row, null when it has no names.
const Facility* FacilityOf(uint32_t code) {
  // The mask drops bits 24 to 31, so 0x80010002 and 0x00010002 both give facility 1.
  const uint32_t facility = (code >> 16) & 0xFF;
  // The bound is tested first: the masked value can reach 255, while the table ends at 25.
  if (facility > kLastNamedFacility || kFacilities[facility].codes.empty()) return nullptr;
  // Points into the constant table, so the row stays valid for the whole run and is not freed.
  return &kFacilities[facility];
}

// The number's text in the row, kTextCount for none.
Text CodeTextOf(const Facility& row, uint32_t code) {
  // Keeps bits 0 to 15: 0x00110005 gives 5, which the Account row names "Name in use".
  const uint32_t number = code & 0xFFFF;
  for (const CodeName& entry : row.codes)
    if (entry.number == number) return entry.text;
  // The caller has to test for this value before using the result as an index into kTexts.
  return kTextCount;
}

// A code-name lookup: the out text constructed empty, then assigned the entry's text.
void AssignName(uint32_t string, Text text) {
  // The string is constructed even when there is no text, so the caller can destroy it in either
  // case.
  strings::StringInitEmpty(string);
  if (text != kTextCount) strings::StringAssignCStr(string, kTexts[text].Address());
}

// True when the string has at least one character. The null test comes first, so the first byte is
// read only through a non-null address; an empty text counts the same as a null one.
bool HoldsText(uint32_t string) {
  const uint32_t chars = vdk::guest::At<strings::FrameworkString>(string).chars;
  return chars != 0 && vdk::guest::At<vdk::be_u8>(chars) != 0;
}

}  // namespace

// Depends on the facility alone: 0x00010002 still yields "Core", although the number 2 has no name
// there and the formatted line shows neither name.
std::string_view ResultFacilityName(uint32_t code) {
  const Facility* row = FacilityOf(code);
  return row == nullptr ? std::string_view() : kTexts[row->name].text();
}

// Empty in two cases: the facility has no row, or its row does not list the number.
std::string_view ResultCodeName(uint32_t code) {
  const Facility* row = FacilityOf(code);
  if (row == nullptr) return {};
  const Text text = CodeTextOf(*row, code);
  return text == kTextCount ? std::string_view() : kTexts[text].text();
}

// Looks both names up into temporary strings, builds the line in a temporary builder, then
// constructs the result at `text` from the builder's characters. The temporaries are destroyed
// before it returns.
uint32_t FormatResultCodeText(uint32_t text, uint32_t prefix, uint32_t code) {
  vdk::guest::Enter<"FormatResultCodeText">();
  vdk::guest::StackLocal<strings::FrameworkString> facility_name;
  vdk::guest::StackLocal<strings::FrameworkString> code_name;
  const Facility* row = FacilityOf(code);
  // Without a row both names get kTextCount and stay empty, which leads to the branch without
  // names below.
  AssignName(facility_name.address(), row == nullptr ? kTextCount : row->name);
  AssignName(code_name.address(), row == nullptr ? kTextCount : CodeTextOf(*row, code));

  vdk::guest::StackLocal<foundation::TextBuilder> builder;
  // The builder has to be initialised before the first append and is destroyed only after its text
  // has been taken.
  foundation::TextBuilderInit(builder.address());
  // A null prefix string holds no characters (the builder would write its null-text marker).
  if (HoldsText(prefix)) foundation::TextBuilderAppendStringRef(builder.address(), prefix);
  // Both names are required, so a known facility with an unnamed number shows no half-filled
  // bracket. With the prefix "Call", 0x00010005 gives "Call [Core: Not implemented] 0x00010005",
  // and 0x00010002 gives "Call 0x00010002".
  if (HoldsText(facility_name.address()) && HoldsText(code_name.address())) {
    foundation::TextBuilderAppendString(builder.address(), kOpen.Address());
    foundation::TextBuilderAppendStringRef(builder.address(), facility_name.address());
    foundation::TextBuilderAppendString(builder.address(), kBetween.Address());
    foundation::TextBuilderAppendStringRef(builder.address(), code_name.address());
    foundation::TextBuilderAppendString(builder.address(), kClose.Address());
  } else {
    // Puts a single space between prefix and number. It is appended even when the prefix is empty,
    // so the line then starts with a space.
    foundation::TextBuilderAppendString(builder.address(), kNoNames.Address());
  }
  // Has to come before the integer is appended, as it sets the format for that append. The whole
  // code is printed, including bits 24 to 31, which the lookup ignored.
  foundation::TextBuilderSetAlternateFormat(builder.address());
  foundation::TextBuilderAppendIntegerAlt(builder.address(), code);
  // Must run before the builder is destroyed, because the characters come from it. `prefix` has
  // already been read by now.
  strings::StringFromCString(text, foundation::TextBuilderText(builder.address()));
  foundation::TextBuilderDestroy(builder.address());
  // The strings constructed by AssignName are destroyed in reverse order, whether or not they
  // received a text.
  strings::StringDestroy(code_name.address());
  strings::StringDestroy(facility_name.address());
  return text;
}

}  // namespace tavo::online::call_handlers
