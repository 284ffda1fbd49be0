// The text form of a result record.
#include "online/shared_objects/texts/result_text.h"

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>

#include "online/foundation/framework/constant.h"
#include "online/foundation/results/results_records.h"
#include "online/foundation/text/builder.h"
#include "online/foundation/text/text_records.h"
#include "online/strings/text/framework_string.h"

namespace tavo::online::shared_objects {
namespace {

using vdk::guest::At;

constinit const foundation::FrameworkConstantText kLabel{kResultTextLabel};
constinit const foundation::FrameworkConstantText kAt{kResultTextAt};
constinit const foundation::FrameworkConstantText kLine{kResultTextLine};
constinit const foundation::FrameworkConstantText kClose{kResultTextClose};

}  // namespace

uint32_t TextBuilderAppendResult(uint32_t builder, uint32_t result) {
  vdk::guest::Enter<"TextBuilderAppendResult">();
  const foundation::FrameworkResult& record = At<foundation::FrameworkResult>(result);
  {
    vdk::guest::StackLocal<foundation::TextBuilder> code;
    foundation::TextBuilderInit(code.address());
    foundation::TextBuilderAppendString(code.address(), kLabel.Address());
    foundation::TextBuilderSetAlternateFormat(code.address());
    foundation::TextBuilderAppendIntegerAlt(code.address(), record.code);
    foundation::TextBuilderAppendString(builder, foundation::TextBuilderText(code.address()));
    foundation::TextBuilderDestroy(code.address());
  }
  if (const uint32_t location = record.location; location != 0) {
    foundation::TextBuilderAppendString(builder, kAt.Address());
    foundation::TextBuilderAppendString(builder, location);
    foundation::TextBuilderAppendString(builder, kLine.Address());
    foundation::TextBuilderAppendIntegerAlt(builder, record.line);
    foundation::TextBuilderAppendString(builder, kClose.Address());
  }
  return builder;
}

void ResultToText(uint32_t result, uint32_t text) {
  vdk::guest::Enter<"ResultToText">();
  vdk::guest::StackLocal<foundation::TextBuilder> builder;
  foundation::TextBuilderInit(builder.address());
  TextBuilderAppendResult(builder.address(), result);
  strings::StringAssignCStr(text, foundation::TextBuilderText(builder.address()));
  foundation::TextBuilderDestroy(builder.address());
}

}  // namespace tavo::online::shared_objects
