// The object sound block's handlers (the block at the game object's word +40).
#include <cstddef>
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/memory/memory_api.h"
#include "engine/objects/objects_records.h"
#include "engine/transform/saved_values_api.h"
#include "motion/animation/sound/sound_block_api.h"
#include "motion/animation/sound/sound_block_records.h"
#include "script/errors/errors_api.h"
#include "sound/api/sound_api.h"

namespace tavo::motion::animation {
namespace {

using BlockPtr = vdk::GuestPtr<SoundSourceBlock>;

vdk::be_u32& BlockWord(uint32_t object) {
  return vdk::guest::At<vdk::be_u32>(object + kSoundBlockWordOffset);
}

// The object layer's report form: the error record of context 0 cleared, then the code raised
// with the object layer's module number (codes below 48 are fatal reports; the handler goes on).
void ReportBlockError(uint16_t code) {
  script::errors::kClearError(0);
  script::errors::kRaiseError(engine::objects::kObjectErrorFatalBelow,
                              *engine::objects::kObjectErrorModule, 0, code, 0xFFFFFFFFu, 255, 255,
                              0);
}

// Reports a null object (14) or an object without a block (15); false for a null object.
bool CheckBlock(uint32_t object) {
  if (object == 0) {
    ReportBlockError(engine::objects::kErrorNullObject);
    return false;
  }
  if (BlockWord(object) == 0) ReportBlockError(engine::objects::kErrorEmptySlot);
  return true;
}

}  // namespace

uint32_t GetSoundSourceBlockSize() {
  vdk::guest::Enter(kGetSoundSourceBlockSize);
  return sizeof(SoundSourceBlock);
}
VDK_GUEST_FUNCTION(kGetSoundSourceBlockSize, GetSoundSourceBlockSize);

void CheckSoundSourceBlock(uint32_t object) {
  vdk::guest::Enter(kCheckSoundSourceBlock);
  CheckBlock(object);
}
VDK_GUEST_FUNCTION(kCheckSoundSourceBlock, CheckSoundSourceBlock);

void CopySoundSourceBlock(uint32_t destination, uint32_t source) {
  vdk::guest::Enter(kCopySoundSourceBlock);
  // Both objects must have a block: a missing one would make the copy read or write the 16 bytes
  // at guest address 0, so nothing is copied then.
  if (destination == 0 || source == 0) return;
  const uint32_t to = BlockWord(destination), from = BlockWord(source);
  if (to == 0 || from == 0) return;
  *BlockPtr(to) = *BlockPtr(from);
}
VDK_GUEST_FUNCTION(kCopySoundSourceBlock, CopySoundSourceBlock);

uint32_t AllocSoundSourceBlock() {
  vdk::guest::Enter(kAllocSoundSourceBlock);
  const uint32_t block = engine::memory::kEngineAlloc(sizeof(SoundSourceBlock), 0);
  if (block == 0) return 0;  // the allocator has reported it
  sound::api::kCopyDefaultSoundRecord(block);
  BlockPtr(block)->node = 0;
  return block;
}
VDK_GUEST_FUNCTION(kAllocSoundSourceBlock, AllocSoundSourceBlock);

void RegisterSoundSourceValues(uint32_t block) {
  vdk::guest::Enter(kRegisterSoundSourceValues);
  for (const uint32_t word :
       {offsetof(SoundSourceBlock, word_0), offsetof(SoundSourceBlock, word_4)})
    engine::transform::kSaveWordValue(block + word, kSoundBlockValueTag);
  const uint32_t flag = offsetof(SoundSourceBlock, flag);
  engine::transform::kSaveByteValue(block + flag, kSoundBlockValueTag);
}
VDK_GUEST_FUNCTION(kRegisterSoundSourceValues, RegisterSoundSourceValues);

void CreateSoundSourceBlock(uint32_t object) {
  vdk::guest::Enter(kCreateSoundSourceBlock);
  if (object == 0) {
    ReportBlockError(engine::objects::kErrorNullObject);
    return;
  }
  // A block already there is reported and replaced without being freed.
  if (BlockWord(object) != 0) ReportBlockError(engine::objects::kErrorSlotFilled);
  const uint32_t block = kAllocSoundSourceBlock();
  BlockWord(object) = block;
  // No block, no fields to save (the registry would otherwise name guest address 0).
  if (block != 0) kRegisterSoundSourceValues(block);
}
VDK_GUEST_FUNCTION(kCreateSoundSourceBlock, CreateSoundSourceBlock);

void DropSoundSourceValues(uint32_t block) {
  vdk::guest::Enter(kDropSoundSourceValues);
  for (const uint32_t field : {offsetof(SoundSourceBlock, word_0), offsetof(SoundSourceBlock, word_4),
                               offsetof(SoundSourceBlock, flag)})
    engine::transform::kDropSavedValue(block + static_cast<uint32_t>(field), kSoundBlockValueTag);
}
VDK_GUEST_FUNCTION(kDropSoundSourceValues, DropSoundSourceValues);

void ReleaseSoundSourceBlock(uint32_t object) {
  vdk::guest::Enter(kReleaseSoundSourceBlock);
  // Without a block the drops are made for block address 0 (they find nothing).
  if (CheckBlock(object)) kDropSoundSourceValues(BlockWord(object));
}
VDK_GUEST_FUNCTION(kReleaseSoundSourceBlock, ReleaseSoundSourceBlock);

void SetSoundRecordWord0(uint32_t block, uint32_t value) {
  vdk::guest::Enter(kSetSoundRecordWord0);
  BlockPtr(block)->word_0 = value;
}
VDK_GUEST_FUNCTION(kSetSoundRecordWord0, SetSoundRecordWord0);

// The getters of words +0 and +4 at 0x8211DEC0 and 0x8211DED0 are animation_words.cpp's.
uint32_t GetSoundRecordWord4(uint32_t block) {
  vdk::guest::Enter(kGetSoundRecordWord4);
  return BlockPtr(block)->word_4;
}
VDK_GUEST_FUNCTION(kGetSoundRecordWord4, GetSoundRecordWord4);

void SetSoundRecordWord4(uint32_t block, uint32_t value) {
  vdk::guest::Enter(kSetSoundRecordWord4);
  BlockPtr(block)->word_4 = value;
}
VDK_GUEST_FUNCTION(kSetSoundRecordWord4, SetSoundRecordWord4);

uint32_t GetSoundSourceNode(uint32_t block) {
  vdk::guest::Enter(kGetSoundSourceNode);
  return BlockPtr(block)->node;
}
VDK_GUEST_FUNCTION(kGetSoundSourceNode, GetSoundSourceNode);

uint32_t GetWord36(uint32_t record) {
  vdk::guest::Enter(kGetWord36);
  return vdk::guest::At<vdk::be_u32>(record + 36);
}
VDK_GUEST_FUNCTION(kGetWord36, GetWord36);

void SoundSourceBlockNoOp() {
  vdk::guest::Enter(kSoundSourceBlockNoOp);
}
VDK_GUEST_FUNCTION(kSoundSourceBlockNoOp, SoundSourceBlockNoOp);

}  // namespace tavo::motion::animation
