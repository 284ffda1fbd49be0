// An HTTP transfer's named libcurl option setters and its response-code query
// (foundation::HttpTransferRecord). Each sets its options through the transfer's generic option
// call (foundation/http/transfer_options.h) one at a time, stops at the first failure (the
// options set before it stay set), keeps libcurl's code of the latest call as the transfer's
// last result and answers whether it was 0.
#pragma once

#include <cstdint>

namespace tavo::online::core_runtime {

// CURLOPT_FOLLOWLOCATION: 1 when the low byte of `follow` is non-zero, else 0.
bool HttpTransferSetFollowLocation(uint32_t transfer, uint32_t follow);
// CURLOPT_BUFFERSIZE = size, unchanged (libcurl refuses sizes outside its range).
bool HttpTransferSetBufferSize(uint32_t transfer, uint32_t size);

// The request method: 0 CURLOPT_HTTPGET, 1 CURLOPT_POST, 2 CURLOPT_UPLOAD, each set to 1. Any other
// method is passed on as option number 0, which libcurl refuses (CURLE_UNKNOWN_OPTION).
bool HttpTransferSetMethod(uint32_t transfer, uint32_t method);
// CURLOPT_WRITEFUNCTION = function, then CURLOPT_WRITEDATA = data (guest words).
bool HttpTransferSetWriteCallback(uint32_t transfer, uint32_t function, uint32_t data);
// CURLOPT_HEADERFUNCTION = function, then CURLOPT_HEADERDATA = data.
bool HttpTransferSetHeaderCallback(uint32_t transfer, uint32_t function, uint32_t data);
// CURLOPT_READFUNCTION = function, CURLOPT_READDATA = data, CURLOPT_POSTFIELDSIZE_LARGE = size
// (sign-extended, so -1 stays "unknown") and CURLOPT_INFILESIZE = size, in this order.
bool HttpTransferSetReadCallback(uint32_t transfer, uint32_t function, uint32_t data, int32_t size);
// CURLINFO_RESPONSE_CODE; 0 when libcurl cannot answer (the transfer's last result tells).
int32_t HttpTransferGetResponseCode(uint32_t transfer);

}  // namespace tavo::online::core_runtime
