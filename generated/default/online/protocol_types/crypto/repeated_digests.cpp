// Repeated digests with a given hasher or the default digest object, at once or posted.
#include "online/protocol_types/crypto/repeated_digests.h"

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>

#include "online/connections/calls/call_context.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/serialisation/crypto/hashers.h"
#include "online/serialisation/crypto/message_signatures.h"
#include "online/serialisation/crypto/serialisation_hasher_records.h"

namespace tavo::online::protocol_types {
namespace {

static_assert(sizeof(serialisation::HasherRecord) == kDefaultDigestObjectSize);

// A posting that did not hand the digest object to a job deletes it.
bool DeleteUnposted(bool posted, uint32_t digest) {
  if (!posted) DeleteDefaultDigest(digest);
  return posted;
}

// Runs `use` with a default digest object built on the guest stack and torn down after.
template <typename Use>
void WithStackDigest(Use&& use) {
  vdk::guest::StackLocal<serialisation::HasherRecord> digest;
  serialisation::Md5HasherInit(digest.address());
  use(digest.address());
  serialisation::HasherDeletingDestructor(digest.address(), 0);
}

}  // namespace

uint32_t DefaultDigestInit(uint32_t object) {
  return serialisation::Md5HasherInit(object);
}

void DefaultDigestReset(uint32_t object) {
  serialisation::HasherDeletingDestructor(object, 0);
}

uint32_t NewDefaultDigest() {
  vdk::guest::Enter<"NewDefaultDigest">();
  const uint32_t object =
      core_runtime::FrameworkNew(kDefaultDigestObjectSize, core_runtime::kNoSourceFile, 0);
  return object == 0 ? 0 : DefaultDigestInit(object);
}

void DeleteDefaultDigest(uint32_t object) {
  if (object != 0) vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, object, 1u);
}

uint32_t HashTextRepeatedly(uint32_t out, uint32_t hasher, uint32_t text, uint32_t iterations) {
  vdk::guest::Enter<"HashTextRepeatedly">();
  return serialisation::HashRepeatedlyCStr(out, hasher, text, iterations);
}

uint32_t HashBufferRepeatedly(uint32_t out, uint32_t hasher, uint32_t input, uint32_t iterations) {
  vdk::guest::Enter<"HashBufferRepeatedly">();
  return serialisation::HashRepeatedly(out, hasher, input, iterations);
}

uint32_t HashBufferWithDefaultHasher(uint32_t out, uint32_t input, uint32_t iterations) {
  vdk::guest::Enter<"HashBufferWithDefaultHasher">();
  WithStackDigest([&](uint32_t digest) {
    serialisation::HashRepeatedly(out, digest, input, iterations);
  });
  return out;
}

uint32_t HashTextWithDefaultHasher(uint32_t out, uint32_t text, uint32_t iterations) {
  vdk::guest::Enter<"HashTextWithDefaultHasher">();
  WithStackDigest([&](uint32_t digest) {
    serialisation::HashRepeatedlyCStr(out, digest, text, iterations);
  });
  return out;
}

bool PostTextWithNewHasher(uint32_t call, uint32_t text, uint32_t a, uint32_t b, uint32_t c,
                           uint32_t d) {
  vdk::guest::Enter<"PostTextWithNewHasher">();
  const uint32_t digest = NewDefaultDigest();
  return DeleteUnposted(connections::PostCallPayloadText(call, digest, text, a, b, c, d), digest);
}

bool PostBufferWithNewHasher(uint32_t call, uint32_t buffer, uint32_t a, uint32_t b, uint32_t c,
                             uint32_t d) {
  vdk::guest::Enter<"PostBufferWithNewHasher">();
  const uint32_t digest = NewDefaultDigest();
  return DeleteUnposted(connections::PostCallPayload(call, digest, buffer, a, b, c, d), digest);
}

}  // namespace tavo::online::protocol_types
