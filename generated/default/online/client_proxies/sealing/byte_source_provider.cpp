// The byte-source provider slot, its default, the forwarding operations and the fetch cache.
#include "online/client_proxies/sealing/byte_source_provider.h"

#include <array>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/guest/method.h>
#include <vdk/guest/pointer.h>
#include <vdk/guest/strings.h>
#include <vdkruntime/logging.h>

#include "online/client_proxies/sealing/client_proxies_sealing_records.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/numbers/byte_array.h"
#include "online/core_runtime/numbers/numbers_records.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/generation_address.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/text/c_string.h"

namespace tavo::online::client_proxies {
namespace {

using vdk::guest::At;

// The position in the array is the slot number, so entries 1 to 4 must stay in the order of
// kFetchBytesAsyncSlot to kQueryProviderSlot. Slot 0 has no method: the default provider is not to
// be deleted through its class.
constexpr std::array<uint32_t, 5> kDefaultProviderSlots{
    0, kDefaultFetchBytesAsyncEntry.kAddress, kDefaultFetchBytesEntry.kAddress,
    kDefaultFetchBytesAsync2Entry.kAddress, kDefaultQueryProviderEntry.kAddress};
constinit const foundation::FrameworkClass kDefaultProviderClass{"DefaultByteSourceProvider",
                                                                 kDefaultProviderSlots};
// Neither request class has a method to call; their tables only tell a live request from a
// destroyed one.
constexpr std::array<uint32_t, 1> kRequestSlots{0};
constinit const foundation::FrameworkClass kRequestClass{"ProviderRequest", kRequestSlots};
constinit const foundation::FrameworkClass kRequestBaseClass{"ProviderRequestBase", kRequestSlots};
constinit foundation::GenerationAddress g_default_provider;

// The longest cache text or text a key is made of.
constexpr size_t kLongestKeyText = 1024;

// The three words are set and read together, so that a fetch never pairs one configuration's cache
// text with another's second provider. `cache_text` is an address: its characters are read each
// time a key is made, so the text has to stay in place while it is configured.
struct Words {
  uint32_t cache_text = 0;
  uint32_t setting_word = 0;
  uint32_t second_provider = 0;
};

using CacheKey = std::tuple<std::string, uint32_t, std::string>;

// `provider` is atomic and used without the mutex, which guards the words and the cache.
struct State {
  std::atomic<uint32_t> provider{0};
  std::mutex mutex;  // a leaf: nothing is called while it is held
  Words words;
  std::map<CacheKey, std::vector<uint8_t>> cache;
};
State& TheState() {
  static State state;
  return state;
}

// The writes go through a volatile pointer so that the compiler keeps them, although the vector is
// usually freed or overwritten right afterwards.
void WipeBytes(std::vector<uint8_t>& bytes) {
  volatile uint8_t* p = bytes.data();
  for (size_t i = 0; i < bytes.size(); ++i) p[i] = 0;
}

// Clearing the map frees the vectors without erasing their contents, so the wipe has to come
// first.
void WipeCache(std::map<CacheKey, std::vector<uint8_t>>& cache) {
  for (auto& entry : cache) WipeBytes(entry.second);
  cache.clear();
}

void ResetState() {
  State& state = TheState();
  // The stored address belongs to the ending framework generation. With the slot back at 0, the
  // next ByteSourceProvider call installs the new generation's default.
  state.provider.store(0);
  std::lock_guard lock(state.mutex);
  state.words = {};
  WipeCache(state.cache);
}
// The initializer is what registers the reset; the value itself is not used.
[[maybe_unused]] const bool g_registered = foundation::OnFrameworkReset(&ResetState);

// Returns a copy, so callers can go on to call a provider without holding the mutex.
Words CurrentWords() {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  return state.words;
}

// The key of (cache text, selector, text); none when a text is longer than a key holds (a key of
// its first characters would answer it with another text's bytes), so such a fetch is not cached.
std::optional<CacheKey> MakeKey(uint32_t cache_text, uint32_t selector, uint32_t text) {
  std::string texts[2];
  const uint32_t addresses[2] = {cache_text, text};
  for (int n = 0; n < 2; ++n) {
    // The limit is one more than the longest text allowed, which makes the two cases
    // distinguishable: 1,024 characters give 1,024 and are accepted, while anything longer gives
    // 1,025 and is refused.
    const uint32_t length = foundation::HeldTextLength(addresses[n], kLongestKeyText + 1);
    if (length > kLongestKeyText) return std::nullopt;
    if (length != 0) texts[n] = vdk::guest::ReadString(addresses[n], length);
  }
  // The parts are compared one by one, not joined, so ("ab", 1, "c") and ("a", 1, "bc") are
  // different keys.
  return CacheKey{std::move(texts[0]), selector, std::move(texts[1])};
}

uint32_t DefaultFetchBytesAsync(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {
  return 0;
}
VDK_GUEST_FUNCTION(kDefaultFetchBytesAsyncEntry, DefaultFetchBytesAsync);

// `out` is raw storage when this is called, so even an empty answer has to build the array; the
// caller will destroy it.
uint32_t DefaultFetchBytes(uint32_t out, uint32_t, uint32_t, uint32_t) {
  return core_runtime::ByteArrayInit(out);
}
VDK_GUEST_FUNCTION(kDefaultFetchBytesEntry, DefaultFetchBytes);

uint32_t DefaultFetchBytesAsync2(uint32_t, uint32_t, uint32_t, uint32_t) {
  return 0;
}
VDK_GUEST_FUNCTION(kDefaultFetchBytesAsync2Entry, DefaultFetchBytesAsync2);

uint32_t DefaultQueryProvider(uint32_t out, uint32_t, uint32_t) {
  return ConstructProviderRequest(out, 0, 0);
}
VDK_GUEST_FUNCTION(kDefaultQueryProviderEntry, DefaultQueryProvider);

// Slot 2: its result record comes first, the provider second.
uint32_t ProviderFetch(uint32_t provider, uint32_t out, uint32_t selector, uint32_t text) {
  // CallMethod passes the object as the first argument, but this slot expects the result's address
  // there. The method's address is therefore looked up first and called with the arguments in the
  // slot's order.
  return vdk::guest::Call<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
      vdk::guest::MethodAddress(provider, kFetchBytesSlot), out, provider, selector, text);
}

}  // namespace

// Only the address is kept: the previous provider is not released, and the new one must outlive
// its use here. Storing 0 brings the default back at the next use.
uint32_t SetByteSourceProvider(uint32_t provider) {
  vdk::guest::Enter<"SetByteSourceProvider">();
  TheState().provider.store(provider);
  return provider;
}

uint32_t DefaultByteSourceProvider() {
  return g_default_provider.Get([] {
    // The object has no data, just its class word, hence 4 bytes. When the allocation fails, 0 is
    // returned as the address.
    const uint32_t object = core_runtime::FrameworkAllocate(
        4, core_runtime::AllocationCategory::kObject);
    if (object != 0) At<vdk::be_u32>(object) = kDefaultProviderClass.Table();
    return object;
  });
}

uint32_t ByteSourceProvider() {
  State& state = TheState();
  uint32_t provider = state.provider.load();
  if (provider == 0) {
    uint32_t expected = 0;
    provider = DefaultByteSourceProvider();
    // The exchange succeeds only while the slot is still null. If another thread filled it
    // meanwhile, `expected` receives that provider and it is returned, so a provider set in
    // between is not replaced by the default.
    if (!state.provider.compare_exchange_strong(expected, provider)) provider = expected;
  }
  return provider;
}

void ConfigureByteSourceCache(uint32_t cache_text, uint32_t setting_word,
                              uint32_t second_provider) {
  vdk::guest::Enter<"ConfigureByteSourceCache">();
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  // Entries already cached are kept. Those made under another cache text stay out of reach until
  // that text is configured again, and still count towards the limit.
  state.words = {cache_text, setting_word, second_provider};
}

uint32_t ByteSourceSetting() {
  return CurrentWords().setting_word;
}

bool FetchBytesAsync(uint32_t operation, uint32_t selector, uint32_t text, uint32_t result) {
  vdk::guest::Enter<"FetchBytesAsync">();
  const uint32_t provider = ByteSourceProvider();
  return vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
             kFetchBytesAsyncSlot, provider, operation, selector, text, result) != 0;
}

uint32_t FetchBytes(uint32_t out, uint32_t selector, uint32_t text) {
  vdk::guest::Enter<"FetchBytes">();
  const uint32_t provider = ByteSourceProvider();
  const Words words = CurrentWords();
  // Without a cache text the provider builds `out` itself, so it must not be initialized
  // beforehand on this path.
  if (words.cache_text == 0) return ProviderFetch(provider, out, selector, text);
  core_runtime::ByteArrayInit(out);
  if (LoadCachedBytes(words.cache_text, selector, text, out)) return out;
  // With a cache text configured, the provider in force is not asked at all. A miss with no second
  // provider gives an empty array, and nothing is stored.
  if (words.second_provider == 0) return out;
  vdk::guest::StackLocal<core_runtime::ByteArrayRecord> answer;
  // The second provider builds `answer`, which is why it is not initialized here and has to be
  // destroyed after the copy.
  ProviderFetch(words.second_provider, answer.address(), selector, text);
  core_runtime::ByteArrayAssign(out, answer.address());
  core_runtime::ByteArrayDestroy(answer.address());
  // An empty answer is stored too, so the next fetch for the same key is a hit with no bytes and
  // the second provider is not asked again.
  StoreCachedBytes(words.cache_text, selector, text, out);
  return out;
}

bool FetchBytesAsync2(uint32_t operation, uint32_t selector, uint32_t result) {
  vdk::guest::Enter<"FetchBytesAsync2">();
  const uint32_t provider = ByteSourceProvider();
  return vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
             kFetchBytesAsync2Slot, provider, operation, selector, result) != 0;
}

uint32_t QueryProvider(uint32_t out, uint32_t argument) {
  vdk::guest::Enter<"QueryProvider">();
  const uint32_t provider = ByteSourceProvider();
  // As in ProviderFetch, the result's address goes before the provider.
  return vdk::guest::Call<uint32_t(uint32_t, uint32_t, uint32_t)>(
      vdk::guest::MethodAddress(provider, kQueryProviderSlot), out, provider, argument);
}

bool LoadCachedBytes(uint32_t cache_text, uint32_t selector, uint32_t text, uint32_t out) {
  vdk::guest::Enter<"LoadCachedBytes">();
  const std::optional<CacheKey> key = MakeKey(cache_text, selector, text);
  if (!key) return false;
  std::vector<uint8_t> bytes;
  {
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    const auto found = state.cache.find(*key);
    if (found == state.cache.end()) return false;
    // The bytes are copied out under the lock and written to guest memory after it is released,
    // because ByteArrayResize must not run while the mutex is held.
    bytes = found->second;
  }
  bool stored = true;
  if (!bytes.empty()) {
    const uint32_t first = core_runtime::ByteArrayResize(out, static_cast<uint32_t>(bytes.size()));
    // If the array cannot get its storage, the result is false, and FetchBytes treats that like a
    // miss.
    stored = first != 0;
    if (stored) std::memcpy(vdk::guest::HostOf(first), bytes.data(), bytes.size());
  } else {
    // An entry with no bytes is still a hit: `out` is emptied and the result is true.
    core_runtime::ByteArrayResize(out, 0);
  }
  // The local copy may hold key material, so it is wiped whether or not it was delivered.
  WipeBytes(bytes);
  return stored;
}

void StoreCachedBytes(uint32_t cache_text, uint32_t selector, uint32_t text, uint32_t bytes) {
  vdk::guest::Enter<"StoreCachedBytes">();
  if (!vdk::guest::Holds<core_runtime::ByteArrayRecord>(bytes)) return;
  const uint32_t length = core_runtime::ByteArrayLength(At<core_runtime::ByteArrayRecord>(bytes));
  const uint32_t data = core_runtime::ByteArrayData(bytes);
  // An array whose data does not lie wholly in guest memory is ignored, since the memcpy below
  // reads `length` bytes from it. An empty array needs no data and passes.
  if (length != 0 && !vdk::guest::HoldsBytes(data, length)) return;
  std::optional<CacheKey> key = MakeKey(cache_text, selector, text);
  if (!key) return;
  std::vector<uint8_t> copy(length);
  if (length != 0) std::memcpy(copy.data(), vdk::guest::HostOf(data), length);
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  const auto found = state.cache.find(*key);
  if (found != state.cache.end()) {
    // The old bytes are wiped before the assignment, which would free them as they are.
    WipeBytes(found->second);
    found->second = std::move(copy);
    return;
  }
  // Checked only after the lookup, so a full cache still replaces the bytes of keys it has. With
  // 256 entries, a store under a 257th key is dropped and its copy wiped; no older entry makes
  // room.
  if (state.cache.size() >= kByteSourceCacheEntries) {
    WipeBytes(copy);
    VDK_LOG_WARN(foundation::OnlineLog(), "byte-source cache full: an entry is not kept");
    return;
  }
  state.cache.emplace(std::move(*key), std::move(copy));
}

uint32_t ConstructProviderRequest(uint32_t request, uint32_t word1, uint32_t word2) {
  ProviderRequestRecord& record = At<ProviderRequestRecord>(request);
  record.table = kRequestClass.Table();
  record.word1 = word1;
  record.word2 = word2;
  return request;
}

// Only the class word changes. The two words stay as they were, and the storage remains the
// caller's.
void DestroyProviderRequest(uint32_t request) {
  At<ProviderRequestRecord>(request).table = kRequestBaseClass.Table();
}

}  // namespace tavo::online::client_proxies
