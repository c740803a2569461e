// An output's blocks written through its replacement; a failure names the output.
#include "generator/output_file.h"

#include <cstring>

#include "platform/cp437.h"
#include "platform/pc.h"

namespace {

void Fail(OutputFile& out, std::uint16_t error) {
  if (!out.onItsOwn) pc::RunError(error, out.where, out.path);
  // Reached only by an output on its own, since RunError ends the program for the others. Later
  // errors leave the first number in place.
  if (out.failure == 0) out.failure = error;
  AbandonReplacement(out.file);
}

void Flush(OutputFile& out) {
  if (out.fill == 0) return;
  if (out.failure == 0) {
    if (std::uint16_t error = WriteReplacement(out.file, out.buffer, out.fill)) Fail(out, error);
  }
  // Emptied even when the bytes are dropped after a failure: with a full buffer left standing,
  // PutOutput would copy 0 bytes a turn and never end.
  out.fill = 0;
}

}  // namespace

void BeginOutput(OutputFile& out, std::string_view path, std::string_view where, bool onItsOwn) {
  out.fill = 0;
  out.where = where;
  out.path = path;
  out.onItsOwn = onItsOwn;
  out.failure = 0;
  // Comes last because Fail reads onItsOwn, where, path and failure.
  if (std::uint16_t error = BeginReplacement(out.file, path)) Fail(out, error);
}

void PutOutput(OutputFile& out, std::string_view text) {
  while (!text.empty()) {
    // A full block waits until more bytes come. With 65530 bytes held, a text of 10 puts 6 in this
    // block, flushes, then puts 4 in the next.
    if (out.fill == kOutputBufferBytes) Flush(out);
    std::size_t n = kOutputBufferBytes - out.fill;
    if (n > text.size()) n = text.size();
    std::memcpy(out.buffer + out.fill, text.data(), n);
    out.fill += n;
    text.remove_prefix(n);
  }
}

void ReserveOutput(OutputFile& out, std::size_t bytes) {
  // One flush frees the whole buffer and no more, so `bytes` may be at most kOutputBufferBytes.
  if (kOutputBufferBytes - out.fill < bytes) Flush(out);
}

ReplacementFile& FinishOutput(OutputFile& out) {
  Flush(out);
  return out.file;
}

void AbandonOutput(OutputFile& out) {
  AbandonReplacement(out.file);
  out.fill = 0;
}

// Overwrites `file` without abandoning it, so a replacement under way must be abandoned first, as
// BeginJsonCopy does.
void ResetOutput(OutputFile& out) {
  out.file = ReplacementFile{};
  out.fill = 0;
  out.where = {};
  out.onItsOwn = false;
  out.failure = 0;
}

void MakeEscapedGlyphs(EscapedGlyphs& table, const Escape* escapes, std::size_t count) {
  for (int b = 0; b < 256; ++b) {
    EscapedGlyph& g = table.glyphs[b];
    g.length = static_cast<std::uint8_t>(pc::Cp437ToUtf8(static_cast<std::uint8_t>(b), g.bytes));
  }
  // After the loop above, so that an escape replaces the plain glyph of its byte.
  for (std::size_t i = 0; i < count; ++i) {
    EscapedGlyph& g = table.glyphs[static_cast<std::uint8_t>(escapes[i].c)];
    g.length = static_cast<std::uint8_t>(escapes[i].as.size());
    std::memcpy(g.bytes, escapes[i].as.data(), escapes[i].as.size());
  }
}

char* PutEscaped(char* to, std::string_view text, const EscapedGlyphs& table) {
  for (char c : text) {
    const EscapedGlyph& g = table.glyphs[static_cast<std::uint8_t>(c)];
    std::memcpy(to, g.bytes, sizeof g.bytes);  // one fixed-size copy; the length counts
    to += g.length;
  }
  return to;
}

void PutEscapedOutput(OutputFile& out, std::string_view text, const EscapedGlyphs& table) {
  constexpr std::size_t kPiece = 1024;
  while (!text.empty()) {
    std::string_view piece = text.substr(0, kPiece);
    // Reserves for the longest case, at most 1024 * 8 = 8192 bytes, so PutEscaped needs no check
    // of its own.
    ReserveOutput(out, piece.size() * sizeof(EscapedGlyph::bytes));
    out.fill =
        static_cast<std::size_t>(PutEscaped(out.buffer + out.fill, piece, table) - out.buffer);
    text.remove_prefix(piece.size());
  }
}
