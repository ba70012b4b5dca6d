#pragma once

namespace oxlen {

// Editor control tags that code other than the layout uses; every other control is attached without a tag.
enum ControlTag : int {
  LeftNeedleMeter = 0,
  RightNeedleMeter = 1,
  LeftReadout = 2,
  RightReadout = 3,
  PresetNameField = 66,
};

}  // namespace oxlen
