#include "platform/OpenWebPage.h"

#include <atomic>

#ifdef _WIN32
#include <windows.h>
// shellapi.h needs the declarations of windows.h first.
#include <shellapi.h>
#else
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;
#endif

namespace platform {
namespace {

#ifdef _WIN32

// UTF-8 to UTF-16; empty when the text is not valid UTF-8.
std::wstring Utf16(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int size =
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  if (size <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
  return wide;
}

void SystemLauncher(const std::vector<std::string>& command) {
  if (command.size() != 1) return;
  const std::wstring address = Utf16(command[0]);
  if (address.empty()) return;
  ShellExecuteW(nullptr, L"open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

#else

// Runs the command found on PATH without a shell and without waiting for it: an intermediate child starts it
// and exits at once, so the opener (and a browser it may become) belongs to init and never stays a zombie of the
// host, and no thread of ours waits on it.
void SystemLauncher(const std::vector<std::string>& command) {
  if (command.empty()) return;
  // Everything the children need is made before fork.
  std::vector<char*> argv;
  argv.reserve(command.size() + 1);
  for (const std::string& argument : command) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  const pid_t intermediate = fork();
  if (intermediate < 0) return;
  if (intermediate == 0) {
    pid_t opener = 0;
    posix_spawnp(&opener, argv[0], nullptr, nullptr, argv.data(), environ);
    _exit(0);
  }
  while (waitpid(intermediate, nullptr, 0) < 0 && errno == EINTR) {
  }
}

#endif

std::atomic<WebPageLauncher> replacement{nullptr};

}  // namespace

std::vector<std::string> WebPageCommand(std::string_view address) {
#ifdef _WIN32
  return {std::string(address)};
#else
  return {"xdg-open", std::string(address)};
#endif
}

WebPageLauncher SetWebPageLauncher(WebPageLauncher launcher) { return replacement.exchange(launcher); }

void OpenWebPage(std::string_view address) {
  if (address.empty() || address.front() == '-') return;
  const WebPageLauncher launcher = replacement.load();
  const std::vector<std::string> command = WebPageCommand(address);
  if (launcher != nullptr) {
    launcher(command);
  } else {
    SystemLauncher(command);
  }
}

}  // namespace platform
