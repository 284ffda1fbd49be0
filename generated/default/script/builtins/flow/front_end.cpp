// The procedures that steer the game outside the object world: movies, the loading screen, named
// groups, the game's mode word, a level data file, the refresh-rate word and front-end screens.
// Handlers that serve several indexes test their own index before evaluating anything.

#include <vdk/guest/guest.h>

#include "engine/game/game_api.h"
#include "engine/game/game_records.h"
#include "engine/game/loop/level_loop_records.h"
#include "engine/objects/objects_services_api.h"
#include "frontend/menus/menus_api.h"
#include "frontend/movie/movie_api.h"
#include "script/builtins/arguments/reader.h"
#include "script/console/console_api.h"
#include "script/interpreter/interpreter_tables.h"

namespace tavo::script::builtins {

using Procedure = interpreter::ProcedureFn;

inline constexpr vdk::guest::Entry<0x82242EC8, Procedure> kMovieProcedures;
inline constexpr vdk::guest::Entry<0x822430F8, Procedure> kEndLoadingScreenProcedure;
inline constexpr vdk::guest::Entry<0x82243128, Procedure> kNamedGroupProcedures;
inline constexpr vdk::guest::Entry<0x822431E8, Procedure> kSelectModeByNumber;
inline constexpr vdk::guest::Entry<0x82243298, Procedure> kRequestLevelDataFile;
inline constexpr vdk::guest::Entry<0x82243308, Procedure> kSetModeWordLowBits;
inline constexpr vdk::guest::Entry<0x82243B30, Procedure> kSetRefreshRateWord;
inline constexpr vdk::guest::Entry<0x82243F68, Procedure> kFrontEndScreenProcedures;

// Cleared before a movie is queued; read by the movie code.
inline constexpr auto kMovieQueuedByte = engine::game::EngineStateField<vdk::be_u8>(
    offsetof(engine::game::EngineStateBlock, text_option));
// The one-line notice drawn for a group name that no record has (image text).
inline constexpr uint32_t kUnknownGroupNotice = 0x82014F60;
// The two short mode codes of the image, for mode numbers 1 and 2.
inline constexpr uint32_t kModeCodeOne = 0x82009964;
inline constexpr uint32_t kModeCodeTwo = 0x82009960;
// Read by the level initialisation after a data file path was built.
inline constexpr auto kLevelDataFileRequested = engine::game::kDataPathReloadRequest;
// The game's 16-bit mode word and the refresh-rate word (50 or 60).
inline constexpr auto kModeWord = engine::game::kVariantMask;
inline constexpr vdk::GuestPtr<vdk::be_u32> kRefreshRateWord{0x82839520};

uint32_t MovieProcedures(uint32_t owner, uint32_t first, uint32_t /*result*/) {
  vdk::guest::Enter(kMovieProcedures);
  ArgumentReader args(owner, first);
  switch (args.own_index()) {
    case 702: {  // PlayMovieByName
      const uint32_t name = args.Text();
      const uint8_t a = args.Byte();
      const uint8_t b = args.Byte();
      *kMovieQueuedByte = 0;
      frontend::movie::kQueueMovie(name, a, b);
      frontend::movie::kStartQueuedMovie();
      break;
    }
    case 703:  // RunMovieAtOnce
      frontend::movie::kRunMoviePlayerAtOnce();
      break;
    case 704:  // StartLastQueuedMovie
      frontend::movie::kStartQueuedMovie();
      break;
    case 705:  // SetMovieOption
      frontend::movie::kConfigureMoviePlayer(32, args.Byte());
      break;
    default:
      break;
  }
  return args.next();
}
VDK_GUEST_FUNCTION(kMovieProcedures, MovieProcedures);

uint32_t EndLoadingScreenProcedure(uint32_t /*owner*/, uint32_t first, uint32_t /*result*/) {
  vdk::guest::Enter(kEndLoadingScreenProcedure);
  engine::game::kEndLoadingScreen();
  return first;
}
VDK_GUEST_FUNCTION(kEndLoadingScreenProcedure, EndLoadingScreenProcedure);

uint32_t NamedGroupProcedures(uint32_t owner, uint32_t first, uint32_t /*result*/) {
  vdk::guest::Enter(kNamedGroupProcedures);
  ArgumentReader args(owner, first);
  const uint32_t index = args.own_index();
  if (index != 711 && index != 712) return first;
  const uint32_t name = args.Text();
  const uint32_t group = name == 0 ? 0u : engine::objects::kFindNamedListRecord(name);
  if (index == 711) {  // ActivateNamedGroupByName
    if (group != 0) {
      engine::objects::kStartSequence(group);
    } else {
      console::kDrawTextLineAndAdvance(kUnknownGroupNotice);
    }
  } else if (group != 0) {  // ApplyNamedGroupStatesByName
    engine::objects::kReleaseAttachments(vdk::GuestPtr<vdk::be_u32>(group));
  }
  return args.next();
}
VDK_GUEST_FUNCTION(kNamedGroupProcedures, NamedGroupProcedures);

uint32_t SelectModeByNumber(uint32_t owner, uint32_t first, uint32_t /*result*/) {
  vdk::guest::Enter(kSelectModeByNumber);
  ArgumentReader args(owner, first);
  if (args.own_index() != 713) return first;
  const uint8_t n = args.Byte();
  engine::game::kSelectLevelVariant(n == 1 ? kModeCodeOne : n == 2 ? kModeCodeTwo : 0u);
  return args.next();
}
VDK_GUEST_FUNCTION(kSelectModeByNumber, SelectModeByNumber);

uint32_t RequestLevelDataFile(uint32_t owner, uint32_t first, uint32_t /*result*/) {
  vdk::guest::Enter(kRequestLevelDataFile);
  ArgumentReader args(owner, first);
  if (args.own_index() != 714) return first;
  // No file is requested for an argument that is no readable text.
  const uint32_t name = args.Text();
  if (name == 0) return args.next();
  frontend::movie::kBuildDataFilePath(name);
  *kLevelDataFileRequested = 1;
  return args.next();
}
VDK_GUEST_FUNCTION(kRequestLevelDataFile, RequestLevelDataFile);

uint32_t SetModeWordLowBits(uint32_t /*owner*/, uint32_t first, uint32_t /*result*/) {
  vdk::guest::Enter(kSetModeWordLowBits);
  const uint32_t index = OwnIndex(first);
  if (index == 817 || index == 818)
    *kModeWord = static_cast<uint16_t>((*kModeWord & 0xFFFC) | (index == 817 ? 1 : 2));
  return first;
}
VDK_GUEST_FUNCTION(kSetModeWordLowBits, SetModeWordLowBits);

uint32_t SetRefreshRateWord(uint32_t owner, uint32_t first, uint32_t /*result*/) {
  vdk::guest::Enter(kSetRefreshRateWord);
  ArgumentReader args(owner, first);
  if (args.own_index() != 832) return first;
  *kRefreshRateWord = args.RawWord() == 50 ? 50u : 60u;
  return args.next();
}
VDK_GUEST_FUNCTION(kSetRefreshRateWord, SetRefreshRateWord);

uint32_t FrontEndScreenProcedures(uint32_t /*owner*/, uint32_t first, uint32_t /*result*/) {
  vdk::guest::Enter(kFrontEndScreenProcedures);
  switch (OwnIndex(first)) {
    case 871:
      frontend::menus::kOpenFrontEndMenu();
      break;
    case 872:
      frontend::menus::kOpenPauseMenuFromPlatform();
      break;
    case 873:
      frontend::menus::kOpenFrontEndOnNameEntry();
      break;
    case 874:
      frontend::menus::kOpenFrontEndOnUnlockables(0);
      break;
    case 875:
      frontend::menus::kOpenFrontEndOnUnlockables(1);
      break;
    default:
      break;
  }
  return first;
}
VDK_GUEST_FUNCTION(kFrontEndScreenProcedures, FrontEndScreenProcedures);

}  // namespace tavo::script::builtins
