#pragma once

#include <filesystem>

namespace oxlen::testing_support {

// The private user-data folder of this test process. Linking PrivateDataHome.cpp into a test binary creates
// it before the first test and points XDG_DATA_HOME at it; the expanded preset paths are remembered for the
// life of the process, so a process keeps one folder. Removed after the last test. On Windows it is the
// user's local application-data folder, private to each test program there.
const std::filesystem::path& PrivateDataHome();

}  // namespace oxlen::testing_support
