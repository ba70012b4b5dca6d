#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Four characters packed with the first in the most significant byte.
constexpr std::int32_t FourCharCode(const char (&code)[5]) {
  return static_cast<std::int32_t>((static_cast<std::uint32_t>(static_cast<unsigned char>(code[0])) << 24) |
                                   (static_cast<std::uint32_t>(static_cast<unsigned char>(code[1])) << 16) |
                                   (static_cast<std::uint32_t>(static_cast<unsigned char>(code[2])) << 8) |
                                   static_cast<std::uint32_t>(static_cast<unsigned char>(code[3])));
}

// What a plug-in hands to the platform at construction; the base keeps copies of what it needs.
struct PluginConfig {
  int paramCount = 0;
  int presetCount = 0;
  std::string channelIOs;
  std::string pluginName;
  std::string productName;
  std::string makerName;
  std::int32_t version = 0;  // major in the upper 16 bits, minor in bits 8-15, patch in bits 0-7
  std::int32_t uniqueId = 0;
  std::int32_t makerId = 0;
  int latency = 0;
  bool midiIn = false;
  bool midiOut = false;
  bool stateChunks = false;
  int pluginType = 0;  // 0: effect, 1: instrument
  bool hasEditor = false;
  int editorWidth = 0;
  int editorHeight = 0;
  int minEditorWidth = 0;
  int maxEditorWidth = 0;
  int minEditorHeight = 0;
  int maxEditorHeight = 0;
  bool hostResize = false;
};

// The format's own record for a new instance. Only the VST2 host callback is ever read.
struct InstanceInfo {
  void* hostCallback = nullptr;
};

}  // namespace platform
