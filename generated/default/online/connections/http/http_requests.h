// The framework's HTTP requests (connections_http_records.h: HttpRequest): construction and
// destruction, the reset that clears what a previous use left, the preparations of a GET, a POST
// and an upload filed in an HTTP client's request table under a new request id, and the libcurl
// callbacks they install (response header lines, the response body, the request body).
//
// Every response is bounded (HttpResponseLimits): a header line, the header lines' count and
// bytes, and the body bytes a transfer hands its sink. A transfer that passes a bound is refused
// by its callback (logged), so libcurl ends it with an error and its call ends Failed.
//
// Every option call keeps libcurl's code in the request's last result; a preparation goes on
// whatever the option results were, except that the URL is set only when the method option was
// taken. Preparations run under the client's request lock.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/connections/http/connections_http_records.h"
#include "online/online_methods.h"

namespace tavo::online::connections {

inline constexpr vdk::own::Block kHttpMethods = MethodRun(49, MethodGroup::kHttp);

// The request's slot 0, its deleting destructor.
inline constexpr vdk::guest::Entry<kHttpMethods.Address(0), uint32_t(uint32_t, uint32_t)>
    kHttpRequestDeleteEntry;
// The callbacks, called through the HTTP callback bridge as (bytes, size, count, data).
inline constexpr vdk::guest::Entry<kHttpMethods.Address(1),
                                   uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>
    kHttpCollectHeaderLineEntry;
inline constexpr vdk::guest::Entry<kHttpMethods.Address(2),
                                   uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>
    kHttpWriteBodyEntry;
inline constexpr vdk::guest::Entry<kHttpMethods.Address(3),
                                   uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>
    kHttpReadPostBodyEntry;
inline constexpr vdk::guest::Entry<kHttpMethods.Address(4),
                                   uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>
    kHttpReadUploadSourceEntry;

// The bounds of every response, process-wide (a framework reset brings back the defaults; a 0
// stands for its default).
struct HttpResponseLimits {
  uint32_t header_line_bytes = 16 * 1024;  // one line, its line end excluded
  uint32_t header_lines = 256;             // lines kept for one request, across redirects
  uint32_t header_bytes = 64 * 1024;       // the kept lines' characters together
  uint32_t body_bytes = 16 * 1024 * 1024;  // the body bytes of one transfer
};
HttpResponseLimits CurrentHttpResponseLimits();
void SetHttpResponseLimits(const HttpResponseLimits& limits);

uint32_t HttpRequestTable();

// Its class table, every word 0, and a new easy handle (0 when libcurl refuses one). Returns the
// request.
uint32_t ConstructHttpRequest(uint32_t request);
// Detached from the share, reset (ResetHttpRequest), its easy handle closed and cleared, its
// header lines freed. Returns the request.
uint32_t DestroyHttpRequest(uint32_t request);
// DestroyHttpRequest, then with bit 0 of flags the request goes back (category 3).
uint32_t DeleteHttpRequest(uint32_t request, uint32_t flags);
// A new constructed request (category 3); 0 when no block can be had.
uint32_t NewHttpRequest();

// Last result 0; no header list for libcurl (its code the last result) and the request's list
// closed; the response header lines freed and the list emptied (its storage kept). Alias:
// ResetHttpRequestHeaders.
void ResetHttpRequest(uint32_t request);
inline constexpr auto ResetHttpRequestHeaders = &ResetHttpRequest;

// The common opening of every preparation: flag 0, ResetHttpRequest, the easy handle reset, then
// peer verification, the share handle `share` (0 none), no signals and the header-line callback
// with the request's header lines. libcurl's answer to the last option.
bool PrepareHttpRequestCommon(uint32_t request, uint32_t share);
// The common opening, then the method option (kHttpMethod*: CURLOPT_HTTPGET, POST or UPLOAD) and,
// when it was taken, the URL (the FrameworkString at `url`): true when both were. Any other
// method takes no option and sets no URL. Alias: ConfigureHttpRequest.
bool PrepareHttpRequestByMethod(uint32_t request, uint32_t share, uint32_t method, uint32_t url);
inline constexpr auto ConfigureHttpRequest = &PrepareHttpRequestByMethod;

// The preparations on an HTTP client (serialisation_http_records.h: HttpClientRecord), under its
// request lock: a new request with the process-wide share handle, the method, the URL (the
// FrameworkString at `url`), the header lines (a vector of FrameworkStrings at `headers`, 0 for
// none) and the body's callbacks, filed under the client's next request id, which is returned.
// A request that cannot be made is logged and its id returned unfiled, so starting it finds
// nothing. GET follows redirects and hands the body to `sink` (0 drops it); POST reads the
// body from `body` and hands the response to `sink`; an upload reads `source` and drops the
// response body.
uint32_t PrepareHttpGetRequest(uint32_t client, uint32_t url, uint32_t headers, uint32_t sink);
uint32_t PrepareHttpPostRequest(uint32_t client, uint32_t url, uint32_t headers, uint32_t body,
                                uint32_t sink);
uint32_t PrepareHttpUploadRequest(uint32_t client, uint32_t url, uint32_t headers, uint32_t source);

// A vector of FrameworkStrings (`lines`): every line freed and the vector emptied, its storage
// kept; and the vector `to` made a copy of the lines of `from` (the lines that could not be had
// left out).
void ClearHttpHeaderLines(uint32_t lines);
void CopyHttpHeaderLines(uint32_t to, uint32_t from);

// The header-line callback: `data` holds size x count bytes of one line with its line end
// (CR LF, or LF alone), `lines` is a request's header-line vector. A line is kept without its
// line end (a line without one whole); the empty line is not kept. Returns size x count, or 0
// (the transfer ends) for a line, a count of lines or a sum of bytes past the bounds, for bytes
// the guest does not hold, or when no block can be had.
uint32_t HttpCollectHeaderLine(uint32_t data, uint32_t size, uint32_t count, uint32_t lines);
// The write callback, its data the request: the request's sink's slot 1 with the size x count
// bytes (dropped without a sink). Returns size x count when taken, 0 when the sink refused them
// or the body would pass its bound.
uint32_t HttpWriteBody(uint32_t bytes, uint32_t size, uint32_t count, uint32_t request);
// The read callbacks: the body's read slot for size x count bytes; the bytes copied divided by
// size (the transfer ends when a body answers more than was asked).
uint32_t HttpReadPostBody(uint32_t buffer, uint32_t size, uint32_t count, uint32_t body);
uint32_t HttpReadUploadSource(uint32_t buffer, uint32_t size, uint32_t count, uint32_t source);

}  // namespace tavo::online::connections
