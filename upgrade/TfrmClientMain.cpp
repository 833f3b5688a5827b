#include "TfrmClientMain.h"

#include "TfrmUpmain.h"
#include "UpgradeJob.h"
#include "UpgradeTexts.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>

namespace qx::upgrade {

void centreOnScreen(QWidget *window)
{
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

TfrmClientMain::TfrmClientMain(UpgradeJob *job, QWidget *parent) : QWidget(parent), m_job(job)
{
    setObjectName(QStringLiteral("frmClientMain"));
    setWindowTitle(texts::startCaption);
    resize(342, 75);
    centreOnScreen(this);
    m_job->prepare();
}

TfrmUpmain *TfrmClientMain::upgradeWindow() const
{
    return m_upmain;
}

void TfrmClientMain::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_handedOver)
        return;
    m_handedOver = true;
    // After the show has finished: closing a window from inside its own show is not reliable.
    QTimer::singleShot(0, this, &TfrmClientMain::handOver);
}

void TfrmClientMain::handOver()
{
    switch (m_job->stage()) {
    case UpgradeJob::Stage::Ready: {
        auto *upmain = new TfrmUpmain(m_job);
        upmain->setAttribute(Qt::WA_DeleteOnClose);
        m_upmain = upmain;
        connect(upmain, &QObject::destroyed, this, [this] { m_upmain = nullptr; });
        // Shown before this one closes, so that the program does not end in between.
        upmain->show();
        close();
        upmain->start();
        break;
    }
    case UpgradeJob::Stage::NoSettings:
        break; // the user reads the message and closes the window
    default:
        close();
        break;
    }
}

} // namespace qx::upgrade
