// Reads what `tmux capture-pane -p -e` printed and tells, for every character shown, the
// foreground colour the terminal gave it, as a PC colour code: one line per screen row,
// "<text>\t<colours>", one colour character per character of text. The characters are
// 0-9 and a-f for the colours 0..15, g-v for the same colours blinking, '.' for the terminal's
// own default colour. Bold with one of the eight colours is its bright variant, as an ANSI
// bulletin means it.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

namespace {

struct Pen {
  int ansi = -1;        // 0..7, or -1 for the default colour
  bool bright = false;  // 90..97 or a 256-colour index of 8..15
  bool bold = false;
  bool blink = false;
};

// ANSI order red-green-blue against the PC's blue-green-red: bits 0 and 2 swapped.
int PcColour(int ansi) {
  static const int kSwap[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kSwap[ansi];
}

char ColourChar(const Pen& pen) {
  if (pen.ansi < 0) return '.';
  int c = PcColour(pen.ansi) + ((pen.bold || pen.bright) ? 8 : 0);
  return static_cast<char>(pen.blink ? 'g' + c : (c < 10 ? '0' + c : 'a' + c - 10));
}

void Apply(Pen& pen, const std::vector<int>& params) {
  if (params.empty()) {
    pen = Pen();
    return;
  }
  for (std::size_t i = 0; i < params.size(); ++i) {
    int p = params[i];
    if (p == 0) {
      pen = Pen();
    } else if (p == 1) {
      pen.bold = true;
    } else if (p == 22) {
      pen.bold = false;
    } else if (p == 5 || p == 6) {
      pen.blink = true;
    } else if (p == 25) {
      pen.blink = false;
    } else if (p >= 30 && p <= 37) {
      pen.ansi = p - 30;
      pen.bright = false;
    } else if (p >= 90 && p <= 97) {
      pen.ansi = p - 90;
      pen.bright = true;
    } else if (p == 39) {
      pen.ansi = -1;
      pen.bright = false;
    } else if ((p == 38 || p == 48) && i + 1 < params.size()) {
      bool foreground = p == 38;
      if (params[i + 1] == 5 && i + 2 < params.size()) {
        int index = params[i + 2];
        if (foreground && index < 16) {
          pen.ansi = index % 8;
          pen.bright = index >= 8;
        }
        i += 2;
      } else if (params[i + 1] == 2) {
        if (foreground) pen.ansi = -1;  // true colour: not one of the sixteen
        i += 4;
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: sgr_cells CAPTURE\n";
    return 2;
  }
  FILE* in = std::fopen(argv[1], "rb");
  if (!in) {
    std::perror(argv[1]);
    return 2;
  }
  Pen pen;  // tmux starts every captured line from the state the last one left
  std::string text, colours;
  int ch;
  while ((ch = std::fgetc(in)) != EOF) {
    if (ch == '\n') {
      std::cout << text << '\t' << colours << '\n';
      text.clear();
      colours.clear();
    } else if (ch == 0x1B) {
      int next = std::fgetc(in);
      if (next != '[') continue;
      std::vector<int> params;
      int value = -1;
      int final = 0;
      while ((final = std::fgetc(in)) != EOF) {
        if (final >= '0' && final <= '9') {
          value = (value < 0 ? 0 : value * 10) + (final - '0');
        } else if (final == ';' || final == ':') {
          params.push_back(value < 0 ? 0 : value);
          value = -1;
        } else {
          break;
        }
      }
      if (value >= 0 || !params.empty()) params.push_back(value < 0 ? 0 : value);
      if (final == 'm') Apply(pen, params);
    } else {
      text.push_back(static_cast<char>(ch));
      // One colour per character: UTF-8 continuation bytes belong to the character before.
      if ((ch & 0xC0) != 0x80) colours.push_back(ColourChar(pen));
    }
  }
  if (!text.empty()) std::cout << text << '\t' << colours << '\n';
  std::fclose(in);
  return 0;
}
