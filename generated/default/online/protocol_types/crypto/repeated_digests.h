// Repeated digests: a text or a buffer digested, the digest digested again, a number of times
// (serialisation::HashRepeatedly, at most kMaxHashRounds rounds), with a given hasher or with the
// framework's default digest object, at once or posted to a call as a call payload job that
// owns the digest object (connections::PostCallPayload). The default digest object is the 8-byte
// unkeyed MD5 hasher (serialisation::Md5HasherInit, the 8-byte object the framework builds as its
// default hasher); its teardown leaves the hasher root's class. Addresses are guest addresses.
#pragma once

#include <cstdint>

namespace tavo::online::protocol_types {

inline constexpr uint32_t kDefaultDigestObjectSize = 8;

// The default digest object in the caller's 8 bytes / its destructor body. Also the framework's
// FlagObjectInit and FlagObjectBaseReset of the default hasher.
uint32_t DefaultDigestInit(uint32_t object);
void DefaultDigestReset(uint32_t object);
// A new default digest object (FrameworkNew, 8 bytes), 0 when no block can be had. It is deleted
// through its slot 0 with flags 1 (DeleteDefaultDigest; 0 is ignored).
uint32_t NewDefaultDigest();
void DeleteDefaultDigest(uint32_t object);

// HashRepeatedlyCStr / HashRepeatedly with the given hasher; `out` is built there. Return `out`.
uint32_t HashTextRepeatedly(uint32_t out, uint32_t hasher, uint32_t text, uint32_t iterations);
uint32_t HashBufferRepeatedly(uint32_t out, uint32_t hasher, uint32_t input, uint32_t iterations);
// The same with a default digest object built on the stack for the call and torn down after.
// HashTextWithDefaultHasher is also DigestTextRepeatedly (1 repetition: the plain digest).
uint32_t HashBufferWithDefaultHasher(uint32_t out, uint32_t input, uint32_t iterations);
uint32_t HashTextWithDefaultHasher(uint32_t out, uint32_t text, uint32_t iterations);
inline constexpr auto DigestTextRepeatedly = &HashTextWithDefaultHasher;

// Posts the text (copied into a 1,024-byte pooled buffer) / the buffer with a new default digest
// object to the call: PostCallPayloadText / PostCallPayload(call, digest, payload, a, b, c, d),
// the four words passed on in order (a null digest when none could be had). The job owns the
// digest object; when nothing was posted (the call did not start, or no job could carry it) no
// job took it and it is deleted here. Return the poster's result.
bool PostTextWithNewHasher(uint32_t call, uint32_t text, uint32_t a, uint32_t b, uint32_t c,
                           uint32_t d);
bool PostBufferWithNewHasher(uint32_t call, uint32_t buffer, uint32_t a, uint32_t b, uint32_t c,
                             uint32_t d);

}  // namespace tavo::online::protocol_types
