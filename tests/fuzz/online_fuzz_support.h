// What the online framework's fuzz targets plant in guest memory, in blocks of the run (freed at
// its end): terminated texts and pooled byte buffers; and the framework's once-made texts.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdkruntime/net/options.h>

#include "fuzz_run_blocks.h"
#include "fuzz_target.h"
#include "online/connections/core/connections_core_records.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/instances/slot_tables.h"
#include "online/foundation/objects/objects_methods.h"
#include "online/serialisation/calls/pending_calls.h"
#include "online/serialisation/calls/serialisation_pending_records.h"
#include "online/serialisation/instances/singleton_tables.h"
#include "online/foundation/buffers/buffers_records.h"
#include "online/foundation/objects/objects_records.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/serialisation/instances/per_instance_values.h"
#include "online/shared_objects/buffers/pooled_buffer.h"
#include "online/strings/text/framework_string.h"

namespace tavo::fuzz {

// A resolver double for the network layer: answers every name with `answer` and counts the
// lookups (Take reads and clears the count), so nothing leaves the process.
class AnsweringResolver final : public vdk::net::HostResolver {
 public:
  explicit AnsweringResolver(uint32_t answer) : answer_(answer) {}
  std::optional<std::vector<uint32_t>> Resolve(const std::string&) override {
    std::lock_guard lock(mutex_);
    ++asked_;
    return std::vector<uint32_t>{answer_};
  }
  uint32_t Take() {
    std::lock_guard lock(mutex_);
    return std::exchange(asked_, 0);
  }

 private:
  const uint32_t answer_;
  std::mutex mutex_;
  uint32_t asked_ = 0;
};

// Makes the framework's allocator object and its constant empty text, in a run that is not
// counted, so that the counted runs after it end with the blocks they began with.
inline void MakeFrameworkTextsOnce(RunBlocks& blocks) {
  blocks.Begin();
  const uint32_t string = blocks.Block(4);
  tavo::online::strings::StringInitEmpty(string);
  tavo::online::strings::StringDestroy(string);
  blocks.End(false);
}

// A block of `length` + 1 bytes holding the input's `length` bytes and a terminating 0.
inline uint32_t PlantText(RunBlocks& blocks, const uint8_t* bytes, uint32_t length) {
  const uint32_t text = blocks.Block(length + 1);
  for (uint32_t i = 0; i < length; ++i)
    vdk::guest::At<uint8_t>(text + i) = bytes[i];
  vdk::guest::At<uint8_t>(text + length) = 0;
  return text;
}

// A buffer object holding the caller's reference (count 1, never dropped) over a data block of
// exactly `capacity` bytes that holds the input's bytes, its size word `stored` (which a hostile
// input may set above the capacity).
inline uint32_t PlantPooledBuffer(RunBlocks& blocks, const uint8_t* bytes, uint32_t capacity,
                                  uint32_t stored) {
  namespace fnd = tavo::online::foundation;
  const uint32_t buffer = blocks.Block(sizeof(fnd::PooledBufferView));
  const uint32_t block = blocks.Block(capacity);
  for (uint32_t i = 0; i < capacity; ++i)
    vdk::guest::At<uint8_t>(block + i) = bytes[i];
  fnd::RefCountedInit(buffer);
  auto& view = vdk::guest::At<fnd::PooledBufferView>(buffer);
  view.data = block;
  view.size = stored;
  view.capacity = capacity;
  return buffer;
}

// The input's big-endian 32-bit word at `p`.
inline uint32_t InputWord(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// A keyed input after its header: the key (its length the input's first byte, bounded by the
// bytes after the header), then a received buffer's bytes (at most 4096) whose stored size is
// `size_word` (a size with the top bit set kept as it is, any other taken modulo the capacity + 1)
// and the bytes the buffer really holds (`cut`).
struct KeyedBufferInput {
  const uint8_t* key = nullptr;
  uint32_t key_length = 0;
  const uint8_t* bytes = nullptr;
  uint32_t capacity = 0;
  uint32_t stored = 0;
  uint32_t cut = 0;
};
inline KeyedBufferInput ReadKeyedBufferInput(const uint8_t* data, size_t size, size_t header_bytes,
                                             uint32_t size_word) {
  KeyedBufferInput input;
  input.key_length = std::min<uint32_t>(data[0], static_cast<uint32_t>(size - header_bytes));
  input.key = data + header_bytes;
  input.bytes = input.key + input.key_length;
  input.capacity =
      static_cast<uint32_t>(std::min<size_t>(size - header_bytes - input.key_length, 4096));
  input.stored = (size_word & 0x80000000u) != 0 ? size_word : size_word % (input.capacity + 1);
  input.cut = std::min(input.stored, input.capacity);
  return input;
}

// A received message as a hostile peer leaves it: the wire's `capacity` bytes in a buffer whose
// size word is `stored_word` when its top bit is set (far above the capacity), else that word
// modulo capacity + 1, and a message stream over it with the error flag's bit and the position
// `position_word` modulo capacity + 16 (it may stand past the bytes). The stream's address; `held`
// receives the bytes a reader may take (the size cut to the capacity).
inline uint32_t PlantHostileStream(RunBlocks& blocks, const uint8_t* wire, uint32_t capacity,
                                   uint32_t stored_word, uint32_t position_word, uint8_t error,
                                   uint32_t& held) {
  namespace fnd = tavo::online::foundation;
  const uint32_t stored =
      (stored_word & 0x80000000u) != 0 ? stored_word : stored_word % (capacity + 1);
  held = stored < capacity ? stored : capacity;
  const uint32_t buffer = PlantPooledBuffer(blocks, wire, capacity, stored);
  const uint32_t stream = blocks.Block(sizeof(fnd::MessageStreamRecord));
  auto& record = vdk::guest::At<fnd::MessageStreamRecord>(stream);
  record.error = error & 1;
  record.buffer = buffer;
  record.position = position_word % (capacity + 16);
  return stream;
}

// A new pooled buffer from the framework's pools (one reference, the caller's) holding the
// input's `count` bytes, staged through a block of the run.
inline uint32_t PooledBufferOf(RunBlocks& blocks, const uint8_t* bytes, size_t count) {
  namespace shared = tavo::online::shared_objects;
  const uint32_t buffer = shared::PooledBufferObjectAlloc();
  FuzzCheck(buffer != 0, "a buffer object");
  shared::PooledBufferCreate(buffer, static_cast<uint32_t>(count));
  if (count != 0) {
    const uint32_t staging = blocks.Block(static_cast<uint32_t>(count));
    for (size_t i = 0; i < count; ++i)
      vdk::guest::At<uint8_t>(staging + static_cast<uint32_t>(i)) = bytes[i];
    FuzzCheck(shared::PooledBufferWrite(buffer, staging, static_cast<uint32_t>(count),
                                        shared::kPooledBufferAppend) == 1,
              "the bytes written");
  }
  return buffer;
}

// The 16 stream types' settings as a datagram target's input header chooses them: `header[1]`'s
// bit t whether type t (0 to 7) packs, `header[3]`'s bit 0 whether the higher types do, and the
// check seed of type t `header[2]` + t.
inline void PlantStreamTypeSettings(const uint8_t* header) {
  for (uint32_t type = 0; type < 16; ++type) {
    const uint32_t entry = tavo::online::serialisation::GetPacketKindSettings(type);
    FuzzCheck(entry != 0, "a settings entry per stream type");
    vdk::guest::At<uint8_t>(entry) = static_cast<uint8_t>(header[2] + type);
    vdk::guest::At<uint8_t>(entry + 24) = type < 8 ? (header[1] >> type) & 1 : header[3] & 1;
  }
}

// The bytes a message stream's buffer holds, up to its size.
inline std::vector<uint8_t> StreamBytes(uint32_t stream) {
  using vdk::guest::At;
  const uint32_t buffer = At<tavo::online::foundation::MessageStreamRecord>(stream).buffer;
  const uint32_t data = At<tavo::online::foundation::PooledBufferView>(buffer).data;
  const uint32_t size = At<tavo::online::foundation::PooledBufferView>(buffer).size;
  std::vector<uint8_t> bytes(size);
  for (uint32_t i = 0; i < size; ++i) bytes[i] = At<uint8_t>(data + i);
  return bytes;
}

// A framework root for instance 0, planted as the framework registers its own: a class counting
// its references (the reference-counted base's AddRef and Release), a framework core and a
// pending-call table, registered in slot 3. Its blocks come from `allocate` (zero-filled blocks the
// world keeps for its life).
struct PlantedRoot {
  uint32_t root = 0;
  uint32_t table_class = 0;
  uint32_t core = 0;
  uint32_t pending_calls = 0;
};
inline PlantedRoot PlantFrameworkRoot(uint32_t (*allocate)(uint32_t size)) {
  namespace on = tavo::online;
  using vdk::guest::At;
  PlantedRoot planted;
  planted.table_class = allocate(16);
  At<vdk::be_u32>(planted.table_class + 4) = on::foundation::kRefCountedAddRefEntry.kAddress;
  At<vdk::be_u32>(planted.table_class + 8) = on::foundation::kRefCountedReleaseEntry.kAddress;
  planted.root = allocate(40);
  planted.core = allocate(sizeof(on::connections::FrameworkCore));
  on::connections::ConstructFrameworkCore(planted.core, on::connections::kRootMasterLockArgument, 0);
  planted.pending_calls = allocate(sizeof(on::serialisation::PendingCallTableRecord));
  on::serialisation::ConstructPendingCallTable(planted.pending_calls, planted.core);
  const uint32_t root = planted.root;
  At<vdk::be_u32>(root) = planted.table_class;
  At<vdk::be_u32>(root + 4) = 1;            // reference count
  At<vdk::be_u32>(root + 8 + 8) = 3;        // registration: slot
  At<vdk::be_u32>(root + 8 + 12) = root;    // its object
  At<uint8_t>(root + 8 + 16) = 1;           // registered
  At<vdk::be_u32>(root + 28) = planted.core;
  At<vdk::be_u32>(root + 32) = planted.pending_calls;
  FuzzCheck(on::serialisation::RegisterSlot(on::core_runtime::GlobalSlotTableAddress(), root + 8, 3),
            "the root's slot");
  return planted;
}

}  // namespace tavo::fuzz
