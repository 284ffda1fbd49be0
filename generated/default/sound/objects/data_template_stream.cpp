// SoundDataTemplate's stored form: the named header, the check word and the 24 format words, the
// mode word and the table count, then with data the data block, the 16-bit table and the ids of
// the references.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "sound/framework/ids/id_refs_api.h"
#include "sound/framework/tree/ordered_containers_records.h"
#include "sound/framework/strings/sound_string_api.h"
#include "sound/framework/objects/string_property_object_api.h"
#include "sound/objects/data_template_api.h"
#include "sound/objects/data_template_internal.h"
#include "sound/streams/serial_config_api.h"
#include "sound/streams/stream_base_api.h"
#include "sound/streams/stream_scalars_api.h"

namespace tavo::sound::objects {

namespace fw = framework;
namespace st = streams;
using vdk::GuestPtr;
using vdk::guest::At;

namespace {

// Stored versions: the format words from 6, the mode word from 8, the table from 9.
constexpr uint32_t kFormatVersion = 6;
constexpr uint32_t kModeWordVersion = 8;
constexpr uint32_t kTableVersion = 9;

GuestPtr<fw::StringPropertyObject> Named(DataTemplatePtr t) {
  return GuestPtr<fw::StringPropertyObject>{t.address()};
}

// A refused record: no data is loaded (both buffers freed) and the stream is marked failed, so
// the loader sees the failure.
bool Refuse(DataTemplatePtr t, uint32_t stream, const char* reason) {
  kSoundDataTemplateFreeBuffers(t.address());
  t->has_data = 0;
  st::MarkStreamFailed(stream, reason);
  return false;
}

// The 16-bit values as they lie in guest memory, each reversed when the swap flag is set (the
// writer stores them reversed when the mode word is 1).
void SwapTableHalves(uint32_t table, uint32_t count) {
  for (uint32_t k = 0; k < count; ++k) {
    vdk::be_u16& half = At<vdk::be_u16>(table + 2 * k);
    const uint16_t value = half;
    half = static_cast<uint16_t>((value >> 8) | (value << 8));
  }
}

}  // namespace

bool ReadSoundDataTemplate(DataTemplatePtr t, uint32_t stream) {
  vdk::guest::Enter<"ReadSoundDataTemplate">();
  fw::kReadObjectAndWordField(Named(t), stream);
  const uint32_t version = t->named.stored_version;
  // A read template is named with the image's empty text.
  fw::kSoundStringAssign(t.Field(&SoundDataTemplate::named).Field(&fw::StringPropertyObject::text),
                         fw::SoundEmptyBuffer());
  t->has_data = 0;
  // Before version 6 a record holds the named header only: the format, data and table stay.
  if (version < kFormatVersion) return false;
  st::ReadStreamU32(stream);  // the check word, not kept
  for (uint32_t w = 0; w < kSoundDataFormatWords; ++w) {
    t->header.format[w] = st::ReadStreamU32(stream);
  }
  t->mode = version >= kModeWordVersion ? st::ReadStreamU32(stream) : 0;
  if (version >= kTableVersion) t->header.table_count = st::ReadStreamU32(stream);
  if (st::StreamFailed(stream)) return Refuse(t, stream, "data template: the stream ended early");

  // The data block and the table must fit in what the stream has left before anything is
  // allocated for them: sizes from data are not trusted.
  const uint32_t size = DataTemplateDataSize(t);
  const uint64_t count = t->header.table_count;
  const uint64_t left = st::SoundStreamBytesLeft(stream);
  const uint64_t table_bytes = size != 0 && version >= kTableVersion ? 2 * count : 0;
  if (uint64_t{size} + table_bytes > left || (size == 0 && 2 * count > left)) {
    t->header.table_count = 0;
    return Refuse(t, stream, "data template: data or table larger than the stream");
  }
  kSoundDataTemplateAllocBuffers(t.address());
  if (size == 0) return false;
  if (t->data == 0 || (count != 0 && t->table == 0)) {
    return Refuse(t, stream, "data template: no memory for the data or the table");
  }
  if (!st::StreamReadExact(stream, t->data, 1, size)) {
    return Refuse(t, stream, "data template: the stream ended in the data");
  }
  t->has_data = 1;
  if (version >= kTableVersion && count != 0) {
    if (!st::StreamReadExact(stream, t->table, 2, static_cast<uint32_t>(count))) {
      return Refuse(t, stream, "data template: the stream ended in the table");
    }
    if (st::SerialSwapFlag()) SwapTableHalves(t->table, static_cast<uint32_t>(count));
  }
  const uint32_t ref_count = st::ReadStreamU32(stream);
  if (st::StreamFailed(stream)) return false;
  if (uint64_t{ref_count} * 8 > st::SoundStreamBytesLeft(stream)) {
    st::MarkStreamFailed(stream, "data template: more references than the stream holds");
    return false;
  }
  vdk::guest::StackLocal<fw::SoundId> id;
  for (uint32_t k = 0; k < ref_count; ++k) {
    st::kStreamReadU64(id.address(), stream);
    if (st::StreamFailed(stream)) return false;  // the references read so far stay
    if (!DataTemplateAppendRef(t, id.ptr())) {
      st::MarkStreamFailed(stream, "data template: no memory for a reference");
      return false;
    }
  }
  return true;
}

void SoundDataTemplateRead(uint32_t data_template, uint32_t stream) {
  vdk::guest::Enter(kSoundDataTemplateRead);
  ReadSoundDataTemplate(DataTemplatePtr{data_template}, stream);
}
VDK_GUEST_FUNCTION(kSoundDataTemplateRead, SoundDataTemplateRead);

// Always the current layout. The mode word and the table count are written with and without
// data, so that a record without data reads back in step. A data block the header gives but the
// template lacks (its allocation failed, or a read was refused) is written as absent (data offset
// -1); the table count says how many values follow: 0 without data or without a table.
void SoundDataTemplateWrite(uint32_t data_template, uint32_t stream) {
  vdk::guest::Enter(kSoundDataTemplateWrite);
  const DataTemplatePtr t{data_template};
  fw::kWriteObjectAndWordField(Named(t), stream);
  const uint32_t check = t->header.format[1] * 8 + t->header.format[0];
  st::kStreamWriteU32(stream, check);
  const uint32_t size = t->data != 0 ? DataTemplateDataSize(t) : 0;
  for (uint32_t w = 0; w < kSoundDataFormatWords; ++w) {
    const bool lost = w == kSoundDataOffsetWord && size == 0 && DataTemplateDataSize(t) != 0;
    st::kStreamWriteU32(stream, lost ? kSoundNoDataOffset : uint32_t{t->header.format[w]});
  }
  st::kStreamWriteU32(stream, t->mode);
  const uint32_t count = size == 0 || t->table == 0 ? 0 : uint32_t{t->header.table_count};
  st::kStreamWriteU32(stream, count);
  if (size == 0) return;
  // The data goes in one transfer: the bytes are the same as one transfer per byte.
  st::StreamWrite(stream, t->data, 1, size);
  for (uint32_t k = 0; k < count; ++k) {
    st::kStreamWriteU16(stream, At<vdk::be_u16>(t->table + 2 * k));
  }
  const GuestPtr<fw::SoundList> list = t.Field(&SoundDataTemplate::references);
  st::kStreamWriteU32(stream, list->count);
  const uint32_t sentinel = list->sentinel;
  if (sentinel == 0) return;
  uint32_t node = At<fw::SoundListNode>(sentinel).next;
  for (uint32_t left = list->count; node != sentinel && left != 0; --left) {
    fw::SoundIdRefWriteId(
        GuestPtr<fw::SoundIdRef>{static_cast<uint32_t>(node + offsetof(fw::SoundListNode, value))},
        stream);
    node = At<fw::SoundListNode>(node).next;
  }
}
VDK_GUEST_FUNCTION(kSoundDataTemplateWrite, SoundDataTemplateWrite);

}  // namespace tavo::sound::objects
