// The bulletin as a web page: one self-contained UTF-8 HTML5 file (inline CSS, no script, no
// outside file) that looks like the ANSI report on a caller's screen: the same lines in the same
// colours, white on black in a monospace font. Where the window holds less than about 80
// columns of its type (a phone), each caller's row wraps into two lines with every field shown,
// and the page never scrolls sideways. Under the bulletin, when it was made and the sysop's line.
#pragma once

#include <string_view>

#include "generator/output_file.h"
#include "generator/row_sink.h"

// The colour a code 0..31 shows on the page, as the PC's text mode has it ("#55FFFF" for 11); a
// blinking code shows its colour, steady.
std::string_view WebColour(int code);

// Begins the web copy at `path`; its writer is the module's own.
RowSink& BeginWebCopy(std::string_view path);
// The output, for the run to finish or abandon; a failure of its own is kept in it, and does
// not end the run.
OutputFile& WebCopyOutput();
