// QUORLCFG's main program: the colour screen, the edit loop over the nine slots, the save.
#pragma once

void RunConfigurator();
