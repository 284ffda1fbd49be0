// An HTTP transfer's named option setters and its response-code query.
#include "online/core_runtime/http/transfer_setters.h"

#include <array>

#include <curl/curl.h>

#include <vdk/guest/guest.h>

#include "online/foundation/http/transfer_options.h"

namespace tavo::online::core_runtime {
namespace {

using foundation::HttpTransferSetOptionValue;
using foundation::HttpTransferSetOptionValue64;

// The function and data options of one callback kind, the function first.
bool SetCallbackPair(uint32_t transfer, CURLoption function_option, uint32_t function,
                     CURLoption data_option, uint32_t data) {
  // The && stops after a failed function option, so the data option is then not tried and the
  // transfer's last result remains the function option's code.
  return HttpTransferSetOptionValue(transfer, function_option, function) &&
         HttpTransferSetOptionValue(transfer, data_option, data);
}

}  // namespace

bool HttpTransferSetFollowLocation(uint32_t transfer, uint32_t follow) {
  vdk::guest::Enter<"HttpTransferSetFollowLocation">();
  // Just the low byte counts as the flag: 0x101 gives 1, while 0x100 gives 0.
  return HttpTransferSetOptionValue(transfer, CURLOPT_FOLLOWLOCATION, (follow & 0xFF) != 0 ? 1 : 0);
}

bool HttpTransferSetBufferSize(uint32_t transfer, uint32_t size) {
  vdk::guest::Enter<"HttpTransferSetBufferSize">();
  return HttpTransferSetOptionValue(transfer, CURLOPT_BUFFERSIZE, size);
}

bool HttpTransferSetMethod(uint32_t transfer, uint32_t method) {
  vdk::guest::Enter<"HttpTransferSetMethod">();
  // The position in this array is the method number, so reordering the entries would change what
  // callers ask for.
  constexpr std::array<uint32_t, 3> kMethodOptions{CURLOPT_HTTPGET, CURLOPT_POST, CURLOPT_UPLOAD};
  // The bound is checked before indexing: method 1 picks CURLOPT_POST, while 3, or a negative
  // number passed as unsigned, falls to 0.
  const uint32_t option = method < kMethodOptions.size() ? kMethodOptions[method] : 0;
  return HttpTransferSetOptionValue(transfer, option, 1);
}

bool HttpTransferSetWriteCallback(uint32_t transfer, uint32_t function, uint32_t data) {
  vdk::guest::Enter<"HttpTransferSetWriteCallback">();
  return SetCallbackPair(transfer, CURLOPT_WRITEFUNCTION, function, CURLOPT_WRITEDATA, data);
}

bool HttpTransferSetHeaderCallback(uint32_t transfer, uint32_t function, uint32_t data) {
  vdk::guest::Enter<"HttpTransferSetHeaderCallback">();
  return SetCallbackPair(transfer, CURLOPT_HEADERFUNCTION, function, CURLOPT_HEADERDATA, data);
}

bool HttpTransferSetReadCallback(uint32_t transfer, uint32_t function, uint32_t data,
                                 int32_t size) {
  vdk::guest::Enter<"HttpTransferSetReadCallback">();
  // The size is set twice because libcurl reads a POST body's length and an upload's length from
  // different options. Widening through int64_t keeps the sign: -1 becomes 0xFFFFFFFFFFFFFFFF,
  // where zero-extension would announce a body of 4294967295 bytes.
  return SetCallbackPair(transfer, CURLOPT_READFUNCTION, function, CURLOPT_READDATA, data) &&
         HttpTransferSetOptionValue64(transfer, CURLOPT_POSTFIELDSIZE_LARGE,
                                      static_cast<uint64_t>(int64_t{size})) &&
         HttpTransferSetOptionValue(transfer, CURLOPT_INFILESIZE, static_cast<uint32_t>(size));
}

int32_t HttpTransferGetResponseCode(uint32_t transfer) {
  vdk::guest::Enter<"HttpTransferGetResponseCode">();
  // The query writes its answer to a guest address, so the result needs a cell in guest memory and
  // not a host variable; it is read back from there as a big-endian word.
  vdk::guest::StackLocal<vdk::be_s32> code;
  // The query's own result is not passed on. Since libcurl also reports 0 before a response has
  // arrived, a caller that must tell the two apart has to look at the transfer's last result.
  foundation::HttpTransferGetInfo(transfer, CURLINFO_RESPONSE_CODE, code.address());
  return vdk::guest::At<vdk::be_s32>(code.address());
}

}  // namespace tavo::online::core_runtime
