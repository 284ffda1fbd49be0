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

  // The next character: 0 to 255, or -1 at the end of the input.
  [[gnu::always_inline]] int32_t Next() {
    if (left_ > 0) [[likely]] {
      --left_;
      ++taken_;
      return *host_++;
    }
    return NextThroughStream();
  }

  // Writes the cursor back to the stream's file (only when characters were taken locally).
  void Sync() {
    if (taken_ == 0) return;
    file_->cur = cur_ + taken_;
    file_->avail = avail_ - static_cast<int32_t>(taken_);
    cur_ += taken_;
    avail_ -= static_cast<int32_t>(taken_);
    taken_ = 0;
  }

  // Takes the cursor from the stream again (after a Sync and whatever ran after it).
  void Load() {
    left_ = 0;
    taken_ = 0;
    // The loaded text is read character by character through the stream.
    if (stream_->head) return;
    file_ = stream_->file;
    cur_ = file_->cur;
    avail_ = file_->avail;
    // Only a buffer that is one host range is read locally; any other goes through the stream.
    if (avail_ > 0 && IsOneHostRange(cur_, static_cast<uint32_t>(avail_))) {
      left_ = static_cast<uint32_t>(avail_);
      host_ = vdk::guest::HostOf(cur_);
    }
  }

 private:
  [[gnu::noinline]] int32_t NextThroughStream() {
    Sync();
    const int32_t c = ReadScriptChar(stream_);
    Load();
    return c;
  }

  vdk::GuestPtr<ScriptStream> stream_;
  vdk::GuestPtr<BufferedFile> file_;
  uint32_t cur_ = 0;     // the file's cur at the Load (or the last Sync)
  int32_t avail_ = 0;    // the file's avail then
  uint32_t left_ = 0;    // bytes still readable locally
  uint32_t taken_ = 0;   // bytes read locally since then
  const uint8_t* host_ = nullptr;
};

}  // namespace tavo::script::parser
