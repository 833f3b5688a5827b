#pragma once

// The frame of the record forms: a record shown in a panel of boxes, edited there and saved by
// the window's commands (노무 환경설정; 현장추가정보, 식대 기초정보 and 숙소 기초정보 add the list
// whose current row chooses the record, calling readRecord() as it moves). A window states its
// boxes and the fields they show, its reads and its save; the frame gives:
//  - the binding of boxes to fields (FormField): a record's values into the boxes, the boxes'
//    values back as the save's parameters (:field), typed as the field needs (texts, amounts
//    shown "#,##0" and typed without separators, rates and numbers read as ToFloat reads them);
//  - the administrator unlock where the window needs it (edtSID / edtSPW);
//  - the save button: usable only when the window is editable (right, unlock) and a record is
//    loaded, so nothing is ever written over a record that was not read;
//  - the save: the window's checks, the optional question, the window's commands, the window's
//    message; a refusal shows the server's message and the boxes keep what was typed;
//  - "작업종료".
//
// How a window uses it:
//
//     TfrmBaseNmConfig::TfrmBaseNmConfig(WorkContext &context, QWidget *parent)
//         : RecordFormWindow(context, "TfrmBaseNmConfig", parent)
//     {
//         setWindowTitle("노무 환경설정 추가");
//         setAdminUnlock();
//         spnCMon = new QSpinBox; bindNumber(spnCMon, "ncoutmonth");
//         ... the boxes, placed in formLayout() ...
//         setSaveButton("SaveBtn", "저장", "노무 환경설정 저장되었습니다.");
//         start();
//     }
//     void readForm() override { ...read the record; loadForm(record)... }
//     void writeForm() override { ExecRemote(connection(), boundToForm(Sql("update ..."))); }

#include "Sql.h"
#include "WorkWindow.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>

class QAbstractSpinBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QVBoxLayout;

namespace qx::data {
class RecordSet;
}

namespace qx::modules {

class AdminUnlock;

class RecordFormWindow : public WorkWindow
{
    Q_OBJECT

public:
    // How a box shows and gives back its field.
    enum class FieldKind
    {
        Text,    // as typed, trimmed
        Amount,  // "#,##0" right-aligned; typed without separators; empty is 0
        Decimal, // its shortest decimal form; read as ToFloat reads it; empty is 0
        Number   // a spin box
    };

    RecordFormWindow(WorkContext &context, const QString &windowClass, QWidget *parent = nullptr);
    ~RecordFormWindow() override;

    QWidget *pnlTop = nullptr;
    AdminUnlock *adminUnlock = nullptr;
    QWidget *pnlForm = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnClose = nullptr;
    // The auxiliary record set the window's reads and commands go through.
    data::RecordSet *cdstSql = nullptr;

    // Whether a record is in the boxes (read, or made because it was missing).
    bool isLoaded() const { return m_loaded; }

    // ---- the binding
    // ----------------------------------------------------------------------------- The record's
    // fields into their boxes; the form counts as loaded.
    void loadForm(const data::RecordSet &record);
    // A box's value as the save writes it (a text, or an exact number).
    QVariant formValue(const QString &field) const;
    // :mid and every :field of a bound box, bound with the boxes' values.
    data::Sql boundToForm(data::Sql command) const;

    // ---- actions
    // --------------------------------------------------------------------------------- Reads the
    // record (the window's readForm) once the window may: unlocked where it must be.
    void readRecord();
    // The save button. False when nothing was written.
    bool save();

protected:
    // ---- what a window states
    // ----------------------------------------------------------------------
    void setAdminUnlock();
    void bindText(QLineEdit *box, const QString &field);
    void bindAmount(QLineEdit *box, const QString &field);
    void bindDecimal(QLineEdit *box, const QString &field);
    void bindNumber(QSpinBox *box, const QString &field);
    // The grid the boxes are placed in (labels, boxes, units).
    QGridLayout *formLayout() const { return m_form; }
    // A note line under the form.
    QLabel *addNote(const QString &text);
    // The save button (its object name and text), the message after a save, and whether the
    // save asks "저장하시겠습니까?" first.
    void setSaveButton(const QString &objectName, const QString &text, const QString &savedMessage,
                       bool confirm = false);
    // Called once the window has stated everything: a window that needs no unlock reads now.
    void start();

    // ---- what a window answers
    // ------------------------------------------------------------------- Reads the record (and
    // what the form shows beside it) and calls loadForm().
    virtual void readForm() = 0;
    // The window's checks before the save (a failing one tells the user and returns false).
    virtual bool checkForm() { return true; }
    // Writes the boxes (throws the server's error).
    virtual void writeForm() = 0;

private:
    struct Binding
    {
        QPointer<QWidget> box;
        QString field;
        FieldKind kind;
    };
    void bind(QWidget *box, const QString &field, FieldKind kind);
    void setLoaded(bool loaded);
    const Binding *binding(const QString &field) const;

    QVBoxLayout *m_layout = nullptr;
    QGridLayout *m_form = nullptr;
    QVBoxLayout *m_notes = nullptr;
    QList<Binding> m_bindings;
    QString m_savedMessage;
    bool m_confirm = false;
    bool m_loaded = false;
};

} // namespace qx::modules
