#include <gtest/gtest.h>

#include "editor/VUMeterControl.h"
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

}  // namespace
}  // namespace oxlen::editortest
