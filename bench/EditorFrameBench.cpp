// Cost of one editor frame, drawn as a window draws it into its image: the frame step, then what changed,
// clipped, on the Cairo image surface (GDI+ on Windows). "NeedlesOnly" is the editor left open with nothing
// moving but the two needle meters, which redraw at every frame; "NeedlesSteadyReadouts" is the same with the
// two level readouts inside the meters showing a steady value, sent at every frame as the idle tick sends it;
// "NeedlesAtRestCold" is the editor at rest with nothing of it in the caches, as a window wakes for a frame (the
// needles draw into their recordings, which repeat the last frame's, so no pixels are drawn);
// "AfterKnobTurn" adds one large knob turned since the last frame (its three picture layers), for comparison.
// At draw scales 1, 1.5 and 2 (the argument, in tenths).

#include <benchmark/benchmark.h>

#include <memory>
#include <string_view>
#include <vector>

#include "core/ControlTag.h"
#include "core/ParamIndex.h"
#include "platform/graphics/IGraphics.h"
#include "platform/graphics/Resources.h"
#include "platform/graphics/drawing/ImageSurface.h"
#include "plugin/MeterQueue.h"
#include "plugin/Oxlen.h"

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;

// A plug-in object with its editor open at a scale, drawn whole once into an image of its size.
class OpenEditor {
 public:
  explicit OpenEditor(float scale) : plugin_(std::make_unique<oxlen::Oxlen>(platform::InstanceInfo{})) {
    editor_ = plugin_->OpenEditor();
    editor_->ResizeEditor(editor_->Width(), editor_->Height(), scale);
    surface_ = platform::ImageSurface::Create(editor_->Width(), editor_->Height(), scale);
    editor_->textMeasurer = [this](const platform::TextStyle& style, std::string_view text) {
      return surface_->MeasureText(style, text, platform::FindEditorResources(*editor_));
    };
    Frame();  // the first frame of a window draws it whole
  }
  ~OpenEditor() {
    editor_->textMeasurer = nullptr;
    platform::ReleaseEditorResources(*editor_);
    plugin_->CloseEditor();
  }
  OpenEditor(const OpenEditor&) = delete;
  OpenEditor& operator=(const OpenEditor&) = delete;

  platform::IGraphics& Editor() { return *editor_; }

  // New needle positions, as the idle tick delivers them.
  void MoveNeedles(float left, float right) {
    const oxlen::MeterMessage leftMessage{oxlen::LeftNeedleMeter, 1, 0, left};
    const oxlen::MeterMessage rightMessage{oxlen::RightNeedleMeter, 1, 0, right};
    editor_->SendMessageToControl(oxlen::LeftNeedleMeter, oxlen::MeterUpdateKind, sizeof leftMessage, &leftMessage);
    editor_->SendMessageToControl(oxlen::RightNeedleMeter, oxlen::MeterUpdateKind, sizeof rightMessage,
                                  &rightMessage);
  }

  // Level readouts, as the idle tick delivers them.
  void ShowReadouts(float left, float right) {
    const oxlen::MeterMessage leftMessage{oxlen::LeftReadout, 1, 0, left};
    const oxlen::MeterMessage rightMessage{oxlen::RightReadout, 1, 0, right};
    editor_->SendMessageToControl(oxlen::LeftReadout, oxlen::MeterUpdateKind, sizeof leftMessage, &leftMessage);
    editor_->SendMessageToControl(oxlen::RightReadout, oxlen::MeterUpdateKind, sizeof rightMessage, &rightMessage);
  }

  // One frame as the window draws it; the device pixels drawn.
  double Frame() {
    editor_->OnFrame(kFrameSeconds);
    const std::vector<platform::IRECT>& areas =
        editor_->TakeFrameAreas(surface_->Scale(), surface_->PixelWidth(), surface_->PixelHeight());
    surface_->DrawEditorAreas(*editor_, areas);
    double drawn = 0.0;
    for (const platform::IRECT& pixels : areas) drawn += static_cast<double>(pixels.W()) * static_cast<double>(pixels.H());
    return drawn;
  }

 private:
  std::unique_ptr<oxlen::Oxlen> plugin_;
  platform::IGraphics* editor_ = nullptr;
  std::unique_ptr<platform::ImageSurface> surface_;
};

float ScaleOf(const benchmark::State& state) { return static_cast<float>(state.range(0)) / 10.0f; }

// The needles drift a little at every frame, as they do while sound plays, and come back every 200 frames.
void MoveNeedlesForFrame(OpenEditor& open, int frame) {
  const float drift = 0.001f * static_cast<float>(frame % 200);
  open.MoveNeedles(0.25f + drift, 0.6f - drift);
}

void NeedlesOnly(benchmark::State& state) {
  OpenEditor open(ScaleOf(state));
  double pixels = 0.0;
  int frame = 0;
  for (auto _ : state) {
    ++frame;
    MoveNeedlesForFrame(open, frame);
    pixels += open.Frame();
  }
  state.counters["pixels_per_frame"] = pixels / static_cast<double>(state.iterations());
}

void NeedlesSteadyReadouts(benchmark::State& state) {
  OpenEditor open(ScaleOf(state));
  double pixels = 0.0;
  int frame = 0;
  for (auto _ : state) {
    ++frame;
    MoveNeedlesForFrame(open, frame);
    open.ShowReadouts(-12.5f, -3.25f);
    pixels += open.Frame();
  }
  state.counters["pixels_per_frame"] = pixels / static_cast<double>(state.iterations());
}

// What the window's frame costs after 20 ms of other work: the caches and the address translations hold nothing
// of the editor's, as in a process that wakes for a frame, draws and sleeps again.
class CacheFlusher {
 public:
  CacheFlusher() : bytes_(64u << 20, 1) {}
  void Flush() {
    // A write to every line of a region larger than the last-level cache, one page after another.
    for (std::size_t i = 0; i < bytes_.size(); i += 64) bytes_[i] = static_cast<unsigned char>(bytes_[i] + 1);
    benchmark::DoNotOptimize(bytes_.data());
  }

 private:
  std::vector<unsigned char> bytes_;
};

void NeedlesAtRestCold(benchmark::State& state) {
  OpenEditor open(ScaleOf(state));
  CacheFlusher flusher;
  double pixels = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    flusher.Flush();
    open.ShowReadouts(-12.5f, -3.25f);
    state.ResumeTiming();
    pixels += open.Frame();
  }
  state.counters["pixels_per_frame"] = pixels / static_cast<double>(state.iterations());
}

void AfterKnobTurn(benchmark::State& state) {
  OpenEditor open(ScaleOf(state));
  platform::IGraphics& editor = open.Editor();
  double pixels = 0.0;
  int frame = 0;
  for (auto _ : state) {
    ++frame;
    open.MoveNeedles(0.3f, 0.5f);
    // The left threshold knob, a step at a time back and forth.
    editor.ShowParamValue(oxlen::LThreshold, 0.3 + 0.002 * static_cast<double>(frame % 100));
    pixels += open.Frame();
  }
  state.counters["pixels_per_frame"] = pixels / static_cast<double>(state.iterations());
}

void Scales(benchmark::internal::Benchmark* b) { b->Arg(10)->Arg(15)->Arg(20)->Unit(benchmark::kMicrosecond); }

BENCHMARK(NeedlesOnly)->Apply(Scales);
BENCHMARK(NeedlesSteadyReadouts)->Apply(Scales);
BENCHMARK(NeedlesAtRestCold)->Apply(Scales);
BENCHMARK(AfterKnobTurn)->Apply(Scales);

}  // namespace

BENCHMARK_MAIN();
