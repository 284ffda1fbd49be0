// The sealed ticket: construction, destruction, sealing and opening.
#include "online/client_proxies/sealing/sealed_ticket.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdkruntime/crt/memory_string.h>

#include "online/client_proxies/sealing/client_proxies_sealing_records.h"
#include "online/client_proxies/sealing/sealed_payloads.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/numbers/byte_array.h"
#include "online/foundation/buffers/accessors.h"
#include "online/foundation/buffers/buffers_records.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/objects/objects_methods.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/serialisation/streams/bit_stream.h"
#include "online/serialisation/crypto/message_signatures.h"
#include "online/shared_objects/buffers/pooled_buffer.h"

namespace tavo::online::client_proxies {
namespace {

using vdk::guest::At;
using Ticket = SealedTicketRecord;

constexpr std::array<uint32_t, 3> kTicketSlots{kDeleteTicketEntry.kAddress,
                                               foundation::kRefCountedAddRefEntry.kAddress,
                                               foundation::kRefCountedReleaseEntry.kAddress};
constinit const foundation::FrameworkClass kTicketClass{"SealedTicket", kTicketSlots};

uint32_t Sealed(uint32_t ticket) {
  return ticket + static_cast<uint32_t>(offsetof(Ticket, sealed));
}
uint32_t Value(uint32_t ticket) {
  return ticket + static_cast<uint32_t>(offsetof(Ticket, ticket_value));
}
uint32_t Word(uint32_t ticket) {
  return ticket + static_cast<uint32_t>(offsetof(Ticket, ticket_word));
}

// The reference-counted part with the ticket's class, count 1.
void ConstructBase(uint32_t ticket) {
  foundation::RefCountedInit(ticket);
  At<Ticket>(ticket).base.table = kTicketClass.Table();
}

// An opened ticket's fields but its sealed buffer: the base, opened 1, the word, the tag and a
// copy of the value's bytes.
void ConstructOpened(uint32_t ticket, uint32_t ticket_word, uint32_t tag, uint32_t ticket_value) {
  ConstructBase(ticket);
  Ticket& record = At<Ticket>(ticket);
  record.opened = 1;
  record.ticket_word = ticket_word;
  record.tag = tag;
  core_runtime::ByteArrayCopyInit(Value(ticket), ticket_value);
}

}  // namespace

void WipeAndReleaseStreamBuffer(uint32_t stream) {
  vdk::guest::Enter<"WipeAndReleaseStreamBuffer">();
  const uint32_t buffer = At<foundation::BitStreamRecord>(stream).buffer;
  if (vdk::guest::Holds<foundation::PooledBufferView>(buffer)) {
    const auto& view = At<foundation::PooledBufferView>(buffer);
    const uint32_t data = view.data;
    const uint32_t capacity = view.capacity;
    if (data != 0 && capacity != 0 && vdk::guest::HoldsBytes(data, capacity))
      vdk::crt::Memset(data, 0, capacity);
  }
  foundation::ResetHeldReference(stream);
}

uint32_t SealedTicketTable() {
  return kTicketClass.Table();
}

uint32_t ConstructReceivedTicket(uint32_t ticket, uint32_t sealed, uint32_t tag) {
  vdk::guest::Enter<"ConstructReceivedTicket">();
  ConstructBase(ticket);
  Ticket& record = At<Ticket>(ticket);
  record.opened = 0;
  record.ticket_word = 0;
  shared_objects::PooledBufferCopy(Sealed(ticket), sealed);
  record.tag = tag;
  core_runtime::ByteArrayInit(Value(ticket));
  return ticket;
}

uint32_t ConstructTicket(uint32_t ticket, uint32_t sealed, uint32_t ticket_word, uint32_t tag,
                         uint32_t ticket_value) {
  vdk::guest::Enter<"ConstructTicket">();
  ConstructOpened(ticket, ticket_word, tag, ticket_value);
  shared_objects::PooledBufferCopy(Sealed(ticket), sealed);
  return ticket;
}

uint32_t ConstructTicketToSeal(uint32_t ticket, uint32_t ticket_word, uint32_t tag,
                               uint32_t ticket_value) {
  vdk::guest::Enter<"ConstructTicketToSeal">();
  ConstructOpened(ticket, ticket_word, tag, ticket_value);
  shared_objects::PooledBufferCreate(Sealed(ticket), kTicketSealedCapacity);
  return ticket;
}

void DestroyTicket(uint32_t ticket) {
  vdk::guest::Enter<"DestroyTicket">();
  At<Ticket>(ticket).base.table = kTicketClass.Table();
  core_runtime::ByteArrayDestroy(Value(ticket));
  // The ticket's bytes are a secret too: wiped before their storage goes back to the pool.
  serialisation::WipeAndDestroyBuffer(Sealed(ticket));
  foundation::RefCountedDestroy(ticket);
}

uint32_t DeleteTicket(uint32_t ticket, uint32_t flags) {
  vdk::guest::Enter<"DeleteTicket">();
  DestroyTicket(ticket);
  if ((flags & 1) != 0) core_runtime::FrameworkDelete(ticket);
  return ticket;
}
VDK_GUEST_FUNCTION(kDeleteTicketEntry, DeleteTicket);

void ClearTicketValueIfOpened(uint32_t ticket) {
  vdk::guest::Enter<"ClearTicketValueIfOpened">();
  if (At<Ticket>(ticket).opened == 0) return;
  core_runtime::ByteArrayAssign(Value(ticket), 0, 0);
}

void SealTicket(uint32_t ticket, uint32_t key) {
  vdk::guest::Enter<"SealTicket">();
  vdk::guest::StackLocal<foundation::BitStreamRecord> stream;
  serialisation::BitStreamInit(stream.address());
  serialisation::BitStreamWrite(stream.address(), Word(ticket), 4, 1);
  // The value's first 16 bytes; a shorter value is padded with zeros rather than read past.
  vdk::guest::StackLocal<std::array<uint8_t, kTicketValueLength>> plain_value;
  const auto& value = At<core_runtime::ByteArrayRecord>(Value(ticket));
  const uint32_t length =
      std::min(core_runtime::ByteArrayLength(value), kTicketValueLength);
  if (length != 0 && vdk::guest::HoldsBytes(value.first, length))
    vdk::crt::Memcpy(plain_value.address(), value.first, length);
  serialisation::BitStreamWriteBits(stream.address(), plain_value.address(),
                                    kTicketValueLength * 8);
  vdk::crt::Memset(plain_value.address(), 0, kTicketValueLength);
  SealWithKey(At<foundation::BitStreamRecord>(stream.address()).buffer, Sealed(ticket), key);
  WipeAndReleaseStreamBuffer(stream.address());
}

void OpenTicket(uint32_t ticket, uint32_t transform) {
  vdk::guest::Enter<"OpenTicket">();
  vdk::guest::StackLocal<foundation::BitStreamRecord> stream;
  serialisation::BitStreamInit(stream.address());
  const uint32_t buffer = stream->buffer;
  if (buffer != 0 && OpenDualKeyed(transform, Sealed(ticket), buffer)) {
    Ticket& record = At<Ticket>(ticket);
    // The plain form is read from its start, every bit of its bytes readable.
    foundation::BitStreamRecord& reader = *stream;
    reader.byte_position = 0;
    reader.bit_index = foundation::kFirstBitIndex;
    reader.bit_limit = foundation::PooledBufferSize(buffer) * 8;
    if (reader.bit_limit == kTicketPlainLength * 8) {
      record.opened = 1;
      serialisation::BitStreamRead(stream.address(), Word(ticket), 4, 1);
      const uint32_t first = core_runtime::ByteArrayResize(Value(ticket), kTicketValueLength);
      if (first != 0) serialisation::BitStreamReadBits(stream.address(), first, 128);
    }
  }
  WipeAndReleaseStreamBuffer(stream.address());
}

bool IsTicketOpened(uint32_t ticket) {
  return At<Ticket>(ticket).opened != 0;
}

}  // namespace tavo::online::client_proxies
