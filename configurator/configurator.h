// QUORLCFG's main program: the colour screen, the edit loop over the nine slots, the save.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/report_colours.h"
#include "toolkit/input.h"

constexpr std::string_view kConfiguratorVersion = "1.0";
static_assert(kConfiguratorVersion.size() <= 5, "the version text holds at most 5 characters");

// The keys that end a field here: Enter, F10, Up and Down.
extern const KeySet ConfiguratorEndKeys;

// Slot 1..9 whose field is being edited.
extern std::uint8_t CurrentSlot;
// The nine values being chosen, in slot order; saved as they stand when F10 is pressed.
extern ReportColours SlotColours;

// Clears the screen, draws it, runs the edit loop until F10, saves the file ColourFile names
// (colour_file.h) and shows the end message. A save that fails shows why and goes back to the
// field, all values kept. Returns with the cursor shown at the top-left corner; the caller ends
// the program.
void RunConfigurator();
