// What the configurator's unit tests share: a key script as a person types it, a run of the
// configurator on the scripted machine, the saved bytes and the screen's text and colours.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "configurator/configurator.h"
#include "platform/cp437.h"
#include "platform/pc.h"
#include "platform/scripted.h"
#include "toolkit/startup.h"

namespace cfg_test {

namespace script = pc::script;

using Colours = std::array<std::int16_t, 9>;
constexpr Colours kDefaults = {15, 7, 12, 11, 10, 9, 7, 14, 15};

constexpr std::uint8_t Attr(int foreground, int background) {
  return static_cast<std::uint8_t>(foreground | background << 4);
}

// Pushes a key script: ordinary characters as typed, named keys in angle brackets.
inline void PushKeys(std::string_view keys) {
  struct Named {
    std::string_view name;
    int scan;       // extended key: 0 then this scan code
    int character;  // ordinary key
  };
  static constexpr Named kNamed[] = {
      {"Up", 0x48, 0},   {"Down", 0x50, 0},  {"F10", 0x44, 0}, {"Home", 0x47, 0}, {"End", 0x4F, 0},
      {"Left", 0x4B, 0}, {"Right", 0x4D, 0}, {"Ins", 0x52, 0}, {"Del", 0x53, 0},  {"AltD", 0x20, 0},
      {"Enter", 0, 13},  {"Esc", 0, 27},     {"F1", 0x3B, 0},  {"BS", 0, 8},
  };
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] != '<') {
      script::PushKey(static_cast<std::uint8_t>(keys[i]));
      continue;
    }
    std::size_t end = keys.find('>', i);
    ASSERT_NE(end, std::string_view::npos) << keys;
    std::string_view name = keys.substr(i + 1, end - i - 1);
    i = end;
    if (name == "Click") {  // left button down and up again where the pointer rests
      script::PushMouse(0, 0, 1);
      script::PushMouse(0, 0, 0);
    } else if (name == "MouseUp") {
      script::PushMouse(0, -1);
    } else if (name == "MouseDown") {
      script::PushMouse(0, 3);
    } else if (name == "Break") {
      script::PushBreak();
    } else {
      auto it = std::find_if(std::begin(kNamed), std::end(kNamed),
                             [&](const Named& n) { return n.name == name; });
      ASSERT_NE(it, std::end(kNamed)) << "no key named " << name;
      if (it->scan != 0) {
        script::PushScan(static_cast<std::uint8_t>(it->scan));
      } else {
        script::PushKey(static_cast<std::uint8_t>(it->character));
      }
    }
  }
}

// How a run ended: with an exit code, or waiting for a key the script did not have (the screen
// then shows what the user would see at that moment).
struct Outcome {
  bool waiting;
  int exitCode;
};

inline Outcome RunConfiguratorWith(std::string_view keys, bool mouse = false) {
  script::Settings settings;
  settings.mouse = mouse;
  script::Reset(settings);
  PushKeys(keys);
  try {
    return {false, script::Run([] {
              StartToolkit();
              RunConfigurator();
            })};
  } catch (const script::ScriptExhausted&) {
    return {true, -1};
  }
}

inline std::vector<std::uint8_t> Bytes(const Colours& values) {
  std::vector<std::uint8_t> bytes;
  for (std::int16_t v : values) {
    bytes.push_back(static_cast<std::uint8_t>(v & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
  }
  return bytes;
}

inline std::optional<std::vector<std::uint8_t>> SavedFile() {
  std::ifstream in("QUORL.CFG", std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline std::size_t CodePoints(std::string_view utf8) {
  std::size_t n = 0;
  for (char c : utf8) n += (static_cast<std::uint8_t>(c) & 0xC0) != 0x80;
  return n;
}

// The screen text from (column, row), as long as the expected text, in UTF-8.
inline std::string ScreenText(int column, int row, std::string_view expected) {
  return pc::Cp437ToUtf8(script::TextAt(column, row, static_cast<int>(CodePoints(expected))));
}

inline int Beeps() {
  int n = 0;
  for (const auto& e : script::Speaker()) {
    n += e == script::SpeakerEvent{script::SpeakerEvent::Tone, 500};
  }
  return n;
}

// The current directory in full, as the programs show it, and a path in it.
inline std::string Here() {
  String here;
  EXPECT_EQ(pc::CurrentDirectory(here), 0);
  return std::string(here.view());
}

inline std::string Join(const std::string& directory, const std::string& name) {
  return directory + pc::PathSeparator() + name;
}

}  // namespace cfg_test
