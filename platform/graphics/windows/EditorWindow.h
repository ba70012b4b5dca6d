#pragma once

#include <memory>

#include "platform/graphics/InputTypes.h"

namespace platform {

class IGraphics;

// How keys reach an open editor.
enum class EditorKeys {
  // The window reads them from the window system while the pointer is over it; a key the editor does not use
  // goes on to the host's window.
  FromWindow,
  // The host hands them over (OnHostKey); the window reads them itself only while the editor's text entry is
  // open, when it holds the keyboard focus.
  FromHost,
};

// The system window that shows an open editor inside the host's window and feeds it the user's input: the
// second of the editor's two seams (the drawing context is the first). One implementation per system: X11
// (x11/), Win32 (win32/). Editor thread only, which is the host's user-interface thread: nothing runs on a thread
// of its own; the host's calls pump it.
// Where a window's pump looks for events waiting.
enum class EventLook {
  Connection,   // on the connection to the window system too
  AlreadyRead,  // only among those read already: the host watches EventFd() and pumps when it turns readable
};

class IEditorWindow {
 public:
  // A child window of parent (X11: a Window id; Windows: an HWND) showing the editor at its pixel size (design
  // size times draw scale), or null when none can be made (no display, no parent, no window on this system).
  // The editor outlives the window.
  static std::unique_ptr<IEditorWindow> Open(void* parent, IGraphics& editor, EditorKeys keys);

  virtual ~IEditorWindow() = default;

  // The window's own handle as the system names windows (X11: the Window id).
  virtual void* NativeHandle() const = 0;
  // A file descriptor that turns readable when events are waiting (X11: the display connection), or -1.
  virtual int EventFd() const = 0;
  // Handles every waiting event, then ticks the editor's frames (IGraphics::OnFrameTick): when one is due, draws
  // what changed.
  void Pump() { Pump(EventLook::Connection); }
  virtual void Pump(EventLook look) = 0;
  // Takes the pixel size, kept within the editor's limits (IGraphics::KeepPixelSizeWithinLimits), as it takes a
  // size the host gives the window itself; what the window showed is drawn afresh at the editor's scale.
  virtual void SetPixelSize(int width, int height) = 0;
  virtual int PixelWidth() const = 0;
  virtual int PixelHeight() const = 0;
  // A key the host hands over, at the pointer's last position; true when the editor used it.
  virtual bool OnHostKey(const IKeyPress& key) = 0;
};

// The editor's pixel size at its draw scale as the window and the host's window take it (IGraphics::PixelSize).
int EditorPixelWidth(const IGraphics& editor);
int EditorPixelHeight(const IGraphics& editor);

}  // namespace platform
