// The web copy's page: its head and style, and each line of the bulletin as spans of one colour,
// coloured as the ANSI report's switches colour it and converted from code page 437.
#include "generator/html_writer.h"

#include "generator/output_file.h"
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

// The line of a caller row fits the room reserved for it with every character escaped.
constexpr std::size_t kLineRoom = kRowTextRoom * sizeof(EscapedGlyph::bytes) + 6 * 32;

// The page begins with its head; the title and the colour classes go in between the pieces.
constexpr std::string_view kPageStart =
    "<!DOCTYPE html>\n"
    "<html lang=\"en\">\n"
    "<head>\n"
    "<meta charset=\"utf-8\">\n"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
    "<title>";
// The block is centred; its font shrinks with a narrow window until the 76 columns fit (46em
// hold them in the usual monospace fonts), down to 8px; below that the block scrolls inside
// itself, never the page. The width is the body's (container units), which leaves out a
// vertical scroll bar; a browser without them takes the window's, less room for one.
constexpr std::string_view kStyle =
    "</title>\n"
    "<style>\n"
    ":root{color-scheme:dark}\n"
    "html,body{margin:0;background:#000;color:#AAAAAA}\n"
    "body{padding:8px;container-type:inline-size}\n"
    "pre{width:max-content;max-width:100%;margin:0 auto;overflow-x:auto;line-height:1.25;"
    "font-family:\"DejaVu Sans Mono\",\"Liberation Mono\",Menlo,Consolas,monospace;"
    "font-size:max(8px,min(16px,calc((100vw - 32px) / 46)));"
    "font-size:max(8px,min(16px,calc(100cqw / 46)))}\n";
constexpr std::string_view kBodyStart =
    "</style>\n"
    "</head>\n"
    "<body>\n"
    "<pre>";
constexpr std::string_view kPageEnd = "</pre>\n</body>\n</html>\n";

struct WebCopy final : RowSink {
  void Header(const BulletinHeading& heading) override;
  void Row(const CallerRecord& record) override;
  void Statistics(const BulletinStatistics& statistics) override;
};

// All zero until a run asks for the web copy, so that a run without it never touches it.
struct WebCopyState {
  OutputFile out;
  EscapedGlyphs glyphs;
  const ReportColours* colours = nullptr;
  int colour = 0;  // what the ANSI report's last switch chose
  int open = 0;    // the colour of the span open on the line, -1 for none
};
WebCopyState webCopy;
WebCopy webCopyWriter;

void ResetWebCopy() {
  ResetOutput(webCopy.out);
  webCopy.colours = nullptr;
  webCopy.colour = 7;
  webCopy.open = -1;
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
char* BeginLine() {
  ReserveOutput(webCopy.out, kLineRoom);
  return webCopy.out.buffer + webCopy.out.fill;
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

void EndLine(char* at) {
  if (webCopy.open >= 0) at = CopyShort(at, kSpanClose);
  webCopy.open = -1;
  *at++ = '\n';
  webCopy.out.fill = static_cast<std::size_t>(at - webCopy.out.buffer);
}

void ShowLine(std::string_view text) { EndLine(Show(BeginLine(), text)); }

void ShowRule(char c) {
  char rule[kRuleLength];
  for (char& r : rule) r = c;
  ShowLine(std::string_view(rule, kRuleLength));
}

void WebCopy::Header(const BulletinHeading& heading) {
  webCopy.colours = heading.colours;
  Put(kPageStart);
  PutEscapedOutput(webCopy.out, WithoutSurroundingSpaces(heading.titleRow), webCopy.glyphs);
  Put(kStyle);
  for (int c = 0; c < 16; ++c) {
    Put(".c");
    Put(DecimalText(c));
    Put("{color:");
    Put(kPalette[c]);
    Put("}\n");
  }
  Put(kBodyStart);

  // The title's colour is fixed: grey, then yellow, as the ANSI report switches.
  Switch(7);
  Switch(14);
  ShowLine(heading.titleRow);
  const ReportColours& colours = *heading.colours;
  Switch(colours.RuleColour);
  ShowRule(kDoubleRuleChar);
  Switch(colours.HeaderColour);
  ShowLine(kColumnHeaderText);
  Switch(colours.RuleColour);
  ShowRule(kSingleRuleChar);
}

void WebCopy::Row(const CallerRecord& record) {
  char text[kRowTextRoom];
  char* groupEnd[6];
  PlainRowText(text, record, groupEnd);
  groupEnd[5] -= 2;  // the line end is the page's own
  char* at = BeginLine();
  const char* from = text;
  for (int group = 0; group < 6; ++group) {
    Switch(ColourSlot(*webCopy.colours, kRowGroupSlots[group]));
    at = Show(at, std::string_view(from, static_cast<std::size_t>(groupEnd[group] - from)));
    from = groupEnd[group];
  }
  EndLine(at);
}

void WebCopy::Statistics(const BulletinStatistics& statistics) {
  const ReportColours& colours = *webCopy.colours;
  ShowLine({});
  ShowLine({});
  Switch(colours.SpeedCountColour);
  ForEachSpeedLine(statistics, [](std::uint16_t speed, std::uint32_t count) {
    ShowLine(SpeedCountLine(speed, count));
  });
  ShowLine({});
  Switch(colours.TotalColour);
  ShowLine(TotalLine(statistics.tally->total));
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
