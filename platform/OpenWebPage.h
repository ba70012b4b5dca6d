#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Opens the address in the system's browser and returns at once; a page that cannot be opened fails silently.
// An empty address, or one that begins with '-' (an opener would take it for an option), opens nothing. Any
// thread.
void OpenWebPage(std::string_view address);

// What opening the address runs: on Windows the address alone (handed to the shell's "open"), elsewhere the
// argument vector {"xdg-open", address}, the address always one argument as it is, never through a shell.
std::vector<std::string> WebPageCommand(std::string_view address);

// The function that runs a command of WebPageCommand. Tests put their own in place; null puts the system's
// back. Returns the one replaced (null for the system's).
using WebPageLauncher = void (*)(const std::vector<std::string>& command);
WebPageLauncher SetWebPageLauncher(WebPageLauncher launcher);

}  // namespace platform
