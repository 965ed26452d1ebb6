// The old name of app/message_line.h, for the files that still include it.
#pragma once
#include "app/message_line.h"
