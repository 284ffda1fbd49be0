// Sealing and opening a 1 KB payload with a key given for each operation (SealWithKey then
// OpenWithKey: the key pair built and keyed, the stream cipher's copying transform, the HMAC-MD5
// digest appended, then checked in constant time, cut and the inverse transform) against the
// same steps through OpenSSL's primitives on host buffers (openssl_seal_reference.h): RC4_set_key
// and RC4 over a copy, HMAC-MD5 (one reused context keyed each time) appended; then HMAC-MD5
// over the ciphertext compared with CRYPTO_memcmp, RC4_set_key and RC4 into the output. Ratio in
// one run.
#include <cstdint>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include <vdk/guest/guest.h>
#include <vdk/guest/pointer.h>
#include <vdkruntime/heap/allocation.h>

#include "guest_pair_bench.h"
#include "online/client_proxies/sealing/sealed_payloads.h"
#include "online/core_runtime/numbers/byte_array.h"
#include "online/core_runtime/numbers/numbers_records.h"
#include "online/foundation/buffers/accessors.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/objects/objects_records.h"
#include "online/shared_objects/buffers/pooled_buffer.h"
#include "openssl_seal_reference.h"

namespace {

namespace cp = tavo::online::client_proxies;
namespace cr = tavo::online::core_runtime;
namespace fnd = tavo::online::foundation;
namespace so = tavo::online::shared_objects;

constexpr uint32_t kPayloadSize = 1024;

struct FreshFramework {
  FreshFramework() { fnd::ResetFrameworkState(); }
  ~FreshFramework() { fnd::ResetFrameworkState(); }
};

std::vector<uint8_t> Message(uint32_t size, uint32_t seed) {
  std::vector<uint8_t> bytes(size);
  uint32_t x = seed;
  for (uint8_t& b : bytes) {
    x = x * 1103515245 + 12345;
    b = static_cast<uint8_t>(x >> 16);
  }
  return bytes;
}

// The host form: the same steps on host buffers.
struct HostSealer {
  tavo::bench::OpenSslSealReference reference;
  std::vector<uint8_t> key;
  std::vector<uint8_t> sealed;
  std::vector<uint8_t> opened;

  void Seal(const std::vector<uint8_t>& input) { reference.Seal(key, input, sealed); }
  bool Open() { return reference.Open(key, sealed.data(), sealed.size(), opened); }
};

void SealAndOpenVsOpenSsl(benchmark::State& state) {
  tavo::bench::GuestBenchEnvironment env(16);
  FreshFramework fresh;
  const std::vector<uint8_t> payload = Message(kPayloadSize, 0x12345678);
  HostSealer host;
  host.key = Message(16, 0x9E3779B9);

  const uint32_t buffers = vdk::crt::Malloc(3 * sizeof(fnd::PooledBufferView));
  const uint32_t key_bytes = vdk::crt::Malloc(16);
  const uint32_t key = vdk::crt::Malloc(sizeof(cr::ByteArrayRecord));
  if (buffers == 0 || key_bytes == 0 || key == 0) {
    state.SkipWithError("no guest memory");
    return;
  }
  const uint32_t input = buffers;
  const uint32_t sealed = buffers + sizeof(fnd::PooledBufferView);
  const uint32_t opened = sealed + sizeof(fnd::PooledBufferView);
  so::PooledBufferCreate(input, kPayloadSize);
  std::memcpy(vdk::guest::HostOf(fnd::PooledBufferData(input)), payload.data(), payload.size());
  fnd::PooledBufferSetSize(input, kPayloadSize);
  so::PooledBufferCreate(sealed, 2 * kPayloadSize);
  so::PooledBufferCreate(opened, 2 * kPayloadSize);
  std::memcpy(vdk::guest::HostOf(key_bytes), host.key.data(), host.key.size());
  cr::ByteArrayFromBytes(key, key_bytes, 16);

  bool host_ok = true;
  bool guest_ok = true;
  tavo::bench::TimePair(
      state, kPayloadSize,
      [&] {
        host.Seal(payload);
        host_ok = host.Open() && host_ok;
        benchmark::DoNotOptimize(host.opened.data());
      },
      [&] {
        guest_ok = cp::SealWithKey(input, sealed, key) && guest_ok;
        guest_ok = cp::OpenWithKey(sealed, opened, key) && guest_ok;
        benchmark::ClobberMemory();
      },
      "openssl_ns_per_byte", "framework_ns_per_byte");
  // Both forms give the same sealed bytes.
  const bool same = fnd::PooledBufferSize(sealed) == host.sealed.size() &&
                    std::memcmp(vdk::guest::HostOf(fnd::PooledBufferData(sealed)),
                                host.sealed.data(), host.sealed.size()) == 0;
  if (!host_ok || !guest_ok || !same) state.SkipWithError("the two forms disagree");
  cr::ByteArrayDestroy(key);
  so::PooledBufferDestroy(opened);
  so::PooledBufferDestroy(sealed);
  so::PooledBufferDestroy(input);
}
BENCHMARK(SealAndOpenVsOpenSsl)->Iterations(2000);

}  // namespace
