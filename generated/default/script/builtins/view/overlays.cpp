// Overlay and text panel procedures: texts put on the screen through the UI layer's overlay
// slots (placed at a world position, one form faded with the viewer's distance), and the three
// text panels of the global panel block.
#include <vdk/ppc/fpu.h>

#include "engine/transform/transform_records.h"
#include "frontend/ui/ui_api.h"
#include "script/builtins/arguments/handlers_internal.h"
#include "script/builtins/arguments/reader.h"
#include "script/builtins/builtins_api.h"
#include "script/builtins/text/room.h"
#include "script/builtins/view/screen_records.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_error_codes.h"

namespace tavo::script::builtins {

using engine::transform::Vector3;
using vdk::guest::At;
using vdk::guest::Enter;
using vdk::guest::Entry;
using vdk::guest::StackLocal;

namespace {
inline constexpr Entry<0x82241CC8, BuiltinProcedure> kOverlayProcedures;
inline constexpr Entry<0x82242850, BuiltinProcedure> kOverlaySlotProcedures;

// The view overlay forms take slots 0 to 60 (any other number is slot 0).
inline constexpr int32_t kLastViewOverlaySlot = 60;

uint8_t NumberAsByte(ArgumentReader& args) {
  // The fraction is dropped and the low eight bits are kept: 255.9 gives 255, 256 gives 0 and -1
  // gives 255.
  return static_cast<uint8_t>(vdk::ppc::ConvertToInt64TowardZero(args.Float()));
}

int32_t ViewOverlaySlot(ArgumentReader& args) {
  const int32_t slot = static_cast<int32_t>(args.RawWord());
  // Slots -1 and 61 both become 0, while 60 stays 60.
  return slot < 0 || slot > kLastViewOverlaySlot ? 0 : slot;
}

int32_t Integer(ArgumentReader& args) {
  // Reinterprets the argument's raw word as signed, so 0xFFFFFFFF reads as -1. This is a separate
  // path from the reader's own args.Integer().
  return static_cast<int32_t>(args.RawWord());
}

// Panel words shared by the three panel setters: integer, position and number, then the
// block's cleared word and reset float.
void FillPanel(TextPanelHead& panel, int32_t integer, uint32_t position, float number) {
  panel.integer = integer;
  // The coordinates are copied out because the address belongs to a stack local of PanelProcedure,
  // which is gone once the call returns.
  const auto from = vdk::GuestPtr<vdk::be_f32>(position);
  for (int i = 0; i < 3; ++i)
    panel.position[i] = from[i];
  panel.number = number;
  // These two belong to the block, not to one panel, so filling any panel resets them for all
  // three.
  kTextPanels->cleared = 0;
  kTextPanels->reset_float = *image::kZero;
}

// Panel B keeps a copy of its text, cut to the block's 512 bytes (511 characters and the zero).
void CopyPanelText(uint32_t text) {
  const uint32_t into = kTextPanels.address() + offsetof(TextPanelBlock, panel_b_text);
  // The zero needs a place too: a text of 511 characters fits, one of 512 is reported and loses
  // its last character. A text of 0 measures 0 and leaves the panel with an empty string.
  if (ScriptTextLength(text) >= kPanelTextCapacity) {
    interpreter::kReportScriptError(interpreter::kErrorTextDoesNotFit, 0);
  }
  // The characters are gathered in a host string before anything is written, so a source
  // overlapping the panel's buffer is not changed while it is being read.
  const std::string copy =
      text == 0 ? std::string() : vdk::guest::ReadString(text, kPanelTextCapacity - 1);
  vdk::guest::WriteString(into, copy, kPanelTextCapacity);
}

// All four indexes take the same arguments in the same order: integer, vector, text, number. They
// are read once up here, and the switch merely chooses the panel and what happens to the text.
uint32_t PanelProcedure(ArgumentReader& args, uint32_t index) {
  const int32_t integer = Integer(args);
  const StackLocal<Vector3> position;
  args.Vector(position.ptr());
  // Index 660 evaluates its third argument to move past it, then drops it; the comma makes text 0.
  const uint32_t text = index == 660 ? (args.Any(), 0u) : args.Text();
  const float number = args.Float();
  switch (index) {
    case 658:
      FillPanel(kTextPanels->panel_a, integer, position.address(), number);
      // Panels A and C keep the text's address, so its characters must stay in place while the
      // panel uses them. Panel B copies them instead.
      kTextPanels->panel_a_text = text;
      break;
    case 659:
      FillPanel(kTextPanels->panel_b, integer, position.address(), number);
      CopyPanelText(text);
      break;
    case 660:
      // No CopyPanelText here: panel B is moved and renumbered while its earlier text stays.
      FillPanel(kTextPanels->panel_b, integer, position.address(), number);
      break;
    // Index 661, the one left of the four that OverlayProcedures sends here.
    default:
      FillPanel(kTextPanels->panel_c, integer, position.address(), number);
      kTextPanels->panel_c_text = text;
      break;
  }
  return args.next();
}

// The overlay text's size: the small constant for an empty text or one starting with a
// backslash.
float OverlayTextSize(uint32_t text) {
  // The test for 0 comes first, so the byte is never read through a null address.
  if (text == 0 || At<vdk::be_u8>(text) == 0 || At<vdk::be_u8>(text) == '\\') return *image::kOne;
  return *image::kImageFloat56A0;
}

// A character written into a slot's text lands inside the text: a position past its end (or a
// slot without a text) is refused; slots beyond the table are the service's to ignore.
bool OverlayCharacterFits(int32_t slot, int32_t position) {
  // The range is settled before the slot is used to compute a table address. Answering true lets
  // the call go on to the service.
  if (slot < 0 || static_cast<uint32_t>(slot) >= frontend::ui::kOverlaySlotCount) return true;
  const uint32_t text =
      At<vdk::be_u32>(frontend::ui::kOverlaySlotTable + frontend::ui::kOverlaySlotSize * slot);
  // As unsigned, a negative position becomes huge and is refused by the same comparison. For a
  // text of three characters, 0 to 2 pass and 3, its zero, does not, so the end of the text cannot
  // be overwritten.
  return text != 0 && static_cast<uint32_t>(position) < ScriptTextLength(text);
}

// The overlay is placed at p, while q serves only to measure the distance from it. In r, x is the
// outer radius, y the inner one and z the full alpha. Within the inner radius alpha is 0 and the
// size is the image constant; between the radii both rise towards their full values, which hold
// from the outer radius on.
void FadedViewOverlay(ArgumentReader& args) {
  const int32_t view = Integer(args);
  const int32_t slot = ViewOverlaySlot(args);
  const StackLocal<Vector3> p;
  args.Vector(p.ptr());
  const StackLocal<Vector3> q;
  args.Vector(q.ptr());
  float size = args.Float();
  const uint32_t text = args.Text();
  const StackLocal<Vector3> r;
  args.Vector(r.ptr());

  const float dx = q->x - p->x;
  const float dy = q->y - p->y;
  const float dz = q->z - p->z;
  const float dy2 = dy * dy;
  // The distance stays squared and is compared with squared radii, so no root is taken. The y
  // square is rounded first and the other two are fused onto it; another order could change the
  // last bits.
  const float dxy = static_cast<float>(vdk::ppc::MultiplyAddSingle(dx, dx, dy2));
  const float d = static_cast<float>(vdk::ppc::MultiplyAddSingle(dz, dz, dxy));
  const float rx = r->x;
  const float ry = r->y;
  const float rz = r->z;
  const float inner = ry * ry;
  const float outer = rx * rx;
  const float k2 = *image::kOne;
  uint8_t alpha = 0;
  if (!(d > inner)) {  // inside the inner radius, or not comparable
    size = k2;
  } else if (d < outer) {
    // Here inner < d < outer, so the divisor is negative and t falls from 1 at the inner radius to
    // 0 at the outer. With inner 25, outer 100 and d 62.5, t is -37.5 / -75 = 0.5: an rz of 200
    // gives alpha 100, and a size of 3 shrinks to 2 with k2 at 1.
    float divisor = inner - outer;
    if (!(divisor < float{*image::kZero})) divisor = k2;
    const float t = (d - outer) / divisor;
    const float rzt = rz * t;
    const float faded = -(rzt - rz);
    alpha = static_cast<uint8_t>(vdk::ppc::ConvertToInt64TowardZero(faded));
    const float shrink = (size - k2) * t;
    size = size - shrink;
  } else {
    alpha = static_cast<uint8_t>(vdk::ppc::ConvertToInt64TowardZero(rz));
  }
  frontend::ui::kSetupViewOverlaySlotState96(view, slot, p.address(), size, text, alpha,
                                             r.address());
}
}  // namespace

uint32_t OverlayProcedures(uint32_t owner, uint32_t first) {
  Enter(kOverlayProcedures);
  ArgumentReader args(owner, first);
  const uint32_t index = args.own_index();
  switch (index) {
    case 657: {
      const int32_t slot = Integer(args);
      const StackLocal<Vector3> position;
      args.Vector(position.ptr());
      const uint32_t text = args.Text();
      const uint8_t alpha = NumberAsByte(args);
      frontend::ui::kSetupOverlaySlot(slot, position.address(), OverlayTextSize(text), text, alpha);
      break;
    }
    case 658:
    case 659:
    case 660:
    case 661:
      // Returns directly, because PanelProcedure has read the arguments itself and answers the
      // next position.
      return PanelProcedure(args, index);
    case 662: {
      const int32_t slot = Integer(args);
      const int32_t property = Integer(args);
      frontend::ui::kSetOverlaySlotProperty(slot, property, args.Float());
      break;
    }
    case 663: {
      const int32_t slot = Integer(args);
      const int32_t position = Integer(args);
      const int32_t character = Integer(args);
      // All three arguments are read before the check, so a refused character still leaves the
      // reader behind the call.
      if (OverlayCharacterFits(slot, position)) {
        frontend::ui::kSetOverlaySlotTextChar(slot, position, character);
      } else {
        interpreter::kReportScriptError(interpreter::kErrorIndexOutOfRange, 0);
      }
      break;
    }
    case 664:
      frontend::ui::kSetOverlaySlotByte34(Integer(args));
      break;
    case 665:
      frontend::ui::kSetOverlaySlotByte35(Integer(args));
      break;
    case 666:
      kTextPanels->word_0 = args.RawWord();
      break;
    case 667:
      kTextPanels->word_1 = args.RawWord();
      break;
    case 668:
      // Sets both words that indexes 666 and 667 set one at a time. The argument is evaluated just
      // to move past it.
      kTextPanels->word_0 = 1;
      kTextPanels->word_1 = 0;
      args.Any();
      break;
    case 689: {
      const int32_t view = Integer(args);
      // The slot is passed on as the script gave it, without the limit that 690 and 691 apply, and
      // the size is a constant where those two read one.
      const int32_t slot = Integer(args);
      const StackLocal<Vector3> position;
      args.Vector(position.ptr());
      const uint32_t text = args.Text();
      const uint8_t alpha = NumberAsByte(args);
      frontend::ui::kSetupViewOverlaySlot(view, slot, position.address(), *image::kOne, text,
                                          alpha);
      break;
    }
    case 690: {
      const int32_t view = Integer(args);
      const int32_t slot = ViewOverlaySlot(args);
      const StackLocal<Vector3> position;
      args.Vector(position.ptr());
      const float size = args.Float();
      const uint32_t text = args.Text();
      const uint8_t alpha = NumberAsByte(args);
      // The extra vector is the last argument, so it is read after the alpha although both go into
      // the one call below.
      const StackLocal<Vector3> extra;
      args.Vector(extra.ptr());
      frontend::ui::kSetupViewOverlaySlotState96(view, slot, position.address(), size, text, alpha,
                                                 extra.address());
      break;
    }
    case 691:
      FadedViewOverlay(args);
      break;
    default:
      break;
  }
  return args.next();
}
VDK_GUEST_FUNCTION(kOverlayProcedures, OverlayProcedures);

uint32_t OverlaySlotProcedures(uint32_t owner, uint32_t first) {
  Enter(kOverlaySlotProcedures);
  ArgumentReader args(owner, first);
  // Every index here starts with a slot, so it is read ahead of the switch; an index without a
  // case consumes it and does nothing more.
  const int32_t slot = Integer(args);
  switch (args.own_index()) {
    case 669: {
      // Three statements keep the colour parts in script order, which reading them inside the call
      // would not guarantee.
      const int32_t c1 = Integer(args);
      const int32_t c2 = Integer(args);
      const int32_t c3 = Integer(args);
      frontend::ui::kSetOverlaySlotColour(slot, c1, c2, c3);
      break;
    }
    case 670:
      frontend::ui::kSetOverlaySlotEnabled(slot, Integer(args));
      break;
    case 671:
      frontend::ui::kShowOverlaySlot(slot);
      break;
    case 672:
      frontend::ui::kSetOverlaySlotStateTwo(slot);
      break;
    case 673:
      frontend::ui::kSetOverlaySlotFlagBit3(slot, args.RawByte());
      break;
    default:
      break;
  }
  return args.next();
}
VDK_GUEST_FUNCTION(kOverlaySlotProcedures, OverlaySlotProcedures);

}  // namespace tavo::script::builtins
