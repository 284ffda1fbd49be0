#include "process/game_image/front_end_image_data.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>

#include "frontend/menus/front_end_page_records.h"
#include "frontend/menus/menu_navigation_records.h"
#include "frontend/ui/frame/ui_frame_records.h"
#include "frontend/ui/text/fonts_records.h"
#include "frontend/ui/text_drawing/text_blocks_records.h"
#include "frontend/ui/text/text_store_records.h"
#include "frontend/ui/toolkit/ui_toolkit_records.h"
#include "game_data/frontend_text.h"
#include "game_data/game_data_layout.h"

namespace tavo::test {
namespace {

static_assert(game_data::kFrontEndTextEntries == frontend::ui::kFrontEndTextIdCount);

GameImageDatum Word(uint32_t address, uint32_t word) {
  return {address, GameImageDatum::kWords, {}, {word}, {}};
}
GameImageDatum FloatAt(uint32_t address, float value) {
  return Word(address, std::bit_cast<uint32_t>(value));
}
GameImageDatum TextAt(uint32_t address, const std::string& text) {
  return {address, GameImageDatum::kText, text, {}, {}};
}
template <typename Record>
uint32_t FieldAddress(vdk::GuestPtr<Record> record, size_t offset) {
  return record.address() + static_cast<uint32_t>(offset);
}

// The text routines' constants and the rows' formats.
void AddTextImageData(std::vector<GameImageDatum>& data) {
  namespace ui = ::tavo::frontend::ui;
  // The glyph metrics: an absent glyph takes no room (0 for both missing-glyph constants); the
  // neutral and the default scale are 1; markup scale numbers are hundredths; a line break adds
  // 4 view pixels.
  data.push_back(FloatAt(ui::kGlyphAdvanceUnit.address(), kGlyphAdvanceUnit));
  data.push_back(FloatAt(ui::kGlyphHeightUnit.address(), kGlyphHeightUnit));
  data.push_back(FloatAt(ui::kNeutralTextScale.address(), 1.0f));
  data.push_back(FloatAt(ui::kDefaultScale.address(), 1.0f));
  data.push_back(FloatAt(ui::kReferenceAspectRatio.address(), kReferenceAspectRatio));
  data.push_back(FloatAt(ui::kWideViewFactor.address(), kWideViewFactor));
  data.push_back(FloatAt(ui::kMarkupScaleUnit.address(), 0.01f));
  data.push_back(FloatAt(ui::kLineGap.address(), 4.0f));
  data.push_back(
      {ui::kArgumentTerminator.address(), GameImageDatum::kBytes, {}, {},
       {static_cast<uint8_t>(kMarkupArgumentTerminator)}});

  // The text blocks: colour bytes into 0..1, text positions of 0 to 1000 across the view, a
  // centred line or box moved by half its width (1000 box units across the view, as the
  // positions), an overlay slot's fractions into the same units, a drop shadow 2 units right and
  // down, and a backdrop's virtual view of 640 x 480 at the text's own alpha.
  const auto blocks = [](size_t offset) { return FieldAddress(ui::kTextBlocks, offset); };
  using Blocks = ui::TextBlockGlobals;
  data.push_back(FloatAt(blocks(offsetof(Blocks, phase_step)), 0.05f));
  data.push_back(FloatAt(blocks(offsetof(Blocks, colour_unit)), 1.0f / 255));
  data.push_back(FloatAt(blocks(offsetof(Blocks, position_unit)), kTextPositionUnit));
  data.push_back(FloatAt(blocks(offsetof(Blocks, block_centring_factor)), 0.5f));
  data.push_back(FloatAt(blocks(offsetof(Blocks, box_centring_factor)), 500.0f));
  data.push_back(FloatAt(blocks(offsetof(Blocks, box_unit)), 1000.0f));
  data.push_back(FloatAt(blocks(offsetof(Blocks, slot_box_factor)), 1000.0f));
  data.push_back(FloatAt(blocks(offsetof(Blocks, shadow_offset)), 2.0f * kTextPositionUnit));
  data.push_back(FloatAt(blocks(offsetof(Blocks, backdrop_extent_x)), 640.0f));
  data.push_back(FloatAt(blocks(offsetof(Blocks, backdrop_extent_y)), 480.0f));
  data.push_back(FloatAt(blocks(offsetof(Blocks, backdrop_alpha_factor)), 1.0f));

  // The rows' formats: each row, title and single text as it is; the highlighted row coloured by
  // the pulse.
  using Toolkit = ui::UiToolkitBlock;
  const auto toolkit = [](size_t offset) { return ui::UiToolkitText(offset); };
  data.push_back(TextAt(toolkit(offsetof(Toolkit, highlight_format)), kHighlightFormat));
  for (const size_t format :
       {offsetof(Toolkit, scroll_line_format), offsetof(Toolkit, row_format),
        offsetof(Toolkit, selected_row_format), offsetof(Toolkit, single_text_format),
        offsetof(Toolkit, action_format)}) {
    data.push_back(TextAt(toolkit(format), "%s"));
  }
  data.push_back(TextAt(FieldAddress(ui::kUiFrameConstants, offsetof(ui::UiFrameConstants,
                                                                      title_format)),
                        "%s"));
}

}  // namespace

void AddFrontEndImageData(std::vector<GameImageDatum>& data,
                          const std::function<uint32_t(const std::string&)>& add_text) {
  namespace ui = ::tavo::frontend::ui;
  namespace menus = ::tavo::frontend::menus;
  const uint32_t constants = ui::kUiFrameConstants.address();
  const auto at = [constants](size_t offset) { return constants + static_cast<uint32_t>(offset); };
  data.push_back(FloatAt(at(offsetof(ui::UiFrameConstants, title_hidden)), kFrontEndTitleHidden));
  data.push_back(FloatAt(at(offsetof(ui::UiFrameConstants, title_rest)), kFrontEndTitleRest));
  data.push_back(FloatAt(at(offsetof(ui::UiFrameConstants, low_edge)), kFrontEndLowEdge));
  data.push_back(FloatAt(at(offsetof(ui::UiFrameConstants, high_edge)), kFrontEndHighEdge));
  data.push_back(FloatAt(at(offsetof(ui::UiFrameConstants, slide_step)), kFrontEndSlideStep));

  // The title level is both menu levels (its top menu's first row loads the chosen save) and the
  // first special level (its options page's last row starts a new game without asking); a new
  // game starts in the data set's start level, a return to the title goes to the title level.
  const uint32_t title = add_text(std::string(game_data::kTitleLevel.name));
  const uint32_t first = add_text(std::string(game_data::kStartLevel.name));
  data.push_back(Word(menus::kSpecialLevelA.address(), title));
  data.push_back(Word(menus::kMenuLevelA.address(), title));
  data.push_back(Word(menus::kMenuLevelB.address(), title));
  data.push_back(Word(menus::kFirstLevelName.address(), first));
  data.push_back(Word(menus::kTitleLevelName.address(), title));
  // A save from the pause menu goes on in the first world level: the title (no after-save movie).
  data.push_back(Word(menus::kFirstWorldLevel.address(), title));
  // The movie subtitles are on from the start: the start-up movies play before the front end's
  // first frame, with the lines of the console's language.
  data.push_back(Word(menus::kSubtitlesEnabled.address(), 1));

  // The front-end text id table: entry k names text id kFirstFrontEndTextId + k (frontend_text.h);
  // the default text, for id -1, is a dash.
  GameImageDatum ids{ui::kFrontEndTextIdTable.address(), GameImageDatum::kWords, {}, {}, {}};
  for (uint32_t k = 0; k < game_data::kFrontEndTextEntries; ++k)
    ids.words.push_back(game_data::kFirstFrontEndTextId + k);
  data.push_back(std::move(ids));
  data.push_back({ui::kDefaultText.address(), GameImageDatum::kText, "-", {}, {}});
  AddTextImageData(data);
}

}  // namespace tavo::test
