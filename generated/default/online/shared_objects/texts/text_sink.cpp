// The text sink classes and the trace line about an object.
#include "online/shared_objects/texts/text_sink.h"

#include <array>
#include <string>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/guest/method.h>

#include "online/collections/secret_strings.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/objects/objects_records.h"
#include "online/foundation/text/builder.h"
#include "online/shared_objects/logging/trace_ring.h"
#include "online/shared_objects/shared_objects_sink_records.h"
#include "online/shared_objects/url_texts_internal.h"
#include "online/strings/text/framework_string.h"

namespace tavo::online::shared_objects {
namespace {

using vdk::guest::At;

// Provides a sink that gathers appended bytes in a text builder, and writes trace lines that begin
// with an object's own description. Guest calls reach the sink through its class table, where slot
// 0 destroys and slot 1 appends. Init must come first, since it sets both the table and the
// builder that appends write to. Destruction releases the builder and leaves the base table
// behind. The trace function uses none of the sink's state, only a short-lived block of two string
// words.
constexpr std::array<uint32_t, 2> kTextSinkSlots{kTextSinkDeleteEntry.kAddress,
                                                 kTextSinkAppendEntry.kAddress};
constexpr std::array<uint32_t, 2> kTextSinkBaseSlots{kTextSinkBaseDeleteEntry.kAddress, 0};
constinit const foundation::FrameworkClass kTextSinkClass{"TextSink", kTextSinkSlots};
constinit const foundation::FrameworkClass kTextSinkBaseClass{"TextSinkBase", kTextSinkBaseSlots};

constexpr uint32_t BuilderOf(uint32_t sink) {
  return sink + offsetof(TextSinkRecord, text);
}

// The guest caller reads a whole result word, so the bool is turned into 1 or 0.
uint32_t AppendEntry(uint32_t sink, uint32_t bytes, uint32_t count) {
  return TextSinkAppend(sink, bytes, count) ? 1 : 0;
}

}  // namespace

uint32_t TextSinkTable() {
  return kTextSinkClass.Table();
}

uint32_t TextSinkBaseTable() {
  return kTextSinkBaseClass.Table();
}

void TextSinkInit(uint32_t sink) {
  vdk::guest::Enter<"TextSinkInit">();
  At<TextSinkRecord>(sink).table = TextSinkTable();
  foundation::TextBuilderInit(BuilderOf(sink));
}

void TextSinkDestroy(uint32_t sink) {
  vdk::guest::Enter<"TextSinkDestroy">();
  // The sink carries its own class while the builder is released and the base's afterwards, so
  // slot 0 then leads to a destructor that leaves the builder alone.
  At<TextSinkRecord>(sink).table = TextSinkTable();
  foundation::TextBuilderDestroy(BuilderOf(sink));
  At<TextSinkRecord>(sink).table = TextSinkBaseTable();
}

uint32_t TextSinkDeletingDestroy(uint32_t sink, uint32_t flags) {
  vdk::guest::Enter<"TextSinkDeletingDestroy">();
  TextSinkDestroy(sink);
  if ((flags & foundation::kDeleteStorage) != 0) core_runtime::FrameworkDelete(sink);
  // The address is returned even when its storage was just freed, so the caller must not read
  // through it then.
  return sink;
}
VDK_GUEST_FUNCTION(kTextSinkDeleteEntry, TextSinkDeletingDestroy);

uint32_t TextSinkBaseDeletingDestroy(uint32_t sink, uint32_t flags) {
  vdk::guest::Enter<"TextSinkBaseDeletingDestroy">();
  At<TextSinkRecord>(sink).table = TextSinkBaseTable();
  if ((flags & foundation::kDeleteStorage) != 0) core_runtime::FrameworkDelete(sink);
  return sink;
}
VDK_GUEST_FUNCTION(kTextSinkBaseDeleteEntry, TextSinkBaseDeletingDestroy);

bool TextSinkAppend(uint32_t sink, uint32_t bytes, uint32_t count) {
  vdk::guest::Enter<"TextSinkAppend">();
  // The range is tested before it is read. The result stays true when nothing is appended, so it
  // tells the caller nothing about whether text was added.
  if (count == 0 || !vdk::guest::HoldsBytes(bytes, count)) return true;
  // The copy ends at the first zero byte, as the text builder's append does.
  std::string text = detail::ReadGuestText(bytes, count);
  if (text.empty()) return true;
  const uint32_t copy =
      core_runtime::FrameworkAllocate(4, core_runtime::AllocationCategory::kObject);
  if (copy == 0) return true;
  collections::StringFromHostText(copy, text);
  // The characters are freed only after the builder has read them; the four-byte word that pointed
  // to them is a separate allocation, released below.
  if (const uint32_t chars = At<strings::FrameworkString>(copy).chars; chars != 0) {
    foundation::TextBuilderAppendString(BuilderOf(sink), chars);
    strings::FreeStringBuffer(chars);
  }
  core_runtime::FrameworkRelease(copy, core_runtime::AllocationCategory::kObject);
  return true;
}
VDK_GUEST_FUNCTION(kTextSinkAppendEntry, AppendEntry);

void TraceObjectMessage(uint32_t object, uint32_t text) {
  vdk::guest::Enter<"TraceObjectMessage">();
  // One block holds two string words, the description at 0 and the line at 4. Releasing it does
  // not free their characters, so both character blocks are freed first, after the log has taken
  // the line.
  const uint32_t strings_block =
      core_runtime::FrameworkAllocate(8, core_runtime::AllocationCategory::kObject);
  if (strings_block == 0) return;
  const uint32_t description = strings_block;
  const uint32_t line = strings_block + 4;
  // Describe is handed an empty string, not whatever the new block happened to hold.
  At<strings::FrameworkString>(description).chars = 0;
  At<strings::FrameworkString>(line).chars = 0;
  vdk::guest::CallMethod<void(uint32_t, uint32_t)>(kObjectDescribeSlot, object, description);
  std::string composed = detail::ReadStringText(description, 0xFFFFu);
  // A description "Job 4" with text "done" gives "Job 4: done"; with text 0 the line is "Job 4"
  // alone.
  if (text != 0) {
    composed += kTraceMessageSeparator;
    composed += detail::ReadGuestText(text, 0xFFFFu);
  }
  collections::StringFromHostText(line, composed);
  TraceLogAppend(CurrentTraceLog(), line);
  strings::FreeStringBuffer(At<strings::FrameworkString>(description).chars);
  strings::FreeStringBuffer(At<strings::FrameworkString>(line).chars);
  core_runtime::FrameworkRelease(strings_block, core_runtime::AllocationCategory::kObject);
}

}  // namespace tavo::online::shared_objects
