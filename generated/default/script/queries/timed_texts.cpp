// Timed text objects: a text with placeholders expanded from the text value arrays, shown as a
// game object made from a template the first time (the object kept in a script variable) and
// refreshed on later calls, in one of the object layer's 30 text slots with its start stamp and
// duration; the remaining duration goes back into a second variable. A text starting "/-" is a
// command that loads a list of numbers instead.
//
// The expansion is bounded by its buffer, placeholder numbers by the value arrays, and a text
// without a slot (none free, or an object the table does not hold) is shown without touching the
// slot table.
#include <bit>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/convert.h>
#include <vdkruntime/crt/format.h>
#include <vdkruntime/crt/memory_string.h>

#include "engine/game/game_api.h"
#include "engine/objects/lists/engine_lists_records.h"
#include "engine/objects/objects_api.h"
#include "engine/objects/objects_component_api.h"
#include "engine/objects/objects_kinds_records.h"
#include "engine/objects/objects_pool_api.h"
#include "engine/objects/objects_services_api.h"
#include "engine/objects/objects_services_records.h"
#include "engine/objects/objects_text_api.h"
#include "engine/scene/scene_api.h"
#include "engine/transform/transform_api.h"
#include "engine/transform/transform_ops_api.h"
#include "image_constants.h"
#include "motion/animation/animation_api.h"
#include "motion/camera/camera_api.h"
#include "render/core/core_api.h"
#include "script/builtins/arguments/reader.h"
#include "script/builtins/text/room.h"
#include "script/builtins/view/screen_records.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_records.h"
#include "script/queries/timed_text_records.h"
#include "sound/api/parameters_records.h"

namespace tavo::script::queries {
namespace {

using engine::transform::Transform;
using engine::transform::Vector3;
using interpreter::ScriptNode;
using interpreter::ScriptValue;
using vdk::guest::At;
using vdk::guest::Enter;
using vdk::guest::Entry;
using vdk::guest::StackLocal;

// The guest address and signature the body enters through; owner, first and result are the running
// script, its first argument node and the slot for the answer.
inline constexpr Entry<0x82259E68, uint32_t(uint32_t owner, uint32_t first, uint32_t result)>
    kFuncShowTextObject;

// With this own index the call carries one extra leading argument, the style byte; otherwise the
// first argument is already the object variable.
inline constexpr uint32_t kStyledIndex = 232;
inline constexpr uint32_t kIntegerValue = 6;
inline constexpr uint32_t kObjectValue = 11;
inline constexpr uint32_t kGameObjectKind = 2;
// Stored in the node's view_slot when the call names no style.
inline constexpr uint8_t kNoStyle = 255;
// A style picks one of views 0 to 3, so this index stays apart from all of them.
inline constexpr uint32_t kDefaultView = 4;
inline constexpr uint8_t kFixedDepthPlacement = 99;
inline constexpr uint32_t kTransformKindIdentity = 1;
inline constexpr uint32_t kTransformKindGeneral = 2;
inline constexpr uint32_t kSlotCount = engine::objects::kTextSlotCount;
// The model byte a text object sets, and the record SetObjectText fills (+0 a float, +44 the
// screen placement variant).
inline constexpr uint32_t kModelTextByte = 0x90;
inline constexpr uint32_t kTextRecordSize = 48;
inline constexpr uint32_t kTextRecordVariant = 44;
inline constexpr uint32_t kConversionSize = 176;

// A slot record's fields: +0 flag word (its low byte), +4 duration, +8 start stamp, +12 handle,
// +16 capacity (16 bits).
enum SlotWord : uint32_t { kSlotFlag = 0, kSlotDuration = 1, kSlotStamp = 2, kSlotHandle = 3 };
// The four words of a record take bytes 0 to 15, so the 16-bit capacity behind them is reached by
// address and not through words[].
uint32_t SlotCapacityAddress(uint32_t slot) {
  return engine::objects::kTextSlotRecords.address() +
         slot * sizeof(engine::objects::TextSlotRecord) + 16;
}
engine::objects::TextSlotRecord& Slot(uint32_t slot) {
  return engine::objects::kTextSlotRecords[slot];
}

uint8_t Byte(uint32_t address) {
  return At<vdk::be_u8>(address);
}

// The expanded text: the text copied with each "/%f<n>:" and "/%i<n>:" replaced by the float or
// integer value n, within the buffer (a value number past the arrays expands to nothing).
class ExpandedText {
 public:
  // Keeps length at 255 or less throughout, so the closing zero has a place. With integer value 2
  // holding 45, "a/%i2:b" becomes "a45b".
  explicit ExpandedText(uint32_t text) {
    uint32_t length = 0;
    const uint32_t out = buffer_.address();
    for (uint32_t p = text; Byte(p) != 0; ++p) {
      const uint8_t letter = Byte(p + 2);
      const bool placeholder = Byte(p) == '/' && Byte(p + 1) == '%' &&
                               (letter == 'f' || letter == 'F' || letter == 'i' || letter == 'I');
      if (!placeholder) {
        // A plain letter that no longer fits is dropped while the scan goes on to the end of the
        // text.
        if (length + 1 < kExpandedTextSize) At<vdk::be_u8>(out + length++) = Byte(p);
        continue;
      }
      const int32_t n = engine::game::kParseDecimalInt(p + 3);
      const uint32_t value = Value(letter, n);
      // Cannot wrap below zero because length never exceeds 255. At length 250 an eight-letter
      // value has room for 5, so it is cut there and length ends at 255.
      const uint32_t room = kExpandedTextSize - 1 - length;
      const uint32_t add = value == 0 ? 0 : vdk::crt::Strnlen(value, room);
      vdk::crt::Memcpy(out + length, value, add);
      length += add;
      // On to the colon that ends the placeholder (or the end of the text).
      p += 2;
      while (Byte(p + 1) != 0 && Byte(p) != ':') ++p;
      // Without a colon the scan has reached the last letter, and the expansion ends with the
      // value already added: "HP /%i2" gives "HP 45". With one, the loop's own step moves past it.
      if (Byte(p) != ':') break;
    }
    At<vdk::be_u8>(out + length) = 0;
    length_ = length;
  }
  uint32_t address() const { return buffer_.address(); }
  uint32_t length() const { return length_; }

 private:
  // The printed value in the conversion buffer, or 0 for a number past the arrays.
  uint32_t Value(uint8_t letter, int32_t n) {
    // The sign is tested first, since a negative number cast to unsigned would be compared as a
    // huge one.
    if (n < 0 || static_cast<uint32_t>(n) >= builtins::kTextParameterCount) return 0;
    // Both conversions print into the same buffer, so the caller has to copy the text out before
    // it expands the next placeholder.
    const uint32_t text = conversion_.address();
    if (letter == 'f' || letter == 'F') {
      const float f = builtins::kTextFloatParameters[n];
      vdk::crt::Snprintf(text, kConversionSize, builtins::kFloatFormat, {static_cast<double>(f)});
    } else {
      vdk::crt::Itoa(builtins::kTextIntParameters[n], text, 10);
    }
    return text;
  }

  StackLocal<vdk::be_u8[kExpandedTextSize]> buffer_;
  StackLocal<vdk::be_u8[kConversionSize]> conversion_;
  uint32_t length_ = 0;
};

// Writes the first word and the type; the other words of the result stay as they were.
void SetInteger(uint32_t result, uint32_t word) {
  ScriptValue& out = At<ScriptValue>(result);
  out.word[0] = word;
  out.type = kIntegerValue;
}

// Builds the value on the guest stack because the store call takes it by address. The caller
// chooses the type, as the same path stores objects and integers.
void StoreVariable(uint32_t owner, uint8_t number, uint32_t word, uint32_t type) {
  StackLocal<ScriptValue> value;
  value->word[0] = word;
  value->type = type;
  interpreter::kStoreObjectVariable(number, 0, interpreter::VariableHolderOf(owner),
                                    value.address());
}

// The text display's out-parameters and the service that fills them.
struct TextState {
  StackLocal<vdk::be_u8[kTextRecordSize]> record;
  StackLocal<vdk::be_u8> flag;
  StackLocal<vdk::be_u16> capacity;
  StackLocal<vdk::be_s32> duration;
  // Flag, capacity and duration are read back after the call and are also set before it, so a
  // caller fills all three first. The returned word is what the slot keeps as its handle.
  uint32_t Set(uint32_t node, uint32_t text) {
    return engine::objects::kLayoutTextGlyphs(
        engine::objects::TextCursorPtr(record.address()), engine::scene::NodePtr(node), text, 0,
        -1, flag.address(), capacity.address(), duration.address());
  }
};

void SetTranslation(vdk::GuestPtr<Transform> t, const float p[3]) {
  // A transform still marked as identity must lose that mark before it gets a translation, or its
  // kind would contradict its matrix. Other kinds are kept.
  if (t->kind == kTransformKindIdentity) t->kind = kTransformKindGeneral;
  const auto row = engine::transform::RowOf(engine::transform::MatrixOf(t), 3);
  row->x = p[0];
  row->y = p[1];
  row->z = p[2];
  row->w = *image::kOne;
}

// The script's position in two forms: as floats for a direct world position, and cut toward zero
// for a screen position in the chosen view.
struct Placement {
  float position[3];
  int32_t integer[3];
  uint32_t view;
};

// Needs the state after the layout call, since it reads the record. With the draw flag at 0 the
// position is taken as a world position and the scale is left alone; otherwise the point and the
// scale come from the view. It writes the global transform, so a caller that needs the local one
// derives it afterwards.
void Place(uint32_t node, const Placement& where, const TextState& state) {
  const engine::scene::NodePtr n(node);
  const vdk::GuestPtr<Transform> global = n->global.get();
  float p[3] = {where.position[0], where.position[1], where.position[2]};
  if (*builtins::kTextDrawFlag == 0) {
    engine::scene::kUnmarkNodeForList(n);
  } else {
    engine::scene::kMarkNodeForList(n);
    const uint32_t view = kTextViews + kTextViewSize * where.view;
    StackLocal<Vector3> scale;
    // The view's extents at +12 and +8 stretch the first and third axes, while the second stays at
    // one.
    scale->x = static_cast<float>(At<vdk::be_s32>(view + 12)) * *image::kImageFloat10294;
    scale->y = *image::kOne;
    scale->z = static_cast<float>(At<vdk::be_s32>(view + 8)) * *kTextViewDepthScale;
    const float k = *image::kImageFloat5DA0;
    StackLocal<Vector3> point;
    if (Byte(state.record.address() + kTextRecordVariant) != kFixedDepthPlacement) {
      render::core::kScreenPointToWorld(view, point.address(), k * where.integer[0],
                                        k * where.integer[1], k * where.integer[2]);
    } else {
      // In this variant the script's first coordinate is not used: the constant d takes its place
      // in the conversion.
      const float d = *image::kHalf;
      render::core::kScreenPointToWorld(view, point.address(), d, k * where.integer[1],
                                        k * where.integer[2]);
      // Fnmsub gives point.x - x0 * d, so the text is moved back by d times the record's first
      // float before scaling. With x0 10, d 0.5, point.x 2 and scale.x 3 the result is 3 * (2 - 5)
      // = -9.
      const float x0 = At<vdk::be_f32>(state.record.address());
      point->x = scale->x * vdk::ppc::Fnmsub(x0, d, point->x);
    }
    p[0] = point->x;
    p[1] = point->y;
    p[2] = point->z;
    engine::transform::kSetTransformScale(global, scale.ptr());
  }
  SetTranslation(global, p);
  const uint32_t object = n->owner;
  // Each link from owner to motion may be empty, and an empty one ends the chain with the
  // transform already placed.
  const uint32_t motion_cell = object == 0 ? 0 : At<vdk::be_u32>(object + 8);
  if (motion_cell != 0) {
    const uint32_t motion = engine::objects::kReadWord00(motion_cell);
    if (motion != 0) {
      StackLocal<Vector3> point;
      point->x = p[0];
      point->y = p[1];
      point->z = p[2];
      motion::camera::kMotionPlaceAt(motion, node, point.address());
    }
  }
}

}  // namespace

// Reads the arguments strictly in order, then takes one of three ways: a "/-" command, a new
// object when the variable holds none, or a refresh of the existing one. The duration variable is
// both input and output, and the answer is the layout handle, or 0 when there is none.
uint32_t FuncShowTextObject(uint32_t owner, uint32_t first, uint32_t result) {
  Enter(kFuncShowTextObject);
  builtins::ArgumentReader args(owner, first);
  uint8_t style = kNoStyle;
  uint32_t view = kDefaultView;
  if (args.own_index() == kStyledIndex) {
    const uint8_t v = args.RawByte();
    if (v != 0) {
      // The script counts styles from 1: 0 leaves no style and view 4, 1 gives style and view 0, 4
      // gives 3, and 9 is brought down to 3.
      style = static_cast<uint8_t>(v - 1);
      if (style < 4) {
        view = style;
      } else {
        style = 3;
        view = 3;
      }
    }
  }
  // The variable's number is the low byte of the argument's big-endian word. It has to be picked
  // up before Object() evaluates that same argument and moves next() on.
  const uint8_t object_variable = At<vdk::be_u8>(args.next() + 3);
  const uint32_t existing_object = args.Object();
  const uint32_t existing =
      existing_object == 0
          ? 0
          : engine::objects::kGetDescriptorNode(
                engine::objects::component::DescriptorRef(At<vdk::be_u32>(existing_object + 4)))
                .address();
  const uint32_t template_reference = args.Object();
  StackLocal<Vector3> position;
  args.Vector(position.ptr());
  Placement where{};
  where.view = view;
  // Keeps both forms because the draw flag that chooses between them is not read until Place: 12.7
  // is held as 12.7 and 12, -3.9 as -3.9 and -3.
  for (uint32_t k = 0; k < 3; ++k) {
    const float f = At<vdk::be_f32>(position.address() + 4 * k);
    where.position[k] = f;
    where.integer[k] = vdk::ppc::ConvertToInt32TowardZero(f);
  }
  uint32_t text = args.Text();
  if (text == 0) text = kMissingTextText;

  // Tested on the raw text, before expansion, so placeholders in a number list are not replaced.
  if (Byte(text) == '/' && Byte(text + 1) == '-') {
    const uint8_t list = Byte(text + 2);
    if (list == 'w' || list == 'W') engine::objects::kLoadGlyphWidths(text + 3);
    if (list == 'z' || list == 'Z') engine::objects::kLoadCharacterScaleList(text + 3);
    SetInteger(result, 0);
    // The duration argument has not been read yet, so its subtree is stepped over to return the
    // node behind the call.
    return interpreter::kSkipSubtree(args.next());
  }

  const ExpandedText expanded(text);
  // As with the object, the variable's number is taken before RawWord() reads the variable's value
  // and moves on.
  const uint8_t duration_variable = At<vdk::be_u8>(args.next() + 3);
  int32_t duration = static_cast<int32_t>(args.RawWord());
  const uint32_t next = args.next();
  TextState state;
  *state.flag = 1;
  *state.capacity = 0;
  uint32_t handle = 0;
  // One reading serves the whole call, so the stamp and the elapsed time agree.
  const uint32_t now = *engine::objects::kEngineClock;

  if (existing == 0) {
    uint32_t node = 0;
    if (template_reference != 0 &&
        engine::objects::kIsSpawnableObject(engine::objects::pool::ObjectRef(template_reference)) != 0) {
      // The spawn source sits two links behind the template reference, and is followed once the
      // template has passed the spawnable test.
      const uint32_t source = At<vdk::be_u32>(At<vdk::be_u32>(template_reference + 4) + 4);
      StackLocal<Transform> t;
      engine::transform::kSetTransformIdentity(t.ptr());
      // A provisional position for the spawn; Place overwrites it once the text has been laid out.
      const float c[3] = {*image::kOne, *image::kOne, *image::kOne};
      SetTranslation(t.ptr(), c);
      node = engine::objects::kSpawnPooledObject(source, *engine::objects::kWorldRootNode, owner, 0,
                                                 t.address());
    }
    if (node != 0) {
      const engine::scene::NodePtr n(node);
      n->view_slot = style;
      const uint32_t object = n->owner;
      const uint32_t model = object == 0 ? 0 : At<vdk::be_u32>(object);
      if (model != 0) At<vdk::be_u8>(model + kModelTextByte) = 1;
      const uint32_t slot = engine::objects::kAllocateTextSlot();
      // A full table gives an index at or past the count. The object is still made and shown, and
      // each slot write below repeats this test.
      if (slot < kSlotCount) {
        Slot(slot).words[kSlotDuration] = static_cast<uint32_t>(duration);
        Slot(slot).words[kSlotStamp] = now;
        engine::objects::kTextSlotOwner[slot] = node;
      }
      // An owner of another kind is stored as 0, so the variable never receives something that is
      // not a game object.
      StoreVariable(owner, object_variable, n->owner_kind == kGameObjectKind ? object : 0,
                    kObjectValue);
      *state.duration = duration;
      // A text without duration is laid out with the largest capacity, then its own length is
      // recorded. After a 12-letter text, a refresh with 10 letters finds 12 >= 10 and returns
      // early.
      if (duration == 0) {
        *state.capacity = 0xFFFF;
        handle = state.Set(node, expanded.address());
        *state.capacity = static_cast<uint16_t>(expanded.length());
      } else {
        handle = state.Set(node, expanded.address());
      }
      const int32_t returned = *state.duration;
      if (returned != duration) {
        // A negative answer goes back to the script as its magnitude and leaves the slot alone.
        // From 3000, an answer of -500 stores 500 in the variable and keeps 3000 in the slot; 2000
        // goes to both.
        if (returned < 0) {
          duration = -returned;
        } else {
          if (slot < kSlotCount) Slot(slot).words[kSlotDuration] = static_cast<uint32_t>(returned);
          duration = returned;
        }
      }
      if (slot < kSlotCount) {
        Slot(slot).words[kSlotHandle] = handle;
        At<vdk::be_u16>(SlotCapacityAddress(slot)) = *state.capacity;
        Slot(slot).words[kSlotFlag] = *state.flag;
      }
      // Has to come before Place, which reads this record.
      engine::objects::kMeasureTextWidth(expanded.address(),
                                         engine::objects::TextCursorPtr(state.record.address()));
      Place(node, where, state);
      // Place set the global transform, so the local one is derived from it before the object is
      // refreshed.
      engine::scene::kDeriveLocalTransform(n);
      motion::animation::kRefreshObject(node);
      StoreVariable(owner, duration_variable, static_cast<uint32_t>(duration), kIntegerValue);
    } else {
      // Without a node the duration goes back unchanged, and the handle is still 0.
      StoreVariable(owner, duration_variable, static_cast<uint32_t>(duration), kIntegerValue);
    }
    SetInteger(result, handle);
    return next;
  }

  const uint32_t slot = engine::objects::kFindTextSlot(existing);
  if (slot >= kSlotCount) {
    // An object the slot table does not hold keeps its text.
    SetInteger(result, 0);
    return next;
  }
  // Fits easily, since an expanded text has at most 255 letters.
  const auto length = static_cast<int16_t>(expanded.length());
  *state.capacity = At<vdk::be_u16>(SlotCapacityAddress(slot));
  handle = Slot(slot).words[kSlotHandle];
  // Nothing to rebuild when the capacity already covers the text; the duration variable is not
  // written. The comparison is signed, so a stored 0xFFFF counts as -1 and does not stop here.
  if (static_cast<int16_t>(uint16_t{*state.capacity}) >= length) {
    SetInteger(result, handle);
    return next;
  }
  *state.flag = static_cast<uint8_t>(uint32_t{Slot(slot).words[kSlotFlag]});
  // Unsigned subtraction stays right when the clock wraps: now 0x10 and stamp 0xFFFFFFF0 give 32.
  const uint32_t elapsed = now - Slot(slot).words[kSlotStamp];
  // Compares with the script's duration, not the slot's. A duration of 0 therefore goes to the
  // other branch at once.
  if (elapsed < static_cast<uint32_t>(duration)) {
    if (handle != 0) {
      // The layout gets the slot's duration, and the script's value survives if the call leaves
      // that unchanged. The start stamp is not moved in this branch.
      const auto s = static_cast<int32_t>(uint32_t{Slot(slot).words[kSlotDuration]});
      *state.duration = s;
      handle = state.Set(existing, expanded.address());
      const int32_t r = *state.duration;
      if (r != s) {
        if (r >= 0) {
          Slot(slot).words[kSlotDuration] = static_cast<uint32_t>(r);
          duration = r;
        } else {
          duration = -r;
        }
      }
    }
  } else {
    // The time has run out, so the slot's own duration replaces the script's and a new period
    // begins.
    const auto s = static_cast<int32_t>(uint32_t{Slot(slot).words[kSlotDuration]});
    duration = s;
    *state.duration = s;
    if (s == 0) {
      // Built again while its capacity is below the text's length and the duration stays 0;
      // a build that does not grow the capacity ends the repeat.
      for (;;) {
        // With length 20 and capacity 8, a build that reaches 16 is repeated and one that reaches
        // 24 ends the loop. Each further round needs a larger 16-bit capacity, so the rounds are
        // finite.
        const uint16_t before = *state.capacity;
        handle = state.Set(existing, expanded.address());
        const auto capacity = static_cast<int16_t>(uint16_t{*state.capacity});
        if (!(capacity < length) || *state.duration != 0) break;
        if (!(uint16_t{*state.capacity} > before)) break;
      }
    } else {
      handle = state.Set(existing, expanded.address());
    }
    Slot(slot).words[kSlotStamp] = now;
    // The service leaves its duration in place: that is the duration from here on.
    const int32_t r = *state.duration;
    duration = r;
    if (r != s) {
      if (r < 0) {
        duration = -r;
        // The clock is read again here, so this stamp is taken after the layout, while the slot
        // keeps its old duration.
        Slot(slot).words[kSlotStamp] = *engine::objects::kEngineClock;
      } else {
        Slot(slot).words[kSlotDuration] = static_cast<uint32_t>(r);
      }
    }
  }
  // Shared by both branches and placed after them, because the layout may have changed handle,
  // capacity and flag. If it was not called, the loaded values go back.
  Slot(slot).words[kSlotHandle] = handle;
  At<vdk::be_u16>(SlotCapacityAddress(slot)) = *state.capacity;
  Slot(slot).words[kSlotFlag] = *state.flag;
  StoreVariable(owner, duration_variable, static_cast<uint32_t>(duration), kIntegerValue);
  SetInteger(result, handle);
  return next;
}
VDK_GUEST_FUNCTION(kFuncShowTextObject, FuncShowTextObject);

}  // namespace tavo::script::queries
