// Locating a script file under the base directory, the bare name and the search directories
// (then under the two search roots), opening it, and reading its head.
#include "script/parser/files/opening.h"

#include <string>
#include <string_view>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/files/unbuffered_io.h>

#include "script/parser/file_tables_records.h"
#include "script/parser/files/script_files.h"
#include "script/parser/files/search_roots.h"
#include "script/parser/lines/analysis.h"
#include "script/parser/recovery/errors.h"
#include "script/parser/sections/walk.h"
#include "script/parser/stream/script_stream.h"
#include "script/parser/tables/entry_lists.h"
#include "script/parser/tables/memory_blocks.h"

namespace tavo::script::parser {
namespace {

using vdk::GuestPtr;

constexpr uint32_t kNotFoundLine = 947;
constexpr uint32_t kRewindLine = 857;
constexpr uint32_t kResumeLine = 887;
// A trial path: a search root, the joining text and a candidate.
constexpr uint32_t kTrialPathSize = kSearchRootSize + kRootJoin.size() + kFileNameSize;

// The candidate paths of a name, in search order: base directory + name (when there is a base
// directory), the name, each search directory + name. A candidate that does not fit a stream's
// found path is refused.
std::vector<std::string> CandidatePaths(uint32_t name) {
  const std::string bare = vdk::guest::ReadString(name, kFileNameSize);
  std::vector<std::string> candidates;
  const auto add = [&](std::string candidate) {
    if (candidate.size() >= kFileNameSize)
      RaiseParse(kPathTooLong, StandardLocationText(), candidate);
    candidates.push_back(std::move(candidate));
  };
  const std::string base = vdk::guest::ReadString(kBaseDirectory, kDirectoryTextSize - 1);
  if (!base.empty()) add(base + bare);
  add(bare);
  WalkLiveSlots(kSearchDirectoryList, [&](uint32_t, uint32_t item) {
    const GuestPtr<SearchDirectory> directory(item);
    add(vdk::guest::ReadString(directory.Field(&SearchDirectory::text).address(),
                               kDirectoryTextSize - 1) +
        bare);
    return false;
  });
  return candidates;
}

// The path tried on disk for a candidate: the candidate itself in pass 0; under a search root
// the candidate's part from its first backslash, or the joining text and the whole candidate.
std::string TrialPath(std::string_view root, const std::string& candidate) {
  if (root.empty()) return candidate;
  const size_t backslash = candidate.find('\\');
  if (backslash != std::string::npos) return std::string(root) + candidate.substr(backslash);
  return std::string(root) + std::string(kRootJoin) + candidate;
}

// strncmp of six bytes against the signature.
bool IsBinarySignature(uint32_t head) {
  const uint8_t* bytes = vdk::guest::HostOf(head);
  for (size_t i = 0; i < kBinaryScriptSignature.size(); ++i) {
    const auto expected = static_cast<uint8_t>(kBinaryScriptSignature[i]);
    if (bytes[i] != expected) return false;
    if (expected == 0) return true;
  }
  return true;
}

// Frees a dictionary's texts and their array (all in block 0) and empties it.
void FreeDictionaryTexts(GuestPtr<StreamDictionary> dictionary) {
  const uint32_t strings = dictionary->strings;
  if (strings == 0) return;
  SelectMemoryBlock(0);
  for (int32_t i = 0; i < int32_t{dictionary->count}; ++i) {
    const uint32_t text = vdk::guest::At<vdk::be_u32>(strings + 4 * static_cast<uint32_t>(i));
    if (text != 0) ParserFree(text);
  }
  ParserFree(strings);
  dictionary->strings = 0;
  dictionary->count = 0;
}

// Reads the binary head's dictionary after the signature. The stream's own data (its buffered
// file, its dictionary record) lives in block 0, and so do the dictionary's texts and their
// array, so that a second reading frees the first.
void ReadDictionary(GuestPtr<ScriptFile> file, GuestPtr<ScriptStream> stream) {
  const uint16_t count = ReadStreamUInt16(stream);
  stream->consumed = kBinaryHeadSize;
  if (count > 0x7FFF) RaiseParse(kBadBinaryLength, FileNameText(stream), "dictionary count");
  if (!stream->dictionary) {
    SelectMemoryBlock(0);
    const GuestPtr<StreamDictionary> fresh(ParserAlloc(sizeof(StreamDictionary)));
    fresh->strings = 0;
    fresh->count = 0;
    stream->dictionary = fresh;
  }
  const GuestPtr<StreamDictionary> dictionary = stream->dictionary;
  FreeDictionaryTexts(dictionary);
  if (count != 0) {
    SelectMemoryBlock(0);
    const uint32_t strings = ParserAlloc(4u * count);
    vdk::crt::Memset(strings, 0, 4u * count);  // a failed read leaves only texts to free
    dictionary->strings = strings;
  }
  dictionary->count = static_cast<int16_t>(count);
  for (uint32_t i = 0; i < count; ++i) {
    SelectMemoryBlock(0);
    const uint32_t text = ReadNewStreamString(stream);
    vdk::guest::At<vdk::be_u32>(uint32_t{dictionary->strings} + 4 * i) = text;
  }
  file->high_water_position = stream->consumed;
}

// The steps after a successful open: the name's check, the buffer, the signature, and the text
// form's rewind or the binary form's dictionary.
void ReadFileHead(GuestPtr<ScriptFile> file, GuestPtr<ScriptStream> stream) {
  const GuestPtr<BufferedFile> buffered = stream->file;
  ValidateFileName(stream.Field(&ScriptStream::name).address());
  const uint32_t buffer = file.Field(&ScriptFile::read_buffer).address();
  buffered->buffer = buffer;
  buffered->cur = buffer;
  buffered->avail = 0;
  vdk::guest::StackLocal<vdk::be_u64> head;
  ReadStreamBytes(stream, static_cast<int32_t>(kBinaryScriptSignature.size()), head.address());
  stream->binary = IsBinarySignature(head.address()) ? 1 : 0;
  if (stream->binary == 0) {
    if (!MoveStreamTo(stream, 0)) {
      RaiseParse(kSeekFailed, SourceLine(kRewindLine), StandardLocationText(),
                 FileNameText(stream));
    }
    const GuestPtr<StreamDictionary> dictionary = stream->dictionary;
    if (dictionary) {
      FreeDictionaryTexts(dictionary);
      SelectMemoryBlock(0);
      ParserFree(dictionary.address());
      stream->dictionary = GuestPtr<StreamDictionary>();
    }
    return;
  }
  if (file->high_water_position == 0 || *kWholeFileRequested != 0) ReadDictionary(file, stream);
  *kWholeFileRequested = 0;
}

}  // namespace

GuestPtr<ScriptFile> FindLoadedScriptFile(uint32_t name, uint32_t bucket) {
  vdk::guest::Enter<"FindLoadedScriptFile">();
  vdk::guest::StackFrame frame(kFileNameSize);
  const uint32_t candidate = frame.locals();
  for (const std::string& path : CandidatePaths(name)) {
    vdk::guest::WriteString(candidate, path, kFileNameSize);
    const GuestPtr<ScriptFile> found = FindScriptFileByPath(candidate, bucket);
    if (found) return found;
  }
  return GuestPtr<ScriptFile>();
}

GuestPtr<ScriptFile> FindLoadedScriptFileByName(uint32_t name) {
  vdk::guest::Enter<"FindLoadedScriptFileByName">();
  // The lookup runs inside the context too: a candidate too long is refused by raising.
  return RunRecoverable(GuestPtr<ScriptFile>(),
                        [&] { return FindLoadedScriptFile(name, HashEntryName(name)); });
}

GuestPtr<ScriptFile> OpenScriptFile(uint32_t name) {
  vdk::guest::Enter<"OpenScriptFile">();
  const uint32_t bucket = HashEntryName(name);
  GuestPtr<ScriptFile> file = FindLoadedScriptFile(name, bucket);
  if (!file) file = CreateScriptFile(name, bucket);
  if (GuestPtr<BufferedFile>(StreamOfFile(file)->file)->handle == 0) EnsureScriptFileOpen(file);
  return file;
}

void EnsureScriptFileOpen(GuestPtr<ScriptFile> file) {
  vdk::guest::Enter<"EnsureScriptFileOpen">();
  if (GuestPtr<BufferedFile>(StreamOfFile(file)->file)->handle == 0) OpenScriptFileOrFail(file);
}

void OpenScriptFileOrFail(GuestPtr<ScriptFile> file) {
  vdk::guest::Enter<"OpenScriptFileOrFail">();
  if (!LocateAndOpenScriptFile(file)) {
    RaiseParse(kCannotOpenFile, SourceLine(kNotFoundLine), FileNameText(StreamOfFile(file)));
  }
}

bool LocateAndOpenScriptFile(GuestPtr<ScriptFile> file) {
  vdk::guest::Enter<"LocateAndOpenScriptFile">();
  const GuestPtr<ScriptStream> stream = StreamOfFile(file);
  const GuestPtr<BufferedFile> buffered = stream->file;
  const uint32_t found_path = stream.Field(&ScriptStream::found_path).address();
  const std::vector<std::string> candidates =
      CandidatePaths(stream.Field(&ScriptStream::name).address());
  vdk::guest::StackFrame frame(kTrialPathSize);
  const uint32_t trial = frame.locals();
  bool opened = false;
  for (int pass = 0; pass < 3 && !opened; ++pass) {
    std::string root;
    if (pass == 1) {
      if (HasSearchRootA() == 0) return false;
      root = vdk::guest::ReadString(GetSearchRootA(), kSearchRootSize - 1);
    } else if (pass == 2) {
      if (HasSearchRootB() == 0) return false;
      root = vdk::guest::ReadString(GetSearchRootB(), kSearchRootSize - 1);
    }
    for (const std::string& candidate : candidates) {
      vdk::guest::WriteString(found_path, candidate, kFileNameSize);
      vdk::guest::WriteString(trial, TrialPath(root, candidate), kTrialPathSize);
      int32_t handle = 0;
      if (vdk::files::Access(trial, vdk::files::kAccessExists) == 0) {
        handle = vdk::files::Open(trial, vdk::files::kOpenReadOnly | vdk::files::kOpenBinary);
        if (handle < 0) handle = 0;
      }
      buffered->handle = handle;
      if (handle != 0) {
        opened = true;
        break;
      }
    }
  }
  if (!opened) return false;
  if (file->resume_position != 0) {
    const uint32_t buffer = file.Field(&ScriptFile::read_buffer).address();
    buffered->buffer = buffer;
    buffered->cur = buffer;
    buffered->avail = 0;
    if (!MoveStreamTo(stream, file->resume_position)) {
      RaiseParse(kSeekFailed, SourceLine(kResumeLine), StandardLocationText(),
                 FileNameText(stream));
    }
    return true;
  }
  ReadFileHead(file, stream);
  return true;
}

}  // namespace tavo::script::parser
