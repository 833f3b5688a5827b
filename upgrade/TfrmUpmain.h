#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace qx::upgrade {

class UpgradeJob;

// The upgrade window: shows what is being done while the package is downloaded, verified and
// opened, then closes.
class TfrmUpmain : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmUpmain(UpgradeJob *job, QWidget *parent = nullptr);

    // Runs the action once the event loop is free again.
    void start();

    QLabel *lblState;
    QLabel *lblName;
    QLabel *lblCnt;
    QProgressBar *progressBar;
    // Lies outside the visible area: the program presses it itself.
    QPushButton *btnUp;

private:
    void btnUpClick();
    static void showNow(QLabel *label, const QString &text);

    UpgradeJob *m_job;
};

} // namespace qx::upgrade
