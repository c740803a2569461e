// lastcall.bbs: 118-byte records read front to back, their fields, and the report row made from
// each record.
#pragma once

#include <cstdint>
#include <string_view>

#include "generator/caller_row.h"
#include "platform/pc.h"
#include "platform/text.h"

constexpr std::size_t kCallerRecordBytes = 118;

struct CallerRecord {
  std::uint8_t bytes[kCallerRecordBytes];
};

// Field access into a record (offsets as the BBS writes them).
std::uint8_t CallerLine(const CallerRecord& record);
std::uint16_t CallerSpeed(const CallerRecord& record);
bool CallerHidden(const CallerRecord& record);  // logged on invisibly
// The name's 72 bytes hold the name and then the handle, each a length byte and at most 35
// characters. Both as stored (code page 437, control bytes and all), for comparing.
constexpr std::size_t kCallerNameRoom = 35;
std::string_view CallerName(const CallerRecord& record);
std::string_view CallerHandle(const CallerRecord& record);
// The handle as the outputs show caller texts: control bytes as spaces.
Text<kCallerNameRoom> CallerHandleText(const CallerRecord& record);

// Records are read in blocks; a whole number of records keeps most refills to one read.
constexpr std::size_t kCallerReadBufferBytes = kCallerRecordBytes * 512;

struct CallerFile {
  pc::FileHandle handle = pc::kNoFile;
  std::uint64_t length = 0;
  std::uint64_t position = 0;
  std::size_t readStart = 0;  // next unread byte of readBuffer
  std::size_t readEnd = 0;    // end of what the last reads brought
  std::uint8_t readBuffer[kCallerReadBufferBytes];
};

// A closed file with nothing read, as before its open.
void ResetCallerFile(CallerFile& file);
// A failure of any of these ends the program with the run-time error report.
void OpenCallerFile(CallerFile& file, std::string_view path);
bool CallerFileAtEnd(const CallerFile& file);
void ReadNextCaller(CallerFile& file, CallerRecord& record);

CallerRow MakeCallerRow(const CallerRecord& record);
