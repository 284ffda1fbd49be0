// Geometry and material drawing: what other subsystems call.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::render::geometry {

// The renderer's image draw hook (surface, width, height, four view words, 0): does nothing.
inline constexpr vdk::guest::Entry<0x821D2110, void(uint32_t surface, uint32_t width,
                                                    uint32_t height, uint32_t a, uint32_t b,
                                                    uint32_t c, uint32_t d, uint32_t zero)>
    kEmptyImageHook;

// Runs the per-mesh refresh on each mesh of entry 0 of the keyed table that the record's
// ((+16) +4) +4 addresses. Also known as RefreshObjectGeometry.
inline constexpr vdk::guest::Entry<0x821CB978, void(uint32_t record)> kRefreshObjectGeometry;

// Materials: a new 392-byte material with defaults stored into the word at out; the first, second
// and third colours from four floats (each bumps the change counter); an empty setter; the frame
// number.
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

}  // namespace tavo::render::geometry
