// The sky clear colour hook in the renderer's frame clear (guest 0x821C3538), which clears the
// render target to black. SkyClearTest, called right after the routine has set r7 = 0 as the
// clear colour, may replace it by the renderer's background colour so that the sky shows the
// level's colour. Modes, chosen once and logged once ("SkyClearTest mode=..."):
//   background  TAVO_TEST_SKY_CLEAR=background with TAVO_NONINTRUSIVE set: every frame;
//   alternate   TAVO_TEST_SKY_CLEAR=alternate with TAVO_NONINTRUSIVE set: black and the
//               background colour alternate every 120 calls;
//   levels      TAVO_SKY_CLEAR=background: only in the levels "wood_11" and "swamp_60";
//   original    otherwise: nothing changes.
#pragma once

#include <cstdint>

#include <vdk/ppc/context.h>

namespace tavo::hooks {

// May set the register to the background colour word (zero-extended).
void SkyClearTest(vdk::PPCRegister& r7);
inline void SkyClearTest(vdk::PPCContext& ctx) {
  SkyClearTest(ctx.r7);
}
// The same on the clear colour the view clear passes (the renderer's view clear colour hook).
void SkyClearTest(uint32_t& colour);

namespace testing {
// Tests only: the mode is chosen again at the next call and the remembered values are cleared.
void ResetSkyClear();
}  // namespace testing

}  // namespace tavo::hooks
