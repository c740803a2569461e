// Shared set-up of the toolkit tests: a scripted machine started like a program, scripted
// input, and the screen as it stood each time a key reached the program.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/scripted.h"
#include "toolkit/keyboard.h"
#include "toolkit/startup.h"

namespace tk {

namespace ps = pc::script;

// Starts the machine and runs the toolkit's start-up, as both programs do.
inline void Boot(ps::Settings settings = {}) {
  ps::Reset(settings);
  ps::Run(StartToolkit);
}

inline ps::Settings WithMouse() {
  ps::Settings s;
  s.mouse = true;
  return s;
}

// One piece of scripted input.
struct Input {
  enum Kind { Chars, Scan, Mouse } kind;
  std::string chars;
  int a = 0, b = 0;
  std::uint16_t buttons = 0;
};
inline Input T(std::string chars) { return {Input::Chars, std::move(chars)}; }
inline Input S(std::uint8_t scan) { return {Input::Scan, {}, scan}; }
inline Input M(int columns, int rows, std::uint16_t buttons = 0) {
  return {Input::Mouse, {}, columns, rows, buttons};
}
constexpr std::uint8_t kScanHome = 0x47, kScanLeft = 0x4B, kScanRight = 0x4D, kScanEnd = 0x4F;
constexpr std::uint8_t kScanIns = 0x52, kScanDel = 0x53, kScanAltD = 0x20, kScanUp = 0x48;

inline void Push(const std::vector<Input>& inputs) {
  for (const Input& in : inputs) {
    switch (in.kind) {
      case Input::Chars:
        ps::PushText(in.chars);
        break;
      case Input::Scan:
        ps::PushScan(static_cast<std::uint8_t>(in.a));
        break;
      case Input::Mouse:
        ps::PushMouse(in.a, in.b, in.buttons);
        break;
    }
  }
}

// The screen, the cursor and the speaker log's length when a key was handed over.
struct Snapshot {
  std::uint8_t key;
  std::vector<ps::Cell> cells;
  ps::CursorState cursor;
  std::size_t tones;

  ps::Cell At(int column, int row) const { return cells[(row - 1) * 80 + (column - 1)]; }
  std::string Text(int column, int row, int length) const {
    std::string s;
    for (int i = 0; i < length; ++i) s.push_back(static_cast<char>(At(column + i, row).ch));
    return s;
  }
  std::string Row(int row) const {
    std::string s = Text(1, row, 80);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
};

inline std::vector<Snapshot> snapshots;

// From now on every key GetKey returns is recorded with the screen as it stood.
inline void RecordKeys() {
  snapshots.clear();
  KeyFilter = [](std::uint8_t& key) {
    Snapshot s{key, {}, ps::Cursor(), ps::Speaker().size()};
    int rows = ps::Current().rows;
    for (int r = 1; r <= rows; ++r)
      for (int c = 1; c <= 80; ++c) s.cells.push_back(ps::CellAt(c, r));
    snapshots.push_back(std::move(s));
  };
}

// A line of pop-up text as seen: the first column written and the text, trimmed.
struct Shown {
  int column;
  std::string text;
  bool operator==(const Shown&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const Shown& s) {
  return os << "col " << s.column << " \"" << s.text << "\"";
}

// What stood on the row at each key, leaving out keys where the row was blank or unchanged.
inline std::vector<Shown> LinesSeen(int row) {
  std::vector<Shown> seen;
  std::string last;
  for (const Snapshot& s : snapshots) {
    std::string text = s.Row(row);
    std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos || text == last) {
      last = text;
      continue;
    }
    last = text;
    seen.push_back({static_cast<int>(first) + 1, text.substr(first)});
  }
  return seen;
}

inline int CountTones(int hertz) {
  int n = 0;
  for (const auto& e : ps::Speaker())
    if (e.kind == ps::SpeakerEvent::Tone && e.value == hertz) ++n;
  return n;
}

inline std::string Repeat(int n, char c) { return std::string(static_cast<std::size_t>(n), c); }

}  // namespace tk
