// The stream interface: slot calls through a stream's tables, the base destructor step and the
// host-side sticky failure.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <unordered_set>

#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/logging.h>

#include "sound/streams/stream_base_api.h"

namespace tavo::sound::streams {
namespace {

using vdk::guest::At;

// A failed stream: its base part in one guest memory (tests and the game may each have their own).
struct FailureKey {
  // Identity only: the pointer is hashed and compared, never read through.
  const uint8_t* memory;
  uint32_t base_part;
  bool operator==(const FailureKey&) const = default;
};
struct FailureKeyHash {
  // Equality checks both members, so two keys with the same hash cost a longer lookup but never
  // share a mark.
  size_t operator()(const FailureKey& key) const {
    return std::hash<const void*>()(key.memory) ^
           (static_cast<size_t>(key.base_part) * 0x9E3779B1u);
  }
};

// failure_count changes only while the lock is held, by one for each key that enters or leaves the
// set, so the two agree whenever the lock is free.
struct FailureMarks {
  std::mutex lock;
  std::unordered_set<FailureKey, FailureKeyHash> failed;
};

// The number of marks, read without the lock (and without the marks' construction guard): the
// common case (no stream failed) costs one load.
constinit std::atomic<size_t> failure_count{0};

// Built on the first call, which C++ guards against racing threads. Queries and clears get here
// only after seeing failure_count non-zero.
FailureMarks& Marks() {
  static FailureMarks marks;
  return marks;
}

FailureKey KeyOf(uint32_t base_part) {
  return {vdk::guest::Base(), base_part};
}

vdk::LogCategoryId SoundLog() {
  static const vdk::LogCategoryId id = vdk::RegisterLogCategory("sound");
  return id;
}

// Reasons already logged (each reason is a string literal, compared by address).
bool FirstOfReason(const char* reason) {
  // Equal text at two addresses counts as two reasons, because the set keeps and compares bare
  // pointers.
  static std::mutex lock;
  static std::unordered_set<const char*> logged;
  std::lock_guard<std::mutex> guard(lock);
  return logged.insert(reason).second;
}

}  // namespace

// The distance comes from the object's own offset table, since a virtual base can lie elsewhere in
// each class. For a stream at 0x1000 and a distance of 0x14 the result is 0x1004 + 0x14 = 0x1018.
// The word at +4 must already be set, so a constructor stores it before calling this.
uint32_t StreamBasePart(uint32_t stream) {
  const uint32_t offset_table = At<vdk::be_u32>(stream + kStreamOffsetTableWord);
  return stream + kStreamOffsetTableWord + At<vdk::be_u32>(offset_table + kOffsetTableBaseDistance);
}

int32_t StreamBaseTell(uint32_t base_part) {
  return vdk::guest::CallMethod<StreamTellSignature>(kStreamBaseSlotTell, base_part);
}

int32_t StreamBaseSeek(uint32_t base_part, int32_t offset, uint32_t origin) {
  return vdk::guest::CallMethod<StreamSeekSignature>(kStreamBaseSlotSeek, base_part, offset,
                                                     origin);
}

uint32_t StreamBaseDelete(uint32_t base_part, uint32_t flags) {
  return vdk::guest::CallMethod<StreamDeleteSignature>(kStreamBaseSlotDelete, base_part, flags);
}

// Tell, seek and delete sit in the base part's table, so the complete object's address is
// converted first; read and write go through the primary table and need no conversion.
int32_t StreamTell(uint32_t stream) {
  return StreamBaseTell(StreamBasePart(stream));
}

int32_t StreamSeek(uint32_t stream, int32_t offset, uint32_t origin) {
  return StreamBaseSeek(StreamBasePart(stream), offset, origin);
}

// With the position at 40 in a stream of 100 bytes, the slow path seeks to 100, returns to 40 and
// reports 100.
int64_t SoundStreamLength(uint32_t stream) {
  constexpr uint32_t kFromStart = 0;
  constexpr uint32_t kFromEnd = 1;
  int32_t told = 0;
  int64_t length = 0;
  if (MemoryStreamMeasureDirect(stream, told, length)) return length;
  const int32_t position = StreamTell(stream);
  const int32_t end = StreamSeek(stream, 0, kFromEnd);
  // The position is put back before the results are checked, so a failed seek to the end does not
  // skip this step.
  StreamSeek(stream, position, kFromStart);
  if (position < 0 || end < 0) return -1;
  return end;
}

uint32_t SoundStreamBytesLeft(uint32_t stream) {
  int32_t told = 0;
  int64_t measured = 0;
  if (MemoryStreamMeasureDirect(stream, told, measured))
    return told < 0 || measured < told ? 0 : static_cast<uint32_t>(measured - told);
  const int32_t position = StreamTell(stream);
  const int64_t length = SoundStreamLength(stream);
  // A length of -1 is below every position that passes the first test, so the second covers both
  // an unknown length and a position past the end.
  if (position < 0 || length < position) return 0;
  return static_cast<uint32_t>(length - position);
}

uint32_t StreamDelete(uint32_t stream, uint32_t flags) {
  return StreamBaseDelete(StreamBasePart(stream), flags);
}

// Bytes that did arrive are zeroed too, so no half-filled element is left behind. The result is
// false on every path, which lets StreamReadExact return it directly.
bool FailShortStreamRead(uint32_t stream, uint32_t destination, uint32_t element_size,
                         uint32_t count) {
  MarkStreamFailed(stream, "short read");
  vdk::crt::Memset(destination, 0, element_size * count);
  return false;
}

void MarkStreamFailed(uint32_t stream) {
  FailureMarks& marks = Marks();
  const FailureKey key = KeyOf(StreamBasePart(stream));
  std::lock_guard<std::mutex> guard(marks.lock);
  // Only a new key raises the count: two short reads on one stream leave it at 1, and a single
  // clear brings it back to 0.
  if (marks.failed.insert(key).second) failure_count.fetch_add(1, std::memory_order_release);
}

void MarkStreamFailed(uint32_t stream, const char* reason) {
  // Marking comes first and does not depend on the log, so a repeated reason still fails the
  // stream silently.
  MarkStreamFailed(stream);
  if (FirstOfReason(reason))
    VDK_LOG_WARN(SoundLog(), "stream {:08X} failed: {} (logged once)", stream, reason);
}

bool StreamBaseFailed(uint32_t base_part) {
  if (failure_count.load(std::memory_order_acquire) == 0) [[likely]]
    return false;
  FailureMarks& marks = Marks();
  std::lock_guard<std::mutex> guard(marks.lock);
  return marks.failed.contains(KeyOf(base_part));
}

void ClearStreamBaseFailure(uint32_t base_part) {
  if (failure_count.load(std::memory_order_acquire) == 0) [[likely]]
    return;
  FailureMarks& marks = Marks();
  std::lock_guard<std::mutex> guard(marks.lock);
  if (marks.failed.erase(KeyOf(base_part)) != 0)
    failure_count.fetch_sub(1, std::memory_order_release);
}

bool StreamFailed(uint32_t stream) {
  // Tested here as well as in StreamBaseFailed, so that the common case does not even read the
  // offset table from guest memory.
  if (failure_count.load(std::memory_order_acquire) == 0) [[likely]]
    return false;
  return StreamBaseFailed(StreamBasePart(stream));
}

void ClearStreamFailure(uint32_t stream) {
  ClearStreamBaseFailure(StreamBasePart(stream));
}

void SoundStreamBaseDestruct(uint32_t base_part) {
  vdk::guest::Enter(kSoundStreamBaseDestruct);
  At<vdk::be_u32>(base_part) = kSoundStreamBaseTable;
  // Marks are keyed by address, so one left behind would make a later stream at the same address
  // look failed.
  ClearStreamBaseFailure(base_part);
}
VDK_GUEST_FUNCTION(kSoundStreamBaseDestruct, SoundStreamBaseDestruct);

}  // namespace tavo::sound::streams
