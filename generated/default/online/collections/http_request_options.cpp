// An HTTP request's text options, proxy text, header lines and error text.
#include "online/collections/http_request_options.h"

#include <string>

#include <curl/curl.h>

#include <vdk/guest/guest.h>
#include <vdkruntime/logging.h>

#include "online/collections/collections_web_records.h"
#include "online/collections/secret_strings.h"
#include "online/core_runtime/http/curl_handles.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/http/transfer_options.h"
#include "online/strings/text/framework_string.h"
#include "online/strings/strings_container_records.h"
#include "online/strings/text/strings_text_records.h"

namespace tavo::online::collections {
namespace {

using vdk::guest::At;

constexpr uint32_t kStringSize = sizeof(strings::FrameworkString);
// Most header lines one call takes; a vector that counts more is cut there (logged).
constexpr uint32_t kMaxHeaderLines = 256;

void Wipe(std::string& text) {
  volatile char* bytes = text.data();
  for (size_t i = 0; i < text.size(); ++i)
    bytes[i] = 0;
}

// The FrameworkString's text, or "" for a null or empty one (bounded by the option limit).
std::string TextOf(uint32_t string) {
  return HostTextOfString(string, foundation::kHttpOptionTextMax + 1);
}

// The proxy text of the settings' values.
std::string ProxyText(uint32_t settings) {
  std::string host = TextOf(settings + offsetof(ProxySettings, host));
  if (host.empty()) return {};
  std::string user = TextOf(settings + offsetof(ProxySettings, user));
  std::string password = TextOf(settings + offsetof(ProxySettings, password));
  // Reserved once, so that no copy of a secret is left behind in a freed buffer.
  std::string text;
  text.reserve(user.size() + password.size() + host.size() + 16);
  if (!user.empty()) {
    text.append(user);
    if (!password.empty()) text.append(":").append(password);
    text.append("@");
  }
  text.append(host).append(":").append(std::to_string(At<ProxySettings>(settings).port));
  Wipe(user);
  Wipe(password);
  Wipe(host);
  return text;
}

}  // namespace

bool HttpTransferSetTextOption(uint32_t transfer, uint32_t option, uint32_t value) {
  vdk::guest::Enter<"HttpTransferSetTextOption">();
  vdk::guest::StackLocal<strings::FrameworkString> copy;
  strings::DuplicateStringUnchecked(copy.address(), value == 0 ? 0 : At<vdk::be_u32>(value));
  const uint32_t chars = copy->chars;
  if (chars == 0) {  // refused by the allocator: nothing reaches libcurl
    At<foundation::HttpTransferRecord>(transfer).last_result = CURLE_OUT_OF_MEMORY;
    return false;
  }
  const bool ok = foundation::HttpTransferSetOptionValue(transfer, option, chars);
  WipeAndFreeStringBuffer(chars);
  return ok;
}

bool HttpTransferSetProxy(uint32_t transfer, uint32_t settings) {
  vdk::guest::Enter<"HttpTransferSetProxy">();
  std::string text = ProxyText(settings);
  vdk::guest::StackLocal<strings::FrameworkString> local;
  StringFromHostText(local.address(), text);
  Wipe(text);
  const bool ok = HttpTransferSetTextOption(transfer, CURLOPT_PROXY, local.address());
  SecretStringDestroy(local.address());
  return ok;
}

uint32_t HttpTransferLastError(uint32_t transfer, uint32_t message) {
  vdk::guest::Enter<"HttpTransferLastError">();
  const uint32_t code = At<foundation::HttpTransferRecord>(transfer).last_result;
  if (message != 0) {
    vdk::guest::StackLocal<strings::FrameworkString> text;
    StringFromHostText(text.address(), curl_easy_strerror(static_cast<CURLcode>(code)));
    strings::StringAssignCStr(message, text->chars);
    strings::StringDestroy(text.address());
  }
  return code;
}

bool HttpRequestSetHeaders(uint32_t request, uint32_t headers) {
  vdk::guest::Enter<"HttpRequestSetHeaders">();
  HttpRequestRecord& record = At<HttpRequestRecord>(request);
  const strings::Vector& vector = At<strings::Vector>(headers);
  const uint32_t first = vector.first;
  uint32_t count = strings::VectorElementCount(first, vector.last, kStringSize);
  if (count > kMaxHeaderLines) {
    VDK_LOG_WARN(foundation::OnlineLog(), "HTTP header vector of {} lines cut to {}", count,
                 kMaxHeaderLines);
    count = kMaxHeaderLines;
  }
  for (uint32_t i = 0; i < count; ++i) {
    vdk::guest::StackLocal<strings::FrameworkString> copy;
    strings::DuplicateStringUnchecked(copy.address(), At<vdk::be_u32>(first + i * kStringSize));
    std::string line = TextOf(copy.address());
    WipeAndFreeStringBuffer(copy->chars);
    if (line.size() > foundation::kHttpOptionTextMax ||
        line.find_first_of("\r\n") != std::string::npos) {
      VDK_LOG_WARN(foundation::OnlineLog(), "HTTP header line {} refused: too long or broken", i);
    } else if (const uint32_t list = core_runtime::AppendCurlHeaderLine(record.header_list, line);
               list != 0) {
      record.header_list = list;
    }
    Wipe(line);
  }
  return foundation::HttpTransferSetOptionValue(request, CURLOPT_HTTPHEADER, record.header_list);
}

}  // namespace tavo::online::collections
