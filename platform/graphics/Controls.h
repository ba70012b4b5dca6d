#pragma once

// The platform's control classes in one include, for editor layouts.
#include "platform/graphics/IControl.h"
#include "platform/graphics/IGraphics.h"
#include "platform/graphics/IPopupMenu.h"
#include "platform/graphics/ITextEntryControl.h"
#include "platform/graphics/controls/IBitmapControls.h"
#include "platform/graphics/controls/IContainerBase.h"
#include "platform/graphics/controls/ICornerResizerControl.h"
#include "platform/graphics/controls/IEditableTextControls.h"
#include "platform/graphics/controls/IKnobControlBase.h"
#include "platform/graphics/controls/ITextControls.h"
#include "platform/graphics/controls/IVectorControls.h"
#include "platform/graphics/controls/ParamText.h"
