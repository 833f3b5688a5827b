/*
 * A site's equipment and outsourcing contracts (gmjangagr), listed per site and edited in a grid.
 * New lines get the member, the searched site and kind "0". Before each post, the kind is taken
 * from the typed kind text, and the supplier is picked from the customer list. The site's totals
 * per kind and the workbook come from their own reads, with the workbook adding three total rows
 * after the lines. The order box sets the list's index and how the nearest-match box compares its
 * text.
 */
#include "TfrmGMJangAgr.h"

#include "ChangeSetWriter.h"
#include "CommonProcs.h"
#include "DataErrors.h"
#include "Equipment.h"
#include "FindCode.h"
#include "GridEditors.h"
#include "GridKeys.h"
#include "RecordSet.h"
#include "RecordSetGrid.h"
#include "Remote.h"
#include "SiteSelector.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace qx::modules {

using data::RecordSet;
using data::Sql;
using namespace equipment;

namespace {

const QString kProvider = QStringLiteral("dstpGmjangagr");

// The site's contracts with the supplier's and the site's names; the kind's text is read with
// them (it is what the user picks, and the kind code follows it when the line is posted).
const char *const kList =
    " select g.jamid, g.jascode, g.jaccode, g.jagubn, g.jagong, g.jakumk, g.jakumk1, g.jabigo, "
    "        c.cname, s.sname, "
    "        (case g.jagubn when '0' then '외주공사비' when '1' then '장비비' else '' end)"
    "::varchar(10) calcname "
    "   from gmjangagr g "
    "   left outer join site s on s.member_mid = g.jamid and s.scode = g.jascode "
    "   left outer join customer c on c.member_mid = g.jamid and c.ccode = g.jaccode "
    "  where g.jamid = :mid and g.jascode = :site ";

// Each order is a semicolon list of index fields, and its position matches both the order box
// items and kSearchFields.
const QStringList kOrders = {QStringLiteral("jagubn;jaccode;cname"),
                             QStringLiteral("jaccode;cname"), QStringLiteral("cname;jaccode")};
// What the nearest-match box compares in each order.
const QStringList kSearchFields = {QStringLiteral("calcname"), QStringLiteral("jaccode"),
                                   QStringLiteral("cname")};

} // namespace

TfrmGMJangAgr::TfrmGMJangAgr(WorkContext &context, QWidget *parent)
    : LedgerWindow(context, QStringLiteral("TfrmGMJangAgr"), Scope::Site, parent)
{
    setWindowTitle(kCaption);
    site->setLookup(siteLookup());

    addFilterLabel(QStringLiteral("순서"));
    cbOrder = new QComboBox;
    cbOrder->setObjectName(QStringLiteral("cbOrder"));
    cbOrder->addItems({QStringLiteral("업체구분순"), QStringLiteral("코드순"),
                       QStringLiteral("명칭순")});
    addFilter(cbOrder);
    edtSearch = new QLineEdit;
    edtSearch->setObjectName(QStringLiteral("edtSearch"));
    addFilter(edtSearch);
    btnExe = setSearchButton(QStringLiteral("btnExe"), QStringLiteral("조회"));

    LedgerList lines;
    lines.recordSet = QStringLiteral("cdstGmjangagr");
    lines.provider = kProvider;
    lines.grid = QStringLiteral("dgrdGmjangagr");
    lines.table = QStringLiteral("gmjangagr");
    lines.keys = {QStringLiteral("jamid"), QStringLiteral("jascode"), QStringLiteral("jagubn"),
                  QStringLiteral("jaccode"), QStringLiteral("jagong")};
    lines.columns = {LedgerColumn("calcname", "업체구분", 90),
                     LedgerColumn("jaccode", "코드", 50, true),
                     LedgerColumn("cname", "업체명", 150, true),
                     LedgerColumn("jagong", "공종명", 220),
                     LedgerColumn("jakumk", "계약금액", 130),
                     LedgerColumn("jabigo", "비고", 200)};
    lines.formats = {{QStringLiteral("jakumk"), kContractAmount}};
    lines.editFormats = {{QStringLiteral("jakumk"), kAmountEdit}};
    // These three fields come from joins or the case expression and are not columns of gmjangagr,
    // so they are kept out of writes.
    lines.notWritten = {QStringLiteral("cname"), QStringLiteral("sname"),
                        QStringLiteral("calcname")};
    lines.command = [this] { return listCommand(); };
    dgrdGmjangagr = setList(lines);
    cdstGmjangagr = list;
    // A new line starts with the member, the site that was searched and kind "0". The kind can
    // then be changed through its text column, which checkLine turns back into the code.
    setUserLines(
        [this](RecordSet &rs) {
            rs.fieldByName(QStringLiteral("jamid")).setAsString(session().memberId);
            rs.fieldByName(QStringLiteral("jascode")).setAsString(searchedSite());
            rs.fieldByName(QStringLiteral("jagubn")).setAsString(QStringLiteral("0"));
        },
        kDeleteQuestion, kDeleteCaption);
    // checkLine runs before every post, so a line cannot be stored without a valid kind.
    list->setBeforePost([this](RecordSet &rs) { checkLine(rs); });

    auto *editors = new GridEditors(grid);
    editors->setColumn({QStringLiteral("calcname"), 10, false, {kOutsourced, kEquipment}});
    editors->setColumn({QStringLiteral("jagong"), 100, false});
    editors->setColumn({QStringLiteral("jabigo"), 255, false});
    // The work name is part of the contract's key: typed while the line is new only.
    grid->setRowPainter([](const data::Record &row, const GridColumn &column,
                           GridCellStyle &style) {
        // Only new rows are Inserted, so the work name of a stored contract cannot be edited,
        // because changing it would change the line's key.
        if (column.fieldName == u"jagong" && row.status() != data::RowStatus::Inserted)
            style.readOnly = true;
    });
    // The supplier: from the code column, or from any column while the line has none.
    keys->setCellAction(QStringLiteral("jaccode"), [this] { chooseSupplier(); });
    keys->setCellAction(QStringLiteral("cname"), [this] { chooseSupplier(); });
    // A double click opens the supplier lookup only when the current line has no supplier code
    // yet. Lines that already have one are changed through the code or name cell action.
    connect(grid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &) {
        if (list->isActive() && !list->isEmpty() &&
            list->fieldByName(QStringLiteral("jaccode")).asString().trimmed().isEmpty())
            guarded([this] { chooseSupplier(); });
    });

    cdstGmjangagrt = new RecordSet(QStringLiteral("cdstGmjangagrt"), this);
    cdstGmjangagrt->setProviderName(QStringLiteral("dstpGmjangagrT"));
    sumy = addTotal(QStringLiteral("sumy"), QStringLiteral("외주공사계"));
    sumj = addTotal(QStringLiteral("sumj"), QStringLiteral("장비계"));
    sumt = addTotal(QStringLiteral("sumt"), QStringLiteral("현장계"));

    // The workbook is written from its own read: the lines and the site's totals.
    cdstGmjangagrExcell = new RecordSet(QStringLiteral("cdstGmjangagrExcell"), this);
    cdstGmjangagrExcell->setProviderName(QStringLiteral("dstpGmjangagrExcell"));
    dgrdExcel = new RecordSetGrid(this);
    dgrdExcel->setObjectName(QStringLiteral("dgrdExcel"));
    dgrdExcel->setColumns(lines.columns);
    dgrdExcel->setRecordSet(cdstGmjangagrExcell);
    dgrdExcel->hide();
    // The export writes dgrdExcel, which shows the same columns as the list but is filled from
    // cdstGmjangagrExcell.
    setExcel([this] { return excelBaseName(); });
    excel->setGrid(dgrdExcel);

    btnExcel = addButton(QStringLiteral("btnExcel"), QStringLiteral("엑셀저장"),
                         [this] { btnExcelClick(); });
    btnClose2 = btnClose;

    connect(cbOrder, &QComboBox::currentIndexChanged, this, [this](int i) { setOrder(i); });
    connect(edtSearch, &QLineEdit::textChanged, this,
            [this](const QString &text) { guarded([this, text] { searchNearest(text); }); });
    resize(960, 560);
    start();
}

Sql TfrmGMJangAgr::listCommand() const
{
    // The order here only fixes the first read; afterRead applies the index of the order box right
    // after.
    return bound(Sql(QString::fromUtf8(kList) +
                     QStringLiteral(" order by jagubn, jaccode, cname")));
}

Sql TfrmGMJangAgr::totalsCommand() const
{
    // Kind "0" is summed into sumy and kind "1" into sumj, while sumt counts every line whatever
    // its kind.
    return bound(Sql("select sum(case when g.jagubn = '0' then coalesce(g.jakumk, 0) else 0 end)"
                     "::numeric sumy, "
                     "       sum(case when g.jagubn = '1' then coalesce(g.jakumk, 0) else 0 end)"
                     "::numeric sumj, "
                     "       sum(coalesce(g.jakumk, 0))::numeric sumt "
                     "  from gmjangagr g where g.jamid = :mid and g.jascode = :site"));
}

Sql TfrmGMJangAgr::excelCommand() const
{
    // The three total lines carry their label in the supplier's name and sort after the lines.
    auto total = [](const char *label, const char *field) {
        // Each total row has the eleven columns of kList in the same order. Its kind is 'Z' so it
        // sorts after kinds '0' and '1', the total sits in jakumk and the label goes into cname.
        // With sumy 300 and sumj 200, the rows are labelled 외주공사비 300, 장비비 200 and 현장계 500.
        return QStringLiteral(" union all select ''::varchar(10), ''::varchar(10), "
                              "''::varchar(4), 'Z'::varchar(1), ''::varchar(100), "
                              "t.%2::numeric, 0::numeric, ''::varchar(255), '%1'::varchar(40), "
                              "''::varchar(50), ''::varchar(10) from t ")
            .arg(QString::fromUtf8(label), QString::fromLatin1(field));
    };
    // The exists condition makes the whole result empty when the site has no contracts, so a
    // workbook with only zero totals is never written.
    return bound(Sql(QStringLiteral("with t as (") + totalsCommand().text() +
                     QStringLiteral(") select * from (") + QString::fromUtf8(kList) +
                     total("외주공사비", "sumy") + total("장비비", "sumj") +
                     total("현장계", "sumt") +
                     QStringLiteral(") x where exists (select 1 from gmjangagr g "
                                    "where g.jamid = :mid and g.jascode = :site)")));
}

QString TfrmGMJangAgr::excelBaseName() const
{
    return site->siteName() + QStringLiteral("의 장비외주공사비 계약");
}

void TfrmGMJangAgr::afterRead()
{
    // The order box's choice is applied again after every read because a new read comes back in
    // the command's order.
    setOrder(cbOrder->currentIndex());
}

void TfrmGMJangAgr::showTotals()
{
    // The totals are read only after a list read with a chosen site. Otherwise, or when the read
    // returns no row, every box is cleared.
    const bool read = list && list->isActive() && site->hasSite();
    if (read)
        data::OpenRemote(connection(), *cdstGmjangagrt, cdstGmjangagrt->providerName(),
                         totalsCommand());
    const bool has = read && cdstGmjangagrt->isActive() && !cdstGmjangagrt->isEmpty();
    for (auto [box, field] : {std::pair{sumy, "sumy"}, {sumj, "sumj"}, {sumt, "sumt"}}) {
        const data::Field f = has ? cdstGmjangagrt->fieldByName(QString::fromLatin1(field))
                                  : data::Field();
        // A null sum, for example on a site without any contract, shows as an empty box rather
        // than zero.
        box->setText(has && !f.isNull() ? FormatMask(f.asDecimal(), kContractAmount) : QString());
    }
}

void TfrmGMJangAgr::checkLine(RecordSet &rs)
{
    // The code comes only from the text column. A blank or unknown text aborts the post with a
    // message and puts focus back on the grid.
    const QString code = kindCode(rs.fieldByName(QStringLiteral("calcname")).asString().trimmed());
    if (code.isEmpty()) {
        MsgBox(kChooseKind, kCaption, mbOk);
        grid->setFocus();
        throw data::Abort();
    }
    // jagubn is written only when it differs, so an unchanged row is not marked as edited by this
    // check.
    if (rs.fieldByName(QStringLiteral("jagubn")).asString() != code)
        rs.fieldByName(QStringLiteral("jagubn")).setAsString(code);
}

void TfrmGMJangAgr::chooseSupplier()
{
    // Nothing happens on an empty or closed list or when the window cannot be edited.
    if (!list->isActive() || list->isEmpty() || !isEditable())
        return;
    const QString current = list->fieldByName(QStringLiteral("jaccode")).asString();
    const auto row = CodeLookup(bound(Sql("select * from customer where member_mid = :mid "
                                          "order by ccode")))
                         .show(QStringLiteral("ccode"), QStringLiteral("업체코드"), 80)
                         .show(QStringLiteral("cname"), QStringLiteral("업체명"), 150)
                         .searchFor(current)
                         .choose();
    if (!row)
        return;
    // The row is put into edit only from browse, so a row that is already being inserted or edited
    // keeps its state.
    if (list->state() == RecordSet::State::Browse)
        list->edit();
    list->fieldByName(QStringLiteral("jaccode"))
        .setAsString(row->value(QStringLiteral("ccode")).toString());
    list->fieldByName(QStringLiteral("cname"))
        .setAsString(row->value(QStringLiteral("cname")).toString());
}

void TfrmGMJangAgr::setOrder(int index)
{
    // An index outside the three orders is ignored, which also covers -1 from an emptied box.
    if (index < 0 || index >= kOrders.size())
        return;
    if (cbOrder->currentIndex() != index)
        cbOrder->setCurrentIndex(index);
    // The index is changed only while browsing, so a row being edited is not re-sorted under the
    // user.
    if (list->isActive() && list->state() == RecordSet::State::Browse)
        list->setIndexFieldNames(kOrders.at(index));
    // Code input is set first and then replaced by text input for the name order, so the box
    // accepts names only when it compares cname.
    WorkWindow::setCodeInput(edtSearch);
    if (index == 2)
        WorkWindow::setTextInput(edtSearch);
}

void TfrmGMJangAgr::searchNearest(const QString &text)
{
    // The search runs only on a non-empty list with typed text and when postPending() returns
    // true.
    if (!list->isActive() || list->isEmpty() || text.isEmpty() || !postPending())
        return;
    const QString field = kSearchFields.value(cbOrder->currentIndex());
    int row = list->recordCount() - 1;
    // The first row whose field is not less than the text is chosen, and the last row when every
    // value is smaller. For example, codes A100, B200 and C300 with "B" select B200, and "D"
    // selects C300.
    for (int r = 0; r < list->recordCount(); ++r) {
        if (list->record(r).value(field).toString() >= text) {
            row = r;
            break;
        }
    }
    // setRecNo counts from 1, so the 0-based row index is increased by one.
    list->setRecNo(row + 1);
}

void TfrmGMJangAgr::btnExcelClick()
{
    if (!postPending())
        return;
    if (site->hasSite())
        data::OpenRemote(connection(), *cdstGmjangagrExcell,
                         cdstGmjangagrExcell->providerName(), excelCommand());
    // Without a site, or when the site has no contracts, the read is skipped or comes back empty,
    // and the user is told there is nothing to save.
    if (!site->hasSite() || !cdstGmjangagrExcell->isActive() ||
        cdstGmjangagrExcell->isEmpty()) {
        MsgBox(kNothingToSave, kCaption, mbOk);
        return;
    }
    cdstGmjangagrExcell->fieldByName(QStringLiteral("jakumk")).setDisplayFormat(kContractAmount);
    // The lines in the window's order, the totals after them.
    cdstGmjangagrExcell->setIndexFieldNames(QStringLiteral("jagubn;") +
                                            kOrders.value(cbOrder->currentIndex()));
    // search() is called only after a successful export.
    if (excel->run())
        search();
}

} // namespace qx::modules
