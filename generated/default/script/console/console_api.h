// The keyboard text console: typed-character filters, the edit line with its history and
// command completion, the command table with the parsing of a submitted line, and the small
// utilities that live with it (debug text lines, the box overlap test). What other subsystems
// call; most of it the image reaches through tables of its own.
//
// Texts are console lines (console_records.h): at most 77 characters and a NUL. A text given to
// these operations that runs longer is taken to its 77th character, so no copy writes past a
// line buffer.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "script/console/console_records.h"

namespace tavo::script::console {

// ---- Typed-character filters -------------------------------------------------------------------

// The keyboard's character typed last (sign-extended) when the text lists it, else 0 (also with
// no keyboard or no text).
int32_t IsTypedCharInSet(uint32_t text);
// The typed character (sign-extended) when it is escape, return or backspace or the typed-text
// set lists it, else 0.
inline constexpr vdk::guest::Entry<0x822973D0, int32_t()> kFilterTypedChar;
int32_t FilterTypedChar();
// The typed character (0..255) when it is escape, return, backspace, 9 or below, a letter or
// listed by the name set, else kRefusedNameChar.
inline constexpr uint32_t kRefusedNameChar = 255;
uint32_t FilterNameChar();

// ---- The edit line, the history and completion ------------------------------------------------

// One keyboard step: the keyboard updated, the commands' invoked flags cleared; 2 when the toggle
// control fires, else 0 after appending an accepted typed character (upper case) to the edit
// line.
inline constexpr uint32_t kConsoleToggled = 2;
uint32_t ConsoleKeyInput();
void ResetConsole();
void ClearConsoleHistory();
void SetConsoleToggleControl(uint32_t control);
void SetConsoleAuxWord(uint32_t word);
uint32_t GetConsoleEditLine();
uint32_t GetConsoleCommandLine();
// The text becomes history line 1, the others move down one (line 9 is dropped; line 0 stays).
void AddConsoleHistory(uint32_t text);
// Step the history cursor and give the line there, or the empty text.
uint32_t NextConsoleHistoryLine();
uint32_t PreviousConsoleHistoryLine();
// The next command whose typed name starts with the completion prefix (after the last one
// completed) into the edit line; after the last one the prefix itself.
void CompleteConsoleCommand();
// The empty text the history and the parse accessors give when there is nothing to show.
uint32_t EmptyTextAddress();

// ---- Commands and parsing -----------------------------------------------------------------------

// Upper case, no leading or trailing spaces, single spaces between words.
void NormaliseConsoleLine(uint32_t text);
// The command line into the command name, the argument text and up to ten argument words.
void ParseConsoleLine();
// The last entry whose typed name is the command name decides: 1 invoked, -2 found with an
// argument count outside its bounds, -1 none.
inline constexpr int32_t kCommandInvoked = 1;
inline constexpr int32_t kCommandBadArguments = -2;
inline constexpr int32_t kCommandNotFound = -1;
int32_t InvokeConsoleCommand();
uint32_t IsConsoleCommandInvoked(uint32_t command);
uint32_t GetConsoleCommandCount();
// Entry i's typed name, minimum and maximum argument counts and third text into the four cells
// (the empty text and 0 for an entry past the table).
void GetConsoleCommandInfo(uint32_t index, uint32_t typed_name, uint32_t min_arguments,
                           uint32_t max_arguments, uint32_t info);
uint32_t GetConsoleCommandName();
uint32_t GetConsoleArgumentText();
// Where word n of the argument text starts (the empty text past its last word).
uint32_t GetConsoleArgumentTail(uint32_t word);
// Argument word i's buffer (the empty text at or past the count).
uint32_t GetConsoleArgument(uint32_t index);
uint8_t GetConsoleArgumentCount();

// ---- Debug text lines and small utilities ---------------------------------------------------

inline constexpr int32_t kDebugLineHeight = 20;
// Draws the text as the next debug line (at x 20), presents the frame at once and moves the line
// position down by 20. Returns 0.
inline constexpr vdk::guest::Entry<0x82296640, uint32_t(uint32_t text)> kDrawTextLineAndAdvance;
uint32_t DrawTextLineAndAdvance(uint32_t text);
// 1 when the boxes (maximum and minimum corners, three floats each) overlap with room to spare
// on every axis; 0 at the first axis where they only touch or are apart (a NaN fails).
inline constexpr vdk::guest::Entry<0x82296210, uint32_t(uint32_t max1, uint32_t min1, uint32_t max2,
                                                        uint32_t min2)>
    kBoxesOverlap;
uint32_t BoxesOverlap(uint32_t max1, uint32_t min1, uint32_t max2, uint32_t min2);
uint32_t LoadWord(uint32_t address);
// A 12-byte block from the second engine channel.
uint32_t AllocTwelveBytes();

}  // namespace tavo::script::console
