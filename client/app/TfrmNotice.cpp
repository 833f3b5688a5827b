/*
 * Builds the read-only notice window and turns notice rows into its text. The constructor sets up
 * the text view with yellow-on-black colours and a close button, and both the button and Esc close
 * the window. addLine appends text and lines() reads back one string per paragraph of the view.
 * NoticeText formats a list of rows into one string, with each date split into year, month and
 * day.
 */
#include "TfrmNotice.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTextBlock>
#include <QVBoxLayout>

namespace qx::app {

TfrmNotice::TfrmNotice(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmNotice"));
    setWindowTitle(kCaption);
    setAttribute(Qt::WA_DeleteOnClose);
    resize(520, 360);

    memNotice = new QPlainTextEdit(this);
    memNotice->setObjectName(QStringLiteral("memNotice"));
    memNotice->setReadOnly(true);
    // The colours are set through both the palette and a style sheet; where a style sheet applies,
    // it takes precedence over the palette.
    QPalette palette = memNotice->palette();
    palette.setColor(QPalette::Base, Qt::black);
    palette.setColor(QPalette::Text, Qt::yellow);
    memNotice->setPalette(palette);
    memNotice->setStyleSheet(
        QStringLiteral("QPlainTextEdit { background: black; color: yellow; }"));

    btnClose = new QPushButton(QStringLiteral("확인(Esc)"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
    auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // This shortcut context makes Esc work while focus is in the text view as well as on the
    // window itself.
    esc->setContext(Qt::WidgetWithChildrenShortcut);
    connect(esc, &QShortcut::activated, this, &QWidget::close);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(memNotice);
    layout->addLayout(buttons);
}

void TfrmNotice::addLine(const QString &line)
{
    memNotice->appendPlainText(line);
}

QStringList TfrmNotice::lines() const
{
    QStringList out;
    // Each QTextBlock is one paragraph, so text added with an embedded newline comes back as
    // several entries. A fresh document's single empty block yields one empty string.
    for (QTextBlock b = memNotice->document()->begin(); b.isValid(); b = b.next())
        out << b.text();
    return out;
}

QString NoticeText(const QList<NoticeRow> &rows)
{
    QString text;
    for (const NoticeRow &row : rows) {
        // The date "20260105" splits into "2026", "01" and "05". A shorter date yields empty
        // pieces, because mid past the end returns an empty string.
        text += QStringLiteral("▶ ") + row.date.mid(0, 4) + QStringLiteral("년 ") +
                row.date.mid(4, 2) + QStringLiteral("월 ") + row.date.mid(6, 2) +
                QStringLiteral("일 ") + QStringLiteral("\n") + row.text + QStringLiteral("\n\n");
    }
    return text;
}

} // namespace qx::app
