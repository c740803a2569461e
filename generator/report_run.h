// The generator's second half, after the start-up checks: colours, both reports, the caller
// file, the statistics and the finished line.
#pragma once

// Uses the driver's values (version, report base path, BBS directory). Ends the program.
[[noreturn]] void RunReport();
