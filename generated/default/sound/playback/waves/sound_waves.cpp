// Wave data objects: construction, the reader of the stored form with its label table, the
// length in seconds, the destructor chain and the loaded wave's create function.
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>

#include "sound/backend/image_words_records.h"
#include "sound/framework/classes/class_records_api.h"
#include "sound/framework/classes/class_registry_records.h"
#include "sound/framework/objects/identified_objects_api.h"
#include "sound/framework/tree/ordered_containers_api.h"
#include "sound/framework/memory/sound_memory_api.h"
#include "sound/framework/strings/sound_string_api.h"
#include "sound/framework/tree/sound_tree_api.h"
#include "sound/playback/waves/sample_resources_api.h"
#include "sound/playback/waves/sound_waves_api.h"
#include "sound/streams/stream_base_api.h"
#include "sound/streams/stream_scalars_api.h"
#include "sound/streams/stream_strings_api.h"

namespace tavo::sound::playback {
namespace {

namespace fw = framework;
using vdk::guest::At;

// Builds, reads, measures and tears down wave objects that live in guest memory and are passed
// around as 32-bit addresses. Construction must come first, because both reading and destruction
// take a nonzero labels field as a table the wave owns. Reading fills the fixed fields in stored
// order and then, if the stream carries labels, builds a tree of numbered texts. That tree copies
// and releases its elements through the callbacks in kSoundWaveLabelTree, so inserting and
// destroying must use that same descriptor.
SoundWave& Wave(uint32_t wave) {
  return At<SoundWave>(wave);
}

uint32_t LabelTextAddress(uint32_t element) {
  return element + offsetof(SoundWaveLabel, text);
}

// A label element owns its text: the copy takes a text of its own (false when the allocator
// refuses it, so that no label is kept with its text lost), the destruction releases it.
bool LabelCopy(uint32_t element, uint32_t source) {
  SoundWaveLabel& copy = At<SoundWaveLabel>(element);
  const SoundWaveLabel& original = At<SoundWaveLabel>(source);
  copy.key = original.key.get();
  const uint32_t source_text = original.text.text;
  fw::kSoundStringCopy(fw::SoundStringPtr(LabelTextAddress(element)),
                       fw::SoundStringPtr(LabelTextAddress(source)));
  // An empty source may rightly leave the copy on the shared empty buffer, so landing there counts
  // as a refusal only when the source had text. A source "ab" whose copy points at
  // SoundEmptyBuffer() gives false; a source address of 0, or a first byte of 0, gives true.
  const bool source_empty = source_text == 0 || At<uint8_t>(source_text) == 0;
  return source_empty || copy.text.text != fw::SoundEmptyBuffer();
}

void LabelDestroy(uint32_t element) {
  fw::kSoundStringRelease(fw::SoundStringPtr(LabelTextAddress(element)));
}

// Reads `count` labels into the table, stopping at the first read the stream cannot serve (each
// label takes stream bytes, so a hostile count ends with the data).
void ReadLabels(uint32_t stream, vdk::GuestPtr<fw::SoundTree> table, uint32_t count) {
  vdk::guest::StackLocal<SoundWaveLabel> label;
  for (uint32_t i = 0; i < count; ++i) {
    // Also catches a failed read of the count itself, since the caller reads it just before this
    // loop: the table then stays empty.
    if (streams::StreamFailed(stream)) return;
    label->key = static_cast<int32_t>(streams::ReadStreamU32(stream));
    // The one temporary serves every pass and its text was released at the end of the last one, so
    // it starts again from the shared empty buffer.
    label->text.text = fw::SoundEmptyBuffer();
    streams::kStreamReadString(stream, LabelTextAddress(label.address()));
    // A label cut off in its key or text is dropped here, while those inserted earlier stay in the
    // table.
    if (!streams::StreamFailed(stream))
      fw::SoundTreeInsert(table, kSoundWaveLabelTree, label.address());
    // Runs whether or not the label was inserted: the table's element holds a text of its own,
    // made by LabelCopy.
    fw::kSoundStringRelease(fw::SoundStringPtr(LabelTextAddress(label.address())));
  }
}

// Destroys the label table and frees its block; the wave keeps no table.
void DestroyLabels(SoundWave& wave) {
  const uint32_t block = wave.labels;
  if (block == 0) return;
  // The tree goes before its block, which holds the tree's own record. Clearing the field last
  // makes a second call return at the zero check.
  fw::SoundTreeDestroy(vdk::GuestPtr<fw::SoundTree>(block), kSoundWaveLabelTree);
  fw::kSoundFree(block);
  wave.labels = 0;
}

}  // namespace

// Keys compare as signed numbers, so a stored 0xFFFFFFFF is -1 and sorts before 0. The node size
// of 24 is the element's offset 16 plus its 8 bytes.
const fw::SoundTreeDescriptor kSoundWaveLabelTree{
    fw::SoundTreeKeyKind::kSigned32, kSoundWaveLabelNodeSize, &LabelCopy, &LabelDestroy};

uint32_t SoundWaveClassEntry() {
  vdk::guest::Enter(kSoundWaveClassEntry);
  return kSoundWaveClass.address();
}
VDK_GUEST_FUNCTION(kSoundWaveClassEntry, SoundWaveClassEntry);

uint32_t SoundWaveGetClassEntry(uint32_t /*wave*/) {
  vdk::guest::Enter(kSoundWaveGetClassEntry);
  return SoundWaveClassEntry();
}
VDK_GUEST_FUNCTION(kSoundWaveGetClassEntry, SoundWaveGetClassEntry);

uint32_t SoundWaveConstruct(uint32_t wave) {
  vdk::guest::Enter(kSoundWaveConstruct);
  fw::kSoundResourceConstruct(wave);
  SoundWave& w = Wave(wave);
  w.has_labels = 0;
  // Written after the base construction, so that the wave's own method table is the one that
  // remains.
  w.resource.registered.identified.root.table = kSoundWaveTable;
  w.labels = 0;
  return wave;
}
VDK_GUEST_FUNCTION(kSoundWaveConstruct, SoundWaveConstruct);

float SoundWaveGetDuration(uint32_t wave) {
  vdk::guest::Enter(kSoundWaveGetDuration);
  const SoundWave& w = Wave(wave);
  const float size = static_cast<float>(w.resource.data_size.get());
  const float channels = static_cast<float>(w.format.format.channels.get());
  const float rate = static_cast<float>(w.format.format.samples_per_second.get());
  // Dividing in two steps fixes the single-precision rounding; size / (channels * rate) could
  // differ in the last bit. For a size of 96000, 2 channels and a rate of 48000 the quotient is
  // 1.0 before any factor. Sizes above 2^24 are already rounded by the conversion to float.
  float seconds = (size / channels) / rate;
  const uint32_t tag = w.format.format.format_tag;
  if (tag == *backend::kFormatTagWordC4DC || tag == *backend::kXma2CodecWord) {
    seconds = seconds * static_cast<float>(*kSoundWaveDurationFactor);
  }
  return seconds;
}
VDK_GUEST_FUNCTION(kSoundWaveGetDuration, SoundWaveGetDuration);

void SoundWaveRead(uint32_t wave, uint32_t stream) {
  vdk::guest::Enter(kSoundWaveRead);
  // The reads from here on follow the stored layout, each taking the stream on to the next field,
  // so their order cannot change.
  fw::kIdentifiedObjectRead(wave, stream);
  streams::kStreamReadU32(stream, wave + offsetof(SoundWave, resource.data_offset));
  streams::kStreamReadU32(stream, wave + offsetof(SoundWave, resource.data_size));
  streams::kStreamReadU32(stream, wave + offsetof(SoundWave, resource.sample_word));
  const uint32_t level = wave + offsetof(SoundWave, resource.level);
  streams::kStreamReadU32Alt(stream, level);
  // Works on the raw word: 0x3F800000 (1.0) becomes 0xBF800000 (-1.0), and 0 becomes negative
  // zero.
  At<vdk::be_u32>(level) = At<vdk::be_u32>(level).get() ^ 0x80000000u;  // the float negated
  streams::StreamReadExact(stream, wave + offsetof(SoundWave, resource.data_flags), 1, 1);
  streams::StreamReadExact(stream, wave + offsetof(SoundWave, format), 1,
                           sizeof(backend::Xma2WaveFormatRecord));
  streams::kStreamReadU32(stream, wave + offsetof(SoundWave, has_labels));
  SoundWave& w = Wave(wave);
  // Only a flag of exactly 1 announces a table; with any other value no label count is read from
  // the stream.
  if (w.has_labels != 1 || streams::StreamFailed(stream)) return;
  DestroyLabels(w);  // a second read replaces the table instead of leaking it
  const uint32_t block = fw::kSoundAlloc(sizeof(SoundWaveLabelTable));
  if (block == 0) {
    fw::ReportSoundAllocFailure("SoundWaveRead", sizeof(SoundWaveLabelTable));
    streams::MarkStreamFailed(stream, "no memory for a wave's label table");
    return;
  }
  const vdk::GuestPtr<fw::SoundTree> table(block);
  if (!fw::SoundTreeConstruct(table, kSoundWaveLabelTree, false)) {
    // The wave does not own the block yet, so it is freed here by hand; labels is still 0 from
    // DestroyLabels and the destructor will find nothing to release.
    fw::kSoundFree(block);
    streams::MarkStreamFailed(stream, "no memory for a wave's label table");
    return;
  }
  At<SoundWaveLabelTable>(block).unused_12 = 0;
  // Attached before the labels are read, so that a table left partly filled by a failing stream is
  // still freed with the wave.
  w.labels = block;
  ReadLabels(stream, table, streams::ReadStreamU32(stream));
}
VDK_GUEST_FUNCTION(kSoundWaveRead, SoundWaveRead);

void SoundWaveReadUnwind(uint32_t label) {
  vdk::guest::Enter(kSoundWaveReadUnwind);
  fw::kSoundStringRelease(fw::SoundStringPtr(LabelTextAddress(label)));
}
VDK_GUEST_FUNCTION(kSoundWaveReadUnwind, SoundWaveReadUnwind);

void SoundWaveDestruct(uint32_t wave) {
  vdk::guest::Enter(kSoundWaveDestruct);
  SoundWave& w = Wave(wave);
  // A derived destructor arrives with its own table in place; from here on the object answers as a
  // plain wave.
  w.resource.registered.identified.root.table = kSoundWaveTable;
  DestroyLabels(w);
  fw::kSoundResourceDestruct(wave);
}
VDK_GUEST_FUNCTION(kSoundWaveDestruct, SoundWaveDestruct);

uint32_t SoundWaveDelete(uint32_t wave, uint32_t flags) {
  vdk::guest::Enter(kSoundWaveDelete);
  SoundWaveDestruct(wave);
  // Only bit 0 counts: flags of 3 free the block, 2 leaves it. After a free the returned address
  // is just a number and must not be read through.
  if ((flags & 1u) != 0) fw::kSoundFree(wave);
  return wave;
}
VDK_GUEST_FUNCTION(kSoundWaveDelete, SoundWaveDelete);

uint32_t SoundLoadedWaveCreate() {
  vdk::guest::Enter(kSoundLoadedWaveCreate);
  const uint32_t block = fw::kSoundAlloc(sizeof(SoundLoadedWave));
  if (block == 0) return 0;
  return SoundLoadedWaveConstruct(block);
}
VDK_GUEST_FUNCTION(kSoundLoadedWaveCreate, SoundLoadedWaveCreate);

void SoundLoadedWaveCreateUnwind(uint32_t block) {
  vdk::guest::Enter(kSoundLoadedWaveCreateUnwind);
  fw::kSoundFree(block);
}
VDK_GUEST_FUNCTION(kSoundLoadedWaveCreateUnwind, SoundLoadedWaveCreateUnwind);

void RegisterSoundWaveClasses() {
  vdk::guest::Enter<"RegisterSoundWaveClasses">();
  // The parent is registered before the loaded wave that names it. The create argument is 0, so
  // the registry gets no way to make a plain wave.
  fw::kRegisterSoundClass(kSoundWaveClass.address(), kSoundWaveClassName, sizeof(SoundWave),
                          kSoundWaveClassVersion, fw::kSoundResourceClass.address(), 0, 0);
  fw::kRegisterSoundClass(fw::kSoundLoadedWaveClass.address(), fw::kLoadedWaveClassName,
                          sizeof(SoundLoadedWave), kSoundWaveClassVersion,
                          kSoundWaveClass.address(), kSoundLoadedWaveCreate.kAddress, 0);
}

}  // namespace tavo::sound::playback
