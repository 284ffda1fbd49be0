// The framework's HTTP requests: construction, reset, preparations and libcurl callbacks.
#include "online/connections/http/http_requests.h"

#include <array>
#include <cstring>
#include <mutex>

#include <curl/curl.h>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/guest/method.h>
#include <vdkruntime/logging.h>

#include "online/collections/http_request_options.h"
#include "online/containers/container_allocator.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/http/curl_handles.h"
#include "online/core_runtime/http/transfer_setters.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/http/transfer_options.h"
#include "online/foundation/objects/objects_methods.h"
#include "online/serialisation/http/http_clients.h"
#include "online/serialisation/http/serialisation_http_records.h"
#include "online/strings/text/framework_string.h"
#include "online/strings/http/http_library_setup.h"
#include "online/strings/text/strings_text_records.h"

namespace tavo::online::connections {
namespace {

using core_runtime::AllocationCategory;
using vdk::guest::At;

// Wraps a libcurl easy handle in a guest-memory request object and carries it from construction to
// teardown. The GET, POST and upload preparations make a request under the client's request lock,
// reset it, set its options and file it under an id that a later start looks up. While the
// transfer runs, libcurl calls back here: header lines gather in the request's own vector,
// response bytes pass to its sink, and body bytes are pulled from a guest source. The callbacks
// measure what arrives against process-wide limits kept behind a mutex, and answer 0 to end a
// transfer that passes one.
constexpr std::array<uint32_t, 1> kRequestSlots{kHttpRequestDeleteEntry.kAddress};
constinit const foundation::FrameworkClass kHttpRequestClass{"HttpRequest", kRequestSlots};

// The most header-line words a walk reads.
constexpr uint32_t kLineWalkMax = 1u << 20;

// Guards g_limits, which the callbacks read on whichever thread performs the transfer while
// another thread may be setting new limits.
std::mutex g_limits_mutex;
HttpResponseLimits g_limits;

void ResetLimits() {
  std::lock_guard lock(g_limits_mutex);
  g_limits = HttpResponseLimits{};
}
// The variable exists for its initializer, which registers ResetLimits while the program's statics
// are set up; its value is not read.
[[maybe_unused]] const bool g_limits_registered = foundation::OnFrameworkReset(&ResetLimits);

uint32_t HeaderLines(uint32_t request) {
  return request + offsetof(HttpRequest, response_headers);
}

// The whole FrameworkString words of a header-line vector (0 for a reversed or unreadable
// range), at most `bound` + 1 of them: enough to tell that the bound is passed.
uint32_t LineCount(uint32_t lines, uint32_t bound) {
  const strings::Vector& v = At<strings::Vector>(lines);
  const uint32_t first = v.first;
  const uint32_t last = v.last;
  if (first == 0 || last < first) return 0;
  uint32_t count = (last - first) / 4;
  // Capping before the range check keeps that check to the words the caller will walk. With a
  // bound of 256 and 1000 stored lines the answer is 257, which a caller can tell from exactly
  // 256.
  if (count > bound) count = bound + 1;
  if (!vdk::guest::HoldsBytes(first, uint64_t{count} * 4)) return 0;
  return count;
}

// The characters of the first `count` lines together (their counts less the terminators).
uint64_t LineBytes(uint32_t lines, uint32_t count) {
  const uint32_t first = At<strings::Vector>(lines).first;
  uint64_t bytes = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t chars = At<vdk::be_u32>(first + 4 * i);
    // A null line, or one whose preceding four bytes cannot be read, adds nothing to the sum.
    if (chars == 0 || !vdk::guest::HoldsBytes(chars - 4, 4)) continue;
    const uint32_t units = strings::CountedBlockCount(chars);
    // The count includes the terminator, so a line of 7 characters has count 8 and adds 7. The
    // test for 0 keeps the unsigned subtraction from wrapping.
    if (units > 0) bytes += units - 1;
  }
  return bytes;
}

bool SetNumber(uint32_t request, CURLoption option, uint32_t value) {
  return foundation::HttpTransferSetOptionValue(request, option, value);
}

// The body's length slot and read callback as the request's read source.
void SetBodySource(uint32_t request, uint32_t function, uint32_t body, uint32_t length_slot) {
  const uint32_t length =
      body == 0 ? 0 : vdk::guest::CallMethod<uint32_t(uint32_t)>(length_slot, body);
  core_runtime::HttpTransferSetReadCallback(request, function, body, static_cast<int32_t>(length));
}

// The write callback with the request as its data and `sink` as the request's sink.
void SetBodySink(uint32_t request, uint32_t sink) {
  At<HttpRequest>(request).body_sink = sink;
  At<HttpRequest>(request).body_bytes = 0;
  core_runtime::HttpTransferSetWriteCallback(request, kHttpWriteBodyEntry.kAddress, request);
}

// A new request filed under the client's next id, prepared by `prepare(request)`; the id.
template <typename Prepare>
uint32_t FileNewRequest(uint32_t client, Prepare&& prepare) {
  // Held from taking the id to filing the request, so two threads cannot draw the same id and a
  // start, which takes the same lock, cannot find a half-prepared request.
  core_runtime::FrameworkScopedLock lock(client +
                                         offsetof(serialisation::HttpClientRecord, request_lock));
  serialisation::HttpClientRecord& c = At<serialisation::HttpClientRecord>(client);
  const uint32_t request = NewHttpRequest();
  const uint32_t id = c.next_request_id;
  // The id is used up even when the request cannot be made: with 7 next, a failure still returns 7
  // and the following request gets 8.
  c.next_request_id = id + 1;
  if (request == 0) {
    VDK_LOG_ERROR(foundation::OnlineLog(), "HTTP request {} could not be made: not filed", id);
    return id;
  }
  prepare(request);
  if (!serialisation::SetHttpRequest(client, id, request)) {
    VDK_LOG_ERROR(foundation::OnlineLog(), "HTTP request {} could not be filed", id);
    // A request that was not filed has no other owner, so it is destroyed and its storage given
    // back here.
    DeleteHttpRequest(request, foundation::kDeleteStorage);
  }
  return id;
}

// The read callbacks' common body: the source's read slot for size x count bytes.
uint32_t ReadBody(uint32_t buffer, uint32_t size, uint32_t count, uint32_t source,
                  uint32_t read_slot) {
  // A size of 0 must leave here because the result is divided by size at the end.
  if (size == 0 || source == 0) return 0;
  // Multiplied in 64 bits: 65536 x 65536 would wrap to 0 in 32 bits and pass the checks below.
  const uint64_t wanted = uint64_t{size} * count;
  if (wanted > UINT32_MAX || !vdk::guest::HoldsBytes(buffer, wanted)) return CURL_READFUNC_ABORT;
  const uint32_t copied = vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t, uint32_t)>(
      read_slot, source, buffer, static_cast<uint32_t>(wanted));
  // An answer above the amount asked cannot be a valid count for this buffer, so the transfer is
  // aborted instead of libcurl being told to send bytes beyond it.
  if (copied > wanted) {
    VDK_LOG_ERROR(foundation::OnlineLog(), "HTTP body answered {} bytes for {} asked", copied,
                  wanted);
    return CURL_READFUNC_ABORT;
  }
  return copied / size;
}

}  // namespace

// Returns a copy, so a callback works with one consistent set of bounds even if they are changed
// while it runs.
HttpResponseLimits CurrentHttpResponseLimits() {
  std::lock_guard lock(g_limits_mutex);
  return g_limits;
}

// Zeros are replaced one field at a time: {0, 10, 0, 0} becomes 16384, 10, 65536 and 16777216. A
// bound of 0 therefore cannot be used to refuse everything. The callbacks fetch the limits at each
// call, so a change also reaches transfers already running.
void SetHttpResponseLimits(const HttpResponseLimits& limits) {
  const HttpResponseLimits defaults;
  std::lock_guard lock(g_limits_mutex);
  g_limits = limits;
  if (g_limits.header_line_bytes == 0) g_limits.header_line_bytes = defaults.header_line_bytes;
  if (g_limits.header_lines == 0) g_limits.header_lines = defaults.header_lines;
  if (g_limits.header_bytes == 0) g_limits.header_bytes = defaults.header_bytes;
  if (g_limits.body_bytes == 0) g_limits.body_bytes = defaults.body_bytes;
}

uint32_t HttpRequestTable() {
  return kHttpRequestClass.Table();
}

uint32_t ConstructHttpRequest(uint32_t request) {
  vdk::guest::Enter<"ConstructHttpRequest">();
  // Zeroing first makes the header-line vector a valid empty one (first 0), which LineCount and
  // ClearHttpHeaderLines rely on.
  std::memset(vdk::guest::HostOf(request), 0, sizeof(HttpRequest));
  HttpRequest& r = At<HttpRequest>(request);
  r.head.transfer.first_word = HttpRequestTable();
  r.head.transfer.easy_handle = core_runtime::NewCurlEasyHandle();
  return request;
}

// The order matters. The share is detached and the header option cleared while the easy handle
// still exists to take those options, and the reset frees the line strings while the vector's
// array is still there to walk. Only then are the handle closed and the array released.
uint32_t DestroyHttpRequest(uint32_t request) {
  vdk::guest::Enter<"DestroyHttpRequest">();
  HttpRequest& r = At<HttpRequest>(request);
  r.head.transfer.first_word = HttpRequestTable();
  SetNumber(request, CURLOPT_SHARE, 0);
  ResetHttpRequest(request);
  if (const uint32_t easy = r.head.transfer.easy_handle; easy != 0)
    core_runtime::CloseCurlHandle(easy);
  r.head.transfer.easy_handle = 0;
  containers::ContainerVectorRelease(HeaderLines(request));
  return request;
}

uint32_t DeleteHttpRequest(uint32_t request, uint32_t flags) {
  vdk::guest::Enter<"DeleteHttpRequest">();
  DestroyHttpRequest(request);
  if ((flags & foundation::kDeleteStorage) != 0) core_runtime::FrameworkDelete(request);
  // After a delete with the storage bit set this is only the old address; nothing may be read
  // through it.
  return request;
}
VDK_GUEST_FUNCTION(kHttpRequestDeleteEntry, DeleteHttpRequest);

uint32_t NewHttpRequest() {
  const uint32_t request =
      core_runtime::FrameworkNew(sizeof(HttpRequest), core_runtime::kNoSourceFile, 0);
  if (request == 0) return 0;
  return ConstructHttpRequest(request);
}

void ResetHttpRequest(uint32_t request) {
  vdk::guest::Enter<"ResetHttpRequest">();
  HttpRequest& r = At<HttpRequest>(request);
  r.head.transfer.last_result = 0;
  // libcurl keeps a pointer to the header list instead of copying it, so the option is cleared
  // before the list is closed; the other way round the easy handle would point at freed memory.
  SetNumber(request, CURLOPT_HTTPHEADER, 0);
  if (const uint32_t list = r.head.header_list; list != 0) {
    core_runtime::CloseCurlHandle(list);
    r.head.header_list = 0;
  }
  ClearHttpHeaderLines(HeaderLines(request));
}

bool PrepareHttpRequestCommon(uint32_t request, uint32_t share) {
  vdk::guest::Enter<"PrepareHttpRequestCommon">();
  HttpRequest& r = At<HttpRequest>(request);
  r.flag = 0;
  ResetHttpRequest(request);
  // Resetting the easy handle drops options set earlier, so it has to come before the settings
  // below. The share is not among what a libcurl reset clears, which is why it is set explicitly
  // each time, 0 included.
  r.head.transfer.last_result =
      static_cast<uint32_t>(core_runtime::ResetCurlEasyHandle(r.head.transfer.easy_handle));
  SetNumber(request, CURLOPT_SSL_VERIFYPEER, 1);
  SetNumber(request, CURLOPT_SHARE, share);
  SetNumber(request, CURLOPT_NOSIGNAL, 1);
  // The callback's data is the address of the vector inside the request, so the request must stay
  // at its address for as long as the transfer can run.
  return core_runtime::HttpTransferSetHeaderCallback(request, kHttpCollectHeaderLineEntry.kAddress,
                                                     HeaderLines(request));
}

bool PrepareHttpRequestByMethod(uint32_t request, uint32_t share, uint32_t method, uint32_t url) {
  vdk::guest::Enter<"PrepareHttpRequestByMethod">();
  PrepareHttpRequestCommon(request, share);
  // By now the request has already been reset, so a method such as 3 returns false but still loses
  // the request's earlier options and header lines.
  if (method > kHttpMethodUpload) return false;
  if (!core_runtime::HttpTransferSetMethod(request, method)) return false;
  return collections::HttpTransferSetTextOption(request, CURLOPT_URL, url);
}

uint32_t PrepareHttpGetRequest(uint32_t client, uint32_t url, uint32_t headers, uint32_t sink) {
  vdk::guest::Enter<"PrepareHttpGetRequest">();
  return FileNewRequest(client, [&](uint32_t request) {
    PrepareHttpRequestCommon(request, strings::HttpShareHandle());
    if (SetNumber(request, CURLOPT_HTTPGET, 1))
      collections::HttpTransferSetTextOption(request, CURLOPT_URL, url);
    // The header lines of each redirect hop land in the same vector, so a chain of redirects
    // counts against one set of header bounds.
    SetNumber(request, CURLOPT_FOLLOWLOCATION, 1);
    SetBodySink(request, sink);
    if (headers != 0) collections::HttpRequestSetHeaders(request, headers);
  });
}

uint32_t PrepareHttpPostRequest(uint32_t client, uint32_t url, uint32_t headers, uint32_t body,
                                uint32_t sink) {
  vdk::guest::Enter<"PrepareHttpPostRequest">();
  return FileNewRequest(client, [&](uint32_t request) {
    PrepareHttpRequestCommon(request, strings::HttpShareHandle());
    if (SetNumber(request, CURLOPT_POST, 1))
      collections::HttpTransferSetTextOption(request, CURLOPT_URL, url);
    SetBodySource(request, kHttpReadPostBodyEntry.kAddress, body, kPostBodyLengthSlot);
    SetBodySink(request, sink);
    if (headers != 0) collections::HttpRequestSetHeaders(request, headers);
  });
}

uint32_t PrepareHttpUploadRequest(uint32_t client, uint32_t url, uint32_t headers,
                                  uint32_t source) {
  vdk::guest::Enter<"PrepareHttpUploadRequest">();
  return FileNewRequest(client, [&](uint32_t request) {
    PrepareHttpRequestCommon(request, strings::HttpShareHandle());
    if (SetNumber(request, CURLOPT_UPLOAD, 1))
      collections::HttpTransferSetTextOption(request, CURLOPT_URL, url);
    SetBodySource(request, kHttpReadUploadSourceEntry.kAddress, source, kUploadSourceLengthSlot);
    // The response body is dropped (within its bound): libcurl's own default would print it.
    SetBodySink(request, 0);
    if (headers != 0) collections::HttpRequestSetHeaders(request, headers);
  });
}

void ClearHttpHeaderLines(uint32_t lines) {
  const uint32_t count = LineCount(lines, kLineWalkMax);
  const uint32_t first = At<strings::Vector>(lines).first;
  for (uint32_t i = 0; i < count; ++i)
    strings::StringDestroy(first + 4 * i);
  // A vector that never had an array keeps its zero words; otherwise moving last back to first
  // empties it while the array stays for the next response.
  if (first != 0) At<strings::Vector>(lines).last = first;
}

void CopyHttpHeaderLines(uint32_t to, uint32_t from) {
  vdk::guest::Enter<"CopyHttpHeaderLines">();
  // The target is emptied before the source is read, so both must be different vectors: copying
  // one onto itself would leave it empty.
  ClearHttpHeaderLines(to);
  const uint32_t count = LineCount(from, kLineWalkMax);
  for (uint32_t i = 0; i < count; ++i) {
    vdk::guest::StackLocal<strings::FrameworkString> line;
    strings::StringCopy(line.address(), At<strings::Vector>(from).first + 4 * i);
    const uint32_t chars = line->chars;
    if (chars == 0) continue;
    // A successful push hands the string's word over to the vector, so the local must not be
    // destroyed then; it is destroyed only when the push failed.
    if (!containers::ContainerVectorPushBack32(to, chars)) strings::StringDestroy(line.address());
  }
}

uint32_t HttpCollectHeaderLine(uint32_t data, uint32_t size, uint32_t count, uint32_t lines) {
  vdk::guest::Enter<"HttpCollectHeaderLine">();
  const HttpResponseLimits limits = CurrentHttpResponseLimits();
  const uint64_t n = uint64_t{size} * count;
  // A line end is at most two bytes: anything longer than a line and its end is refused.
  if (n > uint64_t{limits.header_line_bytes} + 2) {
    VDK_LOG_WARN(foundation::OnlineLog(), "HTTP header line of {} bytes refused", n);
    return 0;
  }
  if (!vdk::guest::HoldsBytes(data, n) || !vdk::guest::Holds<strings::Vector>(lines)) return 0;
  uint32_t length = static_cast<uint32_t>(n);
  // "Host: a" with CR LF is 9 bytes and with LF alone 8; both come down to 7. A CR is removed only
  // in front of an LF.
  if (length > 0 && At<uint8_t>(data + length - 1) == '\n') {
    --length;
    if (length > 0 && At<uint8_t>(data + length - 1) == '\r') --length;
  }
  // Answers the full byte count, since any other number, 0 included, would make libcurl fail the
  // transfer at the end of the headers.
  if (length == 0) return static_cast<uint32_t>(n);  // the blank line that ends a header block
  // Needed besides the first check, which allows for two line-end bytes: with a bound of 16384,
  // 16385 characters and a lone LF make 16386 bytes, pass there and are refused here.
  if (length > limits.header_line_bytes) {
    VDK_LOG_WARN(foundation::OnlineLog(), "HTTP header line of {} bytes refused", length);
    return 0;
  }
  const uint32_t kept = LineCount(lines, limits.header_lines);
  if (kept >= limits.header_lines) {
    VDK_LOG_WARN(foundation::OnlineLog(), "HTTP response passes {} header lines: refused",
                 limits.header_lines);
    return 0;
  }
  // With 65530 characters kept and a bound of 65536, a line of 6 still fits and one of 7 is
  // refused.
  if (LineBytes(lines, kept) + length > limits.header_bytes) {
    VDK_LOG_WARN(foundation::OnlineLog(), "HTTP response headers pass {} bytes: refused",
                 limits.header_bytes);
    return 0;
  }
  // The line's characters, terminated, in a block of their own; then the kept copy.
  const uint32_t block = core_runtime::FrameworkAllocate(length + 1, AllocationCategory::kText);
  if (block == 0) return 0;
  std::memcpy(vdk::guest::HostOf(block), vdk::guest::HostOf(data), length);
  At<uint8_t>(block + length) = 0;
  vdk::guest::StackLocal<strings::FrameworkString> line;
  strings::DuplicateString(line.address(), block);
  std::memset(vdk::guest::HostOf(block), 0, length);
  core_runtime::FrameworkRelease(block, AllocationCategory::kText);
  const uint32_t chars = line->chars;
  if (chars == 0) return 0;
  // As in CopyHttpHeaderLines, the vector owns the string once the push succeeds, and a failed
  // push leaves it to be freed here.
  if (!containers::ContainerVectorPushBack32(lines, chars)) {
    strings::StringDestroy(line.address());
    return 0;
  }
  return static_cast<uint32_t>(n);
}
VDK_GUEST_FUNCTION(kHttpCollectHeaderLineEntry, HttpCollectHeaderLine);

uint32_t HttpWriteBody(uint32_t bytes, uint32_t size, uint32_t count, uint32_t request) {
  vdk::guest::Enter<"HttpWriteBody">();
  if (!vdk::guest::Holds<HttpRequest>(request)) return 0;
  HttpRequest& r = At<HttpRequest>(request);
  const uint64_t n = uint64_t{size} * count;
  const uint64_t total = uint64_t{r.body_bytes} + n;
  const uint32_t bound = CurrentHttpResponseLimits().body_bytes;
  // Checked before the sink is called, so a sink sees nothing of the chunk that passes the bound.
  // At 16777000 bytes taken and a bound of 16777216, a chunk of 216 is accepted and one of 217
  // refused.
  if (total > bound) {
    VDK_LOG_WARN(foundation::OnlineLog(), "HTTP response body passes {} bytes: refused", bound);
    return 0;
  }
  if (const uint32_t sink = r.body_sink; sink != 0) {
    const uint32_t taken = vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t, uint32_t)>(
        kResponseSinkWriteSlot, sink, bytes, static_cast<uint32_t>(n));
    // The sink answers a boolean in the low byte; higher bits are ignored, so 0x100 counts as a
    // refusal.
    if ((taken & 0xFF) == 0) return 0;
  }
  // Counted only after the sink took the bytes, and also when there is no sink, which keeps a
  // dropped body within the bound too.
  r.body_bytes = static_cast<uint32_t>(total);
  return static_cast<uint32_t>(n);
}
VDK_GUEST_FUNCTION(kHttpWriteBodyEntry, HttpWriteBody);

uint32_t HttpReadPostBody(uint32_t buffer, uint32_t size, uint32_t count, uint32_t body) {
  vdk::guest::Enter<"HttpReadPostBody">();
  return ReadBody(buffer, size, count, body, kPostBodyReadSlot);
}
VDK_GUEST_FUNCTION(kHttpReadPostBodyEntry, HttpReadPostBody);

uint32_t HttpReadUploadSource(uint32_t buffer, uint32_t size, uint32_t count, uint32_t source) {
  vdk::guest::Enter<"HttpReadUploadSource">();
  return ReadBody(buffer, size, count, source, kUploadSourceReadSlot);
}
VDK_GUEST_FUNCTION(kHttpReadUploadSourceEntry, HttpReadUploadSource);

}  // namespace tavo::online::connections
