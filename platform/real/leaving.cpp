// The end's way out and the prompt's place.
#include "platform/real/leaving.h"

namespace pc::real {

Leaving HowToLeave(bool screenShown, bool tooSmall) {
  if (!screenShown) return Leaving::EndingTheLog;
  return tooSmall ? Leaving::BelowTheNotice : Leaving::BelowTheScreen;
}

PromptPlace PlaceBelow(int row, int viewRows) {
  if (row < viewRows) return {row, false};
  return {viewRows - 1, true};
}

PromptPlace PromptPlaceFor(const ScreenView& view, int top) {
  return PlaceBelow(PromptRow(view) - top, view.viewRows);
}

}  // namespace pc::real
