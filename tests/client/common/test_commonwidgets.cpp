// Window-side common operations: input-method switching, the progress window, cell text drawing.
#include "CommonProcs.h"
#include "GridHelpers.h"
#include "LoadMsg.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

using namespace qx;

// QTest data columns and QFETCH need these flag types registered as metatypes.
Q_DECLARE_METATYPE(Qt::InputMethodHints)
Q_DECLARE_METATYPE(Qt::Alignment)

class TestCommonWidgets : public QObject
{
    Q_OBJECT

private slots:
    void hangulInput_data();
    void hangulInput();
    void clearImeNames();
    void loadMsg_data();
    void loadMsg();
    void loadMsgWindow();
    void closeLoadMsgResetsTheCursor();
    void cellTextX_data();
    void cellTextX();
    void drawCellText_data();
    void drawCellText();
};

// Mode 0 adds ImhPreferLatin. Mode 1 removes both ImhPreferLatin and ImhLatinOnly. Every other
// hint survives either change, and any other mode, including a negative one, leaves the hints as
// they were.
void TestCommonWidgets::hangulInput_data()
{
    QTest::addColumn<Qt::InputMethodHints>("before");
    QTest::addColumn<int>("mode");
    QTest::addColumn<Qt::InputMethodHints>("after");

    QTest::addRow("code field") << Qt::InputMethodHints(Qt::ImhNone) << 0
                                << Qt::InputMethodHints(Qt::ImhPreferLatin);
    QTest::addRow("name field after a code field")
        << Qt::InputMethodHints(Qt::ImhPreferLatin) << 1 << Qt::InputMethodHints(Qt::ImhNone);
    QTest::addRow("Latin-only lifted for Hangul")
        << Qt::InputMethodHints(Qt::ImhLatinOnly) << 1 << Qt::InputMethodHints(Qt::ImhNone);
    QTest::addRow("other hints kept")
        << Qt::InputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhPreferLatin) << 1
        << Qt::InputMethodHints(Qt::ImhNoPredictiveText);
    QTest::addRow("digits kept in alphanumeric mode")
        << Qt::InputMethodHints(Qt::ImhDigitsOnly) << 0
        << Qt::InputMethodHints(Qt::ImhDigitsOnly | Qt::ImhPreferLatin);
    QTest::addRow("other mode changes nothing")
        << Qt::InputMethodHints(Qt::ImhPreferLatin) << 2
        << Qt::InputMethodHints(Qt::ImhPreferLatin);
    QTest::addRow("negative mode changes nothing")
        << Qt::InputMethodHints(Qt::ImhNone) << -1 << Qt::InputMethodHints(Qt::ImhNone);
}

void TestCommonWidgets::hangulInput()
{
    QFETCH(Qt::InputMethodHints, before);
    QFETCH(int, mode);
    QFETCH(Qt::InputMethodHints, after);

    QLineEdit edit;
    edit.setInputMethodHints(before);
    SetHangulInput(mode, &edit);
    QCOMPARE(edit.inputMethodHints(), after);
    SetHangulInput(mode, nullptr); // ignored
}

// ClearImeNames walks the window's children and removes the Latin hints from line edits, plain
// text edits, spin boxes, editable combos together with their inner line edit, and table views. It
// keeps other hints such as ImhNoPredictiveText. A null window is accepted.
void TestCommonWidgets::clearImeNames()
{
    QWidget window;
    auto *line = new QLineEdit(&window);
    auto *memo = new QPlainTextEdit(&window);
    auto *spin = new QSpinBox(&window);
    auto *combo = new QComboBox(&window);
    combo->setEditable(true);
    auto *grid = new QTableView(&window);
    auto *button = new QPushButton(&window);
    for (QWidget *w : std::initializer_list<QWidget *>{line, memo, spin, combo, grid, button})
        w->setInputMethodHints(Qt::ImhPreferLatin | Qt::ImhNoPredictiveText);
    combo->lineEdit()->setInputMethodHints(Qt::ImhLatinOnly);

    ClearImeNames(&window);
    for (QWidget *w : std::initializer_list<QWidget *>{line, memo, spin, combo, grid})
        QCOMPARE(w->inputMethodHints(), Qt::InputMethodHints(Qt::ImhNoPredictiveText));
    QVERIFY(!(combo->lineEdit()->inputMethodHints() & (Qt::ImhLatinOnly | Qt::ImhPreferLatin)));
    // Not an input control: left alone.
    QCOMPARE(button->inputMethodHints(), Qt::ImhPreferLatin | Qt::ImhNoPredictiveText);
    ClearImeNames(nullptr);
}

void TestCommonWidgets::loadMsg_data()
{
    // A script of calls: "+text" shows a message, "-" closes one. Then what is on screen.
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("text");

    QTest::addRow("shown") << QStringList{u"+현장 실행중..."_qs} << true << u"현장 실행중..."_qs;
    QTest::addRow("closed") << QStringList{u"+a"_qs, u"-"_qs} << false << QString();
    QTest::addRow("nested: inner text") << QStringList{u"+outer"_qs, u"+inner"_qs} << true
                                        << u"inner"_qs;
    QTest::addRow("nested: outer text back")
        << QStringList{u"+outer"_qs, u"+inner"_qs, u"-"_qs} << true << u"outer"_qs;
    QTest::addRow("nested: all closed")
        << QStringList{u"+outer"_qs, u"+inner"_qs, u"-"_qs, u"-"_qs} << false << QString();
    QTest::addRow("close without a window") << QStringList{u"-"_qs, u"-"_qs} << false << QString();
    QTest::addRow("extra close then show")
        << QStringList{u"-"_qs, u"+again"_qs} << true << u"again"_qs;
    QTest::addRow("shown again after closing")
        << QStringList{u"+a"_qs, u"-"_qs, u"+b"_qs} << true << u"b"_qs;
}

// Showing stacks messages: the innermost text is displayed, and each close pops back to the one
// before. Closes with nothing open are harmless and do not block a later show. At most one visible
// top-level window named frmLoadMsg exists.
void TestCommonWidgets::loadMsg()
{
    QFETCH(QStringList, calls);
    QFETCH(bool, open);
    QFETCH(QString, text);

    for (const QString &call : calls) {
        if (call.startsWith(u'+'))
            ShowLoadMsg(call.mid(1));
        else
            CloseLoadMsg();
    }
    TfrmLoadMsg *window = LoadMsgWindow();
    QCOMPARE(window != nullptr, open);
    int named = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == u"frmLoadMsg"_qs && w->isVisible())
            ++named;
    QCOMPARE(named, open ? 1 : 0);
    if (open) {
        QCOMPARE(window->text(), text);
        QCOMPARE(window->pnlLoadMsg->text(), text);
    }
    // The message window is process-wide, so it is drained here to let the next data row start
    // with nothing open.
    while (LoadMsgWindow())
        CloseLoadMsg();
}

// The window must not be modal, must be frameless and 425×43, and must be parented to the shown
// main window and centred on it. No modal widget may become active.
void TestCommonWidgets::loadMsgWindow()
{
    QMainWindow main;
    main.setGeometry(100, 100, 800, 600);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));

    ShowLoadMsg(u"자료를 읽고 있습니다"_qs);
    TfrmLoadMsg *window = LoadMsgWindow();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QVERIFY(!window->isModal());
    QCOMPARE(window->objectName(), u"frmLoadMsg"_qs);
    QCOMPARE(window->size(), QSize(425, 43));
    QVERIFY(window->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(window->parentWidget(), &main);
    QCOMPARE(window->frameGeometry().center(), main.frameGeometry().center());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);

    // A QPointer turns null when its object is deleted. That proves CloseLoadMsg deletes the
    // window at once instead of scheduling the deletion.
    QPointer<TfrmLoadMsg> guard(window);
    CloseLoadMsg();
    QVERIFY(guard.isNull()); // freed at once, not left for a later event loop
    {
        // The scope shows the message on construction and closes it when it leaves the block.
        LoadMsgScope scope(u"scoped"_qs);
        QVERIFY(LoadMsgWindow());
    }
    QVERIFY(!LoadMsgWindow());
}

// With no window open, CloseLoadMsg pops every stacked override cursor: both pushes are undone.
// With nested windows only the outermost close clears the cursor.
void TestCommonWidgets::closeLoadMsgResetsTheCursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    CloseLoadMsg();
    QCOMPARE(QApplication::overrideCursor(), nullptr);

    // A nested close leaves the outer task's cursor alone.
    ShowLoadMsg(u"outer"_qs);
    ShowLoadMsg(u"inner"_qs);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    CloseLoadMsg();
    QVERIFY(QApplication::overrideCursor());
    CloseLoadMsg();
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

// Left alignment gives left + offset: 10 + 2 = 12. Right alignment gives right() − offset − width:
// 109 − 2 − 30 = 77. Centring gives left + (cell width − text width) / 2 and ignores the offset:
// 10 + 70/2 = 45, and 10 + 70/2 = 45 again for widths 101 and 31. A text wider than the cell goes
// negative, 109 − 2 − 120 = −13, and the vertical flag has no effect.
void TestCommonWidgets::cellTextX_data()
{
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<int>("xOffset");
    QTest::addColumn<Qt::Alignment>("alignment");
    QTest::addColumn<int>("textWidth");
    QTest::addColumn<int>("x");

    const QRect cell(10, 0, 100, 20); // pixels 10..109
    QTest::addRow("left") << cell << 2 << Qt::Alignment(Qt::AlignLeft) << 30 << 12;
    QTest::addRow("left, no offset") << cell << 0 << Qt::Alignment(Qt::AlignLeft) << 30 << 10;
    QTest::addRow("right") << cell << 2 << Qt::Alignment(Qt::AlignRight) << 30 << 77;
    QTest::addRow("centre") << cell << 2 << Qt::Alignment(Qt::AlignHCenter) << 30 << 45;
    QTest::addRow("centre, odd widths")
        << QRect(10, 0, 101, 20) << 2 << Qt::Alignment(Qt::AlignHCenter) << 31 << 45;
    QTest::addRow("right, wider than the cell")
        << cell << 2 << Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter) << 120 << -13;
}

void TestCommonWidgets::cellTextX()
{
    QFETCH(QRect, rect);
    QFETCH(int, xOffset);
    QFETCH(Qt::Alignment, alignment);
    QFETCH(int, textWidth);
    QFETCH(int, x);
    QCOMPARE(CellTextX(rect, xOffset, alignment, textWidth), x);
}

void TestCommonWidgets::drawCellText_data()
{
    QTest::addColumn<Qt::Alignment>("alignment");
    QTest::addColumn<bool>("solidBrush");

    QTest::addRow("left, opaque") << Qt::Alignment(Qt::AlignLeft) << true;
    QTest::addRow("right, opaque") << Qt::Alignment(Qt::AlignRight) << true;
    QTest::addRow("centre, opaque") << Qt::Alignment(Qt::AlignHCenter) << true;
    QTest::addRow("left, no brush") << Qt::Alignment(Qt::AlignLeft) << false;
}

// Paints into an image and then checks that every dark pixel in the cell's rows falls between the
// computed x and x + textWidth. The painter's brush, when it is solid, fills the whole cell. With
// no brush the cell stays white. The narrow second cell shows that the text is clipped to the
// cell.
void TestCommonWidgets::drawCellText()
{
    QFETCH(Qt::Alignment, alignment);
    QFETCH(bool, solidBrush);

    QImage image(200, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    const QRect cell(20, 5, 100, 20);
    const QString text = u"1,234,567"_qs;
    QFont font(u"NanumGothic"_qs);
    font.setPixelSize(12);
    int textWidth = 0;
    {
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.setBrush(solidBrush ? QBrush(Qt::yellow) : QBrush());
        // The width is measured with the same painter and font that DrawCellText uses, so the
        // expected x matches what is drawn.
        textWidth = painter.fontMetrics().horizontalAdvance(text);
        DrawCellText(&painter, cell, 2, alignment, text, 2);
        // Drawing a text wider than the cell stays inside it.
        DrawCellText(&painter, QRect(20, 28, 20, 10), 2, Qt::AlignLeft,
                     u"a very long text"_qs, 0);
    }
    const int x = CellTextX(cell, 2, alignment, textWidth);
    // A grey level below 128 counts as ink, so faint antialiased edges do not trip the bounds
    // check.
    auto dark = [&](int px, int py) { return qGray(image.pixel(px, py)) < 128; };
    // Ink only between the text's start and end, inside the cell.
    bool inkInside = false;
    for (int px = 0; px < image.width(); ++px) {
        for (int py = cell.top(); py <= cell.bottom(); ++py) {
            if (!dark(px, py))
                continue;
            QVERIFY2(px >= x && px <= x + textWidth, qPrintable(QString::number(px)));
            inkInside = true;
        }
    }
    QVERIFY(inkInside);
    const QColor background = solidBrush ? QColor(Qt::yellow) : QColor(Qt::white);
    // Opposite corners are checked so that the fill is known to cover the cell's bottom and right
    // edges, and nothing beyond its left edge.
    QCOMPARE(QColor(image.pixel(cell.left(), cell.bottom())), background);
    QCOMPARE(QColor(image.pixel(cell.right(), cell.top())), background);
    QCOMPARE(QColor(image.pixel(cell.left() - 1, cell.top())), QColor(Qt::white));
    // Clipped: nothing right of the narrow cell.
    for (int px = 40; px < image.width(); ++px)
        for (int py = 28; py < 38; ++py)
            QVERIFY(!dark(px, py));
}

// QTEST_MAIN creates the QApplication that the widgets and top-level window checks need.
QTEST_MAIN(TestCommonWidgets)
#include "test_commonwidgets.moc"
