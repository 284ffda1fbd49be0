// The renderer's shader tables filled at start-up from the caches: every pixel and vertex slot of
// the creation list, the declarations of the vertex shaders that were created, the slots the list
// clears and those it never writes, missing names and names the device makes nothing of.
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/graphics/declarations.h>
#include <vdkruntime/graphics/shaders.h>

#include "render_parameters_fixture.h"

namespace tavo::render::parameters::test {
namespace {

namespace g = vdk::graphics;

// Pixel shader name number and table slot, in the creation list's order.
constexpr std::pair<int, int> kPixelSlots[] = {
    {1, 4},   {2, 29},  {3, 26},  {4, 18},  {5, 34},  {6, 1},   {7, 3},   {8, 9},   {9, 28},
    {10, 16}, {11, 5},  {12, 8},  {13, 15}, {14, 13}, {15, 14}, {16, 20}, {17, 19}, {18, 24},
    {19, 36}, {20, 32}, {21, 30}, {22, 31}, {23, 0},  {24, 33}, {25, 35}, {26, 2},  {27, 27},
    {28, 7},  {29, 11}, {30, 17}, {31, 25}, {32, 21}, {33, 22}, {34, 10}, {35, 12}, {36, 23},
    {37, 49}, {38, 50}, {39, 39}, {40, 40}, {41, 52}, {42, 54}, {43, 48}, {44, 51}, {45, 37},
    {46, 38}, {47, 53}, {48, 44}, {49, 45}, {50, 46}, {51, 47}, {52, 43}, {53, 41}, {54, 42},
    {55, 56}, {56, 57}, {57, 58}, {55, 61}, {58, 59}, {59, 60}, {60, 62}, {61, 63}, {62, 64},
    {63, 66}, {64, 67}, {65, 68}, {66, 69}, {67, 70}, {68, 71}, {69, 72}};

// Vertex rows: name, shader slot address, declaration slot (-1: none).
struct VertexRow {
  std::string name;
  uint32_t slot;
  int declaration;
};
uint32_t Vs(int i) { return kBlocks + 4 * static_cast<uint32_t>(i); }
uint32_t Ext(int i) { return kExternalSlots + 4 * static_cast<uint32_t>(i - 1); }
const std::vector<VertexRow> kVertexRows = {
    {"vs01", Vs(56), -1}, {"vs02", Vs(7), 7},    {"vs03", Vs(6), 6},    {"ps58", Ext(1), 10},
    {"vs04", Ext(2), 11}, {"vs05", Ext(3), 12},  {"vs06", Ext(4), 13},  {"vs07", Ext(5), 14},
    {"vs08", Vs(5), 5},   {"vs09", Vs(1), -1},   {"vs10", Vs(2), 1},    {"vs11", Vs(3), 3},
    {"vs12", Vs(4), 4},   {"vs13", Vs(8), 8},    {"vs14", Vs(16), 16},  {"vs15", Vs(17), 17},
    {"vs16", Vs(18), 18}, {"vs17", Vs(19), 19},  {"vs18", Vs(20), 20},  {"vs19", Vs(23), 23},
    {"vs20", Vs(22), -1}, {"vs21", Vs(25), -1},  {"vs22", Vs(26), -1},  {"vs23", Vs(24), 24}};

std::string PixelName(int n) {
  char text[8];
  std::snprintf(text, sizeof(text), "ps%02d", n);
  return text;
}

class RendererShadersTest : public ShaderCacheTest {
 protected:
  // Every pixel name and every vertex row's name cached, each with its name as microcode, but
  // for the vertex names left out.
  void CacheAll(const std::set<std::string>& left_out = {}) {
    std::vector<Record> pixel, vertex;
    for (int n = 1; n <= 69; ++n) pixel.push_back({PixelName(n), 0, PixelName(n)});
    for (const VertexRow& row : kVertexRows) {
      if (left_out.count(row.name) == 0) vertex.push_back({row.name, 0, row.name});
    }
    WriteVertex(CacheFile(vertex));
    WritePixel(CacheFile(pixel));
    Load();
  }
  // Every slot of the three tables and the external slots holds a mark.
  void MarkEverySlot() {
    for (uint32_t a = kBlocks; a < kBlocks + 1536; a += 4) PlantU32(a, kOldSlot);
    for (int i = 1; i <= 5; ++i) PlantU32(Ext(i), kOldSlot);
  }
  // The microcode of a slot's shader; a slot left unwritten or null names no object.
  std::string Code(uint32_t shader) const {
    if (shader == 0 || shader == kOldSlot) return "<no shader>";
    const g::Microcode code = g::ShaderMicrocode(shader);
    return ReadString(code.address, code.size);
  }
};

TEST_F(RendererShadersTest, EveryListedSlotGetsItsShaderAndDeclaration) {
  CacheAll();
  MarkEverySlot();
  CreateRendererShaders(0, 0);
  std::set<uint32_t> objects;
  for (const auto& [name, slot] : kPixelSlots) {
    SCOPED_TRACE(slot);
    const uint32_t shader = ReadU32(kPixelTable + 4 * static_cast<uint32_t>(slot));
    EXPECT_EQ(Code(shader), PixelName(name));
    objects.insert(shader);
  }
  EXPECT_EQ(objects.size(), 70u);  // slots 56 and 61: two objects of one entry
  for (const int untouched : {6, 65, 73, 127})
    EXPECT_EQ(ReadU32(kPixelTable + 4 * static_cast<uint32_t>(untouched)), kOldSlot);
  EXPECT_EQ(ReadU32(kPixelTable + 4 * 55), 0u);
  EXPECT_EQ(ReadU32(kBlocks), 0u);  // vertex slot 0
  for (const VertexRow& row : kVertexRows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Code(ReadU32(row.slot)), row.name);
    if (row.declaration < 0) continue;
    EXPECT_FALSE(
        g::DeclarationElements(ReadU32(kDeclarationTable + 4 * static_cast<uint32_t>(row.declaration)))
            .empty());
  }
  for (const int untouched : {0, 2, 9, 15, 21, 22, 25})
    EXPECT_EQ(ReadU32(kDeclarationTable + 4 * static_cast<uint32_t>(untouched)), kOldSlot);
}

TEST_F(RendererShadersTest, TheDeclarationsHaveTheirLayoutsElements) {
  CacheAll();
  CreateRendererShaders(0, 0);
  constexpr uint32_t F2 = 0x2C23A5, F3 = 0x2A23B9, F4 = 0x1A23A6, C = 0x182886, S4 = 0x1A235A;
  using E = g::DeclarationElement;  // stream, offset, type, bytes, usage, index
  const std::vector<E> layout3 = {{0, 0, F3, 12, 0, 0},  {0, 12, F3, 12, 3, 0}, {0, 24, F2, 8, 5, 0},
                                  {0, 32, F4, 16, 5, 1}, {0, 48, S4, 8, 2, 0},  {0, 56, F4, 16, 5, 2}};
  std::vector<E> layout4 = layout3;
  for (uint32_t s = 1; s <= 5; ++s) layout4.push_back({s, 0, F3, 12, 5, s + 2});
  struct Case {
    int declaration;
    std::vector<E> elements;
  };
  const Case cases[] = {
      {7,
       {{0, 0, F3, 12, 0, 0},
        {0, 12, C, 4, 10, 0},
        {0, 16, C, 4, 10, 1},
        {0, 20, F2, 8, 5, 0},
        {0, 28, F2, 8, 5, 1},
        {0, 36, F2, 8, 5, 2},
        {0, 44, F2, 8, 5, 3}}},
      {6,
       {{0, 0, F3, 12, 0, 0},
        {0, 12, C, 4, 10, 0},
        {0, 16, C, 4, 10, 1},
        {0, 20, F2, 8, 5, 0},
        {0, 28, F2, 8, 5, 1},
        {0, 36, F2, 8, 5, 2}}},
      {10, layout3},
      {12, layout3},
      {14, layout4},
      {5, {{0, 0, F3, 12, 0, 0}, {0, 12, C, 4, 10, 0}, {0, 16, C, 4, 10, 1}, {0, 20, F2, 8, 5, 0}, {0, 28, F2, 8, 5, 1}}},
      {1, {{0, 0, F3, 12, 0, 0}, {0, 12, C, 4, 10, 0}, {0, 16, F2, 8, 5, 0}}},
      {17, {{0, 0, F3, 12, 0, 0}, {0, 12, F3, 12, 3, 0}, {0, 24, C, 4, 10, 0}, {0, 28, F2, 8, 5, 0}}},
      {8, {{0, 0, F4, 16, 0, 0}, {0, 16, C, 4, 10, 0}, {0, 20, F2, 8, 5, 0}, {0, 28, F2, 8, 5, 1}}},
      {16, {{0, 0, F4, 16, 0, 0}, {0, 16, F2, 8, 5, 0}}},
      {18, {{0, 0, F3, 12, 0, 0}, {0, 12, F3, 12, 3, 0}, {0, 24, C, 4, 10, 0}, {0, 28, F2, 8, 5, 1}}},
      {23,
       {{0, 0, F4, 16, 0, 0},
        {0, 16, C, 4, 10, 0},
        {0, 20, F2, 8, 5, 0},
        {0, 28, F2, 8, 5, 1},
        {0, 36, F2, 8, 5, 2},
        {0, 44, F2, 8, 5, 3}}},
      {24, {{0, 0, F3, 12, 0, 0}, {0, 16, C, 4, 10, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.declaration);
    EXPECT_EQ(g::DeclarationElements(ReadU32(kDeclarationTable + 4 * static_cast<uint32_t>(c.declaration))),
              c.elements);
  }
  // Rows of one layout each create their own object.
  EXPECT_NE(ReadU32(kDeclarationTable + 4 * 10), ReadU32(kDeclarationTable + 4 * 11));
}

TEST_F(RendererShadersTest, WithEmptyCachesNoSlotIsWrittenButTheTwoCleared) {
  Load();
  MarkEverySlot();
  CreateRendererShaders(0, 0);
  for (uint32_t a = kBlocks; a < kBlocks + 1536; a += 4) {
    const bool cleared = a == kBlocks || a == kPixelTable + 4 * 55;
    EXPECT_EQ(ReadU32(a), cleared ? 0u : kOldSlot) << std::hex << a;
  }
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(ReadU32(Ext(i)), kOldSlot);
}

TEST_F(RendererShadersTest, AVertexShaderNotCachedLeavesItsSlotAndDeclaration) {
  CacheAll({"vs10"});
  MarkEverySlot();
  CreateRendererShaders(0, 0);
  EXPECT_EQ(Code(ReadU32(Vs(1))), "vs09");
  EXPECT_EQ(ReadU32(Vs(2)), kOldSlot);
  EXPECT_EQ(ReadU32(kDeclarationTable + 4), kOldSlot);
  EXPECT_FALSE(g::DeclarationElements(ReadU32(kDeclarationTable + 4 * 3)).empty());
}

TEST_F(RendererShadersTest, NamesTheDeviceMakesNothingOfLeaveNullAndNoDeclaration) {
  // Cached with empty microcode, which the device refuses: vs02 (declaration 7), vs09 (none),
  // ps58 (an external slot and declaration 10) and ps23 (pixel slot 0); ps01 missing.
  std::vector<Record> pixel, vertex;
  for (int n = 2; n <= 69; ++n) pixel.push_back({PixelName(n), 0, n == 23 || n == 58 ? "" : PixelName(n)});
  for (const VertexRow& row : kVertexRows) {
    const bool unmade = row.name == "vs02" || row.name == "vs09" || row.name == "ps58";
    vertex.push_back({row.name, 0, unmade ? "" : row.name});
  }
  WriteVertex(CacheFile(vertex));
  WritePixel(CacheFile(pixel));
  Load();
  MarkEverySlot();
  CreateRendererShaders(0, 0);
  EXPECT_EQ(ReadU32(kPixelTable + 4 * 4), kOldSlot);  // ps01 not cached: the slot as it was
  EXPECT_EQ(ReadU32(kPixelTable + 4 * 0), 0u);        // ps23 not made: null
  EXPECT_EQ(Code(ReadU32(kPixelTable + 4 * 29)), "ps02");
  EXPECT_EQ(ReadU32(Vs(7)), 0u);
  EXPECT_EQ(ReadU32(kDeclarationTable + 4 * 7), kOldSlot);
  EXPECT_EQ(ReadU32(Vs(1)), 0u);
  EXPECT_EQ(ReadU32(Ext(1)), 0u);
  EXPECT_EQ(ReadU32(kDeclarationTable + 4 * 10), kOldSlot);
  // The rows after them are made as usual.
  EXPECT_EQ(Code(ReadU32(Vs(6))), "vs03");
  EXPECT_FALSE(g::DeclarationElements(ReadU32(kDeclarationTable + 4 * 6)).empty());
  EXPECT_EQ(Code(ReadU32(Ext(2))), "vs04");
  EXPECT_FALSE(g::DeclarationElements(ReadU32(kDeclarationTable + 4 * 11)).empty());
}

}  // namespace
}  // namespace tavo::render::parameters::test
