// libcurl's easy, multi and share handles as objects of the process handle table: a framework
// record holds the 32-bit handle (never a host pointer), and the object owns the libcurl handle
// and cleans it up when its last handle is closed. An easy handle must be out of every multi
// handle before it is closed.
#pragma once

#include <cstdint>
#include <string>

#include <curl/curl.h>

namespace tavo::online::core_runtime {

// A new libcurl handle in the handle table; 0 when libcurl or the table refuses it.
uint32_t NewCurlEasyHandle();
uint32_t NewCurlMultiHandle();
uint32_t NewCurlShareHandle();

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

// Closes the handle (the libcurl handle is cleaned up with its object); false for an unknown one.
bool CloseCurlHandle(uint32_t handle);

}  // namespace tavo::online::core_runtime
