// The bulletin as JSON for programs (a web front end, a finger or gopher service, a feed): UTF-8,
// the shape kept stable under "format": 2 and described in the manual page: the title, the time
// of the run, the callers listed in file order (or every eligible caller, each marked listed
// or not) with their data as stored, the count lines with one entry for the speeds without a line
// of their own, and the total.
#pragma once

#include <string_view>

#include "generator/output_file.h"
#include "generator/row_sink.h"

// Begins the JSON copy at `path`; its writer is the module's own.
RowSink& BeginJsonCopy(std::string_view path);
// The output, for the run to finish or abandon; a failure of its own is kept in it, and does
// not end the run.
OutputFile& JsonCopyOutput();
