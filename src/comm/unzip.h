// "Unzip the downloaded file": the unzip command of the settings and the
// last downloaded archive, offered for editing and run.
#pragma once

namespace plavik {

void UNZIP();

}  // namespace plavik
