// The behaviour classes' method tables as the image holds them: each table's five words (slot 0
// the deleting destructor, 1 Release, 2 Trigger, 3 Update, 4 Draw). One copy for the class tests,
// the joined scenes and the fuzz targets. A word 0 is a slot the tests never reach (the registry
// calls no slot 0, and passes over a slot that names no code). Free of GoogleTest so that a fuzz
// target can include it.
#pragma once

#include <array>
#include <cstdint>

namespace tavo::test {

struct ClassMethodTable {
  uint32_t table;
  std::array<uint32_t, 5> methods;
};

// Members several tables share.
inline constexpr uint32_t kPlainDeletingDestructor = 0x821A2FA8;
inline constexpr uint32_t kBaseDestroy = 0x82196EF0;
inline constexpr uint32_t kPlainTrigger = 0x82197188;
inline constexpr uint32_t kIdleMember = 0x82196EE0;
inline constexpr uint32_t kBaseBillboardDraw = 0x82197168;

inline constexpr ClassMethodTable kClassMethodTables[] = {
    // The base class (id 1): its destructor, the plain trigger, the empty update, the billboard.
    {0x8200F9A4, {0, kBaseDestroy, kPlainTrigger, kIdleMember, kBaseBillboardDraw}},
    // sparks/
    {0x8200F9B8, {0, 0x82197388, kPlainTrigger, 0x821973C8, 0x821974E0}},
    {0x8200F9CC, {0x82197578, 0x82197568, kPlainTrigger, kIdleMember, 0x82197B78}},
    {0x8200F9E0, {0x821975E0, 0x821975D0, kPlainTrigger, 0x821978B0, 0x82197A68}},
    {0x8200F9F4, {0, 0x82197648, kPlainTrigger, 0x82197948, 0x82197AF0}},
    {0x8200FA08, {0x82197C20, 0x82197C10, 0x82197D50, kIdleMember, 0x82197D60}},
    {0x8200FA1C, {0x82198408, 0x821983F8, 0x821984B0, kIdleMember, 0x821984C0}},
    {0x8200FC94, {0, 0x821A2EC8, kPlainTrigger, 0x821980A8, 0x82198320}},
    // trails/
    {0x8200FA30, {0, 0x821985B8, 0x821985B8, 0x821987D8, 0x82198A48}},
    {0x8200FA54, {0, 0x82198D00, 0x82198D00, 0x82198F08, 0x82199190}},
    {0x8200FB4C, {0, 0x8219C680, kPlainTrigger, 0x8219C730, 0x8219CC80}},
    // puff_pools/
    {0x8200FD1C, {0, 0x821A31D8, 0, 0x82199D58, 0x8219A140}},
    {0x8200FDA0, {0x821A3380, 0x8219A3D8, 0, 0x8219A9C8, 0x8219AD60}},
    // bursts/
    {0x8200FB8C, {0, 0x8219D638, kPlainTrigger, 0x8219DAB8, 0x8219E098}},
    // sprites/
    {0x8200FAAC, {kPlainDeletingDestructor, 0x8219AFD0, kPlainTrigger, 0x8219B080, 0x8219B118}},
    {0x8200FAC0, {kPlainDeletingDestructor, 0x8219B1A0, kPlainTrigger, 0x8219B220, 0x8219B2A8}},
    {0x8200FAD4, {kPlainDeletingDestructor, 0x8219B320, 0x8219B4B8, 0x8219B4D8, 0x8219B318}},
    {0x8200FAE8, {kPlainDeletingDestructor, 0x8219B668, 0x8219B658, kIdleMember, 0x8219B890}},
    {0x8200FBBC, {kPlainDeletingDestructor, 0x821A2FF0, kPlainTrigger, 0x8219E280, 0x8219E2E0}},
    {0x8200FC18, {kPlainDeletingDestructor, 0x821A10B0, kPlainTrigger, 0x821A1168, 0x821A11C8}},
    // rings/ and shells/
    {0x8200FA74, {kPlainDeletingDestructor, kBaseDestroy, kPlainTrigger, 0x821995B8, 0x821995E8}},
    {0x8200FAFC, {kPlainDeletingDestructor, 0x8219BA70, 0x8219BA68, 0x8219BC88, 0x8219BFB0}},
    {0x8200FB38, {kPlainDeletingDestructor, 0x8219C0D8, kPlainTrigger, 0x8219C218, 0x8219C528}},
    {0x8200FB64, {kPlainDeletingDestructor, 0x8219CE88, kPlainTrigger, 0x8219CF40, 0x8219D4D0}},
    // swarms/
    {0x8200FBE8, {kPlainDeletingDestructor, 0x821A0600, kPlainTrigger, 0x821A0FA0, 0x821A0FE0}},
    {0x8200FC2C, {0x821A12D8, 0x821A12C8, kPlainTrigger, 0x821A1648, 0x821A1928}},
    // combo/
    {0x8200FE2C, {kBaseDestroy, 0x8219E7F8, kPlainTrigger, 0x8219F2C0, kBaseBillboardDraw}},
    // focus_quad/, caption/, segment_chain/
    {0x8200FC40, {0, 0x821A19F8, 0x821A19E8, 0x821A1A90, 0x821A1AA0}},
    {0x8200FC60, {0, 0x821A1E38, kPlainTrigger, 0x821A1EB8, 0x821A1E50}},
    {0x8200FC80, {0, 0x821A21C8, kPlainTrigger, 0x821A2918, 0x821A2978}},
};

// The planted words of one table (nullptr for an address that is no class table).
inline const ClassMethodTable* FindClassMethodTable(uint32_t table) {
  for (const ClassMethodTable& t : kClassMethodTables) {
    if (t.table == table) return &t;
  }
  return nullptr;
}

// Plants every class table through plant(address, word) (the test's PlantU32, or a fuzz world's
// store).
template <class Plant>
void PlantClassMethodTables(Plant&& plant) {
  for (const ClassMethodTable& t : kClassMethodTables) {
    for (uint32_t slot = 0; slot < 5; ++slot) plant(t.table + 4 * slot, t.methods[slot]);
  }
}

}  // namespace tavo::test
