/*
 * Shows the configured address-search page in an embedded browser and reads the chosen address
 * back from it. start() loads the page only once, and exec() calls it first. The address is read
 * when the page asks to close or the user presses OK. m_loaded marks a page that has finished
 * loading, so a later failed navigation is not reported. m_reading blocks a second read while the
 * script's asynchronous result is still pending.
 */
#include "TfrmZipHelp.h"

#include "CommonProcs.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QVariantList>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace qx::modules {

namespace {

// The page's values by name or id; the page's own script may have put them in either.
const char *const kReadScript =
    "(function() {"
    "  function v(n) {"
    "    var e = document.getElementsByName(n)[0] || document.getElementById(n);"
    "    return e ? String(e.value !== undefined ? e.value : e.textContent) : '';"
    "  }"
    "  return [v('zipNo'), v('roadAddrPart1'), v('addrDetail')];"
    "})()";

} // namespace

TfrmZipHelp::TfrmZipHelp(const QString &pageAddress, QWidget *parent)
    : QDialog(parent), m_page(pageAddress.trimmed())
{
    setObjectName(QStringLiteral("frmZipHelp"));
    setWindowTitle(kTitle);
    webView = new QWebEngineView(this);
    webView->setObjectName(QStringLiteral("webView"));
    btnOk = new QPushButton(QStringLiteral("확인"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(QStringLiteral("취소"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto *l = new QVBoxLayout(this);
    l->addWidget(webView, 1);
    l->addLayout(buttons);
    resize(600, 560);
    connect(webView, &QWebEngineView::loadFinished, this, &TfrmZipHelp::onLoadFinished);
    // The page closes itself once the user picked an address.
    connect(webView->page(), &QWebEnginePage::windowCloseRequested, this, &TfrmZipHelp::takeAddress);
    connect(btnOk, &QPushButton::clicked, this, &TfrmZipHelp::takeAddress);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmZipHelp::start()
{
    if (m_started)
        return;
    m_started = true;
    // fromUserInput also accepts an address without a scheme, so the setting may be given as a
    // bare host name.
    const QUrl url = QUrl::fromUserInput(m_page);
    if (m_page.isEmpty() || !url.isValid()) {
        // The message and reject() are deferred to the event loop, because a reject() made before
        // exec() would be undone when exec() shows the dialog.
        QTimer::singleShot(0, this, [this] {
            MsgBox(kNoPage, kTitle, mbOk);
            reject();
        });
        return;
    }
    webView->load(url);
}

int TfrmZipHelp::exec()
{
    start();
    return QDialog::exec();
}

void TfrmZipHelp::onLoadFinished(bool ok)
{
    if (ok) {
        m_loaded = true;
        return;
    }
    if (m_loaded || m_reading)
        return; // a later navigation of a page that was there
    MsgBox(kUnreachable, kTitle, mbOk);
    reject();
}

void TfrmZipHelp::takeAddress()
{
    // Before the page has loaded there is nothing to read, and a second click while the script
    // runs is ignored.
    if (!m_loaded || m_reading)
        return;
    m_reading = true;
    // The script's result comes back later in this callback; if it is not a list, value() yields
    // empty entries, which lead to rejecting the dialog.
    webView->page()->runJavaScript(QString::fromLatin1(kReadScript), [this](const QVariant &v) {
        m_reading = false;
        const QVariantList values = v.toList();
        m_address.zipNo = values.value(0).toString().trimmed();
        m_address.roadAddrPart1 = values.value(1).toString().trimmed();
        m_address.addrDetail = values.value(2).toString().trimmed();
        if (m_address.zipNo.isEmpty())
            reject();
        else
            accept();
    });
}

} // namespace qx::modules
