// Fragment reassembly and the hand-off of received packets under a stream of packets the input
// makes: in or out of the sequenced stream, any fragment number, payloads of any length (or none),
// with a largest message size the input picks. A host model of the reassembly follows every step:
// the connection's fields (buffer held or not, next fragment number, fragments held) match it, a
// completed message holds exactly the fragments' bytes in order and never more than the largest
// size, and every reference the reassembly takes it gives back. Payload buffers come from the
// framework's pools over the checking heap.
#include <algorithm>
#include <cstdint>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdkruntime/cvar/library_flags.h>

#include "fuzz_heap_checks.h"
#include "fuzz_run_blocks.h"
#include "fuzz_target.h"
#include "online_fuzz_world.h"
#include "online/core_runtime/packets/packets_records.h"
#include "online/foundation/buffers/accessors.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/serialisation/messages/fragment_reassembly.h"
#include "online/serialisation/messages/message_handoff.h"
#include "online/serialisation/messages/serialisation_messages_records.h"
#include "online/shared_objects/buffers/pooled_buffer.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace fnd = tavo::online::foundation;
namespace core = tavo::online::core_runtime;
namespace ser = tavo::online::serialisation;
namespace shared = tavo::online::shared_objects;

// The reassembly as it is meant to behave.
struct Model {
  bool assembling = false;
  std::vector<uint8_t> bytes;
  uint8_t next = 1;
  uint32_t held = 0;

  void Drop() {
    assembling = false;
    bytes.clear();
    held = 0;
  }
  // The outcome of one fragment of the sequenced stream: true when a message is complete.
  bool Add(uint8_t number, const std::vector<uint8_t>* payload, uint32_t limit) {
    bool adopted = false;
    if (!assembling) {
      if (payload == nullptr) return false;
      assembling = true;
      bytes = *payload;
      held = 0;
      adopted = true;
    }
    if (number != 0 && number != next) {
      Drop();
      return false;
    }
    if (!adopted && payload != nullptr) bytes.insert(bytes.end(), payload->begin(), payload->end());
    ++held;
    if (bytes.size() > limit || held > ser::kMaxPendingFragments) {
      Drop();
      next = 1;
      return false;
    }
    if (number == 0) return true;
    next = next == 255 ? 1 : static_cast<uint8_t>(next + 1);
    return false;
  }
};

class OnlineReassemblyWorld : public tavo::fuzz::OnlineFuzzWorld {
 public:
  OnlineReassemblyWorld() {
    static constexpr uint8_t kWarmUp[] = {0xFF, 0x01, 0x00, 0x04, 1, 2, 3, 4};
    Run(kWarmUp, sizeof(kWarmUp), false);
  }

  void Run(const uint8_t* data, size_t size, bool counted = true) {
    blocks_.Begin();
    if (size < 1) return;
    const uint32_t limit = data[0] == 0xFF ? 1u << 20 : 8u + data[0] * 11u;
    vdk::cvar::Library().net_max_message_size.Set(limit);
    connection_ = blocks_.Block(sizeof(ser::ConnectionMessageFields));
    auto& fields = vdk::guest::At<ser::ConnectionMessageFields>(connection_);
    fields.message_handler = 0;
    fields.reassembly = 0;
    fields.next_fragment = 1;
    fields.fragments_held = 0;
    model_ = Model{};
    size_t at = 1;
    uint32_t budget = 8192;  // packets in one run
    while (at + 3 <= size && budget > 0) {
      const uint8_t flags = data[at], number = data[at + 1];
      const size_t length = std::min<size_t>(data[at + 2], size - at - 3);
      std::vector<uint8_t> payload(data + at + 3, data + at + 3 + length);
      at += 3 + length;
      // A run of empty fragments, so that the fragment bound is reached.
      const uint32_t repeat = std::min<uint32_t>((flags & 0x08) != 0 ? 700 : 1, budget);
      budget -= repeat;
      for (uint32_t r = 0; r < repeat; ++r) {
        Step(flags, (flags & 0x08) != 0 ? model_.next : number, (flags & 0x04) != 0 ? nullptr
                                                                                  : &payload,
             limit);
      }
    }
    const uint32_t left = fields.reassembly;
    fields.reassembly = 0;
    if (left != 0) fnd::RefCountedReleaseCall(left);
    vdk::cvar::Library().net_max_message_size.Set(1u << 20);
    blocks_.End(false);
    if (counted) checks_.AfterRun(*vdk::heap::ProcessHeap());
  }

 private:
  void Step(uint8_t flags, uint8_t number, const std::vector<uint8_t>* payload, uint32_t limit) {
    const uint32_t packet = blocks_.Block(sizeof(core::NetPacketRecord));
    auto& record = vdk::guest::At<core::NetPacketRecord>(packet);
    const bool sequenced = (flags & 0x01) != 0;
    record.type_flags = sequenced ? 0x12 : 0x02;
    record.tag_byte = number;
    uint32_t buffer = 0;
    if (payload != nullptr) {
      buffer = shared::PooledBufferObjectAlloc();
      FuzzCheck(buffer != 0, "a buffer object");
      shared::PooledBufferCreate(buffer, (flags & 0x02) != 0 ? 0 : 64);
      if (!payload->empty()) {
        const uint32_t staging = blocks_.Block(static_cast<uint32_t>(payload->size()));
        for (size_t i = 0; i < payload->size(); ++i)
          vdk::guest::At<uint8_t>(staging + static_cast<uint32_t>(i)) = (*payload)[i];
        FuzzCheck(shared::PooledBufferWrite(buffer, staging,
                                            static_cast<uint32_t>(payload->size()),
                                            shared::kPooledBufferAppend) == 1,
                  "a payload written");
      }
    }
    record.payload = buffer;
    auto& fields = vdk::guest::At<ser::ConnectionMessageFields>(connection_);
    if (!sequenced) {
      ser::DeliverReceivedMessage(connection_, packet);  // no handler: nothing to hand on
    } else if ((flags & 0x10) != 0) {
      // The hand-off's own path: a complete message is handed on and the state starts again.
      const bool complete = model_.Add(number, payload, limit);
      ser::DeliverReceivedMessage(connection_, packet);
      if (complete) {
        model_.Drop();
        model_.next = 1;
      }
    } else {
      const bool complete = model_.Add(number, payload, limit);
      FuzzCheck(ser::FragmentReassemblyAdd(connection_, packet) == complete,
                "a message completes when its last fragment arrives");
      if (complete) {
        const uint32_t message = fields.reassembly;
        FuzzCheck(message != 0, "a complete message has a buffer");
        const uint32_t n = fnd::PooledBufferSize(message);
        FuzzCheck(n == model_.bytes.size() && n <= limit, "the message's size");
        const uint32_t bytes = fnd::PooledBufferData(message);
        for (uint32_t i = 0; i < n; ++i)
          FuzzCheck(vdk::guest::At<uint8_t>(bytes + i) == model_.bytes[i], "the message's bytes");
        fields.reassembly = 0;
        fields.next_fragment = 1;
        fields.fragments_held = 0;
        fnd::RefCountedReleaseCall(message);
        model_.Drop();
        model_.next = 1;
      }
    }
    FuzzCheck((fields.reassembly != 0) == model_.assembling, "a message in progress");
    FuzzCheck(fields.next_fragment == model_.next, "the next fragment number");
    FuzzCheck(fields.fragments_held == model_.held, "the fragments held");
    if (fields.reassembly != 0) {
      FuzzCheck(fnd::PooledBufferSize(fields.reassembly) == model_.bytes.size(),
                "the bytes held so far");
    }
    if (buffer != 0) {
      const uint32_t count = vdk::guest::At<fnd::RefCountedRecord>(buffer).count;
      FuzzCheck(count == (buffer == fields.reassembly ? 2u : 1u), "the references taken");
      fnd::RefCountedReleaseCall(buffer);  // the packet's reference
    }
  }

  tavo::fuzz::HeapChecks checks_;
  uint32_t connection_ = 0;
  Model model_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<OnlineReassemblyWorld>(data, size);
}
