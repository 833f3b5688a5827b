/*
 * Draws the program's pictures in code and builds the about dialog. ProgramBanner paints a
 * diagonal blue gradient, a row of translucent white bars and two lines of text. ProgramIcon
 * paints the same gradient as a rounded square at seven sizes, with three white bars, so the
 * window system can pick a size. The dialog stacks the banner, the version line, the vendor lines
 * and an OK button, then fixes its size to that content.
 */
#include "TfrmAbout.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace qx::app {

QPixmap ProgramBanner(const QSize &size)
{
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    QLinearGradient sky(0, 0, size.width(), size.height());
    sky.setColorAt(0, QColor(0x0b, 0x3d, 0x91));
    sky.setColorAt(1, QColor(0x2f, 0x80, 0xc8));
    // The gradient covers every pixel, so the pixmap's uninitialised contents never show.
    p.fillRect(pixmap.rect(), sky);
    // A skyline of buildings along the bottom edge.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 60));
    const int w = size.width(), h = size.height();
    const int heights[] = {35, 55, 42, 70, 48, 60, 38, 52};
    const int n = int(std::size(heights));
    for (int i = 0; i < n; ++i) {
        // Each bar is w/16 wide with a 4-pixel gap and starts from the middle. For the 320×90
        // banner, bw is 20 and the bars start at x = 160, 184 and so on. Heights are percentages
        // of h, so 70 gives 63 pixels.
        const int bw = w / (n * 2);
        const int x = w / 2 + i * (bw + 4);
        const int bh = h * heights[i] / 100;
        p.drawRect(x, h - bh, bw, bh);
    }
    p.setPen(Qt::white);
    QFont title(QStringLiteral("굴림"));
    // A third of the height but never below 12 pixels; at h = 90 that is 30. The subtitle below
    // uses a sixth, at least 10.
    title.setPixelSize(qMax(12, h / 3));
    title.setBold(true);
    p.setFont(title);
    p.drawText(QRect(12, 4, w - 24, h / 2 + 4), Qt::AlignLeft | Qt::AlignBottom,
               QStringLiteral("QORVANEX"));
    QFont subtitle(QStringLiteral("굴림"));
    subtitle.setPixelSize(qMax(10, h / 6));
    p.setFont(subtitle);
    p.drawText(QRect(12, h / 2 + 8, w - 24, h / 2 - 8), Qt::AlignLeft | Qt::AlignTop,
               QStringLiteral("건설 통합 ERP"));
    return pixmap;
}

QIcon ProgramIcon()
{
    QIcon icon;
    for (const int side : {16, 24, 32, 48, 64, 128, 256}) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient sky(0, 0, side, side);
        sky.setColorAt(0, QColor(0x0b, 0x3d, 0x91));
        sky.setColorAt(1, QColor(0x2f, 0x80, 0xc8));
        p.setPen(Qt::NoPen);
        p.setBrush(sky);
        // Corners are rounded to a sixth of the side.
        p.drawRoundedRect(QRectF(0, 0, side, side), side / 6.0, side / 6.0);
        // Three buildings of the banner's skyline, in white.
        p.setBrush(Qt::white);
        // Shapes are laid out on an 8×8 grid scaled to the side, so every size has the same
        // picture; at 16 pixels a unit is 2.
        const qreal unit = side / 8.0;
        p.drawRect(QRectF(1.2 * unit, 4.0 * unit, 1.6 * unit, 3.0 * unit));
        p.drawRect(QRectF(3.2 * unit, 1.5 * unit, 1.6 * unit, 5.5 * unit));
        p.drawRect(QRectF(5.2 * unit, 3.0 * unit, 1.6 * unit, 4.0 * unit));
        // The painter is ended before the pixmap is handed to the icon, so the drawing on it is
        // complete.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

TfrmAbout::TfrmAbout(const QString &version, const QString &homePage, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About QORVANEX"));
    // Not deleted on close: About1Click makes it on the stack and runs it modally.
    setAttribute(Qt::WA_DeleteOnClose, false);

    imgProgram = new QLabel(this);
    imgProgram->setObjectName(QStringLiteral("imgProgram"));
    imgProgram->setPixmap(ProgramBanner(QSize(320, 90)));

    lblVersion = new QLabel(QStringLiteral("Version ") + version, this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));

    auto *vendor = new QLabel(this);
    vendor->setText(QStringLiteral("건설 통합 ERP 프로그램(QORVANEX)\n") +
                    QStringLiteral("홈페이지 : ") + homePage + QStringLiteral("\n") +
                    QStringLiteral("Copyright (C) QORVANEX. All rights reserved."));

    btnOk = new QPushButton(QStringLiteral("확인"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(imgProgram);
    layout->addWidget(lblVersion);
    layout->addWidget(vendor);
    layout->addLayout(buttons);
    // Fixed to its laid-out size, so the dialog cannot be resized.
    setFixedSize(sizeHint());
}

} // namespace qx::app
