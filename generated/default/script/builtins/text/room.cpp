// Texts written over a script's texts, within their room (text/room.h).
#include "script/builtins/text/room.h"

#include <string>

#include <vdk/guest/strings.h>
#include <vdk/ppc/image.h>
#include <vdkruntime/guest_memory.h>

#include "engine/objects/live_records.h"
#include "frontend/ui/text/text_store_records.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_error_codes.h"

namespace tavo::script::builtins {
namespace {

constexpr uint32_t kPageSize = 4096;

bool Committed(uint32_t address, uint32_t size) {
  return vdk::memory::IsGuestRangeCommittedFast(vdk::guest::Base(), address, size);
}

// The length of the text at address, counted within limit bytes, when its zero lies there and
// every byte up to it is committed; else nothing (false).
bool CommittedTextLength(uint32_t text, uint32_t limit, uint32_t& length) {
  for (uint32_t i = 0; i < limit; ++i) {
    const uint32_t at = text + i;
    if (at < text) return false;  // past the end of the address space
    // One probe a page: the bytes between probes lie on a page already proved committed.
    if ((i == 0 || at % kPageSize == 0) && !Committed(at, 1)) return false;
    if (vdk::guest::At<vdk::be_u8>(at) == 0) {
      length = i;
      return true;
    }
  }
  return false;
}

bool Overlaps(uint32_t address, uint32_t size, uint32_t start, uint32_t bytes) {
  return uint64_t{address} + size > start && uint64_t{address} < uint64_t{start} + bytes;
}

}  // namespace

uint32_t ScriptTextLength(uint32_t text) {
  if (text == 0) return 0;
  uint32_t length = 0;
  while (length < kMaxScriptTextLength && vdk::guest::At<vdk::be_u8>(text + length) != 0)
    ++length;
  return length;
}

uint32_t ReadableText(uint32_t text) {
  uint32_t length = 0;
  return text != 0 && CommittedTextLength(text, kMaxScriptTextLength, length) ? text : 0;
}

TextToWrite ScriptTextToWrite(uint32_t text) {
  const uint32_t size = engine::objects::LiveRecordSize(engine::objects::LiveKind::kText, text);
  uint32_t length = 0;
  // A text whose zero was lost is no text to write (its record has no room left for one).
  if (size == 0 || !CommittedTextLength(text, size, length)) return {};
  // The allocator hands out whole words: a text that starts a block of its own (word aligned)
  // owns the rest of the word holding its zero, as far as its record goes.
  uint32_t room = length + 1;
  if ((text & 3) == 0) room = (room + 3) & ~uint32_t{3};
  return {text, length, room < size ? room : size};
}

TextToWrite LocalizedTextToWrite(uint32_t text) {
  uint32_t length = 0;
  if (text == 0 || !CommittedTextLength(text, kMaxScriptTextLength, length) ||
      Overlaps(text, length + 1, vdk::image::kImageBase, vdk::image::kImageSize) ||
      Overlaps(text, length + 1, frontend::ui::kDefaultText.address(),
               frontend::ui::kDefaultTextBytes) ||
      engine::objects::OverlapsLiveRecord(text, length + 1)) {
    return {};
  }
  return {text, length, length + 1};
}

bool WriteScriptText(const TextToWrite& destination, std::string_view text) {
  if (!destination) return false;
  const bool cut = text.size() >= destination.room;
  if (cut) interpreter::kReportScriptError(interpreter::kErrorTextDoesNotFit, 0);
  vdk::guest::WriteString(destination.address, text, destination.room);
  return cut;
}

bool CopyScriptText(const TextToWrite& destination, uint32_t source) {
  if (!destination || source == 0) return false;
  // One character past the room tells a text that does not fit; the source is read as far as it
  // is committed.
  std::string text;
  for (uint32_t i = 0; i <= destination.room; ++i) {
    const uint32_t at = source + i;
    if (at < source || ((i == 0 || at % kPageSize == 0) && !Committed(at, 1))) break;
    const uint8_t c = vdk::guest::At<vdk::be_u8>(at);
    if (c == 0) break;
    text.push_back(static_cast<char>(c));
  }
  return WriteScriptText(destination, text);
}

}  // namespace tavo::script::builtins
