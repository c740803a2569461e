// The toolkit's start-up, run by both programs before their own code.
#pragma once

// Switches a graphics mode to the 80x25 colour text mode, then runs the units' start-up steps
// in their order: video, keyboard and mouse, windows, input settings.
void StartToolkit();
