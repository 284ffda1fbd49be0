// Typed values, ratio in one run: 1,000 plain values of the four scalar kinds (8-bit, truth,
// integer, float) written to a sound stream through their method tables (the type tag, then the
// payload) and read back with the typed-value reader (a new value per tag, deleted after), against
// a host codec of the same byte layout and the same dispatch (tables of host function pointers)
// over a native byte vector with host-allocated values.
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include <vdkruntime/heap/allocation.h>

#include "guest_pair_bench.h"
#include "sound/framework/framework_api.h"
#include "sound/streams/streams_api.h"
#include "sound/values/values_api.h"

namespace {

namespace streams = tavo::sound::streams;
namespace values = tavo::sound::values;
using tavo::bench::Get;
using tavo::bench::Put;

constexpr uint32_t kValueCount = 1000;
constexpr uint32_t kDataBytes = 64 * 1024;
// Guest cells: the stream object (28 bytes) and the shared empty text.
constexpr uint32_t kScratch = 0x82C01800;
constexpr uint32_t kStreamObject = kScratch;
constexpr uint32_t kEmptyText = kScratch + 0x80;
// A code address no function serves, for the stream's write slot (the memory stream is read-only).
constexpr uint32_t kAppendSlot = 0x82832100;

// The stream's write slot: whole elements copied at the position, as far as the block holds (the
// block and the writers' sources are ordinary guest memory, one host range each).
uint32_t MemoryStreamAppend(uint32_t stream, uint32_t source, uint32_t size, uint32_t count) {
  auto& s = vdk::guest::At<streams::SoundMemoryStream>(stream);
  const uint32_t position = s.position;
  const uint32_t room = s.size - position;
  if (size == 0) return 0;
  const uint32_t whole = count <= room / size ? count : room / size;
  std::memcpy(&vdk::guest::At<uint8_t>(s.block + position), &vdk::guest::At<uint8_t>(source),
              whole * size);
  s.position = position + whole * size;
  return whole;
}

// The sound heap on the guest's C runtime heap, as the host side allocates its values with malloc.
uint32_t SoundHeapAlloc(uint32_t size) {
  return vdk::crt::Malloc(size);
}
void SoundHeapFree(uint32_t block) {
  vdk::crt::Free(block);
}

void PlantStreamTables() {
  Put(streams::kSoundMemoryStreamTable, kAppendSlot);
  Put(streams::kSoundMemoryStreamTable + 4, streams::kSoundMemoryStreamRead.kAddress);
  Put(streams::kSoundMemoryStreamBasePartTable, streams::kSoundMemoryStreamDeleteThunk.kAddress);
  Put(streams::kSoundMemoryStreamBasePartTable + 4, streams::kSoundMemoryStreamTellThunk.kAddress);
  Put(streams::kSoundMemoryStreamBasePartTable + 8, streams::kSoundMemoryStreamSeekThunk.kAddress);
  Put(streams::kSoundMemoryStreamOffsetTable + 4, streams::kSoundMemoryStreamBaseDistance);
}

// The image's tables of the float kind.
void PlantFloatTables() {
  uint32_t slot = values::kSoundFloatTypeStandardTable;
  for (const uint32_t code : values::kSoundFloatTypeStandardSlots)
    Put(std::exchange(slot, slot + 4), code);
  slot = values::kSoundFloatValueTable;
  for (const uint32_t code : values::kSoundFloatValueSlots)
    Put(std::exchange(slot, slot + 4), code);
}

// The host codec: the same tag (kind word, type code) and payloads, big-endian, and the same
// dispatch as the guest side: a value is written through its own table, a tag read finds its
// type, which makes the new value and reads its payload through its table, and a value is
// deleted through its own table (one indirect call each).
enum HostCode : uint32_t { kInt = 0, kFloat = 1, kBool = 3, kByte = 4 };
class HostCodec;
struct HostValue;
struct HostValueTable {
  void (*write)(const HostValue& value, HostCodec& codec);
  void (*destroy)(HostValue* value);
};
struct HostType {
  HostCode code;
  const HostValueTable* values;
  HostValue* (*make)(const HostType& type);
  void (*read)(HostValue& value, HostCodec& codec);
};
struct HostValue {
  const HostValueTable* table;
  const HostType* type;
  uint32_t bits;  // the byte, truth, integer or float's bits
};

class HostCodec {
 public:
  // The byte-order rule of the serial settings, applied to every word as the stream words do:
  // writes reversed when the mode word is 1, reads when the swap flag is set.
  HostCodec(bool reverse_writes, bool reverse_reads)
      : reverse_writes_(reverse_writes), reverse_reads_(reverse_reads) {}
  void Word(uint32_t word) {
    if (reverse_writes_) word = __builtin_bswap32(word);
    const uint8_t b[4] = {static_cast<uint8_t>(word >> 24), static_cast<uint8_t>(word >> 16),
                          static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word)};
    bytes_.insert(bytes_.end(), b, b + 4);
  }
  void Byte(uint8_t byte) { bytes_.push_back(byte); }
  uint32_t ReadWord() {
    if (position_ + 4 > bytes_.size()) return 0;
    const uint8_t* p = bytes_.data() + position_;
    position_ += 4;
    const uint32_t word = uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
    return reverse_reads_ ? __builtin_bswap32(word) : word;
  }
  uint8_t ReadByte() { return position_ < bytes_.size() ? bytes_[position_++] : 0; }
  // A new value made by the tag's type, or null when the tag names no type.
  HostValue* Read();
  void Clear() { bytes_.clear(), position_ = 0; }
  void Rewind() { position_ = 0; }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  bool reverse_writes_;
  bool reverse_reads_;
  std::vector<uint8_t> bytes_;
  size_t position_ = 0;
};

void WriteHostTag(const HostValue& value, HostCodec& codec) {
  codec.Word(0);
  codec.Word(value.type->code);
}
void WriteHostByte(const HostValue& value, HostCodec& codec) {
  WriteHostTag(value, codec);
  codec.Byte(static_cast<uint8_t>(value.bits));
}
void WriteHostWord(const HostValue& value, HostCodec& codec) {
  WriteHostTag(value, codec);
  codec.Word(value.bits);
}
void DestroyHostValue(HostValue* value) {
  std::free(value);
}
HostValue* MakeHostValueOf(const HostType& type) {
  auto* value = static_cast<HostValue*>(std::malloc(sizeof(HostValue)));
  if (value != nullptr) *value = {type.values, &type, 0};
  return value;
}
void ReadHostByte(HostValue& value, HostCodec& codec) {
  value.bits = codec.ReadByte();
}
void ReadHostTruth(HostValue& value, HostCodec& codec) {
  value.bits = codec.ReadWord() != 0 ? 1 : 0;
}
void ReadHostWord(HostValue& value, HostCodec& codec) {
  value.bits = codec.ReadWord();
}

constexpr HostValueTable kHostByteValues{WriteHostByte, DestroyHostValue};
constexpr HostValueTable kHostWordValues{WriteHostWord, DestroyHostValue};
constexpr HostType kHostInt{kInt, &kHostWordValues, MakeHostValueOf, ReadHostWord};
constexpr HostType kHostFloat{kFloat, &kHostWordValues, MakeHostValueOf, ReadHostWord};
constexpr HostType kHostBool{kBool, &kHostWordValues, MakeHostValueOf, ReadHostTruth};
constexpr HostType kHostByte{kByte, &kHostByteValues, MakeHostValueOf, ReadHostByte};
// The built-in types by code.
constexpr const HostType* kHostTypes[] = {&kHostInt, &kHostFloat, nullptr, &kHostBool, &kHostByte};

HostValue* HostCodec::Read() {
  if (ReadWord() != 0) return nullptr;
  const uint32_t code = ReadWord();
  const HostType* type = code < std::size(kHostTypes) ? kHostTypes[code] : nullptr;
  if (type == nullptr) return nullptr;
  HostValue* value = type->make(*type);
  if (value != nullptr) type->read(*value, *this);
  return value;
}

HostValue MakeHostValue(uint32_t i) {
  switch (i % 4) {
    case 0:
      return {kHostByte.values, &kHostByte, (i * 7) & 0xFF};
    case 1:
      return {kHostBool.values, &kHostBool, i & 1};
    case 2:
      return {kHostInt.values, &kHostInt, 0x9E3779B9u * (i + 1)};
    default:
      return {kHostFloat.values, &kHostFloat,
              std::bit_cast<uint32_t>(0.25f * static_cast<float>(i))};
  }
}

uint32_t GuestTypeOf(HostCode code) {
  switch (code) {
    case kByte:
      return values::GetByteValueType();
    case kBool:
      return values::GetBoolValueType();
    case kInt:
      return values::GetIntValueType();
    default:
      return values::kGetSoundFloatType();
  }
}

// The guest value of the host value: a new value of its type, its payload stored at +8.
uint32_t MakeGuestValue(const HostValue& v) {
  const uint32_t value = values::kValueTypeNewValue(GuestTypeOf(v.type->code));
  if (value == 0) return 0;
  if (v.type->code == kByte || v.type->code == kBool) {
    vdk::guest::At<uint8_t>(value + 8) = static_cast<uint8_t>(v.bits);
  } else {
    Put(value + 8, v.bits);
  }
  return value;
}

void TypedValuesVsHostCodec(benchmark::State& state) {
  tavo::bench::GuestBenchEnvironment env(64);
  tavo::bench::TableOverrides overrides;
  namespace fw = tavo::sound::framework;
  overrides.Install(fw::kSoundAlloc.kAddress, vdk::guest::HostFunction<&SoundHeapAlloc>(),
                    vdk::guest::TypedHostFunction<&SoundHeapAlloc>());
  overrides.Install(fw::kSoundFree.kAddress, vdk::guest::HostFunction<&SoundHeapFree>(),
                    vdk::guest::TypedHostFunction<&SoundHeapFree>());
  overrides.Install(kAppendSlot, vdk::guest::HostFunction<&MemoryStreamAppend>(),
                    vdk::guest::TypedHostFunction<&MemoryStreamAppend>());
  const uint32_t data = vdk::crt::Malloc(kDataBytes);
  if (data == 0) {
    state.SkipWithError("no guest memory for the stream");
    return;
  }
  PlantStreamTables();
  PlantFloatTables();
  vdk::guest::At<uint8_t>(kEmptyText) = 0;
  Put(tavo::sound::framework::kSoundEmptyStringWord.address(), kEmptyText);
  Put(streams::kSerialConfigGuard.address(), 0);
  streams::kSoundMemoryStreamConstruct(kStreamObject, data, kDataBytes, 1);
  const uint32_t reader = values::kGetSoundTypedValueReader();

  std::vector<HostValue> host_values;
  std::vector<uint32_t> guest_values;
  for (uint32_t i = 0; i < kValueCount; ++i) {
    host_values.push_back(MakeHostValue(i));
    guest_values.push_back(MakeGuestValue(host_values.back()));
    if (guest_values.back() == 0) {
      state.SkipWithError("a guest value could not be made");
      return;
    }
  }
  auto& stream = vdk::guest::At<streams::SoundMemoryStream>(kStreamObject);
  HostCodec host(streams::SerialModeWord() == 1, streams::SerialSwapFlag());
  uint64_t checksum = 0;
  uint32_t guest_read = 0;
  uint32_t host_read = 0;
  uint32_t guest_written = 0;

  tavo::bench::TimePair(
      state, 2.0 * kValueCount,
      [&] {
        host.Clear();
        for (const HostValue& v : host_values)
          v.table->write(v, host);
        host.Rewind();
        host_read = 0;
        for (uint32_t i = 0; i < kValueCount; ++i) {
          HostValue* v = host.Read();
          if (v == nullptr) break;
          checksum += v->bits;
          v->table->destroy(v);
          ++host_read;
        }
        benchmark::DoNotOptimize(checksum);
      },
      [&] {
        stream.position = 0;
        for (const uint32_t value : guest_values)
          values::kSoundValueWrite(value, kStreamObject);
        guest_written = stream.position;
        stream.position = 0;
        guest_read = 0;
        for (uint32_t i = 0; i < kValueCount; ++i) {
          const uint32_t value = values::kReadTypedValue(reader, kStreamObject);
          if (value == 0) break;
          checksum += Get(value + 8);
          values::kValueObjectDelete(value, 1);
          ++guest_read;
        }
        benchmark::DoNotOptimize(checksum);
      },
      "host ns/value", "guest ns/value");

  // The two sides wrote the same bytes and read every value back.
  bool same = guest_written == host.bytes().size();
  for (uint32_t i = 0; same && i < guest_written; ++i)
    same = vdk::guest::At<uint8_t>(data + i) == host.bytes()[i];
  if (!same) state.SkipWithError("the guest and host codecs wrote different bytes");
  if (guest_read != kValueCount) state.SkipWithError("the guest reader stopped early");
  if (host_read != kValueCount) state.SkipWithError("the host reader stopped early");
  for (const uint32_t value : guest_values)
    values::kValueObjectDelete(value, 1);
  vdk::crt::Free(data);
}
BENCHMARK(TypedValuesVsHostCodec)->Unit(benchmark::kMicrosecond);

}  // namespace
