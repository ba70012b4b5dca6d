/*
 * Checks that each module gets its own handle from ModuleHandle: a DLL loaded at run time reports
 * its own handle rather than the program's, and the program gets the handle
 * GetModuleHandleW(nullptr) returns.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/win32/ModuleHandle.h"

namespace platform {
namespace {

std::wstring BesideThisProgram(const wchar_t* fileName) {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, length);
  // Keeps everything up to and including the last separator, so the given file name replaces the
  // program's.
  return folder.substr(0, folder.find_last_of(L"\\/") + 1) + fileName;
}

TEST(ModuleHandleTest, ADllRecordsItsOwnHandleWhenLoaded) {
  HMODULE probe = LoadLibraryW(BesideThisProgram(L"module_handle_probe.dll").c_str());
  ASSERT_NE(probe, nullptr);
  auto probeModuleHandle =
      reinterpret_cast<void* (*)()>(reinterpret_cast<void (*)()>(GetProcAddress(probe, "ProbeModuleHandle")));
  ASSERT_NE(probeModuleHandle, nullptr);
  EXPECT_EQ(probeModuleHandle(), static_cast<void*>(probe));
  EXPECT_NE(probeModuleHandle(), ModuleHandle());
  FreeLibrary(probe);
}

TEST(ModuleHandleTest, AProgramGetsItsOwnModule) {
  EXPECT_EQ(ModuleHandle(), static_cast<void*>(GetModuleHandleW(nullptr)));
}

}  // namespace
}  // namespace platform
