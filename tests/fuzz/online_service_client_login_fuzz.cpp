// The service client's login against a server whose answers are the input: the principal name's
// and the credential's lengths, whether the server refuses the login, is out of reach or answers
// the ticket request right, how many steps run before the client is torn down, and the answer's
// bytes otherwise. The login must refuse names beyond the limits, end its call with the outcome
// the server's answer gives (Succeeded only for a whole block holding nonce + 1), keep the
// running login's call when the same name logs in again meanwhile, ignore a completion that
// comes after the teardown, and a client torn down at any step must leave nothing behind.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <vdk/guest/be.h>
#include <vdk/guest/guest.h>
#include <vdk/ppc/memory.h>

#include "fuzz_target.h"
#include "online/call_handlers/tickets/call_handlers_ticket_records.h"
#include "online/call_handlers/tickets/ticket_handshake.h"
#include "online/client_proxies/calls/client_call.h"
#include "online/client_proxies/calls/client_proxies_call_records.h"
#include "online/client_proxies/sealing/client_proxies_sealing_records.h"
#include "online/client_proxies/sealing/sealed_ticket.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/numbers/byte_array.h"
#include "online/foundation/buffers/buffers_records.h"
#include "online/foundation/machines/machines_records.h"
#include "online/protocol_types/crypto/dual_keyed_transform.h"
#include "online/protocol_types/crypto/protocol_types_cipher_records.h"
#include "online/remote_calls/remote_calls_service_client_records.h"
#include "online/remote_calls/service_client.h"
#include "online/remote_calls/ticket_request_operation.h"
#include "online/remote_calls/ticket_source.h"
#include "online/strings/text/framework_string.h"
#include "online_fuzz_support.h"
#include "online_fuzz_world.h"

namespace {

using tavo::fuzz::FuzzCheck;
using vdk::guest::At;
namespace ch = tavo::online::call_handlers;
namespace cp = tavo::online::client_proxies;
namespace cr = tavo::online::core_runtime;
namespace fnd = tavo::online::foundation;
namespace pt = tavo::online::protocol_types;
namespace rc = tavo::online::remote_calls;
namespace st = tavo::online::strings;

// Input: name length, credential length / 2, flags, steps before teardown; then the answer.
constexpr size_t kHeaderBytes = 4;
// The flags are single bits of the third input byte and may be set together. A refused login never
// starts, so it hides the flags about the answer, and kUnreachable is tested before kAnswerRight.
constexpr uint8_t kRefuseLogin = 1;
constexpr uint8_t kUnreachable = 2;
constexpr uint8_t kAnswerRight = 4;
constexpr uint8_t kTearDownEarly = 8;
constexpr uint8_t kRepeatLogin = 16;      // a second login of the same name while the first runs
constexpr uint8_t kCompleteLate = 32;     // the exchange completed again after the teardown
constexpr uint8_t kServerKey[16] = {0x6B, 0xE1, 0x0C, 0x95, 0x3F, 0xA8, 0x72, 0xDD,
                                    0x14, 0x4E, 0xB9, 0x27, 0xC0, 0x5A, 0x83, 0xF6};
constexpr uint8_t kTicketKey[16] = {0xC3, 0x5E, 0x91, 0x0F, 0x7A, 0xE2, 0x48, 0xB6,
                                    0x1D, 0xF9, 0x63, 0x2C, 0xA4, 0x87, 0x3B, 0xD0};
constexpr uint32_t kSucceeded = 2;
constexpr uint32_t kFailed = 3;

// Assembles the word byte by byte, so neither alignment nor the host's byte order matters: 04 00
// 00 00 gives 4. The caller must have made sure that four bytes are there.
uint32_t Le32(const uint8_t* bytes) {
  return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
         uint32_t{bytes[3]} << 24;
}

// Clears the block word by word, four stores for the 16 bytes of a key. The constructor takes
// blocks here that later runs use again, unlike the per-script ones from blocks_.
uint32_t Allocate(uint32_t size) {
  const uint32_t block = cr::FrameworkAllocate(size, cr::AllocationCategory::kObject);
  FuzzCheck(block != 0, "a block");
  for (uint32_t i = 0; i < size; i += 4)
    At<vdk::be_u32>(block + i) = 0;
  return block;
}

// The world is also the ticket source the client asks, so a login started by the private Login
// comes back into the public Login and Exchange. Those callbacks get their orders through flags_,
// answer_ and client_, which must be set before the client is called.
class LoginWorld final : public tavo::fuzz::OnlineFuzzWorld, public rc::TicketSource {
 public:
  // The key blocks must exist and the ticket source must be installed before WarmUp, because its
  // runs already log in through both.
  LoginWorld() {
    tavo::fuzz::PlantFrameworkRoot(Allocate);
    key_ = Allocate(16);
    key_array_ = Allocate(sizeof(cr::ByteArrayRecord));
    tavo::fuzz::MakeFrameworkTextsOnce(blocks_);
    rc::InstallTicketSource(this);
    WarmUp([this] {
      // A name of 6 and a credential of 8 characters, answered with nonce + 1. The last byte is
      // unused, since without kTearDownEarly up to 16 steps run.
      static constexpr uint8_t kRight[kHeaderBytes] = {6, 4, kAnswerRight, 0};
      Run(kRight, sizeof(kRight));
      // A well-formed block of length 4 whose value is 0x04030201, so this warm-up normally takes
      // the failing path through the answer check.
      static constexpr uint8_t kWrong[kHeaderBytes + 8] = {6, 4, 0, 0, 4, 0, 0, 0, 1, 2, 3, 4};
      Run(kWrong, sizeof(kWrong));
    });
  }
  ~LoginWorld() override { rc::InstallTicketSource(nullptr); }

  void Run(const uint8_t* data, size_t size) {
    RunScript(data, size, kHeaderBytes, [this](const uint8_t* d, size_t n) { Login(d, n); });
  }

  // Returning 0 is the refusal, which the script then expects as code 0x8005000A, and *identity
  // stays unwritten in that case. Otherwise the new ticket passes to the caller, as this class
  // keeps no reference to it.
  uint32_t Login(const std::string& name, const std::string& credential,
                 uint32_t* identity) override {
    FuzzCheck(name.size() <= rc::kServiceClientNameLimit, "a name within the limit is asked");
    FuzzCheck(credential.size() <= rc::kServiceClientCredentialLimit,
              "a credential within the limit is asked");
    if ((flags_ & kRefuseLogin) != 0) return 0;
    const uint32_t ticket = cr::FrameworkNew(sizeof(cp::SealedTicketRecord), 0, 0);
    FuzzCheck(ticket != 0, "a ticket");
    // The one array record serves both keys in turn: the ticket's own key goes into its
    // construction, the server's key seals it. Each use ends with a destroy before KeyArray builds
    // the array again.
    KeyArray(kTicketKey);
    cp::ConstructTicketToSeal(ticket, 0x0C0FFEE0, 0, key_array_);
    cr::ByteArrayDestroy(key_array_);
    KeyArray(kServerKey);
    cp::SealTicket(ticket, key_array_);
    cr::ByteArrayDestroy(key_array_);
    *identity = 0x0C0FFEE0;
    return ticket;
  }

  Outcome Exchange(uint32_t operation, uint32_t request, uint32_t answer) override {
    FuzzCheck(operation == Op(), "the client's request is exchanged");
    FuzzCheck(request != 0 && answer != 0, "a request and an answer buffer");
    // Leaves the answer buffer and answered_ untouched, so there are no delivered bytes to judge.
    if ((flags_ & kUnreachable) != 0) return Outcome::kNotDelivered;
    const auto& buffer = At<fnd::PooledBufferView>(answer);
    std::vector<uint8_t> bytes = answer_;
    if ((flags_ & kAnswerRight) != 0) {
      // For a nonce of 0x01020304 the answer is 04 00 00 00 05 03 02 01: the length, then the
      // value, both with the low byte first. A nonce of 0xFFFFFFFF wraps to 0, which Check does
      // not count as right.
      const uint32_t value = nonce_() + 1;
      bytes = {4,
               0,
               0,
               0,
               static_cast<uint8_t>(value),
               static_cast<uint8_t>(value >> 8),
               static_cast<uint8_t>(value >> 16),
               static_cast<uint8_t>(value >> 24)};
    }
    // An answer longer than the buffer is cut, so the size stored below never exceeds the
    // capacity.
    const auto count = static_cast<uint32_t>(std::min<size_t>(bytes.size(), buffer.capacity));
    for (uint32_t i = 0; i < count; ++i)
      vdk::mem::Store8(base(), buffer.data + i, bytes[i]);
    At<fnd::PooledBufferView>(answer).size = count;
    // Keeps the bytes as delivered, after any cut, because Check must judge what the client could
    // see and not what the input offered.
    answered_ = std::vector<uint8_t>(bytes.begin(), bytes.begin() + count);
    return Outcome::kAnswered;
  }

 private:
  // Builds key_array_ from a host key by way of the guest block key_, which is zeroed again
  // afterwards. The caller must destroy key_array_ before the next call.
  void KeyArray(const uint8_t (&key)[16]) {
    for (uint32_t i = 0; i < 16; ++i)
      vdk::mem::Store8(base(), key_ + i, key[i]);
    cr::ByteArrayFromBytes(key_array_, key_, 16);
    for (uint32_t i = 0; i < 16; ++i)
      vdk::mem::Store8(base(), key_ + i, 0);
  }
  // Reads through the client's record each time, so it may be used only while client_ is set, as
  // it is from GetServiceClient to the release.
  uint32_t Op() const { return At<rc::ServiceClientRecord>(client_).ticket_request; }
  uint32_t nonce_() const { return At<ch::TicketRequestOperationRecord>(Op()).nonce; }

  // The loop runs to text.size() inclusive to store the terminator, so an empty text still takes
  // one byte. The string is noted in strings_, and the script destroys it at its end.
  uint32_t Text(const std::string& text) {
    const uint32_t chars = blocks_.Block(static_cast<uint32_t>(text.size()) + 1);
    for (size_t i = 0; i <= text.size(); ++i)
      vdk::mem::Store8(base(), chars + static_cast<uint32_t>(i), i < text.size() ? text[i] : 0);
    const uint32_t string = blocks_.Block(4);
    st::StringFromCString(string, chars);
    strings_.push_back(string);
    return string;
  }

  // Needs at least kHeaderBytes bytes, as the four header bytes are read without a check. Example:
  // the bytes 200 and 4 give a name of 40 characters (200 % 80) and a credential of 8.
  void Login(const uint8_t* data, size_t size) {
    const size_t name_length = data[0] % 80;
    const size_t credential_length = size_t{data[1]} * 2;
    flags_ = data[2];
    answer_.assign(data + kHeaderBytes, data + std::min<size_t>(size, kHeaderBytes + 1024));
    // Without this, a run that ends before any exchange would still hold the previous run's
    // answer.
    answered_.clear();
    const uint32_t name = Text(std::string(name_length, 'p'));
    const uint32_t credential = Text(std::string(credential_length, 'c'));

    rc::PrepareServiceClient(name);
    client_ = rc::GetServiceClient();
    FuzzCheck(client_ != 0, "a client");
    const uint32_t call = cr::FrameworkNew(sizeof(cp::ClientCallRecord), 0, 0);
    FuzzCheck(call != 0, "a call");
    cp::ConstructClientCall(call, 0);
    const bool started = rc::ServiceClientLogin(client_, call, name, credential, -1);
    // A reference into guest memory, so it shows the state and result that later steps write.
    const auto& record = At<fnd::CallContextRecord>(call);
    const bool within = name_length <= rc::kServiceClientNameLimit &&
                        credential_length <= rc::kServiceClientCredentialLimit;
    if (!within || (flags_ & kRefuseLogin) != 0) {
      FuzzCheck(!started, "a refused login is not started");
      FuzzCheck(record.state == kFailed, "its call is failed");
      // The limits come before the ticket source: a login that is too long and also flagged as
      // refused must fail with 0x80010001, not with the source's code.
      FuzzCheck(record.result.code == (within ? 0x8005000Au : 0x80010001u), "with its reason");
    } else {
      FuzzCheck(started, "a login within the limits starts");
      const uint32_t op = Op();
      if ((flags_ & kRepeatLogin) != 0) {
        // The second login gets a call of its own, so comparing login_call with the first one
        // shows whether it was replaced.
        const uint32_t again = cr::FrameworkNew(sizeof(cp::ClientCallRecord), 0, 0);
        FuzzCheck(again != 0, "a call");
        cp::ConstructClientCall(again, 0);
        FuzzCheck(rc::ServiceClientLogin(client_, again, name, credential, -1),
                  "a login of the connected name during a login is satisfied");
        FuzzCheck(At<rc::ServiceClientRecord>(client_).login_call == call,
                  "the running login keeps its call");
      }
      // An early teardown allows 0 to 5 steps; a fourth byte of 8 gives 2. If they run out before
      // state 5, the outcome is not checked and the release below meets a login still under way.
      const uint32_t steps = (flags_ & kTearDownEarly) != 0 ? data[3] % 6 : 16;
      for (uint32_t i = 0; i < steps && At<ch::TicketRequestOperationRecord>(op).base.state != 5;
           ++i)
        rc::StepTicketRequestOperation(op);
      if (At<ch::TicketRequestOperationRecord>(op).base.state == 5) Check(record);
    }
    // Must be read before the release, because Op() goes through the client's record. Check above
    // needs the live client for the same reason.
    const uint32_t op = client_ == 0 ? 0 : Op();
    rc::ReleaseServiceClient();
    client_ = 0;
    if ((flags_ & kCompleteLate) != 0 && op != 0) rc::CompleteTicketExchange(op, true);
    for (const uint32_t string : strings_)
      st::StringDestroy(string);
    strings_.clear();
  }

  // Valid once the operation has reached state 5 and before the client is released, since it reads
  // the nonce and the logged-in flag from the live records.
  void Check(const fnd::CallContextRecord& record) const {
    if ((flags_ & kUnreachable) != 0) {
      FuzzCheck(record.state == kFailed && record.result.code == 0x80010004u,
                "an unreachable server fails the login");
      return;
    }
    bool right = false;
    // The size test comes first: it covers both Le32 reads and keeps the subtraction from
    // wrapping. With 8 bytes delivered a length of 4 passes, while 5 claims more than the 4 bytes
    // that follow and fails.
    if (answered_.size() >= 8 && Le32(answered_.data()) >= 4 &&
        Le32(answered_.data()) <= answered_.size() - 4) {
      const uint32_t value = Le32(answered_.data() + 4);
      // Zero is ruled out separately, because nonce + 1 wraps to 0 for the largest nonce.
      right = value != 0 && value == nonce_() + 1;
    }
    FuzzCheck(record.state == (right ? kSucceeded : kFailed),
              "only the answer nonce + 1 logs the client in");
    FuzzCheck((At<rc::ServiceClientRecord>(client_).logged_in != 0) == right,
              "the client counts as logged in exactly then");
  }

  uint32_t key_ = 0;
  uint32_t key_array_ = 0;
  uint32_t client_ = 0;
  uint8_t flags_ = 0;
  std::vector<uint8_t> answer_;
  std::vector<uint8_t> answered_;
  std::vector<uint32_t> strings_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<LoginWorld>(data, size);
}
