#pragma once

#include <array>
#include <span>

#include "core/ParamIndex.h"
#include "platform/IParam.h"

namespace oxlen {

// One parameter's declaration. The kind decides which platform declaration is used: Double (or Frequency for the
// two side-chain frequencies, which adds "Hz", the exponential shape and the frequency unit), Int, or Enum with
// its value texts.
enum class DeclKind { Double, Frequency, Int, Enum };

struct ParamDeclaration {
  ParamIndex index;
  const char* name;
  DeclKind kind;
  double defaultValue;
  double minValue;
  double maxValue;
  double step;
  const char* label;
  platform::ParamShape shape;
  unsigned flags;
  std::span<const char* const> valueTexts;
};

// The 44 declarations in index order.
const std::array<ParamDeclaration, ParamCount>& ParamDeclarations();

// The order in which the constructor declares the parameters.
const std::array<ParamIndex, ParamCount>& ParamCreationOrder();

// Declares one parameter on its platform object.
void DeclareParam(platform::IParam& param, const ParamDeclaration& declaration);

}  // namespace oxlen
