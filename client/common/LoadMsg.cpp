/*
 * Keeps one progress window for the whole process together with a stack of message texts.
 * ShowLoadMsg pushes a text and creates the window on first use. CloseLoadMsg pops a text and
 * either shows the previous one or destroys the window and clears the override cursors. The
 * window's parent is whatever main window is visible when it is created. g_window is a QPointer,
 * so it becomes null if the window is destroyed some other way, for instance together with its
 * parent.
 */
#include "LoadMsg.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>

namespace qx {

namespace {

QPointer<TfrmLoadMsg> g_window;
// Its size is the number of ShowLoadMsg calls not yet closed.
QStringList g_texts; // innermost last

QWidget *mainWindow()
{
    // The first visible QMainWindow is chosen. Without one, the active window is used, which may
    // be null, and then the progress window is top-level.
    const auto tops = QApplication::topLevelWidgets();
    for (QWidget *w : tops)
        if (qobject_cast<QMainWindow *>(w) && w->isVisible())
            return w;
    return QApplication::activeWindow();
}

void centre(QWidget *window, QWidget *over)
{
    QRect area;
    // The window is centred on the visible owner's frame, otherwise on the primary screen's free
    // area. If neither gives a valid rectangle, the window keeps its default position.
    if (over && over->isVisible())
        area = over->frameGeometry();
    else if (QScreen *screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isValid())
        window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
}

void paintNow()
{
    // A tool window stays above the main window that owns it; no raise() needed.
    g_window->show();
    // repaint() paints at once, unlike update(), which only queues a paint event.
    g_window->repaint();
    // Paint events only: the user's clicks must not run while the caller is still busy.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void resetCursor()
{
    // Override cursors stack up, so a single restore would only remove the top one.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

} // namespace

TfrmLoadMsg::TfrmLoadMsg(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint), pnlLoadMsg(new QLabel(this)),
      m_busy(new QProgressBar(this))
{
    setObjectName(QStringLiteral("frmLoadMsg"));
    setFixedSize(425, 43);
    // The window is shown without activating it, so keyboard focus stays in the window that is
    // working.
    setAttribute(Qt::WA_ShowWithoutActivating);

    m_busy->setRange(0, 0); // busy, no amount
    m_busy->setTextVisible(false);
    m_busy->setFixedSize(60, 16);

    pnlLoadMsg->setObjectName(QStringLiteral("pnlLoadMsg"));
    pnlLoadMsg->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pnlLoadMsg->setAlignment(Qt::AlignCenter);
    pnlLoadMsg->setAutoFillBackground(true);
    QPalette p = pnlLoadMsg->palette();
    p.setColor(QPalette::Window, Qt::black);
    p.setColor(QPalette::WindowText, Qt::white);
    pnlLoadMsg->setPalette(p);
    pnlLoadMsg->setText(QStringLiteral("Application Loading ..."));

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addWidget(m_busy);
    layout->addWidget(pnlLoadMsg, 1);
}

QString TfrmLoadMsg::text() const
{
    return pnlLoadMsg->text();
}

void TfrmLoadMsg::setText(const QString &text)
{
    pnlLoadMsg->setText(text);
}

void ShowLoadMsg(const QString &text)
{
    // The text is pushed on every call; the window is created only when none exists.
    g_texts.append(text);
    if (!g_window) {
        QWidget *over = mainWindow();
        g_window = new TfrmLoadMsg(over);
        centre(g_window, over);
    }
    g_window->setText(text);
    paintNow();
}

void CloseLoadMsg()
{
    // Even a surplus close with an empty stack falls through to hiding the window and resetting
    // the cursor.
    if (!g_texts.isEmpty())
        g_texts.removeLast();
    // If the window was destroyed elsewhere while texts remain, the whole stack is dropped below.
    if (!g_texts.isEmpty() && g_window) {
        g_window->setText(g_texts.last());
        paintNow();
        return;
    }
    g_texts.clear();
    if (g_window) {
        g_window->hide();
        // Deleted now, not later: the next ShowLoadMsg may come before the event loop runs.
        delete g_window.data();
    }
    resetCursor();
}

TfrmLoadMsg *LoadMsgWindow()
{
    return g_window.data();
}

} // namespace qx
