// One file of the bulletin (each report, the web copy, the JSON): its bytes gathered in whole
// blocks into a temporary file beside its name, put in place when the run is done with it.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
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

// `n` bytes from `from` as PutEscaped writes them, where bit i of `escaped` is set for each byte
// i that the table does not give as itself (the others are copied as they are): the runs
// between those bytes go in blocks of 16, each of those bytes as its glyph. `from` has 15 bytes
// to read past the n; `to` room for 8 bytes a byte and 15 more.
inline char* PutEscapedRuns(char* to, const char* from, std::size_t n, std::uint64_t escaped,
                            const EscapedGlyphs& table) {
  auto run = [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; i += 16) std::memcpy(to + (i - begin), from + i, 16);
    to += end - begin;
  };
  std::size_t done = 0;
  for (; escaped != 0; escaped &= escaped - 1) {
    const std::size_t at = static_cast<std::size_t>(std::countr_zero(escaped));
    run(done, at);
    const EscapedGlyph& g = table.glyphs[static_cast<std::uint8_t>(from[at])];
    std::memcpy(to, g.bytes, sizeof g.bytes);
    to += g.length;
    done = at + 1;
  }
  run(done, n);
  return to;
}

// A fixed piece of an output, padded so that it is stored whole, as one or two blocks.
template <std::size_t kRoom>
struct Piece {
  char bytes[kRoom] = {};
  std::size_t length = 0;
  constexpr Piece() = default;
  constexpr Piece(std::string_view text) : length(text.size()) {  // NOLINT: from a literal
    for (std::size_t i = 0; i < text.size() && i < kRoom; ++i) bytes[i] = text[i];
  }
};
template <std::size_t kRoom>
inline char* PutPiece(char* to, const Piece<kRoom>& piece) {
  std::memcpy(to, piece.bytes, kRoom);
  return to + piece.length;
}

// The pieces of a line are a few bytes each: a plain loop beats a library call.
inline char* CopyShort(char* to, std::string_view text) {
  for (char c : text) *to++ = c;
  return to;
}
