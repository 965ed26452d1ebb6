// The fields of a job read by their position in the jobs table, found once
// per table rather than by name on every read; and whole numbers as text.
#pragma once
#include <string>

#include "platform/platform.h"

namespace plavik {

enum class JobField {
    MARKED, TITLE, AREA, MGMT, GRADE1, GRADE2, ANNOUNCENO, NO_JOBS, DATE1, DATE2,
    ADDR1, ADDR2, ADDR3, ADDR4, ADDR5, PHONE, CONTACT, REMARKS, ORDER
};

// The field's value on the current record (a blank value on the phantom one).
rt::Value job_get(rt::Table& jobs, JobField f);
// ADDR1..ADDR5 by number.
inline JobField address_field(int n) { return JobField(int(JobField::ADDR1) + n - 1); }

// A whole number in digits, right-aligned in `width` columns (asterisks when
// it does not fit); width 0: the digits alone.
std::string whole_number(double n, int width = 0);

}  // namespace plavik
