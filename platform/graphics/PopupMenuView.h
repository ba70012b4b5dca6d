#pragma once

#include <string>
#include <vector>

#include "platform/graphics/GraphicsTypes.h"
#include "platform/graphics/IDrawContext.h"
#include "platform/graphics/IPopupMenu.h"

namespace platform {

class IControl;
class IGraphics;

// The open popup menu as the editor lays it out and draws it over its controls: one column of items, or more
// columns side by side when the items do not fit the editor's height. The whole menu lies inside the editor: texts
// too wide for it are drawn shortened, ending with an ellipsis (the menu's items keep theirs). The editor routes
// the input to it and delivers the result. Editor thread only.
class PopupMenuView {
 public:
  // Lays the menu out below the anchor (above it, or moved, where it would leave the editor).
  void Open(IPopupMenu& menu, IControl* owner, int valIdx, const IRECT& anchor, const IGraphics& editor,
            const PopupMenuStyle& style);
  void Close();
  bool IsOpen() const { return menu_ != nullptr; }

  IPopupMenu* Menu() const { return menu_; }
  IControl* Owner() const { return owner_; }
  void ForgetOwner() { owner_ = nullptr; }
  int ValIdx() const { return valIdx_; }

  const IRECT& Bounds() const { return bounds_; }
  // Empty outside the items.
  IRECT ItemBounds(int index) const;
  // The item at the point, or -1.
  int ItemAt(float x, float y) const;
  bool ItemEnabled(int index) const;

  int Highlighted() const { return highlighted_; }
  void SetHighlighted(int index) { highlighted_ = index; }
  // Moves the highlight to the next (step 1) or previous (step -1) enabled item, wrapping around; from no
  // highlight, Down starts at the first item and Up at the last.
  void MoveHighlight(int step);

  void Draw(IDrawContext& context, const PopupMenuStyle& style) const;

 private:
  IPopupMenu* menu_ = nullptr;
  IControl* owner_ = nullptr;
  int valIdx_ = 0;
  IRECT bounds_{};
  IRECT titleBounds_{};
  std::vector<IRECT> items_;
  std::vector<std::string> texts_;  // as drawn
  std::string title_;
  int highlighted_ = -1;
};

}  // namespace platform
