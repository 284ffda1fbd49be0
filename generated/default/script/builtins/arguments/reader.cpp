// The built-ins' argument readers.
#include "script/builtins/arguments/reader.h"

#include <bit>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/ppc/fpu.h>
#include <vdk/ppc/image.h>

#include "engine/objects/objects_component_api.h"
#include "engine/objects/objects_records.h"
#include "engine/scene/scene_records.h"
#include "frontend/ui/ui_api.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_error_codes.h"
#include "script/interpreter/interpreter_tables.h"

namespace tavo::script::builtins {

using interpreter::ScriptValue;

// The type decides how the same bits are read: word 0x40200000 is 2.5 as a float and gives 2, but
// under an integer type it gives 1075838976.
int32_t IntegerForm(const ScriptValue& value) {
  if (value.type == interpreter::kFloatValue) {
    return vdk::ppc::ConvertToInt32TowardZero(std::bit_cast<float>(uint32_t{value.word[0]}));
  }
  return static_cast<int32_t>(uint32_t{value.word[0]});
}

ArgumentReader::ArgumentReader(uint32_t owner, uint32_t first_argument)
    : owner_(owner), first_argument_(first_argument), next_(first_argument) {}

// Leaves next_ where it is, so a handler that stops early has to return this result and not
// next().
uint32_t ArgumentReader::SkipRest() const {
  return interpreter::kSkipToBlockEnd(next_);
}

// The other reading forms come through here, so each one moves next_ past exactly one argument and
// overwrites the value the previous one left.
void ArgumentReader::Any() {
  next_ = interpreter::kEvaluateScriptNode(owner_, next_, value_.address());
}

int32_t ArgumentReader::Integer() {
  Any();
  return IntegerForm(*value_);
}

float ArgumentReader::Float() {
  Any();
  return FloatForm(*value_);
}

// The detour through Float() shows for large integers: 16777217 becomes 16777216 here, while
// Integer() returns it exactly.
int32_t ArgumentReader::TruncatedFloat() {
  return static_cast<int32_t>(vdk::ppc::ConvertToInt32TowardZero(Float()));
}

// A float of 3000000000 comes through whole, where the 32-bit form would stop at 2147483647.
int64_t ArgumentReader::TruncatedFloat64() {
  return static_cast<int64_t>(vdk::ppc::ConvertToInt64TowardZero(Float()));
}

uint32_t ArgumentReader::RawWord() {
  Any();
  return value_->word[0];
}

float ArgumentReader::RawFloat() {
  return std::bit_cast<float>(RawWord());
}

uint32_t ArgumentReader::Object() {
  return CheckedObject(RawWord());
}

uint32_t ArgumentReader::List() {
  const uint32_t list = RawWord();
  if (list == 0 || interpreter::IsLiveScriptList(list)) return list;
  interpreter::kReportScriptError(interpreter::kErrorBadScriptAddress, 0);
  return 0;
}

uint32_t ArgumentReader::Record(engine::objects::LiveKind kind, uint32_t size) {
  return CheckedRecord(kind, RawWord(), size);
}

// A result of 0 stands for both an absent and a refused record, and only the second has been
// reported, so a caller has to test for 0 before using the address.
uint32_t CheckedRecord(engine::objects::LiveKind kind, uint32_t address, uint32_t size) {
  if (address == 0 || engine::objects::IsLiveRecord(kind, address, size)) return address;
  interpreter::kReportScriptError(interpreter::kErrorBadScriptAddress, 0);
  return 0;
}

uint32_t ArgumentReader::DataRecord(uint32_t size) {
  return CheckedDataRecord(RawWord(), size);
}

namespace {

// Ranges are half open, so blocks that merely touch do not overlap: 16 bytes at 0x1000 end at
// 0x1010 and miss a range starting there. The 64-bit sum keeps an address near the top of the
// 32-bit space from wrapping to a small end.
bool Overlaps(uint32_t address, uint32_t size, uint64_t start, uint64_t end) {
  return uint64_t{address} + size > start && address < end;
}
bool OverlapsTable(uint32_t address, uint32_t size, const vdk::guest::ImageTable& table) {
  return Overlaps(address, size, table.address,
                  uint64_t{table.address} + table.stride * table.count);
}

}  // namespace

uint32_t CheckedDataRecord(uint32_t address, uint32_t size) {
  if (address == 0) return 0;
  // The image's constants and code, and the built-in tables scripts are dispatched through, hold
  // no record the game's data makes.
  const bool in_image = Overlaps(address, size, vdk::image::kImageBase,
                                 uint64_t{vdk::image::kCodeBase} + vdk::image::kCodeSize) ||
                        OverlapsTable(address, size, interpreter::kProcedureTable) ||
                        OverlapsTable(address, size, interpreter::kFunctionTable) ||
                        OverlapsTable(address, size, interpreter::kConditionTable);
  // Acceptance is by exclusion, in contrast to CheckedRecord, which looks the address up among
  // live records: a single byte shared with the image, a table or a live record is enough for a
  // refusal.
  if (vdk::guest::HoldsBytes(address, size) && !in_image &&
      !engine::objects::OverlapsLiveRecord(address, size)) {
    return address;
  }
  interpreter::kReportScriptError(interpreter::kErrorBadScriptAddress, 0);
  return 0;
}

uint32_t CheckedObject(uint32_t address) {
  return CheckedRecord(engine::objects::LiveKind::kGameObject, address,
                       sizeof(engine::objects::GameObject));
}

uint32_t CheckedNode(uint32_t address) {
  return CheckedRecord(engine::objects::LiveKind::kHandle, address,
                       sizeof(engine::scene::SceneNode));
}

uint32_t ArgumentReader::Vector(vdk::GuestPtr<engine::transform::Vector3> into) {
  Any();
  // Moved as words, so that any bit pattern (a NaN's payload included) arrives unchanged.
  auto words = into.As<vdk::be_u32>();
  // Copied out because the next evaluation reuses value_; a handler can then read further
  // arguments and still hold the vector.
  words[0] = uint32_t{value_->word[0]};
  words[1] = uint32_t{value_->word[1]};
  words[2] = uint32_t{value_->word[2]};
  return into.address();
}

uint32_t ArgumentReader::Text() {
  Any();
  return TextOfValue();
}

// Evaluates nothing and leaves next_ alone, so it can follow another form, such as Integer(), on
// the same argument.
uint32_t ArgumentReader::TextOfValue() const {
  const uint32_t text = interpreter::kGetValueText(value_.address());
  if (text == 0 || ReadableText(text) != 0) return text;
  interpreter::kReportScriptError(interpreter::kErrorBadScriptAddress, 0);
  return 0;
}

namespace {

// A text to write, or the report of a text refused.
TextToWrite Checked(uint32_t text, const TextToWrite& checked) {
  // The original address tells the two empty outcomes apart: 0 means there was no text and stays
  // silent, while a nonzero address with an empty result was refused.
  if (text != 0 && !checked)
    interpreter::kReportScriptError(interpreter::kErrorBadScriptAddress, 0);
  return checked;
}

}  // namespace

TextToWrite ArgumentReader::TextToWriteArgument() {
  Any();
  return TextToWriteOfValue();
}

TextToWrite ArgumentReader::TextToWriteOfValue() const {
  const uint32_t type = value_->type;
  if (type != interpreter::kTextValue && type != interpreter::kTextIdValue) return {};
  const uint32_t text = interpreter::kGetValueText(value_.address());
  return Checked(
      text, type == interpreter::kTextValue ? ScriptTextToWrite(text) : LocalizedTextToWrite(text));
}

TextToWrite ArgumentReader::LocalizedTextToWriteArgument() {
  const uint32_t text = frontend::ui::kGetLocalizedText(RawWord());
  return Checked(text, LocalizedTextToWrite(text));
}

}  // namespace tavo::script::builtins
