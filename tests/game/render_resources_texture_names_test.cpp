// Texture names: the descriptor a name is looked up by (the game path cut off, lower case,
// backslashes; a descriptor past the record's name is written empty), the file type of its
// extension with the alias rewritten, and the lookup that swaps the alias and DDS extensions and
// never returns a record of the phase-2 channel.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "engine/game/game_api.h"
#include "frontend/movie/movie_api.h"
#include "render/resources/device_objects_api.h"
#include "render/resources/texture_lookup_api.h"
#include "support/guest_test.h"

namespace tavo::render::resources::test {
namespace {

constexpr uint32_t kRenderChannel = 0x82C420F4;
constexpr uint32_t kFillIndex = 0x82B82400;
constexpr uint32_t kNameAt = 74, kRecordBytes = 336;

constexpr uint32_t kPath = 0x40000000;
constexpr uint32_t kName = 0x40001000;
constexpr uint32_t kOut = 0x40002000;
constexpr uint32_t kFlags = 0x40003000;
constexpr uint32_t kRecords = 0x40010000;

class TextureDescriptorTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    Commit(kPath, 0x100000);
    InstallRegisteredFunctions();
    PlantString(kPath, "game:\\Data");
    RegisterDouble(frontend::movie::kGetDataPathBuffer, [] { return kPath; });
    RegisterDouble(engine::game::kGetAltChannelMode, [this] { return alt_mode_; });
    ResetRenderAllocationList();
    PlantU32(kFillIndex, 0);
  }

  std::string Descriptor(const std::string& name, uint32_t capacity = 262) {
    PlantString(kName, name);
    for (uint32_t i = 0; i < 0x400; i += 4)
      PlantU32(kOut + i, 0x5A5A5A5A);
    BuildTextureDescriptor(kOut, kName, capacity);
    return ReadString(kOut);
  }
  uint32_t Tracked(uint32_t n, uint32_t channel, const std::string& name) {
    const uint32_t r = kRecords + n * kRecordBytes;
    PlantString(r + kNameAt, name);
    PlantU32(kRenderChannel, channel);
    TrackRenderAllocation(r);
    return r;
  }
  uint32_t Find(const std::string& descriptor) {
    PlantString(kName, descriptor);
    return FindLoadedTexture(kName);
  }

  uint32_t alt_mode_ = 0;
};

TEST_F(TextureDescriptorTest, TheDescriptorCutsTheGamePathAndLowersTheRest) {
  struct Case {
    const char* name;
    const char* descriptor;
  };
  const Case cases[] = {
      {"game:\\Data\\Tex/Wall.DDS", "tex\\wall.dds"},
      {"Tex/Wall.DDS", "tex\\wall.dds"},                       // no game path: only lowered
      {"x:/game:\\Data/Sky\\A.tga", "sky\\a.tga"},             // the path in the middle
      {"game:\\Data", ""},                                     // nothing after the path
      {"game:\\DataXLevel\\Rock.dds", "level\\rock.dds"},      // one character after it dropped
      {"GAME:\\DATA\\B.dds", "game:\\data\\b.dds"},            // the path is found by case
      {"A_Z[]@`{}/0", "a_z[]@`{}\\0"},                         // only A..Z change
  };
  for (const Case& c : cases)
    EXPECT_EQ(Descriptor(c.name), c.descriptor) << c.name;
}

TEST_F(TextureDescriptorTest, ADescriptorThatDoesNotFitIsWrittenEmpty) {
  const std::string fits(261, 'a');
  EXPECT_EQ(Descriptor(fits), fits);
  EXPECT_EQ(Descriptor("game:\\Data\\" + fits), fits);
  // One character more would be cut to a name of another texture (here of a DDS file).
  std::string longer(258, 'b');
  longer.append(".ddsx");
  EXPECT_EQ(Descriptor(longer), "");
  EXPECT_EQ(ReadU32(kOut + 4), 0x5A5A5A5Au) << "nothing written past the terminator";
  EXPECT_EQ(Descriptor("tex\\wall.dds", 12), "");
  EXPECT_EQ(Descriptor("tex\\wall.dds", 13), "tex\\wall.dds");
  EXPECT_EQ(Descriptor(std::string(5000, 'c')), "");
  EXPECT_EQ(ReadU32(kOut + 4), 0x5A5A5A5Au);
}

TEST_F(TextureDescriptorTest, NoNameGivesAnEmptyDescriptor) {
  for (uint32_t i = 0; i < 0x40; i += 4)
    PlantU32(kOut + i, 0x5A5A5A5A);
  BuildTextureDescriptor(kOut, 0, 262);
  EXPECT_EQ(ReadU8(kOut), 0);
  EXPECT_EQ(ReadU32(kOut + 4), 0x5A5A5A5Au) << "nothing written past the terminator";
  EXPECT_EQ(FindLoadedTexture(kOut), 0u);
}

TEST_F(TextureDescriptorTest, FileTypesByExtensionWithTheAliasRewrittenToDds) {
  struct Case {
    const char* name;
    uint32_t result, flags;
    const char* after;
  };
  const Case cases[] = {
      {"tex\\wall.dds", 1, 0x1000, "tex\\wall.dds"},
      {"tex\\wall.bmp", 1, 0x4000, "tex\\wall.bmp"},
      {"tex\\wall.tga", 1, 0x1000, "tex\\wall.dds"},    // rewritten in the caller's buffer
      {"tex\\wall.DDS", 0, 0, "tex\\wall.DDS"},         // compared by case
      {"tex.v2\\wall", 0, 0, "tex.v2\\wall"},           // dots only in the directory
      {"wall", 0, 0, "wall"},
      {"a.tga.png", 0, 0, "a.tga.png"},                 // the last dot counts
      {"wall.", 0, 0, "wall."},
      // Longer than any name read: its end is not looked at, the buffer not rewritten.
      {"", 0, 0, ""},
  };
  // Read only up to its first 1024 characters, it would end in the alias extension.
  std::string too_long(1020, 'x');
  too_long.append(".tga\\zz.png");
  for (const Case& c : cases) {
    const std::string name = *c.name != '\0' ? std::string(c.name) : too_long;
    const std::string after = *c.name != '\0' ? std::string(c.after) : too_long;
    PlantString(kName, name);
    PlantU32(kFlags, 0x20000);
    EXPECT_EQ(GetTextureFileType(kName, vdk::GuestPtr<vdk::be_u32>(kFlags)), c.result) << name;
    EXPECT_EQ(ReadU32(kFlags), 0x20000 | c.flags) << name;
    EXPECT_EQ(ReadString(kName), after) << name;
  }
}

TEST_F(TextureDescriptorTest, LookupsSwapTheAliasAndDdsExtensionsAndSkipThePhase2Channel) {
  const uint32_t dds = Tracked(0, 2, "tex\\wall.dds");
  const uint32_t tga = Tracked(1, 0, "tex\\sky.tga");
  const uint32_t level = Tracked(2, 4, "tex\\rock.dds");
  const uint32_t alt_level = Tracked(3, 6, "tex\\sand.dds");
  EXPECT_EQ(Find("tex\\wall.dds"), dds);
  EXPECT_EQ(Find("tex\\wall.tga"), dds);
  EXPECT_EQ(Find("tex\\sky.dds"), tga);
  EXPECT_EQ(Find("tex\\sky.tga"), tga);
  EXPECT_EQ(Find("tex\\wall.bmp"), 0u);
  EXPECT_EQ(Find("tex\\wall"), 0u);
  EXPECT_EQ(Find("TEX\\WALL.DDS"), 0u) << "byte-exact";
  // Channel 4 is phase 2's, unless the alternate channel mode makes it 6.
  EXPECT_EQ(Find("tex\\rock.dds"), 0u);
  EXPECT_EQ(Find("tex\\sand.dds"), alt_level);
  alt_mode_ = 1;
  EXPECT_EQ(Find("tex\\rock.dds"), level);
  EXPECT_EQ(Find("tex\\sand.tga"), 0u);
  // A freed entry is not found.
  FreeChannelAllocations(2);
  EXPECT_EQ(Find("tex\\wall.dds"), 0u);
}

TEST_F(TextureDescriptorTest, ALongerDescriptorFindsNoRecordCutToTheField) {
  const std::string stored(261, 'w');
  const uint32_t r = Tracked(0, 2, stored);
  EXPECT_EQ(Find(stored), r);
  EXPECT_EQ(Find(stored + "w"), 0u);
  EXPECT_EQ(Find(stored + ".dds"), 0u);
  // A name field filled to its end without a terminator (a record not made by the renderer) is
  // not matched by a longer descriptor that begins with it; the byte after the record is 0.
  const uint32_t full = Tracked(1, 2, "");
  for (uint32_t i = 0; i < 262; ++i)
    PlantU8(full + kNameAt + i, 'f');
  PlantU8(full + kRecordBytes, 0);
  EXPECT_EQ(Find(std::string(262, 'f')), 0u);
  EXPECT_EQ(Find(std::string(300, 'f')), 0u);
}

}  // namespace
}  // namespace tavo::render::resources::test
