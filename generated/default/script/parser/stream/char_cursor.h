// Characters of a text-form stream read as ReadScriptChar reads them, through a local copy of
// the read buffer's cursor: a run of characters costs a host byte load each, and the stream's
// BufferedFile sees the cursor once, when Sync writes it back.
//
// The copy is the truth between a Load and the next Sync: whatever may look at the stream (an
// error or warning, which reaches the game's callback, or any other guest call) must come after
// a Sync, and the cursor must be loaded again before it reads on. Refills and the loaded text go
// through ReadScriptChar itself (synced around it), so the two ways read the same characters and
// leave the same cursor.
#pragma once

#include <cstdint>
#include <span>

#include <vdk/guest/pointer.h>

#include "script/parser/stream/script_stream.h"
#include "script/parser/stream/stream_records.h"
#include "script/parser/tables/host_texts.h"

namespace tavo::script::parser {

class ScriptCharCursor {
 public:
  explicit ScriptCharCursor(vdk::GuestPtr<ScriptStream> stream) : stream_(stream) { Load(); }
  ScriptCharCursor(const ScriptCharCursor&) = delete;
  ScriptCharCursor& operator=(const ScriptCharCursor&) = delete;

  vdk::GuestPtr<ScriptStream> stream() const { return stream_; }

  // The next character: 0 to 255, or -1 at the end of the input. A local read moves only the
  // host position; what it took is worked out from it when needed.
  [[gnu::always_inline]] int32_t Next() {
    if (host_ != end_) [[likely]]
      return *host_++;
    return NextThroughStream();
  }

  // The characters readable locally from the cursor on (none when the next read goes through the
  // stream), and taking the first n of them as n reads would.
  std::span<const uint8_t> local() const { return {host_, end_}; }
  void Take(size_t n) { host_ += n; }

  // Characters read since the last Load, locally and through the stream.
  uint32_t reads() const { return reads_ + Taken(); }

  // Writes the cursor back to the stream's file (only when characters were taken locally).
  void Sync() {
    const uint32_t taken = Taken();
    if (taken == 0) return;
    cur_ += taken;
    avail_ -= static_cast<int32_t>(taken);
    file_->cur = cur_;
    file_->avail = avail_;
    reads_ += taken;
    synced_ = host_;
  }

  // Takes the cursor from the stream again (after a Sync and whatever ran after it); reads()
  // starts from 0.
  void Load() {
    reads_ = 0;
    host_ = end_ = synced_ = nullptr;
    // The loaded text is read character by character through the stream.
    if (stream_->head) return;
    file_ = stream_->file;
    cur_ = file_->cur;
    avail_ = file_->avail;
    // Only a buffer that is one host range is read locally; any other goes through the stream.
    if (avail_ > 0 && IsOneHostRange(cur_, static_cast<uint32_t>(avail_))) {
      host_ = synced_ = vdk::guest::HostOf(cur_);
      end_ = host_ + avail_;
    }
  }

 private:
  uint32_t Taken() const { return static_cast<uint32_t>(host_ - synced_); }

  [[gnu::noinline]] int32_t NextThroughStream() {
    Sync();
    const uint32_t before = reads_;
    const int32_t c = ReadScriptChar(stream_);
    Load();
    reads_ = before + 1;
    return c;
  }

  vdk::GuestPtr<ScriptStream> stream_;
  vdk::GuestPtr<BufferedFile> file_;
  uint32_t cur_ = 0;   // the file's cur at the Load (or the last Sync)
  int32_t avail_ = 0;  // the file's avail then
  uint32_t reads_ = 0;  // characters read since the Load up to the last Sync
  const uint8_t* host_ = nullptr;    // the next byte read locally
  const uint8_t* end_ = nullptr;     // the end of the bytes readable locally
  const uint8_t* synced_ = nullptr;  // host_ at the last Load or Sync
};

}  // namespace tavo::script::parser
