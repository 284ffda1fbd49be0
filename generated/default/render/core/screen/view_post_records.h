// The per-view post-processing words: one flag word and one glow intensity for each of the four
// view numbers.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/bits.h>
#include <vdk/guest/pointer.h>

namespace tavo::render::core {

inline constexpr uint32_t kPostViewCount = 4;  // view numbers 0 to 3

// A view's post flag word: the glow stage (kGlowRequested, then the copy and glowing stages), the
// shader post path bits and the filtered post path bits.
inline constexpr vdk::Lsb0Bits<uint32_t, 0, 3> kGlowStage;
inline constexpr vdk::Lsb0Bits<uint32_t, 8, 11> kShaderPostPath;
inline constexpr vdk::Lsb0Bits<uint32_t, 12, 15> kFilteredPostPath;
static_assert(kGlowStage.kMask == 0xF && kShaderPostPath.kMask == 0xF00 &&
              kFilteredPostPath.kMask == 0xF000);
inline constexpr uint32_t kGlowStageMask = kGlowStage.kMask;
inline constexpr uint32_t kShaderPathMask = kShaderPostPath.kMask;
inline constexpr uint32_t kFilterPathMask = kFilteredPostPath.kMask;
inline constexpr uint32_t kGlowRequested = 0x1;
inline constexpr uint32_t kGlowCopyFrame = 0x2;
inline constexpr uint32_t kGlowing = 0x4;
// The shader post path bits of paths 1 to 3 and the filtered post path bits of paths 4 and 5.
inline constexpr uint32_t kShaderPathA = 0x100;
inline constexpr uint32_t kShaderPathB = 0x200;
inline constexpr uint32_t kShaderPathC = 0x400;
inline constexpr uint32_t kFilterPathA = 0x1000;
inline constexpr uint32_t kFilterPathB = 0x2000;

inline constexpr vdk::GuestPtr<vdk::be_f32> kViewGlowIntensity{0x829A4D54};
inline constexpr vdk::GuestPtr<vdk::be_u32> kViewPostFlags{0x829A4D64};

}  // namespace tavo::render::core
