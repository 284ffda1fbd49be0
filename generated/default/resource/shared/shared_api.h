// The services the game's code shares: what other subsystems call.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>
#include <vdkruntime/own_entries.h>

#include "resource/shared/shared_records.h"

namespace tavo::resource::shared {

// ---- The table of random numbers ----------------------------------------------------------------

using Floats = vdk::GuestPtr<vdk::be_f32>;

// Module initialisation: registers the error module once and restarts channel numbering.
void InitRandomModule();
// InitRandomModule at its address: the first image module's start-up (RegisterImageModuleA).
inline constexpr vdk::guest::Entry<0x8223AA40, void()> kRegisterImageModuleA;
// A table of count entries from the engine allocator's first channel, filled at once.
void CreateRandomTable(uint32_t count);
// Seeds the C runtime's generator from the tick count and draws every entry anew.
void FillRandomTable();
// Shifts the entries so that the smallest is 0, sets the range and scale, and resets the cursors.
void NormaliseRandomTable();
// The next channel; a request past the last one is reported fatally and gets the last channel.
inline constexpr vdk::guest::Entry<0x8223AAB8, uint32_t()> kAllocRandomChannel;
uint32_t AllocRandomChannel();
// The channel's cursor = position modulo the entry count (0 for a negative position). Also
// SetTextureFrame.
inline constexpr vdk::guest::Entry<0x8223AC38, void(uint32_t channel, int32_t position)>
    kSetRandomCursor;
void SetRandomCursor(uint32_t channel, int32_t position);
void ResetRandomCursors();
void AdvanceRandomCursor(uint32_t channel);
uint32_t PeekRandomEntry(uint32_t channel);
// An integer from lo to hi inclusive (also reached at a second entry by animation code).
inline constexpr vdk::guest::Entry<0x8223ADB0, int32_t(uint32_t channel, int32_t lo, int32_t hi)>
    kRandomInt;
inline constexpr vdk::guest::Entry<0x8223AC80, int32_t(uint32_t channel, int32_t lo, int32_t hi)>
    kRandomIntB;
int32_t RandomInt(uint32_t channel, int32_t lo, int32_t hi);
uint8_t RandomByte(uint32_t channel, uint8_t lo, uint8_t hi);
// A float from lo up to, not including, hi.
inline constexpr vdk::guest::Entry<0x8223AE40, float(uint32_t channel, float lo, float hi)>
    kRandomFloat;
float RandomFloat(uint32_t channel, float lo, float hi);
// One value per component between min[i] and max[i] (out must not share storage with min).
uint32_t RandomVector3(uint32_t channel, Floats min, Floats max, Floats out);
uint32_t RandomVector9(uint32_t channel, Floats min, Floats max, Floats out);
void EmptyRandomFunction();

// ---- Surface materials --------------------------------------------------------------------------

using MaterialRefPtr = vdk::GuestPtr<MaterialRef>;
using MaterialPtr = vdk::GuestPtr<SurfaceMaterial>;

// Start-up (the game's main): installs the default create, free and copy callbacks and registers
// the error module.
inline constexpr vdk::guest::Entry<0x8223B620, void()> kInstallMaterialRefCallbacks;
void InstallMaterialRefCallbacks();
void RegisterMaterialModule();
// Through the installed callbacks (0, or nothing, before they are installed).
uint32_t CreateMaterialRef();
void FreeMaterialRef(uint32_t ref);
void CopyMaterialRef(uint32_t destination, uint32_t source);
// The default callbacks. The console image names no entry of theirs, and the installer stores
// their addresses in guest memory: they take addresses of our own (vdkruntime/own_entries.h).
inline constexpr vdk::guest::Entry<vdk::own::kMaterialRefDefaults.Address(0), uint32_t()>
    kCreateMaterialRefDefault;
inline constexpr vdk::guest::Entry<vdk::own::kMaterialRefDefaults.Address(1), void(uint32_t ref)>
    kFreeMaterialRefDefault;
inline constexpr vdk::guest::Entry<vdk::own::kMaterialRefDefaults.Address(2),
                                   void(uint32_t destination, uint32_t source)>
    kCopyMaterialRefDefault;
uint32_t CreateMaterialRefDefault();
void FreeMaterialRefDefault(uint32_t ref);
void CopyMaterialRefDefault(uint32_t destination, uint32_t source);
// A fatal report under the material module.
void RaiseMaterialError();

// A new material: number 0xFFFF, no flags, zero values (0 when there is no memory).
uint32_t CreateSurfaceMaterial();
inline constexpr vdk::guest::Entry<0x8223B6A8, int32_t(MaterialRefPtr ref)> kGetMaterialRefNumber;
int32_t GetMaterialRefNumber(MaterialRefPtr ref);
void SetMaterialRefNumber(MaterialRefPtr ref, int32_t number);
inline constexpr vdk::guest::Entry<0x8223B6B8, uint32_t(MaterialRefPtr ref)> kGetMaterialOf;
uint32_t GetMaterialOf(MaterialRefPtr ref);
void SetMaterialOf(MaterialRefPtr ref, uint32_t material);
void SetMaterialNumber(MaterialPtr material, uint16_t number);
void ClearMaterialWord(MaterialPtr material);
inline constexpr vdk::guest::Entry<0x8223B7E8, uint16_t(MaterialPtr material)> kGetMaterialFlags;
uint16_t GetMaterialFlags(MaterialPtr material);
void SetMaterialFlags(MaterialPtr material, uint16_t flags);
void SetMaterialVector(MaterialPtr material, Floats vector);
uint32_t GetMaterialVector(MaterialPtr material);
void SetMaterialValue(MaterialPtr material, float value);
float GetMaterialValue(MaterialPtr material);
void SetMaterialExtra(MaterialPtr material, uint16_t extra);
uint16_t GetMaterialExtra(MaterialPtr material);

// Bit n mod 64 of the flags (none from 32 on); all the mask's bits.
uint32_t TestFlagBit(MaterialPtr material, uint32_t bit);
uint32_t TestFlagMask(MaterialPtr material, uint32_t mask);
// The same through a reference: 0 without a material (and 1 for a mask with no low 16 bits).
uint32_t MaterialHasFlag(MaterialRefPtr ref, uint32_t bit);
inline constexpr vdk::guest::Entry<0x8223B708, uint32_t(MaterialRefPtr ref, uint32_t mask)>
    kMaterialHasAllFlags;
uint32_t MaterialHasAllFlags(MaterialRefPtr ref, uint32_t mask);
// The name of one flag value (1, 2, 4 ... 32), else 0.
uint32_t GetMaterialFlagName(uint16_t flag);

// 0 for 0 and for the unset pattern, else 1; and the pattern stored.
inline constexpr vdk::guest::Entry<0x8223B680, uint32_t(uint32_t value)> kIsPointerSet;
uint32_t IsPointerSet(uint32_t value);
void MarkPointerUnset(vdk::GuestPtr<vdk::be_u32> word);

}  // namespace tavo::resource::shared
