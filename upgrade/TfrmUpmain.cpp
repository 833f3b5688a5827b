/*
 * Builds the fixed-size progress dialog of the upgrade and hands its one action to the job it is
 * given. The labels and the button are placed by hand. The job's stateChanged, packageNameChanged
 * and countChanged signals feed the three labels, which are repainted at once. start() queues a
 * click on a button placed beyond the dialog's width. That click disables the button, runs the
 * job's runAction() to its end and closes the dialog, whatever the outcome.
 */
#include "TfrmUpmain.h"

#include "TfrmClientMain.h"
#include "UpgradeJob.h"
#include "UpgradeTexts.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace qx::upgrade {

TfrmUpmain::TfrmUpmain(UpgradeJob *job, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_job(job)
{
    setObjectName(QStringLiteral("frmUpmain"));
    setWindowTitle(texts::upmainCaption);
    setFixedSize(342, 72);

    lblState = new QLabel(texts::preparing, this);
    lblState->setObjectName(QStringLiteral("lblState"));
    lblState->setAlignment(Qt::AlignCenter);
    lblState->setGeometry(4, 6, 334, 18);

    lblName = new QLabel(this);
    lblName->setObjectName(QStringLiteral("lblName"));
    lblName->setGeometry(8, 27, 250, 16);

    lblCnt = new QLabel(this);
    lblCnt->setObjectName(QStringLiteral("lblCnt"));
    lblCnt->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblCnt->setGeometry(262, 27, 72, 16);

    progressBar = new QProgressBar(this);
    progressBar->setObjectName(QStringLiteral("ProgressBar1"));
    progressBar->setGeometry(8, 47, 326, 16);
    progressBar->setRange(0, 100);
    progressBar->setValue(0);
    progressBar->setTextVisible(false);

    btnUp = new QPushButton(QStringLiteral("btnUp"), this);
    btnUp->setObjectName(QStringLiteral("btnUp"));
    // x 400 lies beyond the fixed width of 342 set above, so the button is never seen although it
    // still takes clicks.
    btnUp->setGeometry(400, 40, 75, 25);
    btnUp->setAutoDefault(false);
    connect(btnUp, &QPushButton::clicked, this, &TfrmUpmain::btnUpClick);

    connect(m_job, &UpgradeJob::stateChanged, this,
            [this](const QString &text) { showNow(lblState, text); });
    connect(m_job, &UpgradeJob::packageNameChanged, this,
            [this](const QString &text) { showNow(lblName, text); });
    connect(m_job, &UpgradeJob::countChanged, this,
            [this](const QString &text) { showNow(lblCnt, text); });

    centreOnScreen(this);
}

void TfrmUpmain::start()
{
    // Queued rather than called, so the caller's own steps, such as showing the dialog, happen
    // before runAction() blocks.
    QTimer::singleShot(0, btnUp, &QPushButton::click);
}

void TfrmUpmain::showNow(QLabel *label, const QString &text)
{
    label->setText(text);
    // repaint() paints now instead of waiting for a later paint event, so the text shows while
    // runAction() keeps this thread busy.
    label->repaint();
}

void TfrmUpmain::btnUpClick()
{
    // Disabled first so a second click cannot start the action again while it runs.
    btnUp->setEnabled(false);
    m_job->runAction();
    // Closes on every outcome; the job reports failures through its prompt before returning.
    close();
}

} // namespace qx::upgrade
