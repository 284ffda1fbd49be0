// The test's own ticket server (remote_calls::TicketSource): it logs one principal (by default
// "player" with kCredential) in, with a ticket of a fresh key sealed with the server's key and
// the identity kIdentity, and answers ticket requests with the server side of the handshake
// (AnswerTicketRequest), now or, with later_, when the case completes the pending exchange, or
// with script_'s answer made from the request's nonce (hostile answers). Its
// guest memory lies at 0x826A3000 to 0x826A3A00; InstallTestServer makes its key pair at kPair
// and installs it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/be.h>
#include <vdk/guest/guest.h>

#include "game/online_buffer_bytes.h"
#include "game/online_ticket_bytes.h"
#include "online/call_handlers/tickets/ticket_handshake.h"
#include "online/client_proxies/sealing/sealed_ticket.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/numbers/byte_array.h"
#include "online/foundation/buffers/accessors.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/protocol_types/crypto/dual_keyed_transform.h"
#include "online/remote_calls/ticket_source.h"
#include "online/serialisation/streams/bit_stream.h"

namespace ticket_server {

namespace ch = tavo::online::call_handlers;
namespace cp = tavo::online::client_proxies;
namespace cr = tavo::online::core_runtime;
namespace fd = tavo::online::foundation;
namespace rc = tavo::online::remote_calls;
namespace se = tavo::online::serialisation;

using ticket_bytes::Bytes;

inline constexpr uint32_t kPair = 0x826A3000;  // the server's key pair, 736 bytes
inline constexpr uint32_t kKeyArray = 0x826A3400;
inline constexpr uint32_t kKeyBytes = 0x826A3500;
inline constexpr uint32_t kReader = 0x826A3600;
inline constexpr uint32_t kAnswer = 0x826A3700;
inline constexpr uint32_t kOutWord = 0x826A3800;
inline constexpr uint32_t kOutTicket = 0x826A3804;
inline constexpr uint32_t kScratch = 0x826A3900;
inline constexpr uint32_t kOperationNonce = 80;  // the ticket request operation's nonce word

inline constexpr uint32_t kIdentity = 0x0C0FFEE0;
using ticket_bytes::kServerKey;
inline const Bytes kOtherKey(16, 0x5A);
inline const std::string kCredential = "hunter2-credential";

inline void Put(uint32_t address, const Bytes& bytes) {
  for (size_t i = 0; i < bytes.size(); ++i)
    vdk::guest::At<uint8_t>(address + static_cast<uint32_t>(i)) = bytes[i];
}

// A server of the test's own: it logs a known principal in (a ticket with a fresh key sealed
// with the server's key) and answers ticket requests with the server side of the handshake.
class TestServer final : public rc::TicketSource {
 public:
  uint32_t Login(const std::string& name, const std::string& credential,
                 uint32_t* identity) override {
    ++logins_;
    if (name != name_ || credential != credential_) return 0;
    const uint32_t ticket = cr::FrameworkNew(64, 0, 0);
    Key(ticket_bytes::kTicketKey);
    cp::ConstructTicketToSeal(ticket, kIdentity, 0, kKeyArray);
    cr::ByteArrayDestroy(kKeyArray);
    Key(seal_key_);
    cp::SealTicket(ticket, kKeyArray);
    cr::ByteArrayDestroy(kKeyArray);
    *identity = kIdentity;
    return ticket;
  }
  Outcome Exchange(uint32_t operation, uint32_t request, uint32_t answer) override {
    ++exchanges_;
    if (!reachable_) return Outcome::kNotDelivered;
    if (script_) {  // a hostile answer of the case's own, made from the request's nonce
      const Bytes reply = script_(vdk::guest::At<vdk::be_u32>(operation + kOperationNonce));
      EXPECT_LE(reply.size(), vdk::guest::At<vdk::be_u32>(answer + 16));  // its capacity
      Put(vdk::guest::At<vdk::be_u32>(answer + 8), reply);
      vdk::guest::At<vdk::be_u32>(answer + 12) =
          size_word_ != 0 ? size_word_ : static_cast<uint32_t>(reply.size());
      return Outcome::kAnswered;
    }
    if (later_) {  // answered when the case says so
      pending_ = {operation, request, answer};
      return Outcome::kPending;
    }
    Answer(request, answer);
    return Outcome::kAnswered;
  }
  void Abandon(uint32_t operation) override { abandoned_.push_back(operation); }
  // The server side of the handshake for the request, its answer written into `answer`.
  void Answer(uint32_t request, uint32_t answer) {
    const Bytes bytes = BufferContent(request);
    se::BitStreamInit(kReader);
    Put(kScratch, bytes);
    se::BitStreamWriteBytes(kReader, kScratch, static_cast<uint32_t>(bytes.size()));
    vdk::guest::At<vdk::be_u32>(kReader + 8) = 0;
    vdk::guest::At<vdk::be_u32>(kReader + 12) = 7;
    se::BitStreamInit(kAnswer);
    accepted_ = ch::AnswerTicketRequest(kReader, kAnswer, kPair, 0, kOutWord, kOutTicket);
    const Bytes reply = BufferContent(vdk::guest::At<vdk::be_u32>(kAnswer + 4));
    fd::ResetHeldReference(kReader);
    fd::ResetHeldReference(kAnswer);
    const uint32_t data = vdk::guest::At<vdk::be_u32>(answer + 8);
    Put(data, reply);
    vdk::guest::At<vdk::be_u32>(answer + 12) = static_cast<uint32_t>(reply.size());
    if (accepted_) fd::RefCountedReleaseCall(vdk::guest::At<vdk::be_u32>(kOutTicket));
  }
  void Key(const Bytes& key) {
    Put(kKeyBytes, key);
    cr::ByteArrayFromBytes(kKeyArray, kKeyBytes, static_cast<uint32_t>(key.size()));
    Put(kKeyBytes, Bytes(key.size(), 0));
  }

  std::string name_ = "player";  // the one principal the server knows
  std::string credential_ = kCredential;
  Bytes seal_key_ = kServerKey;
  std::function<Bytes(uint32_t nonce)> script_;
  uint32_t size_word_ = 0;  // the answer's size word, when not its bytes' count
  bool reachable_ = true;
  bool later_ = false;
  std::array<uint32_t, 3> pending_{};
  std::vector<uint32_t> abandoned_;
  bool accepted_ = false;
  int logins_ = 0;
  int exchanges_ = 0;
};

// The server's key pair made at kPair with kServerKey and `server` installed as the ticket source;
// false when the pair refuses the key. The case destroys the pair (DestroyDualKeyedTransform).
inline bool InstallTestServer(TestServer& server) {
  tavo::online::protocol_types::CreateDualKeyedTransform(kPair);
  server.Key(kServerKey);
  const bool keyed = tavo::online::protocol_types::SetDualKey(kPair, kKeyArray);
  cr::ByteArrayDestroy(kKeyArray);
  rc::InstallTicketSource(&server);
  return keyed;
}

}  // namespace ticket_server
