// The candidate spot search: the sweep's entries and their scores, the state word kept, the list
// bounded at its 256 entries (the flag bytes after it untouched), zero displacements without
// extra candidates, the sorted walk's answers (1, 2, 0), the quick acceptance test, the point
// rejection by mode and the extended line test of a zero-length line.
#include <cmath>
#include <cstdint>
#include <vector>

#include "script/vectors/vectors_api.h"
#include "script_vectors_behaviour_fixture.h"

namespace tavo::test::script {
namespace {

namespace vectors = ::tavo::script::vectors;

constexpr uint32_t kAlternate = 0x82C7E280;
constexpr uint32_t kList = 0x82C7E300;
constexpr uint32_t kCount = 0x82B3CB38;

class SearchTest : public BehaviourTest {
 protected:
  void SetUp() override {
    BehaviourTest::SetUp();
    PlantU32(kCtx + 28, kNodeA);
    // Scores: q(x) = trunc(x); score = 0.1 q(dH) + q(dP) + 0.1 q(dR).
    PlantFloat(0x8200A43C, 1.0f);
    PlantFloat(0x8200F4FC, 0.0f);
    PlantFloat(0x82005DC0, 0.0f);
    PlantFloat(0x820056A4, 1.0f);
    PlantFloat(0x820093A8, 0.25f);  // sweep pitches
    PlantFloat(0x82015164, 0.5f);
    PlantFloat(0x82009B88, 2.0f);  // far extra
    PlantFloat(0x82009394, 0.5f);  // least improvement
    PlantFloat(0x820093B0, 1.0f);  // line extension
    // The context builder copies the caller's context; the spot of a setting is (yaw, pitch, 1)
    // from a zero lead point (or zero when asked); the measure writes the point's x, y, z as yaw,
    // pitch and distance.
    RegisterDouble<void(uint32_t, uint32_t)>(0x82254010, [this](uint32_t node, uint32_t out) {
      EXPECT_EQ(node, kNodeA);
      for (uint32_t i = 0; i < 208; i += 4)
        PlantU32(out + i, ReadU32(kCtx + i));
    });
    RegisterDouble<void(uint32_t)>(0x82269EB8, [this](uint32_t context) {
      const uint32_t block = ReadU32(context + 12);
      EXPECT_EQ(ReadU32(kRecord + 96), 0u);
      EXPECT_NE(ReadU16(block + 114) & 0x0040, 0);
      if (zero_spots_) {
        const V3 lead = Vec(context + 80);
        PlantVec(context + 44, {lead.x + tiny_spot_, lead.y, lead.z});
      } else {
        PlantVec(context + 44, {ReadFloat(block + 40), ReadFloat(block + 48), 1});
      }
    });
    RegisterDouble<void(uint32_t, uint32_t)>(0x8226C368, [this](uint32_t context, uint32_t p) {
      const uint32_t block = ReadU32(context + 12);
      const V3 v = Vec(p);
      PlantFloat(block + 40, v.x);
      PlantFloat(block + 48, v.y);
      PlantFloat(block + 24, v.z);
    });
    PlantFloat(kTuning + 16, kPi / 2);  // four headings
    PlantU32(kRecord + 96, 1);
  }
  V3 Entry(uint32_t i) const { return Vec(kList + 16 * i); }
  float Score(uint32_t i) const { return ReadFloat(kList + 16 * i + 12); }
  bool zero_spots_ = false;
  float tiny_spot_ = 0.0f;  // with zero_spots_: a displacement too short to square
};

TEST_F(SearchTest, TheSweepWritesFourEntriesPerHeadingScoredAndKeepsTheState) {
  PlantFloat(kAlternate + 40, 0.0f);
  PlantFloat(kAlternate + 48, 0.125f);
  PlantFloat(kAlternate + 24, 1.0f);
  vectors::kBuildCandidateList(kCtx, 3);
  ASSERT_EQ(ReadU16(kCount), 16);
  EXPECT_EQ(ReadU32(kRecord + 96), 1u);
  const float pitches[] = {0.125f, 0.0f, 0.25f, 0.5f};
  for (uint32_t h = 0; h < 4; ++h) {
    for (uint32_t p = 0; p < 4; ++p) {
      const V3 e = Entry(4 * h + p);
      EXPECT_NEAR(e.x, h * kPi / 2, 1e-5f) << h;
      EXPECT_EQ(e.y, pitches[p]);
      EXPECT_EQ(e.z, 1.0f);
    }
  }
  // Heading 3 pi / 2 folds to pi / 2: 0.1 x trunc(pi / 2) = 0.1; the pitches and range agree.
  EXPECT_NEAR(Score(12), 0.1f, 1e-6f);
  EXPECT_NEAR(Score(4), 0.1f, 1e-6f);
  EXPECT_EQ(Score(0), 0.0f);
}

TEST_F(SearchTest, TheListStopsAtItsRoomAndNeverReachesTheFlagsAfterIt) {
  PlantU8(0x82C7F300, 0xAB);
  PlantU8(0x82C7F301, 0xCD);
  PlantU32(0x82C7F304, 0x12345678);
  for (const float step : {0.001f, 0.0f}) {  // 6283 headings; a zero step is endless
    PlantFloat(kTuning + 16, step);
    vectors::kBuildCandidateList(kCtx, 3);
    EXPECT_EQ(ReadU16(kCount), 256);
    EXPECT_EQ(ReadU8(0x82C7F300), 0xAB);
    EXPECT_EQ(ReadU8(0x82C7F301), 0xCD);
    EXPECT_EQ(ReadU32(0x82C7F304), 0x12345678u);
    EXPECT_EQ(ReadU32(kRecord + 96), 1u);
  }
}

TEST_F(SearchTest, ExtraCandidatesFollowTheModeAndAZeroDisplacementHasNone) {
  PlantVec(kCtx + 56, {4, 0, 0});     // D = 4
  PlantFloat(kTuning + 20, kPi / 2);  // the heading step near the position
  PlantFloat(kAlternate + 48, 0.0f);
  const struct {
    uint32_t mode;
    uint16_t tuning;
    uint16_t want;
  } cases[] = {{3, 0, 16}, {5, 0, 20}, {13, 0x0040, 16}, {13, 0, 24}};
  for (const auto& k : cases) {
    PlantU16(kTuning + 124, k.tuning);
    vectors::kBuildCandidateList(kCtx, k.mode);
    EXPECT_EQ(ReadU16(kCount), k.want) << k.mode;
  }
  // Mode 13: after the first heading (0, 0, 1) the unit direction times 4 x 0.5, then 4 x 2.
  ExpectVec(kList + 16, {0, 0, 2});
  ExpectVec(kList + 32, {0, 0, 8});
  zero_spots_ = true;
  PlantU16(kTuning + 124, 0);
  vectors::kBuildCandidateList(kCtx, 13);
  ASSERT_EQ(ReadU16(kCount), 16);
  for (uint32_t i = 0; i < 16; ++i)
    EXPECT_TRUE(Finite(Entry(i))) << i;
  tiny_spot_ = 1e-30f;
  vectors::kBuildCandidateList(kCtx, 13);
  ASSERT_EQ(ReadU16(kCount), 16);
  for (uint32_t i = 0; i < 16; ++i)
    EXPECT_TRUE(Finite(Entry(i))) << i;
}

TEST_F(SearchTest, TheWalkAnswersTheFirstOrALaterCandidateOrNone) {
  PlantFloat(kAlternate + 48, 0.0f);
  PlantFloat(kTuning + 56, -100.0f);  // no near limit
  PlantFloat(kTuning + 52, 0.0f);
  PlantVec(kCtx + 44, {50, 50, 50});
  PlantVec(kCtx + 32, {60, 60, 60});
  std::vector<V3> tried;
  uint32_t accept_at = 0;
  RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t)>(
      0x8226C1C0, [&](uint32_t, uint32_t point, uint32_t) {
        tried.push_back(Vec(point));
        return tried.size() == accept_at ? 0u : 1u;
      });
  for (const auto& [at, want] : {std::pair{1u, 1u}, std::pair{3u, 2u}, std::pair{0u, 0u}}) {
    tried.clear();
    accept_at = at;
    PlantVec(kScratch, {9, 9, 9});
    EXPECT_EQ(vectors::kFindReachableCandidate(kCtx, kScratch, 3), want);
    EXPECT_EQ(tried.size(), at == 0 ? 16u : at);
    // Ascending scores: the four of heading 0 (score 0 each, in the console's order) first.
    ExpectVec(kScratch, at == 0 ? V3{0, 0, 0} : tried.back(), 0);
    for (size_t i = 1; i < tried.size(); ++i)
      EXPECT_LE(Score(static_cast<uint32_t>(i - 1)), Score(static_cast<uint32_t>(i)));
  }
  // An empty sweep answers 0 with three zeros.
  PlantFloat(kTuning + 16, 100.0f);
  PlantVec(kScratch, {9, 9, 9});
  EXPECT_EQ(vectors::kFindReachableCandidate(kCtx, kScratch, 3), 0u);
  EXPECT_EQ(ReadU16(kCount), 0);
  ExpectVec(kScratch, {0, 0, 0}, 0);
}

TEST_F(SearchTest, TheQuickTestRejectsByScoreNearnessAndClearance) {
  PlantFloat(kSaved + 32, 1.0f);
  PlantFloat(kTuning + 56, 0.5f);  // near limit 1.5
  PlantFloat(kTuning + 52, 1.0f);  // clearance
  PlantVec(kCtx + 68, {0, 0, 0});
  PlantVec(kCtx + 44, {3, 0, 0});
  PlantVec(kCtx + 32, {0, 3, 0});
  uint32_t can = 1;
  RegisterDouble<uint32_t(uint32_t, uint32_t)>(0x8226C578, [&](uint32_t, uint32_t) { return can; });
  struct Case {
    V3 d;
    uint32_t mode;
    float score, reference;
    uint32_t can, want;
  };
  const Case cases[] = {
      {{5, 5, 5}, 3, 0, 0, 0, 1},      {{1, 0, 0}, 3, 0, 0, 1, 0},  // nearer than 1.5
      {{2, 0, 0}, 3, 0, 0, 1, 0},       // within the clearance of the spot (inclusive: 1)
      {{2, 0, 0}, 7, 0, 0, 1, 1},       // mode 4: the spot is not tested
      {{0, 2, 0}, 7, 0, 0, 1, 1},       // nor the position
      {{0, 2, 0}, 15, 1, 3, 1, 0},      // mode 12: the position is
      {{5, 5, 5}, 11, 1, 1, 1, 0},      // equal to the reference
      {{5, 5, 5}, 11, 1, 1.25f, 1, 0},  // better by less than 0.5
      {{5, 5, 5}, 11, 1, 2, 0, 0},      // the retarget test refuses
      {{5, 5, 5}, 11, 1, 2, 1, 1},
  };
  for (const Case& k : cases) {
    can = k.can;
    PlantVec(kScratch, k.d);
    EXPECT_EQ(vectors::kIsCandidateAcceptable(kCtx, kScratch, k.mode, k.score, k.reference), k.want)
        << k.d.x << " " << k.d.y << " mode " << k.mode;
  }
  // With no least improvement an equal score is still refused; any better one passes.
  can = 1;
  PlantFloat(0x82009394, -1.0f);
  PlantVec(kScratch, {5, 5, 5});
  EXPECT_EQ(vectors::kIsCandidateAcceptable(kCtx, kScratch, 11, 1, 1), 0u);
  EXPECT_EQ(vectors::kIsCandidateAcceptable(kCtx, kScratch, 11, 1, 1.25f), 1u);
}

TEST_F(SearchTest, PointRejectionByModeAndTheExtendedLineOfZeroLength) {
  PlantFloat(kSaved + 32, 1.0f);
  PlantFloat(kTuning + 56, 0.0f);
  PlantVec(kCtx + 68, {0, 0, 0});
  std::vector<int> lines;
  std::vector<V3> ends;
  RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t)>(0x8226C158,
                                                         [&](uint32_t, uint32_t, uint32_t) {
                                                           lines.push_back(1);
                                                           return 1u;
                                                         });
  RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, float, float, int32_t, uint32_t)>(
      0x8226BBF0, [&](uint32_t, uint32_t, uint32_t to, float, float, int32_t, uint32_t) {
        lines.push_back(2);
        ends.push_back(Vec(to));
        return 0u;
      });
  PlantVec(kScratch, {0.5f, 0, 0});
  EXPECT_EQ(vectors::kIsPointRejected(kCtx, kScratch, 0), 1u);  // nearer than 1
  EXPECT_TRUE(lines.empty());
  PlantVec(kScratch, {3, 0, 0});
  EXPECT_EQ(vectors::kIsPointRejected(kCtx, kScratch, 0), 0u);
  EXPECT_EQ(vectors::kIsPointRejected(kCtx, kScratch, 1), 1u);  // the wide test
  EXPECT_EQ(vectors::kIsPointRejected(kCtx, kScratch, 5), 0u);  // the extended test
  ExpectVec(kScratch + 16, {0, 0, 0}, 0);
  EXPECT_EQ(lines, (std::vector<int>{1, 2}));
  ExpectVec(kScratch, {3, 0, 0}, 0);
  EXPECT_NEAR(ends.back().x, 4.0f, 1e-6f);  // extended by 1
  // A zero-length line is tested as it is, with no non-number.
  EXPECT_EQ(vectors::kIsLineBlockedExtended(kCtx, kScratch, kScratch), 0u);
  EXPECT_TRUE(Finite(ends.back()));
  ExpectVec(kScratch, {3, 0, 0}, 0);
  EXPECT_EQ(ends.back().x, 3.0f);
}

// q(x) = trunc(10 x) - trunc(1 x (1 x x)); score = 2 q(dH) + 0.5 q(dP) + 0.5 (2 q(dR)). The
// preferred angles above the fold limit reflect (4 -> 2 pi - 4, 5 -> 2 pi - 5); the candidate's
// pitch folds by subtraction (5.5 -> 5.5 - 2 pi). The measure runs on a temporary block holding
// the block's two source words and attachment byte, and the context's block comes back.
TEST_F(SearchTest, TheScoreFoldsThePreferredAnglesAndSubtractsTheCandidatePitch) {
  PlantFloat(0x8200A43C, 10.0f);
  PlantFloat(0x8200F4FC, 1.0f);
  PlantFloat(0x82005DC0, 1.0f);
  PlantFloat(0x820092EC, 2.0f);
  PlantFloat(0x820056A4, 0.5f);
  PlantFloat(kAlternate + 40, 4.0f);
  PlantFloat(kAlternate + 48, 5.0f);
  PlantFloat(kAlternate + 24, 3.0f);
  PlantU32(kSaved + 104, 0x11111111);
  PlantU32(kSaved + 108, 0x22222222);
  PlantU8(kSaved + 120, 0x33);
  PlantVec(kCtx + 80, {0.5f, 0.5f, 0.25f});
  RegisterDouble<void(uint32_t, uint32_t)>(0x8226C368, [this](uint32_t context, uint32_t p) {
    const uint32_t block = ReadU32(context + 12);
    EXPECT_NE(block, kSaved);
    EXPECT_EQ(ReadU32(block + 104), 0x11111111u);
    EXPECT_EQ(ReadU32(block + 108), 0x22222222u);
    EXPECT_EQ(ReadU8(block + 120), 0x33);
    const V3 v = Vec(p);  // (1, 5.5, 1.25)
    PlantFloat(block + 40, v.x);
    PlantFloat(block + 48, v.y);
    PlantFloat(block + 24, v.z);
  });
  PlantVec(kScratch, {0.5f, 5.0f, 1.0f});
  // dH = 1.283: 12 - 1; dP = 2.066: 20 - 2; dR = 1.75: 17 - 1.
  EXPECT_EQ(vectors::kScoreCandidate(kCtx, kScratch), 2.0f * 11 + 0.5f * 18 + 16);
  EXPECT_EQ(ReadU32(kCtx + 12), kSaved);
}

}  // namespace
}  // namespace tavo::test::script
