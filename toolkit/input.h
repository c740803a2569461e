// The input unit: a one-line field editor and number entry with range checks and pop-ups.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/text.h"

// A set of key codes: bit k of byte k div 8 stands for code k.
struct KeySet {
  std::uint8_t bits[32];
  constexpr bool Has(std::uint8_t code) const { return (bits[code >> 3] >> (code & 7)) & 1; }
  constexpr void Add(std::uint8_t code) {
    bits[code >> 3] = static_cast<std::uint8_t>(bits[code >> 3] | (1u << (code & 7)));
  }
};

enum FieldKind : std::uint8_t {
  FieldText = 1,
  FieldUpper = 2,
  FieldYesNo = 3,
  FieldLetters = 4,
  FieldInteger = 5,
  FieldSigned = 6,
  FieldDecimal = 7,
  FieldDigits = 8,
  FieldMasked = 11,
};

extern std::uint8_t FieldFillChar;
extern bool EscEndsField;
extern bool BeepOnError;
extern bool StartInInsert;
extern bool CursorAtFieldStart;
extern bool EmptyEndsEntry;
extern bool RightAlignNumbers;
extern bool ClearOnFirstKey;
extern bool BlankZero;
extern std::uint8_t FieldFg, FieldBg;
extern std::uint8_t PromptFg, PromptBg;
extern std::uint8_t FrameFg, FrameBg;
extern std::uint8_t ErrorFg, ErrorBg;
extern std::uint8_t PopupRow;
extern KeySet EndKeys;

// Beyond the classic settings, all off by default; a program that edits values it has read
// switches them on.
// Every edit starts with its whole text selected, shown in the field's colours swapped: a
// character typed as the first key replaces the text (as ClearOnFirstKey); any other first key
// only ends the selection and acts as always (Home, End and the arrows just move).
extern bool SelectOnEntry;
// EnterNumber keeps a start value outside its range, instead of taking the minimum: the field
// shows it (empty when its text is wider than the field), a field left with that text unchanged
// keeps it, and the value changes only when a number in the range is accepted.
extern bool KeepStartValue;
// Called with the text a field shows each time the editor draws it: when an edit starts, after
// every change of the text, and when the edit ends. None by default.
using FieldTextProc = void (*)(std::string_view text);
extern FieldTextProc FieldTextHook;

extern std::uint8_t LastFieldKey;
extern bool FieldLeftEmpty;

void ResetInputDefaults();
void EnterNumber(std::uint8_t column, std::uint8_t row, std::uint8_t width, std::string_view prompt,
                 std::uint8_t frameStyle, std::int16_t& value, std::int16_t minimum,
                 std::int16_t maximum);

// Inside the unit; declared here so that the tests can reach them.
void EditField(std::uint8_t column, std::uint8_t row, std::uint8_t width, std::uint8_t foreground,
               std::uint8_t background, std::uint8_t kind, Text<80>& text);
void LayoutField(std::uint8_t& column, std::uint8_t& row, std::uint8_t frameStyle,
                 std::string_view prompt, std::uint8_t width);
std::uint8_t PopupRowFor(std::uint8_t row);
std::uint8_t InvalidNumberPopup(std::uint8_t row);
std::uint8_t RangeErrorPopup(std::uint8_t row, std::string_view minimum, std::string_view maximum);
void FieldBeep();
