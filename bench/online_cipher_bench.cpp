// The online framework's MD5 and keyed stream cipher per byte against OpenSSL's primitives on the
// same sizes, ratios in one run.
// - Md5VsOpenSsl: Md5Init / Md5Update / Md5Final on a guest buffer against EVP's MD5 (one reused
//   context) on a host buffer of the same bytes.
// - KeyedCipherVsOpenSsl: KeyedTransformBytes (which restarts the keystream from the saved key
//   schedule under the cipher's lock) against OpenSSL's RC4 from a copy of its scheduled key.
#define OPENSSL_SUPPRESS_DEPRECATED  // the stream cipher is only in OpenSSL's low-level interface
#include <cstdint>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/rc4.h>

#include <vdk/ppc/memory.h>
#include <vdkruntime/heap/allocation.h>

#include "guest_pair_bench.h"
#include "online/core_runtime/allocation/allocation_records.h"
#include "online/core_runtime/cipher/cipher_records.h"
#include "online/core_runtime/cipher/keyed_transform.h"
#include "online/core_runtime/cipher/md5.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/foundation/framework/state.h"

namespace {

namespace core = tavo::online::core_runtime;

struct FreshFramework {
  FreshFramework() { tavo::online::foundation::ResetFrameworkState(); }
  ~FreshFramework() { tavo::online::foundation::ResetFrameworkState(); }
};

// Game-message-like bytes.
std::vector<uint8_t> Message(uint32_t size) {
  std::vector<uint8_t> bytes(size);
  uint32_t x = 0x12345678;
  for (uint8_t& b : bytes) {
    x = x * 1103515245 + 12345;
    b = static_cast<uint8_t>(x >> 16);
  }
  return bytes;
}

uint32_t GuestCopy(const std::vector<uint8_t>& bytes) {
  const uint32_t address = vdk::crt::Malloc(static_cast<uint32_t>(bytes.size()));
  if (address != 0)
    std::memcpy(vdk::mem::Host(vdk::guest::Base(), address), bytes.data(), bytes.size());
  return address;
}

void Md5VsOpenSsl(benchmark::State& state) {
  tavo::bench::GuestBenchEnvironment env(16);
  FreshFramework fresh;
  const auto size = static_cast<uint32_t>(state.range(0));
  std::vector<uint8_t> host = Message(size);
  const uint32_t data = GuestCopy(host);
  const uint32_t context = vdk::crt::Malloc(sizeof(core::Md5Context));
  EVP_MD_CTX* evp = EVP_MD_CTX_new();
  if (data == 0 || context == 0 || evp == nullptr) {
    state.SkipWithError("no guest memory or no digest context");
    EVP_MD_CTX_free(evp);
    return;
  }
  uint8_t digest[16];
  unsigned int digest_size = 0;
  tavo::bench::TimeComparedPair(
      state, size,
      [&] {
        EVP_DigestInit_ex(evp, EVP_md5(), nullptr);
        EVP_DigestUpdate(evp, host.data(), host.size());
        EVP_DigestFinal_ex(evp, digest, &digest_size);
        benchmark::DoNotOptimize(digest);
      },
      [&] {
        core::Md5Init(context);
        core::Md5Update(context, data, size);
        core::Md5Final(context);
        benchmark::ClobberMemory();
      },
      [&] {
        const core::Md5Context& md5 = vdk::guest::At<core::Md5Context>(context);
        for (uint32_t i = 0; i < 16; ++i)
          if (md5.digest[i] != digest[i]) return false;
        return digest_size == 16;
      },
      "openssl_ns_per_byte", "framework_ns_per_byte");
  EVP_MD_CTX_free(evp);
}
BENCHMARK(Md5VsOpenSsl)->Arg(64)->Arg(1024)->Arg(16384)->Iterations(2000);

void KeyedCipherVsOpenSsl(benchmark::State& state) {
  tavo::bench::GuestBenchEnvironment env(16);
  FreshFramework fresh;
  const auto size = static_cast<uint32_t>(state.range(0));
  std::vector<uint8_t> host = Message(size);
  const uint32_t data = GuestCopy(host);
  const std::vector<uint8_t> key = Message(16);
  const uint32_t key_bytes = GuestCopy(key);
  const uint32_t cipher = vdk::crt::Malloc(sizeof(core::KeyedCipherRecord));
  const uint32_t lock = vdk::crt::Malloc(sizeof(core::CriticalSectionObject));
  if (data == 0 || key_bytes == 0 || cipher == 0 || lock == 0) {
    state.SkipWithError("no guest memory");
    return;
  }
  core::KeyedCipherRecord& record = vdk::guest::At<core::KeyedCipherRecord>(cipher);
  record.key.first = key_bytes;
  record.key.last = key_bytes + 16;
  record.key.storage_end = key_bytes + 16;
  core::CriticalSectionObjectInit(lock, core::kProcessLockTag);
  record.lock = lock;
  core::KeyedTransformKeySetup(cipher);

  RC4_KEY scheduled;
  RC4_set_key(&scheduled, static_cast<int>(key.size()), key.data());
  RC4_KEY working;
  // Both sides run as often (once before timing, once a round), each over its own copy of the
  // message in place from the scheduled key: their bytes stay equal.
  tavo::bench::TimeComparedPair(
      state, size,
      [&] {
        working = scheduled;
        RC4(&working, host.size(), host.data(), host.data());
        benchmark::DoNotOptimize(host.data());
      },
      [&] {
        core::KeyedTransformBytes(cipher, data, size);
        benchmark::ClobberMemory();
      },
      [&] {
        return std::memcmp(vdk::guest::HostOf(data), host.data(), host.size()) == 0;
      },
      "openssl_ns_per_byte", "framework_ns_per_byte");
  core::CriticalSectionRelease(lock);
}
BENCHMARK(KeyedCipherVsOpenSsl)->Arg(64)->Arg(1024)->Arg(16384)->Iterations(2000);

}  // namespace
