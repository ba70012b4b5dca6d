#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "editor/VUMeterControl.h"
#include "platform/graphics/Resources.h"
#include "platform/graphics/drawing/ImageSurface.h"
#include "tests/editor/EditorTestSupport.h"

namespace oxlen::editortest {
namespace {

using platform::IColor;

TEST(MeterPixelTest, InPixelsTheNeedleStandsWhereItsValuePutsIt) {
  auto surface = platform::ImageSurface::Create(899, 500, 1.0f);
  ASSERT_NE(surface, nullptr);
  PluginWithEditor p;
  p.Open();
  auto& meter = p.At<VUMeterControl>(3);
  const MeterMessage message{LeftNeedleMeter, 1, 0, 0.5f};
  meter.OnControlMessage(MeterUpdateKind, sizeof message, &message);
  surface->Clear({255, 0, 0, 0});
  surface->Draw([&meter](platform::IDrawContext& context) { meter.DrawControl(context); }, nullptr);
  // Straight up: red near the tip (y about 106 to 127), grey near the root, nothing beside it.
  const IColor tip = surface->PixelAt(383, 112);
  EXPECT_GT(tip.R, 120);
  EXPECT_LT(tip.G, 60);
  const IColor root = surface->PixelAt(383, 150);
  EXPECT_GT(root.G, 120);
  EXPECT_EQ(surface->PixelAt(400, 112), (IColor{255, 0, 0, 0}));
  // Below the rectangle the background keeps its place.
  EXPECT_EQ(surface->PixelAt(383, 170), (IColor{255, 0, 0, 0}));
}


// An open editor drawn into an image at a scale, one frame at a time as a window draws it.
struct DrawnEditor {
  explicit DrawnEditor(float scale) {
    platform::IGraphics& editor = p.Open();
    editor.ResizeEditor(editor.Width(), editor.Height(), scale);
    surface = platform::ImageSurface::Create(editor.Width(), editor.Height(), scale);
    surface->DrawEditor(editor, {0.0f, 0.0f, static_cast<float>(editor.Width()), static_cast<float>(editor.Height())});
  }
  ~DrawnEditor() { platform::ReleaseEditorResources(*p.editor); }

  void SendNeedles(float left, float right) {
    const MeterMessage leftMessage{LeftNeedleMeter, 1, 0, left};
    const MeterMessage rightMessage{RightNeedleMeter, 1, 0, right};
    p.editor->SendMessageToControl(LeftNeedleMeter, MeterUpdateKind, sizeof leftMessage, &leftMessage);
    p.editor->SendMessageToControl(RightNeedleMeter, MeterUpdateKind, sizeof rightMessage, &rightMessage);
  }
  std::vector<platform::IRECT> Frame() {
    p.Frames(1);
    std::vector<platform::IRECT> areas =
        p.editor->TakeFrameAreas(surface->Scale(), surface->PixelWidth(), surface->PixelHeight());
    surface->DrawEditorAreas(*p.editor, areas);
    return areas;
  }

  PluginWithEditor p;
  std::unique_ptr<platform::ImageSurface> surface;
};

// At rest each needle lies at -44 degrees from its pivot ((383.55, 179.75) and (518.45, 179.75)), 0.63 x 116.9
// long: its tip at (pivot x - 51.16, 126.77). What a meter marks at every frame is the needle's box, a stroke's
// width larger, cut at the meter's bottom (164), in whole pixels: not the meter's face. At rest a frame draws
// nothing (the window shows those pixels already); a needle that moves, its old box and its new one.
TEST(MeterPixelTest, AFrameDrawsAMovedNeedlesBoxesAloneAndNothingAtRest) {
  DrawnEditor drawn(1.0f);
  ASSERT_NE(drawn.surface, nullptr);
  drawn.Frame();
  EXPECT_TRUE(drawn.Frame().empty());
  EXPECT_TRUE(drawn.Frame().empty());
  // Each needle moved: its box at rest, joined with its box straight up (the tip at 179.75 - 73.65 = 106.10).
  drawn.SendNeedles(0.5f, 0.5f);
  EXPECT_EQ(drawn.Frame(), (std::vector<platform::IRECT>{{330, 104, 386, 164}, {465, 104, 520, 164}}));
  // One moved back: its box straight up, joined with its box at rest.
  drawn.SendNeedles(0.0f, 0.5f);
  EXPECT_EQ(drawn.Frame(), (std::vector<platform::IRECT>{{330, 104, 386, 164}}));
  EXPECT_TRUE(drawn.Frame().empty());
}

// Frames drawn one after another as the needles move leave the window as a whole drawing of the last state
// shows it: no trace of a needle where it was.
TEST(MeterPixelTest, FramesAsTheNeedlesMoveLeaveNoTrace) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float moves[][2] = {{0.3f, 0.8f}, {0.3f, 0.8f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {nan, 0.52f},
                            {0.75f, -0.5f}, {0.5f, 3.0f}, {0.49f, 0.51f}};
  for (const float scale : {1.0f, 1.5f, 2.0f}) {
    SCOPED_TRACE(scale);
    DrawnEditor framed(scale);
    ASSERT_NE(framed.surface, nullptr);
    for (const auto& move : moves) {
      framed.SendNeedles(move[0], move[1]);
      framed.Frame();
      DrawnEditor whole(scale);  // drawn at once, in the state the frames reached
      whole.SendNeedles(move[0], move[1]);
      whole.Frame();
      int differing = 0;
      for (int y = 0; y < framed.surface->PixelHeight(); ++y) {
        for (int x = 0; x < framed.surface->PixelWidth(); ++x) {
          if (!(framed.surface->PixelAt(x, y) == whole.surface->PixelAt(x, y))) ++differing;
        }
      }
      EXPECT_EQ(differing, 0) << "after needles " << move[0] << ", " << move[1];
    }
  }
}

}  // namespace
}  // namespace oxlen::editortest
