#include "configurator/configurator.h"

void RunConfigurator() {}
