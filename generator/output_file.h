// One file of the bulletin (each report, the web copy, the JSON): its bytes gathered in whole
// blocks into a temporary file beside its name, put in place when the run is done with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/replacement_file.h"

// Whole blocks go to the file layer: one write per 64 KiB, never one per piece.
constexpr std::size_t kOutputBufferBytes = 64 * 1024;

struct OutputFile {
  ReplacementFile file;
  std::size_t fill = 0;
  std::string_view where;  // named by a failure: "WriteWebCopy"
  std::string_view path;   // and the file, as given on the command line
  // A failure spoils this output alone (the web copy, the JSON), not the run: it is kept as
  // `failure` (the first one's error number), the replacement abandoned, later bytes dropped.
  bool onItsOwn = false;
  std::uint16_t failure = 0;
  // Left as it is by the constructor: in a static state, an output no run asks for stays in
  // pages never touched, and a run starts without clearing the reports' two blocks.
  char buffer[kOutputBufferBytes];
};

// Each of these ends the program with the run-time error report on a failed file operation
// (the run-time then abandons every replacement of the run, so all old files stay), or, for an
// output on its own, keeps the failure.
void BeginOutput(OutputFile& out, std::string_view path, std::string_view where,
                 bool onItsOwn = false);
void PutOutput(OutputFile& out, std::string_view text);
// Room for `bytes` at out.buffer + out.fill, for a writer that writes there itself.
void ReserveOutput(OutputFile& out, std::size_t bytes);
// Every byte written; the replacement to commit (inactive after a failure kept).
ReplacementFile& FinishOutput(OutputFile& out);
// Its replacement given up: the target keeps what it held.
void AbandonOutput(OutputFile& out);
// No replacement begun, as at program start.
void ResetOutput(OutputFile& out);

// Code page 437 text as UTF-8 for an output: each byte as its character (the PC's glyph for the
// control codes), with the characters the output's syntax gives a meaning written escaped.
struct EscapedGlyph {
  char bytes[8];  // "&quot;" and the 3 bytes of a glyph fit; copied whole, as one word
  std::uint8_t length;
};
struct EscapedGlyphs {
  EscapedGlyph glyphs[256] = {};
};
struct Escape {
  char c;
  std::string_view as;  // at most 8 bytes
};
void MakeEscapedGlyphs(EscapedGlyphs& table, const Escape* escapes, std::size_t count);
// Writes `text` at `to` (room for 8 bytes a character); returns the end.
char* PutEscaped(char* to, std::string_view text, const EscapedGlyphs& table);
// The same into the output, in its current block or the next.
void PutEscapedOutput(OutputFile& out, std::string_view text, const EscapedGlyphs& table);

// The pieces of a line are a few bytes each: a plain loop beats a library call.
inline char* CopyShort(char* to, std::string_view text) {
  for (char c : text) *to++ = c;
  return to;
}
