// The web copy's page: its head and style, each line of the bulletin as an element of its own
// (a row's groups each in a span, so that a narrow window can wrap them), coloured as the ANSI
// report's switches colour it and converted from code page 437; then the time and the footer.
#include "generator/html_writer.h"

#include "generator/board_files.h"
#include "generator/output_file.h"
#include "generator/record_row.h"
#include "generator/report_writer.h"
#include "generator/text_ops.h"
#include "platform/pc.h"

namespace {

// The sixteen colours of the PC's text mode (CGA/EGA/VGA palette), in colour-code order.
constexpr std::string_view kPalette[16] = {
    "#000000", "#0000AA", "#00AA00", "#00AAAA", "#AA0000", "#AA00AA", "#AA5500", "#AAAAAA",
    "#555555", "#5555FF", "#55FF55", "#55FFFF", "#FF5555", "#FF55FF", "#FFFF55", "#FFFFFF",
};

constexpr Escape kHtmlEscapes[] = {
    {'<', "&lt;"}, {'>', "&gt;"}, {'&', "&amp;"}, {'"', "&quot;"}, {'\'', "&#39;"},
};

// The line of a caller row fits the room reserved for it with every character escaped, its
// spans and its element.
constexpr std::size_t kLineRoom = kRowTextRoom * sizeof(EscapedGlyph::bytes) + 6 * 32 + 64;

// The page begins with its head; the title and the colour classes go in between the pieces.
constexpr std::string_view kPageStart =
    "<!DOCTYPE html>\n"
    "<html lang=\"en\">\n"
    "<head>\n"
    "<meta charset=\"utf-8\">\n"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
    "<title>";
// The bulletin is centred; its font shrinks with a narrow window until the 76 columns fit (46em
// hold them in the usual monospace fonts). The width is the body's (container units), which
// leaves out a vertical scroll bar; a browser without them takes the window's, less room for
// one. Below 48em (80 columns of 16-pixel type) a row's groups wrap as whole groups, in type
// that fits 38 columns (23em): line, name and speed, then location and times; the rules are
// cut to the window, the title wraps, and nothing is wider than the window; the usage graph's
// bars and hours scroll as one block inside it.
constexpr std::string_view kStyle =
    "</title>\n"
    "<style>\n"
    ":root{color-scheme:dark}\n"
    "html,body{margin:0;background:#000;color:#AAAAAA}\n"
    "body{padding:8px;container-type:inline-size}\n"
    "main,footer{line-height:1.25;"
    "font-family:\"DejaVu Sans Mono\",\"Liberation Mono\",Menlo,Consolas,monospace;"
    "font-size:max(8px,min(16px,calc((100vw - 32px) / 46)));"
    "font-size:max(8px,min(16px,calc(100cqw / 46)))}\n"
    "main{width:max-content;max-width:100%;margin:0 auto;overflow-x:auto}\n"
    "main>div{min-height:1.25em;white-space:pre}\n"
    "footer{margin-top:1.25em;text-align:center;overflow-wrap:anywhere}\n"
    "footer p{margin:0}\n"
    ".g>div{min-height:1.25em;white-space:pre}\n"
    "@media (max-width:48em){\n"
    "main,footer{font-size:max(8px,min(16px,calc((100vw - 32px) / 23)));"
    "font-size:max(8px,min(16px,calc(100cqw / 23)))}\n"
    "main{width:auto;overflow-x:visible}\n"
    "main>div{white-space:pre-wrap;overflow-wrap:anywhere}\n"
    ".r{display:flex;flex-wrap:wrap}\n"
    ".r>span{white-space:pre}\n"
    ".t{white-space:normal;text-align:center}\n"
    ".u{white-space:pre;overflow:hidden}\n"
    ".g{overflow-x:auto}\n"
    "}\n";
constexpr std::string_view kBodyStart =
    "</style>\n"
    "</head>\n"
    "<body>\n"
    "<main>\n";
constexpr std::string_view kBulletinEnd = "</main>\n<footer>\n";
constexpr std::string_view kPageEnd = "</footer>\n</body>\n</html>\n";

// Each kind of line as the element that holds it: the rules are decoration, which assistive
// technology is told to pass over.
constexpr std::string_view LineStart(ReportLine kind) {
  switch (kind) {
    case ReportLine::Title:
      return "<div class=\"t\">";
    case ReportLine::Rule:
      return "<div class=\"u\" aria-hidden=\"true\">";
    case ReportLine::ColumnHeader:
      return "<div class=\"r h\">";
    default:
      return "<div>";
  }
}
constexpr std::string_view kRowStart = "<div class=\"r\">";
constexpr std::string_view kLineEnd = "</div>\n";
constexpr std::string_view kGraphStart = "<div class=\"g\">\n";

// Where the column header's groups end, as a row's do with 5-character times; from the speed's
// on one further with a wider Speed column.
constexpr std::size_t kHeaderGroupEnds[6] = {6, 32, 38, 64, 70, 76};
constexpr std::size_t kNarrowHeaderGroupEnds[4] = {6, 27, 33, 38};

struct WebCopy final : RowSink {
  void Header(const BulletinHeading& heading) override;
  void Row(const CallerRecord& record) override;
  void Statistics(const BulletinStatistics& statistics) override;
};

// A row's fixed bytes around its groups, for the colour the row starts from, and the colour the
// row leaves. Made in the header, once a run, as the reports' switches are: the first row's
// from the colour the header leaves, the later rows' from the colour a row leaves, which is
// the same for all of them.
struct WebRowTags {
  int after = 0;
  Piece<32> open[6];  // each group's span, after the close of the one before
};

// All zero until a run asks for the web copy, so that a run without it never touches it.
struct WebCopyState {
  OutputFile out;
  EscapedGlyphs glyphs;
  const ReportColours* colours = nullptr;
  RowForm form;
  pc::DateTime madeAt;
  String footer;
  int colour = 0;        // what the ANSI report's last switch chose
  int open = 0;          // the colour of the span open on the line, -1 for none
  bool inGraph = false;  // the graph's block is open
  WebRowTags firstRowTags, laterRowTags;
  const WebRowTags* rowTags = nullptr;  // the next row's: the first's, then the later ones'
};
WebCopyState webCopy;
WebCopy webCopyWriter;

void ResetWebCopy() {
  ResetOutput(webCopy.out);
  webCopy.colours = nullptr;
  webCopy.form = {};
  webCopy.footer.clear();
  webCopy.colour = 7;
  webCopy.open = -1;
  webCopy.inGraph = false;
  webCopy.rowTags = nullptr;
}
const bool registered = (pc::RegisterStateReset(&ResetWebCopy), true);

void Put(std::string_view text) { PutOutput(webCopy.out, text); }

// A switch as the ANSI report makes it: a value that is no colour code keeps the colour before.
void Switch(std::int16_t value) {
  if (value >= 0 && value <= 31) webCopy.colour = value;
}

constexpr std::string_view kSpanOpen[16] = {
    "<span class=\"c0\">",  "<span class=\"c1\">",  "<span class=\"c2\">",  "<span class=\"c3\">",
    "<span class=\"c4\">",  "<span class=\"c5\">",  "<span class=\"c6\">",  "<span class=\"c7\">",
    "<span class=\"c8\">",  "<span class=\"c9\">",  "<span class=\"c10\">", "<span class=\"c11\">",
    "<span class=\"c12\">", "<span class=\"c13\">", "<span class=\"c14\">", "<span class=\"c15\">",
};
constexpr std::string_view kSpanClose = "</span>";

// A line of the page is written straight into the output's block, where room for the longest
// line is made first.
char* BeginLine(std::string_view start) {
  ReserveOutput(webCopy.out, kLineRoom);
  return CopyShort(webCopy.out.buffer + webCopy.out.fill, start);
}

// Code page 437 text in the current colour, in the line's open span when it has that colour.
char* Show(char* at, std::string_view text) {
  if (text.empty()) return at;
  int colour = webCopy.colour % 16;
  if (webCopy.open != colour) {
    if (webCopy.open >= 0) at = CopyShort(at, kSpanClose);
    at = CopyShort(at, kSpanOpen[colour]);
    webCopy.open = colour;
  }
  return PutEscaped(at, text, webCopy.glyphs);
}

// One group of a row (or of the column header) in a span of its own, empty or not, so that a
// narrow window wraps the row between whole groups.
char* ShowGroup(char* at, std::string_view text) {
  if (webCopy.open >= 0) at = CopyShort(at, kSpanClose);
  at = CopyShort(at, kSpanOpen[webCopy.colour % 16]);
  at = PutEscaped(at, text, webCopy.glyphs);
  webCopy.open = -1;
  return CopyShort(at, kSpanClose);
}

void EndLine(char* at) {
  if (webCopy.open >= 0) at = CopyShort(at, kSpanClose);
  webCopy.open = -1;
  at = CopyShort(at, kLineEnd);
  webCopy.out.fill = static_cast<std::size_t>(at - webCopy.out.buffer);
}

// The lines above and below the rows, each in the element of its kind.
struct PageLines {
  void Colour(std::int16_t value) { Switch(value); }
  void Line(ReportLine kind, std::string_view text) {
    if ((kind == ReportLine::Graph) != webCopy.inGraph) {
      webCopy.inGraph = !webCopy.inGraph;
      Put(webCopy.inGraph ? kGraphStart : kLineEnd);
    }
    char* at = BeginLine(LineStart(kind));
    if (kind == ReportLine::ColumnHeader) {
      const std::size_t* ends = webCopy.form.narrow ? kNarrowHeaderGroupEnds : kHeaderGroupEnds;
      const std::size_t wider = webCopy.form.speedColumn.width - kSpeedColumnWidth;
      std::size_t from = 0;
      for (int group = 0; group < RowGroupCount(webCopy.form); ++group) {
        const std::size_t end = ends[group] + (group >= 2 ? wider : 0);
        at = ShowGroup(at, text.substr(from, end - from));
        from = end;
      }
    } else {
      at = Show(at, text);
    }
    EndLine(at);
  }
};

void MakeRowTags(WebRowTags& tags);

void WebCopy::Header(const BulletinHeading& heading) {
  webCopy.colours = heading.colours;
  webCopy.form = heading.form;
  webCopy.madeAt = heading.madeAt;
  webCopy.footer = heading.footer;
  Put(kPageStart);
  PutEscapedOutput(webCopy.out, WithoutSurroundingSpaces(heading.wideTitleRow), webCopy.glyphs);
  Put(kStyle);
  for (int c = 0; c < 16; ++c) {
    Put(".c");
    Put(DecimalText(c));
    Put("{color:");
    Put(kPalette[c]);
    Put("}\n");
  }
  Put(kBodyStart);
  PageLines lines;
  ForEachHeaderLine(heading, lines);
  const int headerEnd = webCopy.colour;
  MakeRowTags(webCopy.firstRowTags);
  MakeRowTags(webCopy.laterRowTags);
  webCopy.colour = headerEnd;
  webCopy.rowTags = &webCopy.firstRowTags;
}

// The bytes the page does not show as themselves: the markup's, and all above ASCII (control
// bytes never reach a row: they are shown as spaces).
inline unsigned HtmlEscapedBits(RowBytes16 bytes) {
  const RowBytes16 none = {};
  return MarkBits(bytes >= none + 0x7F || bytes == none + '<' || bytes == none + '>' ||
                  bytes == none + '&' || bytes == none + '"' || bytes == none + '\'');
}

// A group's `n` bytes, which lie at `group` with 16 more to read: where none is escaped (the
// usual row) they are already in place at `at`, written there whole; else in runs.
[[gnu::always_inline]] inline char* GroupText(char* at, const char* group, std::size_t n,
                                              unsigned escaped) {
  if (escaped == 0) return at + n;
  return PutEscapedRuns(at, group, n, escaped, webCopy.glyphs);
}

// A text group of the row: the name's or the location's columns, of its two blocks, and the
// space that ends it; `n` bytes in all (the 40-column name's 20 columns and a space, else 26).
[[gnu::always_inline]] inline char* TextGroup(char* at, const RowBytes16 (&blocks)[2],
                                              std::size_t n) {
  const std::uint32_t columns = (1u << (n - 1)) - 1;
  const unsigned escaped =
      (HtmlEscapedBits(blocks[0]) | HtmlEscapedBits(blocks[1]) << 10) & columns;
  std::memcpy(at, &blocks[0], 16);
  std::memcpy(at + 10, &blocks[1], 16);
  at[n - 1] = ' ';
  if (escaped == 0) return at + n;
  char group[48];
  std::memcpy(group, &blocks[0], 16);
  std::memcpy(group + 10, &blocks[1], 16);
  std::memset(group + 26, ' ', sizeof group - 26);
  group[n - 1] = ' ';
  return GroupText(at, group, n, escaped);
}

// A short group of `n` bytes at most 8 (the speed's, a time and its space), whose bytes are
// `bytes`, escaped by the bits of `escaped`.
[[gnu::always_inline]] inline char* ShortGroup(char* at, const void* bytes, std::size_t n,
                                               unsigned escaped) {
  std::memcpy(at, bytes, 8);
  if (escaped == 0) return at + n;
  char group[32];
  std::memcpy(group, bytes, 8);
  std::memset(group + 8, ' ', sizeof group - 8);
  return GroupText(at, group, n, escaped);
}

// The tags of a row that starts from the current colour, which is left as the row leaves it.
void MakeRowTags(WebRowTags& tags) {
  for (int group = 0; group < RowGroupCount(webCopy.form); ++group) {
    Switch(ColourSlot(*webCopy.colours, RowGroupSlots(webCopy.form)[group]));
    String tag(group == 0 ? std::string_view() : kSpanClose);
    tag += kSpanOpen[webCopy.colour % 16];
    tags.open[group] = Piece<32>(tag);
  }
  tags.after = webCopy.colour;
}

constexpr Piece<16> kRowStartPiece(kRowStart);
constexpr Piece<16> kRowEndPiece("</span></div>\n");

// A caller's row: each group in a span of its colour, as the ANSI report's switches colour it;
// straight from the row's pieces into the output's block.
void WebCopy::Row(const CallerRecord& record) {
  const RowForm& form = webCopy.form;
  const WebRowTags& tags = *webCopy.rowTags;
  webCopy.rowTags = &webCopy.laterRowTags;
  webCopy.colour = tags.after;
  const RowPieces p = FormRowPieces(record, form);
  // The times' bytes as the row shows them; a time's length never passes its field.
  const unsigned tail = HtmlEscapedBits(ShownTail(record));
  const unsigned logOnEscaped = tail >> kRowTailLogOn & ((1u << p.logOnLength) - 1);
  // The speed group has digits and spaces, or a label of any character.
  unsigned speedEscaped = 0;
  if (form.speedColumn.labels != nullptr) {
    RowBytes16 speed = {};
    std::memcpy(&speed, p.speed, sizeof p.speed);
    speedEscaped = HtmlEscapedBits(speed) & ((1u << p.speedLength) - 1);
  }
  ReserveOutput(webCopy.out, kLineRoom);
  char* at = webCopy.out.buffer + webCopy.out.fill;
  at = PutPiece(at, kRowStartPiece);
  at = PutPiece(at, tags.open[0]);
  std::memcpy(at, p.line, sizeof p.line);  // digits and spaces
  at += kRowLineGroupBytes;
  at = PutPiece(at, tags.open[1]);
  if (form.narrow) {
    at = TextGroup(at, p.name, kNarrowNameColumns + 1);
    at = PutPiece(at, tags.open[2]);
    at = ShortGroup(at, p.speed, p.speedLength, speedEscaped);
    at = PutPiece(at, tags.open[3]);
    at = ShortGroup(at, &p.logOn, p.logOnLength, logOnEscaped);
  } else {
    at = TextGroup(at, p.name, kRowTextGroupBytes);
    at = PutPiece(at, tags.open[2]);
    at = ShortGroup(at, p.speed, p.speedLength, speedEscaped);
    at = PutPiece(at, tags.open[3]);
    at = TextGroup(at, p.location, kRowTextGroupBytes);
    at = PutPiece(at, tags.open[4]);
    // The log-on time and its space.
    std::uint64_t logOn = p.logOn;
    std::memcpy(reinterpret_cast<char*>(&logOn) + p.logOnLength, " ", 1);
    at = ShortGroup(at, &logOn, p.logOnLength + 1, logOnEscaped);
    at = PutPiece(at, tags.open[5]);
    const unsigned logOffEscaped = tail >> kRowTailLogOff & ((1u << p.logOffLength) - 1);
    at = ShortGroup(at, &p.logOff, p.logOffLength, logOffEscaped);
  }
  at = PutPiece(at, kRowEndPiece);
  webCopy.out.fill = static_cast<std::size_t>(at - webCopy.out.buffer);
}

void WebCopy::Statistics(const BulletinStatistics& statistics) {
  PageLines lines;
  ForEachStatisticsLine(statistics, *webCopy.colours, webCopy.form, lines);
  Put(kBulletinEnd);
  // When it was made, in the machine's local time, to the minute.
  Put("<p><time datetime=\"");
  Put(MinuteText(webCopy.madeAt, 'T'));
  Put("\">");
  Put(MinuteText(webCopy.madeAt, ' '));
  Put("</time></p>\n");
  if (!webCopy.footer.empty()) {
    Put("<p>");
    PutEscapedOutput(webCopy.out, webCopy.footer, webCopy.glyphs);
    Put("</p>\n");
  }
  Put(kPageEnd);
}

}  // namespace

std::string_view WebColour(int code) { return kPalette[code % 16]; }

RowSink& BeginWebCopy(std::string_view path) {
  AbandonOutput(webCopy.out);  // a read begun again begins its outputs again
  ResetWebCopy();
  MakeEscapedGlyphs(webCopy.glyphs, kHtmlEscapes, std::size(kHtmlEscapes));
  BeginOutput(webCopy.out, path, "WriteWebCopy", /*onItsOwn=*/true);
  return webCopyWriter;
}

OutputFile& WebCopyOutput() { return webCopy.out; }
