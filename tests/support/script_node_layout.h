// The node-type layout that interpreter tests and the interpreter's fuzz target plant in the
// image's node-handler table (0x82839838, 44 words): which node handler serves which node type.
// The console image has a layout of its own; scripts in tests are built with these names.
#pragma once

#include <cstdint>

namespace tavo::test::script {

enum NodeTypes : uint8_t {
  kTypeValue40 = 0,  // payload, value type 40
  kTypeInteger = 1,
  kTypeOperator = 2,  // left empty: tests plant the operator handler they need
  kTypeCallFunction = 3,
  kTypeCallProcedure = 4,
  kTypeCallCondition = 5,
  kTypeCallTableA = 6,
  kTypeCallTableB = 7,
  kTypeEnd = 8,
  kTypeField = 9,
  kTypeFloat = 10,
  kTypeVariable = 11,
  kTypeObject = 12,
  kTypeEmpty = 13,
  kTypeSkip = 14,
  kTypeVectorConstant = 15,
  kTypeBuildVector = 16,
  kTypeSubScript = 17,
  kTypePointer = 18,
  kTypeTextId = 19,
  kTypeText = 20,
  kTypeEmptySecond = 21,
  kTypeSkipSecond = 22,
  kTypeHook = 23,
  kTypeFirstOperand = 24,
  // 25 to 40, 42: the other payload handlers (kPayloadTypes below).
  kTypeAction = 41,
  kTypeUnplanted = 43,  // an entry of 0
};

// Handler addresses the layout plants (the node handlers' guest entries).
struct PlantedHandler {
  uint8_t type;
  uint32_t handler;
};

// Payload handlers: node type, handler, the value type it stores.
struct PayloadType {
  uint8_t type;
  uint32_t handler;
  uint32_t value_type;
};
inline constexpr PayloadType kPayloadTypes[] = {
    {kTypeValue40, 0x822647F0, 40}, {kTypeInteger, 0x82264870, 6},
    {kTypeFloat, 0x82264918, 8},    {kTypeObject, 0x822648E8, 11},
    {kTypePointer, 0x82264AB8, 38}, {kTypeTextId, 0x82264A88, 36},
    {kTypeText, 0x822649C8, 9},     {25, 0x82264808, 41},
    {26, 0x82264888, 25},           {27, 0x822648A0, 30},
    {28, 0x822648B8, 46},           {29, 0x822648D0, 29},
    {30, 0x82264900, 24},           {31, 0x82264968, 10},
    {32, 0x82264980, 22},           {33, 0x82264998, 23},
    {34, 0x822649B0, 26},           {35, 0x822649E0, 28},
    {36, 0x822649F8, 33},           {37, 0x82264A10, 32},
    {38, 0x82264A70, 34},           {39, 0x82264AA0, 37},
    {40, 0x82264AD0, 39},           {42, 0x82264AE8, 43},
    {kTypeHook, 0x82264B00, 44},    {kTypeFirstOperand, 0x82264B18, 45},
};
// kTypeHook and kTypeFirstOperand carry payload handlers in this layout; the empty hook and the
// second evaluation entry are reached through other tables.

inline constexpr PlantedHandler kOtherHandlers[] = {
    {kTypeCallFunction, 0x82264BF8},   {kTypeCallProcedure, 0x82264C98},
    {kTypeCallCondition, 0x82264B98},  {kTypeCallTableA, 0x82264B58},
    {kTypeCallTableB, 0x82264C38},     {kTypeEnd, 0x82264A28},
    {kTypeField, 0x82264820},          {kTypeVariable, 0x82265670},
    {kTypeEmpty, 0x82264A40},          {kTypeSkip, 0x82264B30},
    {kTypeVectorConstant, 0x82264930}, {kTypeBuildVector, 0x822656C0},
    {kTypeSubScript, 0x82265668},      {kTypeEmptySecond, 0x82264A58},
    {kTypeSkipSecond, 0x822654D0},     {kTypeAction, 0x82264E48},
};

}  // namespace tavo::test::script
