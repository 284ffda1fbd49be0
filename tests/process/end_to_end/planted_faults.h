// Planted faults of the end-to-end run, each breaking one thing its checks look at, so that a
// test can show the checks catch it. Two are console entry routines of the end-to-end title that
// an image selects with its entry point (nothing calls them otherwise); the third is a broken
// level file the data set writer leaves. `tavo_make_game_data <dir> --plant=<name>` writes them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tavo::test::planted {

enum class Fault { kBootOrder, kLevelData, kUnload };

// "boot_order", "level_data", "unload"; nullopt for any other name.
inline std::optional<Fault> FaultNamed(std::string_view name) {
  if (name == "boot_order") return Fault::kBootOrder;
  if (name == "level_data") return Fault::kLevelData;
  if (name == "unload") return Fault::kUnload;
  return std::nullopt;
}

// The entry routines take the top of the range of the title's own guest addresses, far from the
// blocks the runtime hands out from its bottom; they are in none of its blocks (checked where the
// routines are registered).
//
// Boot order: the game's main routine runs first, before the launch command line is kept and
// before the static initialisers; those follow once it returns.
inline constexpr uint32_t kBootOrderEntry = 0x828325C0;
// Unload: the console entry routine as usual, with one step of the level unload made a no-op
// first: the level loader's release, which releases the level's memory channel pair (the level
// objects' channel release calls it by address).
inline constexpr uint32_t kSkippedUnloadEntry = 0x828325C4;
inline constexpr uint32_t kSkippedUnloadStep = 0x822A6A70;

}  // namespace tavo::test::planted
