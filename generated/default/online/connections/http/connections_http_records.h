// The framework's HTTP request object and the response a caller receives, as they lie in guest
// memory. The HTTP client that files the requests is serialisation_http_records.h's
// HttpClientRecord (also `HttpTransferManager`); its request records
// (HttpRequestRecordEntry, also `HttpPendingTransfer`) are kept there.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/collections/collections_web_records.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::connections {

// One libcurl easy handle with its options: the request's class table, easy handle, last
// libcurl result and header list (collections::HttpRequestRecord), then the response's header
// lines (FrameworkString words, each without its line end). The write callback's data is the
// request itself: the response sink and the body bytes the sink has taken so far are kept in
// the two words after the header lines.
struct HttpRequest {
  collections::HttpRequestRecord head;
  vdk::be_u32 reserved;
  strings::Vector response_headers;
  vdk::be_u32 body_sink;   // slot 1: (sink, bytes, count) -> true when taken; 0 none
  vdk::be_u32 body_bytes;  // body bytes delivered to the sink by the current transfer
  vdk::be_u8 flag;
  vdk::Pad<3> pad;
};
VDK_RECORD_SIZE(HttpRequest, 44);
VDK_RECORD_OFFSET(HttpRequest, response_headers, 20);
VDK_RECORD_OFFSET(HttpRequest, body_sink, 32);
VDK_RECORD_OFFSET(HttpRequest, body_bytes, 36);
VDK_RECORD_OFFSET(HttpRequest, flag, 40);

// What the caller of an HTTP call receives: the status code, then the response's header lines.
struct HttpResponse {
  vdk::be_u32 status;
  strings::Vector header_lines;
};
VDK_RECORD_SIZE(HttpResponse, 16);
VDK_RECORD_OFFSET(HttpResponse, header_lines, 4);

// The request preparations' methods (PrepareHttpRequestByMethod).
inline constexpr uint32_t kHttpMethodGet = 0;
inline constexpr uint32_t kHttpMethodPost = 1;
inline constexpr uint32_t kHttpMethodUpload = 2;

// Method slots of the body sources: a POST body's length is slot 1 and its read slot 2, an
// upload source's the other way round; a read is (source, buffer, bytes) -> bytes copied.
inline constexpr uint32_t kPostBodyLengthSlot = 1;
inline constexpr uint32_t kPostBodyReadSlot = 2;
inline constexpr uint32_t kUploadSourceLengthSlot = 2;
inline constexpr uint32_t kUploadSourceReadSlot = 1;
// A response sink's slot: (sink, bytes, count) -> true when it took them.
inline constexpr uint32_t kResponseSinkWriteSlot = 1;

}  // namespace tavo::online::connections
