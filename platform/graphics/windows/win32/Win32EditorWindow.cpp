// The editor's window on Windows: a Win32 child window of the host's window, drawn with GDI+ at the editor's
// scale into a back buffer that the window is painted from, only where something changed. The host's message
// loop runs it: input, paints, frame ticks and the plug-in's idle ticks are window messages. Frame ticks come
// from a thread that waits for the display's vertical blank on Windows 8 and later, otherwise from a window
// timer; idle ticks from a window timer of their own.

#include <windows.h>

// (after windows.h)
#include <versionhelpers.h>
#undef DrawText

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/IdleTimer.h"
#include "platform/graphics/IGraphics.h"
#include "platform/graphics/Resources.h"
#include "platform/graphics/controls/IVectorControls.h"
#include "platform/graphics/drawing/ImageSurface.h"
#include "platform/graphics/drawing/gdiplus/GdiplusWindowSurface.h"
#include "platform/graphics/windows/EditorWindow.h"
#include "platform/graphics/windows/win32/VerticalBlankThread.h"
#include "platform/win32/ModuleHandle.h"

namespace platform {
namespace {

constexpr const wchar_t* kWindowClassName = L"OxlenEditorWindow";
// A frame tick of the vertical-blank thread.
constexpr UINT kFrameTickMessage = WM_APP + 1;
constexpr UINT_PTR kFrameTimerId = 1;
constexpr UINT kFrameTimerMs = 15;  // ticks a little above 60 a second where no vertical blank paces them
// The plug-in's idle ticks while the editor is open, on the editor's thread (the thread that made the plug-in
// may be another one).
constexpr UINT_PTR kIdleTimerId = 2;

// A code point as UTF-8, as the editor takes text; a lone surrogate becomes U+FFFD.
std::string Utf8Of(std::uint32_t codePoint) {
  if ((codePoint >= 0xD800 && codePoint < 0xE000) || codePoint >= 0x110000) codePoint = 0xFFFD;
  char bytes[4];
  std::size_t count = 0;
  if (codePoint < 0x80) {
    bytes[count++] = static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    bytes[count++] = static_cast<char>(0xC0 | (codePoint >> 6));
    bytes[count++] = static_cast<char>(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    bytes[count++] = static_cast<char>(0xE0 | (codePoint >> 12));
    bytes[count++] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    bytes[count++] = static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    bytes[count++] = static_cast<char>(0xF0 | (codePoint >> 18));
    bytes[count++] = static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    bytes[count++] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    bytes[count++] = static_cast<char>(0x80 | (codePoint & 0x3F));
  }
  return std::string(bytes, count);
}

bool KeyHeld(int virtualKey) { return (GetKeyState(virtualKey) & 0x8000) != 0; }

// Editing keys, which type no character the editor takes (or a control character it ignores).
int NamedKey(WPARAM virtualKey) {
  switch (virtualKey) {
    case VK_BACK:
      return kVK_BACK;
    case VK_TAB:
      return kVK_TAB;
    case VK_RETURN:
      return kVK_RETURN;
    case VK_ESCAPE:
      return kVK_ESCAPE;
    case VK_END:
      return kVK_END;
    case VK_HOME:
      return kVK_HOME;
    case VK_LEFT:
      return kVK_LEFT;
    case VK_UP:
      return kVK_UP;
    case VK_RIGHT:
      return kVK_RIGHT;
    case VK_DOWN:
      return kVK_DOWN;
    case VK_DELETE:
      return kVK_DELETE;
    default:
      return 0;
  }
}

// Windows 8 and later tell a window of each vertical blank; earlier ones pace frames with a timer.
bool FramesFollowVerticalBlank() { return IsWindows8OrGreater(); }

HINSTANCE Module() { return static_cast<HINSTANCE>(ModuleHandle()); }

LRESULT CALLBACK EditorWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The editor windows' class, registered for this module (the instance handle recorded at load) on first use and
// unregistered when the module unloads. Classes belong to their module, so two of our deliverables in one
// process each have their own.
class EditorWindowClass {
 public:
  EditorWindowClass() {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = CS_DBLCLKS;  // the system's double-click time and distance
    windowClass.lpfnWndProc = EditorWindowProc;
    windowClass.hInstance = Module();
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW, shared
    windowClass.lpszClassName = kWindowClassName;
    registered_ = RegisterClassExW(&windowClass) != 0;
  }
  ~EditorWindowClass() {
    if (registered_) UnregisterClassW(kWindowClassName, Module());
  }
  EditorWindowClass(const EditorWindowClass&) = delete;
  EditorWindowClass& operator=(const EditorWindowClass&) = delete;

  bool Registered() const { return registered_; }

 private:
  bool registered_ = false;
};

const EditorWindowClass& WindowClass() {
  static const EditorWindowClass windowClass;
  return windowClass;
}

class Win32EditorWindow final : public IEditorWindow {
 public:
  Win32EditorWindow(HWND parent, IGraphics& editor, EditorKeys keys)
      : parent_(parent),
        editor_(editor),
        keys_(keys),
        width_(std::max(1, EditorPixelWidth(editor))),
        height_(std::max(1, EditorPixelHeight(editor))),
        surface_(width_, height_, Scale()) {
    if (!surface_.Ok() || !WindowClass().Registered()) return;
    window_ = CreateWindowExW(0, kWindowClassName, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0,
                              width_, height_, parent_, nullptr, Module(), this);
    if (window_ == nullptr) return;
    editor_.textMeasurer = [this](const TextStyle& style, std::string_view text) { return MeasureText(style, text); };
    editor_.DrawWholeWindowNow();
    if (FramesFollowVerticalBlank()) {
      blanks_ = std::make_unique<VerticalBlankThread>(window_, kFrameTickMessage);
    } else {
      SetTimer(window_, kFrameTimerId, kFrameTimerMs, nullptr);
    }
    SetTimer(window_, kIdleTimerId, IdleTimer::kIntervalMs, nullptr);
  }

  ~Win32EditorWindow() override {
    closing_ = true;
    editor_.textMeasurer = nullptr;
    blanks_.reset();  // no tick is posted after this
    if (window_ != nullptr) {
      EndPress();
      ReturnFocus();
      KillTimer(window_, kFrameTimerId);
      KillTimer(window_, kIdleTimerId);
      // The host may have destroyed its window, and ours with it, before closing the editor.
      if (IsWindow(window_) && GetWindowLongPtrW(window_, GWLP_USERDATA) == reinterpret_cast<LONG_PTR>(this)) {
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
      }
    }
  }

  Win32EditorWindow(const Win32EditorWindow&) = delete;
  Win32EditorWindow& operator=(const Win32EditorWindow&) = delete;

  bool Created() const { return window_ != nullptr; }

  void* NativeHandle() const override { return window_; }
  int EventFd() const override { return -1; }
  int PixelWidth() const override { return width_; }
  int PixelHeight() const override { return height_; }

  // The host's message loop delivers the window's input and frame ticks; a host's idle call has nothing left to
  // do here.
  void Pump(EventLook) override {}

  void SetPixelSize(int width, int height) override {
    editor_.KeepPixelSizeWithinLimits(width, height);
    if (window_ == nullptr || (width == width_ && height == height_)) return;
    TakeSize(width, height);
    SetWindowPos(window_, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }

  bool OnHostKey(const IKeyPress& key) override { return editor_.OnKeyDown(PointerX(), PointerY(), key); }

  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
      case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC deviceContext = BeginPaint(window_, &paint);
        // Whole columns: a copy of only some rows of the top-down back buffer takes its rows from the wrong
        // end under wine. The paint's clip keeps the screen outside the changed area as it was.
        if (deviceContext != nullptr)
          surface_.Present(deviceContext, paint.rcPaint.left, 0, paint.rcPaint.right, height_);
        EndPaint(window_, &paint);
        return 0;
      }
      case WM_ERASEBKGND:
        return 1;  // the paint covers every pixel
      case kFrameTickMessage:
        // Posted messages come before input: a tick that finds input waiting lets it go first and leaves the
        // frame to the next tick, so that slow frames never hold the pointer up.
        if (GetInputState() == 0) Frame();
        if (blanks_) blanks_->TickTaken();
        return 0;
      case WM_TIMER:
        if (wParam == kIdleTimerId) {
          if (editor_.idleTick) editor_.idleTick();
          return 0;
        }
        if (wParam != kFrameTimerId) break;
        Frame();
        return 0;
      case WM_SIZE: {
        // The host may size our window itself, to any size: the back buffer keeps to the editor's limits.
        int width = LOWORD(lParam);
        int height = HIWORD(lParam);
        editor_.KeepPixelSizeWithinLimits(width, height);
        if (width != width_ || height != height_) TakeSize(width, height);
        return 0;
      }
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN:
      case WM_MBUTTONDOWN:
        OnButtonDown(message, wParam, lParam, false);
        return 0;
      case WM_LBUTTONDBLCLK:
      case WM_RBUTTONDBLCLK:
      case WM_MBUTTONDBLCLK:
        OnButtonDown(message, wParam, lParam, true);
        return 0;
      case WM_LBUTTONUP:
      case WM_RBUTTONUP:
      case WM_MBUTTONUP:
        OnButtonUp(message, wParam, lParam);
        return 0;
      case WM_MOUSEMOVE:
        OnMove(wParam, lParam);
        return 0;
      case WM_MOUSELEAVE:
        tracking_ = false;
        if (!pressed_) editor_.OnMouseOut();
        return 0;
      case WM_CAPTURECHANGED:
        // Taken away mid-press (another window, a system dialog): the press ends where the pointer last was.
        if (pressed_ && reinterpret_cast<HWND>(lParam) != window_) {
          pressed_ = false;
          editor_.OnMouseUp(PointerX(), PointerY(), ModOf(0, 0));
          ShowPointer();
        }
        return 0;
      case WM_MOUSEWHEEL: {
        POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        ScreenToClient(window_, &point);
        SetPointer(point.x, point.y);
        const float notches = static_cast<float>(GET_WHEEL_DELTA_WPARAM(wParam)) / static_cast<float>(WHEEL_DELTA);
        editor_.OnMouseWheel(PointerX(), PointerY(), ModOf(GET_KEYSTATE_WPARAM(wParam), 0), notches);
        AfterInput();
        return 0;
      }
      case WM_SETCURSOR:
        if (pointerHidden_ && LOWORD(lParam) == HTCLIENT) {
          SetCursor(nullptr);
          return TRUE;
        }
        break;
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN:
        if (OnKeyDown(wParam)) return 0;
        if (!Forward(message, wParam, lParam)) break;
        return 0;
      case WM_KEYUP:
      case WM_SYSKEYUP:
        if (!Forward(message, wParam, lParam)) break;
        return 0;
      case WM_CHAR:
        if (OnCharacter(wParam)) return 0;
        if (!Forward(message, wParam, lParam)) break;
        return 0;
      case WM_KILLFOCUS:
        highSurrogate_ = 0;
        // The focus has gone to another window: nothing to give back, and the text entry ends with its text.
        // Not while the window closes, which gives the focus back itself.
        if (!closing_) {
          focusTaken_ = false;
          editor_.OnKeyboardFocusLost();
        }
        return 0;
      case WM_GETDLGCODE:
        return DLGC_WANTALLKEYS | DLGC_WANTCHARS;  // keys typed into the text entry stay here inside dialogs
      case WM_NCDESTROY:
        // Destroyed under us (the host's window went first): nothing of the window is touched afterwards.
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        window_ = nullptr;
        blanks_.reset();
        return 0;
      default:
        break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
  }

  void Attach(HWND window) { window_ = window; }

 private:
  float Scale() const {
    const float scale = editor_.DrawScale();
    return std::isfinite(scale) && scale > 0.0f ? scale : 1.0f;
  }
  float PointerX() const { return static_cast<float>(pointerX_) / Scale(); }
  float PointerY() const { return static_cast<float>(pointerY_) / Scale(); }
  void SetPointer(int x, int y) {
    pointerX_ = x;
    pointerY_ = y;
  }

  IRECT MeasureText(const TextStyle& style, std::string_view text) {
    if (!measurer_ || measurer_->Scale() != Scale()) measurer_ = ImageSurface::Create(1, 1, Scale());
    return measurer_ ? measurer_->MeasureText(style, text, FindEditorResources(editor_)) : IRECT{};
  }

  // A new size from either side: the back buffer is made anew.
  void TakeSize(int width, int height) {
    width_ = width;
    height_ = height;
    surface_.Resize(width_, height_, Scale());
    editor_.DrawWholeWindowNow();
  }

  // A frame tick: when a frame is due, the editor's step, then what changed drawn into the back buffer and
  // painted.
  void Frame() {
    if (window_ == nullptr || !editor_.OnFrameTick(FrameScheduler::Clock::now())) return;
    // A size the editor took without the size grip (an action, the layout): the host hears it through the same
    // road as the grip's, which also resizes this window.
    const int width = std::max(1, EditorPixelWidth(editor_));
    const int height = std::max(1, EditorPixelHeight(editor_));
    if ((width != width_ || height != height_) && editor_.hostWindowResize) {
      editor_.hostWindowResize(width, height);
      if (window_ == nullptr) return;
    }
    if (surface_.Scale() != Scale()) TakeSize(width_, height_);
    DrawFrame(editor_.TakeFrameAreas(Scale(), width_, height_));
    FollowTextEntry();  // a frame's animation may have ended in a text entry
  }

  // A frame's areas (device pixels) drawn into the back buffer with one drawing set-up, then painted.
  void DrawFrame(const std::vector<IRECT>& pixelAreas) {
    // Without a back buffer (one that could not be made) the frame is skipped.
    if (!surface_.Ok()) return;
    frameAreas_.clear();
    for (const IRECT& pixels : pixelAreas) {
      const auto clamp = [](float value, int limit) { return std::clamp(value, 0.0f, static_cast<float>(limit)); };
      const IRECT clamped{clamp(pixels.L, width_), clamp(pixels.T, height_), clamp(pixels.R, width_),
                          clamp(pixels.B, height_)};
      if (!clamped.Empty()) frameAreas_.push_back(clamped);
    }
    if (frameAreas_.empty()) return;
    surface_.DrawEditorAreas(editor_, frameAreas_);
    for (const IRECT& area : frameAreas_) {
      const RECT changed{static_cast<LONG>(area.L), static_cast<LONG>(area.T), static_cast<LONG>(area.R),
                         static_cast<LONG>(area.B)};
      InvalidateRect(window_, &changed, FALSE);
    }
    UpdateWindow(window_);
  }

  static IMouseMod ModOf(WPARAM keys, UINT button) {
    IMouseMod mod;
    mod.left = button == WM_LBUTTONDOWN || button == WM_LBUTTONUP || button == WM_LBUTTONDBLCLK ||
               (button == 0 && (keys & MK_LBUTTON) != 0);
    mod.right = button == WM_RBUTTONDOWN || button == WM_RBUTTONUP || button == WM_RBUTTONDBLCLK ||
                (button == 0 && (keys & MK_RBUTTON) != 0);
    mod.shift = (keys & MK_SHIFT) != 0;
    mod.ctrl = (keys & MK_CONTROL) != 0;
    mod.alt = KeyHeld(VK_MENU);
    return mod;
  }
  static bool ButtonsHeld(WPARAM keys) { return (keys & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) != 0; }

  void OnButtonDown(UINT message, WPARAM wParam, LPARAM lParam, bool doubleClick) {
    SetPointer(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
    // Drags and the release reach this window wherever the pointer goes while a button is down.
    if (GetCapture() != window_) SetCapture(window_);
    pressed_ = true;
    const IMouseMod mod = ModOf(wParam, message);
    if (doubleClick) {
      editor_.OnMouseDblClick(PointerX(), PointerY(), mod);
    } else {
      editor_.OnMouseDown(PointerX(), PointerY(), mod);
    }
    AfterInput();
  }

  void OnButtonUp(UINT message, WPARAM wParam, LPARAM lParam) {
    SetPointer(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
    if (!pressed_) return;  // a press that began elsewhere
    if (!ButtonsHeld(wParam)) pressed_ = false;
    editor_.OnMouseUp(PointerX(), PointerY(), ModOf(wParam, message));
    if (!pressed_) EndPress();
    AfterInput();
  }

  void OnMove(WPARAM wParam, LPARAM lParam) {
    const int x = static_cast<short>(LOWORD(lParam));
    const int y = static_cast<short>(HIWORD(lParam));
    if (x == pointerX_ && y == pointerY_ && tracking_) return;  // the system repeats moves that moved nothing
    if (!tracking_) {
      TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, window_, 0};
      tracking_ = TrackMouseEvent(&track) != 0;
    }
    const float scale = Scale();
    const float dx = static_cast<float>(x - pointerX_) / scale;
    const float dy = static_cast<float>(y - pointerY_) / scale;
    SetPointer(x, y);
    const IMouseMod mod = ModOf(wParam, 0);
    if (pressed_ && ButtonsHeld(wParam)) {
      if (editor_.MouseCapture() != nullptr) HidePointerIfStyleAsks();
      editor_.OnMouseDrag(PointerX(), PointerY(), dx, dy, mod);
    } else {
      editor_.OnMouseOver(PointerX(), PointerY(), mod);
    }
    AfterInput();
  }

  // The press is over: the capture and a hidden pointer go back.
  void EndPress() {
    pressed_ = false;
    ShowPointer();
    if (GetCapture() == window_) ReleaseCapture();
  }

  bool OnKeyDown(WPARAM virtualKey) {
    const int named = NamedKey(virtualKey);
    if (named == 0) return false;  // characters come as WM_CHAR
    IKeyPress key;
    key.vk = named;
    if (named == kVK_TAB) key.utf8.push_back('\t');
    if (named == kVK_RETURN) key.utf8.push_back('\r');
    key.shift = KeyHeld(VK_SHIFT);
    key.ctrl = KeyHeld(VK_CONTROL);
    key.alt = KeyHeld(VK_MENU);
    const bool used = editor_.OnKeyDown(PointerX(), PointerY(), key);
    AfterInput();
    if (used) swallowNextControlCharacter_ = true;
    return used;
  }

  // A UTF-16 code unit typed; a character beyond the basic plane comes as two.
  bool OnCharacter(WPARAM unit) {
    const auto code = static_cast<std::uint32_t>(unit & 0xFFFF);
    if (code >= 0xD800 && code < 0xDC00) {
      highSurrogate_ = code;
      return true;
    }
    std::uint32_t codePoint = code;
    if (code >= 0xDC00 && code < 0xE000) {
      if (highSurrogate_ == 0) return true;  // a low half alone types nothing
      codePoint = 0x10000 + ((highSurrogate_ - 0xD800) << 10) + (code - 0xDC00);
    }
    highSurrogate_ = 0;
    // The editing keys' own characters (backspace, tab, return, escape) came as their key already.
    if (codePoint < 0x20 || codePoint == 0x7F) {
      const bool swallow = swallowNextControlCharacter_;
      swallowNextControlCharacter_ = false;
      return swallow;
    }
    IKeyPress key;
    key.utf8 = Utf8Of(codePoint);
    key.vk = codePoint < 0x80 ? std::toupper(static_cast<int>(codePoint)) : static_cast<int>(codePoint);
    key.shift = KeyHeld(VK_SHIFT);
    key.ctrl = KeyHeld(VK_CONTROL);
    key.alt = KeyHeld(VK_MENU);
    const bool used = editor_.OnKeyDown(PointerX(), PointerY(), key);
    AfterInput();
    return used;
  }

  // A key the editor did not use goes on to the host's window, where it would have gone without us; with the
  // focus taken for the text entry, or keys handed over by the host, it stays here.
  bool Forward(UINT message, WPARAM wParam, LPARAM lParam) {
    if (keys_ != EditorKeys::FromWindow || focusTaken_ || parent_ == nullptr) return false;
    PostMessageW(parent_, message, wParam, lParam);
    return true;
  }

  void AfterInput() { FollowTextEntry(); }

  // The vector controls' styles say whether the pointer hides while it drags them.
  void HidePointerIfStyleAsks() {
    if (pointerHidden_) return;
    const auto* vector = dynamic_cast<const IVectorBase*>(editor_.MouseCapture());
    if (vector == nullptr || !vector->Style().hideCursor) return;
    pointerHidden_ = true;
    SetCursor(nullptr);
  }

  void ShowPointer() {
    if (!pointerHidden_) return;
    pointerHidden_ = false;
    SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)));  // IDC_ARROW
  }

  // While the editor's text entry is open the window holds the keyboard focus; afterwards it gives it back.
  void FollowTextEntry() {
    if (window_ == nullptr) return;
    const bool open = editor_.TextEntryOpen();
    if (open && !focusTaken_) {
      focusBefore_ = GetFocus();
      focusTaken_ = true;
      SetFocus(window_);
    } else if (!open && focusTaken_) {
      ReturnFocus();
    }
  }

  void ReturnFocus() {
    if (!focusTaken_) return;
    focusTaken_ = false;
    if (GetFocus() != window_) return;  // the user has put it elsewhere already
    SetFocus(focusBefore_ != nullptr && focusBefore_ != window_ && IsWindow(focusBefore_) ? focusBefore_ : parent_);
  }

  HWND parent_;
  HWND window_ = nullptr;
  IGraphics& editor_;
  EditorKeys keys_;
  int width_;
  int height_;
  GdiplusWindowSurface surface_;  // what the window shows, drawn at the editor's scale
  std::vector<IRECT> frameAreas_;  // a frame's areas within the window; reused, so a frame allocates nothing
  std::unique_ptr<ImageSurface> measurer_;
  std::unique_ptr<VerticalBlankThread> blanks_;
  int pointerX_ = 0;  // device pixels
  int pointerY_ = 0;
  bool pressed_ = false;
  bool tracking_ = false;
  bool pointerHidden_ = false;
  bool focusTaken_ = false;
  bool closing_ = false;
  HWND focusBefore_ = nullptr;
  std::uint32_t highSurrogate_ = 0;
  bool swallowNextControlCharacter_ = false;
};

LRESULT CALLBACK EditorWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* owner = static_cast<Win32EditorWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner));
    owner->Attach(window);
  }
  auto* owner = reinterpret_cast<Win32EditorWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (owner == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  return owner->Handle(message, wParam, lParam);
}

}  // namespace

std::unique_ptr<IEditorWindow> IEditorWindow::Open(void* parent, IGraphics& editor, EditorKeys keys) {
  if (parent == nullptr || !IsWindow(static_cast<HWND>(parent))) return nullptr;
  auto window = std::make_unique<Win32EditorWindow>(static_cast<HWND>(parent), editor, keys);
  if (!window->Created()) return nullptr;
  return window;
}

}  // namespace platform
