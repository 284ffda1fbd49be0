// libcurl's easy, multi and share handles as objects of the process handle table: a framework
// record holds the 32-bit handle (never a host pointer), and the object owns the libcurl handle
// and cleans it up when its last handle is closed. An easy handle must be out of every multi
// handle before it is closed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <curl/curl.h>

namespace tavo::online::core_runtime {

// A new libcurl handle in the handle table; 0 when libcurl or the table refuses it. An easy handle
// starts with no proxy (libcurl does not read the host's proxy variables for it) and HTTPS as its
// only protocol, redirects included.
uint32_t NewCurlEasyHandle();
uint32_t NewCurlMultiHandle();
uint32_t NewCurlShareHandle();

// curl_easy_reset of an easy handle, after which it starts again as a new one does (no proxy,
// HTTPS only); the name answers and header list it kept for its old options are dropped.
// CURLE_BAD_FUNCTION_ARGUMENT for a handle that is not an easy handle.
CURLcode ResetCurlEasyHandle(uint32_t handle);

// The libcurl handle behind a handle; null for an unknown handle or one of another kind.
CURL* CurlEasyOf(uint32_t handle);
CURLM* CurlMultiOf(uint32_t handle);
CURLSH* CurlShareOf(uint32_t handle);

// The names an easy handle's transfer looks up: its server's and its proxy's.
enum class CurlPinnedName : uint32_t { kServer = 0, kProxy = 1 };
// Gives libcurl `entry` (a CURLOPT_RESOLVE line, "" for none) as the easy handle's answer for its
// server's or its proxy's name. The handle's object keeps the list libcurl reads at the start of
// each transfer until it is replaced or the handle is closed. CURLE_BAD_FUNCTION_ARGUMENT for a
// handle that is not an easy handle.
CURLcode PinCurlName(uint32_t handle, CurlPinnedName which, const std::string& entry);

// The server a transfer's URL names and the answers the network layer's lookup gave for it
// (none: no reachable one). The easy handle's object keeps it for the checks made at each of
// the transfer's connections and requests; an empty host names no server.
struct CurlServerAnswer {
  std::string host;
  long port = 0;
  std::vector<uint32_t> addresses;  // host byte order
};
// Replaces the easy handle's server answer; false for a handle that is not an easy handle.
bool KeepCurlServerAnswer(uint32_t handle, CurlServerAnswer answer);
// The easy handle's server answer (an empty one when none was kept or the handle is unknown).
CurlServerAnswer CurlServerAnswerOf(uint32_t handle);

// A request's list of extra header lines (libcurl's string list) as a handle-table object.
// Appends `line` to the list of handle `list` (a new list when 0) and returns the list's handle;
// 0 when libcurl or the table refuses, the list staying as it was.
uint32_t AppendCurlHeaderLine(uint32_t list, const std::string& line);
// The lines of a header list, in order (empty for an unknown handle).
std::vector<std::string> CurlHeaderLinesOf(uint32_t list);
// Gives the easy handle's transfer the header list (0 for none) as CURLOPT_HTTPHEADER; the easy
// handle's object keeps the list alive while it uses it, whoever closes the list's handle.
// CURLE_BAD_FUNCTION_ARGUMENT for a handle that is not an easy handle or an unknown list.
CURLcode SetCurlHeaderList(uint32_t handle, uint32_t list);

// Closes the handle (the libcurl handle is cleaned up with its object); false for an unknown one.
bool CloseCurlHandle(uint32_t handle);

}  // namespace tavo::online::core_runtime
