// The level variant mask chosen by name, the random pick from the engine state block's name
// pairs, and the engine flag word's setter.
#include <cctype>
#include <string>

#include <vdk/guest/guest.h>

#include "engine/game/engine_state_records.h"
#include "engine/game/game_api.h"
#include "engine/game/game_records.h"
#include "engine/objects/objects_sound_records.h"
#include "resource/shared/shared_api.h"

namespace tavo::engine::game {
namespace {

constexpr uint32_t kVariantNameChars = 2;
constexpr uint32_t kPairRandomStream = 0;
constexpr auto kPairCount =
    EngineStateField<vdk::be_u8>(offsetof(EngineStateBlock, name_pair_count));
constexpr auto kEngineFlags =
    EngineStateField<vdk::be_u32>(offsetof(EngineStateBlock, engine_flags));

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

void SelectLevelVariant(uint32_t name) {
  vdk::guest::Enter(kSelectLevelVariant);
  *kVariantMask = 0;
  if (name == 0) return;
  // A name longer than an entry's never matches; one character more is enough to tell.
  const std::string wanted = vdk::guest::ReadString(name, kVariantNameChars + 1);
  for (uint32_t i = 0; i < objects::kVariantEntries; ++i) {
    const auto entry = objects::kVariantRecord + i;
    const std::string code =
        vdk::guest::ReadString(vdk::guest::AddressOf(&entry->code[0]), kVariantNameChars);
    if (SameIgnoringCase(wanted, code)) {
      *kVariantMask = entry->mask_bit;
      return;
    }
  }
}
VDK_GUEST_FUNCTION(kSelectLevelVariant, SelectLevelVariant);

uint32_t HasLevelVariant(uint32_t bits) {
  vdk::guest::Enter(kHasLevelVariant);
  return (uint32_t{*kVariantMask} & bits) != 0 ? 1 : 0;
}
VDK_GUEST_FUNCTION(kHasLevelVariant, HasLevelVariant);

void PickRandomLevelPair(uint32_t second_out, uint32_t first_out) {
  vdk::guest::Enter(kPickRandomLevelPair);
  vdk::guest::At<vdk::be_u32>(second_out) = 0;
  vdk::guest::At<vdk::be_u32>(first_out) = 0;
  uint32_t count = *kPairCount;
  // The count byte comes from level data: never past the 30 pairs the block holds.
  if (count > kPairNameSlots) count = kPairNameSlots;
  if (count == 0) return;
  const int32_t drawn = resource::shared::kRandomInt(kPairRandomStream, 0,
                                                     static_cast<int32_t>(count) - 1);
  // A draw outside the range (a stream that misbehaves) is kept inside it.
  const uint32_t i =
      drawn >= 0 && static_cast<uint32_t>(drawn) < count ? static_cast<uint32_t>(drawn) : 0;
  EngineStateBlock& state = *kEngineStateBlock;
  vdk::guest::At<vdk::be_u32>(second_out) = vdk::guest::AddressOf(state.pair_second_names[i]);
  vdk::guest::At<vdk::be_u32>(first_out) = vdk::guest::AddressOf(state.pair_first_names[i]);
}
VDK_GUEST_FUNCTION(kPickRandomLevelPair, PickRandomLevelPair);

void SetEngineFlag(uint32_t index, uint32_t value) {
  vdk::guest::Enter(kSetEngineFlag);
  kSetFlagInWord(kEngineFlags.address(), index, static_cast<uint8_t>(value));
}
VDK_GUEST_FUNCTION(kSetEngineFlag, SetEngineFlag);

}  // namespace tavo::engine::game
