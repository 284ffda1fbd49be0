// Stream copies and element transfers through the streams' method tables, the string source and
// the loop runner.
#include "online/foundation/buffers/stream_copy.h"

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>

#include "online/foundation/text/text_records.h"

namespace tavo::online::foundation {
namespace {

using vdk::guest::At;

// element_size x count, or 0 when either is 0 or the product does not fit in 32 bits.
uint32_t TransferSize(uint32_t element_size, uint32_t count) {
  const uint64_t size = uint64_t{element_size} * count;
  return size > 0xFFFFFFFFu ? 0 : static_cast<uint32_t>(size);
}

}  // namespace

bool CopyStreamContents(uint32_t source, uint32_t destination) {
  vdk::guest::Enter<"CopyStreamContents">();
  const uint32_t size = kDataStreamGetSize(source);
  const uint32_t base = kDataStreamGetSize(destination);
  if (uint64_t{base} + size > 0xFFFFFFFFu) return false;  // the end would wrap to the start
  vdk::guest::StackFrame frame(kStreamCopyChunk);
  const uint32_t buffer = frame.locals();
  for (uint32_t offset = 0; offset < size; offset += kStreamCopyChunk) {
    const uint32_t length = size - offset < kStreamCopyChunk ? size - offset : kStreamCopyChunk;
    if (!kDataStreamReadAt(source, offset, length, buffer)) return false;
    if (!kDataStreamWriteAt(destination, base + offset, length, buffer)) return false;
    if (size - offset <= kStreamCopyChunk) break;  // the last chunk: offset + 4096 could wrap
  }
  return true;
}

bool AssignStreamContents(uint32_t source, uint32_t destination) {
  vdk::guest::Enter<"AssignStreamContents">();
  kDataStreamClear(destination);
  return CopyStreamContents(source, destination);
}

uint32_t StreamReadAllElements(uint32_t buffer, uint32_t element_size, uint32_t count,
                               uint32_t stream) {
  vdk::guest::Enter<"StreamReadAllElements">();
  const uint32_t size = TransferSize(element_size, count);
  if (size == 0) return 0;
  return kExactStreamReadExact(stream, buffer, size) ? count : 0;
}

uint32_t StreamReadElements(uint32_t buffer, uint32_t element_size, uint32_t count,
                            uint32_t stream) {
  vdk::guest::Enter<"StreamReadElements">();
  const uint32_t size = TransferSize(element_size, count);
  if (size == 0) return 0;
  return kByteStreamReadBytes(stream, buffer, size) / element_size;
}

uint32_t StreamWriteElements(uint32_t buffer, uint32_t element_size, uint32_t count,
                             uint32_t stream) {
  vdk::guest::Enter<"StreamWriteElements">();
  const uint32_t size = TransferSize(element_size, count);
  if (size == 0) return 0;
  return kByteStreamWriteBytes(stream, buffer, size) / element_size;
}

uint32_t StringSourceRead(uint32_t source, uint32_t destination, uint32_t maximum) {
  vdk::guest::Enter<"StringSourceRead">();
  auto& s = At<StringSource>(source);
  const uint32_t text = s.text;
  const uint32_t position = s.position;
  const uint32_t length = text == 0 ? 0 : vdk::crt::Strlen(text);
  uint32_t n = length > position ? length - position : 0;  // a position past the end gives 0
  if (maximum < n) n = maximum;
  if (n != 0) vdk::crt::Memmove(destination, text + position, n);
  s.position = position + n;
  return n;
}

uint32_t StringSourceSize(uint32_t source) {
  const uint32_t text = At<StringSource>(source).text;
  return text == 0 ? 0 : vdk::crt::Strlen(text);
}

void RunLoop(uint32_t runner) {
  vdk::guest::Enter<"RunLoop">();
  kLoopBegin(runner);
  while (LoopShouldRun(runner))
    kLoopStep(runner);
  kLoopEnd(runner);
}

uint32_t LoopStopWord(uint32_t runner) {
  return At<vdk::be_u32>(runner + kLoopRunnerStopWordOffset);
}

bool LoopShouldRun(uint32_t runner) {
  return LoopStopWord(runner) == 0;
}

}  // namespace tavo::online::foundation
