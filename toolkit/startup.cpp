// The toolkit's start-up steps in their fixed order: text mode, video, mouse and key hooks,
// window slots, input settings.
#include "toolkit/startup.h"

#include "platform/pc.h"
#include "toolkit/cursor.h"
#include "toolkit/input.h"
#include "toolkit/keyboard.h"
#include "toolkit/video.h"

void StartToolkit() {
  std::uint8_t mode = pc::GetVideoMode();
  if (mode > 3 && mode != 7) pc::SetVideoMode(3);
  DetectVideo();
  StartKeyboard();
  StartWindows();
  ResetInputDefaults();
}
