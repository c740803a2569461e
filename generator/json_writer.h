// The bulletin as JSON for programs (a web front end, a finger or gopher service, a feed): UTF-8,
// the shape kept stable under "format": 1 and described in the manual page. It holds what the
// bulletin shows and nothing else: the title, the time of the run, the callers listed in file
// order with their texts as the reports show them, the count lines and the total.
#pragma once

#include <string_view>

#include "common/replacement_file.h"
#include "generator/row_sink.h"

// Begins the JSON copy at `path`; its writer is the module's own.
RowSink& BeginJsonCopy(std::string_view path);
// Every byte written; the replacement to put in place with the run's other files.
ReplacementFile& FinishJsonCopy();
