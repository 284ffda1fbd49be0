#include "process/game_image/front_end_image_data.h"

#include <bit>
#include <cstddef>

#include "frontend/menus/front_end_page_records.h"
#include "frontend/menus/menu_navigation_records.h"
#include "frontend/ui/frame/ui_frame_records.h"
#include "frontend/ui/text/text_store_records.h"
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

  // The front-end text id table: entry k names text id kFirstFrontEndTextId + k (frontend_text.h);
  // the default text, for id -1, is a dash.
  GameImageDatum ids{ui::kFrontEndTextIdTable.address(), GameImageDatum::kWords, {}, {}, {}};
  for (uint32_t k = 0; k < game_data::kFrontEndTextEntries; ++k)
    ids.words.push_back(game_data::kFirstFrontEndTextId + k);
  data.push_back(std::move(ids));
  data.push_back({ui::kDefaultText.address(), GameImageDatum::kText, "-", {}, {}});
  // The tables the game data's text store names.
  data.push_back({game_data::kTextTablesAddress, GameImageDatum::kBytes, {}, {},
                  game_data::BuildTextStore().tables});
}

}  // namespace tavo::test
