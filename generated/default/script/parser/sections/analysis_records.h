// The section walk's and the file analysis's own values and process-wide words: what a section type
// handler is told (SectionEvent), what it answers (SectionVerdict), the analysis flags, and the
// skip target the walk keeps between analyses.
#pragma once

#include <cstdint>
#include <string_view>

#include <vdk/guest/guest.h>

#include "script/parser/parser_records.h"

namespace tavo::script::parser {

// What a section type handler is told.
enum class SectionEvent : uint32_t {
  kReEvaluate = 0,          // a nested walk returned; the handler is not called
  kSectionBegins = 1,       // the walk of the section starts
  kEntryLine = 2,           // an entry line of the section was read
  kNestedSectionOpens = 3,  // a nested section's opening line was read
  kNestedSectionEnded = 4,  // the walk of a nested section returned
  kSectionEnds = 5,         // the section's closing line was read
  kAlreadyAnalysed = 6,     // the section has an entry already and is skipped
};

// What a handler answers; any other value acts as kContinue.
enum class SectionVerdict : uint32_t {
  kContinue = 0,           // a pending skip goes on
  kStopSkipping = 1,       // target = the current depth: a pending skip is cancelled
  kSkipRestOfSection = 2,  // target = depth - 1
  kSkipToTopSection = 3,   // target = 1
  kSkipAll = 4,            // target = 0
};

// AnalysisFlags (unsigned 16-bit): bit value 8 checks the reference first, bit value 2 forces the
// walk of sections analysed before.
inline constexpr uint16_t kAnalysisForce = 2;
inline constexpr uint16_t kAnalysisCheckReference = 8;

// The skip target's value when no skip is pending.
inline constexpr int32_t kNoSkipTarget = -1;

// Words of the argument block handed with the nested-section events: type word, qualifier, full
// name, section values, and a terminating null.
inline constexpr uint32_t kNestedEventWords = 5;
// The argument block that receives a line's converted arguments: 19 arguments and a null.
inline constexpr uint32_t kArgumentBlockWords = 20;

// The directive names CheckMarkerDirective looks for (compared ignoring case): the first is
// passed over, the second writes a note naming the section to the parser's log.
inline constexpr std::string_view kQuietMarker = "Update";
inline constexpr std::string_view kNoteMarker = "Break";

// Nested parse levels (sections inside sections, analyses started from inside a walk) are bounded
// so that a deep or self-including script ends with an error instead of exhausting the stacks.
inline constexpr uint32_t kMaxNestedLevels = 128;
// Analyses running inside each other (each holds two path texts on the guest stack); one beyond
// the bound is refused, as an include cycle when an enclosing level reads the same file.
inline constexpr uint32_t kMaxNestedAnalyses = 32;

// The working texts of the reference and path operations (file path, full reference, section and
// directory path copies) hold this many bytes, the terminator included; longer texts are refused.
inline constexpr uint32_t kPathTextSize = 1024;
// Such a working text, as a guest stack local.
struct PathText {
  char text[kPathTextSize];
};

// Process-wide words of the walk and the analysis, placed by this port in the image's free
// uninitialised data (0x82CC2000..0x82CC3FFF belongs to the walk and analysis).
inline constexpr uint32_t kWalkGlobalsBase = kWalkRangeFirst;
inline constexpr uint32_t kWalkGlobalsEnd = kWalkRangeEnd;
// SectionEventTarget: the signed skip target whose address the walk hands to the dispatcher.
inline constexpr vdk::GuestPtr<vdk::be_s32> kSectionEventTarget{kWalkGlobalsBase};
// The number of analyses running inside each other.
inline constexpr vdk::GuestPtr<vdk::be_u32> kRunningAnalyses{kWalkGlobalsBase + 4};
inline constexpr uint32_t kWalkGlobalsUsedEnd = kWalkGlobalsBase + 8;
static_assert(kWalkGlobalsUsedEnd <= kWalkGlobalsEnd);

}  // namespace tavo::script::parser
