// Parsing a text into the URL record. The text is read once, within its own characters, and
// split on host copies, so no step reads outside it.
#include <climits>
#include <cstdint>
#include <string>

#include <vdk/guest/guest.h>

#include "online/shared_objects/urls/url_escaping.h"
#include "online/shared_objects/urls/url_record.h"
#include "online/shared_objects/url_texts_internal.h"

namespace tavo::online::shared_objects {
namespace {

// Takes the part before the first `separator` out of `rest`, which keeps what follows it; without
// one, the whole of `rest` is taken and `rest` becomes empty.
std::string SplitFirst(std::string& rest, const char* separator) {
  const size_t at = rest.find(separator);
  std::string taken;
  if (at == std::string::npos) {
    taken.swap(rest);
  } else {
    taken = rest.substr(0, at);
    rest.erase(0, at + std::char_traits<char>::length(separator));
  }
  return taken;
}

// The C runtime's base-10 conversion to a 32-bit long: leading white space and a sign accepted,
// stops at the first non-digit, saturating at the type's range.
uint32_t DecimalPrefix(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
    ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > int64_t{INT32_MAX} + 1) value = int64_t{INT32_MAX} + 1;
  }
  if (negative) value = -value;
  if (value > INT32_MAX) value = INT32_MAX;
  if (value < INT32_MIN) value = INT32_MIN;
  return static_cast<uint32_t>(static_cast<int32_t>(value));
}

// Cuts the part after the first `lead` off `path` (the part, "" without the lead).
std::string CutTrailing(std::string& path, char lead) {
  const size_t at = path.find(lead);
  if (at == std::string::npos) return {};
  std::string part = path.substr(at + 1);
  path.resize(at);
  return part;
}

}  // namespace

void UrlRecordParse(uint32_t record, uint32_t text) {
  vdk::guest::Enter<"UrlRecordParse">();
  std::string rest = detail::ReadGuestText(text, kUrlTextMax);
  std::string scheme = SplitFirst(rest, kUrlSchemeTerminator);
  if (scheme.empty()) scheme = kUrlDefaultScheme;
  std::string authority = SplitFirst(rest, kUrlPathLead);
  std::string user_info = SplitFirst(authority, kUrlUserInfoTerminator);
  std::string host_port = std::move(authority);
  std::string user;
  std::string password;
  if (!host_port.empty()) {
    user = SplitFirst(user_info, kUrlSeparator);
    password = std::move(user_info);
  } else {
    host_port = std::move(user_info);
  }
  std::string host = SplitFirst(host_port, kUrlSeparator);
  const uint32_t port = host_port.empty() ? 0 : DecimalPrefix(host_port);
  std::string path = std::move(rest);
  std::string fragment = CutTrailing(path, kUrlFragmentLead[0]);
  std::string query = CutTrailing(path, kUrlQueryLead[0]);
  std::string parameters = CutTrailing(path, kUrlParametersLead[0]);

  detail::StoreFieldText(record + offsetof(UrlRecord, scheme), scheme, false);
  detail::StoreFieldText(record + offsetof(UrlRecord, user), user, true);
  detail::StoreFieldText(record + offsetof(UrlRecord, password), password, true);
  detail::StoreFieldText(record + offsetof(UrlRecord, host), host, false);
  vdk::guest::At<UrlRecord>(record).port = port;
  detail::StoreFieldText(record + offsetof(UrlRecord, path), path, false);
  detail::StoreFieldText(record + offsetof(UrlRecord, parameters), parameters, false);
  detail::StoreFieldText(record + offsetof(UrlRecord, query), query, false);
  detail::StoreFieldText(record + offsetof(UrlRecord, fragment), fragment, false);
  // Host copies of the login (the path's storage was the whole text's, cut in place).
  for (std::string* copy : {&rest, &user_info, &user, &password, &host_port, &path})
    detail::WipeText(*copy);
}

}  // namespace tavo::online::shared_objects
