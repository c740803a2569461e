// lastcall.bbs read in blocks of whole records, and the texts of a record as stored.
#include "generator/caller_file.h"

#include <cstring>

namespace {

// On a multi-node BBS another node may be appending its record while we read: a file that ends
// in part of a record is given about a second, in short steps, to grow to the whole record.
// The length is then taken as it stands; what stays short is left out (a node that crashed
// mid-write, a file trimmed by hand), so that the bulletin goes on without it.
constexpr std::uint16_t kTornRecordStepMs = 20;
constexpr int kTornRecordWaitMs = 1000;

void AwaitRestOfRecord(CallerFile& file) {
  for (int waited = 0;; waited += kTornRecordStepMs) {
    std::uint64_t size = 0;
    if (std::uint16_t error = pc::FileSize(file.handle, size)) {
      pc::RunError(error, "ReadNextCaller", file.path);
    }
    if (size > file.length) file.length = size;
    if (file.length - file.position >= kCallerRecordBytes || waited >= kTornRecordWaitMs) return;
    pc::Delay(kTornRecordStepMs);
    // A Ctrl-C or an end asked for while waiting ends the run now, not after the wait.
    pc::CheckBreak();
  }
}

// Makes sure a whole record is buffered; false when the file holds no further whole record.
bool BufferRecord(CallerFile& file) {
  if (file.readEnd - file.readStart >= kCallerRecordBytes) return true;
  // Less than a record is buffered only at a block's end, and at the file's.
  if (file.length - file.position < kCallerRecordBytes) AwaitRestOfRecord(file);
  std::size_t kept = file.readEnd - file.readStart;
  auto* bytes = reinterpret_cast<std::uint8_t*>(file.readBuffer);
  std::memmove(bytes, bytes + file.readStart, kept);
  file.readStart = 0;
  file.readEnd = kept;
  std::size_t got = 0;
  if (std::uint16_t error = pc::FileRead(file.handle, bytes + file.readEnd,
                                         kCallerReadBufferBytes - file.readEnd, got)) {
    pc::RunError(error, "ReadNextCaller", file.path);
  }
  file.readEnd += got;
  if (file.readEnd >= kCallerRecordBytes) return true;
  // The records end here; a rest that did not grow to a whole record is left out.
  if (file.readEnd > 0) {
    file.damage.partialBytes = file.readEnd;
    file.damage.partialOffset = file.position;
  }
  file.length = file.position;
  return false;
}

// At most `room` characters of the length-prefixed text at `offset`.
std::string_view StoredText(const CallerRecord& record, std::size_t offset, std::size_t room) {
  std::size_t length = record.bytes[offset];
  if (length > room) length = room;
  return std::string_view(reinterpret_cast<const char*>(record.bytes + offset + 1), length);
}

}  // namespace

std::string_view CallerName(const CallerRecord& record) {
  return StoredText(record, kCallerNameOffset, kCallerNameRoom);
}

std::string_view CallerHandle(const CallerRecord& record) {
  if (record.bytes[kCallerNameOffset] > kCallerNameRoom) return {};
  return StoredText(record, kCallerHandleOffset, kCallerNameRoom);
}

bool CallerHasHandle(const CallerRecord& record) {
  for (char c : CallerHandle(record)) {
    if (static_cast<std::uint8_t>(c) > ' ') return true;
  }
  return false;
}

void ResetCallerFile(CallerFile& file) {
  file.path.clear();
  file.handle = pc::kNoFile;
  file.length = 0;
  file.position = 0;
  file.readStart = 0;
  file.readEnd = 0;
  file.damage = CallerFileDamage{};
}

void OpenCallerFile(CallerFile& file, std::string_view path) {
  ResetCallerFile(file);
  file.path = path;
  if (std::uint16_t error = pc::FileOpenRead(path, file.handle)) {
    pc::RunError(error, "OpenCallerFile", path);
  }
  if (std::uint16_t error = pc::FileSize(file.handle, file.length)) {
    pc::RunError(error, "OpenCallerFile", path);
  }
}

CallerRecords TakeCallerRecords(CallerFile& file, std::size_t most) {
  if (file.position >= file.length || !BufferRecord(file)) return {};
  // Every whole record buffered, up to the length: a record that starts before it is the
  // file's, as a single read took it.
  std::uint64_t inLength =
      (file.length - file.position + kCallerRecordBytes - 1) / kCallerRecordBytes;
  std::size_t count = (file.readEnd - file.readStart) / kCallerRecordBytes;
  if (count > inLength) count = static_cast<std::size_t>(inLength);
  if (count > most) count = most;
  const CallerRecords records = {.first = file.readBuffer + file.readStart / kCallerRecordBytes,
                                 .count = count,
                                 .offset = file.position};
  file.readStart += count * kCallerRecordBytes;
  file.position += count * kCallerRecordBytes;
  return records;
}

void LeaveOutImpossibleRecord(CallerFile& file, std::uint64_t offset) {
  if (file.damage.impossibleRecords++ == 0) file.damage.firstImpossibleOffset = offset;
}

bool ReadNextCaller(CallerFile& file, CallerRecord& record) {
  for (CallerRecords one; (one = TakeCallerRecords(file, 1)).count != 0;) {
    if (CallerRecordPossible(*one.first)) {
      record = *one.first;
      return true;
    }
    LeaveOutImpossibleRecord(file, one.offset);
  }
  return false;
}
