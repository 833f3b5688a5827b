#pragma once

#include "UserSession.h"

#include <QString>

namespace qx::app {

using qx::kApplicationTitle;

// How the program shows a date everywhere.
inline const QString kShortDateFormat = QStringLiteral("yyyy.MM.dd");
inline constexpr QChar kDateSeparator = u'.';

// The shell's Session of the run: the login fills it, the main window hands it to the work
// windows in their WorkContext. Work windows never reach for current() themselves.
struct Session : UserSession
{
    static Session &current();
};

} // namespace qx::app
