// The render context's lights: what other subsystems call.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "render/context/context_records.h"

namespace tavo::render::context {

// The value of a keyed table's last entry whose key is not above key (a linear search); 0 when
// the table's indirect flag is set.
inline constexpr vdk::guest::Entry<0x821D9300, uint32_t(uint32_t table, float key)>
    kLookUpKeyedTable;

// ---- Lights ------------------------------------------------------------------------------------
// Light addresses are plain words here: the object layer only hands them on.

using FloatCell = vdk::GuestPtr<vdk::be_f32>;
// A new light of the kind into the slot (first channel): identity placement, on, default colour.
inline constexpr vdk::guest::Entry<0x821E0D70, void(uint32_t slot, uint16_t kind)> kCreateLight;
// The enabled byte = 1 when on is not 0, else 0.
inline constexpr vdk::guest::Entry<0x821E0398, void(uint32_t light, uint32_t on)> kSetLightEnabled;
// Writes 1 into the word when the light is on, else 0.
inline constexpr vdk::guest::Entry<0x821E03A8, void(uint32_t light, uint32_t word)>
    kGetLightEnabledWord;
inline constexpr vdk::guest::Entry<0x821E04B8,
                                   void(uint32_t light, FloatCell inner, FloatCell outer)>
    kGetLightRanges;
inline constexpr vdk::guest::Entry<0x821E0440, void(uint32_t light, float inner, float outer)>
    kSetLightRange;
inline constexpr vdk::guest::Entry<0x821E04D0, void(uint32_t light, float inner, float outer)>
    kSetLightConeAngles;
inline constexpr vdk::guest::Entry<0x821E0540,
                                   void(uint32_t light, FloatCell inner, FloatCell outer)>
    kGetLightConeAngles;
inline constexpr vdk::guest::Entry<0x821E0558, uint16_t(uint32_t light)> kGetLightKind;
inline constexpr vdk::guest::Entry<0x821E0560, void(uint32_t light, uint16_t kind)> kSetLightKind;
inline constexpr vdk::guest::Entry<0x821E0620, void(uint32_t light, float x, float y, float z)>
    kSetLightAreaVector;
// Copies the four colour floats at the address into the light.
inline constexpr vdk::guest::Entry<0x821E03C0, void(uint32_t light, uint32_t colour)>
    kSetLightColor;
// Copies the source light's settings into the destination light.
inline constexpr vdk::guest::Entry<0x821E01B8, void(uint32_t destination, uint32_t source)>
    kCopyLightSettings;
// Copies the 84-byte transform at the address into the light's placement.
inline constexpr vdk::guest::Entry<0x821E0428, void(uint32_t light, uint32_t transform)>
    kSetLightTransform;
// Registers (removes) the light's own fields in the saved-value registry under the tag.
inline constexpr vdk::guest::Entry<0x821E01C8, void(uint32_t light, uint32_t tag)> kSaveLightState;
inline constexpr vdk::guest::Entry<0x821E0270, void(uint32_t light, uint32_t tag)> kDropLightState;

// ---- Functions without a known guest entry ---------------------------------------------------

// Stores the low byte of value in the light's list flags.
void SetLightFlagByte(vdk::GuestPtr<Light> light, uint32_t value);

// Submits a dynamic mesh for drawing with the instance value and draw value kept with the request;
// nothing is drawn for a mesh of more than 5000 vertices.
inline constexpr vdk::guest::Entry<0x821DDAB8, void(uint32_t instance, uint32_t mesh, uint32_t draw)>
    kDrawMeshInstance;

// Writes the key (f32) and the value (dereferenced once for a table with the indirect flag) of
// entry index of a keyed table; nothing for an index out of range.
inline constexpr vdk::guest::Entry<0x821D9278, void(uint32_t table, int32_t index, uint32_t key_out,
                                                    uint32_t value_out)>
    kGetKeyedTableEntry;

}  // namespace tavo::render::context
