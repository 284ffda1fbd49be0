// The URL parts record's destructor and setters.
#include "online/collections/url_parts.h"

#include <cstddef>

#include <vdk/guest/guest.h>

#include "online/collections/collections_web_records.h"
#include "online/collections/secret_strings.h"
#include "online/strings/text/framework_string.h"
#include "online/strings/text/strings_text_records.h"

namespace tavo::online::collections {
namespace {

using vdk::guest::At;

UrlParts& Parts(uint32_t record) {
  return At<UrlParts>(record);
}

// The string routines take guest addresses, so the fields are handled as record plus offset
// instead of through a reference.
uint32_t Field(uint32_t record, uint32_t offset) {
  return record + offset;
}

constexpr uint32_t kScheme = offsetof(UrlParts, scheme);
constexpr uint32_t kUser = offsetof(UrlParts, user);
constexpr uint32_t kPassword = offsetof(UrlParts, password);
constexpr uint32_t kHost = offsetof(UrlParts, host);
constexpr uint32_t kPath = offsetof(UrlParts, path);
constexpr uint32_t kParameters = offsetof(UrlParts, parameters);
constexpr uint32_t kQuery = offsetof(UrlParts, query);
constexpr uint32_t kFragment = offsetof(UrlParts, fragment);

// A null pointer and a text that starts with its terminator both count as no text. The pointer
// test must come first, because the second test reads through it.
bool HoldsText(uint32_t string) {
  const uint32_t chars = At<strings::FrameworkString>(string).chars;
  return chars != 0 && At<uint8_t>(chars) != 0;
}

}  // namespace

void UrlPartsDestroy(uint32_t record) {
  vdk::guest::Enter<"UrlPartsDestroy">();
  for (const uint32_t offset : {kFragment, kQuery, kParameters, kPath, kHost}) {
    strings::StringDestroy(Field(record, offset));
  }
  // The two login texts need the secret routine, so they stay out of the loop above. A new string
  // field has to be added to one of these groups, or its block is not freed.
  SecretStringDestroy(Field(record, kPassword));
  SecretStringDestroy(Field(record, kUser));
  strings::StringDestroy(Field(record, kScheme));
}

void UrlSetScheme(uint32_t record, uint32_t scheme) {
  vdk::guest::Enter<"UrlSetScheme">();
  strings::StringAssign(Field(record, kScheme), scheme);
  // An explicit port is lost here, so it has to be set after the scheme: UrlSetHostAndPort with
  // 8080 followed by UrlSetScheme leaves port 0.
  Parts(record).port = 0;
}

void UrlSetUserInfo(uint32_t record, uint32_t user, uint32_t password) {
  vdk::guest::Enter<"UrlSetUserInfo">();
  // The user name gets no emptiness test, so a null user leaves this field null, unlike the
  // password below.
  SecretStringAssign(Field(record, kUser), user);
  const uint32_t field = Field(record, kPassword);
  if (HoldsText(password)) {
    SecretStringAssign(field, password);
    return;
  }
  // The old password must be released before the field is initialised, because StringInitEmpty
  // sets up the field anew and the old block could no longer be reached for wiping.
  SecretStringDestroy(field);
  strings::StringInitEmpty(field);
}

void UrlSetHostAndPort(uint32_t record, uint32_t host, uint32_t port) {
  vdk::guest::Enter<"UrlSetHostAndPort">();
  strings::StringAssign(Field(record, kHost), host);
  // The port is stored as given, without a range check, and replaces the old one even when the
  // host is unchanged.
  Parts(record).port = port;
}

// This setter and the three after it store the text as passed. They neither add nor strip
// separators such as '/', '?' or '#', so caller and reader must agree on whether these belong to
// the text.
void UrlSetPath(uint32_t record, uint32_t path) {
  vdk::guest::Enter<"UrlSetPath">();
  strings::StringAssign(Field(record, kPath), path);
}

void UrlSetParameters(uint32_t record, uint32_t parameters) {
  vdk::guest::Enter<"UrlSetParameters">();
  strings::StringAssign(Field(record, kParameters), parameters);
}

void UrlSetQuery(uint32_t record, uint32_t query) {
  vdk::guest::Enter<"UrlSetQuery">();
  strings::StringAssign(Field(record, kQuery), query);
}

void UrlSetFragment(uint32_t record, uint32_t fragment) {
  vdk::guest::Enter<"UrlSetFragment">();
  strings::StringAssign(Field(record, kFragment), fragment);
}

}  // namespace tavo::online::collections
