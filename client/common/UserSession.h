#pragma once

#include <QString>

namespace qx {

// The program's title: the application's name and the caption of its plain messages.
inline const QString kApplicationTitle = QStringLiteral("인터넷통합 ERP(QORVANEX)");

// Who is logged in: filled by the login, read by every work window through its WorkContext. The
// administrator's password is not kept: windows that unlock editing ask the server
// (Connection::checkAdmin).
struct UserSession
{
    QString memberId;         // member.mid: the tenant key of every command (member_mid)
    QString memberName;       // enter.ename, in the caption and the status bar
    QString businessUnitCode; // puser.pcomcode; empty for the administrator
    QString businessUnitName; // company.comname when the member has business units
    bool hasBusinessUnits = false;
    QString adminId;  // member.mmsid
    QString userId;   // puser.puid or the administrator id, trimmed
    QString userName; // puser.puname, or "관리자"
    QString siteCode; // the user's site; empty for head office and the administrator
    QString siteName;
    bool isAdmin = false;
    bool showFullResidentNo = false; // otherwise resident numbers get the mask 999999-9******
    QString today;          // yyyymmdd: the server's date after login, the local one before
    QString tenantHost;     // member.mserver
    QString upgradeProgram; // set by the version check when an upgrade is to start

    bool isLoggedIn() const { return !userId.isEmpty(); }
    // Head-office users and the administrator work on every site.
    bool isSiteBound() const { return !siteCode.trimmed().isEmpty(); }
    // Back to the state before login (today is kept).
    void clear()
    {
        const QString keepToday = today;
        *this = UserSession();
        today = keepToday;
    }
};

} // namespace qx
