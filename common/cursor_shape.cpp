// The normal and the hidden cursor, as cursor types of the colour text mode.
#include "common/cursor_shape.h"

#include "platform/pc.h"

void CursorOn() { pc::SetCursorType(0x06, 0x07); }
void CursorOff() { pc::SetCursorType(0x20, 0x00); }
