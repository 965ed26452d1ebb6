// The jobs table for a command-line form: opened in its work area, or the
// reason it cannot be as the command's failure.
#pragma once
#include <string>

namespace plavik::cli {

enum class Access { Read, Write };

// PLAVIK.DBF opened in the jobs work area and selected. CommandFailure when
// it cannot be: exit status 3 when another PLAVIK holds it, else 1.
void open_jobs_in_area(Access access);
// The same for an import: a missing table is made (a PLAVIK.DBT without its
// PLAVIK.DBF kept aside first), a damaged one kept aside, both its files
// under one number, and made anew, as a start at the screen does; what was
// kept is told on standard error.
void open_jobs_for_import();

}  // namespace plavik::cli
