#pragma once

class QCoreApplication;

namespace qx::upgrade {

// Qt's own texts in Korean: the buttons of message boxes ("예", "아니요", "취소"), the file
// dialogs, the print preview. Both programs speak Korean and Qt would otherwise speak English
// in the middle of them. The translations are Qt's (Debian: qt6-translations-l10n), read from
// where Qt keeps them; without them the texts stay English and nothing else changes. Returns
// whether they were found.
bool installQtTranslations(QCoreApplication &application);

} // namespace qx::upgrade
