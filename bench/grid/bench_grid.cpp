// A ledger of 100,000 rows x 12 columns (amounts, a count, a date, codes and texts) shown in the
// grid the windows use, from the moment the record set is handed to a new grid to the end of
// the grid's first paint (processor time of the main thread), against the same texts in a minimal QAbstractTableModel under a plain
// QTableView of the same size. Cold: each first paint in a process of its own (fonts, styles and
// caches are made then), alternately; warm: the two alternate in this process, and each figure
// is the min, median and max of the repeats.
//
//     bench_grid [rows] [repetitions]

#include "RecordSet.h"
#include "RecordSetGrid.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QEvent>
#include <QHeaderView>
#include <QProcess>
#include <QStandardItemModel>
#include <QTableView>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using qx::Decimal;
using qx::data::FieldType;
using qx::data::RecordSet;

namespace {

struct Column
{
    const char *name;
    FieldType type;
    const char *title;
    int width;
};

const Column kColumns[] = {
    {"dkdate", FieldType::Date, "일자", 80},       {"dkseq", FieldType::Integer, "순번", 40},
    {"dkiacode", FieldType::Text, "계정", 50},     {"ianame", FieldType::Text, "계정명", 90},
    {"dkjukyo", FieldType::Text, "적요", 200},     {"dkinput", FieldType::Numeric, "입금", 90},
    {"dkoutpt", FieldType::Numeric, "출금", 90},   {"dkinput2", FieldType::Numeric, "카드", 90},
    {"dkbalance", FieldType::Numeric, "잔액", 100}, {"dkuser", FieldType::Text, "지급자", 70},
    {"dksang", FieldType::Text, "상호", 90},       {"dkrem", FieldType::Text, "비고", 120},
};

void fill(RecordSet &set, int rows)
{
    for (const Column &c : kColumns)
        set.addField(QString::fromLatin1(c.name), c.type);
    set.createDataSet();
    const QStringList accounts{QStringLiteral("식대"), QStringLiteral("소모품비"),
                               QStringLiteral("차량유지비"), QStringLiteral("통신비")};
    qint64 balance = 0;
    for (int i = 0; i < rows; ++i) {
        const bool receipt = i % 25 == 0;
        const qint64 in = receipt ? 3000000 : 0;
        const qint64 out = receipt ? 0 : 1000 * (i % 97 + 1) + 500;
        balance += in - out;
        set.append();
        set.field(0).setAsDate(QDate(2024, 1, 1).addDays(i / 40));
        set.field(1).setAsInteger(i % 40 + 1);
        set.field(2).setAsString(QStringLiteral("%1").arg(100 + i % 9));
        set.field(3).setAsString(accounts.at(i % accounts.size()));
        set.field(4).setAsString(QStringLiteral("현장 경비 지출 %1 (영수증 첨부)").arg(i));
        set.field(5).setAsDecimal(Decimal(in));
        set.field(6).setAsDecimal(Decimal(out));
        set.field(7).setAsDecimal(Decimal(i % 6 == 0 ? out : 0));
        set.field(8).setAsDecimal(Decimal(balance));
        set.field(9).setAsString(QStringLiteral("김하늘"));
        set.field(10).setAsString(QStringLiteral("세종식당"));
        if (i % 7 == 0)
            set.field(11).setAsString(QStringLiteral("비고 %1").arg(i));
        set.post();
    }
    for (int c = 5; c <= 8; ++c)
        set.field(c).setDisplayFormat(QStringLiteral("###,###,###,##0"));
}

// The peer: the display texts made beforehand, one model call per cell and role.
class PlainModel : public QAbstractTableModel
{
public:
    explicit PlainModel(const std::vector<std::vector<QString>> &texts) : m_texts(texts) {}
    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_texts.size());
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(std::size(kColumns));
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::DisplayRole)
            return m_texts[size_t(index.row())][size_t(index.column())];
        if (role == Qt::TextAlignmentRole) {
            const FieldType type = kColumns[index.column()].type;
            const bool number = type == FieldType::Numeric || type == FieldType::Integer;
            return QVariant::fromValue(Qt::Alignment(
                (number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
        }
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        // Rows are not numbered (the grid's row marker column shows only the current row).
        return orientation == Qt::Horizontal ? QString::fromUtf8(kColumns[section].title)
                                             : QString();
    }

private:
    const std::vector<std::vector<QString>> &m_texts;
};

// Ends the wait once the view's viewport has been painted.
class PaintSeen : public QObject
{
public:
    bool painted = false;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

// The main thread's processor time: the grid is made and painted there (offscreen, no other
// thread takes part), and unlike the wall clock it does not count the time other programs on a
// loaded machine take from it.
double threadSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// From creating the view to the end of its first paint, in processor time of the main thread.
template <typename Make>
double firstPaint(Make make)
{
    const double start = threadSeconds();
    QTableView *view = make();
    PaintSeen seen;
    view->viewport()->installEventFilter(&seen);
    view->resize(1100, 700);
    view->show();
    while (!seen.painted)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    // The paint event runs inside the flush that delivered it; a last pass finishes it.
    QCoreApplication::processEvents();
    const double seconds = threadSeconds() - start;
    delete view;
    QCoreApplication::processEvents();
    return seconds;
}

struct Spread
{
    double min, median, max;
};

Spread spread(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
}

double loadAverage()
{
    std::ifstream in("/proc/loadavg");
    double one = 0;
    in >> one;
    return one;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // bench_grid [rows] [repeats], or (as its own child) bench_grid --cold grid|plain rows
    const bool cold = argc > 3 && std::string(argv[1]) == "--cold";
    const std::string coldSide = cold ? argv[2] : "";
    const int rows = cold ? std::atoi(argv[3]) : argc > 1 ? std::atoi(argv[1]) : 100000;
    const int repeats = cold ? 0 : argc > 2 ? std::atoi(argv[2]) : 15;

    RecordSet set;
    fill(set, rows);
    std::vector<std::vector<QString>> texts(size_t(set.recordCount()));
    for (int r = 0; r < set.recordCount(); ++r) {
        const auto record = set.record(r);
        for (int c = 0; c < int(std::size(kColumns)); ++c)
            texts[size_t(r)].push_back(record.field(c).displayText());
    }
    QList<qx::GridColumn> columns;
    for (const Column &c : kColumns)
        columns << qx::GridColumn::of(QString::fromLatin1(c.name), QString::fromUtf8(c.title),
                                      c.width);

    const auto ours = [&] {
        auto *grid = new qx::RecordSetGrid;
        grid->setColumns(columns);
        grid->setRecordSet(&set);
        return static_cast<QTableView *>(grid);
    };
    const auto peer = [&] {
        auto *view = new QTableView;
        // The same rows on screen as the grid shows (its row height and marker column), set
        // before the model as the grid sets them, so that both paint as many cells.
        view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 4);
        view->verticalHeader()->setFixedWidth(
            view->fontMetrics().horizontalAdvance(QStringLiteral("\u25B6")) + 8);
        auto *model = new PlainModel(texts);
        model->setParent(view);
        view->setModel(model);
        for (int c = 0; c < int(std::size(kColumns)); ++c)
            view->horizontalHeader()->resizeSection(c, kColumns[c].width);
        return view;
    };

    // The platform's own first-time costs (fonts, style) paid by neither side.
    {
        std::vector<std::vector<QString>> one{{QStringLiteral("0")}};
        firstPaint([&] {
            auto *view = new QTableView;
            auto *model = new QStandardItemModel(1, 1, view);
            model->setData(model->index(0, 0), QStringLiteral("가 1,000"));
            view->setModel(model);
            return view;
        });
    }
    const double loadBefore = loadAverage();
    if (cold) {
        // One first paint in a fresh process: what a user waits for when the first window opens.
        std::printf("%.6f\n", firstPaint(coldSide == "grid" ? std::function<QTableView *()>(ours)
                                                              : std::function<QTableView *()>(peer)));
        return 0;
    }
    // Cold: each side first in a process of its own, alternately.
    std::vector<double> cOurs, cPeer;
    for (int i = 0; i < 5; ++i) {
        for (const char *side : {"grid", "plain"}) {
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--cold"), QString::fromLatin1(side),
                         QString::number(rows)});
            child.waitForFinished(-1);
            const double seconds = child.readAllStandardOutput().trimmed().toDouble();
            (std::string(side) == "grid" ? cOurs : cPeer).push_back(seconds);
        }
    }
    const double coldOurs = spread(cOurs).median, coldPeer = spread(cPeer).median;
    std::vector<double> tOurs, tPeer;
    for (int i = 0; i < repeats; ++i) {
        // Alternate which goes first so that neither always follows the other's freeing.
        if (i % 2 == 0) {
            tOurs.push_back(firstPaint(ours));
            tPeer.push_back(firstPaint(peer));
        } else {
            tPeer.push_back(firstPaint(peer));
            tOurs.push_back(firstPaint(ours));
        }
    }
    const Spread o = spread(tOurs), p = spread(tPeer);
    std::printf("%d rows x %zu columns to the first paint, %d repeats (load average %.2f before, "
                "%.2f after)\n",
                rows, std::size(kColumns), repeats, loadBefore, loadAverage());
    std::printf("    cold (first paint of a new process, median of 5): grid %.1f ms, plain model %.1f "
                "ms, ratio %.2fx\n",
                coldOurs * 1e3,
                coldPeer * 1e3, coldOurs / coldPeer);
    std::printf("    grid          min %.1f  median %.1f  max %.1f ms   ratio %.2fx (goal <= 1.1x)\n",
                o.min * 1e3, o.median * 1e3, o.max * 1e3, o.median / p.median);
    std::printf("    plain model   min %.1f  median %.1f  max %.1f ms\n", p.min * 1e3,
                p.median * 1e3, p.max * 1e3);
    return 0;
}
