// The jobs table, the one way in for every subsystem: the open table, its
// opening (or creation) for the import, the fields of a job read by their
// position (found once per table rather than by name on every read), the
// marked jobs counted, and the criterion's filter put back; and whole
// numbers as text.
#pragma once
#include <array>
#include <cstddef>
#include <string>

#include "platform/table/table.h"

namespace plavik {

// The jobs table in its work area (TableError when it is not open).
rt::Table& jobs_table();
// The jobs work area selected, the table opened there when it is not open
// yet, and created first when PLAVIK.DBF is missing.
rt::Table& open_jobs_table();

// The jobs whose MARKED is true, over the whole table whatever its filter.
long count_marked(rt::Table& jobs);
// M_MARKED counted again; leaves the table unfiltered.
void recount_marked(rt::Table& jobs);
// The criterion's filter put back: none when `filt` (the criterion's
// M_FILT) is empty, otherwise that filter, on its first job.
void restore_filter(rt::Table& jobs, const std::string& filt);

enum class JobField {
    MARKED, TITLE, AREA, MGMT, GRADE1, GRADE2, ANNOUNCENO, NO_JOBS, DATE1, DATE2,
    ADDR1, ADDR2, ADDR3, ADDR4, ADDR5, PHONE, CONTACT, REMARKS, ORDER
};

// The field's value on the current record (a blank value on the phantom one).
rt::Value job_get(rt::Table& jobs, JobField f);
// The field set on the current record.
void job_set(rt::Table& jobs, JobField f, const rt::Value& v);
// The field's position in the table.
int job_index(rt::Table& jobs, JobField f);
// Every field's position at once, by JobField, for a routine that reads many
// fields of each record (valid until the table is opened again).
constexpr size_t JOB_FIELDS = size_t(JobField::ORDER) + 1;
const std::array<int, JOB_FIELDS>& job_indexes(rt::Table& jobs);
// ADDR1..ADDR5 by number.
inline JobField address_field(int n) { return JobField(int(JobField::ADDR1) + n - 1); }

// A whole number in digits, right-aligned in `width` columns (asterisks when
// it does not fit); width 0: the digits alone.
std::string whole_number(double n, int width = 0);

}  // namespace plavik
