/*
 * Keeps the change contracts of a site in gmconh. The scope list on the left reads the member's
 * sites (only the user's own site when the session is bound to one). The current site then drives
 * the contract rows read on the right through :scope and readFor(). New rows get member, site and
 * chgub by default, take chno from the site's greatest number when saved, and show amount plus VAT
 * in a calculated column. Duplicate-key refusals are shown with kDuplicate, and afterRead installs
 * date delegates on the two period columns.
 */
#include "TfrmGmAgrChg.h"

#include "ChangeSetWriter.h"
#include "DateMaskDelegate.h"
#include "RecordSet.h"
#include "RecordSetGrid.h"

namespace qx::modules {

using data::RecordSet;
using data::Sql;

namespace {

const QString kAmount = QStringLiteral("###,###,###,###");

// GridColumn::of with the field name taken from a Latin-1 literal; readOnly defaults to editable.
GridColumn column(const char *field, const QString &title, int width, bool readOnly = false)
{
    return GridColumn::of(QString::fromLatin1(field), title, width, readOnly);
}

} // namespace

TfrmGmAgrChg::TfrmGmAgrChg(WorkContext &context, QWidget *parent)
    : RegisterWindow(context, QStringLiteral("TfrmGmAgrChg"), parent)
{
    setWindowTitle(kCaption);

    RegisterScope sites;
    sites.recordSet = QStringLiteral("cdstGmSite");
    sites.provider = QStringLiteral("dstpGmAgrChgF1");
    sites.grid = QStringLiteral("dgrdSite");
    sites.columns = {column("scode", QStringLiteral("현장코드"), 70, true),
                     column("sname", QStringLiteral("현장명"), 230, true)};
    sites.codeField = QStringLiteral("scode");
    sites.nameField = QStringLiteral("sname");
    // A user bound to a site sees that site only.
    sites.read = [this] {
        // The session decides the query: a site-bound user reads one row, matched on the trimmed
        // own site code.
        Sql sql(session().isSiteBound()
                    ? QStringLiteral("select * from site where member_mid = :mid "
                                     "and scode = :own order by scode, sname")
                    : QStringLiteral("select * from site where member_mid = :mid "
                                     "order by scode, sname"));
        if (session().isSiteBound())
            sql.bind(QStringLiteral("own"), session().siteCode.trimmed());
        return bound(sql);
    };
    setScope(sites);

    RegisterRows contracts;
    contracts.recordSet = QStringLiteral("cdstGmAgrChg");
    contracts.provider = QStringLiteral("dstpGmAgrChg");
    contracts.grid = QStringLiteral("dgrdAgrChg");
    contracts.table = QStringLiteral("gmconh");
    contracts.keys = {QStringLiteral("chmid"), QStringLiteral("chscode"), QStringLiteral("chno")};
    contracts.columns = {column("chno", QStringLiteral("자동증가"), 62, true),
                         column("chsdate", QStringLiteral("공사기간1"), 86),
                         column("chedate", QStringLiteral("공사기간2"), 86),
                         column("chsname", QStringLiteral("명칭"), 220),
                         column("chtkumk", QStringLiteral("계약금액"), 110),
                         column("chvat", QStringLiteral("부가세액"), 100),
                         column("calcsum", QStringLiteral("합계"), 110, true),
                         column("chguarantor", QStringLiteral("비고"), 160)};
    contracts.formats = {{QStringLiteral("chtkumk"), kAmount},
                         {QStringLiteral("chvat"), kAmount},
                         {QStringLiteral("calcsum"), kAmount}};
    contracts.firstField = QStringLiteral("chsdate");
    // Reads every column the row needs to post, including chgub, which is not shown in the grid.
    contracts.read = [this] {
        return bound(Sql("select chmid, chscode, chno, chgub, chsdate, chedate, chsname, "
                         "       chtkumk, chvat, chguarantor "
                         "  from gmconh where chmid = :mid and chscode = :scope order by chno"));
    };
    // A new contract belongs to the session's member and the site being read, with chgub 0; chno
    // is left to the numbering.
    contracts.defaults = [this](RecordSet &rs) {
        rs.fieldByName(QStringLiteral("chmid")).setAsString(session().memberId);
        rs.fieldByName(QStringLiteral("chscode")).setAsString(readFor());
        rs.fieldByName(QStringLiteral("chgub")).setAsInteger(0);
    };
    // Example: chtkumk 10,000,000 and chvat 1,000,000 give calcsum 11,000,000.
    contracts.calculate = [](RecordSet &rs) {
        rs.fieldByName(QStringLiteral("calcsum"))
            .setAsDecimal(rs.fieldByName(QStringLiteral("chtkumk")).asDecimal() +
                          rs.fieldByName(QStringLiteral("chvat")).asDecimal());
    };
    setRows(contracts);
    // Returns the site's greatest chno, or 0 when the site has none yet, for setNumbering to take
    // the new number from at save time.
    setNumbering(QStringLiteral("chno"),
                 Sql("select coalesce(max(chno), 0)::numeric seq from gmconh "
                     " where chmid = :mid and chscode = :scope"));
    // calcsum is not read from gmconh; it exists only as a calculated field filled by
    // contracts.calculate.
    rows->addField(QStringLiteral("calcsum"), data::FieldType::Numeric,
                   data::FieldKind::Calculated);

    // Only duplicate-key errors are replaced by kDuplicate; every other error keeps its own text.
    writer->setRefusalText(
        [](const data::RowError &e) { return e.isDuplicateKey() ? kDuplicate : e.text(); });

    cdstGmSite = scopeSet;
    cdstGmAgrChg = rows;
    dgrdSite = scopeGrid;
    dgrdAgrChg = grid;
    resize(1180, 520);
    start();
}

void TfrmGmAgrChg::afterRead()
{
    // The periods are typed and shown as "yyyy.mm.dd" and kept as their digits.
    for (const char *date : {"chsdate", "chedate"}) {
        // modelColumnOf returns a negative value when the column is missing, so that case is
        // skipped. The delegate check stops each read from stacking another delegate on a column
        // that already has one.
        const int column = grid->modelColumnOf(QString::fromLatin1(date));
        if (column >= 0 && !grid->itemDelegateForColumn(column))
            grid->setItemDelegateForColumn(column, new DateMaskDelegate(grid));
    }
}

} // namespace qx::modules
