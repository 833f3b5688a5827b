#pragma once

#include <QString>

namespace qx {

// The work root of both programs, the client and its upgrade program: QORVANEX_HOME when set,
// else C:\QORVANEX on Windows and ~/QORVANEX elsewhere; '/' separators, no trailing one. The
// one definition of it: the report folder, the temp folder and the upgrade's download folder
// all hang below this.
QString WorkRootPath();

} // namespace qx
