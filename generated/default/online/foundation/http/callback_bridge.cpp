// The bridge from libcurl's transfer callbacks to guest functions.
#include "online/foundation/http/callback_bridge.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include <vdk/guest/guest.h>
#include <vdkruntime/guest_thread_scope.h>
#include <vdkruntime/kernel/handles.h>
#include <vdkruntime/logging.h>

#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/state.h"

namespace tavo::online::foundation {
namespace {

using core_runtime::AllocationCategory;

struct Slot {
  std::atomic<uint32_t> function{0};
  std::atomic<uint32_t> data{0};
};

struct Binding {
  std::array<Slot, 3> slots;
};

struct Entry {
  std::weak_ptr<vdk::kernel::KernelObject> owner;
  std::unique_ptr<Binding> binding;
};

std::mutex g_mutex;
// Keyed by the easy handle's object: a record outlives neither its object nor libcurl's handle
// (the object cleans that up), and is dropped once its object is gone.
std::map<const vdk::kernel::KernelObject*, Entry> g_bindings;

Binding* BindingFor(uint32_t handle) {
  const std::shared_ptr<vdk::kernel::KernelObject> object =
      vdk::kernel::HandleTable::Get().LookupObject(handle);
  if (object == nullptr) return nullptr;
  std::lock_guard lock(g_mutex);
  auto it = g_bindings.find(object.get());
  if (it != g_bindings.end() && it->second.owner.lock() == object) return it->second.binding.get();
  std::erase_if(g_bindings, [](const auto& item) { return item.second.owner.expired(); });
  Entry& entry = g_bindings[object.get()];
  entry.owner = object;
  entry.binding = std::make_unique<Binding>();
  return entry.binding.get();
}

using GuestCallback = uint32_t(uint32_t bytes, uint32_t size, uint32_t count, uint32_t data);

// A framework block for one call's bytes, wiped before it is released (bodies may carry tokens).
class CallBlock {
 public:
  explicit CallBlock(uint32_t size)
      : size_(size),
        address_(
            core_runtime::FrameworkAllocate(std::max(size, 1u), AllocationCategory::kLibrary)) {}
  ~CallBlock() {
    if (address_ == 0) return;
    std::memset(vdk::guest::HostOf(address_), 0, size_);
    core_runtime::FrameworkRelease(address_, AllocationCategory::kLibrary);
  }
  CallBlock(const CallBlock&) = delete;
  CallBlock& operator=(const CallBlock&) = delete;

  uint32_t address() const { return address_; }
  uint8_t* host() const { return vdk::guest::HostOf(address_); }

 private:
  uint32_t size_;
  uint32_t address_;
};

// Write and header callbacks: the guest function gets a copy of the bytes; its answer goes back
// to libcurl (the byte count to go on, anything else stops the transfer, CURL_WRITEFUNC_PAUSE
// pauses it).
size_t Deliver(const Slot& slot, const char* bytes, size_t size, size_t count) {
  if (size == 0 || count == 0) return 0;
  if (count > kHttpCallbackMaxChunk / size) return 0;  // more than a call hands: stop the transfer
  const auto total = static_cast<uint32_t>(size * count);
  const uint32_t function = slot.function.load();
  if (function == 0) return total;  // taken and dropped
  vdk::runtime::GuestThreadScope guest;
  if (!guest.ok()) return 0;
  const CallBlock block(total);
  if (block.address() == 0) return 0;
  std::memcpy(block.host(), bytes, total);
  return vdk::guest::Call<GuestCallback>(function, block.address(), static_cast<uint32_t>(size),
                                         static_cast<uint32_t>(count), slot.data.load());
}

size_t HostWrite(char* bytes, size_t size, size_t count, void* user) {
  return Deliver(static_cast<Binding*>(user)->slots[0], bytes, size, count);
}

size_t HostHeader(char* bytes, size_t size, size_t count, void* user) {
  return Deliver(static_cast<Binding*>(user)->slots[1], bytes, size, count);
}

// The read callback: the guest function fills a framework block of at most the size libcurl
// asks for, and answers the bytes it wrote (or CURL_READFUNC_ABORT / CURL_READFUNC_PAUSE).
size_t HostRead(char* buffer, size_t size, size_t count, void* user) {
  const Slot& slot = static_cast<Binding*>(user)->slots[2];
  const uint32_t function = slot.function.load();
  if (function == 0 || size == 0 || size > kHttpCallbackMaxChunk) return 0;  // no more body
  const auto items = static_cast<uint32_t>(std::min<size_t>(count, kHttpCallbackMaxChunk / size));
  const uint32_t capacity = items * static_cast<uint32_t>(size);
  vdk::runtime::GuestThreadScope guest;
  if (!guest.ok()) return CURL_READFUNC_ABORT;
  const CallBlock block(capacity);
  if (block.address() == 0) return CURL_READFUNC_ABORT;
  std::memset(block.host(), 0, capacity);
  const uint32_t written = vdk::guest::Call<GuestCallback>(
      function, block.address(), static_cast<uint32_t>(size), items, slot.data.load());
  if (written == CURL_READFUNC_ABORT || written == CURL_READFUNC_PAUSE) return written;
  if (written > capacity) {
    VDK_LOG_ERROR(OnlineLog(), "HTTP read callback answered {} bytes for a {}-byte buffer", written,
                  capacity);
    return CURL_READFUNC_ABORT;
  }
  std::memcpy(buffer, block.host(), written);
  return written;
}

struct KindOptions {
  CURLoption function;
  CURLoption data;
  curl_write_callback host;
};

constexpr std::array<KindOptions, 3> kKindOptions{{
    {CURLOPT_WRITEFUNCTION, CURLOPT_WRITEDATA, &HostWrite},
    {CURLOPT_HEADERFUNCTION, CURLOPT_HEADERDATA, &HostHeader},
    {CURLOPT_READFUNCTION, CURLOPT_READDATA, &HostRead},
}};

}  // namespace

CURLcode BindHttpCallback(uint32_t handle, CURL* easy, HttpCallbackKind kind, bool is_function,
                          uint32_t word) {
  Binding* binding = BindingFor(handle);
  if (binding == nullptr) return CURLE_OUT_OF_MEMORY;
  const auto index = static_cast<uint32_t>(kind);
  Slot& slot = binding->slots[index];
  (is_function ? slot.function : slot.data).store(word);
  // The function and data options always go together, so that libcurl never pairs one of its
  // own defaults with the bridge's record (or the bridge's function with data of its own).
  const KindOptions& options = kKindOptions[index];
  const CURLcode code = curl_easy_setopt(easy, options.function, options.host);
  if (code != CURLE_OK) return code;
  return curl_easy_setopt(easy, options.data, static_cast<void*>(binding));
}

}  // namespace tavo::online::foundation
