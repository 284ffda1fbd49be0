// The rounds policy (RoundsPolicyRecord): derives byte strings by repeated digests of a text or
// bytes with the framework's default digest object (protocol_types/crypto/repeated_digests.h), the
// round count chosen from its fixed count and a caller's seed, at once or posted to the call as a
// call payload job of kind 2 (connections::PostCallPayload) carrying the new digest object, the
// round count and the address of the caller's result ByteArray.
//
// Rounds (unsigned 32-bit): fixed for a text: baseRounds; seeded for a text: baseRounds + seed
// mod roundsRange; seeded for bytes: seed mod roundsRange. Every operation is a method of the
// policy's class, slot n = entry 1 + n of this run, in the order below.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/client_proxies/sealing/sealing_methods.h"

namespace tavo::online::client_proxies {

inline constexpr uint32_t kDefaultRoundsRange = 1024;
inline constexpr uint32_t kDerivationJobKind = 2;
inline constexpr uint32_t kDerivationBufferCapacity = 1024;

enum RoundsPolicySlot : uint32_t {
  kSetBaseRoundsSlot = 0,
  kSetRoundsRangeSlot,
  kDeriveFromTextFixedSlot,
  kDeriveFromTextSeededSlot,
  kDeriveFromBufferSeededSlot,
  kPostDeriveFromTextFixedSlot,
  kPostDeriveFromTextSeededSlot,
  kPostDeriveFromBufferSeededSlot,
};

// The policy at `policy`: its class, both counts 0 (the range is set before a seeded form runs).
uint32_t ConstructRoundsPolicy(uint32_t policy);
uint32_t RoundsPolicyTable();

void SetBaseRounds(uint32_t policy, uint32_t rounds);
// roundsRange = n, or 1,024 for 0.
void SetRoundsRange(uint32_t policy, uint32_t range);
// The rounds of the seeded forms; a range of 0 (never stored by SetRoundsRange) counts as 1,024.
uint32_t SeededRounds(uint32_t policy, uint32_t seed);

// The immediate forms: `out` (a ByteArray) built with the derivation. Return `out`.
uint32_t DeriveFromTextFixed(uint32_t out, uint32_t policy, uint32_t text);
uint32_t DeriveFromTextSeeded(uint32_t out, uint32_t policy, uint32_t seed, uint32_t text);
// The data's bytes copied into a 1,024-capacity pooled buffer (wiped after), then digested.
uint32_t DeriveFromBufferSeeded(uint32_t out, uint32_t policy, uint32_t seed, uint32_t data);

// The posted forms: PostCallPayloadText / PostCallPayload(call, a new default digest, payload,
// rounds, result, extra or 0, job kind 2). True when the call started and the job was queued.
bool PostDeriveFromTextFixed(uint32_t policy, uint32_t call, uint32_t text, uint32_t result);
bool PostDeriveFromTextSeeded(uint32_t policy, uint32_t call, uint32_t seed, uint32_t text,
                              uint32_t result, uint32_t extra);
bool PostDeriveFromBufferSeeded(uint32_t policy, uint32_t call, uint32_t seed, uint32_t data,
                                uint32_t result);

inline constexpr vdk::guest::Entry<kSealingMethods.Address(1), void(uint32_t, uint32_t)>
    kSetBaseRoundsEntry;
inline constexpr vdk::guest::Entry<kSealingMethods.Address(2), void(uint32_t, uint32_t)>
    kSetRoundsRangeEntry;
inline constexpr vdk::guest::Entry<kSealingMethods.Address(3),
                                   uint32_t(uint32_t, uint32_t, uint32_t)>
    kDeriveFromTextFixedEntry;
inline constexpr vdk::guest::Entry<kSealingMethods.Address(4),
                                   uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>
    kDeriveFromTextSeededEntry;
inline constexpr vdk::guest::Entry<kSealingMethods.Address(5),
                                   uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>
    kDeriveFromBufferSeededEntry;
inline constexpr vdk::guest::Entry<kSealingMethods.Address(6),
                                   bool(uint32_t, uint32_t, uint32_t, uint32_t)>
    kPostDeriveFromTextFixedEntry;
inline constexpr vdk::guest::Entry<kSealingMethods.Address(7),
                                   bool(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                                        uint32_t)>
    kPostDeriveFromTextSeededEntry;
inline constexpr vdk::guest::Entry<kSealingMethods.Address(8),
                                   bool(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>
    kPostDeriveFromBufferSeededEntry;

}  // namespace tavo::online::client_proxies
