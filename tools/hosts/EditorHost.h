#pragma once

// The editor side of our hosts: one plug-in instance of a module of any of the three formats, its editor
// opened into a window of ours through the format's own interface (VST2 effEditOpen and effEditIdle, the VST3
// view with a plug-in frame and a run loop, the GUI object of our AAX model with its view container), and
// optionally fed audio as a host's audio thread would. Used by oxlen-editor and its tests.
//
// Threads: everything but Process runs on one thread, the host's user-interface thread, which also pumps the
// host's window; Process runs on an audio thread of the caller's.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace hosts {

enum class EditStep { Begin, Set, End };

// What the plug-in tells the host while its editor is open.
struct EditorHostCalls {
  // An edit of a parameter (by the plug-in's parameter index), as the format reports it.
  std::function<void(EditStep step, int paramIdx, double normalized)> edit;
  // The plug-in asks for its window in the host to be width x height pixels; true when the host's window now
  // has that size.
  std::function<bool(int width, int height)> resize;
};

class EditorHost {
 public:
  // The module's first effect, created and set up as a host does before showing an editor; none, with the reason
  // in error, when the module is of no format we host or refuses.
  static std::unique_ptr<EditorHost> Load(const std::string& path, std::string& error);
  virtual ~EditorHost() = default;

  // "VST2", "VST3" or "AAX".
  virtual const char* FormatName() const = 0;
  EditorHostCalls calls;

  // Parameters by the plug-in's index, normalised: a change as the host's automation makes it, and the value.
  virtual bool SetParameter(int paramIdx, double normalized) = 0;
  virtual double Parameter(int paramIdx) = 0;
  virtual int ParameterCount() = 0;

  // The editor's size in pixels as the format gives it (before opening too); false when it gives none.
  virtual bool EditorSize(int& width, int& height) = 0;
  // Opens the editor into the host's window (X11: a Window id; Windows: an HWND); false when the plug-in refuses.
  virtual bool OpenEditor(std::uintptr_t parentWindow) = 0;
  virtual void CloseEditor() = 0;
  virtual bool EditorOpen() const = 0;
  // The host's idle call: VST2 effEditIdle, the run loop's due timers (VST3), the GUI's timer (AAX).
  virtual void Idle() = 0;
  // How long the host's loop may wait for its window or the plug-in's descriptors before the next Idle call is
  // due, in milliseconds; -1 when nothing is due (the plug-in is woken by its descriptors only).
  virtual int IdleWaitMs() const { return 10; }
  // File descriptors the plug-in asked the host to watch (VST3 run loop), and the call when one is readable.
  virtual std::vector<int> WatchedFds() { return {}; }
  virtual void OnFdReadable(int) {}
  // A key the host's window received and hands to the plug-in (formats whose views take keys from the host);
  // true when the plug-in used it. text: the character typed, or 0; virtualKey: the format-neutral key below.
  virtual bool HandKey(char32_t text, int virtualKey, bool down, bool shift, bool ctrl, bool alt) {
    (void)text, (void)virtualKey, (void)down, (void)shift, (void)ctrl, (void)alt;
    return false;
  }
  virtual bool TakesKeysFromHost() const { return false; }

  // Audio: set up for stereo blocks of at most maxBlock frames, then blocks from the audio thread. Where the
  // format has side-chain inputs that are connected, they carry the same sound.
  virtual bool StartProcessing(double sampleRate, int maxBlock) = 0;
  virtual void Process(const float* const* inputs, float* const* outputs, int frames) = 0;
  virtual void StopProcessing() = 0;
};

// Keys that type no character, as HandKey takes them.
enum HostKey {
  kHostKeyNone = 0,
  kHostKeyBack,
  kHostKeyTab,
  kHostKeyReturn,
  kHostKeyEscape,
  kHostKeyLeft,
  kHostKeyRight,
  kHostKeyUp,
  kHostKeyDown,
  kHostKeyHome,
  kHostKeyEnd,
  kHostKeyDelete
};

// The formats' own hosts, made by Load.
std::unique_ptr<EditorHost> LoadVst2EditorHost(const std::string& path, std::string& error);
std::unique_ptr<EditorHost> LoadVst3EditorHost(const std::string& path, std::string& error);
std::unique_ptr<EditorHost> LoadAaxEditorHost(const std::string& path, std::string& error);

}  // namespace hosts
