// Names matched as DOS matches them, without regard to the case of ASCII letters, and the
// listings of directories a short run keeps for that (KeepDirectoryListings), which the layer's
// own changes keep up to date. Shared by the layer's parts, never seen above it.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/files/dos_paths.h"
#include "platform/files/file_system.h"

namespace pc::files {

// Whether listings are kept (KeepDirectoryListings): what a run learnt of its directories may
// be kept with them, until the directories held are let go.
bool ListingsKept();

// As DOS would: when the exact name does not exist but a variant of it differing only in the
// case of ASCII letters does, the variant is used (true then). When several variants exist, the
// one that sorts first byte by byte, so that the choice does not depend on the directory's
// order. A directory whose listing is kept is asked nothing: the listing tells.
bool MatchLastComponentCase(PathBuffer& p);
// CopyPath, then MatchLastComponentCase.
std::uint16_t ResolvePath(std::string_view path, PathBuffer& out);

// Calls `visit` with each name of the directory: from its kept listing, or from the host.
bool ListNames(const char* directory, fs::NameVisitor visit, void* context);

// The program's own changes, so that a kept listing stays what the directory holds.
void NoteNameMade(const PathBuffer& p);
void NoteNameGone(const PathBuffer& p);

// A listing another run may have changed since it was made: listed again when next asked.
void ForgetListingOf(std::string_view directory);
void ForgetEveryListing();

}  // namespace pc::files
