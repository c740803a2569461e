// The normal and the hidden cursor of a colour text mode.
#pragma once

void CursorOn();   // scan lines 6 to 7, the underline cursor
void CursorOff();  // start line with bit 5 set: invisible
