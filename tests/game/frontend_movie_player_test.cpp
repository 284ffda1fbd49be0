// The movie player against a scripted kit: the order of its steps (the background-music requests
// first and last), one open for one sound track and two for several (the second with the console
// language's track), every track's volume, the skip control, the platform flag and the front
// end's two responses before the clean-up, the achievement of the designated movie, the clean-up
// after failed opens and preparations, and the end of a movie whose decoding stops before its
// last frame.
//   Player state 0x82B8F800 (movie +0, skip control +4, skipped +8, movie name +16, language
//   track +24, audio engine +28, mastering voice +32, audio ready +36, path +44); default volume
//   0x82B3C3A8; movie table 0x82C60680 (entry count +0, capacity +4, entries +12, selected +20);
//   front end flow state 0x828760F4; input block 0x82C8C7A0 (control count +5820, controls +5824).
//   Movie handle: frame count +8, frame number +12, last decoded +16, sound tracks +28.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/audio/xaudio2.h>
#include <vdkruntime/kernel/exports_config.h>
#include <vdkruntime/own_entries.h>

#include "frontend/movie/movie_api.h"
#include "runtime/graphics_fixture.h"

namespace {

namespace movie = tavo::frontend::movie;
namespace xa = vdk::audio::xaudio2;

constexpr uint32_t kPollInputAt = 0x82297ED0;
constexpr uint32_t kStopAllSoundsAt = 0x82144AE0;
constexpr uint32_t kPumpAt = 0x820F2FD8;
constexpr uint32_t kConsumeFlagAt = 0x820FB0E0;
constexpr uint32_t kReturnToTitleAt = 0x82107AC0;
constexpr uint32_t kResetStorageAt = 0x82113DC0;
constexpr uint32_t kAwardAt = 0x82261B78;

constexpr uint32_t kState = 0x82B8F800;
constexpr uint32_t kDefaultVolumeWord = 0x82B3C3A8;
constexpr uint32_t kRequest = 0x82C60680;
constexpr uint32_t kFlowState = 0x828760F4;
constexpr uint32_t kInputBlock = 0x82C8C7A0;
constexpr uint32_t kDeviceCell = 0x829A45D0;
constexpr uint32_t kOne = 0x82005388;
constexpr uint32_t kZero = 0x82005390;
constexpr uint32_t kHalf = 0x820056A8;

constexpr uint32_t kWork = 0x30000000;
constexpr uint32_t kHandle = kWork;           // the double's movie handle
constexpr uint32_t kName = kWork + 0x100;     // a movie name
constexpr uint32_t kEntries = kWork + 0x200;  // the movie table's entries
constexpr uint32_t kTexts = kWork + 0x300;    // their texts
constexpr uint32_t kControl = kWork + 0x400;  // a control record
constexpr uint32_t kControlName = kWork + 0x440;
constexpr uint32_t kRoot = kWork + 0x480;

// What the scripted kit and the doubles do.
struct Script {
  uint32_t frames = 3;
  uint32_t tracks = 1;
  uint32_t fail_open = 0;    // the open (1, 2) that answers null; 0 none
  bool huge_planes = false;  // planes the physical memory cannot hold: the preparation fails
  uint32_t decodable = ~0u;  // frames past this one cannot be decoded (the end is reported)
  uint32_t flag_at = 0;      // the pump pass (1..) after which the platform flag is up
  uint32_t press_at = 0;     // the poll (1..) after which the skip control is just pressed
};

class MoviePlayerTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    Commit(kWork, 0x1000);
    xa::SetOutputFactory([] { return std::unique_ptr<vdk::audio::AudioSystem>(); });
    xa::SetProcessingThreads(false);
    InstallRegisteredFunctions();
    PlantU32(kDeviceCell, CreateDevice());
    PlantFloat(kOne, 1.0f);
    PlantFloat(kZero, 0.0f);
    PlantFloat(kHalf, 0.5f);
    vdk::kernel::SetUserLanguageSetting(vdk::kernel::kLanguageEnglish);
    PlantString(kRoot, "game:");
    movie::kSetDataRootName(kRoot);
    PlantString(kName, "intro");
    PlantU32(kRequest + 0, 0);
    PlantU32(kRequest + 4, 0);
    PlantU8(kRequest + 20, 0);
    for (uint32_t i = 0; i < 0x260; i += 4)
      PlantU32(kState + i, 0);
    PlantU32(kFlowState, 0);
    PlantU32(kInputBlock + 5820, 0);
    InstallKit();
    RegisterDouble<void(uint32_t)>(kPollInputAt, [this](uint32_t effect) {
      Log("poll " + std::to_string(effect));
      if (++polls_ == script_.press_at) PlantU32(kControl + 16, 1);
    });
    RegisterDouble<void()>(kStopAllSoundsAt, [this] { Log("stop sounds"); });
    RegisterDouble<void()>(kPumpAt, [this] {
      Log("pump");
      ++pumps_;
    });
    RegisterDouble<uint32_t()>(kConsumeFlagAt, [this] {
      const bool up = script_.flag_at != 0 && pumps_ == script_.flag_at;
      if (up) Log("flag");
      return up ? 1u : 0u;
    });
    RegisterDouble<void()>(kReturnToTitleAt, [this] { Log("return to title"); });
    RegisterDouble<void()>(kResetStorageAt, [this] { Log("reset storage"); });
    RegisterDouble<void(uint32_t)>(kAwardAt,
                                   [this](uint32_t id) { Log("award " + std::to_string(id)); });
  }

  void TearDown() override {
    movie::SetMovieKit({});
    movie::ReleaseMovieAudio();
    EXPECT_EQ(xa::EngineCount(), 0u);
    xa::SetOutputFactory(nullptr);
    xa::SetProcessingThreads(true);
    PlantU32(kDeviceCell, 0);
    PlantU32(kState, 0);
    GraphicsTest::TearDown();
  }

  void Log(std::string event) { events_.push_back(std::move(event)); }

  void InstallKit() {
    movie::MovieKit kit;
    kit.select_sound_tracks = [this](uint32_t count, uint32_t list) {
      Log("select " + std::to_string(count) + " " + std::to_string(ReadU32(list)));
    };
    kit.open = [this](uint32_t path, uint32_t flags) {
      ++opens_;
      Log("open " + ReadString(path) + " " + std::to_string(flags));
      if (opens_ == script_.fail_open) return 0u;
      PlantU32(kHandle + 0, 64);
      PlantU32(kHandle + 4, 32);
      PlantU32(kHandle + 8, script_.frames);
      PlantU32(kHandle + 12, 1);
      PlantU32(kHandle + 16, 0);
      PlantU32(kHandle + 28, script_.tracks);
      return kHandle;
    };
    kit.close = [this](uint32_t m) { Log("close " + Hex(m)); };
    kit.pause = [this](uint32_t, uint32_t p) { Log("pause " + std::to_string(p)); };
    kit.set_sound = [this](uint32_t, uint32_t on) { Log("sound " + std::to_string(on)); };
    kit.set_track_volume = [this](uint32_t, uint32_t t, uint32_t v) {
      Log("volume " + std::to_string(t) + " " + std::to_string(v));
    };
    kit.get_frame_buffers = [this](uint32_t, uint32_t b) {
      Log("frame buffers");
      PlantU32(b + 0, 2);
      PlantU32(b + 4, script_.huge_planes ? 4096 : 64);
      PlantU32(b + 8, script_.huge_planes ? 4096 : 32);
      PlantU32(b + 12, 32);
      PlantU32(b + 16, 16);
      PlantU32(b + 20, 0);
      for (uint32_t s = 0; s < 2; ++s)
        for (uint32_t p = 0; p < 4; ++p)
          PlantU32(b + 24 + 48 * s + 12 * p, p < 3 ? 1 : 0);
    };
    kit.register_frame_buffers = [this](uint32_t, uint32_t) {
      Log("register");
      return 1u;
    };
    kit.decode = [this](uint32_t, uint32_t flags) {
      const uint32_t frame = ReadU32(kHandle + 12);
      PlantU32(kHandle + 16, frame > script_.decodable ? script_.frames : frame);
      Log("decode " + std::to_string(frame) + " " + Hex(flags));
      return 1u;
    };
    kit.next_frame = [this](uint32_t) {
      Log("next");
      PlantU32(kHandle + 12, ReadU32(kHandle + 12) % std::max(script_.frames, 1u) + 1);
    };
    kit.frame_not_due = [](uint32_t) { return 0u; };
    kit.background_music = [this](uint32_t message) { Log("music " + Hex(message)); };
    kit.use_audio_engine = [this](uint32_t engine) {
      Log(engine != 0 ? "use audio" : "use no audio");
    };
    movie::SetMovieKit(std::move(kit));
  }

  static std::string Hex(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", v);
    return text;
  }

  void Play(uint32_t name, uint8_t stop_sounds, int32_t volume, uint8_t skippable) {
    events_.clear();
    movie::kPlayMovie(name, stop_sounds, volume, skippable);
  }

  // The events from the first one starting with `from`.
  std::vector<std::string> From(const std::string& from) const {
    for (size_t i = 0; i < events_.size(); ++i)
      if (events_[i].rfind(from, 0) == 0) return {events_.begin() + i, events_.end()};
    return {};
  }

  // A movie table of one entry (key, file name) selected.
  void PlantTable(const std::string& file_name) {
    PlantString(kTexts, "key");
    PlantString(kTexts + 0x40, file_name);
    PlantU32(kEntries, kTexts);
    PlantU32(kEntries + 4, kTexts + 0x40);
    PlantU32(kRequest + 0, 1);
    PlantU32(kRequest + 4, 1);
    PlantU32(kRequest + 12, kEntries);
    PlantU8(kRequest + 20, 0);
  }

  // A skip control named as the player looks for it.
  void PlantSkipControl() {
    PlantString(kControlName, "SkipMovie");
    for (uint32_t i = 0; i < 28; i += 4)
      PlantU32(kControl + i, 0);
    PlantU32(kControl + 12, kControlName);
    PlantU32(kInputBlock + 5820, 1);
    PlantU32(kInputBlock + 5824, kControl);
  }

  Script script_;
  std::vector<std::string> events_;
  uint32_t opens_ = 0;
  uint32_t polls_ = 0;
  uint32_t pumps_ = 0;
};

using Events = std::vector<std::string>;

TEST_F(MoviePlayerTest, AOneTrackMovieRunsTheStepsInOrderToItsLastFrame) {
  script_.frames = 2;
  Play(kName, 1, 5000, 0);
  const Events expected = {"music 7000B",
                           "use audio",
                           "stop sounds",
                           "select 1 1",
                           "open game:\\movies\\intro.bik 17408",
                           "pause 1",
                           "sound 1",
                           "volume 0 5000",
                           "frame buffers",
                           "register",
                           "pause 0",
                           "decode 1 303",
                           "next",
                           "decode 2 303",
                           "pump",
                           "decode 2 303",
                           "sound 0",
                           "close 30000000",
                           "use no audio",
                           "music 7000C"};
  EXPECT_EQ(events_, expected);
  EXPECT_EQ(ReadU32(kState + 0), 0u);
  EXPECT_EQ(ReadU32(kState + 16), kName);
  EXPECT_EQ(ReadU32(kState + 24), 1u);
  EXPECT_EQ(ReadU32(kState + 28), 0u) << "no audio engine after the movie";
  EXPECT_EQ(ReadU32(kState + 36), 0u);
  EXPECT_EQ(xa::EngineCount(), 0u);
}

TEST_F(MoviePlayerTest, SeveralTracksOpenTwiceWithTheLanguagesTrackAndEveryTrackGetsTheVolume) {
  struct Case {
    uint32_t language;
    uint32_t tracks;
    uint32_t track;
  };
  const Case cases[] = {
      {vdk::kernel::kLanguageGerman, 5, 5},   {vdk::kernel::kLanguageFrench, 5, 2},
      {vdk::kernel::kLanguageSpanish, 5, 3},  {vdk::kernel::kLanguageItalian, 5, 4},
      {vdk::kernel::kLanguageJapanese, 5, 1}, {vdk::kernel::kLanguageEnglish, 2, 1}};
  movie::SetDefaultMovieVolume(10);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    vdk::kernel::SetUserLanguageSetting(c.language);
    script_.tracks = c.tracks;
    script_.frames = 1;
    Play(kName, 0, -1, 0);
    Events opening;
    for (const std::string& e : events_)
      if (e.rfind("select", 0) == 0 || e.rfind("open", 0) == 0 || e.rfind("close", 0) == 0 ||
          e.rfind("volume", 0) == 0)
        opening.push_back(e);
    Events expected = {"select 1 1", "open game:\\movies\\intro.bik 17408",
                       "select 1 " + std::to_string(c.track), "close 30000000",
                       "open game:\\movies\\intro.bik 17408"};
    for (uint32_t t = 0; t < c.tracks; ++t)
      expected.push_back("volume " + std::to_string(t) + " 2060");
    expected.push_back("close 30000000");
    EXPECT_EQ(opening, expected);
    EXPECT_EQ(ReadU32(kState + 24), c.track);
  }
  EXPECT_EQ(ReadU32(kDefaultVolumeWord), 2060u);
}

// A movie of one sound track is opened once, yet the language's track is still chosen: it is the
// subtitle language of the movie's lines.
TEST_F(MoviePlayerTest, AOneTrackMovieStillTakesTheLanguagesTrackForItsSubtitles) {
  const std::pair<uint32_t, uint32_t> cases[] = {{vdk::kernel::kLanguageFrench, 2},
                                                 {vdk::kernel::kLanguageGerman, 5},
                                                 {vdk::kernel::kLanguageEnglish, 1}};
  for (const auto& [language, track] : cases) {
    SCOPED_TRACE(language);
    vdk::kernel::SetUserLanguageSetting(language);
    script_.tracks = 1;
    script_.frames = 1;
    Play(kName, 0, -1, 0);
    size_t opens = 0;
    for (const std::string& e : events_)
      opens += e.rfind("open", 0) == 0 ? 1 : 0;
    EXPECT_EQ(opens, 1u);
    EXPECT_EQ(ReadU32(kState + 24), track);
  }
}

TEST_F(MoviePlayerTest, FailedOpensAndPreparationsLeaveNoMovieAndNoAudioEngine) {
  struct Case {
    const char* what;
    uint32_t tracks;
    uint32_t fail_open;
    bool huge_planes;
    Events tail;
  };
  const Case cases[] = {
      {"first open",
       1,
       1,
       false,
       {"open game:\\movies\\intro.bik 17408", "use no audio", "music 7000C"}},
      {"second open",
       3,
       2,
       false,
       {"open game:\\movies\\intro.bik 17408", "use no audio", "music 7000C"}},
      {"preparation",
       1,
       0,
       true,
       {"frame buffers", "close 30000000", "use no audio", "music 7000C"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    script_ = Script{};
    script_.tracks = c.tracks;
    script_.fail_open = c.fail_open;
    script_.huge_planes = c.huge_planes;
    opens_ = 0;
    Play(kName, 0, 100, 1);
    ASSERT_GE(events_.size(), c.tail.size());
    EXPECT_EQ(Events(events_.end() - c.tail.size(), events_.end()), c.tail);
    EXPECT_TRUE(From("decode").empty()) << "nothing decoded or drawn";
    EXPECT_EQ(ReadU32(kState + 0), 0u);
    EXPECT_EQ(ReadU32(kState + 28), 0u);
    EXPECT_EQ(ReadU32(kState + 32), 0u);
    EXPECT_EQ(ReadU32(kState + 36), 0u);
    EXPECT_EQ(xa::EngineCount(), 0u);
  }
}

TEST_F(MoviePlayerTest, TheSkipControlEndsASkippableMovieOnly) {
  PlantSkipControl();
  script_.frames = 50;
  script_.press_at = 2;
  Play(kName, 0, 100, 1);
  EXPECT_EQ(ReadU32(kState + 4), kControl);
  EXPECT_EQ(ReadU8(kState + 8), 1u) << "skipped";
  const Events loop = From("pause 0");
  const Events expected = {"pause 0",        "poll 0",       "decode 1 303", "next",
                           "decode 2 303",   "pump",         "poll 0",       "sound 0",
                           "close 30000000", "use no audio", "music 7000C"};
  EXPECT_EQ(loop, expected);

  // Not skippable: the pressed control is not polled and the movie plays to its end.
  PlantU32(kControl + 16, 1);
  script_.frames = 3;
  Play(kName, 0, 100, 0);
  EXPECT_EQ(ReadU8(kState + 8), 0u);
  EXPECT_TRUE(From("poll").empty());
  const Events end = {"decode 3 303",   "pump",         "decode 3 303", "sound 0",
                      "close 30000000", "use no audio", "music 7000C"};
  EXPECT_EQ(From("decode 3"), end) << "the last frame drawn, then the clean-up";
}

TEST_F(MoviePlayerTest, ThePlatformFlagRunsTheFrontEndsResponsesBeforeTheCleanUp) {
  script_.frames = 50;
  script_.flag_at = 2;
  Play(kName, 0, 100, 1);
  const Events expected = {"pump",    "flag",           "return to title", "reset storage",
                           "sound 0", "close 30000000", "use no audio",    "music 7000C"};
  const Events tail = From("pump");
  ASSERT_GE(tail.size(), expected.size());
  EXPECT_EQ(Events(tail.end() - expected.size(), tail.end()), expected);
}

// The boot stores the image's data-root name (four bytes at 0x82005360, so at most three
// characters) over the initial root: the designated movie watched to the end still earns id 11.
TEST_F(MoviePlayerTest, TheDesignatedMovieAwardsItsAchievementWhateverTheDataRoot) {
  for (const char* root : {"d:", "", "abc", "game:"}) {
    SCOPED_TRACE(root);
    PlantString(kRoot, root);
    movie::kSetDataRootName(kRoot);
    PlantString(kName, "ending");
    Play(kName, 0, 100, 0);
    const Events awards = From("award");
    ASSERT_FALSE(awards.empty());
    EXPECT_EQ(awards.front(), "award 11");
    PlantString(kName, "intro");
    Play(kName, 0, 100, 0);
    EXPECT_TRUE(From("award").empty());
  }
}

TEST_F(MoviePlayerTest, TheDesignatedMovieAwardsItsAchievementUnlessSkipped) {
  struct Case {
    const char* what;
    const char* name;
    bool by_table;
    uint32_t press_at;
    uint32_t flag_at;
    bool awarded;
  };
  const Case cases[] = {
      {"watched to the end", "ending", false, 0, 0, true},
      {"from the table, any case", "EnDiNg", true, 0, 0, false},
      {"from the table", "ending", true, 0, 0, true},
      {"ended by the platform flag", "ending", false, 0, 2, true},
      {"skipped", "ending", false, 2, 0, false},
      {"another movie", "intro", false, 0, 0, false},
  };
  PlantSkipControl();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    script_ = Script{};
    script_.frames = 5;
    script_.press_at = c.press_at;
    script_.flag_at = c.flag_at;
    polls_ = pumps_ = 0;
    PlantU32(kControl + 16, 0);
    PlantString(kName, c.name);
    if (c.by_table)
      PlantTable(c.name);
    else
      PlantU32(kRequest + 0, 0);
    Play(c.by_table ? 0u : kName, 0, 100, 1);
    const Events awards = From("award");
    EXPECT_EQ(!awards.empty(), c.awarded);
    if (c.awarded) { EXPECT_EQ(awards.front(), "award 11"); }
    if (!awards.empty()) {
      EXPECT_EQ(From("sound 0").size(), awards.size() - 1) << "awarded before the clean-up";
    }
  }
}

TEST_F(MoviePlayerTest, TheSelectedDesignatedMovieSetsTheFrontEndFlow) {
  struct Case {
    const char* selected;
    uint32_t name;
    uint32_t flow;
  };
  const Case cases[] = {{"ENDING", kName, 3}, {"ending", 0, 3}, {"intro", 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selected);
    PlantU32(kFlowState, 0);
    PlantTable(c.selected);
    Play(c.name, 0, 100, 0);
    EXPECT_EQ(ReadU32(kFlowState), c.flow);
  }
}

TEST_F(MoviePlayerTest, AMovieWhoseAudioCannotBeMadePlaysWithoutIt) {
  struct Case {
    const char* what;
    bool fail_engine;
    bool fail_mastering;
  };
  const Case cases[] = {{"no engine", true, false}, {"no mastering voice", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RegisterDouble<int32_t(uint32_t, uint32_t, uint32_t)>(
        vdk::own::kAudioMethods.Address(45), [&](uint32_t out, uint32_t flags, uint32_t cpu) {
          Log("create engine " + std::to_string(flags) + " " + std::to_string(cpu));
          return c.fail_engine ? -1 : xa::XAudio2Create(out, flags, cpu);
        });
    RegisterDouble<int32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        vdk::own::kAudioMethods.Address(10),
        [&](uint32_t engine, uint32_t out, uint32_t channels, uint32_t rate, uint32_t flags,
            uint32_t device, uint32_t effects) {
          Log("create mastering " + std::to_string(channels + rate + flags + device + effects));
          return c.fail_mastering ? -1
                                  : xa::EngineCreateMasteringVoice(engine, out, channels, rate,
                                                                   flags, device, effects);
        });
    script_.frames = 2;
    Play(kName, 0, 100, 0);
    EXPECT_EQ(events_[1], "create engine 0 1");
    EXPECT_EQ(events_[2], c.fail_engine ? "select 1 1" : "create mastering 0");
    for (const std::string& e : events_)
      EXPECT_NE(e, "use audio");
    EXPECT_EQ(From("decode 2").size(), 6u) << "played to its end";
    EXPECT_EQ(ReadU32(kState + 28), 0u);
    EXPECT_EQ(ReadU32(kState + 36), 0u);
    EXPECT_EQ(xa::EngineCount(), 0u) << "the engine without a mastering voice is released";
  }
}

TEST_F(MoviePlayerTest, APathThatWouldNotFitItsBufferOpensNothing) {
  // "game:\movies\" (13) + name + ".bik" (4) and the terminator in 260 bytes.
  struct Case {
    uint32_t length;
    bool opened;
  };
  const Case cases[] = {{242, true}, {243, false}, {300, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    PlantString(kName, std::string(c.length, 'm'));
    script_.frames = 1;
    Play(kName, 0, 100, 0);
    EXPECT_EQ(!From("open").empty(), c.opened);
    if (c.opened) { EXPECT_EQ(From("open").front().size(), 5 + 259 + 6); }
    if (!c.opened) { EXPECT_EQ(ReadU8(kState + 44), 0u) << "no cut path left"; }
    EXPECT_EQ(ReadU32(kState + 28), 0u);
  }
}

TEST_F(MoviePlayerTest, AHandlesTrackCountIsBoundedByTheKitsLimit) {
  script_.tracks = 0xFFFFFFFF;
  script_.frames = 1;
  Play(kName, 0, 7, 0);
  uint32_t volumes = 0;
  for (const std::string& e : events_)
    volumes += e.rfind("volume", 0) == 0;
  EXPECT_EQ(volumes, 16u);
  EXPECT_EQ(From("volume").front(), "volume 0 7");
}

TEST_F(MoviePlayerTest, ANonZeroRepeatPlaysOnUntilThePlatformFlag) {
  PlantU32(kState + 12, 1);
  script_.frames = 2;
  script_.flag_at = 7;
  Play(kName, 0, 100, 0);
  uint32_t pumps = 0;
  for (const std::string& e : events_)
    pumps += e == "pump";
  EXPECT_EQ(pumps, 7u) << "past the last frame, to the flag";
  EXPECT_FALSE(From("reset storage").empty());
  PlantU32(kState + 12, 0);
}

TEST_F(MoviePlayerTest, ACallWhileAMoviePlaysIsRefused) {
  RegisterDouble<void()>(kPumpAt, [this] {
    Log("pump");
    if (++pumps_ == 1) movie::kPlayMovie(kName, 0, 100, 0);
  });
  script_.frames = 3;
  Play(kName, 0, 100, 0);
  uint32_t opens = 0;
  for (const std::string& e : events_)
    opens += e.rfind("open", 0) == 0;
  EXPECT_EQ(opens, 1u);
  const Events end = {"decode 3 303",   "pump",         "decode 3 303", "sound 0",
                      "close 30000000", "use no audio", "music 7000C"};
  EXPECT_EQ(From("decode 3"), end) << "the movie plays on to its end";
}

TEST_F(MoviePlayerTest, AHandleWhoseFrameCountIsZeroEndsAfterItsFirstFrame) {
  script_.frames = 0;
  script_.flag_at = 100;  // a bound, should the loop not end by itself
  Play(kName, 0, 100, 0);
  const Events expected = {"decode 1 303", "sound 0", "close 30000000", "use no audio",
                           "music 7000C"};
  EXPECT_EQ(From("decode"), expected);
}

TEST_F(MoviePlayerTest, AMovieWhoseDecodingStopsBeforeItsLastFrameStillEnds) {
  script_.frames = 40;
  script_.decodable = 3;
  Play(kName, 0, 100, 0);
  EXPECT_EQ(From("decode 4").front(), "decode 4 303");
  EXPECT_EQ(From("sound 0").size(), 4u);
  EXPECT_TRUE(From("decode 6").empty());
}

}  // namespace
