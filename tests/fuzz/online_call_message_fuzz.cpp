// Call messages over a received buffer whose bytes, stored size and operations the input gives,
// as a peer's message would: length-prefixed blocks read into a second message, the length header
// brought up to date and read back, element reads, seeks, whole messages and payloads appended.
// A host model of both messages' bytes follows every step: nothing is read from outside the
// received bytes (a block's count larger than the bytes left copies nothing and sets the error
// flag), the position never passes the size, and the second message holds exactly what was
// appended. The buffers come from the framework's pools over the checking heap.
#include <algorithm>
#include <cstdint>
#include <vector>

#include <vdk/guest/guest.h>

#include "fuzz_heap_checks.h"
#include "fuzz_run_blocks.h"
#include "fuzz_target.h"
#include "online/foundation/objects/call_message_records.h"
#include "online_fuzz_world.h"
#include "online/core_runtime/packets/received_buffer.h"
#include "online/foundation/buffers/accessors.h"
#include "online/foundation/objects/holder_attachments.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/serialisation/messages/call_message.h"
#include "online/serialisation/messages/message_handoff.h"
#include "online/serialisation/streams/message_stream.h"
#include "online/shared_objects/buffers/pooled_buffer.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace fnd = tavo::online::foundation;
namespace core = tavo::online::core_runtime;
namespace ser = tavo::online::serialisation;
namespace shared = tavo::online::shared_objects;

using Bytes = std::vector<uint8_t>;

// The header a message's bytes get when its length is brought up to date (a message shorter than
// its header is left alone).
void ModelHeader(Bytes& bytes) {
  if (bytes.size() < 4) return;
  const uint32_t length = static_cast<uint32_t>(bytes.size()) - 4;
  for (size_t i = 0; i < 4; ++i)
    bytes[i] = static_cast<uint8_t>(length >> (8 * i));
}

class OnlineCallMessageWorld : public tavo::fuzz::OnlineFuzzWorld {
 public:
  OnlineCallMessageWorld() {
    static constexpr uint8_t kWarmUp[] = {2, 0, 1, 3, 0, 0, 0, 0x61, 0x62, 0x63};
    Run(kWarmUp, sizeof(kWarmUp), false);
  }

  void Run(const uint8_t* data, size_t size, bool counted = true) {
    blocks_.Begin();
    if (size < 1) return;
    const size_t op_count = std::min<size_t>(data[0] & 0x3F, size - 1);
    const uint8_t* ops = data + 1;
    const uint8_t* bytes = ops + op_count;
    const auto capacity = static_cast<uint32_t>(std::min<size_t>(size - 1 - op_count, 8192));

    const uint32_t buffer = shared::PooledBufferObjectAlloc();
    FuzzCheck(buffer != 0, "a buffer object");
    shared::PooledBufferCreate(buffer, capacity);
    if (capacity != 0) {
      const uint32_t staging = blocks_.Block(capacity);
      for (uint32_t i = 0; i < capacity; ++i)
        vdk::guest::At<uint8_t>(staging + i) = bytes[i];
      FuzzCheck(shared::PooledBufferWrite(buffer, staging, capacity,
                                          shared::kPooledBufferAppend) == 1,
                "the received bytes");
    }
    // A size stored above the capacity, as a damaged buffer would hold.
    if ((data[0] & 0x40) != 0) fnd::PooledBufferSetSize(buffer, 0xFFFFFFF0u);
    message_ = blocks_.Block(sizeof(fnd::CallMessageView));
    core::CallMessageFromBuffer(message_, buffer);
    fnd::RefCountedReleaseCall(buffer);  // the message holds the only reference
    received_.assign(bytes, bytes + capacity);
    destination_ = blocks_.Block(sizeof(fnd::CallMessageView));
    ser::CallMessageInit(destination_);
    FuzzCheck(View(destination_).buffer != 0, "a second message");
    appended_ = {0, 0, 0, 0};

    for (size_t i = 0; i < op_count; ++i) {
      Step(ops[i]);
      Compare();
    }
    fnd::DetachAndReleaseHeld(message_);
    fnd::DetachAndReleaseHeld(destination_);
    blocks_.End(false);
    if (counted) checks_.AfterRun(*vdk::heap::ProcessHeap());
  }

 private:
  static fnd::CallMessageView& View(uint32_t message) {
    return vdk::guest::At<fnd::CallMessageView>(message);
  }
  uint32_t Position() const { return View(message_).position; }

  void Step(uint8_t op) {
    fnd::CallMessageView& view = View(message_);
    const uint32_t size = static_cast<uint32_t>(received_.size());
    switch (op & 7) {
      case 0: {  // a length-prefixed block into the second message
        const uint32_t at = Position();
        const bool had_error = view.error != 0;
        ser::ReadLengthPrefixedBlock(message_, destination_);
        if (uint64_t{at} + 4 > size) {
          FuzzCheck(view.error != 0 && Position() == size, "a short count read");
          return;
        }
        uint32_t n = 0;
        for (int b = 0; b < 4; ++b)
          n |= uint32_t{received_[at + b]} << (8 * b);
        ModelHeader(received_);
        if (uint64_t{at} + 4 + n > size) {
          FuzzCheck(view.error != 0 && Position() == at + 4, "a count past the bytes");
          return;
        }
        FuzzCheck((view.error != 0) == had_error && Position() == at + 4 + n, "a block read");
        appended_.insert(appended_.end(), received_.begin() + at + 4,
                         received_.begin() + at + 4 + n);
        return;
      }
      case 1: {  // the header brought up to date and read back
        const uint32_t at = Position();
        const uint32_t length = ser::CallMessageHeaderLength(message_);
        ModelHeader(received_);
        if (size >= 4) {
          FuzzCheck(length == size - 4, "the header's length");
          FuzzCheck(Position() == at, "the position kept");
        } else {
          FuzzCheck(view.error != 0, "a header read past the bytes");
        }
        return;
      }
      case 2: {  // elements read
        static constexpr int32_t kSizes[4] = {1, 2, 4, 8};
        const int32_t element = kSizes[(op >> 3) & 3];
        const uint32_t count = (op >> 5) + 1;
        const uint32_t at = Position();
        const uint32_t target = blocks_.Block(static_cast<uint32_t>(element) * count);
        const bool read = ser::StreamRead(message_, target, element, count);
        const uint64_t end = uint64_t{at} + static_cast<uint64_t>(element) * count;
        FuzzCheck(read == (end <= size), "a read of the bytes there are");
        FuzzCheck(Position() == (read ? end : size), "the position after a read");
        return;
      }
      case 3: {  // the payload behind the second message
        ser::AppendMessagePayload(destination_, message_);
        if (size > 4) appended_.insert(appended_.end(), received_.begin() + 4, received_.end());
        return;
      }
      case 4: {  // the whole message behind the second message
        ser::CallMessageAppend(destination_, message_);
        ModelHeader(received_);
        appended_.insert(appended_.end(), received_.begin(), received_.end());
        return;
      }
      case 5: {  // a seek
        const uint32_t to = (op >> 3) * 3u;
        const uint32_t at = Position();
        const bool moved = fnd::MessageStreamSeek(message_, to);
        FuzzCheck(moved == (to <= size) && Position() == (moved ? to : at), "a seek");
        return;
      }
      case 6: {  // the second message emptied
        ser::CallMessageReset(destination_);
        appended_ = {0, 0, 0, 0};
        return;
      }
      default: {
        const bool matches = ser::CallMessageLengthMatches(message_);
        FuzzCheck(matches || size < 4, "a message's length matches its header");
        ModelHeader(received_);
        return;
      }
    }
  }

  void Compare() const {
    const uint32_t buffer = View(message_).buffer;
    FuzzCheck(fnd::PooledBufferSize(buffer) == received_.size(), "the received size");
    FuzzCheck(Position() <= received_.size(), "the position within the bytes");
    const uint32_t data = fnd::PooledBufferData(buffer);
    for (size_t i = 0; i < std::min<size_t>(received_.size(), 4); ++i)
      FuzzCheck(vdk::guest::At<uint8_t>(data + static_cast<uint32_t>(i)) == received_[i],
                "the received header");
    const uint32_t other = View(destination_).buffer;
    FuzzCheck(fnd::PooledBufferSize(other) == appended_.size(), "the appended size");
    const uint32_t other_data = fnd::PooledBufferData(other);
    for (size_t i = 0; i < appended_.size(); ++i)
      FuzzCheck(vdk::guest::At<uint8_t>(other_data + static_cast<uint32_t>(i)) == appended_[i],
                "the appended bytes");
  }

  tavo::fuzz::HeapChecks checks_;
  uint32_t message_ = 0;
  uint32_t destination_ = 0;
  Bytes received_;
  Bytes appended_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<OnlineCallMessageWorld>(data, size);
}
