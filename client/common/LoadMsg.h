#pragma once

// The progress window shown while a window opens or a long task runs. Every server request
// blocks the user-interface thread, so the window is painted at once when it is shown; it never
// waits for the event loop.

#include <QString>
#include <QWidget>

class QLabel;
class QProgressBar;

namespace qx {

// Borderless, 425 x 43, centred on the main window: a busy indicator on the left and the
// message on a black lowered panel on the right. Modeless.
class TfrmLoadMsg : public QWidget
{
    Q_OBJECT

public:
    explicit TfrmLoadMsg(QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);

    QLabel *pnlLoadMsg;

private:
    QProgressBar *m_busy;
};

// Shows the progress window with `text`, painted before this returns. Calls nest: while one
// message is up, another replaces its text, and the matching CloseLoadMsg brings the outer
// text back.
void ShowLoadMsg(const QString &text);
// Closes the innermost message; the window goes when the outermost one closes. Then (and
// whenever no message is up) the mouse cursor goes back to the default.
void CloseLoadMsg();
// The open progress window, or nullptr.
TfrmLoadMsg *LoadMsgWindow();

// ShowLoadMsg for the lifetime of the object, closed however the scope is left.
class LoadMsgScope
{
public:
    explicit LoadMsgScope(const QString &text) { ShowLoadMsg(text); }
    ~LoadMsgScope() { CloseLoadMsg(); }
    LoadMsgScope(const LoadMsgScope &) = delete;
    LoadMsgScope &operator=(const LoadMsgScope &) = delete;
};

} // namespace qx
