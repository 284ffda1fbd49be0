// The data folder's plain-file services without an address (the entries are in menus_api.h):
// the file list's count and names for the scripts, the 224-byte record file reader, the save
// stubs' fixed results and the forward to the C library's printf.
#pragma once

#include <cstdint>

#include <vdk/guest/varargs.h>

namespace tavo::frontend::menus {

// The low byte of the data file list's count, 0 without a list.
uint8_t GetDataFileCount();
// The name of entry index of the list (its extension cut off), 0 past the count or without one.
uint32_t GetDataFileName(uint8_t index);
// Reads one 224-byte record from the named file of the data folder into destination: 1, or 0
// when the file does not open.
uint8_t ReadRecordFile(uint32_t name, uint32_t destination, uint32_t extra);

// The save stubs' fixed results: the platform's size routines given 4,096 (0 and 4,096
// returned), two answers of 1, one of 0 and two calls that do nothing.
uint32_t QuerySaveReserve();
uint32_t NoteSaveSize();
uint32_t ReturnTrueA();
uint32_t ReturnTrueB();
uint32_t ReturnFalse();
void IgnoreCall();
void IgnoreEngineCall();
// Passes the format and its arguments unchanged to the C library's printf; returns its result.
int32_t ForwardFormattedPrint(uint32_t format, vdk::guest::VarArgs args);

}  // namespace tavo::frontend::menus
