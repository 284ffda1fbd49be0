// The graphics device's bring-up, its state setters and getters, binding and the draw-time flush.
#include <cstring>

#include <gtest/gtest.h>

#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/log_replay.h>
#include <vdkruntime/graphics/states.h>
#include <vdkruntime/guest_thread.h>

#include "runtime/graphics_fixture.h"

namespace g = vdk::graphics;

namespace {

using namespace graphics_record;

using DeviceTest = GraphicsTest;

TEST_F(DeviceTest, BringUpFillsTheFourTablesWithTheKnownAndOwnAddresses) {
  const uint32_t device = CreateDevice();
  ASSERT_NE(device, 0u);
  // The console image's setters sit in their states' slots.
  const std::pair<uint32_t, uint32_t> known[] = {
      {72, 0x82309600}, {56, 0x82309710}, {60, 0x82309830}, {64, 0x823098C0},
      {4, 0x82309DE0},  {12, 0x82309E48}, {16, 0x82309EC0}, {20, 0x82309EF0},
      {24, 0x82309F28}, {28, 0x82309F60}, {32, 0x8230A060},
  };
  // Codes are multiples of 4 and serve directly as byte offsets into a table of 32-bit addresses.
  for (const auto& [code, address] : known)
    EXPECT_EQ(ReadU32(device + kRenderSetters + code), address) << code;
  // Every other slot: the own range, one entry per code.
  const std::pair<uint32_t, uint32_t> own[] = {
      {kRenderSetters + 0, 0x82822600},   {kRenderSetters + 8, 0x82822608},
      {kRenderSetters + 400, 0x82822790}, {kRenderGetters + 0, 0x82822800},
      {kRenderGetters + 4, 0x82822804},   {kRenderGetters + 400, 0x82822990},
      {kSamplerSetters + 0, 0x82822A00},  {kSamplerSetters + 76, 0x82822A4C},
      {kSamplerGetters + 0, 0x82822A80},  {kSamplerGetters + 76, 0x82822ACC},
  };
  // An own address is its table's base plus the code: render setter 400 (0x190) is 0x82822600 +
  // 0x190 = 0x82822790.
  for (const auto& [offset, address] : own)
    EXPECT_EQ(ReadU32(device + offset), address) << offset;
  // Everything pending, so the first draw settles the whole state.
  for (const uint32_t mask : {kVertexPending, kPixelPending, kRenderPending, kFetchPending})
    EXPECT_EQ(ReadU64(device + mask), ~uint64_t{0}) << mask;
  // Fetch constants of the samplers are textures (kind 2) with nothing bound.
  EXPECT_EQ(ReadU32(device + kFetch), 2u);
  // A fetch constant takes 24 bytes. Index 15 is the last sampler's; index 16 lies past the
  // samplers and stays 0.
  EXPECT_EQ(ReadU32(device + kFetch + 15 * 24), 2u);
  EXPECT_EQ(ReadU32(device + kFetch + 16 * 24), 0u);
}

TEST_F(DeviceTest, BringUpStatesDisplayModeAndBackBuffer) {
  const uint32_t device = CreateDevice();
  const std::pair<uint32_t, uint32_t> defaults[] = {
      {0, 1},  {4, 1},  {8, 3},  {12, 0},   {16, 7}, {36, 0xFF}, {52, 7},
      {56, 0}, {60, 1}, {64, 0}, {80, 0xF}, {96, 1}, {200, 0},
  };
  for (const auto& [code, value] : defaults) {
    // The getter and the word in the device record must agree, because the game may read or write
    // the record directly.
    EXPECT_EQ(g::GetRenderState(device, code), value) << code;
    EXPECT_EQ(ReadU32(device + kRenderValues + code), value) << code;
  }
  ASSERT_EQ(g::GetDisplayMode(device, kOut + 16), 0u);
  EXPECT_EQ(ReadU32(kOut + 16), 1280u);
  EXPECT_EQ(ReadU32(kOut + 20), 720u);
  EXPECT_EQ(ReadU32(kOut + 24), 60u);
  EXPECT_EQ(ReadU32(kOut + 28), kArgb8);
  // The getter adds a reference that the caller owns, hence the count of 2 below and the releases
  // at the end of the test.
  ASSERT_EQ(g::GetBackBuffer(device, 0, 0, kOut + 32), 0u);
  const uint32_t back = ReadU32(kOut + 32);
  EXPECT_EQ(ReadU32(back) & 0xF, 4u);  // a surface
  EXPECT_EQ(ReadU32(back + 4), 2u);    // the device's reference and ours
  EXPECT_EQ(ReadU32(back + 20), 1280u);
  EXPECT_EQ(ReadU32(back + 24), 720u);
  EXPECT_EQ(ReadU32(back + 28), 0u);  // from tile 0
  ASSERT_EQ(g::GetDepthStencilSurface(device, kOut + 36), 0u);
  const uint32_t depth = ReadU32(kOut + 36);
  EXPECT_EQ(ReadU32(depth + 16), kD24S8);
  // A tile covers 80 x 16 pixels here: 1280 / 80 = 16 across and 720 / 16 = 45 down, so the back
  // buffer takes tiles 0 to 719.
  EXPECT_EQ(ReadU32(depth + 28), 720u);  // after the back buffer's 16 x 45 tiles
  EXPECT_EQ(g::GetBackBuffer(device, 1, 0, kOut + 32), g::status::kInvalidCall);
  g::Release(back);
  g::Release(depth);
}

TEST_F(DeviceTest, CreationRefusesBadParametersAndWritesNoDevice) {
  struct Case {
    const char* what;
    uint32_t width, height, format, depth_format;
    bool depth;
  };
  const Case cases[] = {
      {"too wide", 8193, 720, kArgb8, kD24S8, false},
      {"compressed colour", 1280, 720, 0x1A200052, kD24S8, false},
      {"unknown colour", 1280, 720, 0x12345678, kD24S8, false},
      {"colour as depth", 1280, 720, kArgb8, kArgb8, true},
      {"more tiles than memory", 4096, 4096, kArgb8, kD24S8, false},
  };
  for (const Case& c : cases) {
    PlantParameters(c.width, c.height, c.format, c.depth, c.depth_format);
    // A marker value, to show that a refused creation writes 0 to the output and does not just
    // leave it alone.
    PlantU32(kOut, 0xDEADBEEF);
    EXPECT_EQ(g::CreateDevice(0, 1, 0, 1, kParams, kOut), g::status::kInvalidCall) << c.what;
    EXPECT_EQ(ReadU32(kOut), 0u) << c.what;
  }
  EXPECT_EQ(g::CreateDevice(0, 1, 0, 1, 0, kOut), g::status::kInvalidCall);
  EXPECT_EQ(g::CreateDevice(0, 1, 0, 1, kParams, 0), g::status::kInvalidCall);
}

TEST_F(DeviceTest, SizesOfZeroTakeTheDisplaysAndResetKeepsTheFrameCount) {
  PlantParameters(0, 0, kArgb8, false);
  ASSERT_EQ(g::CreateDevice(0, 1, 0, 1, kParams, kOut), 0u);
  const uint32_t device = ReadU32(kOut);
  // Created without the fixture's CreateDevice, so the device is entered in the fixture's list by
  // hand.
  devices_.push_back(device);
  // The surface goes to kOut + 4 so that the device's address at kOut is not overwritten.
  ASSERT_EQ(g::GetBackBuffer(device, 0, 0, kOut + 4), 0u);
  EXPECT_EQ(ReadU32(ReadU32(kOut + 4) + 20), 1280u);
  EXPECT_EQ(ReadU32(ReadU32(kOut + 4) + 24), 720u);
  // The getter's reference is given back before the reset replaces the back buffer.
  g::Release(ReadU32(kOut + 4));
  // The default is 1, so a 0 here makes the reset's return to defaults visible.
  g::SetRenderState(device, 4, 0);
  ASSERT_EQ(g::Present(device), 0u);
  PlantParameters(640, 480, kArgb8, false);
  ASSERT_EQ(g::ResetDevice(device, kParams), 0u);
  EXPECT_EQ(g::GetRenderState(device, 4), 1u);  // back to its default
  // The one Present came before the reset; a counter cleared by the reset would read 0.
  EXPECT_EQ(ReadU32(device + kFrameCounter), 1u);
  // The surface is fetched anew after the reset, since its size now comes from the new parameters.
  ASSERT_EQ(g::GetBackBuffer(device, 0, 0, kOut + 4), 0u);
  EXPECT_EQ(ReadU32(ReadU32(kOut + 4) + 20), 640u);
  g::Release(ReadU32(kOut + 4));
}

TEST_F(DeviceTest, ReleaseCountsReferencesAndEndsTheDevice) {
  const uint32_t device = CreateDevice();
  // Creation leaves a count of 1, so the first extra reference returns 2 and two releases are
  // needed to end the device.
  EXPECT_EQ(g::AddRefDevice(device), 2u);
  EXPECT_EQ(g::ReleaseDevice(device), 1u);
  // The log lasts as long as the device: it is still there at a count of 1 and gone at 0.
  EXPECT_NE(g::DeviceLog(device), nullptr);
  EXPECT_EQ(g::ReleaseDevice(device), 0u);
  EXPECT_EQ(g::DeviceLog(device), nullptr);
  EXPECT_EQ(g::ReleaseDevice(device), 0u);  // no live device: refused
  EXPECT_EQ(g::GetDisplayMode(device, kOut), g::status::kInvalidCall);
}

TEST_F(DeviceTest, FormatChecks) {
  struct Case {
    uint32_t usage, format, result;
  };
  // Usage 2 asks for a depth-stencil buffer, 1 for a render target and 0 for a plain texture. The
  // same format can pass under one usage and fail under another: kD24S8 passes with 2 and fails
  // with 1.
  const Case cases[] = {
      {2, kD24S8, 0},
      {2, 0x1A220158, 0},
      {2, kArgb8, g::status::kNotAvailable},
      {1, kArgb8, 0},
      {1, kD24S8, g::status::kNotAvailable},
      {0, 0x1A200052, 0},
      {1, 0x1A200052, g::status::kNotAvailable},
      {0, 0x12345678, g::status::kNotAvailable},
  };
  for (const Case& c : cases)
    EXPECT_EQ(g::CheckDeviceFormat(0, 1, kArgb8, c.usage, 4, c.format), c.result)
        << std::hex << c.usage << " " << c.format;
}

TEST_F(DeviceTest, ThreadOwnershipNamesTheCallingGuestThread) {
  const uint32_t device = CreateDevice();
  EXPECT_EQ(g::OwnerThread(device), 0u);
  g::AcquireThreadOwnership(device);
  // The owner is recorded as the high end of the guest thread's stack, not as a thread number; 0
  // means that no thread owns the device.
  EXPECT_EQ(g::OwnerThread(device), thread().stack_high());
  g::ReleaseThreadOwnership(device);
  EXPECT_EQ(g::OwnerThread(device), 0u);
}

TEST_F(DeviceTest, RenderStateSettersKeepTheirBitsAndMarkTheirPair) {
  const uint32_t device = CreateDevice();
  struct Case {
    uint32_t code, value, kept;
    uint64_t pending;
  };
  // Two neighbouring codes share a pending bit, 63 - code / 8: code 52 gives 6 and so bit 57, code
  // 400 gives 50 and so bit 13. The kept value is cut to the state's width: code 8 keeps three
  // bits, so 0x1C becomes 4, while code 200 keeps the whole word.
  const Case cases[] = {
      {4, 0xFFFFFFFF, 1, uint64_t{1} << 63},
      {8, 0x1C, 4, uint64_t{1} << 62},
      {32, 0x1234, 0x34, uint64_t{1} << 59},
      {52, 0xE, 6, uint64_t{1} << 57},
      {60, 0xFF, 0x1F, uint64_t{1} << 56},
      {72, 0xE, 6, uint64_t{1} << 54},
      {200, 0xCAFEF00D, 0xCAFEF00D, uint64_t{1} << 38},
      {400, 5, 5, uint64_t{1} << 13},
  };
  for (const Case& c : cases) {
    // Flushing first clears the marks of bring-up and of the previous case, so the mask read below
    // holds this setter's bit alone.
    g::FlushPendingState(device);
    ASSERT_EQ(ReadU64(device + kRenderPending), 0u);
    g::SetRenderState(device, c.code, c.value);
    EXPECT_EQ(ReadU32(device + kRenderValues + c.code), c.kept) << c.code;
    EXPECT_EQ(g::GetRenderState(device, c.code), c.kept) << c.code;
    EXPECT_EQ(ReadU64(device + kRenderPending), c.pending) << c.code;
  }
  // Codes off the table are refused and change nothing.
  g::FlushPendingState(device);
  // 2 is no multiple of 4, 404 is the first code past the table, and 0xFFFFFFFC is a multiple of 4
  // that would wrap to the word before the table if it were added unchecked.
  for (const uint32_t code : {2u, 404u, 0xFFFFFFFCu}) {
    g::SetRenderState(device, code, 1);
    EXPECT_EQ(g::GetRenderState(device, code), 0u);
  }
  EXPECT_EQ(ReadU64(device + kRenderPending), 0u);
}

TEST_F(DeviceTest, SamplerStatesLiveInTheFetchConstantOrTheSamplerRow) {
  const uint32_t device = CreateDevice();
  struct Case {
    uint32_t sampler, code, value, word, expected_word;
  };
  // Fetch constant words as the layer lays them out (kind 2 in the low bits of word 0).
  const Case cases[] = {
      {0, 0, 0xA, 0, 0x2 | (2u << 10)},             // address U keeps 3 bits
      {0, 4, 3, 0, 0x2 | (2u << 10) | (3u << 13)},  // address V beside it
      {3, 12, 1, 3, 1u << 19},                      // magnification filter
      {3, 16, 2, 3, (1u << 19) | (2u << 21)},       // minification filter
      {3, 20, 1, 3, (1u << 19) | (2u << 21) | (1u << 23)},
      {7, 36, 1, 4, 1u << 10},  // walk flags
      {7, 40, 3, 4, (1u << 10) | (1u << 11)},
  };
  // The rows build on one another: states of the same sampler share a word, so a later row's
  // expected word still holds the fields set earlier. In the first row 0xA cut to three bits is 2,
  // placed at bit 10 beside the kind, which gives 0x802.
  for (const Case& c : cases) {
    g::FlushPendingState(device);
    g::SetSamplerState(device, c.sampler, c.code, c.value);
    EXPECT_EQ(ReadU32(device + kFetch + 24 * c.sampler + 4 * c.word), c.expected_word)
        << c.sampler << " " << c.code;
    // Sampler n is marked by bit 63 - n, whichever of its states changed; sampler 7 gives bit 56.
    EXPECT_EQ(ReadU64(device + kFetchPending), uint64_t{1} << (63 - c.sampler));
  }
  // These values come back out of the packed words, already cut to their fields: 0xA was set for
  // the first and reads as 2.
  EXPECT_EQ(g::GetSamplerState(device, 0, 0), 2u);
  EXPECT_EQ(g::GetSamplerState(device, 3, 16), 2u);
  // 3 was set, but the field is one bit wide.
  EXPECT_EQ(g::GetSamplerState(device, 7, 40), 1u);
  // A state of no fetch field: the sampler's row of 20 words.
  g::SetSamplerState(device, 5, 60, 0x12345678);
  // Code 60 is word 15 of its row, and five rows of 20 words come before it: word 115, byte 460.
  EXPECT_EQ(ReadU32(device + kSamplerValues + (5 * 20 + 15) * 4), 0x12345678u);
  EXPECT_EQ(g::GetSamplerState(device, 5, 60), 0x12345678u);
  // Samplers and codes beyond the tables are refused.
  g::FlushPendingState(device);
  // Sampler 16 and code 80 are each the first past their table, and code 1 is no multiple of 4.
  // The flush just before makes any mark they left visible.
  g::SetSamplerState(device, 16, 0, 1);
  g::SetSamplerState(device, 0, 80, 1);
  g::SetSamplerState(device, 0, 1, 1);
  EXPECT_EQ(ReadU64(device + kFetchPending), 0u);
  EXPECT_EQ(g::GetSamplerState(device, 16, 0), 0u);
}

TEST_F(DeviceTest, ShaderConstantsGoIntoTheShadowWithOneBitPerFourRegisters) {
  const uint32_t device = CreateDevice();
  g::FlushPendingState(device);
  for (uint32_t i = 0; i < 16; ++i)
    PlantFloat(kData + 4 * i, 1.0f + static_cast<float>(i));
  // A register is 16 bytes, so c10 starts at byte 160 and c13.w, the sixteenth float, is at 13 *
  // 16 + 12. The group is the register divided by 4: 10 / 4 = 2 and 13 / 4 = 3, hence bits 61 and
  // 60.
  g::SetVertexShaderConstantF(device, 10, kData, 4);  // c10..c13: groups 2 and 3
  EXPECT_EQ(ReadFloat(device + kVertexConstants + 160), 1.0f);
  EXPECT_EQ(ReadFloat(device + kVertexConstants + 13 * 16 + 12), 16.0f);
  EXPECT_EQ(ReadU64(device + kVertexPending), (uint64_t{1} << 61) | (uint64_t{1} << 60));
  g::SetPixelShaderConstantF(device, 255, kData, 1);
  EXPECT_EQ(ReadFloat(device + kPixelConstants + 255 * 16 + 12), 4.0f);
  // 255 / 4 = 63, the last group, which is the lowest bit.
  EXPECT_EQ(ReadU64(device + kPixelPending), uint64_t{1});
  // A range past register 255 is refused whole.
  g::FlushPendingState(device);
  // 250 + 10 is 260, past the 256 registers. Registers c250 to c255 would fit, yet they are not
  // written either.
  g::SetVertexShaderConstantF(device, 250, kData, 10);
  // A data address of 0 is refused too.
  g::SetVertexShaderConstantF(device, 0, 0, 1);
  EXPECT_EQ(ReadU64(device + kVertexPending), 0u);
  // The first planted float is 1.0, so a partial upload would show here.
  EXPECT_EQ(ReadFloat(device + kVertexConstants + 250 * 16), 0.0f);
}

TEST_F(DeviceTest, ShaderConstantsNeedALiveDevice) {
  for (uint32_t i = 0; i < 16; ++i)
    PlantFloat(kData + 4 * i, 1.0f + static_cast<float>(i));
  // A copy of a device record at another address is no device: nothing of it changes.
  const uint32_t device = CreateDevice();
  // The flush leaves the pending masks at 0, so the copy starts with clear masks and a wrongly
  // accepted upload would set a bit in it.
  g::FlushPendingState(device);
  const uint32_t copy = kScratch + 0x10000;
  // The copy takes in the constants and masks read below. Its contents match a live device's, so
  // only its address can tell the two apart.
  for (uint32_t i = 0; i < kFrameCounter; i += 4)
    PlantU32(copy + i, ReadU32(device + i));
  g::SetVertexShaderConstantF(copy, 0, kData, 4);
  g::SetPixelShaderConstantF(copy, 8, kData, 1);
  EXPECT_EQ(ReadFloat(copy + kVertexConstants), 0.0f);
  EXPECT_EQ(ReadFloat(copy + kPixelConstants + 8 * 16), 0.0f);
  EXPECT_EQ(ReadU64(copy + kVertexPending), 0u);
  EXPECT_EQ(ReadU64(copy + kPixelPending), 0u);
}

TEST_F(DeviceTest, TexturesCopyTheirFetchConstantAndKeepTheSamplersStates) {
  const uint32_t device = CreateDevice();
  const uint32_t texture = PlantTexture(64, 32, kArgb8Linear, 0x2000);
  // The states are set before the texture is bound, because binding has to merge them into the
  // words copied from the texture.
  g::SetSamplerState(device, 2, 0, 1);   // address U clamp-like 1
  g::SetSamplerState(device, 2, 12, 1);  // magnification 1
  g::FlushPendingState(device);
  g::SetTexture(device, 2, texture, 0x20000000);
  const uint32_t slot = device + kFetch + 2 * 24;
  // Word 0 keeps the kind, 2, and the sampler's U addressing in bits 10 to 12, not the texture's
  // own.
  EXPECT_EQ(ReadU32(slot + 0), 0x2u | (1u << 10));
  EXPECT_EQ(ReadU32(slot + 4), ReadU32(texture + 20));
  // Sizes are stored less one: 64 becomes 63 in the low bits and 32 becomes 31 from bit 13 up.
  EXPECT_EQ(ReadU32(slot + 8), 63u | (31u << 13));
  EXPECT_EQ(ReadU32(slot + 12), 1u << 19);
  EXPECT_EQ(ReadU64(device + kFetchPending), uint64_t{1} << 61);
  EXPECT_EQ(g::GetTexture(device, 2), texture);
  g::SetTexture(device, 2, 0, 0);  // unbinding keeps the sampler's states
  EXPECT_EQ(ReadU32(slot + 0), 0x2u | (1u << 10));
  // Unbinding clears the word taken from the texture, while the sampler's words on either side
  // stay.
  EXPECT_EQ(ReadU32(slot + 4), 0u);
  EXPECT_EQ(ReadU32(slot + 12), 1u << 19);
}

TEST_F(DeviceTest, ViewportAndSurfaceBindingsRoundTrip) {
  const uint32_t device = CreateDevice();
  PlantViewport(kData, 16, 8, 640, 360, 0.25f, 0.75f);
  g::SetViewport(device, kData);
  g::GetViewport(device, kData + 64);
  // The viewport is six 32-bit words, x, y, width, height and the two depths, and comes back byte
  // for byte.
  EXPECT_EQ(ReadBytes(kData + 64, 24), ReadBytes(kData, 24));
  const g::Viewport expected{16, 8, 640, 360, 0.25f, 0.75f};
  // The bound state kept on the host side has to hold the same viewport as the game's copy.
  EXPECT_EQ(g::DeviceBoundState(device)->viewport, expected);
  ASSERT_EQ(g::GetRenderTarget(device, 0, kOut), 0u);
  const uint32_t back = ReadU32(kOut);
  // The back buffer moves to target 1 before target 0 is emptied, so the second getter below still
  // has a surface to return.
  g::SetRenderTarget(device, 1, back);
  g::SetRenderTarget(device, 0, 0);
  // An empty target is reported as not available, and the output is set to 0, not left holding the
  // earlier address.
  EXPECT_EQ(g::GetRenderTarget(device, 0, kOut), g::status::kNotAvailable);
  EXPECT_EQ(ReadU32(kOut), 0u);
  ASSERT_EQ(g::GetRenderTarget(device, 1, kOut), 0u);
  EXPECT_EQ(ReadU32(kOut), back);
  EXPECT_EQ(ReadU32(back + 4), 3u);      // the device's, and the two getters'
  // kData holds the planted viewport, so its first words are no surface header.
  g::SetRenderTarget(device, 2, kData);  // no surface: refused
  EXPECT_EQ(g::DeviceBoundState(device)->render_targets[2], 0u);
  g::Release(back);
  g::Release(back);
}

// The same state reached by direct writes plus pending bits and by setter calls records the same
// draw.
TEST_F(DeviceTest, DirectWritesWithPendingBitsMatchSetterCallsAtTheNextDraw) {
  // Two devices start alike; one is then changed through the setters, the other by writes into its
  // record. Their logs must not tell them apart.
  const uint32_t by_calls = CreateDevice();
  const uint32_t direct = CreateDevice();
  // After this loop each log holds one draw with nothing pending before it, so draw 1 below
  // carries just the changes made in between.
  for (const uint32_t device : {by_calls, direct}) {
    g::DrawVertices(device, 4, 0, 3);  // settles the bring-up state
    g::DeviceLog(device)->Clear();
    g::DrawVertices(device, 4, 0, 3);  // the base of the log the test reads
  }
  for (uint32_t i = 0; i < 16; ++i)
    PlantFloat(kData + 4 * i, 0.5f * static_cast<float>(i));
  // By calls: c10..c13, pixel c4, sampler 0's U and V addressing back to wrap.
  g::SetVertexShaderConstantF(by_calls, 10, kData, 4);
  g::SetPixelShaderConstantF(by_calls, 4, kData, 1);
  g::SetSamplerState(by_calls, 0, 0, 2);
  g::SetRenderState(by_calls, 72, 2);
  // Directly: the same bytes into the shadows and the pending bits the game sets.
  for (uint32_t i = 0; i < 64; ++i) {
    // Copied byte by byte, so the floats keep the byte order they have in game memory. 64 bytes
    // are c10 to c13, and the first 16 of them also go to pixel c4 at byte 64.
    PlantU8(direct + kVertexConstants + 160 + i, ReadU8(kData + i));
    if (i < 16) PlantU8(direct + kPixelConstants + 64 + i, ReadU8(kData + i));
  }
  // A 32-bit write at the mask's address sets its upper half, since the first word of a big-endian
  // 64-bit value is the high one. Groups 2 and 3 are bits 61 and 60, which are bits 29 and 28 of
  // that word: 0x30000000.
  PlantU32(direct + kVertexPending, 0x30000000);  // groups 2 and 3 (c8..c15)
  PlantU32(direct + kPixelPending, 0x40000000);   // group 1 (c4..c7)
  // 0x1C00 is the three-bit U address field at bit 10. It is cleared before the new value goes in,
  // so the other fields of the word survive.
  PlantU32(direct + kFetch, (ReadU32(direct + kFetch) & ~0x1C00u) | (2u << 10));
  PlantU32(direct + kFetchPending, 0x80000000);  // fetch constant 0
  PlantU32(direct + kRenderValues + 72, 2);
  // 72 / 8 = 9 gives bit 54 of the mask, bit 22 of its upper half.
  PlantU32(direct + kRenderPending, 0x00400000);  // the pair of codes 72 and 76
  for (const uint32_t device : {by_calls, direct})
    g::DrawIndexedVertices(device, 4, 0, 0, 6);
  const g::FrameLog& a = *g::DeviceLog(by_calls);
  const g::FrameLog& b = *g::DeviceLog(direct);
  ASSERT_EQ(a.draws.size(), 2u);
  ASSERT_EQ(b.draws.size(), 2u);
  EXPECT_EQ(a.draws[1], b.draws[1]);
  // The devices' own surfaces differ; everything else must agree.
  const g::DrawInputs inputs_a = g::LogReplay(a).At(1);
  const g::DrawInputs inputs_b = g::LogReplay(b).At(1);
  g::BoundState state_a = inputs_a.state;
  g::BoundState state_b = inputs_b.state;
  // Cleared in the local copies only. Each device has its own surfaces at its own addresses, which
  // would make the states unequal for no reason of interest.
  state_a.render_targets = state_b.render_targets = {};
  state_a.depth_stencil = state_b.depth_stencil = 0;
  EXPECT_EQ(state_a, state_b);
  EXPECT_EQ(state_a.render_states[72 / 4], 2u);
  EXPECT_EQ(state_a.fetch[0][0], 0x2u | (2u << 10));
  EXPECT_EQ(inputs_a.constants, inputs_b.constants);
  // Only the registers whose values changed: c10..c13 (c8 and c9 stay 0.0) and pixel c4.
  EXPECT_EQ(a.uploads, b.uploads);
  EXPECT_EQ(a.constant_bits, b.constant_bits);
  ASSERT_EQ(a.uploads.size(), 2u);
  EXPECT_EQ(a.uploads[0], (g::ConstantUpload{g::ShaderBank::kVertex, 10, 4, 0}));
  // The last number is where the upload's words start in constant_bits: the four vertex registers
  // before it fill words 0 to 15, so this one starts at 16.
  EXPECT_EQ(a.uploads[1], (g::ConstantUpload{g::ShaderBank::kPixel, 4, 1, 16}));
  EXPECT_EQ(inputs_a.Constant(g::ShaderBank::kVertex, 10)[0], 0u);           // c10.x = 0.0
  EXPECT_EQ(inputs_a.Constant(g::ShaderBank::kVertex, 10)[2], 0x3F800000u);  // c10.z = 1.0
  EXPECT_EQ(inputs_a.Constant(g::ShaderBank::kVertex, 13)[3], 0x40F00000u);  // c13.w = 7.5
  EXPECT_EQ(inputs_a.Constant(g::ShaderBank::kPixel, 4)[1], 0x3F000000u);    // c4.y = 0.5
  for (const uint32_t device : {by_calls, direct}) {
    // The draw also clears the marks on both devices; one left behind would make the next draw
    // settle the same state again.
    for (const uint32_t mask : {kVertexPending, kPixelPending, kRenderPending, kFetchPending})
      EXPECT_EQ(ReadU64(device + mask), 0u);
  }
}

}  // namespace
