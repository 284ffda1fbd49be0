// Shared set-up of the level loader's tests: the image's stream type sizes, loaded blocks in the
// block-slot table, and the level data's encoders for the files the tests make.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include <vdk/guest/guest.h>

#include "game_data/level_data_encoders.h"
#include "resource_level_ground_quad_doubles.h"
#include "support/guest_test.h"

namespace tavo::resource::level::test {

// The block-slot table's start and end words.
inline constexpr uint32_t kBlockStarts = 0x82C5FE80;
inline constexpr uint32_t kBlockEnds = 0x82C60280;
inline constexpr uint32_t kTypeSizes = tavo::test::game_data::kStreamTypeSizeTable;
// The engine state block.
inline constexpr uint32_t kState = 0x82C06220;

using tavo::test::game_data::Bytes;
using tavo::test::game_data::BuildGameData;
using tavo::test::game_data::BuildGameDataFor;
using tavo::test::game_data::GameData;
using tavo::test::game_data::GameDataOptions;
using tavo::test::game_data::kGameDataObject;
using tavo::test::game_data::kSnapshotObject;
using tavo::test::game_data::Snapshot;

// A snapshot made for base, with the level file's fields left out when p is set.
inline Snapshot BuildSnapshot(uint32_t base, bool p, uint32_t m, uint32_t saved) {
  tavo::test::game_data::SnapshotOptions o;
  o.base = base;
  o.level_file_present = p;
  o.allocations_from = m;
  o.saved_transforms = saved;
  return tavo::test::game_data::BuildSnapshot(o);
}

// The element sizes of the stream types the loaders read, in the image's table.
inline void PlantStreamTypeSizes() {
  for (const auto& [type, size] : tavo::test::game_data::kStreamTypeSizes)
    vdk::guest::At<vdk::be_u16>(kTypeSizes + 2 * type) = size;
}

class LevelTest : public GroundQuadDoubles<GuestTest> {
 protected:
  void SetUp() override {
    GroundQuadDoubles<GuestTest>::SetUp();
    Commit(0x40000000, 0x02000000);
    PlantStreamTypeSizes();
    InstallRegisteredFunctions();
  }
  // The file's bytes as the block of the slot at base.
  void PlantBlock(uint32_t slot, uint32_t base, const Bytes& file) {
    PlantBytes(base, file.data());
    PlantU32(kBlockStarts + 4 * slot, base);
    PlantU32(kBlockEnds + 4 * slot, base + static_cast<uint32_t>(file.size()));
  }
};

}  // namespace tavo::resource::level::test
