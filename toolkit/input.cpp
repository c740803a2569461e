// The field editor and number entry: the unit's settings, editing keys per field kind, the
// range checks and their pop-up messages.
#include "toolkit/input.h"

#include "platform/pc.h"
#include "toolkit/cursor.h"
#include "toolkit/keyboard.h"
#include "toolkit/video.h"

// The unit's settings: zero until ResetInputDefaults, the one list of their values, gives them
// those (the toolkit's start-up and the unit's reset run it).
std::uint8_t FieldFillChar;
bool EscEndsField;
bool BeepOnError;
bool StartInInsert;
bool CursorAtFieldStart;
bool EmptyEndsEntry;
bool RightAlignNumbers;
bool ClearOnFirstKey;
bool BlankZero;
std::uint8_t FieldFg, FieldBg;
std::uint8_t PromptFg, PromptBg;
std::uint8_t FrameFg, FrameBg;
std::uint8_t ErrorFg, ErrorBg;
std::uint8_t PopupRow;
KeySet EndKeys;
bool SelectOnEntry;
bool KeepStartValue;
FieldTextProc FieldTextHook;

// What the last edit left.
std::uint8_t LastFieldKey;
bool FieldLeftEmpty;

namespace {

constexpr char kMaskChar = '\x0F';
constexpr std::size_t kMaxLine = 80;

std::string_view Cut(std::string_view text, std::size_t n = kMaxLine) {
  return text.size() > n ? text.substr(0, n) : text;
}

bool IsDigit(std::uint8_t c) { return c >= '0' && c <= '9'; }
bool IsLetter(std::uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool HasDot(std::string_view text) { return text.find('.') != std::string_view::npos; }

// Whether a field of this kind takes the character at this place (counted from 1).
bool Accepts(std::uint8_t kind, std::uint8_t c, std::size_t place, std::string_view text) {
  switch (kind) {
    case FieldText:
    case FieldUpper:
      return c >= 32;
    case FieldYesNo:
      return c == 'N' || c == 'Y';
    case FieldLetters:
      return IsLetter(c) || c == ' ' || c >= 127;
    case FieldInteger:
    case FieldSigned:
      return IsDigit(c) || ((c == '+' || c == '-') && place == 1);
    case FieldDecimal:
      return IsDigit(c) || ((c == '+' || c == '-') && place == 1) || (c == '.' && !HasDot(text));
    case FieldDigits:
      return IsDigit(c);
    default:
      return false;
  }
}

void TellFieldText(std::string_view text) {
  if (FieldTextHook != nullptr) FieldTextHook(text);
}

// One field on the screen: where it is, how it looks, and what is being typed into it.
struct Field {
  std::uint8_t column, row, width, foreground, background;
  bool masked;
};

// A selected text is shown in the field's colours swapped; the fill characters never are.
void DrawField(const Field& f, std::string_view text, std::size_t place, bool selected = false) {
  text = Cut(text, f.width);
  Text<80> shown;
  for (char c : text) shown.Append(f.masked ? kMaskChar : c);
  if (selected && !shown.empty()) {
    WriteText(f.column, f.row, f.background, f.foreground, shown);
    Text<80> fill;
    while (shown.size() + fill.size() < f.width) fill.Append(static_cast<char>(FieldFillChar));
    WriteText(static_cast<std::uint8_t>(f.column + shown.size()), f.row, f.foreground, f.background,
              fill);
  } else {
    while (shown.size() < f.width) shown.Append(static_cast<char>(FieldFillChar));
    WriteText(f.column, f.row, f.foreground, f.background, shown);
  }
  MoveCursor(static_cast<std::uint8_t>(f.column + place - 1), f.row);
  TellFieldText(text);
}

void ModeCursor(bool insert) {
  if (insert) {
    HalfBlockCursor();
  } else {
    UnderlineCursor();
  }
}

// Reads a whole number: an optional sign and at least one digit, nothing else. False when the
// text is not one or does not fit in 32 bits.
bool ReadNumber(std::string_view text, std::int32_t& number) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return false;
  std::int64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    auto c = static_cast<std::uint8_t>(text[i]);
    if (!IsDigit(c)) return false;
    magnitude = magnitude * 10 + (c - '0');
    if (magnitude > 2147483648LL) return false;
  }
  std::int64_t value = negative ? -magnitude : magnitude;
  if (value > 2147483647LL) return false;
  number = static_cast<std::int32_t>(value);
  return true;
}

std::uint8_t ErrorPopup(std::uint8_t row, std::string_view message) {
  FieldBeep();
  String line = CentreText(Cut(message), 80, ' ');
  // Should the message be refused, the user stays in the field as after any other key.
  std::uint8_t key = 0;
  PopupMessage(1, row, ErrorFg, ErrorBg, line, key);
  return key;
}

// The settings as the toolkit starts them, and no field edited yet.
void ResetInput() {
  ResetInputDefaults();
  LastFieldKey = 0;
  FieldLeftEmpty = false;
}
const bool registered = (pc::RegisterStateReset(&ResetInput), true);

}  // namespace

void ResetInputDefaults() {
  FieldFillChar = 250;
  EscEndsField = true;
  BeepOnError = true;
  StartInInsert = false;
  CursorAtFieldStart = false;
  EmptyEndsEntry = true;
  RightAlignNumbers = false;
  ClearOnFirstKey = false;
  BlankZero = true;
  SelectOnEntry = false;
  KeepStartValue = false;
  FieldTextHook = nullptr;
  FieldFg = 0;
  FieldBg = 7;
  PromptFg = 15;
  PromptBg = 0;
  FrameFg = 15;
  FrameBg = 0;
  ErrorFg = ColourScreen ? 12 : 15;
  ErrorBg = 0;
  PopupRow = 0;
  EndKeys = {};
  EndKeys.Add(KeyEnter);
  EndKeys.Add(MouseLeftButton);
}

void FieldBeep() {
  if (!BeepOnError) return;
  pc::Sound(500);
  pc::Delay(50);
  pc::NoSound();
}

namespace {

// An edit in progress: its field, the text being typed and the cursor's place in it (from 1),
// the mode, and how the edit stands after the key just taken.
struct Edit {
  Field field;
  std::uint8_t kind;  // the field's kind; a masked field edits as text
  Text<80> work;
  std::size_t place;
  bool insert;
  bool selected;  // the whole text selected: the first character typed replaces it
  bool firstKey = true;
  bool done = false;
  bool takeText = true;  // the edit ends with the text typed, not the one it started with
};

// Widths outside 1..80 break the callers' limits; keep them where the work text fits, and the
// field on the screen.
void PlaceField(std::uint8_t& column, std::uint8_t& row, std::uint8_t& width) {
  if (width < 1) width = 1;
  if (width > 80) width = 80;
  if (column >= 175 && column <= 254) column = 1;
  if (column + width - 1 > 80) column = static_cast<std::uint8_t>(81 - width);
  if (row >= 230 && row <= 254) row = 1;
}

// The cursor after the text (on its last character when it fills the field), or at the start.
Edit StartEdit(const Field& field, std::uint8_t kind, std::string_view text) {
  Edit e{};
  e.field = field;
  e.kind = kind == FieldMasked ? std::uint8_t{FieldText} : kind;
  e.work = Cut(text, field.width);
  std::size_t size = e.work.size();
  e.place = CursorAtFieldStart ? 1 : size < field.width ? size + 1 : size;
  e.insert = StartInInsert;
  e.selected = SelectOnEntry && !e.work.empty();
  return e;
}

void MoveEditCursor(const Edit& e) {
  MoveCursor(static_cast<std::uint8_t>(e.field.column + e.place - 1), e.field.row);
}

void Redraw(Edit& e) {
  e.selected = false;
  DrawField(e.field, e.work, e.place);
}

// Esc, or the right button: the edit ends with the text it started with where Esc may end it.
void Refuse(Edit& e) {
  if (EscEndsField) {
    e.done = true;
    e.takeText = false;
  } else {
    FieldBeep();
  }
}

// Pre: the key is in EndKeys. The set is looked up by code alone: an ordinary character with the
// code of an end key ends the field as well.
void EndKey(Edit& e, std::uint8_t key) {
  e.done = true;
  if (key == KeyEsc) e.takeText = false;
}

// Pre: an extended key (LastKeyExtended), not an end key: moves, Ins, Del, Alt-D, the mouse.
void ExtendedKey(Edit& e, std::uint8_t key) {
  std::size_t width = e.field.width;
  switch (key) {
    case KeyRight:
    case MouseRight:
      if (e.place < width && e.place <= e.work.size()) ++e.place;
      MoveEditCursor(e);
      break;
    case KeyLeft:
    case MouseLeft:
      if (e.place > 1) --e.place;
      MoveEditCursor(e);
      break;
    case KeyHome:
      e.place = 1;
      MoveEditCursor(e);
      break;
    case KeyEnd:
      if (e.place < width) e.place = e.work.size() < width ? e.work.size() + 1 : width;
      MoveEditCursor(e);
      break;
    case KeyIns:
      if (e.kind != FieldYesNo) {
        e.insert = !e.insert;
        ModeCursor(e.insert);
      }
      break;
    case KeyDel:
      if (e.place <= e.work.size()) {
        e.work.Erase(e.place - 1);
        Redraw(e);
      }
      break;
    case KeyAltD:
      e.work.clear();
      e.place = 1;
      Redraw(e);
      break;
    case MouseRightButton:
      Refuse(e);
      break;
    case MouseLeftButton:
      e.done = true;
      break;
    case MouseUp:
    case MouseDown:
      break;
    default:
      FieldBeep();
      break;
  }
}

void Backspace(Edit& e) {
  if (e.place <= 1) return;
  --e.place;
  e.work.Erase(e.place - 1);
  Redraw(e);
}

// Pre: a character from 32 on. One the field's kind does not take beeps; a selected text goes as
// the character comes (so it is judged on the first place), as does the whole text on the first
// key with ClearOnFirstKey (but for Y and N).
void Character(Edit& e, std::uint8_t key) {
  if (e.selected ? !Accepts(e.kind, key, 1, {}) : !Accepts(e.kind, key, e.place, e.work)) {
    FieldBeep();
    return;
  }
  bool yesNo = key == 'N' || key == 'Y';
  if ((e.firstKey && ClearOnFirstKey && !yesNo) || e.selected) {
    e.work.clear();
    e.place = 1;
  }
  bool wentIn = false;
  if (!e.insert) {
    e.work.Erase(e.place - 1);
    e.work.Insert(e.place - 1, static_cast<char>(key));
    wentIn = true;
  } else if (e.work.size() < e.field.width) {
    e.work.Insert(e.place - 1, static_cast<char>(key));
    wentIn = true;
  }
  if (wentIn && e.place < e.field.width) ++e.place;
  Redraw(e);
  if (e.kind == FieldYesNo) e.done = true;
}

void TakeKey(Edit& e, std::uint8_t key) {
  if (EndKeys.Has(key)) {
    EndKey(e, key);
  } else if (LastKeyExtended) {
    ExtendedKey(e, key);
  } else if (key == KeyBackspace) {
    Backspace(e);
  } else if (key == KeyEnter) {
    e.done = true;
  } else if (key == KeyEsc) {
    Refuse(e);
  } else if (key >= 32) {
    Character(e, key);
  }
  // Other control characters are ignored without a beep.
}

// The next key, with letters as capitals in the fields that take them so.
std::uint8_t FieldKey(std::uint8_t kind) {
  std::uint8_t key = GetKey();
  if ((kind == FieldUpper || kind == FieldYesNo) && key >= 'a' && key <= 'z') {
    key = static_cast<std::uint8_t>(key - 'a' + 'A');
  }
  return key;
}

// The field as the edit leaves it: a number right-aligned where that is asked for.
void ShowEditedField(const Edit& e, std::string_view text) {
  if (RightAlignNumbers && e.kind > FieldLetters) {
    std::string_view shown = Cut(text, e.field.width);
    Text<80> line;
    while (line.size() + shown.size() < e.field.width)
      line.Append(static_cast<char>(FieldFillChar));
    line.Append(shown);
    WriteText(e.field.column, e.field.row, e.field.foreground, e.field.background, line);
    TellFieldText(shown);
  } else {
    DrawField(e.field, text, e.place);
  }
}

}  // namespace

void EditField(std::uint8_t column, std::uint8_t row, std::uint8_t width, std::uint8_t foreground,
               std::uint8_t background, std::uint8_t kind, Text<80>& text) {
  PlaceField(column, row, width);
  Edit e = StartEdit({column, row, width, foreground, background, kind == FieldMasked}, kind, text);

  FieldLeftEmpty = false;
  std::uint8_t savedColumn, savedRow, savedTop, savedBottom;
  GetCursor(savedColumn, savedRow, savedTop, savedBottom);
  ModeCursor(e.insert);
  DrawField(e.field, e.work, e.place, e.selected);

  std::uint8_t key = 0;
  while (!e.done) {
    key = FieldKey(e.kind);
    TakeKey(e, key);
    if (e.done && e.takeText) text = e.work;
    e.firstKey = false;
    // The selection lasts for one key: whatever that key did, the text is plain again.
    if (e.selected && !e.done) Redraw(e);
  }

  LastFieldKey = key;
  ShowEditedField(e, text);
  MoveCursor(savedColumn, savedRow);
  SetCursorShape(savedTop, savedBottom);
}

void LayoutField(std::uint8_t& column, std::uint8_t& row, std::uint8_t frameStyle,
                 std::string_view prompt, std::uint8_t width) {
  prompt = Cut(prompt);
  bool framed = frameStyle != 0;
  int r = row - (framed ? 1 : 0);
  if (r < 1 || r > ScreenRows) row = 2;
  if (column == 0) column = 2;

  enum { Beside, Above, Below } place = Beside;
  if (framed && prompt.size() >= 2) {
    if (prompt[0] == '^') {
      place = Above;
      prompt.remove_prefix(1);
    } else if (prompt[0] == '_') {
      place = Below;
      prompt.remove_prefix(1);
    }
  }
  int length = static_cast<int>(prompt.size());
  int inner;
  if (place == Beside) {
    inner = width + length + 1;
  } else {
    inner = length > width ? length + 1 : width + 1;
  }

  int x = column;
  if (framed) {
    if (x + inner > 80) x = 80 - inner;
  } else {
    if (x + inner - 1 > 80) x = 81 - inner;
  }
  auto at = [](int v) { return static_cast<std::uint8_t>(v); };
  if (framed) {
    DrawFilledBox(static_cast<std::int16_t>(x), static_cast<std::int16_t>(row - 1),
                  static_cast<std::int16_t>(x + inner), static_cast<std::int16_t>(row + 1), FrameFg,
                  FrameBg, frameStyle);
  }
  if (length > 0) {
    switch (place) {
      case Beside:
        WriteText(at(framed ? x + 1 : x), row, PromptFg, PromptBg, prompt);
        break;
      case Above:
        WriteText(at(x + 1), at(row - 1), PromptFg, PromptBg, prompt);
        break;
      case Below:
        WriteText(at(x + inner - length), at(row + 1), PromptFg, PromptBg, prompt);
        break;
    }
  }
  if (place == Beside) {
    column = at(framed ? x + length + 1 : x + length);
  } else {
    column = at(x + 1);
  }
}

std::uint8_t PopupRowFor(std::uint8_t row) {
  if (PopupRow != 0 && PopupRow <= ScreenRows) return PopupRow;
  if (row < ScreenRows) return static_cast<std::uint8_t>(row + 1);
  return static_cast<std::uint8_t>(row - 1);
}

std::uint8_t InvalidNumberPopup(std::uint8_t row) {
  return ErrorPopup(row, "Invalid number - press any key to resume");
}

std::uint8_t RangeErrorPopup(std::uint8_t row, std::string_view minimum, std::string_view maximum) {
  String message("Error: value must be in the range ");
  message += minimum;
  message += " to ";
  message += maximum;
  message += " - press any key to resume";
  return ErrorPopup(row, message);
}

void EnterNumber(std::uint8_t column, std::uint8_t row, std::uint8_t width, std::string_view prompt,
                 std::uint8_t frameStyle, std::int16_t& value, std::int16_t minimum,
                 std::int16_t maximum) {
  prompt = Cut(prompt);
  if (maximum == 0) maximum = 32767;
  if (minimum >= maximum) minimum = -32768;
  bool outside = value < minimum || value > maximum;
  if (outside && !KeepStartValue) value = minimum;

  Text<80> text;
  if (value != 0 || !BlankZero) text = LongToText(value);
  bool keep = outside && KeepStartValue;
  // A kept value that the field cannot show whole is not shown cut: a cut text, accepted,
  // would be another number.
  if (keep && text.size() > width) text.clear();
  const Text<80> startText = text;
  LayoutField(column, row, frameStyle, prompt, width);
  std::uint8_t popupRow = PopupRowFor(row);

  for (;;) {
    EditField(column, row, width, FieldFg, FieldBg, FieldInteger, text);
    if ((LastFieldKey == KeyEsc && EscEndsField) || (text.empty() && EmptyEndsEntry)) {
      if (text.empty()) FieldLeftEmpty = true;
      return;
    }
    // A kept value left as it came stays: only what the user typed is checked.
    if (keep && text == startText.view()) return;
    std::int32_t number;
    std::uint8_t key;
    if (!ReadNumber(text, number)) {
      key = InvalidNumberPopup(popupRow);
    } else if (number < minimum || number > maximum) {
      key = RangeErrorPopup(popupRow, LongToText(minimum), LongToText(maximum));
    } else {
      value = static_cast<std::int16_t>(number);
      return;
    }
    if (key == KeyEsc) text = LongToText(value);
  }
}
