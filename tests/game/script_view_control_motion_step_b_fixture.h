// Shared set-up of the motion step B tests: the view motion record of slot 0 with its driven
// object and subject (global transforms of rotation kind), the driven object's state record and
// four blocks, the cells the record's slots address, the image constants the step reads, and
// doubles for the segment query, the projection, the effect and the marker quad.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "script_builtins_call_fixture.h"

namespace tavo::test::script {

class MotionStepBTest : public BuiltinCallTest {
 protected:
  static constexpr uint32_t kRecord = 0x82C6C460;  // slot 0
  static constexpr uint32_t kCurrentState = 0x82C6C3B8;
  static constexpr uint32_t kInputC = 0x82C6C3BC;
  static constexpr uint32_t kInputD = 0x82C6C3C0;
  static constexpr uint32_t kInputDActive = 0x82C6C3CC;
  static constexpr uint32_t kInputCActive = 0x82C6C3D0;
  static constexpr uint32_t kClock = 0x82C0628C;
  static constexpr uint32_t kFrameTicks = 0x82C062D4;
  static constexpr uint32_t kAimLock = 0x82B3CB64;
  static constexpr uint32_t kRecentreDelay = 0x8283CC34;
  static constexpr uint32_t kReferenceAxis = 0x8283CD70;
  // The trace globals: start, delta (end), mode, hit point, normal, node and material.
  static constexpr uint32_t kTraceStart = 0x82C7F8B0;
  static constexpr uint32_t kTraceDelta = 0x82C7F8A0;
  static constexpr uint32_t kTraceMode = 0x82839518;
  static constexpr uint32_t kHitPoint = 0x82C7F890;
  static constexpr uint32_t kHitNormal = 0x82C7F880;
  static constexpr uint32_t kHitNode = 0x82C7F87C;

  // Objects: the driven one, the subject and a second one; each node, object and global.
  static constexpr uint32_t kDriven = 0x82960000;
  static constexpr uint32_t kDrivenObject = 0x82960100;
  static constexpr uint32_t kDrivenGlobal = 0x82960200;
  static constexpr uint32_t kSubject = 0x82961000;
  static constexpr uint32_t kSubjectObject = 0x82961100;
  static constexpr uint32_t kSubjectGlobal = 0x82961200;
  static constexpr uint32_t kSecond = 0x82961800;
  static constexpr uint32_t kSecondObject = 0x82961900;
  // The driven object's state record and its default, current, initial and saved blocks.
  static constexpr uint32_t kStateRecord = 0x82962000;
  static constexpr uint32_t kDefaultBlock = 0x82962400;
  static constexpr uint32_t kCurrentBlock = 0x82962480;
  static constexpr uint32_t kInitialBlock = 0x82962500;
  static constexpr uint32_t kSavedBlock = 0x82962580;
  // Cells the record's slots address.
  static constexpr uint32_t kCells = 0x82963000;
  static constexpr uint32_t kCellA = kCells + 0;
  static constexpr uint32_t kCellB = kCells + 4;
  static constexpr uint32_t kCellC = kCells + 8;
  static constexpr uint32_t kCellD = kCells + 12;
  static constexpr uint32_t kGateCell = kCells + 16;
  static constexpr uint32_t kRecentreCell = kCells + 20;
  static constexpr uint32_t kResetCell = kCells + 24;
  static constexpr uint32_t kLockedCell = kCells + 28;
  static constexpr uint32_t kAimCell = kCells + 32;
  static constexpr uint32_t kResetPositionCell = kCells + 48;
  static constexpr uint32_t kSubjectMotion = kCells + 64;
  static constexpr uint32_t kRenderView = 0x82C06314;

  // Tuning values planted at the image's addresses.
  static constexpr float kBaseB = 0.2f, kLoB = -0.6f, kHiB = 0.9f, kNominalB = 6.0f;
  static constexpr float kDistanceFactor = 4.0f, kUpper = 3.0f;
  static constexpr double kDistanceScale = 0.5;
  static constexpr float kDeadBand = 25.0f;
  static constexpr double kPitchRate = 0.003, kSnap = 0.01, kLimitLow = 1.5;
  static constexpr float kQuarter = -1.5707964f, kCentre = 1.5707964f;
  static constexpr float kAimLength = 100.0f;

  void SetUp() override {
    BuiltinCallTest::SetUp();
    Commit(0x82960000, 0x10000);
    PlantConstants();
    PlantObjects();
    PlantRecord();
    RegisterServices();
  }

  static void Rows(std::vector<float>& m, float x0, float x1, float x2, float y0, float y1,
                   float y2) {
    m = {x0, x1, x2, 0, y0, y1, y2, 0};
  }
  // A rotation-kind global transform: first axis X, second axis Y, third Z = X cross Y, at pos.
  void PlantTransform(uint32_t t, float xx, float xy, float xz, float yx, float yy, float yz,
                      float px, float py, float pz) {
    const float zx = xy * yz - xz * yy, zy = xz * yx - xx * yz, zz = xx * yy - xy * yx;
    PlantU32(t, 5);
    const float m[16] = {xx, xy, xz, 0, yx, yy, yz, 0, zx, zy, zz, 0, px, py, pz, 1};
    for (int i = 0; i < 16; ++i)
      PlantFloat(t + 4 + 4 * i, m[i]);
    for (int i = 0; i < 4; ++i)
      PlantFloat(t + 68 + 4 * i, 1.0f);
  }

  void PlantConstants() {
    const std::vector<std::pair<uint32_t, float>> floats = {
        {0x82005388, 1.0f},       {0x82005390, 0.0f},
        {0x82005DBC, -1.0f},      {0x8200538C, 2.0f},
        {0x820056A8, 0.5f},       {0x82012D04, kLoB},
        {0x8200F400, kHiB},       {0x820056A4, kDistanceFactor},
        {0x82009BE4, kUpper},     {0x82009A80, kDeadBand},
        {0x82005D9C, -1.2f},      {0x82015200, kQuarter},
        {0x820093C0, 7.0f},       {0x82009C04, 8.0f},
        {0x82015258, 2.0f},       {0x82009C94, 9.0f},
        {0x8200F508, 11.0f},      {0x82015270, 0.2f},
        {0x8201526C, 2.9f},       {0x820093A8, 0.3f},
        {0x8200FB24, 1.6f},       {0x82005DC8, kCentre},
        {0x8200FF98, 3.1415927f}, {0x82015268, 0.5f},
        {0x8200F4FC, 12.0f},      {0x8200F3F4, 13.0f},
        {0x8200913C, kAimLength}, {0x8201528C, -1.0f},
        {0x82015288, 1.0f},       {0x82015284, 5.0f},
        {0x82015280, 16.0f},      {0x82005DB8, 24.0f},
        {0x82015228, 4.0f},       {0x82015274, 0.25f},
        {0x82009D84, 1.0f},       {0x82005DC4, 1.5707964f},
        {0x8283CC38, 0.5f},       {0x8200F464, 0.0f},
        {0x82005DC0, 1.0f},
    };
    for (const auto& [address, value] : floats)
      PlantFloat(address, value);
    const std::vector<std::pair<uint32_t, double>> doubles = {
        {0x820151D0, kDistanceScale},
        {0x820151F8, kPitchRate},
        {0x82015248, kSnap},
        {0x82015208, kLimitLow},
        {0x82015230, 0.001},
        {0x82015250, 0.01},
        {0x82015240, 5.0},
        {0x82015238, 0.25},
        {0x82015220, 0.5},
        {0x82005DB0, 0.1},
        {0x82015260, 0.5},
        {0x82009B98, 0.5},
        {0x82015278, 0.5},
    };
    for (const auto& [address, value] : doubles)
      PlantDouble(address, value);
    PlantFloat(kReferenceAxis, 0.0f);
    PlantFloat(kReferenceAxis + 4, 0.0f);
    PlantFloat(kReferenceAxis + 8, 1.0f);
    PlantFloat(kRecentreDelay, 100.0f);
    PlantU32(kAimLock, 0);
    PlantU32(kFrameTicks, 1);
    PlantU32(kClock, 1000);
    PlantU8(0x82C062F4, 0);  // one view
    // The motion parameter block: base pitch and distance of step B, the focus distance, the
    // two sprite words and the four effect vectors.
    PlantFloat(0x82C6C3E8, kBaseB);
    PlantFloat(0x82C6C3EC, kNominalB);
    PlantFloat(0x82C6C3F4, 3.0f);
    PlantU32(0x82C6C408, 0x11);
    PlantU32(0x82C6C40C, 0x22);
  }

  void PlantObjects() {
    // Driven object: facing -Y (second axis +Y), six behind the subject, two up.
    PlantTransform(kDrivenGlobal, 1, 0, 0, 0, 1, 0, 0, 6, 2);
    PlantU32(kDriven, 2);
    PlantU32(kDriven + 4, kDrivenObject);
    PlantU32(kDriven + 36, kDrivenGlobal);
    PlantU32(kDrivenObject + 16, kStateRecord);
    // Subject at the origin with the same axes.
    PlantTransform(kSubjectGlobal, 1, 0, 0, 0, 1, 0, 0, 0, 0);
    PlantU32(kSubject, 2);
    PlantU32(kSubject + 4, kSubjectObject);
    PlantU32(kSubject + 36, kSubjectGlobal);
    PlantU32(kSecond, 2);
    PlantU32(kSecond + 4, kSecondObject);
    PlantU32(kStateRecord + 0, kDefaultBlock);
    PlantU32(kStateRecord + 4, kCurrentBlock);
    PlantU32(kStateRecord + 8, kInitialBlock);
    PlantU32(kStateRecord + 12, kSavedBlock);
    PlantU32(kCurrentBlock + 116, 0);
    PlantU32(kCurrentState, kStateRecord);
  }

  void PlantRecord() {
    for (uint32_t k = 0; k < 4; ++k)
      PlantU32(kRecord + 4 * k, kCells + 4 * k);
    PlantU32(kRecord + 60, kGateCell);
    PlantU32(kRecord + 68, kRecentreCell);
    PlantU32(kRecord + 72, kResetCell);
    PlantU32(kRecord + 44, kLockedCell);
    PlantU32(kRecord + 80, kAimCell);
    PlantU32(kRecord + 84, kResetPositionCell);
    PlantU32(kRecord + 100, kDriven);
    PlantU32(kRecord + 104, kSubject);
    PlantU32(kRecord + 108, kSecond);
    PlantU32(kRecord + 152, kRenderView);
    PlantU32(kRecord + 156, kStateRecord);
    PlantU32(kRecord + 164, kSubjectGlobal + 52);
    PlantU32(kRecord + 168, kSubjectMotion);
    PlantU32(kRecord + 436, kDrivenGlobal + 52);
    PlantU32(kRecord + 632, 3);  // quad slot
    PlantU32(kRecord + 636, 1);  // view number
    PlantFloat(kRecord + 676, 0.1f);
    PlantFloat(kRecord + 680, 0.2f);
    PlantU32(kRecord + 616, 1000);  // input stamp: now
    // Heading: the subject's second axis.
    PlantFloat(kRecord + 212, 1.0f);
  }

  // One planned answer of the segment query (a point of all zeros: no hit).
  struct Hit {
    float point[3];
    float normal[3];
    uint32_t node;
  };
  struct Query {
    float start[3];
    float delta[3];
    uint32_t mode;
  };

  void RegisterServices() {
    RegisterDouble<void(uint32_t)>(0x822592A8, [this](uint32_t) {
      Query q{};
      for (int i = 0; i < 3; ++i) {
        q.start[i] = ReadFloat(kTraceStart + 4 * i);
        q.delta[i] = ReadFloat(kTraceDelta + 4 * i);
      }
      q.mode = ReadU32(kTraceMode);
      queries_.push_back(q);
      Hit h{};
      if (!hits_.empty()) {
        h = hits_.front();
        hits_.pop_front();
      }
      for (int i = 0; i < 3; ++i) {
        PlantFloat(kHitPoint + 4 * i, h.point[i]);
        PlantFloat(kHitNormal + 4 * i, h.normal[i]);
      }
      PlantU32(kHitNode, h.node);
    });
    // The projection: x and y of the point scaled down by 100, depth 1.
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t)>(
        0x8227AC50, [this](uint32_t out, uint32_t point, uint32_t view) {
          Add("project " + N(view));
          PlantFloat(out, ReadFloat(point) / 100.0f);
          PlantFloat(out + 4, ReadFloat(point + 4) / 100.0f + projected_y_shift_);
          PlantFloat(out + 8, 1.0f);
          return out;
        });
    RegisterDouble<void(int32_t, uint32_t, uint32_t, int32_t, float)>(
        0x821949C0, [this](int32_t id, uint32_t a, uint32_t b, int32_t extra, float) {
          Add("effect " + N(id) + " " + Hex(a) + " " + Hex(b) + " " + N(extra));
        });
    RegisterDouble<void(int32_t, int32_t, uint32_t, uint32_t, float, int32_t)>(
        0x8218A520,
        [this](int32_t view, int32_t slot, uint32_t a, uint32_t b, float size, int32_t sprite) {
          Add("quad " + N(view) + " " + N(slot) + " " + F(ReadFloat(a)) + " " +
              F(ReadFloat(a + 4)) + " " + F(ReadFloat(b)) + " " + F(ReadFloat(b + 4)) + " " +
              F(size) + " " + N(sprite));
        });
    RegisterDouble<void(uint32_t)>(0x822F7370, [](uint32_t) {});  // the scene's global update
  }

  static std::string Hex(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", v);
    return text;
  }

  // Block variables: vector 571/572 and float id (573 to 592).
  float BlockFloat(uint32_t block, uint32_t id) const {
    return ReadFloat(block + 24 + 4 * (id - 573));
  }

  std::deque<Hit> hits_;
  std::vector<Query> queries_;
  float projected_y_shift_ = 0.5f;
};

}  // namespace tavo::test::script
