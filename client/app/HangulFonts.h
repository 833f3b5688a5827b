#pragma once

#include <QStringList>

namespace qx::app {

// Loads the Nanum fonts into the application and maps the font names the windows ask for
// ("굴림체", "굴림") to them, so that Hangul renders the same on every machine, offscreen too.
// Returns the families that were loaded; missing font files are skipped.
QStringList LoadHangulFonts();

} // namespace qx::app
