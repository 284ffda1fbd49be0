// The console image's values the front end reads by address: the page slide's constants, the
// level names the menus compare the current level with or start (texts placed by the caller), the
// front-end text id table and the default text.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "process/game_image/game_image_data.h"

namespace tavo::test {

// The slide's constants (pixels of the page content; one step a frame), chosen so that a page
// slides out and in within a few frames: the content leaves past either edge, the title box
// hides above its rest place.
inline constexpr float kFrontEndSlideStep = 128.0f;
inline constexpr float kFrontEndLowEdge = -640.0f;
inline constexpr float kFrontEndHighEdge = 640.0f;
inline constexpr float kFrontEndTitleHidden = -64.0f;
inline constexpr float kFrontEndTitleRest = 0.0f;

// Appends the values; add_text places a text and answers its guest address.
void AddFrontEndImageData(std::vector<GameImageDatum>& data,
                          const std::function<uint32_t(const std::string&)>& add_text);

}  // namespace tavo::test
