#pragma once

#include <QWidget>

namespace qx::upgrade {

class UpgradeJob;
class TfrmUpmain;

// The start window. It does the first half of the upgrade while it is created (backup, settings,
// version ini); once shown it hands over to the upgrade window, or closes when the job stopped.
// When the settings are missing it stays until the user closes it.
class TfrmClientMain : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmClientMain(UpgradeJob *job, QWidget *parent = nullptr);

    // The upgrade window it handed over to, while that is open.
    TfrmUpmain *upgradeWindow() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void handOver();

    UpgradeJob *m_job;
    bool m_handedOver = false;
    TfrmUpmain *m_upmain = nullptr;
};

// Centres a top-level window on the screen it is on.
void centreOnScreen(QWidget *window);

} // namespace qx::upgrade
