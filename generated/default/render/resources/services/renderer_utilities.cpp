// Small renderer routines: the texture memory size sum, low-bit masks, an in-place word sort, a
// cached flag, the device queries and the empty hooks.
#include <vdk/guest/guest.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/textures.h>

#include "render/core/device/device_records.h"
#include "render/resources/device_objects_api.h"

namespace tavo::render::resources {

int32_t MipChainSize(int8_t bytes_per_texel, int8_t level_count, int32_t width, int32_t height) {
  vdk::guest::Enter<"MipChainSize">();
  uint32_t total = 0;
  uint32_t w = static_cast<uint32_t>(width);
  uint32_t h = static_cast<uint32_t>(height);
  for (int32_t level = 0; level < level_count; ++level) {
    total += static_cast<uint32_t>(bytes_per_texel) * w * h;  // 32-bit products
    w = static_cast<int32_t>(w) >= 2 ? w / 2 : 1;
    h = static_cast<int32_t>(h) >= 2 ? h / 2 : 1;
  }
  return static_cast<int32_t>(total);
}

uint32_t LowestSetBitIndex(uint32_t value) {
  vdk::guest::Enter<"LowestSetBitIndex">();
  for (uint32_t bit = 0; bit < 31; ++bit) {
    if ((value >> bit) & 1) return bit;
  }
  return value != 0 ? 31 : 0;
}

uint32_t LowBitMask(int32_t count) {
  vdk::guest::Enter<"LowBitMask">();
  if (count == 32) return 0xFFFFFFFFu;
  if (count < 0 || count > 32) return 0;
  return (1u << count) - 1;
}

uint32_t LowBitMaskWidth(uint32_t mask) {
  vdk::guest::Enter<"LowBitMaskWidth">();
  if (mask == 0xFFFFFFFFu) return 32;
  for (uint32_t n = 0; n < 32; ++n) {
    if (mask == (1u << n) - 1) return n;
  }
  return 0;
}

void SortWordsAscending(vdk::GuestPtr<vdk::be_u32> words, int32_t count) {
  vdk::guest::Enter<"SortWordsAscending">();
  for (int32_t i = 0; i < count - 1; ++i) {
    for (int32_t j = i; j < count; ++j) {
      const uint32_t a = words[i];
      const uint32_t b = words[j];
      if (b < a) {
        words[i] = b;
        words[j] = a;
      }
    }
  }
}

uint32_t ReadCachedFlag(uint32_t record) {
  vdk::guest::Enter<"ReadCachedFlag">();
  RendererUtilityWords& words = *kRendererUtilityWords;
  if (words.cached_flag_valid != 0) return words.cached_flag_value;
  // Without a record (the script built-in passes none) the flag reads as 0 and nothing is kept,
  // so the renderer's own read with its device still fills the cache.
  if (record == 0) return 0;
  const uint32_t flag = (uint32_t{vdk::GuestPtr<vdk::be_u32>(record)[36]} & 0x80u) >> 7;
  words.cached_flag_value = flag;
  words.cached_flag_valid = 1;
  return flag;
}

uint32_t ClearUtilityWords() {
  vdk::guest::Enter<"ClearUtilityWords">();
  RendererUtilityWords& words = *kRendererUtilityWords;
  words.word_a = ReturnZero();
  words.word_b = ReturnZero();
  return 0;
}

uint32_t IsTextureFormatSupported(uint32_t format) {
  vdk::guest::Enter<"IsTextureFormatSupported">();
  // The renderer's adapter (the default one), the hardware device, its display format.
  constexpr uint32_t kAdapter = 0;
  constexpr uint32_t kHardwareDevice = 1;
  constexpr uint32_t kUsageNone = 0;
  return vdk::graphics::CheckDeviceFormat(kAdapter, kHardwareDevice, core::kFormatArgb8,
                                          kUsageNone, vdk::graphics::create_type::kTexture,
                                          format) == 0
             ? 1u
             : 0u;
}

uint32_t QueryDeviceCaps() {
  vdk::guest::Enter<"QueryDeviceCaps">();
  return 0;
}

uint32_t ReturnZero() {
  vdk::guest::Enter<"ReturnZero">();
  return 0;
}

uint32_t ReturnZeroB() {
  vdk::guest::Enter<"ReturnZeroB">();
  return 0;
}

uint32_t ReturnOneB() {
  vdk::guest::Enter<"ReturnOneB">();
  return 1;
}

void EmptyEffectDrawHook() { vdk::guest::Enter(kEmptyEffectDrawHook); }
VDK_GUEST_FUNCTION(kEmptyEffectDrawHook, EmptyEffectDrawHook);

void EmptyRendererHookC() { vdk::guest::Enter<"EmptyRendererHookC">(); }

}  // namespace tavo::render::resources
