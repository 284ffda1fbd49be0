// Records of the sealing, digest-derivation and byte-source operations as they lie in guest
// memory (big-endian, 32-bit guest pointers): the rounds policy, the sealed ticket and the
// provider request. The keyed transform pair is protocol_types::DualKeyedTransformRecord.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/core_runtime/numbers/numbers_records.h"
#include "online/foundation/objects/objects_records.h"

namespace tavo::online::client_proxies {

// RoundsPolicy: its class (rounds_policy.h), the fixed round count and the modulus applied to a
// seed (never 0 once set through SetRoundsRange).
struct RoundsPolicyRecord {
  vdk::be_u32 table;
  vdk::be_u32 base_rounds;
  vdk::be_u32 rounds_range;
};
VDK_RECORD_SIZE(RoundsPolicyRecord, 12);
VDK_RECORD_OFFSET(RoundsPolicyRecord, rounds_range, 8);

// SealedTicket: a reference-counted object; `opened` is 1 while the plain fields are valid; the
// sealed form travels as is, the tag beside it (not sealed); the ticket value (16 bytes when
// opened) is a secret, wiped when the array lets its storage go.
struct SealedTicketRecord {
  foundation::RefCountedRecord base;
  vdk::be_u8 opened;
  vdk::Pad<3> pad;
  foundation::PooledBufferView sealed;
  vdk::be_u32 ticket_word;
  vdk::be_u32 tag;
  core_runtime::ByteArrayRecord ticket_value;
};
VDK_RECORD_SIZE(SealedTicketRecord, 60);
VDK_RECORD_OFFSET(SealedTicketRecord, opened, 8);
VDK_RECORD_OFFSET(SealedTicketRecord, sealed, 12);
VDK_RECORD_OFFSET(SealedTicketRecord, ticket_word, 32);
VDK_RECORD_OFFSET(SealedTicketRecord, tag, 36);
VDK_RECORD_OFFSET(SealedTicketRecord, ticket_value, 40);

// ProviderRequest: its class and two words.
struct ProviderRequestRecord {
  vdk::be_u32 table;
  vdk::be_u32 word1;
  vdk::be_u32 word2;
};
VDK_RECORD_SIZE(ProviderRequestRecord, 12);

}  // namespace tavo::online::client_proxies
