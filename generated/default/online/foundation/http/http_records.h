// The framework's HTTP transfer as it lies in guest memory: the words every transfer starts with.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

namespace tavo::online::foundation {

// An HTTP transfer's leading words: the transfer's own first word, its libcurl easy handle (a
// handle of the handle table, core_runtime/http/curl_handles.h, never a host pointer) and the result
// code of the most recent libcurl call made through it (a CURLcode, 0 = success). The words after
// them belong to the transfer's owner.
struct HttpTransferRecord {
  vdk::be_u32 first_word;
  vdk::be_u32 easy_handle;
  vdk::be_u32 last_result;
};
VDK_RECORD_SIZE(HttpTransferRecord, 12);
VDK_RECORD_OFFSET(HttpTransferRecord, easy_handle, 4);
VDK_RECORD_OFFSET(HttpTransferRecord, last_result, 8);

}  // namespace tavo::online::foundation
