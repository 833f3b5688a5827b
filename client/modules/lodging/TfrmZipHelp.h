#pragma once

// The postal-code search: the address-search page (its address is a setting of the machine,
// AddressSearchPage) in an embedded browser. When the page closes itself, or the user confirms,
// the dialog reads the page's "zipNo", "roadAddrPart1" and "addrDetail" and hands them to the
// caller. A page that cannot be reached is said in a message and the dialog closes.

#include <QDialog>
#include <QString>

class QWebEngineView;
class QPushButton;

namespace qx::modules {

class TfrmZipHelp : public QDialog
{
    Q_OBJECT

public:
    static inline const QString kTitle = QStringLiteral("우편번호 검색");
    static inline const QString kUnreachable =
        QStringLiteral("주소 검색 페이지에 연결할 수 없습니다. 인터넷 연결과 주소검색 페이지 "
                       "설정을 확인하세요.");
    static inline const QString kNoPage =
        QStringLiteral("주소 검색 페이지가 설정되어 있지 않습니다. 관리자에게 문의하세요.");

    struct Address
    {
        QString zipNo, roadAddrPart1, addrDetail;
    };

    explicit TfrmZipHelp(const QString &pageAddress, QWidget *parent = nullptr);

    // Loads the page (shown or not); exec() calls it itself.
    void start();
    int exec() override;
    Address address() const { return m_address; }
    // Reads the three values from the page and accepts the dialog when a postal code is there.
    void takeAddress();
    bool isLoaded() const { return m_loaded; }

    QWebEngineView *webView;
    QPushButton *btnOk, *btnCancel;

private:
    void onLoadFinished(bool ok);

    QString m_page;
    Address m_address;
    bool m_loaded = false;
    bool m_started = false;
    bool m_reading = false;
};

} // namespace qx::modules
