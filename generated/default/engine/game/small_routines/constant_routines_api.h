// Routines of the game entry module that do nothing or return a constant. Other modules call some
// of them at fixed points; the rest exist only to be reached through function pointers of the
// console image. The empty ones change no register (a caller reading r3 afterwards finds what it
// passed).
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/entry_set.h>

namespace tavo::engine::game {

// ---- Empty routines ---------------------------------------------------------------------------

inline constexpr vdk::guest::Entry<0x82806200, void()> kEmptyRoutine;
// Called by the level-name code of module initialisation.
inline constexpr vdk::guest::Entry<0x82805970, void()> kEmptyLevelNameHook;
// Called by the scene drawing driver and by the scene drawing routine of the world update.
inline constexpr vdk::guest::Entry<0x828059C8, void()> kEmptyDrawDriverHook;
inline constexpr vdk::guest::Entry<0x828059D0, void()> kEmptyWorldDrawHook;
// Called by the engine boot.
inline constexpr vdk::guest::Entry<0x828059D8, void()> kEmptyBootHook;
// Called by the sound system's start.
inline constexpr vdk::guest::Entry<0x82806720, void()> kEmptySoundStartHook;
// Called by module initialisation as one of its steps.
inline constexpr vdk::guest::Entry<0x821112F8, void()> kEmptyModuleInitStep;

// Every empty routine of the module that takes no marker arguments (0x828059A0 and 0x828059C0
// are kEmptyMarkerHook and kEmptyOwnerHook).
inline constexpr vdk::guest::EntrySet<
    kEmptyRoutine, 0x82805910, 0x82805918, 0x82805920, 0x82805928, 0x82805930, 0x82805938,
    0x82805940, 0x82805958, 0x82805968, kEmptyLevelNameHook, 0x82805990, 0x82805998, 0x828059A8,
    0x828059B0, 0x828059B8, kEmptyDrawDriverHook, kEmptyWorldDrawHook, kEmptyBootHook, 0x820FF998,
    0x828066E0, 0x828066E8, 0x828066F0, 0x828066F8, 0x82806700, 0x82806708, 0x82806710,
    0x82806718, kEmptySoundStartHook, 0x82806748, 0x82806750, 0x82806758, 0x82100328, 0x821008A0,
    0x82101B98, 0x82101BA0, 0x8210DA70, 0x8210E170, kEmptyModuleInitStep>
    kEmptyRoutines;

// ---- Constant routines ------------------------------------------------------------------------

// Returns 0.
inline constexpr vdk::guest::Entry<0x8210E168, uint32_t()> kReturnZero;
// Called by the movie module.
inline constexpr vdk::guest::Entry<0x82805978, uint32_t()> kZeroMovieQuery;
inline constexpr vdk::guest::EntrySet<kReturnZero, 0x82805948, 0x82805950, 0x82805960,
                                      kZeroMovieQuery, 0x82805980, 0x82805988, 0x82806740,
                                      0x82101BA8>
    kZeroRoutines;

// Return -1: the first is called by level init and the engine boot, the third by those and the
// renderer's initialisation.
inline constexpr vdk::guest::Entry<0x82806728, int32_t()> kMinusOneBootQuery;
inline constexpr vdk::guest::Entry<0x82806730, int32_t()> kMinusOneQuery;
inline constexpr vdk::guest::Entry<0x82806738, int32_t()> kMinusOneRendererQuery;
inline constexpr vdk::guest::EntrySet<kMinusOneBootQuery, kMinusOneQuery, kMinusOneRendererQuery>
    kMinusOneRoutines;

// Returns 1.
inline constexpr vdk::guest::Entry<0x82101F70, uint32_t()> kReturnOne;

}  // namespace tavo::engine::game
