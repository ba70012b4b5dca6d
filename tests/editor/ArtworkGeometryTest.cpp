// The background picture prints scales, ticks and meter faces around the controls from the artwork's geometry
// (resources/artwork/geometry.py); the editor places the controls from its layout tables. This test holds the two
// against each other, so that a control moved on one side alone fails here instead of leaving its printed
// scale behind.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "editor/VUMeterControl.h"
#include "engine/Meters.h"
#include "platform/graphics/Controls.h"
#include "tests/editor/ArtworkGeometry.h"
#include "tests/editor/EditorTestSupport.h"

namespace oxlen::editortest {
namespace {

using Json = nlohmann::json;
using platform::IRECT;

// The parameters the artwork prints a rotating scale for, by the names it uses.
const std::map<std::string, int> kKnobParams{
    {"LWetGain", LWetGain},
    {"LThreshold", LThreshold},
    {"LAttack", LAttack},
    {"LRelease", LRelease},
    {"LSidechainFrequency", LSidechainFrequency},
    {"LSidechainGain", LSidechainGain},
    {"RWetGain", RWetGain},
    {"RThreshold", RThreshold},
    {"RAttack", RAttack},
    {"RRelease", RRelease},
    {"RSidechainFrequency", RSidechainFrequency},
    {"RSidechainGain", RSidechainGain},
    {"VariGain", VariGain},
    {"DryBlend", DryBlend},
    {"MuDiff", MuDiff},
};

// Reads a four-number JSON array as left, top, right and bottom, the edge order SameRect and Show
// use.
IRECT RectOf(const Json& r) { return {r[0].get<float>(), r[1].get<float>(), r[2].get<float>(), r[3].get<float>()}; }

std::vector<IRECT> RectsOf(const Json& list) {
  std::vector<IRECT> rects;
  for (const Json& r : list) rects.push_back(RectOf(r));
  return rects;
}

// Each edge may differ by under a thousandth, so float rounding of the JSON numbers never breaks a
// match but a real move does.
bool SameRect(const IRECT& a, const IRECT& b) {
  constexpr float kSlack = 1e-3f;
  return std::fabs(a.L - b.L) < kSlack && std::fabs(a.T - b.T) < kSlack && std::fabs(a.R - b.R) < kSlack &&
         std::fabs(a.B - b.B) < kSlack;
}

std::string Show(const IRECT& r) {
  std::ostringstream text;
  text << "(" << r.L << ", " << r.T << ", " << r.R << ", " << r.B << ")";
  return text.str();
}

class ArtworkGeometryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    harness.Open();
    controls = LayoutControls(*harness.editor);
  }

  // Matches the exact dynamic type only, so a derived control never counts as its base kind.
  // Controls come back in the order of the layout list.
  template <typename Control>
  std::vector<const Control*> All() const {
    std::vector<const Control*> found;
    for (const platform::IControl* c : controls) {
      if (typeid(*c) == typeid(Control)) found.push_back(static_cast<const Control*>(c));
    }
    return found;
  }

  template <typename Control>
  std::vector<IRECT> BoundsOfAll() const {
    std::vector<IRECT> bounds;
    for (const Control* c : All<Control>()) bounds.push_back(c->Bounds());
    return bounds;
  }

  // Every rectangle of the artwork is the bounds of one control of the kind, and no control of the kind lies
  // elsewhere.
  static void ExpectSameRects(const std::vector<IRECT>& artwork, std::vector<IRECT> editor, const char* what) {
    SCOPED_TRACE(what);
    // The counts must match as well, so duplicates on either side are caught even when every
    // rectangle finds a partner.
    EXPECT_EQ(artwork.size(), editor.size());
    for (const IRECT& r : artwork) {
      // Each matched editor rectangle is removed, so two equal artwork rectangles need two
      // controls. Whatever remains after the loop has no place in the artwork.
      const auto match = std::find_if(editor.begin(), editor.end(), [&](const IRECT& e) { return SameRect(e, r); });
      if (match == editor.end()) {
        ADD_FAILURE() << "the artwork has " << Show(r) << " where the editor has no control";
      } else {
        editor.erase(match);
      }
    }
    for (const IRECT& e : editor) ADD_FAILURE() << "the editor has a control at " << Show(e) << " the artwork lacks";
  }

  PluginWithEditor harness;
  std::vector<platform::IControl*> controls;
  const Json geometry = Json::parse(kArtworkGeometryJson);
};

TEST_F(ArtworkGeometryTest, EveryPrintedScaleSurroundsTheKnobOfItsParameter) {
  const auto knobs = All<platform::IBKnobRotaterControl>();
  for (const Json& k : geometry["knobs"]) {
    const std::string name = k["parameter"];
    SCOPED_TRACE(name);
    // An unknown parameter name stops this scale's check before at() below could throw.
    ASSERT_EQ(kKnobParams.count(name), 1U);
    // The artwork gives a knob as left, top and one side length, so the expected bounds are a
    // square.
    const IRECT expected{k["left"].get<float>(), k["top"].get<float>(), k["left"].get<float>() + k["size"].get<float>(),
                         k["top"].get<float>() + k["size"].get<float>()};
    const bool found = std::any_of(knobs.begin(), knobs.end(), [&](const platform::IControl* c) {
      return c->ParamIdx() == kKnobParams.at(name) && SameRect(c->Bounds(), expected);
    });
    EXPECT_TRUE(found) << "no rotating picture of " << name << " at " << Show(expected);
  }
}

TEST_F(ArtworkGeometryTest, SwitchesSitWhereTheArtworkLeavesRoomForThem) {
  std::vector<IRECT> artwork;
  std::vector<IRECT> editor;
  for (const Json& s : geometry["switches"]) {
    // Only top-left corners are compared, with right and bottom set to zero on both sides, so a
    // switch's size may differ from the room left for it.
    artwork.push_back({s["left"].get<float>(), s["top"].get<float>(), 0.0f, 0.0f});
  }
  for (const IRECT& b : BoundsOfAll<platform::IBSwitchControl>()) editor.push_back({b.L, b.T, 0.0f, 0.0f});
  ExpectSameRects(artwork, editor, "top-left corners of the bitmap switches");
}

TEST_F(ArtworkGeometryTest, NeedlesTurnAboutThePrintedPivotOverThePrintedSweep) {
  const auto meters = All<VUMeterControl>();
  const Json& printed = geometry["meters"];
  // Meters are paired with printed meters by position, so the layout order of the meters must
  // match the artwork's list.
  ASSERT_EQ(meters.size(), printed.size());
  for (std::size_t i = 0; i < meters.size(); ++i) {
    SCOPED_TRACE(i);
    const VUMeterControl& meter = *meters[i];
    EXPECT_TRUE(SameRect(meter.Bounds(), RectOf(printed[i]["rect"])));
    EXPECT_NEAR(meter.PivotX(), printed[i]["pivot"][0].get<double>(), 1e-3);
    EXPECT_NEAR(meter.PivotY(), printed[i]["pivot"][1].get<double>(), 1e-3);
    // Needle lengths are fractions of the meter width, so they are scaled by it before they are
    // compared with the printed lengths.
    EXPECT_NEAR(VUMeterControl::kNeedleLength * meter.Bounds().W(), printed[i]["needle"].get<double>(), 1e-3);
    EXPECT_NEAR(VUMeterControl::kNeedleRootLength * meter.Bounds().W(), printed[i]["needleRoot"].get<double>(), 1e-3);
    EXPECT_EQ(meter.NeedleStartAngle(), geometry["needleSweep"][0].get<float>());
    EXPECT_EQ(meter.NeedleEndAngle(), geometry["needleSweep"][1].get<float>());
  }
}

TEST_F(ArtworkGeometryTest, ThePrintedMeterScaleFollowsTheEnginesNeedleMapping) {
  for (const Json& point : geometry["needlePositions"]) {
    const double reductionDb = point[0];
    // The artwork lists reduction as positive dB, while NeedlePosition takes it negated.
    EXPECT_NEAR(engine::NeedlePosition(-reductionDb), point[1].get<double>(), 1e-9) << reductionDb << " dB";
  }
}

TEST_F(ArtworkGeometryTest, TextsAndSmallControlsLieInTheSpaceKeptClearForThem) {
  std::vector<IRECT> captions;
  for (const IRECT& b : BoundsOfAll<platform::ICaptionControl>()) {
    if (b.B > b.T) captions.push_back(b);  // the inverted "Vari Gain" caption draws nothing of its own there
  }
  ExpectSameRects(RectsOf(geometry["captions"]), captions, "value captions");
  ExpectSameRects(RectsOf(geometry["vectorKnobs"]), BoundsOfAll<platform::IVKnobControl>(), "vector knobs");
  ExpectSameRects(RectsOf(geometry["compensationToggles"]), BoundsOfAll<platform::IVToggleControl>(),
                  "compensation toggles");
  ExpectSameRects(RectsOf(geometry["links"]), BoundsOfAll<platform::IURLControl>(), "links");

  // These two controls are found among controls of every kind, by their bounds alone.
  for (const char* single : {"infoButton", "sizeReset"}) {
    const IRECT expected = RectOf(geometry[single]);
    const bool found = std::any_of(controls.begin(), controls.end(),
                                   [&](const platform::IControl* c) { return SameRect(c->Bounds(), expected); });
    EXPECT_TRUE(found) << single << " at " << Show(expected);
  }
}

}  // namespace
}  // namespace oxlen::editortest
