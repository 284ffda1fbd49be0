// Entries this folder's settings and boot code calls whose owners declare them elsewhere; each
// moves to its owner's header when the owner lands.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::render::core {
// Owner: the renderer core. Whether the renderer can run; answers 1.
inline constexpr vdk::guest::Entry<0x821C4B98, uint32_t()> kRendererRunCheck;
}  // namespace tavo::render::core

namespace tavo::sound::api {
// Owner: the sound engine API. Starts the sound engine (the argument is not used).
inline constexpr vdk::guest::Entry<0x82140CB0, void(uint32_t unused)> kStartSoundEngine;
}  // namespace tavo::sound::api

namespace tavo::frontend::movie {
// Owner: the movie layer's data-path helpers. Each copies the text into its own path buffer.
inline constexpr vdk::guest::Entry<0x822269E0, void(uint32_t text)> kSetDataRootName;
inline constexpr vdk::guest::Entry<0x82226C20, void(uint32_t text)> kSetDataFolderA;
inline constexpr vdk::guest::Entry<0x82226C60, void(uint32_t text)> kSetDataFolderB;
inline constexpr vdk::guest::Entry<0x82226B20, void(uint32_t text)> kSetDataFolderC;
inline constexpr vdk::guest::Entry<0x82226DA0, void(uint32_t text)> kSetDataFolderD;
inline constexpr vdk::guest::Entry<0x82226BE0, void(uint32_t text)> kSetDataFolderE;
inline constexpr vdk::guest::Entry<0x82226DE0, void(uint32_t text)> kSetDataFolderF;
inline constexpr vdk::guest::Entry<0x82226CA0, void(uint32_t text)> kSetDataFolderG;
inline constexpr vdk::guest::Entry<0x82226CE0, void(uint32_t text)> kSetDataFolderH;
}  // namespace tavo::frontend::movie
