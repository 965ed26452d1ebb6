// The jobs table for a command-line form: opened in its work area, or the
// reason it cannot be as the command's failure.
#pragma once
#include <memory>
#include <string>

#include "platform/table/table.h"

namespace plavik::cli {

// PLAVIK.DBF opened for reading only, beside any other reader.
// CommandFailure when it cannot be: exit status 3 when another PLAVIK holds
// it for writing, else 1.
std::unique_ptr<rt::Table> open_jobs_for_reading();
// PLAVIK.DBF opened for writing in the jobs work area and selected; the
// same failures.
void open_jobs_in_area();
// The same for an import: a missing table is made (a PLAVIK.DBT without its
// PLAVIK.DBF kept aside first), a damaged one kept aside, both its files
// under one number, and made anew, as a start at the screen does; what was
// kept is told on standard error.
void open_jobs_for_import();

}  // namespace plavik::cli
