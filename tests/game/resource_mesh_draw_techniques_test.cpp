// Draw techniques: the selection rules as a table of cases (stage counts, blend and mode bytes,
// the resource's stage textures, option byte and normals, the lighting flag and the stage-0 name
// tests), the attachment overrides, one shared entry per distinct technique in a table of 256
// (a full table gives 0 and the part tries again; a corrupted count reads as full), the early
// return for a built part and the stage-combination set.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "resource/mesh/mesh_api.h"
#include "support/guest_test.h"

namespace {

namespace mesh = tavo::resource::mesh;

// Start of the 0x10000 bytes that SetUp commits; the objects below are laid out in it by hand,
// without overlap.
constexpr uint32_t kBase = 0x38000000;
constexpr uint32_t kResource = kBase;           // +8 stage textures, +12 option, +16/+20/+38 entries
constexpr uint32_t kPart = kBase + 0x100;       // +0 material, +72 technique
constexpr uint32_t kSet = kBase + 0x180;        // four texture words
constexpr uint32_t kKinds = kBase + 0x1A0, kEntries = kBase + 0x1C0;
// Stage s starts at +104 + 72 * s with its texture word; its blend byte is at +4 and its mode byte
// at +6 within the stage. Stage 1's mode byte is thus at 104 + 72 + 6 = +182.
constexpr uint32_t kMaterial = kBase + 0x200;   // +100 stage count, stages of 72 bytes from +104
constexpr uint32_t kTexture = kBase + 0x400;    // name at +74
constexpr uint32_t kTexts = kBase + 0x800;
constexpr uint32_t kStack = kBase + 0x900;      // a drawn object

// Two tables of 128 program words, one right behind the other: 0x829A3ED0 + 4 * 128 is 0x829A40D0.
constexpr uint32_t kVertexPrograms = 0x829A3ED0, kPixelPrograms = 0x829A40D0;
// The technique table has 256 entries of 36 bytes and ends at 0x82B3BDE8, below its count word.
constexpr uint32_t kTable = 0x82B399E8, kCount = 0x82B3C1D0;
constexpr uint32_t kCombinations = 0x82CDF940;  // count, entries block
// Holds the vertex program that replaces the rules' one on an attachment, and doubles as the
// switch: 0 turns the override off.
constexpr uint32_t kAttachmentProgram = 0x82CDF108;
// Holds the address of a text. An attachment whose stage 0 texture name contains that text gets a
// program pair of its own.
constexpr uint32_t kStage0Marker = 0x82CDF3A0;

constexpr uint32_t kWvp = 0x8220F850;
// The uploads' own entries: world two stages +4, three +8, four +12, environment (mapped) +16,
// lit +24, none +28; the unlit one is the view-projection upload; then the object's material.
constexpr uint32_t kUploads = 0x82823400;
constexpr uint32_t kTwo = kUploads + 4, kThree = kUploads + 8, kFour = kUploads + 12,
                   kMapped = kUploads + 16, kLit = kUploads + 24, kNone = kUploads + 28;
constexpr uint32_t kUnlit = 0x8220F5A0;
constexpr uint32_t kObjectMaterial = 0x82830140;

uint32_t Vp(uint32_t k) { return 0x5A000000 + k; }
uint32_t Pp(uint32_t k) { return 0x5F000000 + k; }

using Words = std::array<uint32_t, 9>;
// Builds the nine words in the order they have in a table entry, 36 bytes in all. The first two
// arguments are table indices; the others are the stored values themselves.
Words Technique(uint32_t vp, uint32_t pp, uint32_t w8, uint32_t w12, uint32_t w16, uint32_t format,
                uint32_t args, uint32_t mask, uint32_t upload) {
  return {Vp(vp), Pp(pp), w8, w12, w16, format, args, mask, upload};
}
// What the builder falls back on when no row matches: programs 0 and 55 and no upload. A row may
// share one of these programs without being the default, as vertex program 0 with pixel program 27
// does.
const Words kDefault = Technique(0, 55, 0, 0, 0, 0, 0, 0, kNone);

// One case of the selection table: the material's stages, the resource's stage textures, option
// byte and normals, the lighting flag, stage 0's texture name and the technique expected.
struct RuleCase {
  // The short names give the stage count and then the blend bytes: "2/2/3" has two stages with
  // blends 2 and 3. T0 to T2 are the words of the resource's texture set that are present.
  const char* name;
  uint32_t count;
  // All four bytes are planted whatever the count is. The row with one stage and blends 1, 9, 9, 9
  // checks that bytes beyond the count have no say in the choice.
  std::array<uint8_t, 4> blend;
  // The mode bytes of stages 0 and 1. The value 4 is what the rows call mapped; where a rule heeds
  // it, the technique takes the kMapped upload.
  uint8_t mode0, mode1;
  // No set and a set with all words zero are different inputs. For blends 2/2 without T0 both give
  // programs 4 and 9, but the format is 0x25 without a set and 0x35 with one, and the mask goes
  // from 0 to 0x0C.
  bool set, t0, t1, t2;
  // Read as zero or not zero: the rows use 1 and 7 and both count as set.
  uint8_t option;
  bool normals, lit;
  const char* stage0_name;  // nullptr: stage 0 has no texture
  Words expected;
};

// Guest memory holds one resource, one part and one material that the tests plant over and over. A
// case sets the inputs, has the builder make a technique for the part, and reads the nine words
// back from the table entry whose address it returns.
class DrawTechniquesTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    StartCheckingHeaps(16, 16);
    Commit(kBase, 0x10000);
    InstallRegisteredFunctions();
    // Gives both tables a distinct value at each index, so no two rules can look alike by
    // accident. One test later changes two of these words to bring about such a likeness.
    for (uint32_t k = 0; k < 128; ++k) {
      PlantU32(kVertexPrograms + 4 * k, Vp(k));
      PlantU32(kPixelPrograms + 4 * k, Pp(k));
    }
    // The two markers that a stage 0 texture name is searched for. They may stand anywhere in the
    // name: "rock_lm" and "a_sh_b" both match.
    PlantString(0x82010E88, "_lm");
    PlantString(0x82012778, "_sh");
    // The listed names, also found inside a longer name, so "deep_water" matches through "water".
    const char* listed[] = {"glass", "water", "ice", "lava", "sky", "neon"};
    const uint32_t at[] = {0x820127D4, 0x820127C4, 0x820127B0, 0x820127A0, 0x82012794, 0x82012784};
    for (int i = 0; i < 6; ++i) PlantString(at[i], listed[i]);
    // Links the fixed objects once. The tests then change the contents of the material and
    // resource; the one that needs a part without a material clears this word itself.
    PlantU32(kPart, kMaterial);
    PlantU32(kResource + 16, kKinds);
    PlantU32(kResource + 20, kEntries);
  }
  void TearDown() override {
    StopCheckingHeaps();
    GuestTest::TearDown();
  }

  void PlantStages(uint32_t count, std::array<uint8_t, 4> blend, uint8_t mode0 = 0, uint8_t mode1 = 0) {
    PlantU32(kMaterial + 100, count);
    for (uint32_t s = 0; s < 4; ++s) {
      // Clears the stage's texture, so a texture planted for stage 0 has to come after this call.
      // It also keeps one case's texture name from reaching the next case.
      PlantU32(kMaterial + 104 + 72 * s, 0);
      PlantU8(kMaterial + 108 + 72 * s, blend[s]);
      PlantU8(kMaterial + 110 + 72 * s, 0);
    }
    // Written after the loop, which has just cleared the mode bytes of all four stages. Stages 2
    // and 3 keep 0.
    PlantU8(kMaterial + 110, mode0);
    PlantU8(kMaterial + 182, mode1);
  }
  void PlantStage0Texture(const char* name) {
    // The name is stored inside the texture object itself, from +74 on, and not through a pointer.
    PlantString(kTexture + 74, name);
    PlantU32(kMaterial + 104, kTexture);
  }
  // The stage texture set: none, or four words with T0..T2 as given.
  void PlantTextureSet(bool set, bool t0 = false, bool t1 = false, bool t2 = false) {
    PlantU32(kResource + 8, set ? kSet : 0);
    // The words are numbers that just have to be non-zero to count as present. They are written
    // even when the resource gets no set, and then the zero at +8 alone must keep the builder from
    // seeing them.
    PlantU32(kSet + 0, t0 ? 0x1000 : 0);
    PlantU32(kSet + 4, t1 ? 0x1001 : 0);
    PlantU32(kSet + 8, t2 ? 0x1002 : 0);
    PlantU32(kSet + 12, 0);
  }
  Words ReadTechnique(uint32_t address) const {
    Words w{};
    for (uint32_t i = 0; i < 9; ++i) w[i] = ReadU32(address + 4 * i);
    return w;
  }
  uint32_t BuildFresh(uint32_t lit) {
    // Without this the builder could return the entry the part already holds and the new inputs
    // would go untested.
    PlantU32(kPart + 72, 0);
    return mesh::BuildDrawTechnique(kResource, kPart, lit);
  }
  void CheckRule(const RuleCase& c) {
    SCOPED_TRACE(c.name);
    // The stages come first because planting them clears stage 0's texture word. Each input in the
    // case is written anew or cleared, so the order of the rows does not matter to the outcome.
    PlantStages(c.count, c.blend, c.mode0, c.mode1);
    if (c.stage0_name != nullptr) PlantStage0Texture(c.stage0_name);
    PlantTextureSet(c.set, c.t0, c.t1, c.t2);
    PlantU8(kResource + 12, c.option);
    // Bit 0x40 of the resource's word at +88 stands for normals. Without them the lit 1/2 row uses
    // vertex program 1 and kWvp; with them it uses program 17 and kLit.
    PlantU32(kResource + 88, c.normals ? 0x40 : 0);
    EXPECT_EQ(Built(c.lit ? 1 : 0), c.expected);
  }
  // The technique the rules choose, as the builder interns it.
  Words Built(uint32_t lit) {
    // A zero would mean that the table had no room, so it is ruled out before the words are read.
    // The part must also have kept the same address at +72, which is what later calls return.
    const uint32_t t = BuildFresh(lit);
    EXPECT_NE(t, 0u);
    EXPECT_EQ(ReadU32(kPart + 72), t);
    return ReadTechnique(t);
  }
};

// For one stage with blend 1, no T0 and no light, the stage 0 name decides. "deep_water" is listed
// and takes pixel program 46; "rock" takes 34; "water_lm" is listed as well, but its marker wins
// and gives 34 with vertex program 1 instead of 20. With mode 4 the vertex program is 3, yet "sky"
// still gets 46. Under light the names are not heeded.
TEST_F(DrawTechniquesTest, TheRulesPickTheTechniqueOfTheOneMatchingRow) {
  // Blends 2/3 show how the inputs rank. With T0 and a clear option byte the result is programs 5
  // and 24, even though stage 0 is mapped. Setting the option gives 4 and 16, or 19 and 16 with
  // stage 1 mapped. If both stages are mapped and there is no set, stage 0 goes first and gives 18
  // and 16.
  const RuleCase cases[] = {
      {"1/0 unlit", 1, {0, 0, 0, 0}, 0, 0, false, false, false, false, 0, false, false, nullptr,
       Technique(1, 44, 1, 8, 0, 0x41, 0, 0, kWvp)},
      {"count 0 reads as 1", 0, {0, 0, 0, 0}, 0, 0, false, false, false, false, 0, false, false, nullptr,
       Technique(1, 44, 1, 8, 0, 0x41, 0, 0, kWvp)},
      {"1/0 lit", 1, {0, 0, 0, 0}, 0, 0, false, false, false, false, 0, false, true, nullptr,
       Technique(1, 4, 1, 8, 0, 0x41, 0, 0, kWvp)},
      {"1/0 with T0: default", 1, {0, 0, 0, 0}, 0, 0, true, true, false, false, 0, false, false, nullptr,
       kDefault},
      {"1/1 T0", 1, {1, 0, 0, 0}, 0, 0, true, true, false, false, 0, false, true, nullptr,
       Technique(1, 1, 5, 6, 1, 0x51, 0, 0x03, kWvp)},
      {"1/1 mapped T0", 1, {1, 0, 0, 0}, 4, 0, true, true, false, false, 0, false, false, nullptr,
       Technique(3, 1, 5, 6, 1, 0x17, 0, 0x03, kMapped)},
      {"1/1 marked name", 1, {1, 0, 0, 0}, 0, 0, false, false, false, false, 0, false, false, "rock_lm",
       Technique(1, 34, 5, 6, 1, 0x41, 0, 0, kWvp)},
      {"1/1 second marker", 1, {1, 0, 0, 0}, 0, 0, false, false, false, false, 0, false, false, "a_sh_b",
       Technique(1, 34, 5, 6, 1, 0x41, 0, 0, kWvp)},
      {"1/1 plain name", 1, {1, 0, 0, 0}, 0, 0, false, false, false, false, 0, false, false, "rock",
       Technique(20, 34, 5, 6, 1, 0x47, 0, 0, kUnlit)},
      {"1/1 no stage texture is plain", 1, {1, 0, 0, 0}, 0, 0, false, false, false, false, 0, false,
       false, nullptr, Technique(20, 34, 5, 6, 1, 0x47, 0, 0, kUnlit)},
      {"1/1 listed name", 1, {1, 0, 0, 0}, 0, 0, false, false, false, false, 0, false, false, "deep_water",
       Technique(20, 46, 5, 6, 1, 0x47, 0, 0, kUnlit)},
      {"1/1 listed but marked", 1, {1, 0, 0, 0}, 0, 0, false, false, false, false, 0, false, false,
       "water_lm", Technique(1, 34, 5, 6, 1, 0x41, 0, 0, kWvp)},
      {"1/1 mapped marked", 1, {1, 0, 0, 0}, 4, 0, false, false, false, false, 0, false, false, "x_lm",
       Technique(3, 34, 5, 6, 1, 0x07, 0, 0, kMapped)},
      {"1/1 mapped plain", 1, {1, 0, 0, 0}, 4, 0, false, false, false, false, 0, false, false, "rock",
       Technique(3, 34, 5, 6, 1, 0x07, 0, 0, kMapped)},
      {"1/1 mapped listed", 1, {1, 0, 0, 0}, 4, 0, false, false, false, false, 0, false, false, "sky",
       Technique(3, 46, 5, 6, 1, 0x07, 0, 0, kMapped)},
      {"1/1 lit ignores names", 1, {1, 0, 0, 0}, 0, 0, false, false, false, false, 0, false, true, "water",
       Technique(1, 34, 5, 6, 1, 0x41, 0, 0, kWvp)},
      {"1/1 mapped lit", 1, {1, 0, 0, 0}, 4, 0, true, false, false, false, 0, false, true, nullptr,
       Technique(3, 34, 5, 6, 1, 0x07, 0, 0, kMapped)},
      {"1/2 unlit", 1, {2, 0, 0, 0}, 0, 0, false, false, false, false, 0, false, false, nullptr,
       Technique(20, 44, 0, 1, 0, 0x07, 0, 0, kUnlit)},
      {"1/2 mapped unlit", 1, {2, 0, 0, 0}, 4, 0, false, false, false, false, 0, false, false, nullptr,
       Technique(3, 44, 0, 1, 0, 0x43, 0, 0, kMapped)},
      {"1/2 unlit T0", 1, {2, 0, 0, 0}, 4, 0, true, true, false, false, 0, false, false, nullptr,
       Technique(1, 18, 1, 6, 7, 0x51, 0, 0x03, kWvp)},
      {"1/2 lit without normals", 1, {2, 0, 0, 0}, 0, 0, false, false, false, false, 0, false, true, nullptr,
       Technique(1, 4, 0, 1, 0, 0x05, 0, 0, kWvp)},
      {"1/2 lit with normals", 1, {2, 0, 0, 0}, 0, 0, false, false, false, false, 0, true, true, nullptr,
       Technique(17, 4, 0, 1, 0, 0x07, 0, 0, kLit)},
      {"1/2 mapped lit", 1, {2, 0, 0, 0}, 4, 0, false, false, false, false, 0, true, true, nullptr,
       Technique(3, 4, 0, 1, 0, 0x07, 0, 0, kMapped)},
      {"1/2 lit T0", 1, {2, 0, 0, 0}, 0, 0, true, true, false, false, 0, true, true, nullptr,
       Technique(1, 18, 1, 6, 7, 0x15, 0, 0x03, kWvp)},
      {"1/3 unlit T0", 1, {3, 0, 0, 0}, 0, 0, true, true, false, false, 0, false, false, nullptr,
       Technique(20, 47, 1, 6, 7, 0x07, 0, 0x03, kUnlit)},
      {"1/3 lit", 1, {3, 0, 0, 0}, 0, 0, false, false, false, false, 0, false, true, nullptr,
       Technique(1, 29, 1, 6, 7, 0x05, 0, 0, kWvp)},
      {"1/5 unlit", 1, {5, 0, 0, 0}, 0, 0, false, false, false, false, 0, false, false, nullptr,
       Technique(1, 44, 1, 8, 4, 0x41, 0, 0, kWvp)},
      {"1/8 unlit T0", 1, {8, 0, 0, 0}, 0, 0, true, true, false, false, 0, false, false, nullptr,
       Technique(20, 44, 2, 1, 0, 0x07, 0, 0, kUnlit)},
      {"1/8 lit no normals", 1, {8, 0, 0, 0}, 0, 0, false, false, false, false, 0, false, true, nullptr,
       Technique(1, 26, 2, 1, 0, 0x05, 0, 0, kWvp)},
      {"1/8 lit normals", 1, {8, 0, 0, 0}, 0, 0, false, false, false, false, 0, true, true, nullptr,
       Technique(17, 4, 2, 1, 0, 0x07, 0, 0, kLit)},
      {"1/4: default", 1, {4, 0, 0, 0}, 0, 0, false, false, false, false, 0, false, false, nullptr, kDefault},
      {"2/1/1", 2, {1, 1, 0, 0}, 0, 0, false, false, false, false, 0, false, true, nullptr,
       Technique(5, 2, 5, 1, 1, 0x3D, 0x03000000, 0x0C, kTwo)},
      {"2/1/2 T0 T1", 2, {1, 2, 0, 0}, 0, 0, true, true, true, false, 0, false, false, nullptr,
       Technique(5, 3, 1, 1, 6, 0x3D, 0x0C000000, 0x03, kTwo)},
      {"2/1/2 T0 only: default", 2, {1, 2, 0, 0}, 0, 0, true, true, false, false, 0, false, false, nullptr,
       kDefault},
      {"2/2/0 set", 2, {2, 0, 0, 0}, 0, 0, true, false, false, false, 0, false, false, nullptr,
       Technique(4, 14, 1, 1, 0, 0x35, 0, 0x0C, kTwo)},
      {"2/2/1 mapped stage 1, T1", 2, {2, 1, 0, 0}, 0, 4, true, false, true, false, 0, false, false, nullptr,
       Technique(19, 5, 0, 1, 0, 0x17, 0, 0x0C, kMapped)},
      {"2/2/1 T0", 2, {2, 1, 0, 0}, 0, 0, true, true, false, false, 0, false, false, nullptr,
       Technique(5, 35, 1, 6, 7, 0x3D, 0x0C000000, 0x03, kTwo)},
      {"2/2/2 T0 T1", 2, {2, 2, 0, 0}, 0, 0, true, true, true, false, 0, false, false, nullptr,
       Technique(5, 20, 1, 7, 6, 0x3D, 0x0C0B0000, 0x0A, kTwo)},
      {"2/2/2 T0 only: default", 2, {2, 2, 0, 0}, 0, 0, true, true, false, false, 0, false, false, nullptr,
       kDefault},
      {"2/2/3 mapped stage 0, no set", 2, {2, 3, 0, 0}, 4, 4, false, false, false, false, 0, false, false,
       nullptr, Technique(18, 16, 0, 1, 0, 0x07, 0, 0, kMapped)},
      {"2/2/3 option clear, T0", 2, {2, 3, 0, 0}, 4, 0, true, true, false, false, 0, false, false, nullptr,
       Technique(5, 24, 1, 7, 6, 0x3D, 0x0C000000, 0x03, kTwo)},
      {"2/2/3 option set, T0", 2, {2, 3, 0, 0}, 0, 0, true, true, false, false, 1, false, false, nullptr,
       Technique(4, 16, 0, 1, 0, 0x35, 0, 0x0C, kTwo)},
      {"2/2/3 option set, T0, stage 1 mapped", 2, {2, 3, 0, 0}, 0, 4, true, true, false, false, 7, false,
       false, nullptr, Technique(19, 16, 0, 1, 0, 0x17, 0, 0x0C, kMapped)},
      {"2/2/9 no set", 2, {2, 9, 0, 0}, 0, 0, false, false, false, false, 0, false, false, nullptr,
       Technique(4, 8, 0, 1, 0, 0x25, 0, 0, kTwo)},
      {"2/3/1 mapped stage 1, T0", 2, {3, 1, 0, 0}, 0, 4, true, true, false, false, 0, false, false, nullptr,
       Technique(19, 35, 5, 6, 7, 0x07, 0x03000000, 0x0C, kMapped)},
      {"2/3/3", 2, {3, 3, 0, 0}, 0, 0, true, true, true, true, 0, false, true, nullptr,
       Technique(5, 36, 1, 7, 6, 0x3D, 0x0C000000, 0x03, kTwo)},
      {"2/3/5 T1: default", 2, {3, 5, 0, 0}, 0, 0, true, false, true, false, 0, false, false, nullptr,
       kDefault},
      {"2/8/1 unlit: program 0, yet not the default", 2, {8, 1, 0, 0}, 0, 0, false, false, false, false, 0,
       false, false, nullptr, Technique(0, 27, 2, 1, 0, 0x01, 0, 0, kNone)},
      {"2/8/1 lit T1", 2, {8, 1, 0, 0}, 0, 0, true, false, true, false, 0, false, true, nullptr,
       Technique(4, 27, 2, 1, 0, 0x35, 0, 0x0C, kTwo)},
      {"2/2/4: default", 2, {2, 4, 0, 0}, 0, 0, false, false, false, false, 0, false, false, nullptr, kDefault},
      {"3/1/1/1 all three", 3, {1, 1, 1, 0}, 0, 0, true, true, true, true, 0, false, true, nullptr,
       Technique(6, 22, 1, 1, 1, 0x3D, 0x0C300000, 0x03, kThree)},
      {"3/2/1/2 set, not T0", 3, {2, 1, 2, 0}, 0, 0, true, false, true, false, 0, false, false, nullptr,
       Technique(6, 7, 0, 1, 0, 0x2D, 0x302C2000, 0, kThree)},
      {"3/2/2/1 T0 T1", 3, {2, 2, 1, 0}, 0, 0, true, true, true, false, 0, false, false, nullptr,
       Technique(6, 21, 1, 7, 6, 0x3D, 0x300C0300, 0x0A, kThree)},
      {"3/2/3/1 T0, lit", 3, {2, 3, 1, 0}, 0, 0, true, true, false, false, 0, false, true, nullptr,
       Technique(6, 25, 1, 7, 6, 0x3D, 0x300C0300, 0x02, kThree)},
      {"3/2/3/3 not T0", 3, {2, 3, 3, 0}, 0, 0, false, false, false, false, 0, false, false, nullptr,
       Technique(6, 17, 0, 1, 0, 0x3D, 0x30000000, 0x0C, kThree)},
      {"4/2/2/2/2", 4, {2, 2, 2, 2}, 0, 0, true, false, false, false, 0, false, false, nullptr,
       Technique(7, 12, 0, 1, 0, 0x2D, 0xC0B0ACA8, 0, kFour)},
      {"4/2/2/2/2 T0: default", 4, {2, 2, 2, 2}, 0, 0, true, true, false, false, 0, false, false, nullptr,
       kDefault},
      {"5 stages: default", 5, {0, 0, 0, 0}, 0, 0, false, false, false, false, 0, false, false, nullptr,
       kDefault},
  };
  // The cases share one part and one technique table that is not emptied in between. Rows
  // expecting equal words therefore meet the same entry, and the distinct ones pile up, far fewer
  // than the 256 it can hold.
  for (const RuleCase& c : cases) CheckRule(c);
}

// Further rows of the selection table, each with the inputs that single it out, and inputs close
// to a row that match none (the default).
TEST_F(DrawTechniquesTest, MoreRowsOfTheTableAndTheirNearMisses) {
  // These rows often differ from a neighbour in one input. Blends 2/3/2 with T0 and T1 give
  // programs 4 and 32, but without T1 the default; blends 8/1 under light give 4 and 27 without T0
  // and the default with it. Three stages with blends 2/1/1 take the two-stage upload kTwo, so the
  // upload does not simply follow the count.
  const RuleCase cases[] = {
      {"1/1 T0, unlit", 1, {1, 9, 9, 9}, 0, 0, true, true, false, false, 0, false, false, nullptr,
       Technique(1, 1, 5, 6, 1, 0x51, 0, 0x03, kWvp)},
      {"1/3 unlit, no T0", 1, {3, 0, 0, 0}, 0, 0, true, false, true, true, 0, false, false, nullptr,
       Technique(20, 47, 1, 6, 7, 0x07, 0, 0x00, kUnlit)},
      {"1/3 lit, T0", 1, {3, 0, 0, 0}, 0, 0, true, true, false, false, 0, false, true, nullptr,
       Technique(1, 29, 1, 6, 7, 0x15, 0, 0x03, kWvp)},
      {"1/5 lit", 1, {5, 0, 0, 0}, 0, 0, false, false, false, false, 0, true, true, nullptr,
       Technique(1, 4, 1, 8, 4, 0x41, 0, 0x00, kWvp)},
      {"1/5 with T0: default", 1, {5, 0, 0, 0}, 0, 0, true, true, false, false, 0, false, false, nullptr, kDefault},
      {"1/2 unlit, stage 1 mapped only", 1, {2, 0, 0, 0}, 0, 4, false, false, false, false, 0, false,
       false, nullptr, Technique(20, 44, 0, 1, 0, 0x07, 0, 0x00, kUnlit)},
      {"2/1/3 neither", 2, {1, 3, 0, 0}, 0, 0, true, false, false, true, 0, false, false, nullptr,
       Technique(4, 0, 1, 1, 7, 0x25, 0, 0x00, kTwo)},
      {"2/1/3 T1: default", 2, {1, 3, 0, 0}, 0, 0, true, false, true, false, 0, false, false, nullptr, kDefault},
      {"2/2/0 no set", 2, {2, 0, 0, 0}, 0, 0, false, false, false, false, 0, false, false, nullptr,
       Technique(4, 13, 1, 1, 0, 0x25, 0, 0x00, kTwo)},
      {"2/2/1 neither", 2, {2, 1, 0, 0}, 0, 0, false, false, false, false, 0, false, false, nullptr,
       Technique(4, 5, 0, 1, 0, 0x25, 0, 0x00, kTwo)},
      {"2/2/1 stage 1 mapped, neither", 2, {2, 1, 0, 0}, 0, 4, true, false, false, false, 0, false, false, nullptr,
       Technique(19, 5, 0, 1, 0, 0x07, 0, 0x00, kMapped)},
      {"2/2/1 T1, not T0", 2, {2, 1, 0, 0}, 4, 0, true, false, true, false, 0, false, false, nullptr,
       Technique(4, 5, 0, 1, 0, 0x35, 0, 0x0C, kTwo)},
      {"2/2/1 stage 1 mapped, T0", 2, {2, 1, 0, 0}, 0, 4, true, true, true, false, 0, false, true, nullptr,
       Technique(19, 35, 1, 6, 7, 0x07, 0x0C000000, 0x03, kMapped)},
      {"2/2/2 no set", 2, {2, 2, 0, 0}, 0, 0, false, false, false, false, 0, false, false, nullptr,
       Technique(4, 9, 0, 1, 0, 0x25, 0, 0x00, kTwo)},
      {"2/2/2 set, not T0", 2, {2, 2, 0, 0}, 0, 0, true, false, true, false, 0, false, false, nullptr,
       Technique(4, 9, 0, 1, 0, 0x35, 0, 0x0C, kTwo)},
      {"2/2/3 no set", 2, {2, 3, 0, 0}, 0, 0, false, false, false, false, 1, false, false, nullptr,
       Technique(4, 16, 0, 1, 0, 0x25, 0, 0x00, kTwo)},
      {"2/2/3 stage 1 mapped, no set", 2, {2, 3, 0, 0}, 0, 4, false, false, false, false, 0, false, false, nullptr,
       Technique(19, 16, 0, 1, 0, 0x07, 0, 0x00, kMapped)},
      {"2/2/3 set, not T0", 2, {2, 3, 0, 0}, 0, 0, true, false, false, false, 0, false, false, nullptr,
       Technique(4, 16, 0, 1, 0, 0x35, 0, 0x0C, kTwo)},
      {"2/2/3 stage 1 mapped, set, not T0", 2, {2, 3, 0, 0}, 0, 4, true, false, true, false, 0, false,
       false, nullptr, Technique(19, 16, 0, 1, 0, 0x17, 0, 0x0C, kMapped)},
      {"2/2/3 stage 0 mapped, set, not T0", 2, {2, 3, 0, 0}, 4, 4, true, false, false, false, 0, false,
       false, nullptr, Technique(18, 16, 0, 1, 0, 0x17, 0, 0x0C, kMapped)},
      {"2/2/3 stage 0 mapped, option set, T0", 2, {2, 3, 0, 0}, 4, 0, true, true, false, false, 1, false,
       false, nullptr, Technique(18, 16, 0, 1, 0, 0x17, 0, 0x0C, kMapped)},
      {"2/2/5 no set", 2, {2, 5, 0, 0}, 0, 0, false, false, false, false, 0, false, false, nullptr,
       Technique(4, 15, 1, 1, 0, 0x25, 0, 0x00, kTwo)},
      {"2/2/5 set with T0", 2, {2, 5, 0, 0}, 0, 0, true, true, true, false, 0, false, false, nullptr,
       Technique(4, 15, 1, 1, 0, 0x35, 0, 0x0C, kTwo)},
      {"2/2/9 set", 2, {2, 9, 0, 0}, 0, 0, true, true, false, false, 0, false, false, nullptr,
       Technique(4, 8, 0, 1, 0, 0x35, 0, 0x0C, kTwo)},
      {"2/3/1 neither", 2, {3, 1, 0, 0}, 0, 0, true, false, false, false, 0, false, false, nullptr,
       Technique(4, 30, 1, 1, 7, 0x25, 0, 0x00, kTwo)},
      {"2/3/1 T1, not T0", 2, {3, 1, 0, 0}, 0, 0, true, false, true, false, 0, false, false, nullptr,
       Technique(4, 31, 1, 1, 7, 0x35, 0, 0x0C, kTwo)},
      {"2/3/1 T0", 2, {3, 1, 0, 0}, 0, 0, true, true, false, false, 0, false, false, nullptr,
       Technique(5, 35, 5, 6, 7, 0x3D, 0x03000000, 0x0C, kTwo)},
      {"2/3/2 T1", 2, {3, 2, 0, 0}, 0, 0, true, true, true, false, 0, false, false, nullptr,
       Technique(4, 32, 1, 7, 6, 0x35, 0, 0x0C, kTwo)},
      {"2/3/2 without T1: default", 2, {3, 2, 0, 0}, 0, 0, true, true, false, false, 0, false, false, nullptr,
       kDefault},
      {"2/3/5 neither", 2, {3, 5, 0, 0}, 0, 0, false, false, false, false, 0, false, false, nullptr,
       Technique(4, 33, 1, 1, 6, 0x25, 0, 0x00, kTwo)},
      {"2/3/9 no set", 2, {3, 9, 0, 0}, 0, 0, false, false, false, false, 0, false, false, nullptr,
       Technique(4, 8, 1, 1, 0, 0x25, 0, 0x00, kTwo)},
      {"2/3/9 set", 2, {3, 9, 0, 0}, 0, 0, true, false, false, false, 0, false, false, nullptr,
       Technique(4, 8, 1, 1, 0, 0x35, 0, 0x0C, kTwo)},
      {"2/8/1 unlit, T1, not T0", 2, {8, 1, 0, 0}, 0, 0, true, false, true, false, 0, false, false, nullptr,
       Technique(0, 27, 2, 1, 0, 0x11, 0, 0x0C, kNone)},
      {"2/8/1 lit, neither", 2, {8, 1, 0, 0}, 0, 0, false, false, false, false, 0, false, true, nullptr,
       Technique(4, 27, 2, 1, 0, 0x25, 0, 0x00, kTwo)},
      {"2/8/1 T0: default", 2, {8, 1, 0, 0}, 0, 0, true, true, false, false, 0, false, true, nullptr, kDefault},
      {"2/8/2 no set", 2, {8, 2, 0, 0}, 0, 0, false, false, false, false, 0, false, false, nullptr,
       Technique(4, 28, 2, 1, 0, 0x25, 0, 0x00, kTwo)},
      {"2/8/2 set, not T0", 2, {8, 2, 0, 0}, 0, 0, true, false, false, false, 0, false, false, nullptr,
       Technique(4, 28, 2, 1, 0, 0x35, 0, 0x0C, kTwo)},
      {"3/2/1/1", 3, {2, 1, 1, 0}, 0, 0, true, true, true, true, 0, false, true, nullptr,
       Technique(5, 2, 0, 1, 0, 0x3D, 0x30000000, 0x0C, kTwo)},
      {"3/2/2/1 not T0", 3, {2, 2, 1, 0}, 0, 0, false, false, false, false, 0, false, false, nullptr,
       Technique(6, 10, 0, 1, 0, 0x3D, 0x30000000, 0x0C, kThree)},
      {"3/2/2/2 set, not T0", 3, {2, 2, 2, 0}, 0, 0, true, false, false, false, 0, false, false, nullptr,
       Technique(6, 11, 0, 1, 0, 0x2D, 0x302C2800, 0x00, kThree)},
      {"3/1/1/1 without T2: default", 3, {1, 1, 1, 0}, 0, 0, true, true, true, false, 0, false, false, nullptr,
       kDefault},
      {"3/2/3/1 without T0: default", 3, {2, 3, 1, 0}, 0, 0, true, false, true, false, 0, false, false, nullptr,
       kDefault},
      {"4/2/2/2/2 no set: default", 4, {2, 2, 2, 2}, 0, 0, false, false, false, false, 0, false, false, nullptr,
       kDefault},
  };
  // The same check as for the first table. Where the default is expected, all nine words are
  // compared, so a row that matched by mistake would show even if it shared a program with the
  // default.
  for (const RuleCase& c : cases) CheckRule(c);
}

TEST_F(DrawTechniquesTest, EachDistinctTechniqueIsKeptOnceAndABuiltPartReturnsItsOwn) {
  PlantStages(1, {0, 0, 0, 0});
  PlantTextureSet(false);
  const uint32_t first = BuildFresh(0);
  // The table starts empty, so the first technique goes into entry 0 and its address is that of
  // the table.
  EXPECT_EQ(first, kTable);
  EXPECT_EQ(BuildFresh(0), first) << "the same value shares the entry";
  EXPECT_EQ(ReadU32(kCount), 1u);
  // One entry further on, 36 bytes. A single differing word is enough for a new entry: 4 in place
  // of 44 as the pixel program index.
  EXPECT_EQ(BuildFresh(1), kTable + 36) << "the lit one differs in the pixel program";
  EXPECT_EQ(ReadU32(kCount), 2u);

  // Built: the stored entry comes back whatever the material says now.
  PlantStages(2, {1, 1, 0, 0});
  // Points the part at entry 0 while its material now has two stages with blends 1 and 1. The
  // returned entry and the unchanged count of 2 show that the rules were not run again.
  PlantU32(kPart + 72, kTable);
  EXPECT_EQ(mesh::BuildDrawTechnique(kResource, kPart, 1), kTable);
  EXPECT_EQ(ReadU32(kCount), 2u);
  // An address just past the last entry is not inside the table: the part is built again.
  PlantU32(kPart + 72, kTable + 256 * 36);
  EXPECT_EQ(mesh::BuildDrawTechnique(kResource, kPart, 1), kTable + 72);
  EXPECT_EQ(ReadU32(kCount), 3u);
}

TEST_F(DrawTechniquesTest, AFullTableGivesZeroAndThePartTriesAgain) {
  PlantStages(1, {0, 0, 0, 0});
  PlantTextureSet(false);
  const uint32_t existing = BuildFresh(0);  // entry 0: the unlit one
  // Claims a full table although one entry was built. The lit technique is absent, so it would
  // need a new entry.
  PlantU32(kCount, 256);
  EXPECT_EQ(BuildFresh(1), 0u) << "a new value in a full table";
  // The part's word has to stay 0 after a refusal. Any other value could pass for a built
  // technique and stop the next call from trying.
  EXPECT_EQ(ReadU32(kPart + 72), 0u);
  EXPECT_EQ(ReadU32(kCount), 256u);
  // The search for an equal entry comes before the test for room, so techniques already in the
  // table stay available to new parts.
  EXPECT_EQ(BuildFresh(0), existing) << "a present value is still found";
  // Leaves room for exactly one entry, index 255 at kTable + 9180. Filling it brings the count to
  // 256 and no further.
  PlantU32(kCount, 255);
  EXPECT_EQ(BuildFresh(1), kTable + 255 * 36) << "the next call, with room, stores it";
  EXPECT_EQ(ReadU32(kCount), 256u);
  // A corrupted count is read as a full table: no entry past the table is read or written.
  PlantU32(kCount, 0xFFFFFFF0);
  // Two stages with blends 1 and 1 were not built in this test, so no entry can match and the
  // builder has to face the count. It gives 0 and leaves the odd count as it was.
  PlantStages(2, {1, 1, 0, 0});
  EXPECT_EQ(BuildFresh(0), 0u);
  EXPECT_EQ(ReadU32(kCount), 0xFFFFFFF0u);
}

TEST_F(DrawTechniquesTest, APartWithoutAMaterialGetsTheDefaultAndRecordsNothing) {
  PlantU32(kPart, 0);
  PlantTextureSet(true, true);
  // Light, a texture set and T0 are all present, but without a material there are no stages to
  // match. The default comes back directly, and with no blend bytes to form a key the combination
  // count stays 0.
  EXPECT_EQ(Built(1), kDefault);
  EXPECT_EQ(ReadU32(kCombinations), 0u);
}

TEST_F(DrawTechniquesTest, AttachmentsTakeTheObjectsProgramOrTheMarkedPair) {
  PlantStages(1, {2, 0, 0, 0});
  // With T0 and no light the rules alone give programs 1 and 18 with format 0x51, the result the
  // last check of this test returns to.
  PlantTextureSet(true, true);
  PlantU32(kAttachmentProgram, 0x77770000);
  // The resource has a kind-13 entry; with its switch (the attachment program) set it counts.
  PlantU16(kKinds, 13);
  PlantU32(kEntries, kBase + 0x1E0);
  PlantU16(kResource + 38, 1);
  // The drawn object is on top of the draw-context stack while both overridden techniques are
  // built, and is popped again before the rules are checked alone.
  tavo::resource::mesh::kPushDrawContext(kStack);
  // The override replaces three of the nine words: the vertex program, the format, now 0x81, and
  // the upload. Pixel program 18, the words 1, 6, 7 and the mask 0x03 are still those the rules
  // chose.
  EXPECT_EQ(Built(0), (Words{0x77770000, Pp(18), 1, 6, 7, 0x81, 0, 0x03, kObjectMaterial}))
      << "the rules' words, the object's program and format";
  PlantString(kTexts, "glow");
  PlantU32(kStage0Marker, kTexts);
  // The name contains "glow", the text the marker word points to. This takes precedence over the
  // object's program: the pair becomes 21 and 56, the format 0 and the upload kNone, while the
  // words 1, 6, 7 and the mask remain.
  PlantStage0Texture("lava_glow");
  EXPECT_EQ(Built(0), (Words{Vp(21), Pp(56), 1, 6, 7, 0, 0, 0x03, kNone}));
  tavo::resource::mesh::kPopDrawContext();
  // The kind-13 entry, the marker text and the name "lava_glow" are all still in place. Clearing
  // this one word is enough to bring back the rules' result.
  PlantU32(kAttachmentProgram, 0);  // the switch off: the rules alone
  EXPECT_EQ(Built(0), Technique(1, 18, 1, 6, 7, 0x51, 0, 0x03, kWvp));
}

TEST_F(DrawTechniquesTest, DefaultTechniquesRecordTheirStageCombination) {
  // Five stages match no row, so the default is chosen and the blends of the first four stages
  // become the key to record.
  PlantStages(5, {7, 1, 2, 3});
  PlantTextureSet(true, false, false, true);
  BuildFresh(0);
  ASSERT_EQ(ReadU32(kCombinations), 1u);
  const uint32_t entries = ReadU32(kCombinations + 4);
  // An entry is 20 bytes: four words with the blends of stages 0 to 3, then four bytes telling
  // which texture words are present. Here just T2 is, so the third byte is 1 and the big-endian
  // word reads 0x00000100.
  EXPECT_EQ(ReadU32(entries + 0), 7u);
  EXPECT_EQ(ReadU32(entries + 12), 3u);
  EXPECT_EQ(ReadU32(entries + 16), 0x00000100u) << "presence bytes 0, 0, 1, 0";
  BuildFresh(0);
  EXPECT_EQ(ReadU32(kCombinations), 1u) << "the same combination once";
  // The blends still lead to the default, but 255 in stage 0 means that the stage is not applied,
  // and such a material is left out of the set.
  PlantStages(5, {255, 1, 2, 3});
  BuildFresh(0);
  EXPECT_EQ(ReadU32(kCombinations), 1u) << "stage 0 not applied";
  // One stage with blend 0 and no T0 has a row of its own, programs 1 and 44. The key 0, 0, 0, 0
  // is new, so the unchanged count shows that the choice of technique held back the recording.
  PlantStages(1, {0, 0, 0, 0});
  BuildFresh(0);
  EXPECT_EQ(ReadU32(kCombinations), 1u) << "a technique of its own";
  // Rules whose programs happen to be the default pair still record.
  PlantU32(kVertexPrograms + 4, Vp(0));
  PlantU32(kPixelPrograms + 4 * 44, Pp(55));
  BuildFresh(0);
  EXPECT_EQ(ReadU32(kCombinations), 2u);
}

TEST_F(DrawTechniquesTest, StageCombinationsAreKeptOncePerKeyUpToFifty) {
  // The stage count has no part here: the tests below hand over the address of the stages, and the
  // blend bytes of all four go into the key.
  PlantStages(1, {1, 2, 3, 4});
  mesh::RecordStageCombination(kMaterial + 104, 0);
  mesh::RecordStageCombination(kMaterial + 104, 0);
  EXPECT_EQ(ReadU32(kCombinations), 1u);
  // An absent set counts as four absent textures, so this call finds the first entry again.
  PlantTextureSet(true);  // all four words zero: matches the entry without a set
  mesh::RecordStageCombination(kMaterial + 104, kSet);
  EXPECT_EQ(ReadU32(kCombinations), 1u);
  PlantU32(kSet + 8, 1);
  mesh::RecordStageCombination(kMaterial + 104, kSet);
  EXPECT_EQ(ReadU32(kCombinations), 2u) << "texture word 2 differs";
  PlantStages(1, {1, 2, 3, 5});
  mesh::RecordStageCombination(kMaterial + 104, kSet);
  EXPECT_EQ(ReadU32(kCombinations), 3u) << "stage 3's blend mode differs";
  PlantU32(kSet + 12, 1);
  mesh::RecordStageCombination(kMaterial + 104, kSet);
  EXPECT_EQ(ReadU32(kCombinations), 4u) << "texture word 3 differs";
  // The fourth entry starts at 3 * 20 = 60. Its last blend word is the 5 planted above, and both
  // texture words set since then appear in its presence bytes.
  const uint32_t entries = ReadU32(kCombinations + 4);
  EXPECT_EQ(ReadU32(entries + 3 * 20 + 12), 5u);
  EXPECT_EQ(ReadU32(entries + 3 * 20 + 16), 0x00000101u) << "presence bytes 0, 0, 1, 1";
  // Starts from 4 entries and adds one for each new b, so it takes 46 rounds, with b from 10 to
  // 55. These values differ from the stage 0 blend of 1 used above, so none of them meets an
  // existing key.
  for (uint8_t b = 10; ReadU32(kCombinations) < 50; ++b) {
    PlantStages(1, {b, 0, 0, 0});
    mesh::RecordStageCombination(kMaterial + 104, 0);
  }
  // 200 was not used by the loop, so this key is new as well. The count stays at 50 because the
  // set is full and the combination is dropped.
  PlantStages(1, {200, 0, 0, 0});
  mesh::RecordStageCombination(kMaterial + 104, 0);
  EXPECT_EQ(ReadU32(kCombinations), 50u);
}

}  // namespace
