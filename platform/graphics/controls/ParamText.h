#pragma once

#include <string>
#include <string_view>

namespace platform {

class IParam;

// The text a caption shows for a value in the parameter's unit: its display text when it has one for the value,
// otherwise the formatted number followed, when asked and the parameter has one, by a blank and its unit label.
std::string ParamValueText(const IParam& param, double value, bool withLabel);

// A value the user typed, in the parameter's unit: one of the parameter's display texts (without regard to
// ASCII case), or a number, optionally followed by the parameter's unit label (or, for frequencies, "Hz", "k"
// or "kHz", the last two meaning thousands). A parameter shown with the opposite sign takes the typed number
// negated. False for anything else, which then changes nothing.
bool ParseParamText(const IParam& param, std::string_view text, double& value);

}  // namespace platform
