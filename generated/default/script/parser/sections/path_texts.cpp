// Section path and directory texts. The two split operations work on a copy of
// their input in a working text on the guest stack; an input that does not fit
// it is refused (kPathTooLong) before any output is written.
#include "script/parser/sections/path_texts.h"

#include <vdkruntime/crt/memory_string.h>

#include "script/parser/files/search_directories.h"
#include "script/parser/recovery/errors.h"
#include "script/parser/sections/analysis_records.h"
#include "script/parser/sections/section_records.h"
#include "script/parser/stream/stream_records.h"

namespace tavo::script::parser {
namespace {

using vdk::be_u8;
using vdk::guest::At;

void MakeEmpty(uint32_t out) {
  if (out != 0) At<be_u8>(out) = 0;
}

// Copies the guest text at source into the working text, refusing one that does
// not fit.
void CopyIntoWorkingText(uint32_t working, uint32_t source) {
  const uint32_t length = vdk::crt::Strnlen(source, kPathTextSize);
  if (length >= kPathTextSize)
    RaiseParse(kPathTooLong, {}, vdk::guest::ReadString(source, 64) + "...");
  vdk::crt::Memcpy(working, source, length + 1);
}

// Appends the host text to the guest text at out.
void AppendHostText(uint32_t out, std::string_view text) {
  const uint32_t end = out + vdk::crt::Strlen(out);
  vdk::guest::WriteString(end, text, text.size() + 1);
}

}  // namespace

void SplitSectionPath(uint32_t full_name, uint32_t parent_out, uint32_t type_out,
                      uint32_t qualifier_out) {
  vdk::guest::Enter<"SplitSectionPath">();
  RunRecoverable([&] {
    vdk::guest::StackLocal<PathText> working;
    const uint32_t w = working.address();
    CopyIntoWorkingText(w, full_name);
    MakeEmpty(parent_out);
    MakeEmpty(type_out);
    MakeEmpty(qualifier_out);
    uint32_t colon = vdk::crt::Strrchr(w, kQualifierSeparator);
    const uint32_t caret = vdk::crt::Strrchr(w, kSectionSeparator);
    // A colon before the last caret belongs to the parent (a drive or device
    // prefix).
    if (colon != 0 && caret != 0 && colon < caret) colon = 0;
    if (colon != 0 && qualifier_out != 0) vdk::crt::Strcpy(qualifier_out, colon + 1);
    uint32_t type = w;
    if (caret != 0) {
      At<be_u8>(caret) = 0;
      if (parent_out != 0) vdk::crt::Strcpy(parent_out, w);
      type = caret + 1;
    }
    if (type_out != 0) {
      if (colon != 0) At<be_u8>(colon) = 0;
      vdk::crt::Strcpy(type_out, type);
    }
  });
}

void JoinSectionPath(uint32_t out, uint32_t parent, uint32_t type, uint32_t qualifier) {
  vdk::guest::Enter<"JoinSectionPath">();
  RunRecoverable([&] {
    At<be_u8>(out) = 0;
    if (parent != 0) {
      vdk::crt::Strcat(out, parent);
      AppendHostText(out, std::string_view(&kSectionSeparator, 1));
    }
    vdk::crt::Strcat(out, type);
    if (qualifier != 0 && At<be_u8>(qualifier) != 0) {
      AppendHostText(out, std::string_view(&kQualifierSeparator, 1));
      vdk::crt::Strcat(out, qualifier);
    }
  });
}

void SplitSearchDirectoryPrefix(uint32_t path, uint32_t dir_out, uint32_t rest_out) {
  vdk::guest::Enter<"SplitSearchDirectoryPrefix">();
  RunRecoverable([&] {
    vdk::guest::StackLocal<PathText> working;
    const uint32_t w = working.address();
    CopyIntoWorkingText(w, path);
    MakeEmpty(dir_out);
    MakeEmpty(rest_out);
    const auto registered = [](uint32_t text) {
      return static_cast<bool>(FindSearchDirectoryByText(text));
    };
    const auto cut = [](uint32_t at) { At<be_u8>(at) = 0; };
    const auto restore = [](uint32_t at) { At<be_u8>(at) = '\\'; };
    uint32_t cur = w;
    for (;;) {
      uint32_t sep = vdk::crt::Strchr(cur, '\\');
      if (sep != 0) cut(sep);
      // The last component is the file name: a run of registered directories
      // needs a backslash after it, so a registered text with none behind it is
      // left to the rest.
      if (sep == 0 || !registered(cur)) {
        if (sep != 0) restore(sep);
        if (rest_out != 0) vdk::crt::Strcpy(rest_out, cur);
        break;
      }
      uint32_t last = 0;
      while (sep != 0 && registered(cur)) {
        restore(sep);
        last = sep;
        sep = vdk::crt::Strchr(sep + 1, '\\');
        if (sep != 0) cut(sep);
      }
      cut(last);
      if (sep != 0) restore(sep);
      if (dir_out != 0) {
        vdk::crt::Strcat(dir_out, cur);
        if (sep != 0) AppendHostText(dir_out, kRootJoin);
      }
      cur = last + 1;
      if (sep == 0) {
        if (rest_out != 0) vdk::crt::Strcpy(rest_out, cur);
        break;
      }
    }
    if (dir_out != 0) {
      const uint32_t length = vdk::crt::Strlen(dir_out);
      if (length != 0 && At<be_u8>(dir_out + length - 1) == '\\') cut(dir_out + length - 1);
    }
  });
}

void ConvertSlashesToBackslashes(uint32_t a, uint32_t b) {
  vdk::guest::Enter<"ConvertSlashesToBackslashes">();
  RunRecoverable([&] {
    for (const uint32_t text : {a, b}) {
      for (uint32_t p = text; At<be_u8>(p) != 0; ++p) {
        if (At<be_u8>(p) == '/') At<be_u8>(p) = '\\';
      }
    }
  });
}

}  // namespace tavo::script::parser
