// One overlay pass, ratio in one run: UpdateAndDrawOverlaySlots over 200 visible slots (each
// fading in, of the current view, shown while the game runs, with an empty text so that the text
// block does its set-up and one empty line), drawing through the real text blocks and line drawing
// into null render-alpha and material-colour services, against the same pass and the same
// text-block steps on native-endian host records. Everything the pass reads is planted before the
// run: the slots, the view, the pass's words and constants, the style and text block constants.
// The fade rate is 0, so every run leaves the slots as it found them.
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "engine/game/game_api.h"
#include "engine/game/game_records.h"
#include "frontend/ui/text/fonts_records.h"
#include "frontend/ui/overlay_slots/overlay_slots.h"
#include "frontend/ui/overlay_slots/overlay_slots_records.h"
#include "frontend/ui/text_drawing/text_blocks_records.h"
#include "guest_pair_bench.h"
#include "render/geometry/geometry_api.h"
#include "render/passes/passes_api.h"

namespace {

namespace ui = tavo::frontend::ui;
using tavo::bench::Put;
using tavo::bench::PutF;

// Plants the same 200 overlay slots in guest memory and in a HostWorld, then times the guest pass
// against HostWorld::Pass. The host pass filters a slot, steps its fade, sets the alpha and calls
// DrawTextBlock, which corrects the scale for the view, sets colour and alpha, and cuts the text
// into lines for DrawLine. These steps share one HostStyle, as scratch state that is rewritten
// from slot to slot. Both sides end in the same null services, and the comparison is fair only
// while the planted guest values match the host defaults.
constexpr uint32_t kSlots = 200;
constexpr uint32_t kView = 0x82C9A000;
constexpr uint32_t kEmptyText = 0x82C9A100;
constexpr uint32_t kMaterial = 0x82C9A200;
constexpr uint8_t kViewNumber = 1;

uint64_t g_draws = 0;

// Fn is a template argument because both wrappers are made from the function at compile time. The
// plain and the typed entry are installed together for one address.
template <auto Fn>
void StandIn(tavo::bench::TableOverrides& overrides, uint32_t address) {
  overrides.Install(address, vdk::guest::HostFunction<Fn>(), vdk::guest::TypedHostFunction<Fn>());
}

// ---- The null renderer services of the guest side.
void NullAlpha(double alpha) {
  g_draws += alpha >= 0.0;
}
void NullColour(uint32_t, uint32_t) {}
uint8_t NotPaused() {
  return 0;
}

// ---- The same pass on host records.
struct HostSlot {
  const char* text;
  float x, y, z, scale;
  uint32_t colour;
  uint8_t alpha, view_alpha, spare, state;
  int32_t counter;
  uint8_t mode, view, show_while_running, spare_flag, show_while_paused;
};
struct HostView {
  int32_t height, width;
};
struct HostStyle {
  const HostView* current_view = nullptr;
  float horizontal_scale = 1, vertical_scale = 1;
  uint8_t font = 0, bound_page = 50;
  float width_scale = 1, height_scale = 1, spacing = 1, line_height = 0;
  float material_colour[4] = {};
  uint8_t jitter = 0;
  float phase = 0;
  char line_buffer[320] = {};
};
// These defaults repeat the guest constants planted in the benchmark body, so a value changed here
// must be changed there too.
struct HostConstants {
  float fade_in = 0, fade_out = 0, default_scale = 1, neutral = 1, reference = 0.75f,
        wide = 1.3333f, colour_unit = 1.0f / 255.0f, position_unit = 1, phase_step = 0.01f,
        line_gap = 2;
};
struct HostWorld {
  std::vector<HostSlot> slots;
  HostStyle style;
  HostConstants k;
  uint32_t special = 0xFFFFFFFF;
  uint8_t current_view = kViewNumber;
  uint32_t material = 1;
  uint32_t range_tracking = 0;
  // Only font 0 gets a height; the other nine entries are zero.
  uint16_t font_a_heights[10] = {16};
  uint8_t (*is_paused)() = &NotPaused;
  void (*set_alpha)(double) = &NullAlpha;
  void (*set_colour)(uint32_t, uint32_t) = &NullColour;

  // Shrinks one axis when the view's height-to-width ratio differs from the reference. For 720 by
  // 1280 the ratio is 0.5625, below 0.75, so the horizontal scale becomes 1.3333 * 0.5625, about
  // 0.75, and the vertical one stays neutral. A view width of zero is not handled.
  void AspectCorrection(const HostView& v) {
    style.horizontal_scale = k.neutral;
    style.vertical_scale = k.neutral;
    const float ratio = static_cast<float>(v.height) / static_cast<float>(v.width);
    if (ratio > k.reference) {
      style.vertical_scale = k.reference / ratio;
    } else if (ratio < k.reference) {
      style.horizontal_scale = k.wide * ratio;
    }
  }
  void DrawLine(const char* line, const HostSlot& d) {
    if ((d.state & 128) != 0) style.jitter = 1;
    uint32_t n = 0;
    while (line[n] != 0)
      ++n;  // an empty line here: nothing to draw
    style.jitter = 0;
  }
  void DrawTextBlock(const HostView& v, const HostSlot& d) {
    style.phase = style.phase + k.phase_step;
    style.font = 0;
    style.current_view = &v;
    // The slot's own scale counts only in state 0. The benchmark's slots have state 1 and so take
    // the default scale.
    if (d.state == 0) {
      style.width_scale = d.scale, style.height_scale = d.scale;
    } else {
      style.width_scale = k.default_scale, style.height_scale = k.default_scale;
    }
    AspectCorrection(v);
    style.spacing = k.default_scale;
    // Splits the colour into red, green and blue from 0 to 1: 0x00FFEEDD gives 1.0, about 0.933
    // and about 0.867. The top byte is not used.
    style.material_colour[0] = static_cast<float>((d.colour >> 16) & 0xFF) * k.colour_unit;
    style.material_colour[1] = static_cast<float>((d.colour >> 8) & 0xFF) * k.colour_unit;
    style.material_colour[2] = static_cast<float>(d.colour & 0xFF) * k.colour_unit;
    style.material_colour[3] = k.default_scale;
    if (material != 0) set_colour(material, 0);
    set_alpha(static_cast<float>(d.alpha));
    if (d.text != nullptr) {
      float y = d.y * static_cast<float>(v.height) * k.position_unit;
      const char* text = d.text;
      // Accepts \hm in either letter case, as | 0x20 turns 'H' into 'h'. The && chain stops at a
      // terminator, so a short text is not read past its end.
      const bool capped = text[0] == '\\' && (text[1] | 0x20) == 'h' && (text[2] | 0x20) == 'm';
      if (range_tracking != 0) y = y + 0.0f;
      style.bound_page = 50;
      const char* next = capped ? text + 3 : text;
      // Takes one line per turn, split at \l, so "ab\lcd" gives "ab" and "cd". An empty text still
      // gives one turn, and so does the empty rest after a closing \l.
      while (next != nullptr) {
        style.line_height = 0;
        uint32_t length = 0;
        const char* at = next;
        for (; *at != 0 && !(*at == '\\' && at[1] == 'l'); ++at) {
          // Characters past 319 are dropped while the scan goes on to the line's end, which leaves
          // room for the terminator in the 320-byte buffer.
          if (length < 319) style.line_buffer[length++] = *at;
        }
        style.line_buffer[length] = 0;
        next = *at == 0 ? nullptr : at + 2;
        const float x = d.x * static_cast<float>(v.width) * k.position_unit;
        const char* line = style.line_buffer;
        // Skips \j and the character after it. If the line ends right after \j, it skips two, so
        // the pointer stops on the terminator.
        if (line[0] == '\\' && line[1] == 'j') line += line[2] == 0 ? 2 : 3;
        DrawLine(line, d);
        const float drawn = style.line_height + k.line_gap;
        // The line advance's letter, from the style's font (as the guest side reads it).
        const float a_height =
            style.font < 10 ? static_cast<float>(font_a_heights[style.font]) : 0.0f;
        const float letter = a_height * style.height_scale + k.line_gap;
        const int32_t advance = vdk::ppc::ConvertToInt32TowardZero(letter > drawn ? letter : drawn);
        y = y + static_cast<float>(advance) + x * 0.0f;
      }
    }
    style.horizontal_scale = k.neutral, style.vertical_scale = k.neutral;
    style.width_scale = k.default_scale, style.height_scale = k.default_scale;
  }
  void Pass(const HostView& v, float frame_time) {
    for (uint32_t i = 0; i < kSlots; ++i) {
      HostSlot& s = slots[i];
      if (i == special) continue;
      // These tests come before is_paused, so a slot they reject costs no call. An empty text is
      // not null and passes.
      if (s.alpha == 0 || s.text == nullptr || s.view != current_view) continue;
      if (is_paused() == 0 ? s.show_while_running == 0 : s.show_while_paused == 0) continue;
      // Fade-in takes precedence when both state bits are set. The step is cut to a whole number
      // and added in 64 bits, so the sum cannot overflow; at 255 or more, alpha stops at 255 and
      // the bit is cleared. From 250, a step of 9 gives 259 and ends the fade.
      if ((s.state & 1) != 0) {
        const int64_t next =
            int64_t{s.alpha} + vdk::ppc::ConvertToInt32TowardZero(frame_time * k.fade_in);
        if (next >= 255) {
          s.alpha = 255, s.state &= ~1;
        } else {
          s.alpha = static_cast<uint8_t>(next);
        }
      } else if ((s.state & 2) != 0) {
        const int64_t next =
            int64_t{s.alpha} - vdk::ppc::ConvertToInt32TowardZero(frame_time * k.fade_out);
        // A slot that reaches 0 here is still drawn in this pass; the alpha test skips it from the
        // next one.
        if (next <= 0) {
          s.alpha = 0, s.state &= ~2;
        } else {
          s.alpha = static_cast<uint8_t>(next);
        }
      }
      set_alpha(static_cast<float>(s.alpha));
      DrawTextBlock(v, s);
    }
  }
};

void OverlayPassVsHostRecords(benchmark::State& state) {
  tavo::bench::GuestBenchEnvironment environment;
  tavo::bench::TableOverrides overrides;
  StandIn<&NullAlpha>(overrides, tavo::render::passes::kSetRenderAlpha.kAddress);
  StandIn<&NullColour>(overrides, tavo::render::geometry::kSetMaterialColor.kAddress);
  StandIn<&NotPaused>(overrides, tavo::engine::game::kIsGamePaused.kAddress);

  // The guest scene, every word the pass and the text block read.
  vdk::guest::WriteString(kEmptyText, "", 4);
  Put(kView + 8, 720);
  Put(kView + 12, 1280);
  *tavo::engine::game::kCurrentViewSlot = kViewNumber;
  ui::OverlayPassGlobals& pass = *ui::kOverlayPass;
  // No slot index reaches this value, so the pass has no special slot, as with the host's special.
  pass.special_slot = 0xFFFFFFFF;
  pass.special_slot_update = 0;
  pass.pause_overlay_switch = 0;
  ui::OverlayConstants& constants = *ui::kOverlayConstants;
  constants.fade_in_rate = 0.0f;
  constants.fade_out_rate = 0.0f;
  *ui::kDefaultScale = 1.0f;
  *ui::kNeutralTextScale = 1.0f;
  *ui::kReferenceAspectRatio = 0.75f;
  *ui::kWideViewFactor = 1.3333f;
  *ui::kLineGap = 2.0f;
  *ui::kTextMaterial = kMaterial;
  *ui::kTextPhase = 0.0f;
  *ui::kTextPhaseStep = 0.01f;
  *ui::kTextColourUnit = 1.0f / 255.0f;
  *ui::kTextPositionUnit = 1.0f;
  *ui::kRangeTrackingFlag = 0;
  // Must equal the host's font_a_heights[0], or the two sides would advance their lines
  // differently.
  ui::kFontTable[0].glyphs['a'].height = 16;  // the line advance's letter
  for (uint32_t i = 0; i < kSlots; ++i) {
    ui::OverlaySlot& s = ui::kOverlaySlots[i];
    s.block.text = kEmptyText;
    s.block.x = 0.1f;
    s.block.y = 0.2f;
    s.block.z = 0.0f;
    s.block.scale = 1.0f;
    s.block.colour = 0x00FFEEDD;
    s.block.alpha = 128;
    s.block.view_alpha = 0;
    s.block.spare = 0;
    s.block.state = 1;
    s.counter = 0;
    s.mode = 0;
    s.view = kViewNumber;
    s.show_while_running = 1;
    s.spare_flag = 0;
    s.show_while_paused = 0;
  }

  HostWorld host;
  // The values follow HostSlot's field order, so a field added or moved there shifts their meaning
  // here.
  host.slots.assign(kSlots, HostSlot{"", 0.1f, 0.2f, 0.0f, 1.0f, 0x00FFEEDD, 128, 0, 0, 1, 0, 0,
                                     kViewNumber, 1, 0, 0});
  const HostView host_view{720, 1280};

  tavo::bench::TimePair(
      state, kSlots, [&] { host.Pass(host_view, 0.016f); },
      [&] { ui::UpdateAndDrawOverlaySlots(kView, 0.016f); }, "host_ns", "guest_ns");
  // Keeps the host's phase, which grows with each drawn block, as a result the compiler must
  // produce.
  benchmark::DoNotOptimize(host.style.phase);
  if (g_draws == 0) state.SkipWithError("nothing was drawn");
  // With alpha 128 and a step of 0, a fade must leave 128; another value means the guest pass
  // changed the scene between runs.
  if (ui::kOverlaySlots[0].block.alpha != 128) state.SkipWithError("the guest slots moved");
}
BENCHMARK(OverlayPassVsHostRecords)->Iterations(2000);

}  // namespace
