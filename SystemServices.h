#pragma once

#include "card_table/CardFormServices.h"

// The real services of a running program: the current directory, the
// splash, a loader sized for the primary screen, the beep, the clock-seeded
// random source, the exit and the Open-file dialog.
CardFormServices systemServices();
