// The render context's per-vertex colour staging array: ranges copied in, cleared, or unpacked
// from 16-bit colours. A range is clipped to the array's 10000 entries, so that a start or count
// past its end never reaches the ambient sum and the fields behind it.
#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>

#include "engine/helpers/helpers_api.h"
#include "render/context/context_api.h"
#include "render/context/small_operations_records.h"
#include "render/core/core_records.h"

namespace tavo::render::context {

namespace {

// The entries start .. start + count - 1 that lie in the array, as an address and an entry count
// (0 entries when none does or there is no render context).
struct StagedRange {
  uint32_t address = 0;
  uint32_t entries = 0;
};

StagedRange RangeOf(int32_t start, int32_t count) {
  const vdk::GuestPtr<core::RenderContext> context(*core::kRenderContextPointer);
  if (context.address() == 0 || start < 0 || count <= 0) return {};
  if (static_cast<uint32_t>(start) >= kVertexColourEntries) return {};
  const uint32_t room = kVertexColourEntries - static_cast<uint32_t>(start);
  const uint32_t entries = static_cast<uint32_t>(count) < room ? static_cast<uint32_t>(count) : room;
  const uint32_t array = context.Field(&core::RenderContext::vertex_colours).address();
  return {array + kVertexColourEntryBytes * static_cast<uint32_t>(start), entries};
}

}  // namespace

void StoreVertexColours(uint32_t source, int32_t start, int32_t count) {
  vdk::guest::Enter<"StoreVertexColours">();
  const StagedRange range = RangeOf(start, count);
  if (range.entries == 0) return;
  const uint32_t bytes = range.entries * kVertexColourEntryBytes;
  if (source == 0) {
    vdk::crt::Memset(range.address, 0, bytes);
  } else {
    vdk::crt::Memmove(range.address, source, bytes);
  }
}

void UnpackVertexColours(uint32_t source, int32_t start, int32_t count) {
  vdk::guest::Enter<"UnpackVertexColours">();
  // The unpacking routine uses the count's low 28 bits.
  const StagedRange range = RangeOf(start, static_cast<int32_t>(static_cast<uint32_t>(count) &
                                                                 0x0FFFFFFFu));
  if (range.entries == 0) return;
  engine::helpers::kUnpackVertexColours(range.address, source, range.entries);
}

}  // namespace tavo::render::context
