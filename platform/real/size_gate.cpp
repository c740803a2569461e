// The too-small gate: the view's size against the program's need, and the notice once a size.
#include "platform/real/size_gate.h"

#include <algorithm>

namespace pc::real {

// Weighs each view size it is given against the size the program declared, and reports only a
// change between too small and fitting. RequireSize sets the need; CheckFit then keeps tooSmall,
// which KeysForProgram reads to drop blind keys. NoticeDue writes the text once for each new size,
// until ForgetNotice makes it due again.
void RequireSize(SizeGate& gate, int columns, int rows, SizeNotice notice) {
  gate.needColumns = columns;
  gate.needRows = rows;
  gate.notice = notice;
}

Fit CheckFit(SizeGate& gate, bool screenShown, int columns, int rows) {
  bool small = LaidOut(gate) && screenShown && (columns < gate.needColumns || rows < gate.needRows);
  if (small == gate.tooSmall) return Fit::Unchanged;
  gate.tooSmall = small;
  if (small) return Fit::TooSmall;
  ForgetNotice(gate);
  return Fit::FitsAgain;
}

void ForgetNotice(SizeGate& gate) { gate.noticeColumns = gate.noticeRows = -1; }

bool KeysForProgram(const SizeGate& gate, KeyQueue& keys) {
  if (gate.tooSmall) keys = KeyQueue{};
  return keys.count > 0;
}

bool NoticeDue(SizeGate& gate, int columns, int rows, char (&text)[kNoticeCapacity],
               std::string_view& notice) {
  if (gate.noticeColumns == columns && gate.noticeRows == rows) return false;
  // Calls the declared notice without a test for null, so RequireSize must have set one; CheckFit
  // answers TooSmall only then.
  std::size_t n = gate.notice(columns, rows, text, sizeof text);
  notice = std::string_view(text, std::min(n, sizeof text));
  gate.noticeColumns = columns;
  gate.noticeRows = rows;
  return true;
}

}  // namespace pc::real
