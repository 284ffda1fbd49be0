// The renderer's shaders and vertex declarations, created once at start-up by name from the shader
// caches into the render parameter blocks and the external vertex-shader slots.
#include <cstdio>
#include <initializer_list>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/strings.h>
#include <vdkruntime/graphics/declarations.h>

#include "render/parameters/parameters_api.h"

namespace tavo::render::parameters {

namespace {

// The name the shader caches key a shader by: "ps" or "vs" and a two-digit number.
constexpr uint32_t kNameBytes = 8;

// Pixel shaders in creation order: the name's number, then the pixel table slot. Name 55 fills
// two slots with two objects; slots 6 and 65 are not filled.
struct PixelCreation {
  uint8_t name;
  // Index into the 128-slot pixel table. The highest used is 72, and a slot named in two rows
  // would keep only the later shader.
  uint8_t slot;
};
// Row order is creation order, not slot order. Name 55 is created twice, into slots 56 and 61, so
// changing one of those slots leaves the other's object alone. Slot 55 has no row either;
// CreateRendererShaders sets it to 0.
constexpr PixelCreation kPixelCreations[] = {
    {1, 4},   {2, 29},  {3, 26},  {4, 18},  {5, 34},  {6, 1},   {7, 3},   {8, 9},   {9, 28},
    {10, 16}, {11, 5},  {12, 8},  {13, 15}, {14, 13}, {15, 14}, {16, 20}, {17, 19}, {18, 24},
    {19, 36}, {20, 32}, {21, 30}, {22, 31}, {23, 0},  {24, 33}, {25, 35}, {26, 2},  {27, 27},
    {28, 7},  {29, 11}, {30, 17}, {31, 25}, {32, 21}, {33, 22}, {34, 10}, {35, 12}, {36, 23},
    {37, 49}, {38, 50}, {39, 39}, {40, 40}, {41, 52}, {42, 54}, {43, 48}, {44, 51}, {45, 37},
    {46, 38}, {47, 53}, {48, 44}, {49, 45}, {50, 46}, {51, 47}, {52, 43}, {53, 41}, {54, 42},
    {55, 56}, {56, 57}, {57, 58}, {55, 61}, {58, 59}, {59, 60}, {60, 62}, {61, 63}, {62, 64},
    {63, 66}, {64, 67}, {65, 68}, {66, 69}, {67, 70}, {68, 71}, {69, 72},
};
// Names 1 to 69 once each, plus the second row of name 55.
static_assert(std::size(kPixelCreations) == 70);

// Element type and usage codes of the declarations.
constexpr uint32_t kTwoFloats = 0x2C23A5;
constexpr uint32_t kThreeFloats = 0x2A23B9;
constexpr uint32_t kFourFloats = 0x1A23A6;
// Takes 4 bytes of a vertex: layout 1 puts its two colours at offsets 12 and 16 and the next
// element at 20.
constexpr uint32_t kColour = 0x182886;
// Takes 8 bytes: in layout 3 it starts at 48 and the next element at 56.
constexpr uint32_t kFourShorts = 0x1A235A;
constexpr uint8_t kPosition = 0;
constexpr uint8_t kBlendIndices = 2;
constexpr uint8_t kNormal = 3;
constexpr uint8_t kTexCoord = 5;
// Says what the element is for, where kColour says how it is stored; the colour rows need both.
constexpr uint8_t kColourUsage = 10;

// Compact form of a vdk::graphics::VertexElement. The method and pad fields have no place here
// because WriteLayout sets them to 0.
struct Element {
  uint8_t stream;
  // Byte offset within the element's own stream, so layout 4 starts again at 0 for streams 1 to 5.
  uint8_t offset;
  uint32_t type;
  uint8_t usage;
  uint8_t index;
};
// An upper bound that also sizes the guest list in CreateRendererShaders. The longest layout has
// 11 elements.
constexpr uint32_t kMaxLayoutElements = 12;
struct Layout {
  // Elements from this index on are zero-filled and not read.
  uint8_t count;
  Element elements[kMaxLayoutElements];
};

// The twelve layouts (layout n at index n - 1).
constexpr Layout kLayouts[] = {
    {7,
     {{0, 0, kThreeFloats, kPosition, 0},
      {0, 12, kColour, kColourUsage, 0},
      {0, 16, kColour, kColourUsage, 1},
      {0, 20, kTwoFloats, kTexCoord, 0},
      {0, 28, kTwoFloats, kTexCoord, 1},
      {0, 36, kTwoFloats, kTexCoord, 2},
      {0, 44, kTwoFloats, kTexCoord, 3}}},
    {6,
     {{0, 0, kThreeFloats, kPosition, 0},
      {0, 12, kColour, kColourUsage, 0},
      {0, 16, kColour, kColourUsage, 1},
      {0, 20, kTwoFloats, kTexCoord, 0},
      {0, 28, kTwoFloats, kTexCoord, 1},
      {0, 36, kTwoFloats, kTexCoord, 2}}},
    {6,
     {{0, 0, kThreeFloats, kPosition, 0},
      {0, 12, kThreeFloats, kNormal, 0},
      {0, 24, kTwoFloats, kTexCoord, 0},
      {0, 32, kFourFloats, kTexCoord, 1},
      {0, 48, kFourShorts, kBlendIndices, 0},
      {0, 56, kFourFloats, kTexCoord, 2}}},
    {11,
     {{0, 0, kThreeFloats, kPosition, 0},
      {0, 12, kThreeFloats, kNormal, 0},
      {0, 24, kTwoFloats, kTexCoord, 0},
      {0, 32, kFourFloats, kTexCoord, 1},
      {0, 48, kFourShorts, kBlendIndices, 0},
      {0, 56, kFourFloats, kTexCoord, 2},
      {1, 0, kThreeFloats, kTexCoord, 3},
      {2, 0, kThreeFloats, kTexCoord, 4},
      {3, 0, kThreeFloats, kTexCoord, 5},
      {4, 0, kThreeFloats, kTexCoord, 6},
      {5, 0, kThreeFloats, kTexCoord, 7}}},
    {5,
     {{0, 0, kThreeFloats, kPosition, 0},
      {0, 12, kColour, kColourUsage, 0},
      {0, 16, kColour, kColourUsage, 1},
      {0, 20, kTwoFloats, kTexCoord, 0},
      {0, 28, kTwoFloats, kTexCoord, 1}}},
    {3,
     {{0, 0, kThreeFloats, kPosition, 0},
      {0, 12, kColour, kColourUsage, 0},
      {0, 16, kTwoFloats, kTexCoord, 0}}},
    {4,
     {{0, 0, kThreeFloats, kPosition, 0},
      {0, 12, kThreeFloats, kNormal, 0},
      {0, 24, kColour, kColourUsage, 0},
      {0, 28, kTwoFloats, kTexCoord, 0}}},
    {4,
     {{0, 0, kFourFloats, kPosition, 0},
      {0, 16, kColour, kColourUsage, 0},
      {0, 20, kTwoFloats, kTexCoord, 0},
      {0, 28, kTwoFloats, kTexCoord, 1}}},
    {2, {{0, 0, kFourFloats, kPosition, 0}, {0, 16, kTwoFloats, kTexCoord, 0}}},
    {4,
     {{0, 0, kThreeFloats, kPosition, 0},
      {0, 12, kThreeFloats, kNormal, 0},
      {0, 24, kColour, kColourUsage, 0},
      {0, 28, kTwoFloats, kTexCoord, 1}}},
    {6,
     {{0, 0, kFourFloats, kPosition, 0},
      {0, 16, kColour, kColourUsage, 0},
      {0, 20, kTwoFloats, kTexCoord, 0},
      {0, 28, kTwoFloats, kTexCoord, 1},
      {0, 36, kTwoFloats, kTexCoord, 2},
      {0, 44, kTwoFloats, kTexCoord, 3}}},
    {2, {{0, 0, kThreeFloats, kPosition, 0}, {0, 16, kColour, kColourUsage, 0}}},
};
static_assert(std::size(kLayouts) == 12);

// Vertex shaders in creation order. The shader goes to the vertex table slot, or, with external,
// to that external slot; a row with a layout (1 to 12) creates its declaration into the
// declaration slot when the shader was created.
struct VertexCreation {
  const char* name;
  // Picks the table that slot indexes: vs04 goes to external slot 1, vs09 to slot 1 of the vertex
  // table.
  bool external;
  uint8_t slot;
  uint8_t layout;  // 0: none
  // Often equal to slot, but not by rule: vs10 is in vertex slot 2 and its declaration in slot 1.
  // Ignored when layout is 0.
  uint8_t declaration;
};
// All names here are looked up in the vertex cache, ps58 included, so that row is distinct from
// the pixel shader of the same name. Rows that share a layout still get a declaration each: layout
// 3 is created into slots 10, 11 and 12.
constexpr VertexCreation kVertexCreations[] = {
    {"vs01", false, 56, 0, 0},  {"vs02", false, 7, 1, 7},   {"vs03", false, 6, 2, 6},
    {"ps58", true, 0, 3, 10},   {"vs04", true, 1, 3, 11},   {"vs05", true, 2, 3, 12},
    {"vs06", true, 3, 4, 13},   {"vs07", true, 4, 4, 14},   {"vs08", false, 5, 5, 5},
    {"vs09", false, 1, 0, 0},   {"vs10", false, 2, 6, 1},   {"vs11", false, 3, 7, 3},
    {"vs12", false, 4, 8, 4},   {"vs13", false, 8, 8, 8},   {"vs14", false, 16, 9, 16},
    {"vs15", false, 17, 7, 17}, {"vs16", false, 18, 10, 18}, {"vs17", false, 19, 7, 19},
    {"vs18", false, 20, 7, 20}, {"vs19", false, 23, 11, 23}, {"vs20", false, 22, 0, 0},
    {"vs21", false, 25, 0, 0},  {"vs22", false, 26, 0, 0},  {"vs23", false, 24, 12, 24},
};
static_assert(std::size(kVertexCreations) == 24);

// The element list of a layout, with its end marker, at list.
void WriteLayout(const Layout& layout, uint32_t list) {
  // The guest memory at list must have room for layout.count + 1 elements.
  const vdk::GuestPtr<vdk::graphics::VertexElement> elements(list);
  // The bound is inclusive: the extra pass writes the end marker. Layout 9, with a count of 2,
  // gives three elements.
  for (uint32_t i = 0; i <= layout.count; ++i) {
    vdk::graphics::VertexElement& e = elements[i];
    const bool end = i == layout.count;
    // On the last pass an all-zero element stands in, so a layout of 12 elements would not be read
    // past its array. The reference keeps the temporary alive for the rest of the pass.
    const Element& from = end ? Element{} : layout.elements[i];
    e.stream = end ? vdk::graphics::kEndStream : uint16_t{from.stream};
    e.offset = from.offset;
    e.type = end ? vdk::graphics::kEndType : from.type;
    e.method = 0;
    e.usage = from.usage;
    e.usage_index = from.index;
    // The caller reuses one list buffer for all layouts, so even the padding is set on each pass.
    e.pad = 0;
  }
}

}  // namespace

void CreateRendererShaders(uint32_t owner, uint32_t device) {
  vdk::guest::Enter<"CreateRendererShaders">();
  // One element more than the longest layout allowed, for the end marker.
  constexpr uint32_t kListBytes = (kMaxLayoutElements + 1) * sizeof(vdk::graphics::VertexElement);
  // The creation calls take guest addresses, so the name and the element list live in one guest
  // frame: the name first, the list 8 bytes after it.
  const vdk::guest::StackFrame frame(kNameBytes + kListBytes);
  const uint32_t name = frame.locals();
  const uint32_t list = name + kNameBytes;
  RenderParameterBlocks& blocks = *kRenderParameterBlocks;

  // No row of kPixelCreations fills this slot, so it is set to 0, meaning no shader.
  blocks.pixel_shaders.slot[55] = 0;
  for (const PixelCreation& c : kPixelCreations) {
    char text[kNameBytes];
    // The zero padding is part of the cache key: number 7 must give ps07. Four characters and the
    // terminator fit the 8 bytes.
    std::snprintf(text, sizeof(text), "ps%02u", unsigned{c.name});
    vdk::guest::WriteString(name, text, kNameBytes);
    // The result is ignored, so one missing shader does not stop the rest. A name not cached
    // leaves its slot as it was; a failed creation stores 0 there.
    CreatePixelShaderByName(owner, name, device,
                            vdk::guest::AddressOf(&blocks.pixel_shaders.slot[c.slot]));
  }

  // No row fills vertex slot 0; the ps58 row's slot 0 is in the external table.
  blocks.vertex_shaders.slot[0] = 0;
  for (const VertexCreation& c : kVertexCreations) {
    vdk::guest::WriteString(name, c.name, kNameBytes);
    // A reference into guest memory, not a copy, since its address is passed on for the shader to
    // be stored there.
    vdk::be_u32& slot =
        c.external ? kExternalVertexShaderSlots->slot[c.slot] : blocks.vertex_shaders.slot[c.slot];
    const uint32_t created =
        CreateVertexShaderByName(owner, name, device, vdk::guest::AddressOf(&slot));
    // Without a new shader the declaration slot is left untouched, too.
    if (c.layout == 0 || created == 0) continue;
    // Layout numbers start at 1: vs10 has layout 6, so it takes kLayouts[5] and writes three
    // elements and the marker.
    WriteLayout(kLayouts[c.layout - 1], list);
    blocks.vertex_declarations.slot[c.declaration] = vdk::graphics::CreateVertexDeclaration(list);
  }
}

}  // namespace tavo::render::parameters
