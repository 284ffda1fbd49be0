// The bit stream, ratio in one run: 64 records of mixed fields (a flag bit, a 3-bit kind, a
// 32-bit and a 16-bit value, a 5-bit run, a 64-bit value, a 4-byte run, so most fields lie at
// unaligned cursors) written into a bit stream and read back, against the same encoding on a
// native-endian host buffer (bits most significant first, values least significant byte first,
// the buffer grown by half when full).
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "guest_pair_bench.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/packets/bit_stream.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/serialisation/streams/bit_stream.h"

namespace {

namespace ser = tavo::online::serialisation;
namespace core = tavo::online::core_runtime;

// A record encodes to 1 + 3 + 32 + 16 + 5 + 64 + 32 = 153 bits, one more than 19 bytes, so each
// record starts one bit further into its byte than the last and all eight alignments occur. 64
// records take 1,224 bytes.
constexpr uint32_t kRecords = 64;
// A record's fields in guest memory: kind byte +0, 32-bit value +4, 16-bit value +8, 5-bit run
// byte +10, 4-byte run +12, 64-bit value +16, flag byte +24.
constexpr uint32_t kRecordBytes = 32;

struct Record {
  bool flag;
  uint8_t kind;  // top 3 bits
  uint32_t word;
  uint16_t half;
  uint8_t run5;  // top 5 bits
  uint64_t wide;
  std::array<uint8_t, 4> run;
};

// The shifts leave the unused low bits of kind and run5 zero, matching what a 3-bit or 5-bit read
// gives back. For i = 3, kind is 111 << 5 cut to 0xE0 and run5 is 33 << 3 cut to 0x08.
Record MakeRecord(uint32_t i) {
  return {(i & 1) != 0,
          static_cast<uint8_t>((i * 37) << 5),
          0x9E3779B9u * (i + 1),
          static_cast<uint16_t>(i * 977),
          static_cast<uint8_t>((i * 11) << 3),
          0x0123456789ABCDEFull ^ (uint64_t{i} << 40),
          {static_cast<uint8_t>(i), 0xA5, static_cast<uint8_t>(~i), 0x3C}};
}

// The host encoding: one byte vector, the bit count, the read cursor.
class HostBits {
 public:
  HostBits() { bytes_.resize(1024); }
  // Only the counters go back to zero. The buffer keeps its grown size and its old bytes, so the
  // writers must overwrite stale bits themselves.
  void Clear() {
    count_ = 0;
    read_ = 0;
  }
  void Bit(bool bit) {
    Room(count_ / 8 + 1);
    uint8_t& byte = bytes_[count_ / 8];
    const uint32_t shift = 7 - count_ % 8;
    // The first bit of a byte wipes what an earlier pass left there; the later bits are only ORed
    // in and rely on the rest being zero.
    if (shift == 7) byte = 0;
    byte |= static_cast<uint8_t>(bit) << shift;
    ++count_;
  }
  void Byte(uint8_t value) {
    // Asks for two bytes because an unaligned value spills into the next one.
    Room(count_ / 8 + 2);
    const uint32_t used = count_ % 8;
    if (used == 0) {
      bytes_[count_ / 8] = value;
    } else {
      bytes_[count_ / 8] |= value >> used;
      // Assigned, not ORed, which clears stale data and keeps the bits after the cursor zero for
      // the next write. With 3 bits used, 0xFF adds 0x1F to the current byte and sets the next to
      // 0xE0.
      bytes_[count_ / 8 + 1] = static_cast<uint8_t>(value << (8 - used));
    }
    count_ += 8;
  }
  void Bits(const uint8_t* source, uint32_t bits) {
    for (uint32_t i = 0; i < bits / 8; ++i)
      Byte(source[i]);
    for (uint32_t n = 0; n < bits % 8; ++n)
      Bit((source[bits / 8] >> (7 - n)) & 1);
  }
  template <typename T>
  void Value(T value) {
    // Shifting makes the byte order independent of the host: 0x12345678 goes out as 78 56 34 12.
    for (uint32_t i = 0; i < sizeof(T); ++i)
      Byte(static_cast<uint8_t>(value >> (8 * i)));
  }

  bool ReadBit() {
    const bool bit = (bytes_[read_ / 8] >> (7 - read_ % 8)) & 1;
    ++read_;
    return bit;
  }
  // Does not compare the cursor with count_, so the caller must read the same fields in the order
  // they were written.
  uint8_t ReadByte() {
    const uint32_t used = read_ % 8;
    const uint8_t first = bytes_[read_ / 8];
    read_ += 8;
    if (used == 0) return first;
    // read_ has already advanced, so this index is the following byte, while used still holds the
    // old bit offset.
    return static_cast<uint8_t>(first << used | bytes_[read_ / 8] >> (8 - used));
  }
  void ReadBits(uint8_t* out, uint32_t bits) {
    for (uint32_t i = 0; i < bits / 8; ++i)
      out[i] = ReadByte();
    // Without this return a 32-bit read would also store out[4], past the end of the four-byte
    // run.
    if (bits % 8 == 0) return;
    uint8_t packed = 0;
    for (uint32_t n = 0; n < bits % 8; ++n)
      packed |= static_cast<uint8_t>(ReadBit() << (7 - n));
    out[bits / 8] = packed;
  }
  template <typename T>
  T ReadValue() {
    T value = 0;
    // The byte is widened to T before the shift; as a promoted int it could not be shifted by 32
    // or more for the 64-bit value.
    for (uint32_t i = 0; i < sizeof(T); ++i)
      value |= static_cast<T>(T{ReadByte()} << (8 * i));
    return value;
  }

 private:
  void Room(uint32_t bytes) {
    // Adding the request to the half-again growth means one resize is always enough: 1,025 bytes
    // asked of 1,024 gives 2,561.
    if (bytes > bytes_.size()) bytes_.resize(bytes_.size() + bytes_.size() / 2 + bytes);
  }
  std::vector<uint8_t> bytes_;
  uint32_t count_ = 0;
  uint32_t read_ = 0;
};

void BitStreamMixedFieldsVsHostBuffer(benchmark::State& state) {
  tavo::bench::GuestBenchEnvironment env(64);
  tavo::online::foundation::ResetFrameworkState();
  // One block of 64 + 2 * 64 * 32 = 4,160 bytes holds the stream object, then the input records,
  // then the output records.
  const uint32_t block =
      core::FrameworkAllocate(64 + 2 * kRecords * kRecordBytes, core::AllocationCategory::kObject);
  if (block == 0) {
    state.SkipWithError("no framework memory");
    return;
  }
  const uint32_t stream = block;
  const uint32_t fields = block + 64;
  const uint32_t out = fields + kRecords * kRecordBytes;
  std::array<Record, kRecords> records;
  for (uint32_t i = 0; i < kRecords; ++i) {
    records[i] = MakeRecord(i);
    const Record& r = records[i];
    const uint32_t at = fields + i * kRecordBytes;
    vdk::guest::At<uint8_t>(at) = r.kind;
    vdk::guest::At<vdk::be_u32>(at + 4) = r.word;
    vdk::guest::At<vdk::be_u16>(at + 8) = r.half;
    vdk::guest::At<uint8_t>(at + 10) = r.run5;
    for (uint32_t b = 0; b < 4; ++b)
      vdk::guest::At<uint8_t>(at + 12 + b) = r.run[b];
    vdk::guest::At<vdk::be_u64>(at + 16) = r.wide;
  }
  ser::BitStreamInit(stream);
  HostBits host;
  std::array<Record, kRecords> host_out{};
  uint64_t checksum = 0;

  tavo::bench::TimePair(
      state, kRecords,
      [&] {
        host.Clear();
        for (const Record& r : records) {
          host.Bit(r.flag);
          host.Bits(&r.kind, 3);
          host.Value(r.word);
          host.Value(r.half);
          host.Bits(&r.run5, 5);
          host.Value(r.wide);
          host.Bits(r.run.data(), 32);
        }
        for (Record& r : host_out) {
          r.flag = host.ReadBit();
          host.ReadBits(&r.kind, 3);
          r.word = host.ReadValue<uint32_t>();
          r.half = host.ReadValue<uint16_t>();
          host.ReadBits(&r.run5, 5);
          r.wide = host.ReadValue<uint64_t>();
          host.ReadBits(r.run.data(), 32);
        }
        benchmark::DoNotOptimize(host_out.data());
      },
      [&] {
        core::BitStreamClear(stream);
        for (uint32_t i = 0; i < kRecords; ++i) {
          const uint32_t at = fields + i * kRecordBytes;
          // The flag is passed by value from the host record, so offset +24 is filled only in the
          // output records.
          ser::BitStreamAppendBit(stream, records[i].flag);
          ser::BitStreamWriteBits(stream, at, 3);
          ser::BitStreamWrite(stream, at + 4, 4, 1);
          ser::BitStreamWrite(stream, at + 8, 2, 1);
          ser::BitStreamWriteBits(stream, at + 10, 5);
          // The 64-bit value goes before the run at +12, as on the host side; the read loops must
          // keep this order.
          ser::BitStreamWriteUInt64(stream, at + 16);
          ser::BitStreamWriteBits(stream, at + 12, 32);
        }
        // Sets the stream's read position directly in its header, after the writes and before the
        // first read, so that each pass reads from the first record.
        vdk::guest::At<vdk::be_u32>(stream + 8) = 0;
        vdk::guest::At<vdk::be_u32>(stream + 12) = 7;
        for (uint32_t i = 0; i < kRecords; ++i) {
          const uint32_t at = out + i * kRecordBytes;
          ser::BitStreamReadBit(stream, at + 24);
          ser::BitStreamReadBits(stream, at, 3);
          ser::BitStreamRead(stream, at + 4, 4, 1);
          ser::BitStreamRead(stream, at + 8, 2, 1);
          ser::BitStreamReadBits(stream, at + 10, 5);
          ser::BitStreamRead(stream, at + 16, 8, 1);
          ser::BitStreamReadBits(stream, at + 12, 32);
        }
        checksum += vdk::guest::At<vdk::be_u64>(out + 16);
      },
      "host_ns", "framework_ns");
  benchmark::DoNotOptimize(checksum);
  // Both sides read back what they wrote.
  for (uint32_t i = 0; i < kRecords; ++i) {
    // Checks the last pass. A field that consumed the wrong number of bits would shift the values
    // after it, so comparing the two wider values also exercises the narrow fields between them.
    const uint32_t at = out + i * kRecordBytes;
    if (vdk::guest::At<vdk::be_u64>(at + 16) != records[i].wide ||
        vdk::guest::At<vdk::be_u32>(at + 4) != records[i].word ||
        host_out[i].wide != records[i].wide || host_out[i].word != records[i].word) {
      state.SkipWithError("a value did not come back");
      break;
    }
  }
  // The reference is read out of the stream object, so it has to be released before the block
  // holding that object. The state reset comes last, while env is still alive.
  tavo::online::foundation::RefCountedReleaseCall(vdk::guest::At<vdk::be_u32>(stream + 4));
  core::FrameworkRelease(block, core::AllocationCategory::kObject);
  tavo::online::foundation::ResetFrameworkState();
}
BENCHMARK(BitStreamMixedFieldsVsHostBuffer)->Iterations(2000);

}  // namespace
