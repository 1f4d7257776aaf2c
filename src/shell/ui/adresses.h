// Moved to the Qt layer, where every window can reach it.
#pragma once
#include "platform/adresses.h"
