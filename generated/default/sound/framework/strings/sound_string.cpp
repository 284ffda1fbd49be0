// SoundString: construction, copy, assignment and release, the name order, and formatted
// assignment through the one format buffer.
#include <string>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/format.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/heap/allocation.h>

#include "sound/framework/memory/sound_memory_api.h"
#include "sound/framework/strings/sound_string_api.h"

namespace tavo::sound::framework {

namespace {

// A buffer holding length bytes of text and its terminator (copied from text, whose byte at
// length is the terminator): the shared empty buffer for length 0, and also when no block can
// be had (the string then reads as empty rather than pointing at address 0).
uint32_t MakeBuffer(std::string_view operation, uint32_t text, uint32_t length) {
  if (length == 0) return SoundEmptyBuffer();
  const uint32_t size = length + 1;
  const uint32_t block = size == 0 ? 0 : kSoundAlloc(size);
  if (block == 0) {
    ReportSoundAllocFailure(operation, size);
    return SoundEmptyBuffer();
  }
  kSoundMemCopy(block, text, size);
  return block;
}

// The length of the text a string holds (0 for a word of 0).
uint32_t HeldLength(SoundStringPtr string) {
  const uint32_t text = string->text;
  return text == 0 ? 0 : vdk::crt::Strlen(text);
}

void ReleaseBuffer(uint32_t buffer) {
  if (buffer != 0 && buffer != SoundEmptyBuffer()) kSoundFree(buffer);
}

// Builds the new buffer first, then releases the old one: the text may lie in the old buffer.
void Replace(std::string_view operation, SoundStringPtr string, uint32_t text, uint32_t length) {
  const uint32_t old = string->text;
  string->text = MakeBuffer(operation, text, length);
  ReleaseBuffer(old);
}

SoundStringPtr SoundStringFromCString(SoundStringPtr string, uint32_t text) {
  vdk::guest::Enter(kSoundStringFromCString);
  string->text = MakeBuffer("SoundStringFromCString", text, vdk::crt::Strlen(text));
  return string;
}
VDK_GUEST_FUNCTION(kSoundStringFromCString, SoundStringFromCString);

// The length is counted in full (not cut to 16 bits), so long texts keep their terminator.
SoundStringPtr SoundStringCopy(SoundStringPtr string, SoundStringPtr source) {
  vdk::guest::Enter(kSoundStringCopy);
  string->text = MakeBuffer("SoundStringCopy", source->text, HeldLength(source));
  return string;
}
VDK_GUEST_FUNCTION(kSoundStringCopy, SoundStringCopy);

SoundStringPtr SoundStringAssign(SoundStringPtr string, uint32_t text) {
  vdk::guest::Enter(kSoundStringAssign);
  Replace("SoundStringAssign", string, text, vdk::crt::Strlen(text));
  return string;
}
VDK_GUEST_FUNCTION(kSoundStringAssign, SoundStringAssign);

void SoundStringRelease(SoundStringPtr string) {
  vdk::guest::Enter(kSoundStringRelease);
  ReleaseBuffer(string->text);
}
VDK_GUEST_FUNCTION(kSoundStringRelease, SoundStringRelease);

SoundStringPtr SoundStringAssignString(SoundStringPtr target, SoundStringPtr source) {
  vdk::guest::Enter(kSoundStringAssignString);
  Replace("SoundStringAssignString", target, source->text, HeldLength(source));
  return target;
}
VDK_GUEST_FUNCTION(kSoundStringAssignString, SoundStringAssignString);

// Formats into the format buffer; a text that does not fit with its terminator leaves the string
// as it was.
void AssignFormatted(SoundStringPtr string, uint32_t format, vdk::guest::VarArgs& args) {
  const int32_t length =
      vdk::crt::FormatToBufferN(kSoundFormatBuffer, kSoundFormatBufferSize, format, args);
  // -1: longer than the buffer; the buffer's size: it fits only without its terminator.
  if (length < 0 || static_cast<uint32_t>(length) >= kSoundFormatBufferSize) return;
  Replace("SoundStringFormat", string, kSoundFormatBuffer, static_cast<uint32_t>(length));
}

}  // namespace

uint32_t SoundEmptyBuffer() {
  return *kSoundEmptyStringWord;
}

std::string SoundStringText(SoundStringPtr string, uint32_t max_length) {
  const uint32_t text = string->text;
  return text == 0 ? std::string() : vdk::guest::ReadString(text, max_length);
}

void SoundStringDestroy(uint32_t /*allocator*/, SoundStringPtr string) {
  vdk::guest::Enter<"SoundStringDestroy">();
  kSoundStringRelease(string);
}

SoundStringPtr SoundStringDelete(SoundStringPtr string, uint32_t flags) {
  vdk::guest::Enter<"SoundStringDelete">();
  kSoundStringRelease(string);
  if ((flags & 1) != 0) vdk::crt::OperatorDelete(string.address());
  return string;
}

bool SoundNameLess(uint32_t /*comparator*/, uint32_t first, uint32_t second) {
  vdk::guest::Enter<"SoundNameLess">();
  return vdk::crt::Strcmp(first, second) < 0;
}

void SoundStringInitEmpty(SoundStringPtr string) {
  vdk::guest::Enter<"SoundStringInitEmpty">();
  string->text = SoundEmptyBuffer();
}

void SoundStringAssignCounted(SoundStringPtr string, uint32_t text, uint32_t length) {
  vdk::guest::Enter<"SoundStringAssignCounted">();
  Replace("SoundStringAssignCounted", string, text, length);
}

void SoundStringFormat(SoundStringPtr string, uint32_t format, vdk::guest::VarArgs args) {
  vdk::guest::Enter<"SoundStringFormat">();
  if (format == 0) return;
  AssignFormatted(string, format, args);
}

void SoundStringFormatV(SoundStringPtr string, uint32_t format, uint32_t va_list) {
  vdk::guest::Enter<"SoundStringFormatV">();
  if (format == 0) return;
  vdk::guest::VarArgs args = vdk::guest::VarArgs::FromVaList(vdk::guest::Base(), va_list);
  AssignFormatted(string, format, args);
}

void SoundDebugTrace(uint32_t /*value*/) {
  vdk::guest::Enter<"SoundDebugTrace">();
}

void SoundDebugTraceAt(uint32_t /*message*/, uint32_t /*file*/, uint32_t /*line*/) {
  vdk::guest::Enter<"SoundDebugTraceAt">();
}

}  // namespace tavo::sound::framework
