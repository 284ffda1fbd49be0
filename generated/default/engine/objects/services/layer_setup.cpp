// The object layer's start-up and level-release hooks: the sound-support record, the layer's
// error records, the variant record and the variant-code name filter, the two scratch collision
// shapes, and the release of a level's channel pair and load state.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/guest/trap.h>
#include <vdkruntime/crt/memory_string.h>

#include "engine/game/game_api.h"
#include "engine/game/game_records.h"
#include "engine/memory/memory_api.h"
#include "engine/objects/objects_sound_api.h"
#include "engine/transform/saved_values_api.h"
#include "render/collision/collision_api.h"
#include "render/core/core_api.h"
#include "resource/shared/shared_api.h"
#include "script/errors/errors_api.h"

namespace tavo::engine::objects {

namespace {

// The level-data loader's release steps (called by address).
inline constexpr vdk::guest::Entry<0x822A6A70, void()> kReleaseLevelLoaderState;
inline constexpr vdk::guest::Entry<0x822A6AF0, void()> kReleaseLevelResources;

// The two variant codes and the prefix of variant-coded names (console image).
constexpr uint32_t kVariantCodes[kVariantEntries] = {0x82009964, 0x82009960};
// An address in guest memory, not the text itself: HasVariantPrefix hands it to Strncmp, which
// reads the characters there.
constexpr uint32_t kVariantPrefix = 0x82009968;
// No name is followed further than this past its prefix.
constexpr uint32_t kMaxVariantName = 256;

constexpr int16_t kScratchShapeCapacity = 30;
constexpr int16_t kScratchShapeKind = 4;
constexpr int16_t kScratchPartCount = 10;

}  // namespace

// A reset does not keep the old module_id: it is replaced by whatever the channel allocator
// returns on this call.
void ResetSoundSupportRecord() {
  vdk::guest::Enter(kResetSoundSupportRecord);
  const vdk::GuestPtr<SoundSupportRecord> record = kSoundSupportRecord;
  record->word_0 = 0;
  record->language_directory = 0;
  record->common_text_array = 0;
  record->half_8 = 0;
  record->module_id = resource::shared::kAllocRandomChannel();
}
VDK_GUEST_FUNCTION(kResetSoundSupportRecord, ResetSoundSupportRecord);

void RegisterObjectErrorRecords() {
  vdk::guest::Enter(kRegisterObjectErrorRecords);
  // The unset marker is the once-only guard: the first call stores the registration's result over
  // it, and later calls find a different value and do nothing.
  if (*kLayerErrorModule == kLayerErrorModuleUnset)
    *kLayerErrorModule = script::errors::kInitErrorRecords();
}
VDK_GUEST_FUNCTION(kRegisterObjectErrorRecords, RegisterObjectErrorRecords);

// Fills the table that MatchesVariantCode compares against, so it has to run before a name is
// filtered with a nonzero mask.
void InitVariantRecord() {
  vdk::guest::Enter(kInitVariantRecord);
  for (uint32_t i = 0; i < kVariantEntries; ++i) {
    const vdk::GuestPtr<VariantEntry> entry = kVariantRecord + static_cast<int32_t>(i);
    // Each entry gets a bit of its own: entry 0 gets 1, entry 1 gets 2.
    entry->mask_bit = static_cast<uint16_t>(1u << i);
    entry->code[0] = vdk::guest::At<vdk::be_u8>(kVariantCodes[i]);
    entry->code[1] = vdk::guest::At<vdk::be_u8>(kVariantCodes[i] + 1);
  }
}
VDK_GUEST_FUNCTION(kInitVariantRecord, InitVariantRecord);

uint32_t HasVariantPrefix(uint32_t text) {
  vdk::guest::Enter(kHasVariantPrefix);
  return vdk::crt::Strncmp(text, kVariantPrefix, kVariantPrefixLength) == 0 ? 1 : 0;
}
VDK_GUEST_FUNCTION(kHasVariantPrefix, HasVariantPrefix);

// With a mask of 0 every name passes and the text is not read. Otherwise the characters after the
// prefix are scanned, each one equal to an entry's first code byte adds that entry's bit, and the
// name passes when the sum shares a bit with the mask. With mask 2, a name holding entry 1's
// character once gives sum 2 and returns 1; a name with no code character gives 0 and returns 0.
uint32_t MatchesVariantCode(uint32_t text) {
  vdk::guest::Enter(kMatchesVariantCode);
  const uint16_t mask = *game::kVariantMask;
  if (mask == 0) return 1;
  uint32_t start = kVariantPrefixLength;
  if (HasVariantPrefix(text) == 0) {
    // If the trap returns, the scan still runs on the unprefixed name, so the start must not lie
    // past its terminator.
    vdk::guest::Trap(22);
    // A name shorter than the prefix has no characters after it.
    const uint32_t length = vdk::guest::ReadString(text, kVariantPrefixLength).size();
    if (length < start) start = length;
  }
  uint16_t sum = 0;
  // For a name that was cut short above, the first byte read is the terminator, so the loop ends
  // at once with sum 0.
  for (uint32_t i = start; i < start + kMaxVariantName; ++i) {
    const uint8_t c = vdk::guest::At<vdk::be_u8>(text + i);
    if (c == 0) break;
    for (uint32_t k = 0; k < kVariantEntries; ++k) {
      const vdk::GuestPtr<VariantEntry> entry = kVariantRecord + static_cast<int32_t>(k);
      // Only the first code byte takes part in the match; code[1] is stored but not compared here.
      if (c == entry->code[0]) sum = static_cast<uint16_t>(sum + entry->mask_bit);
    }
  }
  return (sum & mask) != 0 ? 1 : 0;
}
VDK_GUEST_FUNCTION(kMatchesVariantCode, MatchesVariantCode);

// Pair 0 is selected last, so this function leaves the current selection alone until the release
// steps have run.
void ReleaseLevelChannelPair1() {
  vdk::guest::Enter(kReleaseLevelChannelPair1);
  render::core::kReleaseChannelRenderResources(memory::kGetChannelPair1Id());
  transform::kPurgeLevelSavedValues();
  kReleaseLevelLoaderState();
  memory::kSelectChannelPair0();
}
VDK_GUEST_FUNCTION(kReleaseLevelChannelPair1, ReleaseLevelChannelPair1);

void ReleaseLevelLoadState() {
  vdk::guest::Enter(kReleaseLevelLoadState);
  kReleaseLevelResources();
  game::kSetLoadingControlByte(0);
  memory::kSelectChannelPair0();
}
VDK_GUEST_FUNCTION(kReleaseLevelLoadState, ReleaseLevelLoadState);

// Builds one shape for each scratch word, with a sphere part and a box part in each. The bounds
// are computed last, when both parts are in the mesh.
void CreateScratchShapes() {
  vdk::guest::Enter(kCreateScratchShapes);
  vdk::guest::StackLocal<vdk::be_u32> part;
  for (const uint32_t word : kScratchShapeWords) {
    render::collision::kCreateCollisionMesh(word, kScratchShapeCapacity, kScratchShapeKind);
    // The creation call takes the address of the word and leaves the shape there, so the word can
    // be read only after it.
    const uint32_t shape = vdk::guest::At<vdk::be_u32>(word);
    // Both add calls get the same stack cell for the part; its content is not used here.
    render::collision::kAddSpherePart(shape, part.address(), kScratchPartCount);
    render::collision::kAddBoxPart(shape, part.address(), kScratchPartCount);
    render::collision::kComputeMeshBounds(shape);
  }
}
VDK_GUEST_FUNCTION(kCreateScratchShapes, CreateScratchShapes);

}  // namespace tavo::engine::objects
