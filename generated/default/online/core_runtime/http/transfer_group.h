// The HTTP transfer group's locked operations on its libcurl multi handle
// (HttpTransferGroupRecord): each runs under the group's lock and answers libcurl's result.
// Easy and multi handles are handles of the handle table (curl_handles.h); an unknown one gives
// CURLM_BAD_HANDLE / CURLM_BAD_EASY_HANDLE (CURLE_BAD_FUNCTION_ARGUMENT for the information
// query) without calling libcurl.
#pragma once

#include <cstdint>

#include <curl/curl.h>

namespace tavo::online::core_runtime {

// curl_multi_add_handle / curl_multi_remove_handle of the easy handle. Alias of the add:
// HttpTransferGroupAdd.
CURLMcode HttpMultiAdd(uint32_t group, uint32_t easy_handle);
CURLMcode HttpMultiRemove(uint32_t group, uint32_t easy_handle);
// curl_multi_perform; the running-transfer count goes to the group's record.
CURLMcode HttpMultiPerform(uint32_t group);
// curl_multi_info_read: the next message (host memory of libcurl's, valid until the next call on
// the multi handle; null when none), the number still queued stored at the guest address
// `queued` when it is not 0.
CURLMsg* HttpMultiInfoRead(uint32_t group, uint32_t queued);
// curl_easy_getinfo of one of the group's transfers into the host value `out` of the type
// libcurl writes for `info`.
CURLcode HttpMultiGetInfo(uint32_t group, uint32_t easy_handle, CURLINFO info, void* out);

}  // namespace tavo::online::core_runtime
