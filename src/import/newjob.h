// The registry import: replaces the jobs table with one registry file.
#pragma once

namespace plavik {

void NEWJOB();

}  // namespace plavik
