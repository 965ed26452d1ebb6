// The full format: the detail screen on paper, under a dashed separator.
#include "data/jobs_table.h"
#include "print/detail_layout.h"
#include "print/report_formats.h"
#include "platform/io/printer.h"
#include "platform/overlay/held_region.h"
#include "platform/ui/memo.h"

namespace plavik {

void print_full(rt::Table& jobs, int top) {
    // Every job but the first on a fresh page starts under a dashed line.
    static const std::string dashes(rt::COLS, '-');
    if (top > 2) rt::print_at(top - 1, 0, dashes);
    each_detail_piece(jobs, DetailUse::Paper,
                      [top](const DetailPiece& p) { rt::print_at(top + p.row, p.col, p.text); });
    int row = top + REMARKS_ROW + 1;
    rt::wrap_each(job_get(jobs, JobField::REMARKS).text(), REMARKS_WIDTH,
                  [&row](std::string_view line) { rt::print_at(row++, REMARKS_COL, line); });
}

}  // namespace plavik
