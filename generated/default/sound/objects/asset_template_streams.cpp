// The asset template's stored form and its base's versioned form (versions 0 to 3), with the
// language map both end in when the template is localised.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "sound/framework/objects/identified_objects_api.h"
#include "sound/framework/memory/sound_memory_api.h"
#include "sound/framework/strings/sound_string_api.h"
#include "sound/framework/objects/string_property_object_api.h"
#include "sound/objects/asset_template_api.h"
#include "sound/objects/asset_template_internal.h"
#include "sound/objects/localized_id_lists_api.h"
#include "sound/streams/stream_base_api.h"
#include "sound/streams/stream_scalars_api.h"
#include "sound/streams/stream_strings_api.h"

namespace tavo::sound::objects {
namespace {

using vdk::GuestPtr;
using vdk::guest::At;
namespace fw = framework;
namespace st = streams;

using TemplatePtr = GuestPtr<SoundAssetTemplate>;

// A stored language entry: its code and its id.
constexpr uint32_t kStoredLanguageBytes = 12;

GuestPtr<fw::SoundString> Name(TemplatePtr t) {
  return t.Field(&SoundAssetTemplate::named).Field(&fw::StringPropertyObject::text);
}

uint32_t Field(TemplatePtr t, auto member) {
  return t.Field(member).address();
}

// Reads a stream string and gives its text to the name.
void ReadName(TemplatePtr t, uint32_t stream) {
  vdk::guest::StackLocal<fw::SoundString> read;
  fw::SoundStringInitEmpty(read.ptr());
  st::kStreamReadString(stream, read.address());
  fw::kSoundStringAssign(Name(t), read->text);
  fw::kSoundStringRelease(read.ptr());
}

// The language count and (code, id) entries: the map is emptied first, a repeated code keeps its
// first id, and the asset id becomes the current language's (else the smallest code's; a map
// left empty keeps the asset id as it was). A count the stream cannot hold is refused before
// anything is read; a short read keeps the entries read so far.
void ReadLanguageIds(TemplatePtr t, uint32_t stream) {
  const GuestPtr<fw::SoundTree> map = LanguageMap(t);
  fw::SoundTreeClear(map, kSoundLanguageIdMap);
  const uint32_t count = st::ReadStreamU32(stream);
  if (st::StreamFailed(stream)) return;
  if (count > st::SoundStreamBytesLeft(stream) / kStoredLanguageBytes) {
    st::MarkStreamFailed(stream, "asset template: more languages than the stream holds");
    return;
  }
  vdk::guest::StackLocal<SoundLanguageIdNode> entry;
  const uint32_t element = entry.address() + fw::kSoundTreeKeyOffset;
  for (uint32_t k = 0; k < count; ++k) {
    entry->code = st::ReadStreamU32(stream);
    st::kStreamReadU64(entry.ptr().Field(&SoundLanguageIdNode::id).address(), stream);
    if (st::StreamFailed(stream)) break;
    const fw::SoundTreeInsertResult inserted =
        fw::SoundTreeInsert(map, kSoundLanguageIdMap, element);
    if (inserted.node == fw::SoundTreeEnd(map)) {
      st::MarkStreamFailed(stream, "asset template: out of memory for the language map");
      break;
    }
  }
  if (map->count == 0) return;
  vdk::guest::StackLocal<vdk::be_u32> language;
  *language = CurrentSoundLanguage();
  uint32_t chosen = fw::SoundTreeFind(map, kSoundLanguageIdMap, language.address());
  if (chosen == fw::SoundTreeEnd(map)) chosen = fw::SoundTreeBegin(map);
  const GuestPtr<SoundLanguageIdNode> node(chosen);
  t->asset_id.high = node->id.high;
  t->asset_id.low = node->id.low;
}

void WriteLanguageIds(TemplatePtr t, uint32_t stream) {
  const GuestPtr<fw::SoundTree> map = LanguageMap(t);
  const uint32_t count = map->count;
  st::WriteStreamU32(stream, count);
  const uint32_t end = fw::SoundTreeEnd(map);
  uint32_t node = fw::SoundTreeBegin(map);
  for (uint32_t k = 0; k < count && node != end; ++k, node = fw::SoundTreeNext(node)) {
    const GuestPtr<SoundLanguageIdNode> entry(node);
    st::WriteStreamU32(stream, entry->code);
    st::kStreamWriteU64(entry.Field(&SoundLanguageIdNode::id).address(), stream);
  }
}

void WriteFlagsByte(TemplatePtr t, uint32_t stream) {
  st::StreamWrite(stream, Field(t, &SoundAssetTemplate::owner_flags), 1, 1);
}

void ReadFloat(uint32_t stream, uint32_t destination) {
  st::kStreamReadU32Alt(stream, destination);
}

}  // namespace

void SoundAssetTemplateWrite(uint32_t asset_template, uint32_t stream) {
  vdk::guest::Enter(kSoundAssetTemplateWrite);
  const TemplatePtr t(asset_template);
  fw::kWriteObjectAndWordField(t.Field(&SoundAssetTemplate::named), stream);
  st::kStreamWriteCString(stream, Name(t)->text);
  st::kStreamWriteFloat(stream, -float{t->level_offset});
  st::kStreamWriteFloat(stream, float{t->third_value});
  st::kStreamWriteFloat(stream, float{t->second_value});
  WriteFlagsByte(t, stream);
  if (!kAssetLocalized.Get(t->owner_flags)) {
    st::kStreamWriteU64(Field(t, &SoundAssetTemplate::asset_id), stream);
  } else {
    WriteLanguageIds(t, stream);
  }
}
VDK_GUEST_FUNCTION(kSoundAssetTemplateWrite, SoundAssetTemplateWrite);

void SoundAssetTemplateRead(uint32_t asset_template, uint32_t stream) {
  vdk::guest::Enter(kSoundAssetTemplateRead);
  const TemplatePtr t(asset_template);
  fw::kReadObjectAndWordField(t.Field(&SoundAssetTemplate::named), stream);
  ReadName(t, stream);
  ReadFloat(stream, Field(t, &SoundAssetTemplate::level_offset));
  t->level_offset = -float{t->level_offset};
  ReadFloat(stream, Field(t, &SoundAssetTemplate::third_value));
  ReadFloat(stream, Field(t, &SoundAssetTemplate::second_value));
  st::kStreamReadU8(stream, Field(t, &SoundAssetTemplate::owner_flags));
  if (!kAssetLocalized.Get(t->owner_flags)) {
    st::kStreamReadU64(Field(t, &SoundAssetTemplate::asset_id), stream);
  } else {
    ReadLanguageIds(t, stream);
  }
  // A record that came up short names no asset: the reference stays as it was.
  if (st::StreamFailed(stream)) return;
  fw::kSoundRefAssignId(Field(t, &SoundAssetTemplate::asset),
                        Field(t, &SoundAssetTemplate::asset_id));
}
VDK_GUEST_FUNCTION(kSoundAssetTemplateRead, SoundAssetTemplateRead);

void SoundAssetTemplateBaseWrite(uint32_t object, uint32_t stream) {
  vdk::guest::Enter<"SoundAssetTemplateBaseWrite">();
  const TemplatePtr t(object);
  fw::kWriteObjectAndWordField(t.Field(&SoundAssetTemplate::named), stream);
  const GuestPtr<fw::SoundClassRecord> record(fw::kDataObjectClassRecord(object));
  if (record->class_version >= 2) st::kStreamWriteCString(stream, Name(t)->text);
  st::kStreamWriteFloat(stream, float{t->level_offset});
  st::kStreamWriteFloat(stream, float{t->third_value});
  st::kStreamWriteFloat(stream, float{t->second_value});
  WriteFlagsByte(t, stream);
  st::kStreamWriteU64(Field(t, &SoundAssetTemplate::asset_id), stream);
  if (kAssetLocalized.Get(t->owner_flags)) WriteLanguageIds(t, stream);
}

void SoundAssetTemplateBaseRead(uint32_t object, uint32_t stream) {
  vdk::guest::Enter<"SoundAssetTemplateBaseRead">();
  const TemplatePtr t(object);
  fw::kReadObjectAndWordField(t.Field(&SoundAssetTemplate::named), stream);
  const uint32_t version = t->named.stored_version;
  if (version > 1) ReadName(t, stream);
  ReadFloat(stream, Field(t, &SoundAssetTemplate::level_offset));
  ReadFloat(stream, Field(t, &SoundAssetTemplate::third_value));
  ReadFloat(stream, Field(t, &SoundAssetTemplate::second_value));
  if (version > 2) {
    st::kStreamReadU8(stream, Field(t, &SoundAssetTemplate::owner_flags));
  } else {
    // Older records keep the options as booleans.
    SoundAssetTemplateSetFlags(object, 0x01, st::ReadStreamBool(stream));
    if (version == 2) {
      SoundAssetTemplateSetFlags(object, 0x18, st::ReadStreamBool(stream));
      SoundAssetTemplateSetFlags(object, 0x04, st::ReadStreamBool(stream));
    } else {
      for (int k = 0; k < 5; ++k)
        st::ReadStreamBool(stream);
    }
    SoundAssetTemplateSetFlags(object, 0x20, 0);
    SoundAssetTemplateSetFlags(object, 0x10, 1);
  }
  st::kStreamReadU64(Field(t, &SoundAssetTemplate::asset_id), stream);
  if (version <= 2) SoundAssetTemplateSetFlags(object, 0x02, st::ReadStreamBool(stream));
  if (kAssetLocalized.Get(t->owner_flags)) ReadLanguageIds(t, stream);
}

// Slot 2 of the base's table, the read every data object answers; its writer has no slot the
// engine calls.
VDK_GUEST_SLOT(kSoundAssetTemplateBaseMethods, 2, SoundAssetTemplateBaseRead);

}  // namespace tavo::sound::objects
