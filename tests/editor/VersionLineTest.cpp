/*
 * Checks that the editor's version line, control 6, shows the version, the architecture and the
 * format name for each format's glue. VST3 and VST2 wrap an Oxlen object directly. AAX goes
 * through the effect and GUI objects returned by the AAX creation functions, as a host would.
 * ShownVersionLine opens the editor, reads the text and closes the editor again before returning.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "formats/aax/AaxIdentity.h"
#include "platform/formats/aax/AaxEffect.h"
#include "platform/formats/aax/AaxGui.h"
#include "platform/formats/vst2/IPlugVST2.h"
#include "platform/formats/vst3/Vst3Effect.h"
#include "platform/graphics/Controls.h"
#include "plugin/Oxlen.h"

namespace oxlen {
namespace {

// The version line as the editor of a plug-in object wrapped by a format's glue shows it.
std::string ShownVersionLine(platform::IPlugAPIBase& plugin) {
  platform::IGraphics* editor = plugin.OpenEditor();
  EXPECT_NE(editor, nullptr);
  if (editor == nullptr) return {};
  // A missing control or one that is not a text control yields an empty string, so the test fails
  // on the text as well.
  const auto* line = dynamic_cast<const platform::ITextControl*>(editor->ControlAt(6));
  EXPECT_NE(line, nullptr);
  std::string text = line != nullptr ? line->Text() : std::string();
  plugin.CloseEditor();
  return text;
}

TEST(VersionLineTest, EachDeliverableShowsVersionArchitectureAndItsFormat) {
  {
    auto plugin = std::make_unique<Oxlen>(platform::InstanceInfo{});
    Oxlen& object = *plugin;
    // The effect takes ownership of the plug-in, so a reference to the object is kept beforehand
    // for reading the editor.
    auto* effect = new platform::vst3::SingleComponentEffect(std::move(plugin));
    EXPECT_EQ(ShownVersionLine(object), "v1.0.7 x86-64 VST3");
    effect->release();
  }
  {
    platform::IPlugVST2 glue(std::make_unique<Oxlen>(platform::InstanceInfo{}), nullptr, BuildPluginConfig());
    EXPECT_EQ(ShownVersionLine(glue.Plugin()), "v1.0.7 x86-64 VST2");
  }
  {
    // As the AAX host does it: the deliverable's effect object, and its GUI object opening the view.
    auto* effect = dynamic_cast<platform::aax::AaxEffect*>(aax::CreateEffectParameters());
    ASSERT_NE(effect, nullptr);
    auto* gui = dynamic_cast<platform::aax::AaxGui*>(aax::CreateEffectGui());
    ASSERT_NE(gui, nullptr);
    // Both calls must succeed before the effect's plug-in has an editor to read.
    ASSERT_EQ(gui->Initialize(effect), platform::aax::AAX_SUCCESS);
    ASSERT_EQ(gui->CreateViewContents(nullptr), platform::aax::AAX_SUCCESS);
    const auto* line = dynamic_cast<const platform::ITextControl*>(effect->Plugin().Editor()->ControlAt(6));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->Text(), "v1.0.7 x86-64 AAX");
    // The GUI is released before the effect it was initialised with.
    gui->Release();
    effect->Release();
  }
}

}  // namespace
}  // namespace oxlen
