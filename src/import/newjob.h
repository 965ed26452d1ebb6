// The registry import: replaces the jobs table with one registry file.
#pragma once

namespace plavik {

void NEWJOB();
// At start-up, once the jobs table is open: when the last import did not
// reach its end (a kill or a signal ended the program while it read),
// says so once, with the number of jobs the table holds.
void tell_unfinished_import();

}  // namespace plavik
