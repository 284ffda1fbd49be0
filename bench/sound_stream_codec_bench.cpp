// The stream codec, ratio in one run: 1 MB of mixed records (a word, a 64-bit
// id, a string of 3 to 31 bytes, a bool and a float) read through the memory
// stream with the codec's entries, against a host reader of the same big-endian
// layout over a native byte vector into host strings.
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <vdkruntime/heap/allocation.h>

#include "engine/memory/memory_api.h"
#include "engine/memory/memory_records.h"
#include "guest_pair_bench.h"
#include "script/errors/errors_api.h"
#include "sound/framework/framework_api.h"
#include "sound/streams/streams_api.h"

namespace {

namespace streams = tavo::sound::streams;
using tavo::bench::Get;
using tavo::bench::Put;

// Upper limit for the layout and the size of the guest block, so the copy into that block fits.
constexpr uint32_t kDataBytes = 1u << 20;
// Guest cells: the stream object (28 bytes), the record read into (word +0, id
// +8, string +16, bool +20, float +24) and the shared empty text.
constexpr uint32_t kScratch = 0x82C01800;
constexpr uint32_t kStreamObject = kScratch;
constexpr uint32_t kRecord = kScratch + 0x40;
constexpr uint32_t kEmptyText = kScratch + 0x80;

// The layout: the records' bytes and their count.
struct Layout {
  std::vector<uint8_t> bytes;
  uint32_t records = 0;
};

// Appends the word most significant byte first: 0x0000001F goes out as 00 00 00 1F. The shift must
// be signed, since the loop ends when it reaches -8.
void PutWord(std::vector<uint8_t>& out, uint32_t word) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<uint8_t>(word >> shift));
}

Layout MakeLayout() {
  Layout layout;
  for (uint32_t i = 0;; ++i) {
    // Lengths cycle with i: 3 at i = 0, 31 at i = 28, then 3 again at i = 29.
    const uint32_t length = 3 + i % 29;
    // The 24 bytes are the six fixed words: word, two id halves, length, bool and float. Testing
    // before writing leaves no partial record. The layout stops at 25,575 records and 1,048,536
    // bytes, as the next one would need 53 bytes with 40 left.
    if (layout.bytes.size() + 24 + length > kDataBytes) break;
    PutWord(layout.bytes, 0x9E3779B9u * (i + 1));
    PutWord(layout.bytes, i);
    // The index stays below 65,536, so it fills just the low half and leaves the upper bits as
    // they are.
    PutWord(layout.bytes, 0xA5A50000u | i);
    PutWord(layout.bytes, length);
    // k reaches 30 at most, so the characters run from 97 to 127 and none is a zero that would end
    // the text early.
    for (uint32_t k = 0; k < length; ++k)
      layout.bytes.push_back(static_cast<uint8_t>('a' + k));
    PutWord(layout.bytes, i & 1);
    PutWord(layout.bytes, std::bit_cast<uint32_t>(0.5f * static_cast<float>(i)));
    ++layout.records;
  }
  return layout;
}

// The host reader: big-endian words assembled byte by byte, the text copied
// into a string.
struct HostRecord {
  uint32_t word;
  uint64_t id;
  std::unique_ptr<char[]> text;  // length + 1 bytes, zero-terminated
  bool flag;
  float value;
};

// Keeps a reference to the bytes, so the vector must outlive the reader.
class HostReader {
 public:
  explicit HostReader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  void Rewind() { position_ = 0; }
  uint32_t Word() {
    // A short tail reads as 0 and leaves the position where it is, so position_ does not pass the
    // size.
    if (position_ + 4 > bytes_.size()) return 0;
    const uint8_t* p = bytes_.data() + position_;
    position_ += 4;
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
  }
  void Read(HostRecord& record) {
    record.word = Word();
    // The halves are read in two statements because the high word comes first in the layout, and
    // the operands of a single | have no fixed evaluation order.
    record.id = uint64_t{Word()} << 32;
    record.id |= Word();
    const uint32_t length = Word();
    // Compares with the bytes left, which cannot wrap because position_ is at most the size. An
    // empty or too long text clears the string and skips no bytes.
    if (length != 0 && length <= bytes_.size() - position_) {
      auto text = std::make_unique<char[]>(length + 1);
      std::memcpy(text.get(), bytes_.data() + position_, length);
      text[length] = 0;
      // The move frees the previous record's text, so each non-empty string costs one allocation
      // and at most one release.
      record.text = std::move(text);
      position_ += length;
    } else {
      record.text.reset();
    }
    record.flag = Word() != 0;
    record.value = std::bit_cast<float>(Word());
  }

 private:
  const std::vector<uint8_t>& bytes_;
  size_t position_ = 0;
};

// Fills the guest function tables by position: write then read in the stream's own table, and
// delete, tell, seek in the base part's table. Swapping two entries would send a call to the wrong
// function.
void PlantMemoryStreamTables() {
  Put(streams::kSoundMemoryStreamTable, streams::kSoundMemoryStreamWrite.kAddress);
  Put(streams::kSoundMemoryStreamTable + 4, streams::kSoundMemoryStreamRead.kAddress);
  Put(streams::kSoundMemoryStreamBasePartTable, streams::kSoundMemoryStreamDeleteThunk.kAddress);
  Put(streams::kSoundMemoryStreamBasePartTable + 4, streams::kSoundMemoryStreamTellThunk.kAddress);
  Put(streams::kSoundMemoryStreamBasePartTable + 8, streams::kSoundMemoryStreamSeekThunk.kAddress);
  Put(streams::kSoundMemoryStreamOffsetTable + 4, streams::kSoundMemoryStreamBaseDistance);
}

void StreamCodecMixedRecordsVsHostReader(benchmark::State& state) {
  tavo::bench::GuestBenchEnvironment env(64);
  namespace memory = tavo::engine::memory;
  namespace errors = tavo::script::errors;
  *memory::kHeapModule = errors::kUnregisteredModule;
  *memory::kEngineModule = errors::kUnregisteredModule;
  *memory::kHeapModule = errors::kInitErrorRecords();
  *memory::kEngineModule = errors::kInitErrorRecords();
  memory::kInitHeapManager(10);
  const Layout layout = MakeLayout();
  const uint32_t data = vdk::crt::Malloc(kDataBytes);
  if (data == 0) {
    state.SkipWithError("no guest memory for the data");
    return;
  }
  for (size_t i = 0; i < layout.bytes.size(); ++i)
    vdk::guest::At<uint8_t>(data + static_cast<uint32_t>(i)) = layout.bytes[i];
  PlantMemoryStreamTables();
  vdk::guest::At<uint8_t>(kEmptyText) = 0;
  Put(tavo::sound::framework::kSoundEmptyStringWord.address(), kEmptyText);
  // The string cell must hold a valid text before the first read into it; the shared empty text is
  // also what the cleanup compares against.
  Put(kRecord + 16, kEmptyText);
  Put(streams::kSerialConfigGuard.address(), 0);
  // The stream gets the layout's true length, not the size of the block, so its end is the end of
  // the last record.
  streams::kSoundMemoryStreamConstruct(kStreamObject, data,
                                       static_cast<uint32_t>(layout.bytes.size()), 1);
  HostReader host(layout.bytes);
  HostRecord host_record;
  uint64_t checksum = 0;

  tavo::bench::TimePair(
      state, layout.records,
      [&] {
        host.Rewind();
        for (uint32_t i = 0; i < layout.records; ++i) {
          host.Read(host_record);
          checksum += host_record.word + (host_record.text ? host_record.text[0] : 0);
        }
        benchmark::DoNotOptimize(checksum);
      },
      [&] {
        // Puts the stream back at the first record, as Rewind does for the host; without it the
        // second run would begin at the end of the data.
        streams::StreamSeek(kStreamObject, 0, streams::kStreamOriginStart);
        for (uint32_t i = 0; i < layout.records; ++i) {
          streams::kStreamReadU32(kStreamObject, kRecord);
          // This entry takes the destination first and the stream second, unlike the other reads
          // here.
          streams::kStreamReadU64(kRecord + 8, kStreamObject);
          streams::kStreamReadString(kStreamObject, kRecord + 16);
          streams::kStreamReadBool(kStreamObject, kRecord + 20);
          // The float is read as its raw 32 bits, so no conversion is timed.
          streams::kStreamReadU32Alt(kStreamObject, kRecord + 24);
          checksum += Get(kRecord);
        }
        benchmark::DoNotOptimize(checksum);
      },
      "host ns/record", "guest ns/record");
  if (streams::StreamFailed(kStreamObject)) state.SkipWithError("the guest stream failed");
  // After the last record the cell may hold a text of its own, which is released here; the shared
  // empty text is a fixed cell and must not be freed.
  const uint32_t text = Get(kRecord + 16);
  if (text != kEmptyText) tavo::sound::framework::kSoundFree(text);
  vdk::crt::Free(data);
}
BENCHMARK(StreamCodecMixedRecordsVsHostReader)->Unit(benchmark::kMillisecond);

}  // namespace
