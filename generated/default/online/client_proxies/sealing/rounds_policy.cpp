// The rounds policy's derivations.
#include "online/client_proxies/sealing/rounds_policy.h"

#include <array>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>

#include "online/client_proxies/sealing/client_proxies_sealing_records.h"
#include "online/connections/calls/call_context.h"
#include "online/core_runtime/numbers/byte_array.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/objects/objects_records.h"
#include "online/protocol_types/crypto/repeated_digests.h"
#include "online/serialisation/crypto/message_signatures.h"
#include "online/shared_objects/buffers/pooled_buffer.h"

namespace tavo::online::client_proxies {
namespace {

using vdk::guest::At;

constexpr std::array<uint32_t, 8> kPolicySlots{
    kSetBaseRoundsEntry.kAddress,          kSetRoundsRangeEntry.kAddress,
    kDeriveFromTextFixedEntry.kAddress,    kDeriveFromTextSeededEntry.kAddress,
    kDeriveFromBufferSeededEntry.kAddress, kPostDeriveFromTextFixedEntry.kAddress,
    kPostDeriveFromTextSeededEntry.kAddress, kPostDeriveFromBufferSeededEntry.kAddress};
constinit const foundation::FrameworkClass kPolicyClass{"RoundsPolicy", kPolicySlots};

// A pooled buffer of capacity 1,024 holding the byte array's bytes.
void BufferFromBytes(uint32_t buffer, uint32_t data) {
  shared_objects::PooledBufferCreate(buffer, kDerivationBufferCapacity);
  if (!vdk::guest::Holds<core_runtime::ByteArrayRecord>(data)) return;
  const uint32_t length = core_runtime::ByteArrayLength(At<core_runtime::ByteArrayRecord>(data));
  if (length != 0)
    shared_objects::PooledBufferWrite(buffer, core_runtime::ByteArrayData(data), length,
                                      shared_objects::kPooledBufferAppend);
}

bool PostText(uint32_t call, uint32_t text, uint32_t rounds, uint32_t result, uint32_t extra) {
  const uint32_t digest = protocol_types::NewDefaultDigest();
  const bool posted = connections::PostCallPayloadText(call, digest, text, rounds, result, extra,
                                                       kDerivationJobKind);
  if (!posted) protocol_types::DeleteDefaultDigest(digest);
  return posted;
}

}  // namespace

uint32_t ConstructRoundsPolicy(uint32_t policy) {
  vdk::guest::Enter<"ConstructRoundsPolicy">();
  RoundsPolicyRecord& record = At<RoundsPolicyRecord>(policy);
  record.table = kPolicyClass.Table();
  record.base_rounds = 0;
  record.rounds_range = 0;
  return policy;
}

uint32_t RoundsPolicyTable() {
  return kPolicyClass.Table();
}

void SetBaseRounds(uint32_t policy, uint32_t rounds) {
  At<RoundsPolicyRecord>(policy).base_rounds = rounds;
}
VDK_GUEST_FUNCTION(kSetBaseRoundsEntry, SetBaseRounds);

void SetRoundsRange(uint32_t policy, uint32_t range) {
  At<RoundsPolicyRecord>(policy).rounds_range = range == 0 ? kDefaultRoundsRange : range;
}
VDK_GUEST_FUNCTION(kSetRoundsRangeEntry, SetRoundsRange);

uint32_t SeededRounds(uint32_t policy, uint32_t seed) {
  const uint32_t range = At<RoundsPolicyRecord>(policy).rounds_range;
  return seed % (range == 0 ? kDefaultRoundsRange : range);
}

uint32_t DeriveFromTextFixed(uint32_t out, uint32_t policy, uint32_t text) {
  vdk::guest::Enter<"DeriveFromTextFixed">();
  return protocol_types::HashTextWithDefaultHasher(out, text,
                                                   At<RoundsPolicyRecord>(policy).base_rounds);
}
VDK_GUEST_FUNCTION(kDeriveFromTextFixedEntry, DeriveFromTextFixed);

uint32_t DeriveFromTextSeeded(uint32_t out, uint32_t policy, uint32_t seed, uint32_t text) {
  vdk::guest::Enter<"DeriveFromTextSeeded">();
  const uint32_t rounds = At<RoundsPolicyRecord>(policy).base_rounds + SeededRounds(policy, seed);
  return protocol_types::HashTextWithDefaultHasher(out, text, rounds);
}
VDK_GUEST_FUNCTION(kDeriveFromTextSeededEntry, DeriveFromTextSeeded);

uint32_t DeriveFromBufferSeeded(uint32_t out, uint32_t policy, uint32_t seed, uint32_t data) {
  vdk::guest::Enter<"DeriveFromBufferSeeded">();
  vdk::guest::StackLocal<foundation::PooledBufferView> buffer;
  BufferFromBytes(buffer.address(), data);
  protocol_types::HashBufferWithDefaultHasher(out, buffer.address(), SeededRounds(policy, seed));
  serialisation::WipeAndDestroyBuffer(buffer.address());
  return out;
}
VDK_GUEST_FUNCTION(kDeriveFromBufferSeededEntry, DeriveFromBufferSeeded);

bool PostDeriveFromTextFixed(uint32_t policy, uint32_t call, uint32_t text, uint32_t result) {
  vdk::guest::Enter<"PostDeriveFromTextFixed">();
  return PostText(call, text, At<RoundsPolicyRecord>(policy).base_rounds, result, 0);
}
VDK_GUEST_FUNCTION(kPostDeriveFromTextFixedEntry, PostDeriveFromTextFixed);

bool PostDeriveFromTextSeeded(uint32_t policy, uint32_t call, uint32_t seed, uint32_t text,
                              uint32_t result, uint32_t extra) {
  vdk::guest::Enter<"PostDeriveFromTextSeeded">();
  const uint32_t rounds = At<RoundsPolicyRecord>(policy).base_rounds + SeededRounds(policy, seed);
  return PostText(call, text, rounds, result, extra);
}
VDK_GUEST_FUNCTION(kPostDeriveFromTextSeededEntry, PostDeriveFromTextSeeded);

bool PostDeriveFromBufferSeeded(uint32_t policy, uint32_t call, uint32_t seed, uint32_t data,
                                uint32_t result) {
  vdk::guest::Enter<"PostDeriveFromBufferSeeded">();
  vdk::guest::StackLocal<foundation::PooledBufferView> buffer;
  BufferFromBytes(buffer.address(), data);
  const uint32_t digest = protocol_types::NewDefaultDigest();
  const bool posted = connections::PostCallPayload(call, digest, buffer.address(),
                                                   SeededRounds(policy, seed), result, 0,
                                                   kDerivationJobKind);
  if (!posted) protocol_types::DeleteDefaultDigest(digest);
  serialisation::WipeAndDestroyBuffer(buffer.address());
  return posted;
}
VDK_GUEST_FUNCTION(kPostDeriveFromBufferSeededEntry, PostDeriveFromBufferSeeded);

}  // namespace tavo::online::client_proxies
