// libcurl's write, header and read callbacks bridged to guest functions.
//
// A transfer's callback options hold guest words: a guest code address for the function and a
// guest word for its data. libcurl gets host functions of this bridge and, as their data, the
// bridge's record of the easy handle, which keeps the two guest words of each kind. A host
// function copies libcurl's bytes into a framework block (or out of one, for the read callback)
// and calls the guest function through the function table as (bytes, size, count, data), on the
// performing thread's guest thread (one of its own when the thread has none). The record lives as
// long as the easy handle's object, so libcurl never calls into a released record.
#pragma once

#include <cstdint>

#include <curl/curl.h>

namespace tavo::online::foundation {

enum class HttpCallbackKind : uint32_t { kWrite = 0, kHeader = 1, kRead = 2 };

// The most bytes one call hands a guest function: more than libcurl passes a write or header
// callback, and the largest read a guest function is asked for.
inline constexpr uint32_t kHttpCallbackMaxChunk = 1u << 20;

// Keeps `word` as the kind's guest function (`is_function`) or data word for the easy handle
// `handle` (whose libcurl handle is `easy`) and points libcurl's function and data options of
// the kind at the bridge. A function word of 0 makes the kind's calls do nothing (a write or a
// header is taken and dropped, a read gives the end of the body). libcurl's code of the option
// calls; CURLE_OUT_OF_MEMORY when no record could be made.
CURLcode BindHttpCallback(uint32_t handle, CURL* easy, HttpCallbackKind kind, bool is_function,
                          uint32_t word);

}  // namespace tavo::online::foundation
