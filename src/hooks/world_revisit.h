// The world revisit hooks inside GoToNextLevel (guest 0x82102CA8). While the player revisits a
// finished world from the front end, the game sends every exit into a world-end level to a fixed
// return level. M18RevisitRedirect lets an exit into the revisited world's own start level
// through, and turns an exit into the following world's start level into a return to the
// campaign level saved when the revisit began (TAVO_REVISIT=original keeps the game's rule).
// M18TestWorldEnd is a test aid (TAVO_TEST_WORLD_END=1 with TAVO_NONINTRUSIVE set) that sends an
// exit into the revisited world's start level to the following world's start level, so the end
// of a revisit is reached at once.
#pragma once

#include <cstdint>

#include <vdk/ppc/context.h>

namespace tavo::hooks {

// At the very start of GoToNextLevel, after its prologue, with r3 = the target name's guest
// address; may replace r3 (zero-extended). Changes no other register.
void M18TestWorldEnd(vdk::PPCContext& ctx);

// Called by GoToNextLevel during a revisit (revisit flag set, pass flag clear) when the
// lower-cased target is one of the world-end names, with the caller's r1: its frame holds the
// lower-case target at r1 + 0x50 and the working name at r1 + 0x80. True means the hook dealt
// with the exit (it may have written a new working name); false means the game's rule applies.
// The caller's registers are unchanged.
bool M18RevisitRedirect(uint32_t r1);
inline bool M18RevisitRedirect(const vdk::PPCContext& ctx) {
  return M18RevisitRedirect(ctx.r1.u32);
}

enum class RevisitAction : uint8_t {
  kGameRule = 0,          // the game's own return rule applies
  kPass = 1,              // the exit goes where it leads
  kReturnToCampaign = 2,  // back to the saved campaign level
};

// The redirect's decision for a target name (null: none), the revisited world (1 to 9), the
// end-of-game flag and the saved campaign level (null: none or not fitting its field).
RevisitAction DecideRevisitAction(const char* name, uint32_t revisited_world, uint32_t end_of_game,
                                  const char* backup);

namespace testing {
// Tests only: TAVO_TEST_WORLD_END and TAVO_REVISIT are read again at the next call.
void ResetRevisitSwitches();
}  // namespace testing

}  // namespace tavo::hooks
