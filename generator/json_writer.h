// The bulletin as JSON for programs (a web front end, a finger or gopher service, a feed): UTF-8,
// the shape kept stable under "format": 1 and described in the manual page. It holds what the
// bulletin shows and nothing else: the title, the time of the run, the callers listed in file
// order with their texts as the reports show them, the count lines and the total.
#pragma once

#include <string_view>

#include "generator/output_file.h"
#include "generator/row_sink.h"

// Begins the JSON copy at `path`; its writer is the module's own.
RowSink& BeginJsonCopy(std::string_view path);
// The output, for the run to finish or abandon; a failure of its own is kept in it, and does
// not end the run.
OutputFile& JsonCopyOutput();
