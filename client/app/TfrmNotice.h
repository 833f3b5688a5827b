#pragma once

#include <QStringList>
#include <QWidget>

class QPlainTextEdit;
class QPushButton;

namespace qx::app {

// The service's notices, shown to the administrator after login: yellow text on black, closed
// with its button or Esc and freed when closed.
class TfrmNotice : public QWidget
{
    Q_OBJECT
public:
    static inline const QString kCaption = QStringLiteral("공지사항");

    explicit TfrmNotice(QWidget *parent = nullptr);

    void addLine(const QString &line);
    QStringList lines() const;

    QPlainTextEdit *memNotice;
    QPushButton *btnClose;
};

struct NoticeRow
{
    QString date; // ntdate, yyyymmdd
    QString text; // ntdesc
};

// "▶ 2026년 01월 05일 \n" + text + "\n\n" per notice.
QString NoticeText(const QList<NoticeRow> &rows);

} // namespace qx::app
