/*
 * Builds the main window's menu once, as a fixed table of top menus and the items under them, and
 * inserts separator entries after the items named in a lookup list. mainMenuEntries keeps the
 * result in a function-local static, so every caller sees the same list at the same addresses.
 * findMenuEntry searches that list and returns a pointer into it, which stays valid for the rest
 * of the run. menuCode turns a component name into the code that menu rights and month locks use.
 */
#include "MenuTree.h"

using namespace Qt::StringLiterals;

namespace qx::app {

QString MenuEntry::menuCode() const
{
    // Only an exact, case-sensitive "mitm" prefix is stripped. "mitmGmPay" gives "GmPay", while
    // "N37" or "About1" comes back whole.
    return name.startsWith(u"mitm"_s) ? name.mid(4) : name;
}

namespace {

using Kind = MenuEntry::Kind;

// Items after which the menu shows a separator line (with the separator's component name).
const QList<std::pair<QString, QString>> kSeparatorsAfter = {
    {u"mitmBaseOcct"_s, u"N2"_s},   {u"mitmBaseNmChIt"_s, u"N21"_s},
    {u"mitmBaseJunIte"_s, u"N4"_s}, {u"mitmGmBeList"_s, u"N14"_s},
    {u"mitmGmJunGian"_s, u"N23"_s}, {u"mitmGMJajaeDem"_s, u"N9"_s},
    {u"mitmGMJajae3"_s, u"N32"_s},  {u"mitmGMJangDem"_s, u"N27"_s},
    {u"mitmGMJang3"_s, u"N17"_s},
};

// Copies each row into the output. Right after a row whose name matches an entry of
// kSeparatorsAfter, it appends a Separator carrying that entry's component name. The whole
// separator list is scanned for every row, so a name listed twice would yield two separators. For
// example, the row mitmBaseOcct is followed by a separator named N2, ahead of mitmBaseNmChTy.
QList<MenuEntry> build()
{
    // Item rows give, in MenuEntry's field order, the component name, caption, shortcut, window
    // class, child object name, progress text, onlyWhenNotAdmin and onlyWhenEnabled. Top rows give
    // only kind, name and caption. An item belongs to the nearest Top row above it, so moving a
    // row moves it to another top menu. Captions keep their blanks as written. Rows with an empty
    // window class (mitmExit, About1, N7) open no work window.
    const QList<MenuEntry> rows = {
    {Kind::Top, u"mitmGmBase"_s, u"환경설정"_s},
    {Kind::Item, u"mitmBaseNmConf"_s, u"환경설정"_s, u""_s, u"TfrmBaseNmConfig"_s, u"frmBaseNmConfig"_s, u"노무 환경설정 추가"_s, true, true},
    {Kind::Item, u"mitmBaseSite"_s, u"현장추가정보"_s, u""_s, u"TfrmBaseSite"_s, u"frmBaseSite"_s, u"현장추가정보"_s, false, false},
    {Kind::Item, u"mitmBaseGongTy"_s, u"공사유형관리"_s, u""_s, u"TfrmBaseGongTy"_s, u"frmBaseGongTy"_s, u"공사유형관리"_s, false, false},
    {Kind::Item, u"mitmBaseOcct"_s, u"직종추가정보"_s, u""_s, u"TfrmBaseOcct"_s, u"frmBaseOcct"_s, u"직종추가정보"_s, false, false},
    {Kind::Item, u"mitmBaseNmChTy"_s, u"노임청구 분류"_s, u""_s, u"TfrmBaseNmChTy"_s, u"frmBaseNmChTy"_s, u"노임청구 분류"_s, true, true},
    {Kind::Item, u"mitmBaseNmChIt"_s, u"노임청구 계정"_s, u""_s, u"TfrmBaseNmChItem"_s, u"frmBaseNmChItem"_s, u"노임청구 계정"_s, true, true},
    {Kind::Item, u"mitmBaseJunTy"_s, u"전도금 분류"_s, u""_s, u"TfrmBaseJunTy"_s, u"frmBaseJunTy"_s, u"전도금 분류"_s, true, true},
    {Kind::Item, u"mitmBaseJunIte"_s, u"전도금 계정"_s, u""_s, u"TfrmBaseJunItem"_s, u"frmBaseJunItem"_s, u"전도금 계정"_s, true, true},
    {Kind::Item, u"mitmGmBeList"_s, u"관리 출/퇴근 List"_s, u""_s, u"TfrmGmBeList"_s, u"frmGmBeList"_s, u"관리 출/퇴근 List"_s, false, false},
    {Kind::Item, u"mitmBaseUser"_s, u"사용자정보"_s, u""_s, u"TfrmNMITuser"_s, u"frmNMITuser"_s, u"사용자정보"_s, false, true},
    {Kind::Item, u"mitmBaseAudit"_s, u"변경이력"_s, u""_s, u"TfrmBaseAudit"_s, u"frmBaseAudit"_s, u"변경이력"_s, false, true},
    {Kind::Item, u"mitmExit"_s, u"작업종료"_s, u"Alt+X"_s, u""_s, u""_s, u""_s, false, false},
    {Kind::Top, u"N26"_s, u"실행입력"_s},
    {Kind::Item, u"mitmBaseGiSubC"_s, u"실행입력"_s, u""_s, u"TfrmBaseGiSubC"_s, u"frmBaseGiSubC"_s, u"실행입력"_s, false, false},
    {Kind::Item, u"mitmGmBuCon"_s, u"부분책임계약"_s, u""_s, u"TfrmGmBuCon"_s, u"frmGmBuCon"_s, u"부분책임계약"_s, false, true},
    {Kind::Item, u"mitmGmDemExe"_s, u"전체실행"_s, u""_s, u"TfrmGmDemExe"_s, u"frmGmDemExe"_s, u"전체실행"_s, false, true},
    {Kind::Top, u"N28"_s, u"식대"_s},
    {Kind::Item, u"mitmGmNmLabor"_s, u"식대 기초정보"_s, u""_s, u"TfrmGmNmLabor"_s, u"frmGmNmLabor"_s, u"식대기초정보"_s, false, false},
    {Kind::Item, u"mitmGmEtc"_s, u"식대표 작성"_s, u""_s, u"TfrmGmEtc"_s, u"frmGmEtc"_s, u"식대표작성"_s, false, false},
    {Kind::Top, u"N30"_s, u"숙소"_s},
    {Kind::Item, u"mitmBaseRoom"_s, u"숙소 기초정보"_s, u""_s, u"TfrmBaseRoom"_s, u"frmBaseRoom"_s, u"숙소 기초정보"_s, false, false},
    {Kind::Item, u"mitmGmWorkRoom"_s, u"현장숙소현황"_s, u""_s, u"TfrmGmWorkRoom"_s, u"frmGmWorkRoom"_s, u"현장숙소현황"_s, false, false},
    {Kind::Top, u"N33"_s, u"부분책임"_s},
    {Kind::Item, u"mitmBaseBubun"_s, u"부분책임 기초정보"_s, u""_s, u"TfrmBaseBubun"_s, u"frmBaseBubun"_s, u"부분책임 기초정보"_s, false, false},
    {Kind::Item, u"mitmGmBuDem"_s, u"부분책임공사 기성청구"_s, u""_s, u"TfrmGmBuDem"_s, u"frmGmBuDem"_s, u"부분책임공사-기성청구"_s, false, true},
    {Kind::Top, u"N34"_s, u"전도금 관리"_s},
    {Kind::Item, u"mitmGmJunExe"_s, u"전도금 실행내역"_s, u""_s, u"TfrmGmJunExe"_s, u"frmGmJunExe"_s, u"전도금 실행내역"_s, false, false},
    {Kind::Item, u"mitmGmJunInOut"_s, u"전도금 입력"_s, u""_s, u"TfrmGmJunInOut"_s, u"frmGmJunInOut"_s, u"전도금 입력"_s, false, false},
    {Kind::Item, u"mitmGmJunIOVw"_s, u"전도금 을지"_s, u""_s, u"TfrmGmJunInOutVw"_s, u"frmGmJunInOutVw"_s, u"전도금 을지"_s, false, false},
    {Kind::Item, u"mitmGmJunSum"_s, u"전도금 갑지"_s, u""_s, u"TfrmGmJunSum"_s, u"frmGmJunSum"_s, u"전도금 갑지"_s, false, false},
    {Kind::Top, u"N35"_s, u"노임서류 갑지"_s},
    {Kind::Item, u"mitmGmNoimExe"_s, u"노임서류 갑지 실행분 기초"_s, u""_s, u"TfrmGmNoimExe"_s, u"frmGmNoimExe"_s, u"노임서류 갑지 실행분 기초"_s, false, false},
    {Kind::Item, u"mitmBaseTaxIte"_s, u"노임서류 갑지 본사분 기초"_s, u""_s, u"TfrmBaseTaxItem"_s, u"frmBaseTaxItem"_s, u"노임서류 갑지 본사분 기초"_s, false, false},
    {Kind::Item, u"mitmGmNoimDem"_s, u"노임서류 갑지"_s, u""_s, u"TfrmGmNoimDem"_s, u"frmGmNoimDem"_s, u"노임서류 갑지"_s, false, false},
    {Kind::Item, u"mitmGmNoimPlan"_s, u"잔여예상 투입"_s, u""_s, u"TfrmGmNoimPlan"_s, u"frmGmNoimPlan"_s, u"잔여예상 투입"_s, false, false},
    {Kind::Top, u"N36"_s, u"계좌관리"_s},
    {Kind::Item, u"mitmGmPay"_s, u"계좌관리"_s, u""_s, u"TfrmGmPay"_s, u"frmGmPay"_s, u"계좌관리"_s, false, false},
    {Kind::Top, u"N37"_s, u"결재및투입갑지"_s},
    {Kind::Item, u"mitmGmExeInput"_s, u"현장별 실행대비 리스트"_s, u""_s, u"TfrmGmExeInput"_s, u"frmGmExeInput"_s, u"현장별 실행대비 리스트"_s, false, false},
    {Kind::Item, u"mitmGmNmGian"_s, u"현장별 노무비 지급 리스트"_s, u""_s, u"TfrmGmNmGian"_s, u"frmGmNmGian"_s, u"현장별 노무비 지급 리스트"_s, false, false},
    {Kind::Item, u"mitmGmJunGian"_s, u"현장별 전도금 지급 리스트"_s, u""_s, u"TfrmGmJunGian"_s, u"frmGmJunGian"_s, u"현장별 전도금 지급 리스트"_s, false, false},
    {Kind::Item, u"mitmBaseItemR"_s, u"투입갑지 대표항목"_s, u""_s, u"TfrmBaseItemR"_s, u"frmBaseItemR"_s, u"투입갑지 대표항목"_s, true, true},
    {Kind::Item, u"mitmBaseItemS"_s, u"투입갑지 상세항목"_s, u""_s, u"TfrmBaseItemS"_s, u"frmBaseItemS"_s, u"투입갑지 상세항목"_s, true, true},
    {Kind::Item, u"mitmGmAgr"_s, u"투입갑지 계약/실행"_s, u""_s, u"TfrmGmAgr"_s, u"frmGmAgr"_s, u"투입갑지 계약/실행"_s, false, false},
    {Kind::Item, u"mitmGmAgrChg"_s, u"현장 변경계약관리"_s, u""_s, u"TfrmGmAgrChg"_s, u"frmGmAgrChg"_s, u"현장 변경계약관리"_s, false, false},
    {Kind::Item, u"mitmGmInput"_s, u"현장 투입관리"_s, u""_s, u"TfrmGmInput"_s, u"frmGmInPut"_s, u"현장투입관리"_s, false, false},
    {Kind::Item, u"mitmGMINPUTKYW"_s, u"현장경비 투입입력"_s, u""_s, u"TfrmGmInputKyungW"_s, u"frmGmInputKyungW"_s, u"현장경비 투입 입력"_s, false, false},
    {Kind::Item, u"mitmGMINPUTKYU"_s, u"현장별 현장경비 투입현황"_s, u""_s, u"TfrmGmInputKyung"_s, u"frmGmInputKyung"_s, u"현장별 현장경비 투입현황"_s, false, false},
    {Kind::Top, u"N38"_s, u"원가관리"_s},
    {Kind::Item, u"mitmGmBuSite"_s, u"현장별 부분책임집계표 "_s, u""_s, u"TfrmGmBuSite"_s, u"frmGmBuSite"_s, u"부분책임공사-현장별집계표"_s, false, true},
    {Kind::Item, u"mitmGmBuMonth"_s, u"월별 부분책임집계표"_s, u""_s, u"TfrmGmBuMonth"_s, u"frmGmBuMonth"_s, u"부분책임공사-월별집계표"_s, false, true},
    {Kind::Item, u"mitmGmDem"_s, u"현장별 기성 청구현황"_s, u""_s, u"TfrmGmDem"_s, u"frmGmDem"_s, u"현장별 기성 청구현황"_s, false, false},
    {Kind::Item, u"mitmGmDemEtc"_s, u"기타공사 기성 청구관리"_s, u""_s, u"TfrmGmDemEtc"_s, u"frmGmDemEtc"_s, u"기타공사 기성관리"_s, false, false},
    {Kind::Item, u"mitmGmSafeAgr"_s, u"현장별 간접비 청구현황"_s, u""_s, u"TfrmGmSafeAgr"_s, u"frmGmSafeAgr"_s, u"현장별 간접비 청구현황"_s, false, false},
    {Kind::Item, u"mitmGmDemPlan"_s, u"현장별 매출현황집계표"_s, u""_s, u"TfrmGmDemPlan"_s, u"frmGmDemPlan"_s, u"현장별 매출현황집계표"_s, false, false},
    {Kind::Item, u"mitmGmInputTotal"_s, u"현장별 투입 총괄표"_s, u""_s, u"TfrmGmDemTot"_s, u"frmGmDemTot"_s, u"현장별 투입 총괄표"_s, false, false},
    {Kind::Top, u"mitmGMJajae"_s, u"   자재   "_s},
    {Kind::Item, u"mitmGMJajaeInp"_s, u"자재비 관리"_s, u""_s, u"TfrmGmJJCust"_s, u"frmGmJJCust"_s, u"자재비 관리"_s, false, false},
    {Kind::Item, u"mitmGMJajaeDem"_s, u"자재비 청구"_s, u""_s, u"TfrmGmJJInDem"_s, u"frmGmJJInDem"_s, u"자재비 청구"_s, false, false},
    {Kind::Item, u"mitmGMJajae1"_s, u"현장별 자재비 집계"_s, u""_s, u"TfrmGmJJSite"_s, u"frmGmJJSite"_s, u"현장별 자재비 집계"_s, false, false},
    {Kind::Item, u"mitmGMJajae2"_s, u"거래처별 자재비 청구"_s, u""_s, u"TfrmGmJJInDemInq"_s, u"frmGmJJInDemInq"_s, u"거래처별 자재비 청구"_s, false, false},
    {Kind::Item, u"mitmGMJajae3"_s, u"거래처/현장별 자재비 청구"_s, u""_s, u"TfrmGmJJInDemInq1"_s, u"frmGmJJInDemInq1"_s, u"거래처/현장별 자재비 청구"_s, false, false},
    {Kind::Item, u"mitmGMJangAgr"_s, u"장비/외주공사비 계약"_s, u""_s, u"TfrmGMJangAgr"_s, u"frmGMJangAgr"_s, u"장비/외주공사비 계약"_s, false, false},
    {Kind::Item, u"mitmGMJangDem"_s, u"장비/외주공사비 기성청구/지급"_s, u""_s, u"TfrmGmJangDem"_s, u"frmGMJangDem"_s, u"장비/외주공사비 기성청구"_s, false, false},
    {Kind::Item, u"mitmGMJang1"_s, u"장비/외주공사비 기성청구/대금지급현황"_s, u""_s, u"TfrmGmJangDemSel"_s, u"frmGMJangDemSel"_s, u"장비/외주공사비 기성청구/대금지급"_s, false, false},
    {Kind::Item, u"mitmGMJang2"_s, u"장비/외주공사비 청구금액1"_s, u""_s, u"TfrmGmJangDem1"_s, u"frmGMJangDem1"_s, u"장비/외주공사비 청구금액1"_s, false, false},
    {Kind::Item, u"mitmGMJang3"_s, u"장비/외주공사비 청구금액2"_s, u""_s, u"TfrmGmJangDem2"_s, u"frmGMJangDem2"_s, u"장비/외주공사비 청구금액2"_s, false, false},
    {Kind::Item, u"mitmBaseCustTy"_s, u"거래처 분류코드"_s, u""_s, u"TfrmBaseCustTy"_s, u"frmBaseCustTy"_s, u"거래처 분류코드"_s, false, false},
    {Kind::Item, u"mitmBaseCust"_s, u"거래처 추가정보"_s, u""_s, u"TfrmBaseCust"_s, u"frmBaseCust"_s, u"거래처 추가정보"_s, false, false},
    {Kind::Top, u"N12"_s, u"Help"_s},
    {Kind::Item, u"About1"_s, u"About"_s, u""_s, u""_s, u""_s, u""_s, false, false},
    {Kind::Item, u"N7"_s, u"홈페이지"_s, u""_s, u""_s, u""_s, u""_s, false, false},    };
    QList<MenuEntry> out;
    for (const auto &row : rows) {
        out.append(row);
        for (const auto &[after, separator] : kSeparatorsAfter) {
            // Names are compared exactly and with case, so a key must match the table's spelling:
            // mitmGMJajaeDem, not mitmGmJajaeDem.
            if (row.name == after)
                out.append(MenuEntry{Kind::Separator, separator});
        }
    }
    return out;
}

} // namespace

// Built on the first call, under the language's guarantee that a static local is initialised once,
// and never changed afterwards. References and pointers into it can therefore be held for the
// whole run.
const QList<MenuEntry> &mainMenuEntries()
{
    static const QList<MenuEntry> entries = build();
    return entries;
}

// Linear search in display order that returns the first entry with exactly that name which is not
// a separator. Top rows can be found, but separator names never resolve. The returned pointer
// refers into the static list.
const MenuEntry *findMenuEntry(const QString &name)
{
    for (const auto &e : mainMenuEntries()) {
        if (e.name == name && e.kind != Kind::Separator)
            return &e;
    }
    return nullptr;
}

} // namespace qx::app
