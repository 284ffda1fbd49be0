// A text object's layout: the text broken into lines that fit the cursor's width, each line
// aligned, each character's glyph element copied from the font into the next channel of the
// object's text pose and that channel's node placed with a small random offset; or, given a
// line-record array, only the lines measured.
#include <cstdint>
#include <cstring>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>

#include "engine/objects/objects_api.h"
#include "engine/objects/objects_services_api.h"
#include "engine/objects/objects_text_api.h"
#include "engine/objects/text/text_internal.h"
#include "engine/transform/transform_api.h"
#include "engine/transform/transform_ops_api.h"
#include "motion/animation/actions/action_control_records.h"
#include "motion/animation/animation_api.h"
#include "resource/shared/shared_api.h"

namespace tavo::engine::objects {

namespace {

using text::CharAt;
using text::Unset;
using AnimationPtr = vdk::GuestPtr<AnimationComponent>;
using TransformPtr = vdk::GuestPtr<transform::Transform>;

AnimationPtr AnimationOf(scene::NodePtr node) {
  if (!node || node->owner == 0) return AnimationPtr();
  return AnimationPtr(vdk::GuestPtr<GameObject>(node->owner)->animation);
}

// The glyph of a character with the glyph base (its low 16 bits, signed); -1 below the space.
int32_t GlyphOf(uint8_t character) {
  if (character < 0x20) return -1;
  return static_cast<int16_t>(kGlyphIndexOfChar(character) + static_cast<int16_t>(*kGlyphBase));
}

// The channel's entry of the component's table, a null pointer past its entries.
vdk::GuestPtr<ChannelRecord> ChannelEntry(AnimationPtr animation, uint32_t channel) {
  if (animation->channels == 0 || channel >= animation->channel_count)
    return vdk::GuestPtr<ChannelRecord>();
  return vdk::GuestPtr<ChannelRecord>(animation->channels) + channel;
}

// Moves the transform to (x, unset, z), making an identity a translation, and scales it by
// scale on every axis when that differs from 1 by more than the transform tolerance.
void PlaceTransform(TransformPtr t, float x, float z, float scale) {
  const vdk::GuestPtr<transform::Vector4> row =
      transform::TranslationRowOf(transform::MatrixOf(t));
  row->x = x;
  row->y = Unset();
  row->z = z;
  row->w = text::DefaultScale();
  if (t->kind == transform::kKindIdentity) t->kind = transform::kKindTranslation;
  const float difference = scale - text::DefaultScale();
  const float magnitude = difference < 0.0f ? -difference : difference;
  if (magnitude > *image::kTransformTolerance) {
    vdk::guest::StackLocal<transform::Vector3> factors;
    factors->x = scale;
    factors->y = scale;
    factors->z = scale;
    transform::kSetTransformScale(t, factors.ptr());
  }
}

float Jitter(float range) {
  return resource::shared::kRandomFloat(*kTextRandomStream, -range, range);
}

struct StepBytes {
  vdk::be_u8 character;
  vdk::be_u8 line_break;
};

// Whether the step at position breaks the line; the cursor is left as it was.
bool StepBreaksLine(TextCursorPtr cursor, scene::NodePtr owner, uint32_t position,
                    uint32_t character, uint32_t line_break) {
  uint8_t saved[sizeof(TextCursor)];
  std::memcpy(saved, &*cursor, sizeof(saved));
  AdvanceTextCursor(cursor, owner, position, character, line_break);
  const bool breaks = CharAt(line_break, 0) != 0;
  std::memcpy(&*cursor, saved, sizeof(saved));
  return breaks;
}

}  // namespace

void LayoutText(uint32_t cursor_address, uint32_t owner_address, uint32_t text_address,
                int32_t start, int32_t length, float width, int32_t lines_address,
                int32_t last_line_word) {
  vdk::guest::Enter(kLayoutText);
  const TextCursorPtr cursor(cursor_address);
  const scene::NodePtr owner(owner_address);
  const AnimationPtr animation = AnimationOf(owner);
  if (!animation) return;
  const uint32_t pose = animation->word_10;
  const uint32_t pose_channels = motion::animation::kGetPoseChannelCount(pose);
  const uint32_t lines = static_cast<uint32_t>(lines_address);
  // Counted down once per line without wrapping: a text of more lines than 16 bits hold writes
  // no record past the last one allowed.
  int32_t last_line = static_cast<int16_t>(last_line_word);
  // The text ends at its terminator whatever length and start say.
  const uint32_t text_length = vdk::crt::Strlen(text_address);
  if (length < 0 || static_cast<uint32_t>(length) > text_length)
    length = static_cast<int32_t>(text_length);
  const uint32_t end = text_address + static_cast<uint32_t>(length);
  uint32_t p = start > 0 && static_cast<uint32_t>(start) < static_cast<uint32_t>(length)
                   ? text_address + static_cast<uint32_t>(start)
                   : (start > 0 ? end : text_address);
  uint16_t channel = 0;
  uint32_t line = 0;
  InitTextCursor(cursor, owner, width);
  vdk::guest::StackLocal<vdk::be_f32> used;
  vdk::guest::StackLocal<StepBytes> bytes;
  const uint32_t character = bytes.address() + offsetof(StepBytes, character);
  const uint32_t line_break = bytes.address() + offsetof(StepBytes, line_break);
  while (p < end) {
    const uint32_t line_start = p;
    int16_t count = MeasureTextLine(cursor, owner, p, used.ptr());
    // A character wider than the line (with the option groups before it) takes a line of its
    // own; a line break is left to the end of the line.
    if (count <= 0 && !StepBreaksLine(cursor, owner, p, character, line_break)) count = 1;
    float x0 = Unset();
    if (cursor->justification == kJustifyCentre) {
      x0 = (cursor->width - *used) * *image::kHalf;
    } else if (cursor->justification == kJustifyRight) {
      x0 = cursor->width - *used;
    }
    const bool records = lines != 0 && last_line >= 0;
    const vdk::GuestPtr<TextLineRecord> record = vdk::GuestPtr<TextLineRecord>(lines) + line;
    if (records) record->first = static_cast<uint16_t>(p - text_address);
    for (int16_t k = 0; k < count && p < end; ++k) {
      p = AdvanceTextCursor(cursor, owner, p, character, line_break);
      if (p == 0) p = end;  // the text ended
      if (lines != 0) continue;
      const int32_t glyph = GlyphOf(bytes->character);
      const uint32_t font = cursor->glyph_set;
      const int32_t font_glyphs = motion::animation::kGetPoseChannelCount(font);
      // A text longer than the pose has channels stops placing glyphs at its last channel.
      if (glyph >= 0 && glyph < font_glyphs && channel < pose_channels) {
        motion::animation::kCopyPoseChannel(pose, font, channel, static_cast<uint32_t>(glyph));
        const vdk::GuestPtr<ChannelRecord> entry = ChannelEntry(animation, channel);
        const scene::NodePtr node(entry ? static_cast<uint32_t>(entry->node) : 0u);
        if (node && node->local.get().address() != 0) {
          const float jitter = cursor->jitter;
          const float r1 = Jitter(jitter);
          const float r2 = Jitter(jitter);
          PlaceTransform(node->local, cursor->pen_x + r1 + x0, cursor->line_y + r2,
                         cursor->text_scale);
        }
      }
      channel = static_cast<uint16_t>(channel + 1);
    }
    if (records) {
      record->end = static_cast<uint16_t>(p - text_address);
      record->offset_x = x0;
      record->word_08 = Unset();
      record->line_y = cursor->line_y;
    }
    if (p < end) {
      bool new_line = true;
      if (CharAt(p, 0) == '/') {
        // An escape that breaks the line is consumed; any other begins the next line's first
        // character, which a width break left there.
        uint8_t saved[sizeof(TextCursor)];
        std::memcpy(saved, &*cursor, sizeof(saved));
        const uint32_t after = AdvanceTextCursor(cursor, owner, p, character, line_break);
        if (bytes->line_break != 0) {
          p = after != 0 ? after : end;
          new_line = false;
        } else {
          std::memcpy(&*cursor, saved, sizeof(saved));
        }
      }
      if (new_line) {
        cursor->line_y = cursor->line_y - cursor->line_height;
        cursor->pen_x = Unset();
        cursor->advance = Unset();
      }
    }
    if (last_line >= 0) --last_line;
    ++line;
    if (p == line_start) break;  // nothing of the text fits any more
  }
  if (lines != 0) return;
  const uint32_t font = cursor->glyph_set;
  if (font == 0) return;
  for (uint32_t c = channel; c < pose_channels; ++c)
    motion::animation::kCopyPoseChannel(pose, font, c, 0);
}
VDK_GUEST_FUNCTION(kLayoutText, LayoutText);

void PlaceGlyphChannel(scene::NodePtr owner, uint32_t channel, uint32_t glyph, float x, float y,
                       float advance, float jitter, float scale) {
  vdk::guest::Enter(kPlaceGlyphChannel);
  const AnimationPtr animation = AnimationOf(owner);
  if (!animation) return;
  const vdk::GuestPtr<ChannelRecord> entry = ChannelEntry(animation, channel);
  if (!entry) return;  // a channel the object does not have
  const scene::NodePtr node(motion::animation::kCreateGlyphNode());
  if (!node) return;
  kLinkNodeLastChild(owner, node);
  entry->undriven = 1;
  entry->node = node.address();
  const uint32_t pose = animation->word_10;
  uint32_t shown = 0;
  if (pose != 0 && glyph < motion::animation::kGetPoseChannelCount(pose)) {
    const vdk::GuestPtr<motion::animation::PoseBuffer> buffer(pose);
    shown = vdk::guest::At<vdk::be_u32>(buffer->current_elements +
                                        motion::animation::kPoseElementSize * glyph + 4);
  }
  node->owner_kind = shown == 0 ? kBlankGlyphOwnerKind : kGlyphOwnerKind;
  const TransformPtr t = node->local;
  if (!t) return;
  transform::kSetTransformIdentity(t);
  const float r1 = Jitter(jitter);
  const float r2 = Jitter(jitter);
  // The glyph stands at the middle of its advance.
  PlaceTransform(t, x + advance * *image::kHalf + r1, y + r2, scale);
}
VDK_GUEST_FUNCTION(kPlaceGlyphChannel, PlaceGlyphChannel);

}  // namespace tavo::engine::objects
