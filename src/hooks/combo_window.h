// The combo window hooks inside the combo score behaviour. The game's combo window can stay open
// instead of closing when its time runs out; ComboDiagnostic, called by the behaviour's
// eligibility routine (guest 0x8219F2C0, at 0x8219F2D8, while the word at 0x8288B4D4 is 0), can
// log the window's state as it changes and, when a close mode is on, starts the closing countdown
// itself. ComboTimedCloseTest, called by the command routine (guest 0x8219E8B8) right after it
// loaded a command's duration into f13, logs the command and in one test mode turns an
// open-ended command into a timed one.
//
// Switches, read once each: TAVO_COMBO_CLOSE=delayed (profile mode: the delayed close for
// players); TAVO_TEST_COMBO_CLOSE=observe, timed, countdown or delayed-countdown (test modes, with
// TAVO_NONINTRUSIVE set, or with playtest or profile mode for the countdowns);
// TAVO_TEST_COMBO_PLAYTEST=1 (playtest, with delayed-countdown); TAVO_TEST_COMBO_CAPTURE=1 (the
// state capture log).
#pragma once

#include <cstdint>

#include <vdk/ppc/context.h>

namespace tavo::hooks {

// The command routine's hook: pointers to the low words of r31 (the combo object) and r27 (the
// command), and to f13 (the duration, which it may change) and f30 (the scalar).
void ComboTimedCloseTest(const uint32_t* object, const uint32_t* command, double* duration,
                         const double* scalar);
inline void ComboTimedCloseTest(vdk::PPCContext& ctx) {
  ComboTimedCloseTest(&ctx.r31.u32, &ctx.r27.u32, &ctx.f13.f64, &ctx.f30.f64);
}

// The eligibility routine's hook: a pointer to the low word of r3 (the combo object). Writes
// guest state only.
void ComboDiagnostic(const uint32_t* object);
inline void ComboDiagnostic(vdk::PPCContext& ctx) {
  ComboDiagnostic(&ctx.r3.u32);
}

// True when the object is the running combo's: its handle is in the handle table and the entry's
// record lies in the behaviour's data 16 bytes before the object.
bool IsActiveComboObject(uint32_t object);

// True when the guest heap holds the combo state of the level "knaar_69" at its usual addresses.
bool ComboStateSignature();

// Profile mode (TAVO_COMBO_CLOSE=delayed); logged once at the first call.
bool ComboProfileEnabled();

namespace testing {
// Tests only: every switch is read again at its next use and the capture log forgets its last
// tuple.
void ResetComboHooks();
}  // namespace testing

}  // namespace tavo::hooks
