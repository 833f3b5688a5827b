/*
 * Gives every work window its menu right, its editability and the controls that follow it,
 * Enter-as-Tab navigation and veto-able closing. Editability is recomputed from the right, the
 * closed month, the unlock and the open panel whenever one of them is set, then pushed to every
 * binding; editableChanged fires only when the result differs from the last one, which starts as
 * true. The constructor names the window, installs the one application-wide Enter filter, hands
 * lookups the session's connection if none was set, and reads the right, so a window without full
 * access emits editableChanged before it can connect to it. Closing runs the registered close
 * steps in order through guarded, and the first failure keeps the window open.
 */
#include "WorkWindow.h"

#include "CommonProcs.h"
#include "FindCode.h"
#include "RecordSetGrid.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

#include <stdexcept>

namespace qx::modules {

namespace {

// Dynamic property set by keepEnter; keepsTab looks for it on the control and on each ancestor up
// to the work window.
const char *const kKeepsEnter = "qxKeepsEnter";

// Enter as Tab for the controls of work windows. One filter on the application sees the key
// before the control does, so every control of every work window behaves alike without each
// window wiring its own.
class EnterAsTab final : public QObject
{
public:
    static void install()
    {
        // Static, so the filter is installed once per process; without an application object
        // nothing is installed and a later call tries again.
        static EnterAsTab *filter = nullptr;
        if (filter || !qApp)
            return;
        filter = new EnterAsTab(qApp);
        qApp->installEventFilter(filter);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return false;
        // A modified Enter, such as Ctrl+Enter, passes through unchanged.
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier))
            return false;
        auto *widget = qobject_cast<QWidget *>(watched);
        // An application filter sees events bound for many objects, including ones passed on to
        // parents; only the focused widget's own event is turned into Tab, so one Enter moves
        // focus once.
        if (!widget || widget != QApplication::focusWidget())
            return false;
        if (!keepsTab(widget))
            return false;
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        // The Tab is delivered at once to the same widget, which moves focus as a real Tab would;
        // returning true then drops the Enter.
        QApplication::sendEvent(widget, &tab);
        return true;
    }

private:
    using QObject::QObject;

    // True when Enter in this control is to move on: it belongs to a work window and is
    // neither a grid (nor a cell editor in one), a multi-line box, nor marked to keep Enter.
    static bool keepsTab(QWidget *widget)
    {
        bool inWorkWindow = false;
        // A line edit opened inside a table view meets the QAbstractItemView on its way up and
        // keeps Enter.
        for (QWidget *w = widget; w; w = w->parentWidget()) {
            if (w->property(kKeepsEnter).toBool())
                return false;
            if (qobject_cast<QAbstractItemView *>(w) || qobject_cast<QTextEdit *>(w) ||
                qobject_cast<QPlainTextEdit *>(w))
                return false;
            if (qobject_cast<WorkWindow *>(w)) {
                inWorkWindow = true;
                break;
            }
            // A dialog is its own window, so the walk stops there and its controls keep Enter even
            // when a work window opened it.
            if (w->isWindow())
                break;
        }
        return inWorkWindow;
    }
};

} // namespace

WorkWindow *WorkWindowOf(QObject *object)
{
    // The object itself is tested first, then each QObject parent.
    for (QObject *o = object; o; o = o->parent()) {
        if (auto *window = qobject_cast<WorkWindow *>(o))
            return window;
    }
    return nullptr;
}

WorkWindow::WorkWindow(WorkContext &context, const QString &windowClass, QWidget *parent)
    : QWidget(parent), m_context(&context), m_windowClass(windowClass),
      m_rightMenuItem(context.menuItemOf(windowClass))
{
    setObjectName(componentName());
    EnterAsTab::install();
    // Lookups read through the member's server; give them the session's connection when the
    // shell has not done so yet.
    if (!CurrentLookupEnvironment().connection)
        SetLookupEnvironment({&context.connection(), session().showFullResidentNo});
    refreshRight();
}

WorkWindow::~WorkWindow() = default;

QString WorkWindow::componentName() const
{
    // "TfrmGmJunInOut" gives "frmGmJunInOut"; a name without the leading T is kept whole.
    return m_windowClass.startsWith(u'T') ? m_windowClass.mid(1) : m_windowClass;
}

// ---- menu right --------------------------------------------------------------------------

void WorkWindow::setRightMenuItem(const QString &menuItemName)
{
    m_rightMenuItem = menuItemName;
    refreshRight();
}

void WorkWindow::refreshRight()
{
    setRight(m_context->rightOf(m_rightMenuItem));
}

void WorkWindow::setRight(int right)
{
    m_right = right;
    updateEditable();
}

// ---- editability ---------------------------------------------------------------------------

bool WorkWindow::computeEditable(int right, bool monthClosed, bool unlocked, bool panelOpen)
{
    // Only FullAccess counts: right 0 with the month open, unlocked and no panel gives true; right
    // 1, or any other value, gives false.
    return right == FullAccess && !monthClosed && unlocked && !panelOpen;
}

bool WorkWindow::isEditable() const
{
    return computeEditable(m_right, m_monthClosed, isUnlocked(), m_panelOpen);
}

void WorkWindow::setMonthClosed(bool closed)
{
    m_monthClosed = closed;
    updateEditable();
}

void WorkWindow::setNeedsUnlock(bool needs)
{
    m_needsUnlock = needs;
    updateEditable();
}

void WorkWindow::setUnlocked(bool unlocked)
{
    m_unlocked = unlocked;
    updateEditable();
}

void WorkWindow::setPanelOpen(bool open)
{
    m_panelOpen = open;
    updateEditable();
}

void WorkWindow::bindEditable(RecordSetGrid *grid)
{
    // The binding lives as long as the window, so a grid destroyed earlier is skipped instead of
    // touched.
    QPointer<RecordSetGrid> guard(grid);
    bindEditable([guard](bool editable) {
        if (guard)
            guard->setReadOnly(!editable);
    });
}

void WorkWindow::bindEditable(QWidget *control)
{
    QPointer<QWidget> guard(control);
    bindEditable([guard](bool editable) {
        if (guard)
            guard->setEnabled(editable);
    });
}

void WorkWindow::bindEditable(QAction *action)
{
    QPointer<QAction> guard(action);
    bindEditable([guard](bool editable) {
        if (guard)
            guard->setEnabled(editable);
    });
}

void WorkWindow::bindEditable(std::function<void(bool)> apply)
{
    // Applied once at once, so a control bound late already matches the current state.
    apply(isEditable());
    m_editableBindings.append(std::move(apply));
}

void WorkWindow::updateEditable()
{
    const bool editable = isEditable();
    for (const auto &apply : std::as_const(m_editableBindings))
        apply(editable);
    // The signal tells changes only; pushing to the bindings above happens on every update.
    if (editable != m_lastEditable) {
        m_lastEditable = editable;
        emit editableChanged(editable);
    }
}

// ---- keyboard and input method -----------------------------------------------------------

void WorkWindow::setCodeInput(QWidget *control)
{
    SetHangulInput(0, control);
}

void WorkWindow::setTextInput(QWidget *control)
{
    SetHangulInput(1, control);
}

void WorkWindow::keepEnter(QWidget *control)
{
    if (control)
        control->setProperty(kKeepsEnter, true);
}

// ---- closing ---------------------------------------------------------------------------------

void WorkWindow::addCloseStep(std::function<bool()> step)
{
    m_closeSteps.append(std::move(step));
}

bool WorkWindow::runCloseSteps()
{
    for (const auto &step : std::as_const(m_closeSteps)) {
        // ok starts false, so a step that throws counts as a failure as well as one that returns
        // false; later steps do not run.
        bool ok = false;
        if (!guarded([&] { ok = step(); }) || !ok)
            return false;
    }
    return true;
}

bool WorkWindow::guarded(const std::function<void()> &action) const
{
    return m_context->guarded(action);
}

void WorkWindow::closeEvent(QCloseEvent *event)
{
    if (!runCloseSteps()) {
        // Ignoring the event keeps the window open with its pending data.
        event->ignore();
        return;
    }
    event->accept();
}

} // namespace qx::modules
