// The run time's public face: everything the program's routines may use of
// screen, keys, entry services, tables, expressions, files, printer and clock.
#pragma once
#include "platform/color.h"
#include "platform/date.h"
#include "platform/errors.h"
#include "platform/expr.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "platform/picture.h"
#include "platform/runtime.h"
#include "platform/screen.h"
#include "platform/services.h"
#include "platform/table.h"
#include "platform/value.h"
