// The editor's window on Linux: an X11 child window of the host's window, on a display connection of its own,
// drawn with Cairo. Frames are drawn at the editor's scale into an image that the window is copied from, only
// where something changed; exposures are copied from that image without drawing again. Where the server runs on
// this machine the image lies in memory shared with it, so that a copy sends no pixels.

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "platform/graphics/IGraphics.h"
#include "platform/graphics/Resources.h"
#include "platform/graphics/controls/IVectorControls.h"
#include "platform/graphics/drawing/cairo/CairoDrawContext.h"
#include "platform/graphics/windows/EditorWindow.h"

// X11 last: its macros (None, Bool, Status) would clash with names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/keysym.h>
#include <cairo.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

namespace platform {
namespace {

// Two presses of the same button count as a double click within this time (server milliseconds) and distance
// (device pixels).
constexpr Time kDoubleClickMs = 400;
constexpr int kDoubleClickDistance = 4;
// The byte order of the machine's 32-bit words, in which cairo keeps its pixels.
constexpr int kMachineByteOrder = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;

// Catches the X errors of one connection around calls that may meet a window the host has destroyed in the
// meantime, which the default handler would answer by ending the host. Errors of other connections go to the
// handler that was installed before. Editor thread; one trap at a time.
class ErrorTrap {
 public:
  explicit ErrorTrap(Display* display) : display_(display) {
    XSync(display_, False);
    trapped_ = display_;
    caught_ = false;
    previous_ = XSetErrorHandler(&Handle);
  }
  ~ErrorTrap() {
    XSync(display_, False);
    XSetErrorHandler(previous_);
    trapped_ = nullptr;
  }
  ErrorTrap(const ErrorTrap&) = delete;
  ErrorTrap& operator=(const ErrorTrap&) = delete;

  // Whether an error of the connection arrived so far (the trap syncs first).
  bool Caught() {
    XSync(display_, False);
    return caught_;
  }

 private:
  static int Handle(Display* display, XErrorEvent* error) {
    if (display == trapped_) {
      caught_ = true;
      return 0;
    }
    return previous_ != nullptr ? previous_(display, error) : 0;
  }

  Display* display_;
  static inline Display* trapped_ = nullptr;
  static inline bool caught_ = false;
  static inline XErrorHandler previous_ = nullptr;
};

// An image's pixels in memory shared with the X server (MIT-SHM): copying a rectangle to a window names it
// instead of sending its pixels. The server reads them only when it handles the copy, which may come after the
// next frame has begun when no round trip waited for it: rectangles are copied in here from an image drawn apart
// just before they are sent, so that the server reads finished frames (this one or the next), never one half
// drawn. Editor thread.
class SharedPixels {
 public:
  explicit SharedPixels(Display* display) : display_(display) {}
  ~SharedPixels() { Release(); }
  SharedPixels(const SharedPixels&) = delete;
  SharedPixels& operator=(const SharedPixels&) = delete;

  // Shared pixels for an image of width x height 32-bit pixels (0x00RRGGBB in the machine's byte order) with
  // rows stride bytes apart, as a window of the visual and depth takes them. False, with nothing made, where
  // the server shares no memory with us (another machine, no extension, a visual of another layout).
  bool Make(Visual* visual, int depth, int width, int height, int stride) {
    Release();
    if (XShmQueryExtension(display_) == False) return false;
    image_ = XShmCreateImage(display_, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &segment_,
                             static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (image_ == nullptr) return false;
    if (image_->bits_per_pixel != 32 || image_->bytes_per_line != stride || image_->byte_order != kMachineByteOrder) {
      Release();
      return false;
    }
    segment_.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(stride) * static_cast<std::size_t>(height),
                            IPC_CREAT | 0600);
    if (segment_.shmid < 0) {
      Release();
      return false;
    }
    void* address = shmat(segment_.shmid, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1)) {
      shmctl(segment_.shmid, IPC_RMID, nullptr);
      Release();
      return false;
    }
    segment_.shmaddr = image_->data = static_cast<char*>(address);
    segment_.readOnly = False;
    bool attached = false;
    {
      // A server on another machine refuses the segment.
      ErrorTrap trap(display_);
      attached = XShmAttach(display_, &segment_) != False && !trap.Caught();
    }
    // Marked for removal at once: it goes when the server and we have both let it go, even if we end abruptly.
    shmctl(segment_.shmid, IPC_RMID, nullptr);
    attached_ = attached;
    if (!attached_) {
      Release();
      return false;
    }
    return true;
  }

  unsigned char* Data() const { return image_ != nullptr ? reinterpret_cast<unsigned char*>(image_->data) : nullptr; }

  // The rectangle (x0, y0)-(x1, y1) of an image of the same layout, through the shared pixels, to the same place
  // in the drawable. With onlyIfChanged, a rectangle whose pixels are those sent last is not sent again.
  void CopyTo(Drawable drawable, GC gc, const unsigned char* image, int x0, int y0, int x1, int y1,
              bool onlyIfChanged) {
    const auto stride = static_cast<std::size_t>(image_->bytes_per_line);
    const auto rowBytes = static_cast<std::size_t>(x1 - x0) * 4;
    bool changed = false;
    for (int y = y0; y < y1; ++y) {
      const std::size_t offset = static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x0) * 4;
      if (std::memcmp(image_->data + offset, image + offset, rowBytes) == 0) continue;
      std::memcpy(image_->data + offset, image + offset, rowBytes);
      changed = true;
    }
    if (onlyIfChanged && !changed) return;
    XShmPutImage(display_, drawable, gc, image_, x0, y0, x0, y0, static_cast<unsigned>(x1 - x0),
                 static_cast<unsigned>(y1 - y0), False);
  }

  void Release() {
    if (attached_) {
      XShmDetach(display_, &segment_);
      XSync(display_, False);
      attached_ = false;
    }
    if (segment_.shmaddr != nullptr) shmdt(segment_.shmaddr);
    segment_ = XShmSegmentInfo{};
    if (image_ != nullptr) {
      image_->data = nullptr;  // the segment's, gone already
      XDestroyImage(image_);
      image_ = nullptr;
    }
  }

 private:
  Display* display_;
  XShmSegmentInfo segment_{};
  XImage* image_ = nullptr;
  bool attached_ = false;
};

// The text a key types, as UTF-8 (empty for keys that type none).
std::string Utf8Of(std::uint32_t codePoint) {
  std::string text;
  if (codePoint < 0x80) {
    text += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    text += static_cast<char>(0xC0 | (codePoint >> 6));
    text += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    text += static_cast<char>(0xE0 | (codePoint >> 12));
    text += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x110000) {
    text += static_cast<char>(0xF0 | (codePoint >> 18));
    text += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    text += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
  return text;
}

// A key of the keyboard as the editor takes it: editing keys by their code, characters by their capital (as key
// codes go) with their text. False for keys the editor has no name for (modifiers, function keys).
bool TranslateKey(XKeyEvent& event, IKeyPress& key) {
  KeySym symbol = NoSymbol;
  char latin1[8] = {};
  XLookupString(&event, latin1, sizeof latin1, &symbol, nullptr);
  key.shift = (event.state & ShiftMask) != 0;
  key.ctrl = (event.state & ControlMask) != 0;
  key.alt = (event.state & Mod1Mask) != 0;
  struct Named {
    KeySym symbol;
    int vk;
    const char* text;
  };
  static constexpr Named kNamed[] = {
      {XK_BackSpace, kVK_BACK, ""},  {XK_Tab, kVK_TAB, "\t"},         {XK_ISO_Left_Tab, kVK_TAB, "\t"},
      {XK_Return, kVK_RETURN, "\r"}, {XK_KP_Enter, kVK_RETURN, "\r"}, {XK_Escape, kVK_ESCAPE, ""},
      {XK_End, kVK_END, ""},         {XK_KP_End, kVK_END, ""},        {XK_Home, kVK_HOME, ""},
      {XK_KP_Home, kVK_HOME, ""},    {XK_Left, kVK_LEFT, ""},         {XK_KP_Left, kVK_LEFT, ""},
      {XK_Up, kVK_UP, ""},           {XK_KP_Up, kVK_UP, ""},          {XK_Right, kVK_RIGHT, ""},
      {XK_KP_Right, kVK_RIGHT, ""},  {XK_Down, kVK_DOWN, ""},         {XK_KP_Down, kVK_DOWN, ""},
      {XK_Delete, kVK_DELETE, ""},   {XK_KP_Delete, kVK_DELETE, ""},
  };
  for (const Named& named : kNamed) {
    if (symbol == named.symbol) {
      key.vk = named.vk;
      key.utf8 = named.text;
      return true;
    }
  }
  // Latin-1 key symbols are their code points; others carry theirs above 0x01000000.
  std::uint32_t codePoint = 0;
  if ((symbol >= 0x20 && symbol <= 0x7E) || (symbol >= 0xA0 && symbol <= 0xFF)) {
    codePoint = static_cast<std::uint32_t>(symbol);
  } else if (symbol >= XK_KP_0 && symbol <= XK_KP_9) {
    codePoint = static_cast<std::uint32_t>('0' + (symbol - XK_KP_0));
  } else if (symbol == XK_KP_Decimal || symbol == XK_KP_Separator) {
    codePoint = '.';
  } else if (symbol == XK_KP_Subtract) {
    codePoint = '-';
  } else if (symbol == XK_KP_Add) {
    codePoint = '+';
  } else if ((symbol & 0xFF000000) == 0x01000000) {
    codePoint = static_cast<std::uint32_t>(symbol & 0x00FFFFFF);
  } else {
    return false;
  }
  key.utf8 = Utf8Of(codePoint);
  key.vk = codePoint < 0x80 ? std::toupper(static_cast<int>(codePoint)) : static_cast<int>(codePoint);
  return true;
}

class X11EditorWindow final : public IEditorWindow {
 public:
  X11EditorWindow(Display* display, ::Window parent, IGraphics& editor, EditorKeys keys)
      : display_(display), parent_(parent), editor_(editor), keys_(keys) {
    const int screen = DefaultScreen(display_);
    visual_ = DefaultVisual(display_, screen);
    depth_ = DefaultDepth(display_, screen);
    width_ = std::max(1, EditorPixelWidth(editor_));
    height_ = std::max(1, EditorPixelHeight(editor_));

    XSetWindowAttributes attributes{};
    attributes.background_pixel = BlackPixel(display_, screen);
    attributes.border_pixel = 0;
    attributes.colormap = DefaultColormap(display_, screen);
    attributes.event_mask = EventMask(false);
    {
      // A parent that is not a window (or no longer one) refuses the child.
      ErrorTrap trap(display_);
      window_ = XCreateWindow(display_, parent_, 0, 0, static_cast<unsigned>(width_), static_cast<unsigned>(height_), 0,
                              DefaultDepth(display_, screen), InputOutput, visual_,
                              CWBackPixel | CWBorderPixel | CWColormap | CWEventMask, &attributes);
      if (trap.Caught()) window_ = None;
    }
    if (window_ == None) return;

    gc_ = XCreateGC(display_, window_, 0, nullptr);
    MakeBackBuffer();
    editor_.textMeasurer = [this](const TextStyle& style, std::string_view text) { return MeasureText(style, text); };
    XMapWindow(display_, window_);
    // Mapped by the time the host hears the editor is open, so that the pointer finds it at once.
    XSync(display_, False);
  }

  ~X11EditorWindow() override {
    editor_.textMeasurer = nullptr;
    if (window_ != None) {
      ShowCursor();
      ReturnFocus();
      // The host may have destroyed its window, and ours with it, before closing the editor.
      XSync(display_, False);
      XEvent event;
      while (XPending(display_) > 0) {
        XNextEvent(display_, &event);
        if (event.type == DestroyNotify && event.xdestroywindow.window == window_) destroyed_ = true;
      }
      if (!destroyed_) {
        ErrorTrap trap(display_);
        XDestroyWindow(display_, window_);
      }
    }
    if (blankCursor_ != None) XFreeCursor(display_, blankCursor_);
    if (back_ != nullptr) cairo_surface_destroy(back_);
    shared_.Release();
    if (gc_ != nullptr) XFreeGC(display_, gc_);
    XCloseDisplay(display_);
  }

  X11EditorWindow(const X11EditorWindow&) = delete;
  X11EditorWindow& operator=(const X11EditorWindow&) = delete;

  bool Created() const { return window_ != None; }

  void* NativeHandle() const override { return reinterpret_cast<void*>(window_); }
  int EventFd() const override { return ConnectionNumber(display_); }
  int PixelWidth() const override { return width_; }
  int PixelHeight() const override { return height_; }

  void Pump(EventLook look) override {
    XEvent event;
    while (!destroyed_ && EventsMayWait(look) && XPending(display_) > 0) {
      XNextEvent(display_, &event);
      Handle(event);
    }
    if (destroyed_) return;
    FollowTextEntry();
    bool changed = SentSinceSettled();  // exposures, focus, what input asked of the server
    if (editor_.OnFrameTick(FrameScheduler::Clock::now())) {
      DrawFrame(editor_.TakeFrameAreas(Scale(), width_, height_));
      changed = changed || editor_.FrameShowsChange();
      const unsigned long frameEnd = NextRequest(display_) - 1;
      FollowTextEntry();  // a frame's animation may have ended in a text entry
      changed = changed || NextRequest(display_) - 1 != frameEnd;
    }
    if (!SentSinceSettled()) return;  // a pump that sent nothing costs nothing more
    if (changed) {
      // A round trip: what the host's next call (or another client) sees of the window includes the change.
      XSync(display_, False);
    } else {
      // Only animations at the frame rate: sent on without waiting (a round trip would wake the host's thread
      // twice a frame), and the next frame follows anyway.
      XFlush(display_);
      flushedThrough_ = NextRequest(display_) - 1;
    }
  }

  void SetPixelSize(int width, int height) override {
    editor_.KeepPixelSizeWithinLimits(width, height);
    if (destroyed_ || (width == width_ && height == height_)) return;
    XResizeWindow(display_, window_, static_cast<unsigned>(width), static_cast<unsigned>(height));
    TakeSize(width, height);
    XFlush(display_);
  }

  bool OnHostKey(const IKeyPress& key) override { return editor_.OnKeyDown(PointerX(), PointerY(), key); }

 private:
  // Whether requests went out since the last round trip or the last frame handed on without one.
  bool SentSinceSettled() const {
    const unsigned long last = NextRequest(display_) - 1;
    return last != LastKnownRequestProcessed(display_) && last != flushedThrough_;
  }

  // Events read already, or bytes waiting on the connection: one look at the socket, where asking Xlib for
  // pending events reads it twice over.
  bool EventsMayWait(EventLook look) const {
    if (XEventsQueued(display_, QueuedAlready) > 0) return true;
    if (look == EventLook::AlreadyRead) return false;
    pollfd connection{ConnectionNumber(display_), POLLIN, 0};
    return ::poll(&connection, 1, 0) > 0 && (connection.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
  }

  long EventMask(bool keysWanted) const {
    long mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask |
                LeaveWindowMask | StructureNotifyMask | FocusChangeMask;
    if (keys_ == EditorKeys::FromWindow || keysWanted) mask |= KeyPressMask | KeyReleaseMask;
    return mask;
  }

  // Cairo's 32-bit pixels (0x00RRGGBB in the machine's byte order) are what the window takes as they are.
  bool WindowTakesImagePixels() const {
    return depth_ >= 24 && visual_->red_mask == 0xFF0000 && visual_->green_mask == 0xFF00 &&
           visual_->blue_mask == 0xFF;
  }

  void MakeBackBuffer() {
    if (back_ != nullptr) cairo_surface_destroy(back_);
    shared_.Release();
    back_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_);
    if (cairo_surface_status(back_) != CAIRO_STATUS_SUCCESS) {
      // Too large for an image, or no memory: cairo's stand-in has no pixels. Until a size that can be drawn comes,
      // frames are skipped and the window shows its background.
      cairo_surface_destroy(back_);
      back_ = nullptr;
      return;
    }
    if (WindowTakesImagePixels()) {
      shared_.Make(visual_, depth_, width_, height_, cairo_image_surface_get_stride(back_));
    }
    cairo_t* cairo = cairo_create(back_);
    cairo_set_source_rgb(cairo, 0.0, 0.0, 0.0);
    cairo_paint(cairo);
    cairo_destroy(cairo);
    editor_.DrawWholeWindowNow();
  }

  // A new size from either side: the image is made anew.
  void TakeSize(int width, int height) {
    width_ = width;
    height_ = height;
    MakeBackBuffer();
  }

  float Scale() const {
    const float scale = editor_.DrawScale();
    return std::isfinite(scale) && scale > 0.0f ? scale : 1.0f;
  }
  float PointerX() const { return static_cast<float>(pointerX_) / Scale(); }
  float PointerY() const { return static_cast<float>(pointerY_) / Scale(); }

  IRECT MeasureText(const TextStyle& style, std::string_view text) {
    // Without an image, texts are measured on a scratch one: the editor lays them out all the same.
    cairo_surface_t* scratch = back_ == nullptr ? cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1) : nullptr;
    cairo_t* cairo = cairo_create(back_ != nullptr ? back_ : scratch);
    IRECT size;
    {
      CairoDrawContext context(cairo, Scale(), FindEditorResources(editor_));
      size = context.MeasureText(style, text);
    }
    cairo_destroy(cairo);
    if (scratch != nullptr) cairo_surface_destroy(scratch);
    return size;
  }

  // A frame's areas (device pixels) drawn into the image with one drawing set-up, then copied to the window.
  void DrawFrame(std::span<const IRECT> pixelAreas) {
    if (back_ == nullptr) return;
    frameAreas_.clear();
    for (const IRECT& pixels : pixelAreas) {
      const IRECT clamped = ClampedToImage(pixels);
      if (!clamped.Empty()) frameAreas_.push_back(clamped);
    }
    DrawEditorAreas(back_, Scale(), editor_, frameAreas_, IColor{0, 0, 0, 255});
    // An animation that drew the same pixels again (a meter at rest) need not reach the window.
    const bool onlyIfChanged = !editor_.FrameShowsChange();
    for (const IRECT& area : frameAreas_) {
      CopyToWindow(static_cast<int>(area.L), static_cast<int>(area.T), static_cast<int>(area.R),
                   static_cast<int>(area.B), onlyIfChanged);
    }
  }

  IRECT ClampedToImage(const IRECT& pixels) const {
    const auto clamp = [](float value, int limit) { return std::clamp(value, 0.0f, static_cast<float>(limit)); };
    return IRECT{clamp(pixels.L, width_), clamp(pixels.T, height_), clamp(pixels.R, width_), clamp(pixels.B, height_)};
  }

  // The image's pixels to the window. Cairo's 32-bit pixels (0x00RRGGBB in the machine's byte order) are what a
  // 24-bit true-colour window takes; any other visual gets each pixel converted.
  void CopyToWindow(int x0, int y0, int x1, int y1, bool onlyIfChanged = false) {
    x0 = std::clamp(x0, 0, width_);
    x1 = std::clamp(x1, 0, width_);
    y0 = std::clamp(y0, 0, height_);
    y1 = std::clamp(y1, 0, height_);
    if (x1 <= x0 || y1 <= y0 || back_ == nullptr) return;
    cairo_surface_flush(back_);
    auto* data = reinterpret_cast<char*>(cairo_image_surface_get_data(back_));
    const int stride = cairo_image_surface_get_stride(back_);
    if (shared_.Data() != nullptr) {
      shared_.CopyTo(window_, gc_, reinterpret_cast<const unsigned char*>(data), x0, y0, x1, y1, onlyIfChanged);
      return;
    }
    if (WindowTakesImagePixels()) {
      XImage* image = XCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0, data,
                                   static_cast<unsigned>(width_), static_cast<unsigned>(height_), 32, stride);
      if (image == nullptr) return;
      image->byte_order = kMachineByteOrder;
      XPutImage(display_, window_, gc_, image, x0, y0, x0, y0, static_cast<unsigned>(x1 - x0),
                static_cast<unsigned>(y1 - y0));
      image->data = nullptr;  // the pixels are the image surface's
      XDestroyImage(image);
      return;
    }
    XImage* image = XCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0, nullptr,
                                 static_cast<unsigned>(x1 - x0), static_cast<unsigned>(y1 - y0), 32, 0);
    if (image == nullptr) return;
    image->data = static_cast<char*>(std::malloc(static_cast<std::size_t>(image->bytes_per_line) * (y1 - y0)));
    if (image->data != nullptr) {
      const auto channel = [](std::uint32_t pixel, int shift, unsigned long mask) {
        // The 8-bit channel scaled to the mask's width and moved to its place.
        int low = 0;
        while (low < 32 && ((mask >> low) & 1) == 0) ++low;
        const unsigned long top = mask >> low;
        return ((((pixel >> shift) & 0xFF) * top + 127) / 255) << low;
      };
      for (int y = y0; y < y1; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = x0; x < x1; ++x) {
          XPutPixel(image, x - x0, y - y0,
                    channel(row[x], 16, visual_->red_mask) | channel(row[x], 8, visual_->green_mask) |
                        channel(row[x], 0, visual_->blue_mask));
        }
      }
      XPutImage(display_, window_, gc_, image, 0, 0, x0, y0, static_cast<unsigned>(x1 - x0),
                static_cast<unsigned>(y1 - y0));
    }
    XDestroyImage(image);
  }

  static IMouseMod ModOf(unsigned state, unsigned button) {
    IMouseMod mod;
    mod.left = button == Button1 || (button == 0 && (state & Button1Mask) != 0);
    mod.right = button == Button3 || (button == 0 && (state & Button3Mask) != 0);
    mod.shift = (state & ShiftMask) != 0;
    mod.ctrl = (state & ControlMask) != 0;
    mod.alt = (state & Mod1Mask) != 0;
    return mod;
  }
  static bool ButtonsHeld(unsigned state) { return (state & (Button1Mask | Button2Mask | Button3Mask)) != 0; }

  void Handle(XEvent& event) {
    switch (event.type) {
      case Expose:
        if (event.xexpose.window == window_) {
          CopyToWindow(event.xexpose.x, event.xexpose.y, event.xexpose.x + event.xexpose.width,
                       event.xexpose.y + event.xexpose.height);
        }
        break;
      case ConfigureNotify:
        // The host may size our window itself, to any size: the image behind it keeps to the editor's limits.
        if (event.xconfigure.window == window_) {
          int width = event.xconfigure.width;
          int height = event.xconfigure.height;
          editor_.KeepPixelSizeWithinLimits(width, height);
          if (width != width_ || height != height_) TakeSize(width, height);
        }
        break;
      case DestroyNotify:
        if (event.xdestroywindow.window == window_) destroyed_ = true;
        break;
      case ButtonPress:
        OnButtonPress(event.xbutton);
        break;
      case ButtonRelease:
        OnButtonRelease(event.xbutton);
        break;
      case MotionNotify:
        OnMotion(event);
        break;
      case LeaveNotify:
        if (event.xcrossing.mode == NotifyNormal && !ButtonsHeld(event.xcrossing.state)) editor_.OnMouseOut();
        break;
      case KeyPress:
        OnKey(event.xkey, true);
        break;
      case KeyRelease:
        OnKey(event.xkey, false);
        break;
      case FocusOut:
        if (LostTheFocusTaken(event.xfocus)) editor_.OnKeyboardFocusLost();
        break;
      default:
        break;
    }
  }

  void OnButtonPress(const XButtonEvent& press) {
    pointerX_ = press.x;
    pointerY_ = press.y;
    const IMouseMod mod = ModOf(press.state, press.button);
    if (press.button == Button4 || press.button == Button5) {
      editor_.OnMouseWheel(PointerX(), PointerY(), mod, press.button == Button4 ? 1.0f : -1.0f);
      return;
    }
    if (press.button != Button1 && press.button != Button2 && press.button != Button3) return;
    const bool doubleClick = press.button == lastPress_.button && press.time - lastPress_.time <= kDoubleClickMs &&
                             std::abs(press.x - lastPress_.x) <= kDoubleClickDistance &&
                             std::abs(press.y - lastPress_.y) <= kDoubleClickDistance;
    if (doubleClick) {
      lastPress_ = {};  // a third press starts again
      editor_.OnMouseDblClick(PointerX(), PointerY(), mod);
    } else {
      lastPress_ = {press.button, press.time, press.x, press.y};
      editor_.OnMouseDown(PointerX(), PointerY(), mod);
    }
  }

  void OnButtonRelease(const XButtonEvent& release) {
    if (release.button != Button1 && release.button != Button2 && release.button != Button3) return;
    pointerX_ = release.x;
    pointerY_ = release.y;
    editor_.OnMouseUp(PointerX(), PointerY(),
                      ModOf(release.state & ~(Button1Mask << (release.button - 1)), release.button));
    ShowCursor();
  }

  void OnMotion(XEvent& event) {
    // Only the latest position of a burst of moves counts.
    while (XEventsQueued(display_, QueuedAlready) > 0) {
      XEvent next;
      XPeekEvent(display_, &next);
      if (next.type != MotionNotify || next.xmotion.window != window_) break;
      XNextEvent(display_, &event);
    }
    const XMotionEvent& motion = event.xmotion;
    const float scale = Scale();
    const float dx = static_cast<float>(motion.x - pointerX_) / scale;
    const float dy = static_cast<float>(motion.y - pointerY_) / scale;
    pointerX_ = motion.x;
    pointerY_ = motion.y;
    const IMouseMod mod = ModOf(motion.state, 0);
    if (ButtonsHeld(motion.state)) {
      if (editor_.MouseCapture() != nullptr) HideCursorIfStyleAsks();
      editor_.OnMouseDrag(PointerX(), PointerY(), dx, dy, mod);
    } else {
      editor_.OnMouseOver(PointerX(), PointerY(), mod);
    }
  }

  void OnKey(XKeyEvent& key, bool down) {
    if (down) {
      IKeyPress press;
      if (TranslateKey(key, press) && editor_.OnKeyDown(PointerX(), PointerY(), press)) return;
      // Only keys read from the window go back; with the focus taken for the text entry they stay here.
      if (keys_ == EditorKeys::FromWindow && !focusTaken_) {
        forwardedKeys_.insert(key.keycode);
        ForwardToHost(key);
      }
    } else if (forwardedKeys_.erase(key.keycode) > 0) {
      ForwardToHost(key);
    }
  }

  // A key the editor did not use, sent on to the host's window as if it had gone there.
  void ForwardToHost(XKeyEvent key) {
    XEvent event{};
    key.window = parent_;
    key.subwindow = None;
    event.xkey = key;
    ErrorTrap trap(display_);
    XSendEvent(display_, parent_, True, key.type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
  }

  // The vector controls' styles say whether the pointer hides while it drags them.
  void HideCursorIfStyleAsks() {
    if (cursorHidden_) return;
    const auto* vector = dynamic_cast<const IVectorBase*>(editor_.MouseCapture());
    if (vector == nullptr || !vector->Style().hideCursor) return;
    if (blankCursor_ == None) {
      static const char kEmpty[1] = {0};
      const Pixmap blank = XCreateBitmapFromData(display_, window_, kEmpty, 1, 1);
      XColor black{};
      blankCursor_ = XCreatePixmapCursor(display_, blank, blank, &black, &black, 0, 0);
      XFreePixmap(display_, blank);
    }
    XDefineCursor(display_, window_, blankCursor_);
    cursorHidden_ = true;
  }

  void ShowCursor() {
    if (!cursorHidden_) return;
    XUndefineCursor(display_, window_);
    cursorHidden_ = false;
  }

  // While the editor's text entry is open the window holds the keyboard focus; afterwards it gives it back.
  void FollowTextEntry() {
    const bool open = editor_.TextEntryOpen();
    if (open && !focusTaken_) {
      int revert = 0;
      XGetInputFocus(display_, &focusBefore_, &revert);
      if (keys_ == EditorKeys::FromHost) XSelectInput(display_, window_, EventMask(true));
      ErrorTrap trap(display_);  // a window not yet viewable cannot take the focus
      focusSerial_ = NextRequest(display_);
      XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
      focusTaken_ = true;
    } else if (!open && focusTaken_) {
      ReturnFocus();
    }
  }

  // Whether the focus that the window took for the text entry has gone to another window. Not a focus change
  // from before it was taken, nor a keyboard grab (a window manager's shortcut, a host's menu), which borrows
  // the keys for a moment and gives them back; the user expects to go on typing after it.
  bool LostTheFocusTaken(const XFocusChangeEvent& change) const {
    if (change.window != window_ || !focusTaken_ || change.serial < focusSerial_) return false;
    if (change.mode != NotifyNormal && change.mode != NotifyWhileGrabbed) return false;
    // The focus was on this window itself and went to an ancestor or elsewhere (NotifyPointer and the virtual
    // details tell of windows the focus only passed over; the window has no inferiors to take it).
    return change.detail == NotifyAncestor || change.detail == NotifyNonlinear;
  }

  void ReturnFocus() {
    if (!focusTaken_) return;
    focusTaken_ = false;
    if (keys_ == EditorKeys::FromHost) XSelectInput(display_, window_, EventMask(false));
    ::Window focus = None;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    if (focus != window_) return;  // the user has put it elsewhere already
    ErrorTrap trap(display_);
    XSetInputFocus(display_, focusBefore_ == window_ ? parent_ : focusBefore_, RevertToParent, CurrentTime);
  }

  struct Press {
    unsigned button = 0;
    Time time = 0;
    int x = 0;
    int y = 0;
  };

  Display* display_;
  ::Window parent_;
  ::Window window_ = None;
  Visual* visual_ = nullptr;
  int depth_ = 24;
  GC gc_ = nullptr;
  IGraphics& editor_;
  EditorKeys keys_;
  int width_ = 1;
  int height_ = 1;
  cairo_surface_t* back_ = nullptr;  // what it shows, drawn at the editor's scale; null when it could not be made
  SharedPixels shared_{display_};    // back_'s pixels where the server shares memory with us
  std::vector<IRECT> frameAreas_;    // a frame's areas within the image; reused, so a frame allocates nothing
  bool destroyed_ = false;
  unsigned long flushedThrough_ = 0;  // the last request of the last frame handed on without a round trip
  int pointerX_ = 0;  // device pixels
  int pointerY_ = 0;
  Press lastPress_;
  Cursor blankCursor_ = None;
  bool cursorHidden_ = false;
  bool focusTaken_ = false;
  unsigned long focusSerial_ = 0;  // the request that took it: focus events before it are older news
  ::Window focusBefore_ = None;
  std::set<unsigned> forwardedKeys_;
};

}  // namespace

std::unique_ptr<IEditorWindow> IEditorWindow::Open(void* parent, IGraphics& editor, EditorKeys keys) {
  if (parent == nullptr) return nullptr;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return nullptr;
  auto window = std::make_unique<X11EditorWindow>(
      display, static_cast<::Window>(reinterpret_cast<std::uintptr_t>(parent)), editor, keys);
  if (!window->Created()) return nullptr;
  return window;
}

}  // namespace platform
