// The ticket handshake's three messages: the request, its answer and the answer's check.
#include "online/call_handlers/tickets/ticket_handshake.h"

#include <array>
#include <cstddef>

#include <vdk/guest/be.h>
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdkruntime/crt/memory_string.h>

#include "online/call_handlers/tickets/call_handlers_ticket_records.h"
#include "online/client_proxies/sealing/client_proxies_sealing_records.h"
#include "online/client_proxies/sealing/sealed_payloads.h"
#include "online/client_proxies/sealing/sealed_ticket.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/numbers/secure_random.h"
#include "online/foundation/buffers/accessors.h"
#include "online/foundation/buffers/buffers_records.h"
#include "online/serialisation/streams/bit_stream.h"
#include "online/serialisation/crypto/message_signatures.h"
#include "online/shared_objects/buffers/pooled_buffer.h"

namespace tavo::online::call_handlers {
namespace {

using vdk::guest::At;
using vdk::guest::StackLocal;
using Ticket = client_proxies::SealedTicketRecord;
using Words = std::array<vdk::be_u32, 3>;

constexpr uint32_t kRefusal = 0;
// Draws of the value kTicketNonceRange are drawn again; the bound is never reached in practice
// (each draw misses with probability 2^-32) and keeps the loop finite.
constexpr int kMaxNonceDraws = 64;

uint32_t SealedBytes(uint32_t ticket) {
  return ticket + static_cast<uint32_t>(offsetof(Ticket, sealed));
}
uint32_t TicketKey(uint32_t ticket) {
  return ticket + static_cast<uint32_t>(offsetof(Ticket, ticket_value));
}
uint32_t StreamBuffer(uint32_t stream) {
  return At<foundation::BitStreamRecord>(stream).buffer;
}
bool StreamFailed(uint32_t stream) {
  return At<foundation::BitStreamRecord>(stream).error != 0;
}

// The identity word of a principal-shaped object; 0 for none or one outside guest memory.
uint32_t IdentityOf(uint32_t object) {
  if (object == 0 || !vdk::guest::Holds<TicketPrincipalRecord>(object)) return 0;
  return At<TicketPrincipalRecord>(object).identity;
}

// Appends one block holding the u32 value (a temporary stream's bytes).
void AppendWordBlock(uint32_t answer, uint32_t value) {
  StackLocal<foundation::BitStreamRecord> block;
  StackLocal<vdk::be_u32> word;
  *word = value;
  serialisation::BitStreamInit(block.address());
  serialisation::BitStreamWrite(block.address(), word.address(), 4, 1);
  serialisation::BitStreamWriteBuffer(answer, StreamBuffer(block.address()));
  foundation::ResetHeldReference(block.address());  // the answer goes on the wire as it is
}

// Opens the sealed authenticator with the ticket's key into a bit stream's buffer and reads its
// three words (identity, second identity, nonce) into `words`. False when it does not open or
// holds fewer than 12 bytes.
bool OpenAuthenticator(uint32_t sealed, uint32_t ticket, uint32_t words) {
  StackLocal<foundation::BitStreamRecord> reader;
  serialisation::BitStreamInit(reader.address());
  const uint32_t plain = StreamBuffer(reader.address());
  bool read = false;
  if (plain != 0 && client_proxies::OpenWithKey(sealed, plain, TicketKey(ticket))) {
    // The plain form read from its start, every bit of its bytes readable.
    foundation::BitStreamRecord& stream = *reader;
    stream.byte_position = 0;
    stream.bit_index = foundation::kFirstBitIndex;
    stream.bit_limit = foundation::PooledBufferSize(plain) * 8;
    serialisation::BitStreamRead(reader.address(), words, 4, 3);
    read = !StreamFailed(reader.address());
  }
  client_proxies::WipeAndReleaseStreamBuffer(reader.address());
  return read;
}

}  // namespace

uint32_t DrawTicketNonce() {
  vdk::guest::Enter<"DrawTicketNonce">();
  std::array<uint8_t, 4> bytes{};
  uint32_t nonce = kTicketNonceRange - 1;
  for (int draw = 0; draw < kMaxNonceDraws; ++draw) {
    core_runtime::FillSecureRandom(bytes);
    const uint32_t value = uint32_t{bytes[0]} | (uint32_t{bytes[1]} << 8) |
                           (uint32_t{bytes[2]} << 16) | (uint32_t{bytes[3]} << 24);
    if (value < kTicketNonceRange) {
      nonce = value;
      break;
    }
  }
  bytes.fill(0);
  return nonce;
}

bool WriteTicketRequest(uint32_t stream, uint32_t principal, uint32_t ticket,
                        uint32_t nonce_cell) {
  vdk::guest::Enter<"WriteTicketRequest">();
  const uint32_t nonce = DrawTicketNonce();
  At<vdk::be_u32>(nonce_cell) = nonce;
  return WriteTicketRequestWithNonce(stream, principal, ticket, nonce);
}

bool WriteTicketRequestWithNonce(uint32_t stream, uint32_t principal, uint32_t ticket,
                                 uint32_t nonce) {
  vdk::guest::Enter<"WriteTicketRequestWithNonce">();
  if (principal == 0 || !vdk::guest::Holds<TicketPrincipalRecord>(principal) || ticket == 0 ||
      !vdk::guest::Holds<Ticket>(ticket))
    return false;
  StackLocal<Words> words;
  (*words)[0] = IdentityOf(principal);
  (*words)[1] = IdentityOf(At<TicketPrincipalRecord>(principal).attached);
  (*words)[2] = nonce;
  StackLocal<foundation::BitStreamRecord> plain;
  serialisation::BitStreamInit(plain.address());
  serialisation::BitStreamWrite(plain.address(), words.address(), 4, 3);
  vdk::crt::Memset(words.address(), 0, sizeof(Words));

  StackLocal<foundation::PooledBufferView> sealed;
  shared_objects::PooledBufferCreate(sealed.address(), kTicketBlockCapacity);
  const uint32_t plain_buffer = StreamBuffer(plain.address());
  const bool ready = plain_buffer != 0 && !StreamFailed(plain.address()) &&
                     client_proxies::SealWithKey(plain_buffer, sealed.address(), TicketKey(ticket));
  if (ready) {
    serialisation::BitStreamWriteBuffer(stream, SealedBytes(ticket));
    serialisation::BitStreamWriteBuffer(stream, sealed.address());
  }
  serialisation::WipeAndDestroyBuffer(sealed.address());
  client_proxies::WipeAndReleaseStreamBuffer(plain.address());
  return ready;
}

bool AnswerTicketRequest(uint32_t reader, uint32_t answer, uint32_t transform,
                         uint32_t server_word, uint32_t out_word, uint32_t out_ticket) {
  vdk::guest::Enter<"AnswerTicketRequest">();
  StackLocal<foundation::PooledBufferView> ticket_bytes;
  StackLocal<foundation::PooledBufferView> sealed;
  StackLocal<Words> words;
  shared_objects::PooledBufferCreate(ticket_bytes.address(), kTicketBlockCapacity);
  shared_objects::PooledBufferCreate(sealed.address(), kTicketBlockCapacity);
  uint32_t ticket = 0;
  bool accepted = false;

  serialisation::BitStreamReadBuffer(reader, ticket_bytes.address());
  if (!StreamFailed(reader)) {
    ticket = core_runtime::FrameworkNew(sizeof(Ticket), core_runtime::kNoSourceFile, 0);
    if (ticket != 0) {
      client_proxies::ConstructReceivedTicket(ticket, ticket_bytes.address(), server_word);
      client_proxies::OpenTicket(ticket, transform);
      if (client_proxies::IsTicketOpened(ticket)) {
        serialisation::BitStreamReadBuffer(reader, sealed.address());
        accepted = !StreamFailed(reader) &&
                   OpenAuthenticator(sealed.address(), ticket, words.address());
      }
    }
  }

  if (accepted) {
    At<vdk::be_u32>(out_word) = (*words)[1];
    At<vdk::be_u32>(out_ticket) = ticket;
    AppendWordBlock(answer, static_cast<uint32_t>((*words)[2]) + 1);
  } else {
    if (ticket != 0) client_proxies::DeleteTicket(ticket, 1);
    AppendWordBlock(answer, kRefusal);
  }
  vdk::crt::Memset(words.address(), 0, sizeof(Words));
  serialisation::WipeAndDestroyBuffer(sealed.address());
  serialisation::WipeAndDestroyBuffer(ticket_bytes.address());
  return accepted;
}

void AppendTicketRefusal(uint32_t answer) {
  vdk::guest::Enter<"AppendTicketRefusal">();
  AppendWordBlock(answer, kRefusal);
}

bool CheckTicketAnswer(uint32_t reader, uint32_t nonce) {
  vdk::guest::Enter<"CheckTicketAnswer">();
  StackLocal<foundation::BitStreamRecord> block;
  StackLocal<vdk::be_u32> word;
  serialisation::BitStreamInit(block.address());
  serialisation::BitStreamReadBitStream(reader, block.address());
  bool right = false;
  if (!StreamFailed(reader)) {
    serialisation::BitStreamRead(block.address(), word.address(), 4, 1);
    const uint32_t value = *word;
    right = !StreamFailed(block.address()) && value != kRefusal && value == nonce + 1;
  }
  client_proxies::WipeAndReleaseStreamBuffer(block.address());
  return right;
}

}  // namespace tavo::online::call_handlers
