#pragma once

#include <array>

#include "core/ParamIndex.h"
#include "engine/EngineSettings.h"

namespace oxlen {

// Every parameter's value in its own unit, in index order: what a block reads once at its start.
using ParamValues = std::array<double, ParamCount>;

// The engine's settings from the parameter values: which parameter feeds which setting. "Link Channel Controls",
// "Plugin Scale" and "Comparison slot" feed none.
engine::EngineSettings EngineSettingsFrom(const ParamValues& values);

}  // namespace oxlen
