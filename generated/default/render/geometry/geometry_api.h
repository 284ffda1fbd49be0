// Geometry and material drawing: what other subsystems call.
#pragma once

#include <cstddef>
#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::render::geometry {

// The renderer's image draw hook (surface, width, height, four view words, 0): does nothing.
inline constexpr vdk::guest::Entry<0x821D2110, void(uint32_t surface, uint32_t width,
                                                    uint32_t height, uint32_t a, uint32_t b,
                                                    uint32_t c, uint32_t d, uint32_t zero)>
    kEmptyImageHook;

// Collects the texture names of every material of the object's nearest mesh (also called
// RefreshObjectGeometry).
inline constexpr vdk::guest::Entry<0x821CB978, void(uint32_t record)> kRefreshObjectGeometry;

// Materials: a new 392-byte material with defaults stored into the word at out; the first, second
// and third colours from four floats (each bumps the change counter); an empty setter; the render
// flags word (also called SetMaterialFrameNumber).
inline constexpr vdk::guest::Entry<0x821CBC70, void(uint32_t out)> kCreateMaterial;
using MaterialColourSetter = void(uint32_t material, uint32_t colour);
inline constexpr vdk::guest::Entry<0x821CA428, MaterialColourSetter> kSetMaterialColor;
inline constexpr vdk::guest::Entry<0x821CA518, MaterialColourSetter> kSetMaterialColor2;
inline constexpr vdk::guest::Entry<0x821CA488, MaterialColourSetter> kSetMaterialColor3;
inline constexpr vdk::guest::Entry<0x821CA578,
                                   void(uint32_t material, uint32_t word, uint32_t colour)>
    kEmptyMaterialSetterA;
inline constexpr vdk::guest::Entry<0x821CA598, void(uint32_t material, uint32_t frame)>
    kSetMaterialFrameNumber;

// ---- Entries the script built-ins call

// An empty function.
inline constexpr vdk::guest::Entry<0x821CA580, void(uint32_t material)> kEmptyMaterialSetterB;
inline constexpr vdk::guest::Entry<0x821CA5A0, void(uint32_t material, int32_t n)>
    kSetMaterialFrameBit;
inline constexpr vdk::guest::Entry<0x821CA7D0, void(uint32_t material, uint32_t stage,
                                                    uint32_t kind, float a, float b)>
    kSetMaterialUvScroll;
inline constexpr vdk::guest::Entry<0x821CA840, void(uint32_t material, uint32_t stage,
                                                    uint32_t kind, float a, float b)>
    kSetMaterialUvMotion;
inline constexpr vdk::guest::Entry<0x821CA8B8, void(uint32_t material, uint32_t mode)>
    kRestrictMaterialUvMotion;
inline constexpr vdk::guest::Entry<0x821CABE0, void(uint32_t material)> kSetMaterialFlag1;
inline constexpr vdk::guest::Entry<0x821CABF0, void(uint32_t material)> kClearMaterialFlag1;
inline constexpr vdk::guest::Entry<0x821CAAB8, void(uint32_t material, int32_t frame)>
    kSelectMaterialFrame;
// Collects the names of the material's stage textures (also called RefreshMaterialStages).
inline constexpr vdk::guest::Entry<0x821CB880, void(uint32_t material)> kRefreshMaterialStages;
inline constexpr vdk::guest::Entry<0x821D6848, void(float value)> kRendererFloatSetter;
// Also SceneBlendGroupCopyB.
inline constexpr vdk::guest::Entry<0x821D6858, void()> kSceneBlendGroupCopyA;
inline constexpr vdk::guest::Entry<0x821D69D8, void()> kSceneBlendGroupCopyB;
inline constexpr vdk::guest::Entry<0x821D67F0, void(int32_t a, int32_t b, int32_t c)>
    kSetSceneTripleTarget;
inline constexpr vdk::guest::Entry<0x821D6808, void(int32_t a, int32_t b, int32_t c)>
    kSetSceneTripleStart;
inline constexpr vdk::guest::Entry<0x821D6820, void(uint32_t vector)> kSetSceneVector;
inline constexpr vdk::guest::Entry<0x821D6B58, void(float x, float y, float z)>
    kStoreSceneFloatTriple;
inline constexpr vdk::guest::Entry<0x821D6B78, void(float x, float y, float z)> kEmptySceneHookA;
inline constexpr vdk::guest::Entry<0x821D6B80, void(float x, float y, float z)> kEmptySceneHookB;
inline constexpr vdk::guest::Entry<0x821D67A0, void(uint8_t flags)> kSetSceneFlagB;
inline constexpr vdk::guest::Entry<0x821D67C0, void(uint8_t flags)> kSetSceneFlagA;
inline constexpr vdk::guest::Entry<0x821D67D0, uint8_t()> kGetSceneFlagA;

// The first texture stage's coordinate motion: the motion of u and of v, and a mode from the
// material's flag byte (1 for bit 1 or 2, else 2 for bit 4, else 0); the stage is not read.
inline constexpr vdk::guest::Entry<0x821CA880, void(uint32_t material, uint32_t stage,
                                                    uint32_t mode_out, uint32_t u_out,
                                                    uint32_t v_out)>
    kGetMaterialUvMotion;
void GetMaterialUvMotion(uint32_t material, uint32_t stage, uint32_t mode_out, uint32_t u_out,
                         uint32_t v_out);
// The per-stage query: reports success and writes nothing.
uint32_t GetMaterialStageUvMotion(uint32_t material, uint32_t stage, uint32_t u_out,
                                  uint32_t v_out);

// The material's render flags word into the word at out (also called GetMaterialFrameNumber); the
// first colour (four floats) into out; a new material copied from source, stored into the word at
// out (also called CopyMaterial).
inline constexpr vdk::guest::Entry<0x821CA588, void(uint32_t material, uint32_t out)>
    kGetMaterialFrameNumber;
inline constexpr vdk::guest::Entry<0x821CA460, void(uint32_t material, uint32_t out)>
    kGetMaterialColor;
inline constexpr vdk::guest::Entry<0x821CBD60, void(uint32_t out, uint32_t source)> kCopyMaterial;

// Scene flag byte B, and bit 0 of scene flag byte A.
inline constexpr vdk::guest::Entry<0x821D67B0, uint8_t()> kGetSceneFlagB;
inline constexpr vdk::guest::Entry<0x821D67E0, uint8_t()> kGetSceneFlagABit;

// Adds table noise to the three floats at the address, in place (a running table index, scales
// chosen by a render context flag).
inline constexpr vdk::guest::Entry<0x821D6CA8, void(uint32_t vector)> kAddTableNoiseToVector;
// The second and third colours (four floats each) into out; the layer records from the first to
// the last following their +8 links, both counted (a chain that never reaches the last ends at
// kMaxMaterialLayers, one that leads out of guest memory at the layer there); the settings word.
inline constexpr uint32_t kMaxMaterialLayers = 4096;
void GetMaterialSecondColor(uint32_t material, uint32_t out);
void GetMaterialThirdColor(uint32_t material, uint32_t out);
uint32_t CountMaterialLayers(uint32_t material);
uint32_t GetMaterialSettingsWord(uint32_t material);

// Fills the scene blend tables (renderer start-up).
inline constexpr vdk::guest::Entry<0x821D7250, void()> kInitSceneBlendTables;

// ---- Material stages

// Stores the blend mode byte of texture stage 0..3 of the material and returns 1; any other
// stage returns 0 and changes nothing.
uint32_t SetMaterialStageBlendMode(uint32_t material, int32_t stage, uint8_t mode);

// ---- The material record

// Resets the four texture stages: zero, then blend mode kStageNotApplied and the unit rotation and
// scales.
inline constexpr vdk::guest::Entry<0x821CAC80, void(uint32_t material)> kResetMaterialStages;
// 1 when the material exists and is a scatter-sprite material (option flag 4), else 0.
inline constexpr vdk::guest::Entry<0x821CB110, uint32_t(uint32_t material)> kIsMaterialFlag4Set;
// Creates the font texture and the font material once (also called CreateLoadingScreenMaterial).
inline constexpr vdk::guest::Entry<0x821CD708, void()> kInitFontMaterial;

// ---- Text, the device-style client's entries, the shared texture and small operations

// Draws the text with its first character at pixel (x, y): as quads with the font material when
// the font is available (nothing without the font texture and material), else by copying 8 x 16
// glyphs into the text surface, each glyph that would not lie wholly inside it skipped. Each line
// also goes to the log (category debug_text). The text is read up to kMaxTextLength characters.
inline constexpr size_t kMaxTextLength = 1024;
void DrawText(uint32_t text, int32_t x, int32_t y);
// The fallback into a locked surface of width x height pixels at bits, pitch bytes per row. A
// glyph entry with a negative row, or whose 16 bytes pass the end of a bitmap row, is not drawn.
void BlitTextGlyphs(uint32_t text, int32_t x, int32_t y, uint32_t bits, int32_t pitch,
                    int32_t width, int32_t height);
// Copies height rows of (width x 2) & ~3 bytes, as 32-bit words, from src (rows srcPitch & ~3
// apart) to pixel column x & ~1 (x / 2 words), row y of dst (rows dstPitch / 4 words apart):
// pixels move in pairs. Also known as CopyPixelRect.
void BlitPixels16(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t src,
                  int32_t src_pitch, uint32_t dst, int32_t dst_pitch);
// Locks the whole text surface, the frame's render target, read-only (flags 16) and stores its
// bits and pitch (both 0 when the lock is refused); returns 1. The unlock returns 1. Also known as
// LockFrameSurface and UnlockFrameSurface.
uint32_t LockTextSurface(uint32_t bits_out, uint32_t pitch_out);
uint32_t UnlockTextSurface();
uint32_t IsFontAvailable();
// Stores value as the font-available word (also known as SetDebugTextMode).
void SetDebugTextMode(uint32_t value);
// Clears the font texture word and the font material word after it.
void ClearDebugFontWords();
// Loads the font image: a 3-channel image becomes the 16-bit glyph bitmap (5-6-5, the lowest
// green bit 0), any other channel count a zero bitmap of its size; an image that did not load
// leaves everything as it was.
void LoadDebugFontImage();

// The device-style client's entries (a table of the console image whose address is not known
// reaches them): 0 is success. A 2D texture (depth 1) stored at out, or 0 and 0x8007000E; one
// reference released; the surface's description; the function at the word object + offset + 64
// called with (object, argument).
inline constexpr uint32_t kAdapterOutOfMemory = 0x8007000E;
uint32_t AdapterCreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                              uint32_t format, uint32_t pool, uint32_t out);
uint32_t AdapterReleaseResource(uint32_t resource);
uint32_t AdapterGetSurfaceDesc(uint32_t surface, uint32_t desc);
uint32_t AdapterCallObjectSlot(uint32_t object, uint32_t offset, uint32_t argument);
uint32_t AdapterSetVertexShader(uint32_t device, uint32_t shader);
uint32_t AdapterUnlockBuffer(uint32_t buffer);
uint32_t AdapterLockIndexBuffer(uint32_t buffer, uint32_t offset, uint32_t size, uint32_t out,
                                uint32_t flags);
uint32_t ClearHandleWord(uint32_t p);
// 16 for the two 16-bit formats, 32 for 32-bit XRGB and ARGB (tiled), else 0.
uint32_t GetFormatBitsPerPixel(uint32_t format);
// 16.16 fixed point to an integer (arithmetic shift).
int32_t FixedToInt(int32_t value);
// Fills the 64-byte pixel-format descriptor for 32-bit XRGB (0x28280186) or 16-bit 5-6-5
// (0x28280144) from a surface's or a texture's level 0 description; any other format leaves it
// as it was. The format id (+0) and byte +1 are never written.
void DescribeSurfaceFormat(uint32_t surface, uint32_t desc);
void DescribeTexturePixelFormat(uint32_t texture, uint32_t desc);
// Saves level 0 of the material's stage-0 texture to a DDS file, name + ".dds".
void SaveMaterialTextureToFile(uint32_t name, uint32_t material);

// The shared 512 x 512 texture (also known as the snapshot texture): made once with its record
// and material, its GPU texture made again after a release; for a size up to 512 its GPU texture
// at out and its bits per pixel (32, 16 or 0; 0 and out untouched above 512 or before it is made);
// the word beside it; the release of its GPU texture (nothing without one).
void CreateSharedTexture();
uint32_t GetSharedTextureForSize(uint32_t out, uint32_t width, uint32_t height);
uint32_t GetSharedTextureWord();
void ReleaseSharedTexture();

// Stage 0's blend mode of the material := 11 (additive in the immediate states). Also known as
// SetStage0BlendMode11.
inline constexpr vdk::guest::Entry<0x821D26A0, void(uint32_t material)> kSetMaterialBlendMode11;
// D3DX's surface load with the default filter and opaque black as colour key; its result.
uint32_t CopySurfaceRegion(uint32_t dest, uint32_t dest_rect, uint32_t source,
                           uint32_t source_rect);
// The texture's level-0 surface locked whole (flags 0): its pitch at pitch_out, its bits returned
// (0 when refused). The unlock of a surface clears the word at bits_out.
uint32_t LockTextureLevel0(uint32_t texture, uint32_t pitch_out);
void UnlockSurfaceAndClear(uint32_t surface, uint32_t bits_out);
// Answers 1; empty hooks of the scene drawing driver, the start-up and the image's tables.
uint32_t AlwaysSucceed();
void EmptyFrameHookA();
void EmptyFrameHookB();
void EmptyStartupHook();
void EmptyTableHook();

}  // namespace tavo::render::geometry
