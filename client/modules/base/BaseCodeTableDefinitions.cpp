// What each code-table window is: its table, key, columns, checks, messages, lookups and use
// checks. The texts are the program's own and stand as the users know them, odd ones included.

#include "BaseCodeTables.h"

#include "CommonProcs.h"
#include "DataErrors.h"
#include "RecordSet.h"
#include "Remote.h"

namespace qx::modules::base {

namespace {

using Policy = CodeTableDefinition::Policy;
using ReadWhen = CodeTableDefinition::ReadWhen;

// A column for an entered code. codeInput is the only thing that sets it apart from text().
CodeTableColumn code(const QString &field, const QString &title, int width, int size)
{
    CodeTableColumn c;
    c.field = field;
    c.title = title;
    c.width = width;
    c.size = size;
    c.codeInput = true;
    return c;
}

// A plain entered column with field, title, display width and size, and every other setting left
// at its default.
CodeTableColumn text(const QString &field, const QString &title, int width, int size)
{
    CodeTableColumn c;
    c.field = field;
    c.title = title;
    c.width = width;
    c.size = size;
    return c;
}

// A column that is shown but never edited. isCode keeps the code flag of code() on a read-only
// column.
CodeTableColumn shown(const QString &field, const QString &title, int width, int size,
                      bool isCode = false)
{
    CodeTableColumn c = isCode ? code(field, title, width, size) : text(field, title, width, size);
    c.readOnly = true;
    return c;
}

// A code column with a drop-down list. rows is the drop-down height in entries, and 0 leaves it at
// the default.
CodeTableColumn pick(const QString &field, const QString &title, int width, int size,
                     const QStringList &entries, int rows = 0)
{
    CodeTableColumn c = code(field, title, width, size);
    c.pickList = entries;
    c.dropDownRows = rows;
    return c;
}

// Zero-padded codes from from to to, inclusive. range(0, 19, 2) gives "00" to "19", range(1, 11,
// 1) gives "1" to "11", and from greater than to gives an empty list.
QStringList range(int from, int to, int width)
{
    QStringList codes;
    for (int i = from; i <= to; ++i)
        codes << QString::number(i).rightJustified(width, u'0');
    return codes;
}

// The identity of every definition: window class, caption, table, provider, record set and grid
// name. Each table function below starts from this and adds keys, columns and checks.
CodeTableDefinition base(const QString &windowClass, const QString &caption, const QString &table,
                         const QString &provider, const QString &recordSet, const QString &grid)
{
    CodeTableDefinition s;
    s.windowClass = windowClass;
    s.caption = caption;
    s.table = table;
    s.provider = provider;
    s.recordSetName = recordSet;
    s.gridName = grid;
    return s;
}

// Shared by the account tables whose messages say 계정코드, and the others keep their own wording.
const QString kCodeFormat = QStringLiteral("계정코드는 숫자나 영문으로 구성해야 합니다.");

// Occupations are kept by another program of the service; this window only sets their options,
// one composed insert or update per saved row.
void saveOccupationOptions(CodeTableWindow &window)
{
    // Reads the current row of the window's record set. The code and options are taken before any
    // write, and the options are trimmed.
    data::RecordSet &set = *window.recordSet();
    const QString member = window.session().memberId;
    const QString provider = window.cdstSql->providerName();
    const QString ocode = set.fieldByName(QStringLiteral("ocode")).asString();
    const QString option1 = set.fieldByName(QStringLiteral("ooption1")).asString().trimmed();
    const QString option2 = set.fieldByName(QStringLiteral("ooption2")).asString().trimmed();
    // The read left-joins gmocctype, so member_mid is blank when the occupation has no options row
    // yet. That picks insert over update.
    const bool hasOptionsRow = !IsBlank(set.fieldByName(QStringLiteral("member_mid")).asString());
    // Both statements are built up front with the same bindings, and at most the update and then
    // the insert run.
    const data::Sql insert =
        data::Sql("insert into gmocctype (member_mid, ocode, ooption1, ooption2) "
                  "values (:mid, :ocode, :o1, :o2)")
            .bind("mid", member)
            .bind("ocode", ocode)
            .bind("o1", option1)
            .bind("o2", option2);
    const data::Sql update = data::Sql("update gmocctype set ooption1 = :o1, ooption2 = :o2 "
                                       "where member_mid = :mid and ocode = :ocode")
                                 .bind("mid", member)
                                 .bind("ocode", ocode)
                                 .bind("o1", option1)
                                 .bind("o2", option2);
    // With an existing row the update goes first. A result of 0 affected rows means the row has
    // gone, and the insert follows. With no row, only the insert runs.
    try {
        // An options row removed meanwhile is written anew rather than updated into nothing.
        if (!hasOptionsRow || data::ExecRemote(window.connection(), update, provider) == 0)
            data::ExecRemote(window.connection(), insert, provider);
    } catch (const data::RemoteError &e) {
        // The remote error is shown under the window's caption, then data::Abort stops the save,
        // so the fields below are not touched.
        MsgBox(e.text(), window.definition().caption, mbOk | mbIconError);
        throw data::Abort();
    }
    // After a successful write the row holds what was stored: the member id, now non-blank so the
    // next save updates, and the trimmed options.
    set.fieldByName(QStringLiteral("member_mid")).setAsString(member);
    set.fieldByName(QStringLiteral("ooption1")).setAsString(option1);
    set.fieldByName(QStringLiteral("ooption2")).setAsString(option2);
}

// Customers come and go in another program: each opening gives the new ones an options row
// (with no class yet) and drops the rows of the removed ones, so that the list is the member's
// customers.
void syncCustomerOptions(CodeTableWindow &window)
{
    // The window's own SQL record set, used only for the check and closed again afterwards.
    data::RecordSet &cdstSql = *window.cdstSql;
    // A local record set for the second check, which lives only for this call.
    data::RecordSet cdstSql2(QStringLiteral("cdstSql2"));
    const QString missing =
        QStringLiteral("select cu.member_mid, cu.ccode from customer cu where cu.member_mid = :mid "
                       "except select cuo.member_mid, cuo.ccode from customeroption cuo "
                       "where cuo.member_mid = :mid");
    // The insert runs only when the check opened and found customers without an options row. It
    // reuses the same except query as its select, so it inserts the pairs that query yields when
    // it runs, with only member and code set.
    if (data::OpenRemote(window.connection(), cdstSql, QStringLiteral("dstpFind6"),
                         window.bound(data::Sql(missing))) &&
        !cdstSql.isEmpty())
        data::ExecRemote(
            window.connection(),
            window.bound(data::Sql(
                QStringLiteral("insert into customeroption (member_mid, ccode) ") + missing)),
            QStringLiteral("dstpFind6"));
    // Closed so the window's record set is left free for its later use.
    cdstSql.close();

    const QString orphans = QStringLiteral(
        "select cuo.member_mid, cuo.ccode from customeroption cuo where cuo.member_mid = :mid "
        "except select cu.member_mid, cu.ccode from customer cu where cu.member_mid = :mid");
    // The delete's subquery is the same except query, so it removes the options rows whose
    // customer no longer exists for the member.
    if (data::OpenRemote(window.connection(), cdstSql2, QStringLiteral("dstpFind7"),
                         window.bound(data::Sql(orphans))) &&
        !cdstSql2.isEmpty())
        data::ExecRemote(window.connection(),
                         window.bound(data::Sql(QStringLiteral("delete from customeroption "
                                                               "where (member_mid, ccode) in (") +
                                                orphans + QStringLiteral(")"))),
                         QStringLiteral("dstpFind7"));
}

} // namespace

// A plain code table: two-character codes and a required name, with no lock, lookup or use check.
CodeTableDefinition gongTyTable()
{
    CodeTableDefinition s = base("TfrmBaseGongTy", "공사유형관리", "sitetype", "dstpBaseGongTy",
                                 "cdstBaseGongTy", "dgrdGongTy");
    s.memberField = "member_mid";
    s.codeField = "stycode";
    s.keyFields = {"member_mid", "stycode"};
    s.read = data::Sql("select * from sitetype where member_mid = :mid order by stycode");
    s.columns = {code("stycode", "코드", 60, 2), text("styname", "명칭", 280, 20)};
    s.codeChangeMessage = "코드는 수정 불가능. 삭제 후 다시 입력하세요.";
    s.codeFormatMessage = "코드는 숫자나 영문으로 구성해야 합니다.";
    s.checks = {CodeTableCheck::required("styname", "명칭을 입력해 주십시오.")};
    return s;
}

// Class codes of the labour-claim accounts. A class used by any gmitemncb row cannot be deleted.
CodeTableDefinition nmChTyTable()
{
    CodeTableDefinition s = base("TfrmBaseNmChTy", "노임청구 분류", "gmitemnca", "dstpGmNmChTy",
                                 "cdstGmNmChTy", "dgrdNmChTy");
    s.sqlProvider = "dstpFind10";
    s.memberField = "member_mid";
    s.codeField = "incacode";
    s.keyFields = {"member_mid", "incacode"};
    s.read = data::Sql("select * from gmitemnca where member_mid = :mid order by incacode");
    // Rows are read only once the window is unlocked, and adminUnlock lets that unlock through the
    // administrator.
    s.readWhen = ReadWhen::AfterUnlock;
    s.adminUnlock = true;
    s.columns = {code("incacode", "분류코드", 60, 2), text("incaname", "분류명", 290, 20),
                 pick("incagubn", "구분", 60, 1, {"0 현장", "1 본사", "2 공제"})};
    s.codeChangeMessage = "노임청구 분류코드는 수정 불가능. 삭제 후 다시 입력하세요.";
    s.codeFormatMessage = "분류코드는 숫자나 영문으로 구성해야 합니다.";
    s.checks = {
        CodeTableCheck::required("incaname", "분류명을 입력해 주십시오."),
        CodeTableCheck::allowedCodes("incagubn", {"0", "1", "2"}, false,
                                     "구분( 0.현장 1.본사 2.공제)을 정확히 입력해 주세요.")};
    // The use check binds :code to the row's class code. Any matching gmitemncb row blocks the
    // delete with the message.
    s.useCheck =
        CodeTableUseCheck{"dstpFind10",
                          data::Sql("select cb.* from gmitemncb cb where cb.member_mid = :mid "
                                    "and cb.incacode = :code"),
                          "노임청구 계정에서 사용하여 삭제할 수 없습니다."};
    s.deleteCaption = "노임청구 분류삭제";
    return s;
}

// Labour-claim accounts. The class code is shown read-only and comes through the lookup.
CodeTableDefinition nmChItemTable()
{
    CodeTableDefinition s = base("TfrmBaseNmChItem", "노임청구 계정", "gmitemncb", "dstpGmNmChItem",
                                 "cdstGmNmChItem", "dgrdNmChItem");
    s.memberField = "member_mid";
    s.codeField = "incbcode";
    s.keyFields = {"member_mid", "incbcode"};
    // The class code comes with the account's own columns; the class name is joined for
    // display and never written.
    s.read = data::Sql("select cb.*, ca.incaname from gmitemncb cb left outer join gmitemnca ca "
                       "on cb.member_mid = ca.member_mid and cb.incacode = ca.incacode "
                       "where cb.member_mid = :mid order by cb.incbcode");
    s.readWhen = ReadWhen::AfterUnlock;
    s.adminUnlock = true;
    s.columns = {
        code("incbcode", "계정코드", 60, 6), text("incbname", "계정명", 135, 20),
        shown("incacode", "분류코드", 60, 2, true), shown("incaname", "분류명", 127, 20),
        pick("incbgubn1", "구분", 125, 2,
             {"     선택X",        "00 부분책임",       "01 급여(소장)",     "02 급여(공무)",
              "09 급여(공사)",     "13 급여(소방실행)", "15 급여(소방본사)", "17 급여(용역본사)",
              "10 SHOP DWG",       "03 식대(소장)",     "04 식대(공무)",     "05 식대(기타)",
              "14 식대(소방실행)", "16 식대(소방본사)", "18 식대(용역본사)", "19 식대(SHOP DWG)",
              "06 코아장비비",     "07 렌탈장비비",     "08 전도금(현장)",   "11 부가세세부",
              "12 전도금(본사)",   "21 보험+세액",      "22 식대(법인카드)", "23 전도금(정산)"},
             15)};
    s.codeChangeMessage = "노임청구 계정코드는 수정 불가능. 삭제 후 다시 입력하세요.";
    s.codeFormatMessage = kCodeFormat;
    // Lists the member's classes from gmitemnca in code order, with the columns incacode and
    // incaname titled 분류코드 and 분류명, 80 and 150 wide.
    s.lookups = {CodeTableLookup{
        "incacode", "incacode",
        data::Sql("select incacode, incaname from gmitemnca where member_mid = :mid "
                  "order by incacode"),
        "incacode;incaname", "분류코드;분류명", "80;150", "incacode", "incacode;incaname",
        "incacode;incaname"}};
    // lookupIfBlank(0) refers to the first entry of lookups, the class lookup above. range(0, 19,
    // 2) plus 21–23 gives the twenty-two non-blank codes of the pick list.
    s.checks = {CodeTableCheck::required("incbcode", "계정코드를 입력해주십시오."),
                CodeTableCheck::required("incbname", "계정명을 입력해주십시오."),
                CodeTableCheck::lookupIfBlank(0),
                CodeTableCheck::allowedCodes("incbgubn1",
                                             range(0, 19, 2) + QStringList{"21", "22", "23"}, true,
                                             "구분(' ' 선택X,    00 부분책임         \r\n"
                                             "  01. 급여(소장)    02. 급여(공무)      \r\n"
                                             "  03. 식대(소장)    04. 식대(공무)      \r\n"
                                             "  05. 식대(기타)    06. 코아장비비      \r\n"
                                             "  07. 렌탈장비비    08. 전도금(현장)    \r\n"
                                             "  09. 급여(소장)    10. SHOP DWG        \r\n"
                                             "  11. 부가세세부    12 전도금(본사)     \r\n"
                                             "  13. 급여(소방실행)14 식대(소방실행)   \r\n"
                                             "  15. 급여(소방상용)16 식대(소방상용)   \r\n"
                                             "  17. 급여(용역상용)18 식대(용역상용)   \r\n"
                                             "                    19. 식대(SHOP DWG)  \r\n"
                                             "  21. 보험+세액     22. 식대(법인카드)  \r\n"
                                             "  23. 전도금(정산) )을 정확히 입력해 주세요.")};
    return s;
}

// Advance-fund classifications. ipccode 0 or 1 decides whether the advance-fund statements count a
// line under 실행 or 본사.
CodeTableDefinition junTyTable()
{
    CodeTableDefinition s =
        base("TfrmBaseJunTy", "전도금 분류", "gmitemp", "dstpGmJunTy", "cdstGmJunTy", "dgrdJunTy");
    s.sqlProvider = "dstpFind8";
    s.memberField = "ipmid";
    s.codeField = "ipcode";
    s.keyFields = {"ipmid", "ipcode"};
    s.read = data::Sql("select * from gmitemp where ipmid = :mid order by ipcode");
    s.readWhen = ReadWhen::AfterUnlock;
    s.adminUnlock = true;
    s.columns = {code("ipcode", "분류코드", 60, 2), text("ipname", "분류명", 290, 20),
                 pick("ipccode", "구분", 50, 1, {"  선택X", "0 실행", "1 본사"})};
    s.codeChangeMessage = "전도금 분류코드는 수정 불가능. 삭제 후 다시 입력하세요.";
    s.codeFormatMessage = "분류코드는 숫자나 영문으로 구성해야 합니다.";
    s.checks = {CodeTableCheck::required("ipcode", "분류코드를 입력해주십시오."),
                CodeTableCheck::required("ipname", "분류명을 입력해주십시오."),
                CodeTableCheck::allowedCodes(
                    "ipccode", {"0", "1"}, true,
                    "구분('' 선택X  0.실행 1.본사)을 정확히 입력해 주세요.", true)};
    // A classification still named by an advance-fund account (gmitema.iapcode) cannot be deleted.
    s.useCheck =
        CodeTableUseCheck{"dstpFind8",
                          data::Sql("select gmia.* from gmitema gmia where gmia.iamid = :mid "
                                    "and gmia.iapcode = :code"),
                          "전도금계정에서 사용하여 삭제할 수 없습니다."};
    return s;
}

// Advance-fund accounts. Each names its classification in iapcode, and the class name beside it
// comes from the join in the read.
CodeTableDefinition junItemTable()
{
    CodeTableDefinition s = base("TfrmBaseJunItem", "전도금 계정", "gmitema", "dstpGmJunItem",
                                 "cdstGmJunItem", "dgrdJunItem");
    s.memberField = "iamid";
    s.codeField = "iacode";
    s.keyFields = {"iamid", "iacode"};
    s.read =
        data::Sql("select gma.iamid, gma.iacode, gma.ianame, gma.iapcode, gmp.ipname, gma.iaiscode "
                  "from gmitema gma left outer join gmitemp gmp "
                  "on gma.iamid = gmp.ipmid and gma.iapcode = gmp.ipcode "
                  "where gma.iamid = :mid order by gma.iacode");
    s.readWhen = ReadWhen::AfterUnlock;
    s.adminUnlock = true;
    // The class name is the class's own, shown beside the account; typing there would change
    // nothing, so it is not offered.
    s.columns = {code("iacode", "계정코드", 60, 3), text("ianame", "계정명", 145, 20),
                 code("iapcode", "분류코드", 60, 2), shown("ipname", "분류명", 145, 20),
                 pick("iaiscode", "구분", 90, 1, {"  구분X", "1 본사분부가세"})};
    s.codeChangeMessage = "전도금 계정코드는 수정 불가능. 삭제 후 다시 입력하세요.";
    s.codeFormatMessage = kCodeFormat;
    // Lists gmitemp for the member in code order, with columns ipcode and ipname, 80 and 150 wide.
    s.lookups = {CodeTableLookup{
        "iapcode", "iapcode", data::Sql("select * from gmitemp where ipmid = :mid order by ipcode"),
        "ipcode;ipname", "분류코드;분류명", "80;150", "iapcode", "ipcode;ipname",
        "iapcode;ipname"}};
    // lookupIfBlank(0) refers to the classification lookup above. iaiscode accepts only "1".
    s.checks = {
        CodeTableCheck::required("iacode", "계정코드를 입력해주십시오."),
        CodeTableCheck::required("ianame", "계정명을 입력해주십시오."),
        CodeTableCheck::lookupIfBlank(0),
        CodeTableCheck::allowedCodes("iaiscode", {"1"}, true,
                                     "구분('' 선택X  01. 본사분 부가세)을 정확히 입력해 주세요.")};
    return s;
}

// Representative input items. ibrcode takes 01, 02 or 03, and an item named by any detailed item
// (gmitems.ircode) cannot be deleted.
CodeTableDefinition itemRTable()
{
    CodeTableDefinition s = base("TfrmBaseItemR", "투입갑지 대표항목", "gmitemb", "dstpGmItemR",
                                 "cdstGmItemR", "dgrdItemR");
    s.sqlProvider = "dstpFind9";
    s.memberField = "ibmid";
    s.codeField = "ibcode";
    s.keyFields = {"ibmid", "ibcode"};
    s.read = data::Sql("select * from gmitemb where ibmid = :mid order by ibcode");
    s.readWhen = ReadWhen::AfterUnlock;
    s.adminUnlock = true;
    s.columns = {code("ibcode", "대표항목", 60, 3), text("ibname", "대표항목명", 280, 20),
                 pick("ibrcode", "소계분류", 70, 2, {"01  자재비", "02  노무비", "03  경비"})};
    s.codeChangeMessage = "대표항목코드는 수정 불가능. 삭제 후 다시 입력하세요.";
    s.codeFormatMessage = "대표항목 코드는 숫자나 영문으로 구성해야 합니다.";
    s.checks = {CodeTableCheck::required("ibcode", "대표항목코드를 입력해주십시오."),
                CodeTableCheck::required("ibname", "대표항목명을 입력해주십시오."),
                CodeTableCheck::allowedCodes("ibrcode", {"01", "02", "03"}, false,
                                             "구분(01 장비비 02 외주비)을 정확히 입력해 주세요. ")};
    s.useCheck =
        CodeTableUseCheck{"dstpFind9",
                          data::Sql("select gmis.* from gmitems gmis where gmis.ismid = :mid "
                                    "and gmis.ircode = :code"),
                          "상세항목에서 사용하여 삭제할 수 없습니다."};
    return s;
}

// Detailed input items. Each names a representative item in ircode, chosen from those of gmitemb
// with a null ibbigo.
CodeTableDefinition itemSTable()
{
    CodeTableDefinition s = base("TfrmBaseItemS", "투입갑지 상세항목", "gmitems", "dstpGmItemS",
                                 "cdstGmItemS", "dgrdItemS");
    s.sqlProvider = "dstpGmItemSFind1";
    s.memberField = "ismid";
    s.codeField = "iscode";
    s.keyFields = {"ismid", "iscode"};
    s.read = data::Sql("select * from gmitems where ismid = :mid order by iscode");
    s.readWhen = ReadWhen::AfterUnlock;
    s.adminUnlock = true;
    // A new row starts with iskind "0", a field that is not among the columns.
    s.newRowDefaults = {{"iskind", "0"}};
    s.columns = {code("iscode", "상세항목", 60, 3), text("isname", "상세항목명", 197, 20),
                 code("ircode", "대표항목", 60, 3),
                 pick("ispcode", "계정연결", 89, 2,
                      {"   선택x", "01 직접(노무비실행)", "02 간접(노무비본사)", "03 자재비",
                       "04 장비비", "05 외주공사비", "06 국민연금", "07 건강보험", "08 장기요양",
                       "09 고용보험", "99 현장경비"})};
    s.codeChangeMessage = "상세항목 계정코드는 수정 불가능. 삭제 후 다시 입력하세요.";
    s.codeFormatMessage = kCodeFormat;
    s.lookups = {CodeTableLookup{
        "ircode", "ircode",
        data::Sql("select * from gmitemb where ibmid = :mid and ibbigo is null order by ibcode"),
        "ibcode;ibname", "대표항목;대표항목명", "80;150", "ircode", "ibcode", "ircode"}};
    // range(1, 9, 2) plus "99" gives the ten non-blank codes of the ispcode pick list.
    s.checks = {CodeTableCheck::required("iscode", "계정코드를 입력해주십시오."),
                CodeTableCheck::required("isname", "계정명을 입력해주십시오."),
                CodeTableCheck::lookupIfBlank(0),
                CodeTableCheck::allowedCodes(
                    "ispcode", range(1, 9, 2) + QStringList{"99"}, true,
                    "구분('' 선택X  01. 직접(노무비실행) 02. 간점(노무비본사) 03. 자재비 "
                    "04. 장비비 \r05. 외주공사비 06. 국민연금 07.건강보험 08.장기요양 "
                    "09.고용보 99.현장경비험)을\r정확히 입력해 주세요.")};
    // The site input and the contracts drop the lines of a removed item in every month when
    // they are read next: an item with amounts there is kept. Deleting asks and goes out at
    // once, as in the sister windows.
    s.useCheck = CodeTableUseCheck{
        "dstpGmItemSFind1",
        data::Sql("select d.idiscode from gminpd d where d.idmid = :mid and d.idiscode = :code "
                  "and coalesce(d.idkumkr, 0) <> 0 "
                  "union all "
                  "select c.cdiscode from gmconexed c where c.cdmid = :mid "
                  "and c.cdiscode = :code "
                  "and (coalesce(c.cdconkumk, 0) <> 0 or coalesce(c.cdexekumk, 0) <> 0)"),
        "투입갑지에서 사용하여 삭제할 수 없습니다."};
    s.note = "※계정연결:99(현장경비)는 <현장경비 투입 입력>에서만 표시";
    return s;
}

// Occupation options. The occupation rows themselves can be neither added nor removed, only their
// two option columns edited, and saveRow writes them.
CodeTableDefinition occtTable()
{
    CodeTableDefinition s =
        base("TfrmBaseOcct", "직종추가정보", "gmocctype", "dstpGmOcct", "cdstGmOtype", "dgrdOtype");
    s.sqlProvider = "dstpGmOcctFind1";
    s.memberField = "member_mid";
    s.codeField = "ocode";
    s.keyFields = {"member_mid", "ocode"};
    // Occupations come from occtype, excluding code 'ZZZ', sorted by name. member_mid comes from
    // gmocctype, so it is null until the first save writes an options row.
    s.read = data::Sql("select gmoc.member_mid, oc.ocode, oc.oname, gmoc.ooption1, gmoc.ooption2 "
                       "from occtype oc left outer join gmocctype gmoc "
                       "on oc.member_mid = gmoc.member_mid and oc.ocode = gmoc.ocode "
                       "where oc.member_mid = :mid and oc.ocode <> 'ZZZ' order by oname");
    // ocode and oname are read-only, so only ooption1 and ooption2 can change.
    s.columns = {
        shown("ocode", "직종코드", 50, 3, true), shown("oname", "직종명칭", 162, 40),
        pick("ooption1", "관리구분", 121, 2,
             {"   구분X", "1 소장", "2 공무직원", "3 공무계약", "4 공사직원", "5 공사계약",
              "6 기타", "7 SHOP DWG", "8 소방본사", "9 소방실행", "10 용역본사", "11 용역직영"}),
        pick("ooption2", "노임제외항목", 70, 1, {" 제외X", "1 제외"})};
    s.checks = {
        CodeTableCheck::allowedCodes(
            "ooption1", range(1, 11, 1), true,
            "구분(' '직원X, 1.소장  2.공무직영 3.공무계약 4.공사직원 5.공사계약 6.기타 "
            "7. SHOP DWG 8. 소방본사 9. 소방실행 10.용역직원 11.용역계약)을 정확히 입력해 주세요."),
        CodeTableCheck::allowedCodes("ooption2", {"1"}, true,
                                     "구분(' '제외X, 1.제외)을 정확히 입력해 주세요.")};
    s.insert = Policy::Refused;
    s.insertRefusedMessage = "직종은 추가할 수 없습니다.\r";
    s.insertRefusedCaption = "추가오류";
    s.remove = Policy::Refused;
    s.removeRefusedMessage = "직종은 삭제할 수 없습니다.\r";
    s.removeRefusedCaption = "삭제오류";
    // The search looks at name and code, by name first, and is cleared when the order changes.
    s.searchCodeField = "ocode";
    s.searchNameField = "oname";
    s.searchByNameFirst = true;
    s.searchClearsOnOrderChange = true;
    // Each saved row goes through saveOccupationOptions instead of a plain write to the table.
    s.saveRow = saveOccupationOptions;
    return s;
}

// A per-site table. The key includes the site code, so the same account code may exist once for
// each site.
CodeTableDefinition taxItemTable()
{
    CodeTableDefinition s = base("TfrmBaseTaxItem", "노임서류 갑지 본사분 기초", "gmitemncv",
                                 "dstpGmTaxItem", "cdstGmTaxItem", "dgrdTaxItem");
    s.memberField = "member_mid";
    s.siteField = "incvscode";
    s.codeField = "incvbcode";
    s.keyFields = {"member_mid", "incvscode", "incvbcode"};
    s.read = data::Sql("select * from gmitemncv where member_mid = :mid and incvscode = :site "
                       "order by incvbcode");
    // Rows are read when a site is chosen, and the read binds :site as well as :mid.
    s.readWhen = ReadWhen::OnSite;
    // New rows start as "1 부가세", the first entry of the incvbigo1 pick list.
    s.newRowDefaults = {{"incvbigo1", "1"}};
    s.columns = {code("incvbcode", "계정코드", 60, 3), text("incvbname", "계정명", 172, 20),
                 pick("incvgubn", "구분", 50, 1,
                      {"   선택X", "1 식대부가세", "2 코아부가세", "3 렌탈부가세", "4 숙소부가세"}),
                 pick("incvbigo1", "부가세", 49, 1, {"1 부가세", "  X"})};
    s.codeChangeMessage = "계정코드는 수정 불가능 삭제 후 다시 입력하세요.";
    s.codeFormatMessage = kCodeFormat;
    s.checks = {
        CodeTableCheck::required("incvbcode", "계정코드를 입력해주십시오."),
        CodeTableCheck::required("incvbname", "계정명을 입력해주십시오."),
        CodeTableCheck::allowedCodes("incvgubn", {"1", "2", "3", "4"}, true,
                                     "구분('' 선택X  1. 식대부가세 2. 코아부가세 "
                                     "3. 렌탈부가세 4. 숙소부가세)을 정확히 입력해 주세요.")};
    return s;
}

// Per-site partial-responsibility classes, keyed by member, site and code.
CodeTableDefinition bubunTable()
{
    CodeTableDefinition s = base("TfrmBaseBubun", "부분책임 기초정보", "gmitembu", "dstpGmItembu",
                                 "cdstGmItembu", "dgrdItembu");
    s.sqlProvider = "dstpGmItembuFind1";
    s.memberField = "member_mid";
    s.siteField = "ibuscode";
    s.codeField = "ibubcode";
    s.keyFields = {"member_mid", "ibuscode", "ibubcode"};
    s.read = data::Sql("select * from gmitembu where member_mid = :mid and ibuscode = :site "
                       "order by ibubcode");
    s.readWhen = ReadWhen::OnSite;
    s.columns = {code("ibubcode", "구분코드", 60, 3), text("ibubname", "구분명", 220, 20),
                 pick("ibugubn", "분류", 60, 2,
                      {"01 노무비", "02 식대", "03 성과급", "04 경비", "05 기타", "11 숙박비"})};
    s.codeChangeMessage = "기성집행 구분코드는 수정 불가능. 삭제 후 다시 입력하세요.";
    s.codeFormatMessage = "기성집행코드는 숫자나 영문으로 구성해야 합니다.";
    // range(1, 5, 2) plus "11" gives 01 to 05 and 11, the codes of the ibugubn pick list.
    s.checks = {CodeTableCheck::required("ibubname", "구분명을 입력해주십시오."),
                CodeTableCheck::allowedCodes(
                    "ibugubn", range(1, 5, 2) + QStringList{"11"}, true,
                    "구분(' '선택X  1.노무비 2.식대 3.성과급 4.경비 5.기타 11.숙박비)을 정확히 "
                    "입력해 주세요.")};
    // The progress billing drops the execution lines of a removed class in every month: a
    // class with amounts there is kept.
    s.useCheck =
        CodeTableUseCheck{"dstpGmItembuFind1",
                          data::Sql("select e.bebcode from gmbuexe e where e.member_mid = :mid "
                                    "and e.bescode = :site and e.bebcode = :code "
                                    "and (coalesce(e.beupr, 0) <> 0 or coalesce(e.bewor, 0) <> 0)"),
                          "기성집행에서 사용하여 삭제할 수 없습니다."};
    return s;
}

// A plain two-character code table, like the site types, with only the name required.
CodeTableDefinition custTyTable()
{
    CodeTableDefinition s = base("TfrmBaseCustTy", "거래처 분류작업 ", "custtype", "dstpBaseCustTy",
                                 "cdstBaseCustTy", "dgrdBaseCustTy");
    s.memberField = "member_mid";
    s.codeField = "ctcode";
    s.keyFields = {"member_mid", "ctcode"};
    s.read = data::Sql("select * from custtype where member_mid = :mid order by ctcode");
    s.columns = {code("ctcode", "분류코드", 60, 2), text("ctname", "분류명", 280, 20)};
    s.codeChangeMessage = " 수정 불가능. 삭제 후 다시 입력하세요.";
    s.codeFormatMessage = "코드는 숫자나 영문으로 구성해야 합니다.";
    s.checks = {CodeTableCheck::required("ctname", "항목명을 입력해주십시오.")};
    return s;
}

// Customer options. Rows follow the member's customers, and syncCustomerOptions aligns
// customeroption with them before each read.
CodeTableDefinition custTable()
{
    CodeTableDefinition s = base("TfrmBaseCust", "거래처 추가정보", "customeroption",
                                 "dstpBaseCust", "cdstBaseCust", "dgrdBaseCust");
    s.sqlProvider = "dstpFind6";
    s.memberField = "member_mid";
    s.codeField = "ccode";
    s.keyFields = {"member_mid", "ccode"};
    s.read = data::Sql("select cu.cname, cuo.member_mid, cuo.ccode, cuo.dumy3 from customer cu "
                       "left outer join customeroption cuo on cu.member_mid = cuo.member_mid "
                       "and cu.ccode = cuo.ccode where cu.member_mid = :mid "
                       "and ((cchk <> '1') or (trim(coalesce(cchk,'')) <> '1')) order by ccode");
    // The customer's code and name belong to the customer: shown here, never changed here.
    s.columns = {shown("ccode", "거래처코드", 60, 4, true), shown("cname", "거래처명", 210, 40),
                 code("dumy3", "거래처분류", 70, 10)};
    // Lists the member's customer types from custtype in code order, with columns ctcode and
    // ctname, 80 and 150 wide.
    s.lookups = {CodeTableLookup{
        "ccode", "dumy3",
        data::Sql("select ctcode, ctname from custtype where member_mid = :mid order by ctcode"),
        "ctcode;ctname", "분류코드;분류명", "80;150", "dumy3", "ctcode", "dumy3"}};
    // Rows follow the customers: none are added here, and a removed one would only come back
    // with an empty class at the next opening.
    s.insert = Policy::RefusedSilently;
    s.remove = Policy::RefusedSilently;
    s.searchCodeField = "ccode";
    s.searchNameField = "cname";
    // Runs before the read, so the options rows are already in line with the customers when the
    // grid is filled.
    s.readPrepare = syncCustomerOptions;
    return s;
}

} // namespace qx::modules::base
