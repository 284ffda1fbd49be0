// The framework's text sinks (shared_objects_sink_records.h): TextSinkBase, the abstract output
// (slot 0 its deleting destructor, slot 1 the append of bytes), and TextSink, which collects
// what is appended in a text builder for its owner to read; and the trace line about an object.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/online_methods.h"

namespace tavo::online::shared_objects {

inline constexpr vdk::own::Block kTextSinkMethods = MethodRun(47, MethodGroup::kHttp);

// TextSink's slot 0 (TextSinkDeletingDestroy) and slot 1 (TextSinkAppend); TextSinkBase's slot 0,
// whose destructor has nothing to release (its slot 1 is left empty: the base appends nothing).
inline constexpr vdk::guest::Entry<kTextSinkMethods.Address(0), uint32_t(uint32_t, uint32_t)>
    kTextSinkDeleteEntry;
inline constexpr vdk::guest::Entry<kTextSinkMethods.Address(1),
                                   uint32_t(uint32_t sink, uint32_t bytes, uint32_t count)>
    kTextSinkAppendEntry;
inline constexpr vdk::guest::Entry<kTextSinkMethods.Address(2), uint32_t(uint32_t, uint32_t)>
    kTextSinkBaseDeleteEntry;
inline constexpr uint32_t kTextSinkAppendSlot = 1;

uint32_t TextSinkTable();
uint32_t TextSinkBaseTable();

// Constructs the sink in place: its class, then the builder as TextBuilderInit makes it (the
// inline buffer, capacity 256, empty, flag bytes 0, 1, 1).
void TextSinkInit(uint32_t sink);
// Frees the builder's heap block when the text outgrew the inline buffer, then leaves the sink
// with the base's class; the sink's storage is not freed.
void TextSinkDestroy(uint32_t sink);
// TextSinkDestroy, then with bit 0 of flags the storage back to the framework (category 3).
// Returns the sink.
uint32_t TextSinkDeletingDestroy(uint32_t sink, uint32_t flags);
// The base's deleting destructor: with bit 0 of flags the storage back (category 3).
uint32_t TextSinkBaseDeletingDestroy(uint32_t sink, uint32_t flags);
// Appends `count` bytes at `bytes` to the sink's text, up to the first zero byte among them;
// always true. Bytes that do not lie in guest memory append nothing.
bool TextSinkAppend(uint32_t sink, uint32_t bytes, uint32_t count);

// The method slot of a framework object's description: Describe(object, out FrameworkString).
inline constexpr uint32_t kObjectDescribeSlot = 7;
// Writes one trace line to the current trace log: the object's description and, when `text`
// (a C string) is not 0, kTraceMessageSeparator and the text.
void TraceObjectMessage(uint32_t object, uint32_t text);
inline constexpr char kTraceMessageSeparator[] = ": ";

}  // namespace tavo::online::shared_objects
