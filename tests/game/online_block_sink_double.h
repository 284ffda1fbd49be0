// WithRecordingBlockSink<Base>: a fixture base that plants a data-block sink whose class's accept
// slot (slot 5, +20) is a double recording every block handed over, in order, and gives the sink
// its own class back to delete it. Also the blocks every description set-up hands over before its
// module's own: the built-in block A three times, the protocol block, A, the built-in block B, A.
#pragma once

#include <cstdint>
#include <vector>

#include "online/protocol_types/instances/builtin_blocks.h"
#include "online/protocol_types/instances/data_block_sink.h"

template <typename Base>
class WithRecordingBlockSink : public Base {
 protected:
  struct SubmittedBlock {
    uint32_t block, length;
    bool operator==(const SubmittedBlock&) const = default;
  };

  // A sink at `sink` of a class at `sink_class` whose accept slot is the double at `accept`.
  void PlantRecordingBlockSink(uint32_t sink, uint32_t sink_class, uint32_t accept) {
    this->template RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        accept, [this](uint32_t, uint32_t block, uint32_t length) {
          submitted_.push_back({block, length});
        });
    tavo::online::protocol_types::ConstructDataBlockSink(sink);
    this->PlantU32(sink_class + 20, accept);
    this->PlantU32(sink, sink_class);
  }
  void DeleteRecordingBlockSink(uint32_t sink) {
    namespace pt = tavo::online::protocol_types;
    this->PlantU32(sink, pt::DataBlockSinkTable());
    pt::DeleteDataBlockSink(sink, 0);
  }
  // The blocks a description set-up hands over, ending with its module's `own` of `length` bytes.
  static std::vector<SubmittedBlock> SetUpBlocks(uint32_t own, uint32_t length) {
    namespace pt = tavo::online::protocol_types;
    const uint32_t a = pt::BuiltinBlockA();
    const uint32_t b = pt::BuiltinBlockB();
    const uint32_t p = pt::ProtocolDataBlock();
    return {{a, 1295}, {a, 1295}, {a, 1295}, {p, 2743}, {a, 1295}, {b, 495}, {a, 1295},
            {own, length}};
  }

  std::vector<SubmittedBlock> submitted_;
};
