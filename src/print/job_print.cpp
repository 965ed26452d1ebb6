// One job printed in the layout asked for.
#include "data/jobs_table.h"
#include "print/detail_layout.h"
#include "print/print.h"
#include "print/report_formats.h"

namespace plavik {

void PRINT_ONE(int top, char format) {
    rt::Table& jobs = jobs_table();
    if (format == 'C') print_call_sheet(jobs, top);
    else print_full(jobs, top);
}

}  // namespace plavik
