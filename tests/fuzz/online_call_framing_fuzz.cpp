// The remote-call framing's readers over a received message whose bytes the input gives, as a
// peer's request or reply would arrive: the compact protocol header, then the request's call id
// and method or the reply's status and call id, read as the serving and reply paths read them,
// over and over until the bytes run out. A host model of the bytes follows every read: values are
// what the bytes say, a read that finds too few bytes takes nothing (the position stays, the error
// flag is set, the destinations keep their values), the position never passes the bytes, and a
// header read in its shortest form is written back to the same bytes. The buffers come from the
// framework's pools over the checking heap.
#include <algorithm>
#include <cstdint>
#include <vector>

#include <vdk/guest/guest.h>

#include "fuzz_heap_checks.h"
#include "fuzz_run_blocks.h"
#include "fuzz_target.h"
#include "online/foundation/objects/call_message_records.h"
#include "online_fuzz_support.h"
#include "online_fuzz_world.h"
#include "online/client_proxies/calls/call_framing.h"
#include "online/core_runtime/packets/received_buffer.h"
#include "online/foundation/buffers/accessors.h"
#include "online/foundation/objects/holder_attachments.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/serialisation/messages/call_message.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace cp = tavo::online::client_proxies;
namespace fnd = tavo::online::foundation;
namespace core = tavo::online::core_runtime;
namespace ser = tavo::online::serialisation;

using Bytes = std::vector<uint8_t>;
constexpr uint32_t kSentinel = 0x5A5A5A5A;

class OnlineCallFramingWorld : public tavo::fuzz::OnlineFuzzWorld {
 public:
  OnlineCallFramingWorld() {
    // A request of protocol 5 (call 7, method 2), then a reply of protocol 300 with a failure.
    static constexpr uint8_t kWarmUp[] = {9, 0, 0, 0, 0x85, 7, 0, 0, 0, 2, 0, 0, 0,
                                          0x7F, 0x2C, 0x01, 0, 2, 0, 1, 0x80, 7, 0, 0, 0};
    Run(kWarmUp, sizeof(kWarmUp), false);
  }

  void Run(const uint8_t* data, size_t size, bool counted = true) {
    blocks_.Begin();
    const size_t capacity = std::min<size_t>(size, 8192);
    const uint32_t buffer = tavo::fuzz::PooledBufferOf(blocks_, data, capacity);
    message_ = blocks_.Block(sizeof(fnd::CallMessageView));
    core::CallMessageFromBuffer(message_, buffer);
    fnd::RefCountedReleaseCall(buffer);  // the message holds the only reference
    received_.assign(data, data + capacity);
    outs_ = blocks_.Block(32);
    written_ = blocks_.Block(sizeof(fnd::CallMessageView));
    ser::CallMessageInit(written_);
    FuzzCheck(View(written_).buffer != 0, "a message to write into");

    // Each pass reads one message's framing; a pass that reads nothing ends the run.
    for (int pass = 0; pass < 256 && Position() < received_.size(); ++pass) {
      const uint32_t before = Position();
      ReadOneMessage();
      if (Position() == before) break;
    }
    FuzzCheck(Position() <= received_.size(), "the position within the bytes");
    fnd::DetachAndReleaseHeld(message_);
    fnd::DetachAndReleaseHeld(written_);
    blocks_.End(false);
    if (counted) checks_.AfterRun(*vdk::heap::ProcessHeap());
  }

 private:
  static fnd::CallMessageView& View(uint32_t message) {
    return vdk::guest::At<fnd::CallMessageView>(message);
  }
  uint32_t Position() const { return View(message_).position; }
  bool Flagged() const { return View(message_).error != 0; }
  uint32_t Left(uint32_t at) const {
    return at < received_.size() ? static_cast<uint32_t>(received_.size()) - at : 0;
  }
  uint32_t Little(uint32_t at, uint32_t bytes) const {
    uint32_t value = 0;
    for (uint32_t b = 0; b < bytes; ++b)
      value |= uint32_t{received_[at + b]} << (8 * b);
    return value;
  }

  void ReadOneMessage() {
    const uint32_t at = Position();
    const bool flagged = Flagged();
    vdk::guest::At<vdk::be_u32>(outs_) = kSentinel;
    vdk::guest::At<vdk::be_u16>(outs_ + 4) = 0x5A5A;
    cp::ReadCompactProtocolId(message_, outs_, outs_ + 4);
    const uint32_t is_request = vdk::guest::At<vdk::be_u32>(outs_);
    const uint16_t id = vdk::guest::At<vdk::be_u16>(outs_ + 4);
    if (Left(at) == 0) {
      FuzzCheck(Flagged() && Position() == at, "no header byte");
      FuzzCheck(is_request == kSentinel && id == 0x5A5A, "no header read");
      return;
    }
    const uint8_t first = received_[at];
    FuzzCheck(is_request == (first >> 7u), "the request flag");
    uint32_t end = at + 1;
    if ((first & 0x7F) != 0x7F) {
      FuzzCheck(id == (first & 0x7F), "a one-byte id");
    } else if (Left(at + 1) < 2) {
      FuzzCheck(id == 0x7F && Flagged() && Position() == at + 1, "an escape cut short");
      return;
    } else {
      end = at + 3;
      FuzzCheck(id == Little(at + 1, 2), "an escaped id");
    }
    FuzzCheck(Position() == end && Flagged() == flagged, "the header's bytes taken");
    CheckWrittenBack(at, end, is_request, id);
    if (is_request != 0) {
      ReadWord("the call id");
      ReadWord("the method number");
      return;
    }
    ReadStatus();
    ReadWord("the reply's call id");
  }

  // A header read in its shortest form is written back to the same bytes.
  void CheckWrittenBack(uint32_t at, uint32_t end, uint32_t is_request, uint16_t id) {
    const bool shortest = (end - at == 1) == (id <= cp::kLargestShortProtocolId);
    if (!shortest) return;
    ser::CallMessageReset(written_);
    cp::WriteCompactProtocolId(written_, is_request, id);
    const uint32_t buffer = View(written_).buffer;
    FuzzCheck(fnd::PooledBufferSize(buffer) == 4 + (end - at), "the header's length written");
    const uint32_t bytes = fnd::PooledBufferData(buffer) + 4;
    for (uint32_t i = 0; i < end - at; ++i)
      FuzzCheck(vdk::guest::At<uint8_t>(bytes + i) == received_[at + i], "the header written back");
  }

  void ReadWord(const char* what) {
    const uint32_t at = Position();
    const bool flagged = Flagged();
    const uint32_t value = cp::ReadUInt32Value(message_);
    if (Left(at) < 4) {
      FuzzCheck(value == 0 && Flagged() && Position() == at, what);
      return;
    }
    FuzzCheck(value == Little(at, 4) && Position() == at + 4 && Flagged() == flagged, what);
  }

  void ReadStatus() {
    const uint32_t at = Position();
    const uint32_t result = outs_ + 8;
    vdk::guest::At<vdk::be_u32>(result) = kSentinel;
    FuzzCheck(cp::ReadReplyStatus(message_, result) == result, "the result's address");
    const uint32_t code = vdk::guest::At<vdk::be_u32>(result);
    if (Left(at) == 0) {
      FuzzCheck(code == cp::kDefaultFailureCode && Flagged() && Position() == at,
                "a missing status");
      return;
    }
    const uint8_t status = received_[at];
    if (status == cp::kReplySucceeded) {
      FuzzCheck(code == cp::kCallSucceededCode && Position() == at + 1, "a success status");
    } else if (status != cp::kReplyFailed) {
      FuzzCheck(code == cp::kDefaultFailureCode && Position() == at + 1, "another status byte");
    } else if (Left(at + 1) < 4) {
      FuzzCheck(code == cp::kDefaultFailureCode && Flagged() && Position() == at + 1,
                "a failure code cut short");
    } else {
      FuzzCheck(code == Little(at + 1, 4) && Position() == at + 5, "a failure's code");
    }
  }

  tavo::fuzz::HeapChecks checks_;
  uint32_t message_ = 0;
  uint32_t written_ = 0;
  uint32_t outs_ = 0;
  Bytes received_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<OnlineCallFramingWorld>(data, size);
}
