// The keyboard text console's records: its fields in the input block (the edit line, the command
// line, the completion prefix, ten history lines and the cursors), the parse results that follow
// the block, the console command table's entries, and the words of the image the console and
// the typed-character filters read.
//
// Every console text lives in a 78-byte buffer: at most 77 characters and a NUL.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"
#include "script/input/input_records.h"

namespace tavo::script::console {

inline constexpr uint32_t kLineSize = 78;
inline constexpr uint32_t kMaxLineLength = kLineSize - 1;
inline constexpr uint32_t kHistoryLines = 10;
inline constexpr uint32_t kArgumentWords = 10;
// The first byte of a completion prefix that has not been filled since the last change.
inline constexpr uint8_t kPrefixNotFilled = 0xFF;

using Line = vdk::be_u8[kLineSize];

// The console's fields of the input block (1031 bytes from block + 5845).
struct ConsoleState {
  Line command_line;       // the line the parse reads
  Line edit_line;          // the text being typed
  Line completion_prefix;  // what completion matches
  Line history[kHistoryLines];
  vdk::be_u8 after_history;  // never written here (stays 0)
  vdk::be_s32 history_cursor;
  vdk::be_u32 completion_cursor;  // the ConsoleCommand last completed, 0: none
  vdk::be_u32 toggle_control;     // a ControlRecord, 0: none
  vdk::be_u32 aux_word;
};
VDK_RECORD_SIZE(ConsoleState, input::kConsoleStateSize);
VDK_RECORD_OFFSET(ConsoleState, edit_line, 5923 - input::kConsoleStateOffset);
VDK_RECORD_OFFSET(ConsoleState, completion_prefix, 6001 - input::kConsoleStateOffset);
VDK_RECORD_OFFSET(ConsoleState, history, 6079 - input::kConsoleStateOffset);
VDK_RECORD_OFFSET(ConsoleState, after_history, 6859 - input::kConsoleStateOffset);
VDK_RECORD_OFFSET(ConsoleState, history_cursor, 6860 - input::kConsoleStateOffset);
VDK_RECORD_OFFSET(ConsoleState, toggle_control, 6868 - input::kConsoleStateOffset);
VDK_RECORD_OFFSET(ConsoleState, aux_word, 6872 - input::kConsoleStateOffset);

// A parsed command line (937 bytes right after the input block's last field, block + 6880).
struct ConsoleParse {
  Line command_name;   // the line's first word
  Line argument_text;  // everything after the line's first space
  Line arguments[kArgumentWords];
  vdk::be_u8 argument_count;  // 0..10
};
VDK_RECORD_SIZE(ConsoleParse, 937);
VDK_RECORD_OFFSET(ConsoleParse, argument_text, 6958 - 6880);
VDK_RECORD_OFFSET(ConsoleParse, arguments, 7036 - 6880);
VDK_RECORD_OFFSET(ConsoleParse, argument_count, 7816 - 6880);

// One console command (16 bytes) of the table the input block names (count and address).
struct ConsoleCommand {
  vdk::be_u32 name;        // by which game code finds the entry
  vdk::be_u32 typed_name;  // as typed: upper case
  vdk::be_u32 info;        // a third text
  vdk::be_u8 min_arguments;
  vdk::be_u8 max_arguments;
  vdk::be_u8 invoked;  // 1 after a successful match, cleared by the next keyboard input
  vdk::Pad<1> unused_15;
};
VDK_RECORD_SIZE(ConsoleCommand, 16);
VDK_RECORD_OFFSET(ConsoleCommand, typed_name, 4);
VDK_RECORD_OFFSET(ConsoleCommand, min_arguments, 12);
VDK_RECORD_OFFSET(ConsoleCommand, invoked, 14);

// The table's count comes from data and is read again on every step, as the console's loops do;
// no loop runs past this many entries.
inline constexpr uint32_t kMaxConsoleCommands = 0x10000;

// ---- Where they live ----------------------------------------------------------------------------

inline constexpr vdk::GuestPtr<ConsoleState> kConsoleState{input::kInputBlock.address() +
                                                           input::kConsoleStateOffset};
inline constexpr vdk::GuestPtr<ConsoleParse> kConsoleParse{input::kInputBlock.address() + 6880};
// The pad reader's words and the pad table are placed after the parse results, never under them.
static_assert(kConsoleParse.address() + sizeof(ConsoleParse) <= input::kPadReader.address() &&
              input::kPadReader.address() + sizeof(input::PadReaderGlobals) <=
                  input::kPadTable.address());

// The typed-text character set: the image's word holding the address of the text of characters
// the text filter accepts.
inline constexpr vdk::GuestPtr<vdk::be_u32> kTypedTextCharSet{0x8283DC34};
// The line position of the next debug text line (its initial value is the image's).
inline constexpr vdk::GuestPtr<vdk::be_s32> kDebugLinePosition{0x8283D6B4};

// Words of the image whose addresses we do not know, placed by this port in the image's
// uninitialised data beside the other placed input globals (zero-filled: no text). Each holds
// the address of a zero-terminated text: the name character set, the characters the console's
// edit line accepts, and the empty text the history returns when there is no line to show (the
// byte kEmptyTextFallback stands for it while the word is 0).
inline constexpr vdk::GuestPtr<vdk::be_u32> kNameCharSet{placed::kNameCharSet.first};
inline constexpr vdk::GuestPtr<vdk::be_u32> kConsoleCharSet{placed::kConsoleCharSet.first};
inline constexpr vdk::GuestPtr<vdk::be_u32> kEmptyText{placed::kEmptyText.first};
inline constexpr vdk::GuestPtr<vdk::be_u8> kEmptyTextFallback{placed::kEmptyTextFallback.first};

}  // namespace tavo::script::console
