/*
 * Holds every text the upgrade program shows as shared constants, so the windows, the messages and
 * tests compare against the same strings.
 */
#pragma once

#include <QString>

// What the upgrade program says, in one place: the windows, the messages and the tests use the
// same texts.
namespace qx::upgrade::texts {

inline const QString programTitle = QStringLiteral("업그레이드");
inline const QString startCaption = QStringLiteral("자동 업그레이드");
inline const QString upmainCaption = QStringLiteral(" 자동업그레이드");

inline const QString preparing = QStringLiteral("업그레이드 준비중 입니다.");
inline const QString downloading = QStringLiteral("업그레이드화일 다운로드중...");
inline const QString downloaded =
    QStringLiteral("다운로드가 완료 되었습니다. 잠시만 기다려 주세요...");

inline const QString backupImpossible = QStringLiteral("백업화일을 만들 수 없습니다.");
// The "\r\r" becomes a blank line only because MessageBoxPrompt turns carriage returns into line
// feeds.
inline const QString noSettings =
    QStringLiteral("프로그램의 정보가 없습니다.\r\r업체에 문의 하여 주십시요");

// UpgradeJob puts this first in every signature failure, followed by the missing key, the failed
// URL or the digest mismatch.
inline const QString signatureInvalid =
    QStringLiteral("업그레이드 파일의 서명을 확인할 수 없습니다.");
inline const QString notThisRelease =
    QStringLiteral("업그레이드화일이 업그레이드 정보의 버전과 맞지 않습니다.");
inline const QString noPublicKey =
    QStringLiteral("서명을 확인할 공개키(UpdatePublicKey)가 설정되어 있지 않습니다.");
inline const QString versionInfoUnavailable =
    QStringLiteral("업그레이드 정보를 받을 수 없습니다.");
inline const QString packageUnavailable = QStringLiteral("업그레이드화일을 받을 수 없습니다.");
inline const QString packageNotNamed =
    QStringLiteral("업그레이드 정보에 업그레이드화일이 지정되어 있지 않습니다.");
inline const QString packageNotOpened = QStringLiteral("업그레이드화일을 실행할 수 없습니다.");
inline const QString workFolderImpossible = QStringLiteral("작업 폴더를 만들 수 없습니다.");
inline const QString alreadyCurrent =
    QStringLiteral("이미 최신 버전이 설치되어 있습니다.\r\r업그레이드하지 않습니다.");
// Appended after an empty line to another message whenever renaming the backup back to the program
// fails.
inline const QString backupNotRestored =
    QStringLiteral("백업화일을 되돌릴 수 없습니다. 업체에 문의 하여 주십시요.");

} // namespace qx::upgrade::texts
