// SoundEmitterTemplate's stored form: the named header, the name (version 2 on), the child ids,
// the named typed values, the distance curve and the 3D flag.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>

#include "sound/framework/classes/class_records_records.h"
#include "sound/framework/ids/id_ref_copies_api.h"
#include "sound/framework/objects/identified_objects_api.h"
#include "sound/framework/strings/sound_string_api.h"
#include "sound/framework/objects/string_property_object_api.h"
#include "sound/objects/emitter_template_api.h"
#include "sound/objects/emitter_template_internal.h"
#include "sound/streams/stream_base_api.h"
#include "sound/streams/stream_scalars_api.h"
#include "sound/streams/stream_strings_api.h"
#include "sound/values/typed_value_reader_api.h"
#include "sound/values/value_roots_api.h"
#include "sound/values/value_types_records.h"

namespace tavo::sound::objects {

namespace fw = framework;
namespace st = streams;
using vdk::GuestPtr;
using vdk::guest::At;

namespace {

// Moves an emitter template between its live trees and a stream, the reader consuming fields in
// the order the writer emits them. Reading adds to the template rather than replacing it: children
// and named values go into the trees as they arrive, so a read that breaks off leaves the earlier
// ones in place, while the curve and the 3D flag are stored only once the whole form is in. Each
// count is weighed against the bytes left before its loop starts. Failure travels as the stream's
// failed mark, which the host form also turns into its result.
constexpr uint32_t kNamedVersion = 2;
// The least a child takes on the stream (its id) and a named value (the name's length and a
// type tag's kind word).
constexpr uint64_t kStoredChildBytes = 8;
constexpr uint64_t kStoredNamedValueBytes = 8;

GuestPtr<fw::StringPropertyObject> Named(EmitterTemplatePtr t) {
  return GuestPtr<fw::StringPropertyObject>{t.address()};
}

GuestPtr<fw::SoundString> NameOf(EmitterTemplatePtr t) {
  return t.Field(&SoundEmitterTemplate::named).Field(&fw::StringPropertyObject::text);
}

// A count read from the stream that the bytes left cannot hold ends the read.
bool CountFits(uint32_t stream, uint32_t count, uint64_t bytes_each) {
  // After a failed read the count means nothing, so it is not weighed and the stream is not marked
  // again.
  if (st::StreamFailed(stream)) return false;
  // The product is taken in 64 bits: 0x20000000 children of 8 bytes would wrap to 0 in 32 bits and
  // pass. With 40 bytes left, 5 children fit and 6 do not. The sizes are minimums, so a count that
  // passes can still run short later.
  if (count * bytes_each <= st::SoundStreamBytesLeft(stream)) return true;
  st::MarkStreamFailed(stream, "emitter template: a count larger than the stream");
  return false;
}

// Reads one (name, typed value) pair. A value the map does not take (its name is present, or no
// node could be had) is deleted. False when the stream failed, the value was refused or no
// memory was left (the stream then marked failed).
bool ReadNamedValue(EmitterTemplatePtr t, uint32_t stream) {
  // The local string must be released on each path, which is why failures below clear `ok` instead
  // of returning.
  vdk::guest::StackLocal<fw::SoundString> name;
  fw::SoundStringInitEmpty(name.ptr());
  st::kStreamReadString(stream, name.address());
  bool ok = !st::StreamFailed(stream);
  if (ok) {
    const uint32_t value = values::kReadTypedValue(values::kGetSoundTypedValueReader(), stream);
    if (value == 0) {
      st::MarkStreamFailed(stream, "emitter template: a typed value was refused");
      ok = false;
    } else {
      const EmitterInsert outcome = EmitterTemplateAddNamedValue(t, value, name->text);
      // The map owns the value only after kInserted. For a name already present the older value
      // stays, the new one is deleted here and the read goes on as a success.
      if (outcome != EmitterInsert::kInserted) values::kValueObjectDelete(value, 1);
      if (outcome == EmitterInsert::kNoMemory) {
        st::MarkStreamFailed(stream, "emitter template: no memory for a named value");
        ok = false;
      }
    }
  }
  fw::kSoundStringRelease(name.ptr());
  return ok;
}

}  // namespace

bool ReadSoundEmitterTemplate(EmitterTemplatePtr t, uint32_t stream) {
  vdk::guest::Enter<"ReadSoundEmitterTemplate">();
  fw::kReadObjectAndWordField(Named(t), stream);
  if (st::StreamFailed(stream)) return false;
  // The writer's version test decides the same field: a version 1 form has no name, and its child
  // count follows the header directly.
  if (t->named.stored_version >= kNamedVersion) {
    vdk::guest::StackLocal<fw::SoundString> name;
    fw::SoundStringInitEmpty(name.ptr());
    st::kStreamReadString(stream, name.address());
    // A failed name read keeps the old name. No return is needed here, since CountFits below sees
    // the failed stream and ends the read.
    if (!st::StreamFailed(stream)) fw::kSoundStringAssign(NameOf(t), name->text);
    fw::kSoundStringRelease(name.ptr());
  }

  const uint32_t child_count = st::ReadStreamU32(stream);
  if (!CountFits(stream, child_count, kStoredChildBytes)) return false;
  vdk::guest::StackLocal<fw::SoundId> id;
  for (uint32_t k = 0; k < child_count; ++k) {
    st::kStreamReadU64(id.address(), stream);
    // Tested before the insertion, so an id that did not arrive whole never becomes a child.
    if (st::StreamFailed(stream)) return false;
    // kPresent is accepted: an id stored twice, or one the template already holds, yields a single
    // child.
    if (EmitterTemplateAddChild(t, id.address()) == EmitterInsert::kNoMemory) {
      st::MarkStreamFailed(stream, "emitter template: no memory for a child");
      return false;
    }
  }

  const uint32_t value_count = st::ReadStreamU32(stream);
  if (!CountFits(stream, value_count, kStoredNamedValueBytes)) return false;
  for (uint32_t k = 0; k < value_count; ++k) {
    if (!ReadNamedValue(t, stream)) return false;
  }

  // Read into a local first, so that a stream ending inside the curve or the flag leaves the
  // template's own curve untouched.
  vdk::guest::StackLocal<SoundDistanceCurve> curve;
  st::kStreamReadVector3(curve.address(), stream);
  const uint32_t flag = st::ReadStreamU32(stream);
  if (st::StreamFailed(stream)) return false;
  t->curve = *curve;
  // Any nonzero word becomes 1; a stored 5 reads as 1.
  t->is_3d = flag != 0 ? 1 : 0;
  return true;
}

// Drops the result; a guest caller learns of a failure from the stream's mark.
void SoundEmitterTemplateRead(uint32_t emitter_template, uint32_t stream) {
  vdk::guest::Enter(kSoundEmitterTemplateRead);
  ReadSoundEmitterTemplate(EmitterTemplatePtr{emitter_template}, stream);
}
VDK_GUEST_FUNCTION(kSoundEmitterTemplateRead, SoundEmitterTemplateRead);

void SoundEmitterTemplateWrite(uint32_t emitter_template, uint32_t stream) {
  vdk::guest::Enter(kSoundEmitterTemplateWrite);
  const EmitterTemplatePtr t{emitter_template};
  fw::kWriteObjectAndWordField(Named(t), stream);
  // The class record's version decides, not the template's stored_version, so a template read from
  // a version 1 form is written with its name.
  const GuestPtr<fw::SoundClassRecord> record{fw::kDataObjectClassRecord(emitter_template)};
  if (record->class_version >= kNamedVersion) st::kStreamWriteCString(stream, NameOf(t)->text);

  const GuestPtr<fw::SoundTree> children = ChildSet(t);
  st::kStreamWriteU32(stream, children->count);
  uint32_t node = fw::SoundTreeBegin(children);
  // The count is already on the stream, so `left` keeps the walk from writing more ids than it
  // announced. An empty tree begins at its head and writes none.
  for (uint32_t left = children->count; node != children->head && left != 0; --left) {
    fw::kSoundIdRefWriteB(GuestPtr<fw::SoundIdRef>{fw::SoundTreeElement(node)}, stream);
    node = fw::SoundTreeNext(node);
  }

  const GuestPtr<fw::SoundTree> named = NamedValues(t);
  st::kStreamWriteU32(stream, named->count);
  node = fw::SoundTreeBegin(named);
  for (uint32_t left = named->count; node != named->head && left != 0; --left) {
    const uint32_t element = fw::SoundTreeElement(node);
    // An element holds the name's text address at +0 and the value object's address at +4. A null
    // text is written as length 0 without being measured.
    const uint32_t text = At<vdk::be_u32>(element);
    const uint32_t length = text == 0 ? 0 : vdk::crt::Strlen(text);
    st::kStreamWriteU32(stream, length);
    // The terminator is not stored: "abc" goes out as the word 3 and three characters.
    if (length != 0) st::StreamWrite(stream, text, length, 1);
    values::kSoundTypedValueWrite(At<vdk::be_u32>(element + 4), stream);
    node = fw::SoundTreeNext(node);
  }

  st::kStreamWriteVector3(t.Field(&SoundEmitterTemplate::curve).address(), stream);
  st::kStreamWriteU32(stream, t->is_3d);
}
VDK_GUEST_FUNCTION(kSoundEmitterTemplateWrite, SoundEmitterTemplateWrite);

}  // namespace tavo::sound::objects
