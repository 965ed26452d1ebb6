// The two printed layouts of a job, from printer row `top`.
#pragma once
#include "platform/table/table.h"

namespace plavik {

void print_full(rt::Table& jobs, int top);
void print_call_sheet(rt::Table& jobs, int top);

}  // namespace plavik
