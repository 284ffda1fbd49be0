// The host side of a guest FILE: its open file, its end-of-file and error marks and its buffer.
//
// Streams live in a table of slots that are made once and never freed; the FILE record's file
// word holds its slot's index, and a slot serves a record only while the slot's record address
// is that record's, so a closed, stale or forged FILE pointer finds no stream (and never a freed
// host object). Each stream has its own lock, taken by every call on it as the console's C
// runtime locks a FILE per call; the table's mutex is taken only to open and close streams and to
// flush them all.
//
// The buffer is host memory (a buffer the guest hands to setvbuf sets only the size). A stream is
// idle, reading (unread bytes in [cursor, read_end)) or writing (bytes waiting in
// [storage, cursor), room up to write_end); read_end and write_end stay at the buffer's start
// outside their phase (write_end also in an unbuffered stream's), so a byte call needs one
// compare to know it can be served from the buffer.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>

#include <vdk/guest/pointer.h>
#include <vdkruntime/files/file_system.h>
#include <vdkruntime/files/stdio.h>

namespace vdk::files {

inline constexpr uint32_t kMaxStdioStreams = 4096;
inline constexpr uint32_t kDefaultStreamBuffer = 4096;  // the console C runtime's buffer size
inline constexpr uint32_t kMaxStreamBuffer = 1u << 20;  // a larger setvbuf size is cut to this
inline constexpr uint32_t kLowestRecord = 0x10000;

// A lock of one word: one compare-exchange to take it when it is free and a plain store to give
// it back (an atomic read-modify-write costs as much as the rest of a byte call, so there is one,
// not two); a thread that finds it held spins on the word and then yields until it is free. It
// is held only across host work on the stream (never across guest code), a file transfer at most.
class StreamLock {
 public:
  void lock() {
    uint32_t free = 0;
    if (!state_.compare_exchange_strong(free, 1, std::memory_order_acquire,
                                        std::memory_order_relaxed)) [[unlikely]] {
      LockContended();
    }
  }
  void unlock() { state_.store(0, std::memory_order_release); }

 private:
  void LockContended();
  std::atomic<uint32_t> state_{0};  // 0 free, 1 held
};

struct StdioStream {
  StreamLock lock;
  // The FILE record the slot serves, 0 while the slot is free; changed only under the lock.
  std::atomic<uint32_t> record{0};
  uint32_t index = 0;  // the slot's place in the table
  std::shared_ptr<FileObject> file;
  bool readable = false;
  bool writable = false;
  bool append = false;
  bool eof = false;
  bool error = false;
  bool unbuffered = false;  // setvbuf _IONBF: writes go straight to the file
  bool write_phase = false;

  std::unique_ptr<uint8_t[]> storage;
  uint32_t capacity = 0;
  uint8_t* cursor = nullptr;
  uint8_t* read_end = nullptr;
  uint8_t* write_end = nullptr;
  // The file offset of storage[0] while reading or writing; the position while idle. While an
  // append stream writes, the end of the file when the phase began.
  uint64_t origin = 0;

  uint8_t* start() const { return storage.get(); }
  bool writing() const { return write_phase; }
  // Where the caller's reads and writes have left the stream.
  uint64_t position() const { return origin + static_cast<uint64_t>(cursor - start()); }
};

extern std::array<std::atomic<StdioStream*>, kMaxStdioStreams> g_stdio_slots;

// The stream a FILE record names, held locked for the holder's lifetime; empty when the record
// names none, and for an address in the first 64 KB (null, and the small words callers keep for
// the standard streams), which no guest memory backs. Another record outside committed guest
// memory faults as a guest access violation, as the console's runtime would on such a pointer.
class LockedStream {
 public:
  explicit LockedStream(uint32_t record) {
    if (record < kLowestRecord) return;
    const uint32_t index = guest::At<GuestFile>(record).file;
    if (index >= kMaxStdioStreams) return;
    StdioStream* s = g_stdio_slots[index].load(std::memory_order_acquire);
    if (s == nullptr) return;
    s->lock.lock();
    if (s->record.load(std::memory_order_relaxed) != record) {
      s->lock.unlock();
      return;
    }
    stream_ = s;
  }
  ~LockedStream() {
    if (stream_ != nullptr) stream_->lock.unlock();
  }
  LockedStream(const LockedStream&) = delete;
  LockedStream& operator=(const LockedStream&) = delete;

  explicit operator bool() const { return stream_ != nullptr; }
  StdioStream* operator->() const { return stream_; }
  StdioStream& operator*() const { return *stream_; }
  // Gives up the holding without unlocking (for ReleaseStream).
  StdioStream* release() { return std::exchange(stream_, nullptr); }

 private:
  StdioStream* stream_ = nullptr;
};

// A free slot, locked, with its record set and a default buffer; null when the table is full.
StdioStream* ClaimStream(uint32_t record);
// Empties a locked stream (its file closed, its buffer freed) and gives its slot back; unlocks.
void ReleaseStream(StdioStream& s);
// Settles every writing stream; false when a write failed.
bool FlushAllStreams();

// Mirrors the stream's marks into its record's flag word.
void SyncFlags(uint32_t record, const StdioStream& s);

// Ends a read or write phase: waiting bytes go to the file, read-ahead is dropped, the position
// stays. False (error mark set) when a write failed; the waiting bytes are then dropped.
bool Settle(StdioStream& s);
// Refills the empty read buffer from the position (a write phase is settled first); the number
// of bytes now buffered, 0 at the end of the file (end-of-file mark) or on a failure (error mark).
uint32_t Refill(StdioStream& s);
// fread's and fwrite's transfers: the bytes moved. Reads stop short at the end of the file
// (end-of-file mark); writes are taken into the buffer and reach the file when it fills or the
// stream settles, straight away for a transfer as large as the buffer or an unbuffered stream.
uint32_t ReadBytes(StdioStream& s, uint8_t* out, uint32_t length);
uint32_t WriteBytes(StdioStream& s, const uint8_t* data, uint32_t length);
// Replaces the buffer (the stream is settled first): size bytes, or one read-ahead byte and
// straight writes when unbuffered.
void SetBuffer(StdioStream& s, bool unbuffered, uint32_t size);

}  // namespace vdk::files
