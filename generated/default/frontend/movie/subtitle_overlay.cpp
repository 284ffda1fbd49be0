// The movie subtitle overlay: the screen and text records handed to the text layer, written once
// per movie, and a drawn frame's line over its translucent box.
#include <cstdint>
#include <string>

#include <vdk/guest/guest.h>
#include <vdk/guest/strings.h>
#include <vdkruntime/kernel/time.h>

#include "frontend/menus/menus_records.h"
#include "frontend/movie/movie_player_records.h"
#include "frontend/movie/movie_request_internal.h"
#include "frontend/movie/subtitle_api.h"
#include "frontend/movie/subtitle_overlay_records.h"
#include "frontend/ui/text_drawing/text_blocks_api.h"
#include "frontend/ui/text_drawing/text_blocks_records.h"
#include "render/geometry/geometry_api.h"
#include "render/passes/passes_api.h"
#include "script/parser/parser_api.h"

namespace tavo::frontend::movie {

void PrepareSubtitleRecords() {
  vdk::guest::Enter<"PrepareSubtitleRecords">();
  SubtitleOverlayGlobals& g = *kSubtitleOverlay;
  for (uint32_t i = 0; i < kScreenRecordWords; ++i)
    g.screen.words[i] = kScreenWords[i];
  g.screen.halves[0] = 0;
  g.screen.halves[1] = 0;
  ui::TextDescriptor& d = g.text.descriptor;
  d.text = 0;
  d.x = kTextX;
  d.y = kTextY;
  d.z = kTextZ;
  // Moved as its word: the texture edge 1 of the frame drawing.
  vdk::guest::At<vdk::be_u32>(vdk::guest::AddressOf(&d.scale)) =
      uint32_t{vdk::guest::At<vdk::be_u32>(image::kOne.address())};
  d.colour = 0xFFFFFFFF;
  d.alpha = 0xFF;
  d.view_alpha = 0xFF;
  d.spare = 0;
  d.state = 0;
  g.text.slot_word = 0;
  constexpr uint8_t kSlotBytes[5] = {0, 0xFF, 0, 0, 1};
  for (uint32_t i = 0; i < 5; ++i)
    g.text.slot_bytes[i] = kSlotBytes[i];
}

void DrawMovieSubtitle() {
  vdk::guest::Enter<"DrawMovieSubtitle">();
  if (*ui::kTextMaterial == 0 || *menus::kSubtitlesEnabled == 0) return;
  const MoviePlayerState& player = *kMoviePlayerState;
  const uint32_t elapsed = vdk::kernel::TickCount() - player.start_tick;
  const uint32_t name = player.movie_name;
  if (name == 0) return;
  // The name is hashed only when it is a whole text in the game's memory, no longer than a movie
  // file's path: the hash walks to the terminator.
  if (!ReadHeldText(name, kMoviePathBytes)) return;
  const uint32_t line =
      FindSubtitleText(script::parser::HashEntryName(name), elapsed, player.language_track);
  if (line == 0) return;

  const uint32_t sprite = *menus::kSubtitleBoxSprite;
  if (sprite != 0) {
    render::geometry::SetMaterialStageBlendMode(sprite, 0, kBoxBlendMode);
    render::passes::kSetRenderAlpha(static_cast<double>(kBoxAlpha));
    const float t0 = *image::kZero;
    const float t1 = *image::kOne;
    render::passes::kDrawScreenSprite(kSubtitleScreenRecord, kBoxLeft, kBoxTop, kBoxRight,
                                      kBoxBottom, t0, t1, t0, t1, sprite);
  }
  // The formatted line is cut to the buffer (299 characters and the terminator).
  const std::string text = kLineFormatPrefix + vdk::guest::ReadString(line, kSubtitleTextBytes);
  vdk::guest::WriteString(kSubtitleTextBuffer, text, kSubtitleTextBytes);
  kSubtitleOverlay->text.descriptor.text = kSubtitleTextBuffer;
  ui::DrawTextBlock(kSubtitleScreenRecord, kSubtitleTextRecord);
}

}  // namespace tavo::frontend::movie
