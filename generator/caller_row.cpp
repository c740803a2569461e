// The texts of a row from the row's pieces, and the handle, each caller text shown as the
// reports show it.
#include "generator/caller_row.h"

#include <cstring>

#include "generator/record_row.h"

namespace {

// A text group's 25 columns: its two blocks, the second over the first's last six bytes.
template <std::size_t Width>
void TextColumns(Text<Width>& text, const RowBytes16 (&group)[2]) {
  static_assert(Width == kRowTextColumns);
  char columns[kRowTextGroupBytes];
  std::memcpy(columns, &group[0], sizeof group[0]);
  std::memcpy(columns + 10, &group[1], sizeof group[1]);
  text = std::string_view(columns, Width);
}

// A length-prefixed time at `offset`, as stored but never past the record: a row's texts keep
// what a length byte past the field names, where the reports, which never list such a record,
// cut it to the field.
template <std::size_t Capacity>
void StoredTime(Text<Capacity>& text, const CallerRecord& record, std::size_t offset) {
  std::size_t length = record.bytes[offset];
  std::size_t room = kCallerRecordBytes - offset - 1;
  if (length > Capacity) length = Capacity;
  if (length > room) length = room;
  text.clear();
  for (std::size_t i = 0; i < length; ++i) {
    text.Append(static_cast<char>(Shown(record.bytes[offset + 1 + i])));
  }
}

}  // namespace

CallerRow MakeCallerRow(const CallerRecord& record) {
  const RowPieces pieces = RowPiecesOf(record);
  CallerRow row;
  row.LineText = std::string_view(pieces.line + 1, 4);  // the line group less its spaces' first
  TextColumns(row.NameText, pieces.name);
  row.Speed = CallerSpeed(record);
  TextColumns(row.LocationText, pieces.location);
  StoredTime(row.LogOnText, record, kCallerLogOnOffset);
  StoredTime(row.LogOffText, record, kCallerLogOffOffset);
  return row;
}

namespace {

Text<kCallerNameRoom> ShownText(std::string_view stored) {
  Text<kCallerNameRoom> text;
  for (char c : stored) text.Append(static_cast<char>(Shown(static_cast<std::uint8_t>(c))));
  return text;
}

}  // namespace

Text<kCallerNameRoom> CallerNameText(const CallerRecord& record) {
  return ShownText(CallerName(record));
}

Text<kCallerNameRoom> CallerHandleText(const CallerRecord& record) {
  return ShownText(CallerHandle(record));
}
