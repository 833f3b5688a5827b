/*
 * Builds the record-form frame: a top panel, a grid of bound boxes, a column of notes, and the
 * save and close buttons, and moves one record between a RecordSet and those boxes. Each bind call
 * adds a Binding and ties the box's enabled state to the same rule as the save button, so
 * setLoaded, by applying the right again, updates them all. A window's readForm ends in loadForm,
 * which fills the boxes and marks the form loaded. save runs checkForm, the optional question and
 * writeForm, whose commands take the boxes' values through boundToForm. readRecord clears the
 * loaded state first, so a read that fails before loadForm leaves saving and typing disabled.
 */
#include "RecordFormWindow.h"

#include "AdminUnlock.h"
#include "CommonProcs.h"
#include "DataErrors.h"
#include "RecordSet.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace qx::modules {

namespace {

const QString kSaveQuestion = QStringLiteral("저장하시겠습니까?");
const QString kSaveCaption = QStringLiteral("저장");

// Shows an amount box's value as "#,##0" while it is not being typed in, and the bare number
// while it is.
class AmountBox : public QObject
{
public:
    // Parented to the box, so it is destroyed together with it and bindAmount needs no owner.
    explicit AmountBox(QLineEdit *box) : QObject(box), m_box(box)
    {
        box->setAlignment(Qt::AlignRight);
        box->installEventFilter(this);
    }

    static QString shown(const Decimal &value) { return FormatAmount(value.toPlainString(), 15); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // On focus the separators go and the text is selected, so typing replaces it: "1,234,567"
        // becomes "1234567".
        if (event->type() == QEvent::FocusIn) {
            m_box->setText(StripChar(m_box->text(), u','));
            m_box->selectAll();
        } else if (event->type() == QEvent::FocusOut) {
            // Text that TryToFloat cannot read stays as typed, so the user still sees it; readable
            // text is shown formatted again, e.g. "1234567" as "1,234,567".
            if (const std::optional<Decimal> value = TryToFloat(m_box->text()))
                m_box->setText(shown(*value));
        }
        // Returning the base result lets the focus event still reach the line edit.
        return QObject::eventFilter(watched, event);
    }

private:
    QLineEdit *m_box;
};

} // namespace

RecordFormWindow::RecordFormWindow(WorkContext &context, const QString &windowClass,
                                   QWidget *parent)
    : WorkWindow(context, windowClass, parent)
{
    cdstSql = new data::RecordSet(QStringLiteral("cdstSql"), this);
    cdstSql->setConnection(&connection());

    m_layout = new QVBoxLayout(this);
    pnlTop = new QWidget(this);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    auto *top = new QHBoxLayout(pnlTop);
    top->setContentsMargins(0, 0, 0, 0);
    top->addStretch();
    m_layout->addWidget(pnlTop);

    pnlForm = new QWidget(this);
    pnlForm->setObjectName(QStringLiteral("pnlForm"));
    m_form = new QGridLayout(pnlForm);
    m_layout->addWidget(pnlForm);
    m_notes = new QVBoxLayout;
    m_layout->addLayout(m_notes);
    m_layout->addStretch();

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnSave = new QPushButton(QStringLiteral("저장"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnClose = new QPushButton(QStringLiteral("작업종료"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    buttons->addWidget(btnSave);
    buttons->addWidget(btnClose);
    m_layout->addLayout(buttons);
    connect(btnSave, &QPushButton::clicked, this, [this] { guarded([this] { save(); }); });
    connect(btnClose, &QPushButton::clicked, this, [this] {
        // Inside an MDI area the sub-window is closed so its frame goes too; otherwise the widget
        // closes itself.
        if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
            sub->close();
        else
            close();
    });
    // Saving needs the right, the unlock where the window has one, and a record in the boxes.
    bindEditable([this](bool editable) { btnSave->setEnabled(editable && m_loaded); });
}

RecordFormWindow::~RecordFormWindow() = default;

void RecordFormWindow::setAdminUnlock()
{
    adminUnlock = new AdminUnlock(this, pnlTop);
    adminUnlock->setCloseButton(btnClose);
    // Index 0 puts the unlock before the stretch that the constructor added to pnlTop.
    static_cast<QHBoxLayout *>(pnlTop->layout())->insertWidget(0, adminUnlock);
    // start() skips the read when an unlock exists, so for those windows the first read happens
    // here.
    connect(adminUnlock, &AdminUnlock::unlocked, this,
            [this] { guarded([this] { readRecord(); }); });
}

void RecordFormWindow::bind(QWidget *box, const QString &field, FieldKind kind)
{
    m_bindings.append({box, field, kind});
    // What is not saved is not typed either: the boxes follow the save button.
    bindEditable([this, guard = QPointer<QWidget>(box)](bool editable) {
        if (guard)
            guard->setEnabled(editable && m_loaded);
    });
}

void RecordFormWindow::bindText(QLineEdit *box, const QString &field)
{
    bind(box, field, FieldKind::Text);
}

void RecordFormWindow::bindAmount(QLineEdit *box, const QString &field)
{
    new AmountBox(box);
    bind(box, field, FieldKind::Amount);
}

void RecordFormWindow::bindDecimal(QLineEdit *box, const QString &field)
{
    box->setAlignment(Qt::AlignRight);
    bind(box, field, FieldKind::Decimal);
}

void RecordFormWindow::bindNumber(QSpinBox *box, const QString &field)
{
    bind(box, field, FieldKind::Number);
}

QLabel *RecordFormWindow::addNote(const QString &text)
{
    auto *note = new QLabel(text, this);
    note->setWordWrap(true);
    m_notes->addWidget(note);
    return note;
}

void RecordFormWindow::setSaveButton(const QString &objectName, const QString &text,
                                     const QString &savedMessage, bool confirm)
{
    btnSave->setObjectName(objectName);
    btnSave->setText(text);
    m_savedMessage = savedMessage;
    m_confirm = confirm;
}

void RecordFormWindow::start()
{
    if (!adminUnlock)
        guarded([this] { readRecord(); });
}

void RecordFormWindow::setLoaded(bool loaded)
{
    m_loaded = loaded;
    // The bindings of the save button and the boxes take the new state.
    setRight(right());
}

const RecordFormWindow::Binding *RecordFormWindow::binding(const QString &field) const
{
    // Field names match whatever their case; if one field is bound twice, the first binding wins.
    for (const Binding &b : m_bindings)
        if (b.field.compare(field, Qt::CaseInsensitive) == 0)
            return &b;
    return nullptr;
}

// ---- the binding
// ---------------------------------------------------------------------------------

void RecordFormWindow::loadForm(const data::RecordSet &record)
{
    for (const Binding &b : std::as_const(m_bindings)) {
        // A box that was deleted is skipped, because the QPointer is null.
        if (!b.box)
            continue;
        // A field the record lacks gives an invalid Field: a text box is emptied, an amount shows
        // a default Decimal, a decimal box is emptied and a spin box keeps its value.
        const data::Field f =
            record.fieldIndex(b.field) >= 0 ? record.fieldByName(b.field) : data::Field();
        switch (b.kind) {
        case FieldKind::Text:
            static_cast<QLineEdit *>(b.box.data())->setText(f.isValid() ? f.asString() : QString());
            break;
        case FieldKind::Amount:
            static_cast<QLineEdit *>(b.box.data())
                ->setText(AmountBox::shown(f.isValid() ? f.asDecimal() : Decimal()));
            break;
        case FieldKind::Decimal:
            static_cast<QLineEdit *>(b.box.data())
                ->setText(f.isValid() && !f.isNull() ? f.asDecimal().toPlainString() : QString());
            break;
        case FieldKind::Number: {
            auto *spin = static_cast<QSpinBox *>(b.box.data());
            if (f.isValid() && !f.isNull())
                spin->setValue(int(ToFloat(f.asString()).toDouble()));
            break;
        }
        }
    }
    // Only after every box is filled do the save button and the boxes become usable.
    setLoaded(true);
}

QVariant RecordFormWindow::formValue(const QString &field) const
{
    const Binding *b = binding(field);
    if (!b || !b->box)
        return {};
    switch (b->kind) {
    case FieldKind::Text:
        return static_cast<QLineEdit *>(b->box.data())->text().trimmed();
    case FieldKind::Amount:
    case FieldKind::Decimal:
        // As typed amounts and rates are read everywhere: separators and letters dropped,
        // empty is 0; what is still no number raises.
        return QVariant::fromValue(ToFloat(static_cast<QLineEdit *>(b->box.data())->text()));
    case FieldKind::Number:
        // A spin box gives its displayed text, not an int, so any prefix or suffix it has goes
        // into the parameter.
        return static_cast<QSpinBox *>(b->box.data())->text().trimmed();
    }
    return {};
}

data::Sql RecordFormWindow::boundToForm(data::Sql command) const
{
    const QStringList names = command.placeholderNames();
    // :mid is bound to the session's member only when the command names it.
    if (names.contains(QStringLiteral("mid"), Qt::CaseInsensitive))
        command.bind(QStringLiteral("mid"), session().memberId);
    // Only placeholders the command names are bound; a box whose field it does not name is
    // ignored, and a placeholder with no box is left as it was.
    for (const Binding &b : m_bindings)
        if (names.contains(b.field, Qt::CaseInsensitive))
            command.bind(b.field, formValue(b.field));
    return command;
}

// ---- actions
// -------------------------------------------------------------------------------------

void RecordFormWindow::readRecord()
{
    // Without the unlock nothing happens, and the loaded state stays as it was.
    if (!isUnlocked())
        return;
    // Cleared before the read, so nothing can be saved while the boxes may still hold the previous
    // record.
    setLoaded(false);
    readForm();
}

bool RecordFormWindow::save()
{
    // A form that was never read is not written: its boxes hold nothing of the record.
    if (!m_loaded || !isEditable())
        return false;
    if (!checkForm())
        return false;
    if (m_confirm && MsgBox(kSaveQuestion, kSaveCaption, mbYesNo | mbIconQuestion) != idYes)
        return false;
    try {
        writeForm();
    } catch (const data::RemoteError &e) {
        // The boxes keep what was typed, for another try.
        MsgBox(e.text(), windowTitle(), mbOk | mbIconError);
        return false;
    }
    // The message appears only when setSaveButton gave one, under the application's display name.
    if (!m_savedMessage.isEmpty())
        MsgBox(m_savedMessage, QApplication::applicationDisplayName(), mbOk);
    return true;
}

} // namespace qx::modules
