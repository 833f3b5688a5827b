#pragma once

#include <QDialog>

class QIcon;
class QLabel;
class QPushButton;

namespace qx::app {

// About QORVANEX: the picture, the installed version and the vendor's lines.
class TfrmAbout : public QDialog
{
    Q_OBJECT
public:
    TfrmAbout(const QString &version, const QString &homePage, QWidget *parent = nullptr);

    QLabel *imgProgram;
    QLabel *lblVersion;
    QPushButton *btnOk;
};

// The program's picture, drawn rather than shipped: the banner of the login and the about box.
QPixmap ProgramBanner(const QSize &size);
// The program's own icon, in the same colours, on every window of it.
QIcon ProgramIcon();

} // namespace qx::app
