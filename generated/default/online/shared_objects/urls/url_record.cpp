// The URL record's construction, composition and text form; the text-and-number record; the
// endpoint address's text accessors.
#include "online/shared_objects/urls/url_record.h"

#include <string>

#include <vdk/guest/guest.h>

#include "online/collections/http_request_options.h"
#include "online/collections/secret_strings.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/text/builder.h"
#include "online/shared_objects/network/address_texts.h"
#include "online/shared_objects/network/shared_objects_address_records.h"
#include "online/shared_objects/shared_objects_sink_records.h"
#include "online/shared_objects/urls/url_escaping.h"
#include "online/shared_objects/url_texts_internal.h"
#include "online/strings/text/framework_string.h"

namespace tavo::online::shared_objects {

namespace detail {

// Keeps URL records and text-and-number records in guest memory and renders URLs and endpoint
// addresses as text. A URL record is first constructed with defaults and then parsed; every
// composed form reads its fields back into host strings and joins them, after which the result
// goes to a guest string, a text builder or an HTTP request. Replacing a field needs a word that
// is already constructed, since the old block is freed, whereas constructing one ignores what the
// word held. Full URLs can carry a login, so their temporary copies are wiped before they are
// dropped.
void StoreFieldText(uint32_t field, const std::string& text, bool secret) {
  // Read before the next call overwrites the word; afterwards nothing would lead to the old block.
  const uint32_t old = vdk::guest::At<strings::FrameworkString>(field).chars;
  collections::StringFromHostText(field, text);
  if (secret) {
    collections::WipeAndFreeStringBuffer(old);
  } else {
    strings::FreeStringBuffer(old);
  }
}

}  // namespace detail

namespace {

using vdk::guest::At;

std::string Field(uint32_t record, uint32_t offset) {
  return detail::ReadStringText(record + offset, kUrlTextMax);
}

// The tail: path, then each non-empty trailing part with its lead.
std::string TailText(uint32_t record) {
  std::string text = Field(record, offsetof(UrlRecord, path));
  // The order mirrors the parser, which cuts the fragment first, then the query, then the
  // parameters. Putting ";" before "?" before "#" lets a composed tail split into the same parts
  // again.
  const std::pair<uint32_t, const char*> tails[] = {
      {offsetof(UrlRecord, parameters), kUrlParametersLead},
      {offsetof(UrlRecord, query), kUrlQueryLead},
      {offsetof(UrlRecord, fragment), kUrlFragmentLead}};
  for (const auto& [offset, lead] : tails) {
    const std::string part = Field(record, offset);
    // An empty part loses its lead as well, so a text parsed from "a?" is composed as "a".
    if (!part.empty()) text += lead + part;
  }
  return text;
}

}  // namespace

uint32_t UrlRecordInit(uint32_t record, uint32_t text) {
  vdk::guest::Enter<"UrlRecordInit">();
  UrlRecord& url = At<UrlRecord>(record);
  // Every text word has to be constructed before UrlRecordParse runs, because the parser frees the
  // block each word names, and raw memory would give it a stray address.
  collections::StringFromHostText(record + offsetof(UrlRecord, scheme), kUrlDefaultScheme);
  collections::StringFromHostText(record + offsetof(UrlRecord, user), "");
  collections::StringFromHostText(record + offsetof(UrlRecord, password), "");
  collections::StringFromHostText(record + offsetof(UrlRecord, host), kUrlDefaultHost);
  url.port = 0;
  for (const uint32_t offset : {offsetof(UrlRecord, path), offsetof(UrlRecord, parameters),
                                offsetof(UrlRecord, query), offsetof(UrlRecord, fragment)}) {
    collections::StringFromHostText(record + offset, "");
  }
  // Replaces the defaults too: the default scheme comes back when the text has none, but a text
  // without a host leaves the host empty.
  UrlRecordParse(record, text);
  return record;
}

std::string UrlRecordHostText(uint32_t record) {
  std::string text = Field(record, offsetof(UrlRecord, scheme)) + kUrlSchemeTerminator;
  std::string user = Field(record, offsetof(UrlRecord, user));
  // The password is read only inside this branch, so one stored without a user never reaches the
  // text.
  if (!user.empty()) {
    text += user;
    std::string password = Field(record, offsetof(UrlRecord, password));
    if (!password.empty()) text += kUrlSeparator + password;
    text += kUrlUserInfoTerminator;
    detail::WipeText(password);
  }
  detail::WipeText(user);
  text += Field(record, offsetof(UrlRecord, host));
  if (const uint32_t port = At<UrlRecord>(record).port; port != 0) {
    // The framework's integer text: the port as a signed decimal number.
    text += kUrlSeparator + std::to_string(static_cast<int32_t>(port));
  }
  // The slash is added even for an empty path. The parser drops the slash that ends the authority,
  // so a stored path has none in front, and one beginning with "/" comes out with two.
  text += kUrlPathLead + TailText(record);
  return text;
}

void ComposeUrlText(uint32_t out, uint32_t record) {
  vdk::guest::Enter<"ComposeUrlText">();
  std::string text = UrlRecordHostText(record);
  // `out` must already be a constructed string, since its old block is freed here; raw storage
  // belongs with UrlRecordToText.
  detail::StoreFieldText(out, text, true);
  detail::WipeText(text);
}

void UrlRecordToText(uint32_t out, uint32_t record) {
  vdk::guest::Enter<"UrlRecordToText">();
  std::string text = UrlRecordHostText(record);
  collections::StringFromHostText(out, text);
  detail::WipeText(text);
}

void UrlRecordComposeTail(uint32_t out, uint32_t record) {
  vdk::guest::Enter<"UrlRecordComposeTail">();
  collections::StringFromHostText(out, TailText(record));
}

uint32_t TextBuilderAppendUrl(uint32_t builder, uint32_t record) {
  vdk::guest::Enter<"TextBuilderAppendUrl">();
  // A 4-byte cell serves as the temporary string word, because UrlRecordToText needs a guest
  // address to write to. If the cell is refused, the builder is returned with nothing appended.
  const uint32_t temp =
      core_runtime::FrameworkAllocate(4, core_runtime::AllocationCategory::kObject);
  if (temp == 0) return builder;
  UrlRecordToText(temp, record);
  if (const uint32_t chars = At<strings::FrameworkString>(temp).chars; chars != 0) {
    foundation::TextBuilderAppendString(builder, chars);
    // Wiped only after the append has read it. The characters and the cell are separate blocks, so
    // both have to be freed.
    collections::WipeAndFreeStringBuffer(chars);
  }
  core_runtime::FrameworkRelease(temp, core_runtime::AllocationCategory::kObject);
  return builder;
}

void TextNumberRecordSet(uint32_t record, uint32_t first, uint32_t number, uint32_t second,
                         uint32_t third) {
  vdk::guest::Enter<"TextNumberRecordSet">();
  strings::StringAssignCStr(record + offsetof(TextNumberRecord, first), first);
  At<TextNumberRecord>(record).number = number;
  strings::StringAssignCStr(record + offsetof(TextNumberRecord, second), second);
  strings::StringAssignCStr(record + offsetof(TextNumberRecord, third), third);
}

void TextNumberRecordClear(uint32_t record) {
  vdk::guest::Enter<"TextNumberRecordClear">();
  // Goes through StoreFieldText, so each old block is freed and the word then names a new empty
  // string, or 0 if the allocator refuses one.
  detail::StoreFieldText(record + offsetof(TextNumberRecord, first), "", false);
  At<TextNumberRecord>(record).number = 0;
  detail::StoreFieldText(record + offsetof(TextNumberRecord, second), "", false);
  detail::StoreFieldText(record + offsetof(TextNumberRecord, third), "", false);
}

namespace {

// The record a text-and-number holder points at, 0 when its word names none.
uint32_t HeldTextNumberRecord(uint32_t holder) {
  // The holder has to be readable before its word is followed; the second check then covers the
  // full size of the record, so callers can reach any field of it.
  if (!vdk::guest::Holds<vdk::be_u32>(holder)) return 0;
  const uint32_t record = At<vdk::be_u32>(holder);
  return vdk::guest::Holds<TextNumberRecord>(record) ? record : 0;
}

// Shared by the setters of the second and third texts, with `offset` choosing the field. Both the
// record and the source are checked before anything is assigned, so a bad one of either leaves the
// record as it was.
void HolderAssign(uint32_t holder, uint32_t offset, uint32_t source) {
  const uint32_t record = HeldTextNumberRecord(holder);
  if (record == 0 || !vdk::guest::Holds<strings::FrameworkString>(source)) return;
  strings::StringAssign(record + offset, source);
}

}  // namespace

void TextNumberHolderSet(uint32_t holder, uint32_t first, uint32_t number, uint32_t second,
                         uint32_t third) {
  vdk::guest::Enter<"TextNumberHolderSet">();
  if (const uint32_t record = HeldTextNumberRecord(holder); record != 0)
    TextNumberRecordSet(record, first, number, second, third);
}

void TextNumberHolderClear(uint32_t holder) {
  vdk::guest::Enter<"TextNumberHolderClear">();
  if (const uint32_t record = HeldTextNumberRecord(holder); record != 0)
    TextNumberRecordClear(record);
}

void TextNumberHolderSetSecond(uint32_t holder, uint32_t source) {
  vdk::guest::Enter<"TextNumberHolderSetSecond">();
  HolderAssign(holder, offsetof(TextNumberRecord, second), source);
}

void TextNumberHolderSetThird(uint32_t holder, uint32_t source) {
  vdk::guest::Enter<"TextNumberHolderSetThird">();
  HolderAssign(holder, offsetof(TextNumberRecord, third), source);
}

bool HttpRequestSetUrl(uint32_t request, uint32_t record) {
  vdk::guest::Enter<"HttpRequestSetUrl">();
  const uint32_t text =
      core_runtime::FrameworkAllocate(4, core_runtime::AllocationCategory::kObject);
  if (text == 0) return false;
  UrlRecordToText(text, record);
  const uint32_t chars = At<strings::FrameworkString>(text).chars;
  // Without the composed text (the allocator refused it) no URL reaches libcurl.
  const bool taken =
      chars != 0 && collections::HttpRequestSetTextOption(request, kCurlOptionUrl, text);
  // The option setter has finished with the text by now, and its answer is already in `taken`, so
  // both blocks can go whether or not the URL was accepted.
  collections::WipeAndFreeStringBuffer(chars);
  core_runtime::FrameworkRelease(text, core_runtime::AllocationCategory::kObject);
  return taken;
}

void EndpointAddressEnsureText(uint32_t address) {
  vdk::guest::Enter<"EndpointAddressEnsureText">();
  // A nonzero `has_text` keeps the text as it is, so code that changes the address has to zero
  // that byte before a new text is rendered.
  if (At<EndpointAddressRecord>(address).text.has_text == 0) BuildEndpointAddressText(address);
}

uint32_t TextBuilderAppendEndpointAddress(uint32_t builder, uint32_t address) {
  vdk::guest::Enter<"TextBuilderAppendEndpointAddress">();
  // Has to run before the text is read below, which would otherwise append whatever an unrendered
  // address holds.
  EndpointAddressEnsureText(address);
  return foundation::TextBuilderAppendString(builder, At<EndpointAddressRecord>(address).text.text);
}

}  // namespace tavo::online::shared_objects
