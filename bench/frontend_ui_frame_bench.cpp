// One UI frame, ratio in one run: RunUiFrame over a ten-row list page and over the unlock grid
// page, drawing into null sprite, rectangle, text, measurement, alpha, colour and sound services,
// against the same drawing walk on native-endian host records: as many sprites (eight floats and
// a material from a host record each), rectangles and texts (each line formatted into a 64-byte
// host buffer, then drawn twice, shadow and text) as the guest frame makes, into the same null
// services. The menu mode is 0 and no control is pressed, so every frame draws the same page.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <vdk/guest/guest.h>

#include "frontend/menus/front_end_material_records.h"
#include "frontend/menus/front_end_page_records.h"
#include "frontend/ui/text_records.h"
#include "frontend/ui/ui_api.h"
#include "frontend/ui/frame/ui_frame_records.h"
#include "frontend/ui/pages/ui_pages_api.h"
#include "frontend/ui/toolkit/ui_toolkit_records.h"
#include "../tests/game/frontend_ui_pages_constants.h"
#include "guest_pair_bench.h"
#include "render/geometry/geometry_api.h"
#include "render/passes/passes_api.h"
#include "sound/api/play_api.h"

namespace {

namespace ui = tavo::frontend::ui;
namespace menus = tavo::frontend::menus;
namespace passes = tavo::render::passes;
using tavo::bench::Put;
using tavo::bench::PutF;

constexpr uint32_t kView = 0x82C9B000;
// 58 page slots and 23 pictures use 81 records, which take 0xA200 bytes from here.
constexpr uint32_t kMaterials = 0x82C9C000;  // 392-byte records, 0x200 apart
constexpr uint32_t kListSlot = 3;
constexpr uint32_t kGridSlot = 11;

struct Counts {
  uint64_t sprites = 0, rectangles = 0, texts = 0;
};
// Both sides add to these counts, so they give one frame's figures only if cleared before it and
// copied straight after.
Counts g_counts;
float g_sink = 0.0f;

// Installs a host function under a guest address in both forms the table takes, the plain one and
// the typed one.
template <auto Fn>
void StandIn(tavo::bench::TableOverrides& overrides, uint32_t address) {
  overrides.Install(address, vdk::guest::HostFunction<Fn>(), vdk::guest::TypedHostFunction<Fn>());
}

// ---- The null services (shared by both sides).
void NullSprite(uint32_t, float l, float, float, float, float, float, float, float, uint32_t) {
  // The sum into g_sink gives the call an effect that depends on its argument, so the work of
  // producing the coordinate can't be discarded.
  ++g_counts.sprites;
  g_sink += l;
}
void NullRotated(uint32_t, float l, float, float, float, float, float, float, float, float,
                 uint32_t) {
  ++g_counts.sprites;
  g_sink += l;
}
void NullRectangle(uint32_t, float l, float, float, float, uint32_t, uint32_t) {
  ++g_counts.rectangles;
  g_sink += l;
}
void NullQuad(uint32_t, float l, float, float, float, float, float, float, float, uint32_t) {
  // Quads and rotated rectangles count as sprites too, so the host replays them all as plain
  // sprites.
  ++g_counts.sprites;
  g_sink += l;
}
void NullText(uint32_t, uint32_t, float x, float, float, uint32_t) {
  ++g_counts.texts;
  g_sink += x;
}
// Reports 40 by 20 for any text, so layout doesn't depend on what is measured. A zero address
// means that the value isn't written.
void NullMeasure(uint32_t, uint32_t width, uint32_t height) {
  if (width != 0) PutF(width, 40.0f);
  if (height != 0) PutF(height, 20.0f);
}
void NullAlpha(double alpha) { g_sink += static_cast<float>(alpha); }
float FullAlpha() { return 255.0f; }
void NullColour(uint32_t, uint32_t) {}
int32_t NullSound(uint32_t, int32_t, int32_t, uint32_t, uint32_t, uint32_t) { return 0; }

// ---- The host side: the same walk over host records.
struct HostSprite {
  float l, t, r, b, u0, u1, v0, v1;
  uint32_t material;
};
struct HostText {
  std::string text;
  float x, y;
  uint32_t colour;
};
struct HostFrame {
  std::vector<HostSprite> sprites;
  std::vector<HostSprite> rectangles;
  std::vector<HostText> texts;
  // Replays a frame from records that RunFrame built out of the guest's counts. It calls the null
  // services directly, without a lookup in the override table.
  void Draw() {
    for (const HostSprite& s : sprites) {
      NullSprite(kView, s.l, s.t, s.r, s.b, s.u0, s.u1, s.v0, s.v1, s.material);
    }
    for (const HostSprite& s : rectangles) NullRectangle(kView, s.l, s.r, s.t, s.b, 0, 0);
    char line[64];
    for (const HostText& t : texts) {
      // A text longer than 63 characters is cut here, since the buffer also holds the closing
      // zero.
      std::snprintf(line, sizeof line, "%s", t.text.c_str());
      NullText(kView, 0, t.x + 1.0f, t.y + 1.0f, 0.0f, 0xFF010101);
      NullText(kView, 0, t.x, t.y, 0.0f, t.colour);
      // NullText receives no pointer to the line, so this read is what makes the formatted buffer
      // matter.
      g_sink += static_cast<float>(line[0]);
    }
  }
};

// Writes at most ten row texts, although the row and item counts take the number as given. Zero
// items plants a page with a title and no rows.
void PlantPage(uint32_t slot, uint32_t page_id, uint32_t items) {
  const vdk::GuestPtr<menus::FrontEndPage> page = menus::kFrontEndPages + slot;
  page->pageId = page_id;
  vdk::guest::WriteString(vdk::guest::AddressOf(&page->title[0]), "Options", 50);
  for (uint32_t i = 0; i < items && i < 10; ++i) {
    vdk::guest::WriteString(vdk::guest::AddressOf(&page->items[i][0]),
                            "item " + std::to_string(i), 50);
  }
  page->visibleRows = items;
  page->itemCount = items;
  page->firstVisible = 0;
}

void Plant() {
  Put(kView + 8, 720);
  Put(kView + 12, 1280);
  *ui::kCurrentTextView = kView;
  // The slots take records 0 to 57 and the pictures go on from 58, so no two share a material
  // address.
  for (uint32_t slot = 0; slot < 58; ++slot) {
    menus::MaterialSlot(slot)[0] = kMaterials + 0x200 * slot;
  }
  for (uint32_t k = 0; k < 23; ++k) menus::kPictureMaterials[k] = kMaterials + 0x200 * (58 + k);
  ui::UiToolkitBlock& t = *ui::kUiToolkit;
  t.full_view_extent = 100.0f;
  t.position_scale = 10.0f;
  t.full_alpha = 255.0f;
  t.sprite_pulse.scale = 1.0f;
  t.screen_to_pixel = 0.01;
  t.position_to_screen = 0.1;
  // By the printf rules a precision of 0 prints nothing for the value 0: with "item 3" the result
  // is "item 3" for 0 and "5item 3" for 5.
  vdk::guest::WriteString(ui::UiToolkitText(offsetof(ui::UiToolkitBlock, highlight_format)),
                          "%.0d%s", 32);
  vdk::guest::WriteString(ui::UiToolkitText(offsetof(ui::UiToolkitBlock, row_format)), "%s", 16);
  tavo::test::PlantUiPageConstants();  // the pages' chosen constants
  ui::UiFrameConstants& c = *ui::kUiFrameConstants;
  c.backdrop.right = 100.0f;
  c.backdrop.bottom = 100.0f;
  vdk::guest::WriteString(ui::UiFrameText(offsetof(ui::UiFrameConstants, title_format)), "%s",
                          16);
  // This is a backslash and the letter n, two characters and not a line feed, so with the closing
  // zero it takes 3 of the 4 bytes.
  vdk::guest::WriteString(ui::UiFrameText(offsetof(ui::UiFrameConstants, title_separator)),
                          "\\n", 4);
  // Both pages are planted whichever benchmark runs; RunFrame picks one by setting the current
  // slot afterwards.
  PlantPage(kListSlot, 4, 10);
  PlantPage(kGridSlot, 12, 0);
  *menus::kPageStackDepth = -1;
  *menus::kMenuMode = 0;
}

// The null services are installed before the first frame, so the counting run already draws into
// them. The overrides are declared after the environment and are therefore destroyed before it.
void RunFrame(benchmark::State& state, uint32_t slot) {
  tavo::bench::GuestBenchEnvironment environment(16);
  tavo::bench::TableOverrides overrides;
  StandIn<&NullSprite>(overrides, passes::kDrawScreenSprite.kAddress);
  StandIn<&NullRotated>(overrides, passes::kDrawRotatedScreenRect.kAddress);
  StandIn<&NullRectangle>(overrides, passes::kDrawScreenColorRect.kAddress);
  StandIn<&NullQuad>(overrides, passes::kDrawScreenRectQuad.kAddress);
  StandIn<&NullText>(overrides, ui::kDrawColouredTextAt.kAddress);
  StandIn<&NullMeasure>(overrides, ui::kMeasureText.kAddress);
  StandIn<&NullAlpha>(overrides, passes::kSetRenderAlpha.kAddress);
  StandIn<&FullAlpha>(overrides, passes::kGetRenderAlpha.kAddress);
  StandIn<&NullColour>(overrides, tavo::render::geometry::kSetMaterialColor.kAddress);
  StandIn<&NullSound>(overrides, tavo::sound::api::kPlaySoundEvent.kAddress);
  Plant();
  *menus::kCurrentPageSlot = slot;

  // One guest frame gives the counts the host walk makes.
  g_counts = {};
  ui::RunUiFrame(kView);
  // The copy is needed because the timed frames go on adding to g_counts.
  const Counts made = g_counts;
  if (made.sprites + made.texts == 0) state.SkipWithError("the guest frame drew nothing");
  HostFrame host;
  for (uint64_t i = 0; i < made.sprites; ++i) {
    const float f = static_cast<float>(i);
    // Coordinates differ from sprite to sprite, for example 2, 3, 4, 5 for i = 2, while the
    // material is the same for all.
    host.sprites.push_back({f, f + 1, f + 2, f + 3, 0.0f, 0.5f, 0.0f, 0.5f, kMaterials});
  }
  for (uint64_t i = 0; i < made.rectangles; ++i) host.rectangles.push_back({0, 0, 1280, 720, 0, 0, 0, 0, 0});
  // A host text makes two calls, shadow and text, hence the half. The extra record covers an odd
  // count: 20 guest calls become 11 records and 22 calls, and so do 21.
  for (uint64_t i = 0; i < made.texts / 2 + 1; ++i) {
    host.texts.push_back({"item " + std::to_string(i), 300.0f, 100.0f + 50.0f * i, 0xFFF5E9CF});
  }
  // One frame is one unit of work here, and no reset functions are passed: the guest's state runs
  // on from frame to frame.
  tavo::bench::TimePair(
      state, 1.0, [&] { host.Draw(); }, [&] { ui::RunUiFrame(kView); }, "host_ns", "guest_ns");
  // The counters show the single counting frame, not the total of the timed run.
  state.counters["sprites"] = static_cast<double>(made.sprites);
  state.counters["texts"] = static_cast<double>(made.texts);
  benchmark::DoNotOptimize(g_sink);
}

void UiFrameTenRowListVsHostRecords(benchmark::State& state) { RunFrame(state, kListSlot); }
void UiFrameUnlockGridVsHostRecords(benchmark::State& state) { RunFrame(state, kGridSlot); }
BENCHMARK(UiFrameTenRowListVsHostRecords)->Iterations(2000);
BENCHMARK(UiFrameUnlockGridVsHostRecords)->Iterations(2000);

}  // namespace
