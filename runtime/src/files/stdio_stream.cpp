/*
 * Moves bytes between guest FILE streams and their open files through a host buffer that serves
 * one direction at a time. ReadBytes and WriteBytes change direction through Settle, which writes
 * out or drops what the buffer holds and makes origin the caller's position again; Refill and
 * BeginWrite start the next phase from there. ClaimStream and ReleaseStream hand slots out and
 * back under the table's mutex. The functions that are given a stream expect its lock to be held.
 */
#include "stdio_stream.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace vdk::files {

std::array<std::atomic<StdioStream*>, kMaxStdioStreams> g_stdio_slots{};

namespace {

struct StreamTable {
  std::mutex mutex;
  uint32_t used = 0;          // slots made so far (they are never freed)
  std::vector<uint32_t> free;  // made slots that serve no record
};

StreamTable& Table() {
  static StreamTable* table = new StreamTable;  // never destroyed: exit flushes through it
  return *table;
}

// Expects a settled stream. An append stream starts from the end of the file, so position() counts
// the waiting bytes from there; if the size query fails, the old origin stays.
void BeginWrite(StdioStream& s) {
  if (s.append) {
    FileInfo info;
    if (s.file->QueryInfo(info) == kStatusSuccess) s.origin = info.size;
  }
  s.write_phase = true;
  s.cursor = s.start();
  s.write_end = s.unbuffered ? s.start() : s.start() + s.capacity;
}

// Writes length bytes where the stream writes next and moves its origin past them.
bool WriteThrough(StdioStream& s, const uint8_t* data, uint32_t length, uint32_t& done) {
  done = 0;
  const uint32_t status =
      s.file->Write(data, length, s.append ? FileObject::kWriteToEndOfFile : s.origin, done);
  // The file chose the offset, so its size is asked for; adding done to the old origin would miss
  // bytes that other writers appended.
  if (s.append) {
    FileInfo info;
    if (s.file->QueryInfo(info) == kStatusSuccess) s.origin = info.size;
  } else {
    s.origin += done;
  }
  if (status == kStatusSuccess && done == length) return true;
  s.error = true;
  return false;
}

// Writes the waiting bytes out; the stream stays in its write phase with an empty buffer.
bool WriteOut(StdioStream& s) {
  const uint32_t waiting = static_cast<uint32_t>(s.cursor - s.start());
  s.cursor = s.start();
  if (waiting == 0) return true;
  uint32_t done = 0;
  return WriteThrough(s, s.start(), waiting, done);
}

// Reads straight into out from the position until length bytes or the end of the file.
uint32_t ReadThrough(StdioStream& s, uint8_t* out, uint32_t length) {
  uint32_t total = 0;
  while (total < length) {
    uint32_t done = 0;
    const uint32_t status = s.file->Read(out + total, length - total, s.origin, done);
    if (status == kStatusEndOfFile || (status == kStatusSuccess && done == 0)) {
      s.eof = true;
      break;
    }
    if (status != kStatusSuccess) {
      s.error = true;
      break;
    }
    total += done;
    s.origin += done;
  }
  return total;
}

}  // namespace

void StreamLock::LockContended() {
  constexpr int kSpins = 100;
  for (int tries = 0;; ++tries) {
    // A plain load comes first, so a waiter tries the compare-exchange only when the word reads
    // free. The weak form may fail without cause; the loop covers that.
    if (state_.load(std::memory_order_relaxed) == 0) {
      uint32_t free = 0;
      if (state_.compare_exchange_weak(free, 1, std::memory_order_acquire,
                                       std::memory_order_relaxed)) {
        return;
      }
    }
    if (tries >= kSpins) std::this_thread::yield();
  }
}

StdioStream* ClaimStream(uint32_t record) {
  StreamTable& table = Table();
  std::lock_guard lock(table.mutex);
  StdioStream* s;
  if (!table.free.empty()) {
    s = g_stdio_slots[table.free.back()].load(std::memory_order_relaxed);
    table.free.pop_back();
  } else if (table.used < kMaxStdioStreams) {
    s = new StdioStream;  // never freed: a stale FILE record may still name the slot
    s->index = table.used++;
    g_stdio_slots[s->index].store(s, std::memory_order_release);
  } else {
    return nullptr;
  }
  // The slot is already published, but its record stays 0 until this lock is held, so a
  // LockedStream that gets in first finds no match and leaves.
  s->lock.lock();
  s->readable = s->writable = s->append = s->eof = s->error = s->unbuffered = false;
  s->write_phase = false;
  s->origin = 0;
  s->capacity = kDefaultStreamBuffer;
  s->storage = std::make_unique<uint8_t[]>(s->capacity);
  s->cursor = s->read_end = s->write_end = s->start();
  s->record.store(record, std::memory_order_relaxed);
  return s;
}

// Waiting bytes are not written here; a caller that wants them in the file settles the stream
// first.
void ReleaseStream(StdioStream& s) {
  s.record.store(0, std::memory_order_relaxed);
  s.file.reset();
  s.storage.reset();
  s.capacity = 0;
  s.write_phase = false;
  s.cursor = s.read_end = s.write_end = nullptr;
  const uint32_t index = s.index;
  // Unlocked before the table's mutex is taken: FlushAllStreams takes the mutex first and stream
  // locks second, and the opposite order here could deadlock.
  s.lock.unlock();
  StreamTable& table = Table();
  std::lock_guard lock(table.mutex);
  table.free.push_back(index);
}

bool FlushAllStreams() {
  StreamTable& table = Table();
  std::lock_guard lock(table.mutex);
  bool ok = true;
  for (uint32_t i = 0; i < table.used; ++i) {
    StdioStream& s = *g_stdio_slots[i].load(std::memory_order_relaxed);
    std::lock_guard stream_lock(s.lock);
    if (s.record.load(std::memory_order_relaxed) == 0 || !s.writing()) continue;
    // Settle stands left of the && so that a stream is still written out after an earlier one
    // failed.
    ok = Settle(s) && ok;
    SyncFlags(s.record.load(std::memory_order_relaxed), s);
  }
  return ok;
}

void SyncFlags(uint32_t record, const StdioStream& s) {
  uint32_t flag = 0;
  if (s.readable && s.writable) {
    flag |= kStreamReadWrite;
  } else {
    flag |= s.readable ? kStreamRead : kStreamWrite;
  }
  if (s.eof) flag |= kStreamEof;
  if (s.error) flag |= kStreamError;
  guest::At<GuestFile>(record).flag = flag;
}

bool Settle(StdioStream& s) {
  bool ok = true;
  if (s.writing()) {
    ok = WriteOut(s);
  } else {
    // Turns consumed bytes into file offset: with origin 4096 and 10 buffered bytes read, origin
    // becomes 4106 and the rest is read again later.
    s.origin = s.position();
  }
  s.write_phase = false;
  s.cursor = s.read_end = s.write_end = s.start();
  return ok;
}

uint32_t Refill(StdioStream& s) {
  Settle(s);
  uint32_t done = 0;
  const uint32_t status = s.file->Read(s.start(), s.capacity, s.origin, done);
  if (status == kStatusEndOfFile || (status == kStatusSuccess && done == 0)) {
    s.eof = true;
    return 0;
  }
  if (status != kStatusSuccess) {
    s.error = true;
    return 0;
  }
  s.read_end = s.start() + done;
  return done;
}

uint32_t ReadBytes(StdioStream& s, uint8_t* out, uint32_t length) {
  if (s.writing()) Settle(s);
  uint32_t total = 0;
  while (total < length) {
    const uint32_t buffered = static_cast<uint32_t>(s.read_end - s.cursor);
    if (buffered != 0) {
      const uint32_t n = std::min(buffered, length - total);
      std::memcpy(out + total, s.cursor, n);
      s.cursor += n;
      total += n;
      continue;
    }
    if (length - total >= s.capacity) {  // nothing is buffered: straight into the destination
      // ReadThrough starts at origin, which is the caller's position only once Settle has counted
      // the consumed bytes into it.
      Settle(s);
      total += ReadThrough(s, out + total, length - total);
      break;
    }
    if (Refill(s) == 0) break;
  }
  return total;
}

// With a 4096-byte buffer holding 4000 bytes, a 5000-byte write copies 96, writes the full buffer
// out, then sends the other 4904 straight to the file. The result includes bytes that are only
// buffered, so their write can still fail later.
uint32_t WriteBytes(StdioStream& s, const uint8_t* data, uint32_t length) {
  if (!s.writing()) {
    Settle(s);
    BeginWrite(s);
  }
  uint32_t total = 0;
  while (total < length) {
    const uint32_t left = length - total;
    // Only an empty buffer may be bypassed, or these bytes would reach the file ahead of the
    // waiting ones.
    if (s.cursor == s.start() && (s.unbuffered || left >= s.capacity)) {
      uint32_t done = 0;
      WriteThrough(s, data + total, left, done);
      total += done;
      break;
    }
    const uint32_t room = static_cast<uint32_t>(s.write_end - s.cursor);
    if (room == 0) {
      if (!WriteOut(s)) break;
      continue;
    }
    const uint32_t n = std::min(room, left);
    std::memcpy(s.cursor, data + total, n);
    s.cursor += n;
    total += n;
  }
  return total;
}

void SetBuffer(StdioStream& s, bool unbuffered, uint32_t size) {
  Settle(s);
  s.unbuffered = unbuffered;
  s.capacity = unbuffered ? 1 : std::clamp<uint32_t>(size, 1, kMaxStreamBuffer);
  s.storage = std::make_unique<uint8_t[]>(s.capacity);
  s.cursor = s.read_end = s.write_end = s.start();
}

}  // namespace vdk::files
