// SoundScript: the compiled sound script, its stream reader and the instances it makes.
#include <vdk/guest/guest.h>
#include <vdkruntime/log_once.h>

#include "sound/framework/memory/sound_memory_api.h"
#include "sound/framework/objects/sound_object_api.h"
#include "sound/framework/strings/sound_string_api.h"
#include "sound/script/compiled_script/script_header_api.h"
#include "sound/script/instance/script_instance_api.h"
#include "sound/script/compiled_script/sound_script_api.h"
#include "sound/streams/stream_base_api.h"
#include "sound/streams/stream_scalars_api.h"
#include "sound/streams/stream_strings_api.h"

namespace tavo::sound::script {
namespace {

using vdk::GuestPtr;
using vdk::guest::At;
namespace fw = framework;
namespace st = streams;

// The registry's operation that is told of a new instance.
inline constexpr vdk::guest::Method<2, void(uint32_t registry, uint32_t instance)>
    kRegistryInstanceCreated;

// Slot 0 holds the deleting destructor and slot 1 the message operation. Every construction stores
// the same two addresses again, so the table is filled before an object points at it.
void WriteScriptTable() {
  At<vdk::be_u32>(kSoundScriptTable) = kSoundScriptDelete.kAddress;
  At<vdk::be_u32>(kSoundScriptTable + 4) = kSoundScriptHandleMessage.kAddress;
}

// Nothing loaded: no data block, child offsets or sound ids (what they were is not looked at).
void ClearLoadedFields(SoundScriptPtr script) {
  script->data = 0;
  script->data_size = 0;
  script->loaded = 0;
  script->child_offsets = 0;
  script->sound_id_count = 0;
  script->sound_ids = 0;
}

// Frees the data block, the child offsets and the sound ids; nothing is loaded afterwards.
void DropLoadedData(SoundScriptPtr script) {
  // The addresses are copied out first, and a 0 among them means that block was never allocated.
  const uint32_t blocks[] = {script->data, script->child_offsets, script->sound_ids};
  for (const uint32_t block : blocks) {
    if (block != 0) fw::kSoundFree(block);
  }
  // Zeroing the addresses lets this run twice: a refused read followed by destruction frees
  // nothing a second time.
  ClearLoadedFields(script);
}

// The bytes the data block must hold: up to the end of the furthest present section. Above the
// reader's bound: the script is refused.
bool DataBlockSize(GuestPtr<SoundScriptHeader> header, uint32_t& size) {
  // The ends are added in 64 bits. Offset 0xFFFFFFF0 with size 0x20 would wrap to 0x10 in 32 bits
  // and pass the bound; here it stays 0x100000010 and is refused.
  uint64_t end = 0;
  // Only the furthest end counts, so sections may overlap or leave gaps: 0 to 64 and 64 to 96 give
  // 96. With no section present the size is 0, which is accepted.
  for (uint32_t k = 0; k < kScriptSectionCount; ++k) {
    if (!ScriptSectionPresent(header, k)) continue;
    const uint64_t section_end =
        uint64_t{header->sections[k].offset} + uint64_t{header->sections[k].size};
    if (section_end > end) end = section_end;
  }
  if (end > kMaxScriptDataSize) return false;
  size = static_cast<uint32_t>(end);
  return true;
}

// The stream writes to a guest address, hence the scratch word. The result does not tell a failed
// read from a good one; the caller has to ask StreamFailed.
uint32_t ReadWord(uint32_t stream, uint32_t scratch) {
  st::kStreamReadU32(stream, scratch);
  return At<vdk::be_u32>(scratch);
}

// Always false, so a failing step can return it directly. The version, name and header words stay
// as read, but the event table is still empty, because it is built only after the last possible
// refusal.
bool Refuse(SoundScriptPtr script, uint32_t stream, const char* why) {
  VDK_LOG_WARN_ONCE(fw::SoundLog(), "SoundScript: {}; the script is not loaded", why);
  st::MarkStreamFailed(stream);
  DropLoadedData(script);
  return false;
}

}  // namespace

bool SoundScriptConstruct(SoundScriptPtr script, uint32_t owner) {
  vdk::guest::Enter<"SoundScriptConstruct">();
  WriteScriptTable();
  script->base.table = kSoundScriptTable;
  script->base.class_info = 0;
  script->base.owner = owner;
  script->version = 0;
  fw::SoundStringInitEmpty(script.Field(&SoundScript::name));
  // The result is kept for the end instead of returning early: destruction reads the fields set
  // below, even after a failure here.
  const bool made = SoundScriptHeaderConstruct(script.Field(&SoundScript::header));
  script->flags = 0;
  // The fields may hold anything at this point, so they are overwritten; DropLoadedData would hand
  // their old contents to kSoundFree.
  ClearLoadedFields(script);
  script->instance_registry = 0;
  return made;
}

void SoundScriptDestruct(SoundScriptPtr script) {
  vdk::guest::Enter<"SoundScriptDestruct">();
  DropLoadedData(script);
  SoundScriptHeaderDestruct(script.Field(&SoundScript::header));
  fw::kSoundStringRelease(script.Field(&SoundScript::name));
  fw::kSoundObjectDestructBase(script.address());
}

uint32_t SoundScriptDelete(uint32_t script, uint32_t flags) {
  vdk::guest::Enter(kSoundScriptDelete);
  SoundScriptDestruct(SoundScriptPtr(script));
  // Bit 0 asks for the object's own memory to be freed too. The address returned is then just a
  // number, no longer an object.
  if ((flags & 1) != 0) fw::kSoundFree(script);
  return script;
}
VDK_GUEST_FUNCTION(kSoundScriptDelete, SoundScriptDelete);

void SoundScriptHandleMessage(uint32_t script, uint32_t message, uint32_t data) {
  vdk::guest::Enter(kSoundScriptHandleMessage);
  (void)script;
  (void)message;
  (void)data;
}
VDK_GUEST_FUNCTION(kSoundScriptHandleMessage, SoundScriptHandleMessage);

bool ReadSoundScript(SoundScriptPtr script, uint32_t stream) {
  vdk::guest::Enter<"ReadSoundScript">();
  const GuestPtr<SoundScriptHeader> header = script.Field(&SoundScript::header);
  // A script read a second time: nothing of the first load may name the block freed here, and
  // the words a lower version does not carry are the defaults again.
  ForgetScriptEventTable(header);
  DropLoadedData(script);
  SoundScriptHeaderInit(header);
  vdk::guest::StackLocal<vdk::be_u32> word;

  const uint32_t version = ReadWord(stream, word.address());
  script->version = version;
  st::kStreamReadString(stream, script.Field(&SoundScript::name).address());
  if (version >= 6) {
    // The word must still be consumed, or every header word after it would land one place too
    // early.
    ReadWord(stream, word.address());  // not kept
    // Words 0 to 23 fill header bytes 0 to 95. Word 24, the child offset count, follows the flags
    // and is present only from version 9.
    for (uint32_t w = 0; w < kScriptHeaderWords - 1; ++w) {
      st::kStreamReadU32(stream, header.address() + 4 * w);
    }
  }
  script->flags = version >= 8 ? ReadWord(stream, word.address()) : 0;
  if (version >= 9) {
    st::kStreamReadU32(stream, header.Field(&SoundScriptHeader::child_offset_count).address());
  }
  // One check serves all the reads above, since none of the header's sizes or counts has been used
  // for an allocation yet.
  if (st::StreamFailed(stream)) return Refuse(script, stream, "the stream ended in the header");

  uint32_t data_size = 0;
  if (!DataBlockSize(header, data_size)) return Refuse(script, stream, "data block too large");
  const uint32_t child_count = header->child_offset_count;
  if (child_count > kMaxScriptChildOffsets) {
    return Refuse(script, stream, "too many child offsets");
  }
  if (data_size != 0) {
    const uint32_t data = fw::kSoundAlloc(data_size);
    if (data == 0) return Refuse(script, stream, "no memory for the data block");
    // Stored at once, so that a refusal in any later step finds the block and frees it.
    script->data = data;
    script->data_size = data_size;
  }
  if (child_count != 0) {
    const uint32_t offsets = fw::kSoundAlloc(2 * child_count);
    if (offsets == 0) return Refuse(script, stream, "no memory for the child offsets");
    // Below version 9 no offsets are read, so these zeros are what a non-zero default count would
    // leave.
    fw::SoundMemSet(offsets, 0, 2 * child_count);
    script->child_offsets = offsets;
  }
  if (data_size != 0) {
    if (!st::StreamReadExact(stream, script->data, data_size, 1)) {
      return Refuse(script, stream, "the stream ended in the data block");
    }
    // Set only after the whole block has arrived; SoundScriptGetData relies on this, not on the
    // address.
    script->loaded = 1;
  }
  if (version >= 9 && child_count != 0 &&
      !st::StreamReadExact(stream, script->child_offsets, 2, child_count)) {
    return Refuse(script, stream, "the stream ended in the child offsets");
  }

  const uint32_t id_count = ReadWord(stream, word.address());
  if (st::StreamFailed(stream)) return Refuse(script, stream, "the stream ended before the ids");
  // The bound also keeps the multiplication below from overflowing: 65536 ids take 524288 bytes.
  if (id_count > kMaxScriptSoundIds) return Refuse(script, stream, "too many sound ids");
  if (id_count != 0) {
    const uint32_t ids = fw::kSoundAlloc(8 * id_count);
    if (ids == 0) return Refuse(script, stream, "no memory for the sound ids");
    script->sound_ids = ids;
    script->sound_id_count = id_count;
    // Stops at the first failed read. The destination is the first argument here, whereas
    // kStreamReadU32 takes the stream first.
    for (uint32_t i = 0; i < id_count && !st::StreamFailed(stream); ++i) {
      st::kStreamReadU64(ids + 8 * i, stream);
    }
    if (st::StreamFailed(stream)) return Refuse(script, stream, "the stream ended in the ids");
  }
  // Comes last because the index keys point into the data block: no refusal can free it after
  // this.
  BuildScriptEventTable(header, script->data, script->data_size);
  // A script without sections has no data block, so the answer is false although the stream has
  // not failed and the ids read are kept.
  return script->loaded != 0;
}

uint32_t SoundScriptGetData(SoundScriptPtr script) {
  vdk::guest::Enter<"SoundScriptGetData">();
  return script->loaded != 0 ? static_cast<uint32_t>(script->data) : 0;
}

uint32_t SoundScriptGetLifetimeMode(SoundScriptPtr script) {
  vdk::guest::Enter<"SoundScriptGetLifetimeMode">();
  // Flags 0x0B give 3, kLifetimeUntilDone. Values 5 to 7 have no name in ScriptLifetimeMode and
  // are returned as they are.
  return script->flags & 7;
}

SoundScriptPtr ScriptOfHeader(uint32_t header) {
  // The header lies 20 bytes into the script, so 0x1014 gives 0x1000. Nothing checks that the
  // address really belongs to a script's header.
  return SoundScriptPtr(header - static_cast<uint32_t>(offsetof(SoundScript, header)));
}

uint32_t SoundScriptCreateInstance(SoundScriptPtr script) {
  vdk::guest::Enter<"SoundScriptCreateInstance">();
  const uint32_t instance = fw::kSoundAlloc(sizeof(SoundScriptInstance));
  if (instance == 0) return 0;
  SoundScriptInstanceConstruct(InstancePtr(instance), script.address());
  // The registry is told after construction, so it never receives a block that is not yet an
  // instance.
  if (const uint32_t registry = script->instance_registry) {
    kRegistryInstanceCreated(registry, instance);
  }
  return instance;
}

}  // namespace tavo::sound::script
