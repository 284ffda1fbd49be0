// libcurl's and zlib's memory on the framework allocator, and libcurl's host adapters.
#include "online/core_runtime/allocation/library_memory.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include <curl/curl.h>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/guest_thread_scope.h>
#include <vdkruntime/logging.h>

#include "online/core_runtime/allocation/allocation_records.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/state.h"

namespace tavo::online::core_runtime {
namespace {

using vdk::guest::At;

constexpr uint32_t kCurlCategory = static_cast<uint32_t>(AllocationCategory::kLibrary);
constexpr uint32_t kCurlBlockHeader = 4;

uint32_t CurlBlockSize(uint32_t p) {
  return At<vdk::be_u32>(p - kCurlBlockHeader);
}

void ReleaseCurlBlock(uint32_t p) {
  vdk::crt::Memset(p, 0, CurlBlockSize(p));  // it may have held a login text
  FrameworkFree(CurrentFrameworkAllocator(), p - kCurlBlockHeader, kCurlCategory);
}

// --- libcurl's host side --------------------------------------------------------------------

// The guest address of a host pointer libcurl holds, or false for memory outside the current
// guest memory (a host block libcurl had before the functions were installed).
bool GuestAddressOfHost(const void* host, uint32_t* address) {
  const auto* bytes = static_cast<const uint8_t*>(host);
  const uint8_t* base = vdk::guest::Base();
  if (bytes < base || static_cast<uint64_t>(bytes - base) > 0xFFFFFFFFu) return false;
  *address = vdk::guest::AddressOf(host);
  return true;
}

void* HostOfBlock(uint32_t p) {
  return p == 0 ? nullptr : vdk::guest::HostOf(p);
}

void* HostCurlMalloc(size_t n) {
  if (n > 0xFFFFFFFFu) return nullptr;
  vdk::runtime::GuestThreadScope guest;
  if (!guest.ok()) return nullptr;
  return HostOfBlock(CurlMalloc(static_cast<uint32_t>(n)));
}

void HostCurlFree(void* host) {
  if (host == nullptr) return;
  vdk::runtime::GuestThreadScope guest;
  if (!guest.ok()) return;
  uint32_t p = 0;
  if (GuestAddressOfHost(host, &p)) {
    CurlFree(p);
  } else {
    std::free(host);
  }
}

void* HostCurlRealloc(void* host, size_t n) {
  if (n > 0xFFFFFFFFu) return nullptr;
  vdk::runtime::GuestThreadScope guest;
  if (!guest.ok()) return nullptr;
  uint32_t p = 0;
  if (host != nullptr && !GuestAddressOfHost(host, &p)) return std::realloc(host, n);
  return HostOfBlock(CurlRealloc(p, static_cast<uint32_t>(n)));
}

char* HostCurlStrdup(const char* text) {
  const size_t n = std::strlen(text) + 1;
  if (n > 0xFFFFFFFFu) return nullptr;
  vdk::runtime::GuestThreadScope guest;
  if (!guest.ok()) return nullptr;
  const uint32_t p = CurlMalloc(static_cast<uint32_t>(n));
  if (p == 0) return nullptr;
  char* copy = reinterpret_cast<char*>(vdk::guest::HostOf(p));
  std::memcpy(copy, text, n);
  return copy;
}

void* HostCurlCalloc(size_t count, size_t size) {
  if (count > 0xFFFFFFFFu || size > 0xFFFFFFFFu) return nullptr;
  vdk::runtime::GuestThreadScope guest;
  if (!guest.ok()) return nullptr;
  return HostOfBlock(CurlCalloc(static_cast<uint32_t>(count), static_cast<uint32_t>(size)));
}

struct CurlBinding {
  std::mutex mutex;
  bool installed = false;  // our functions given to libcurl, not yet taken back
  bool ensured = false;    // EnsureCurlMemoryFunctions made its call
};

CurlBinding& Binding() {
  static CurlBinding binding;
  return binding;
}

// libcurl's global set-up with our functions; a refusal is logged and leaves libcurl
// uninitialised (nothing to clean up), so a later call tries again.
bool InstallLocked(CurlBinding& binding) {
  const CURLcode code = curl_global_init_mem(CURL_GLOBAL_NOTHING, &HostCurlMalloc, &HostCurlFree,
                                             &HostCurlRealloc, &HostCurlStrdup, &HostCurlCalloc);
  if (code != CURLE_OK) {
    VDK_LOG_ERROR(foundation::OnlineLog(), "libcurl's global set-up failed: {} ({})",
                  curl_easy_strerror(code), static_cast<int>(code));
    return false;
  }
  binding.installed = true;
  return true;
}

void ResetCurlBinding() {
  ReleaseCurlMemoryFunctions();
  std::lock_guard lock(Binding().mutex);
  Binding().ensured = false;
}
[[maybe_unused]] const bool g_registered = foundation::OnFrameworkReset(&ResetCurlBinding);

}  // namespace

uint32_t CurlMalloc(uint32_t n) {
  vdk::guest::Enter<"CurlMalloc">();
  if (n > 0xFFFFFFFFu - kCurlBlockHeader) return 0;
  const uint32_t block = FrameworkAlloc(CurrentFrameworkAllocator(), n + kCurlBlockHeader,
                                        kNoSourceFile, kCurlBlockLine, kCurlCategory);
  if (block == 0) return 0;
  At<vdk::be_u32>(block) = n;
  return block + kCurlBlockHeader;
}

uint32_t CurlCalloc(uint32_t count, uint32_t size) {
  vdk::guest::Enter<"CurlCalloc">();
  const uint64_t n = static_cast<uint64_t>(count) * size;
  if (n > 0xFFFFFFFFu) return 0;  // a wrapped product would be a short block
  const uint32_t p = CurlMalloc(static_cast<uint32_t>(n));
  if (p != 0) vdk::crt::Memset(p, 0, static_cast<uint32_t>(n));
  return p;
}

uint32_t CurlStrdup(uint32_t text) {
  vdk::guest::Enter<"CurlStrdup">();
  const uint32_t length = vdk::crt::Strlen(text);
  if (length == 0xFFFFFFFFu) return 0;
  const uint32_t p = CurlMalloc(length + 1);
  if (p != 0) vdk::crt::Memcpy(p, text, length + 1);
  return p;
}

uint32_t CurlRealloc(uint32_t p, uint32_t n) {
  vdk::guest::Enter<"CurlRealloc">();
  if (p == 0) return CurlMalloc(n);
  const uint32_t old = CurlBlockSize(p);
  const uint32_t fresh = CurlMalloc(n);
  if (fresh == 0) return 0;
  vdk::crt::Memcpy(fresh, p, n < old ? n : old);
  ReleaseCurlBlock(p);
  return fresh;
}

void CurlFree(uint32_t p) {
  vdk::guest::Enter<"CurlFree">();
  if (p == 0) return;
  ReleaseCurlBlock(p);
}

uint32_t ZlibAllocCallback(uint32_t /*opaque*/, uint32_t items, uint32_t size) {
  vdk::guest::Enter<"ZlibAllocCallback">();
  if (items == 0 || size == 0) return 0;
  const uint64_t n = static_cast<uint64_t>(items) * size;
  if (n > 0xFFFFFFFFu) return 0;                     // a wrapped product would be a short block
  return FrameworkMalloc(static_cast<uint32_t>(n));  // zero-filled already
}

void ZlibReleaseCallback(uint32_t /*context*/, uint32_t pointer) {
  vdk::guest::Enter<"ZlibReleaseCallback">();
  FrameworkMallocFree(pointer);
}

uint32_t InstallCurlMemoryFunctions(uint32_t object) {
  vdk::guest::Enter<"InstallCurlMemoryFunctions">();
  CurlBinding& binding = Binding();
  std::lock_guard lock(binding.mutex);
  if (!binding.installed) InstallLocked(binding);
  return object;
}

bool EnsureCurlMemoryFunctions() {
  vdk::guest::Enter<"EnsureCurlMemoryFunctions">();
  CurlBinding& binding = Binding();
  std::lock_guard lock(binding.mutex);
  if (binding.ensured) return binding.installed;
  if (!binding.installed && !InstallLocked(binding)) return false;
  binding.ensured = true;
  return true;
}

void ReleaseCurlMemoryFunctions() {
  CurlBinding& binding = Binding();
  std::lock_guard lock(binding.mutex);
  if (!binding.installed) return;
  curl_global_cleanup();
  // libcurl takes new functions only while it is not initialised: the host heap's, then its
  // clean-up again, so later users of libcurl start from the host heap.
  curl_global_init_mem(CURL_GLOBAL_NOTHING, &std::malloc, &std::free, &std::realloc, &strdup,
                       &std::calloc);
  curl_global_cleanup();
  binding.installed = false;
}

bool CurlMemoryFunctionsInstalled() {
  std::lock_guard lock(Binding().mutex);
  return Binding().installed;
}

}  // namespace tavo::online::core_runtime
