-- Menu rights on the database: what a user may read and write follows from the rights the
-- member's administrator gave them in 사용자정보, whatever command their client sends.
--
-- One catalogue names, for each menu item, the tables its window reads and writes
-- (qx_guard.menu_table). A write to a table needs read/write right ("0" in menulimit, or no row
-- for that item) on some menu item that writes it; a read needs read-only or read/write right on
-- some item that reads or writes it. The tables every window looks things up in (code tables,
-- sites, customers, the print options) are readable by every user (qx_guard.table_rule). The
-- administrator keeps to the administrator's items. The code tables that the windows unlock with
-- the administrator's password are written only after the server has confirmed that password in
-- the same session. Head office only items stay closed to users bound to a site.
--
-- A window issue that adds tables adds its rows here, in a migration of its own.

create table qx_guard.menu (
    menucode         varchar(20) primary key, -- the menu item's name without "mitm"
    caption          text not null,           -- as the menu shows it, for the refusals
    head_office_only boolean not null default false,
    admin_menu       boolean not null default false
);

create table qx_guard.menu_table (
    menucode   varchar(20) not null references qx_guard.menu,
    table_name name not null,
    writes     boolean not null,
    primary key (menucode, table_name)
);

create table qx_guard.table_rule (
    table_name   name primary key,
    open_read    boolean not null default false, -- every user reads it
    open_write   boolean not null default false, -- every user writes it (their own settings)
    admin_unlock boolean not null default false  -- written only after the administrator check
);

revoke all on qx_guard.menu, qx_guard.menu_table, qx_guard.table_rule
    from public, qorvanex_user, qorvanex_admin;

insert into qx_guard.menu (menucode, caption, head_office_only, admin_menu) values
    ('BaseGongTy', '공사유형관리', false, false),
    ('BaseNmChTy', '노임청구 분류', true, false),
    ('BaseNmChIt', '노임청구 계정', true, false),
    ('BaseJunTy', '전도금 분류', true, false),
    ('BaseJunIte', '전도금 계정', true, false),
    ('BaseItemR', '투입갑지 대표항목', true, false),
    ('BaseItemS', '투입갑지 상세항목', true, false),
    ('BaseOcct', '직종추가정보', false, false),
    ('BaseTaxIte', '노임서류 갑지 본사분 기초', false, false),
    ('BaseBubun', '부분책임 기초정보', false, false),
    ('BaseCustTy', '거래처 분류코드', false, false),
    ('BaseCust', '거래처 추가정보', false, false),
    ('BaseSite', '현장추가정보', false, false),
    ('BaseNmConf', '환경설정', false, false),
    ('BaseUser', '사용자정보', false, true),
    ('BaseGiSubC', '실행입력', false, false),
    ('GmDemExe', '전체실행', false, false),
    ('GmAgr', '투입갑지 계약/실행', true, false),
    ('GmAgrChg', '현장 변경계약관리', true, false),
    ('GmNoimDem', '노임서류 갑지', false, false),
    ('GmNoimExe', '노임서류 갑지 실행분 기초', false, false),
    ('GmNoimPlan', '잔여예상 투입', false, false),
    ('GmExeInput', '현장별 실행대비 리스트', true, false),
    ('GmNmGian', '현장별 노무비 지급 리스트', true, false),
    ('GmJunGian', '현장별 전도금 지급 리스트', true, false),
    ('GmBeList', '관리 출/퇴근 List', true, false),
    ('GmJunInOut', '전도금 입력', false, false),
    ('GmJunIOVw', '전도금 을지', false, false),
    ('GmJunSum', '전도금 갑지', false, false),
    ('GmJunExe', '전도금 실행내역', false, false),
    ('GmNmLabor', '식대 기초정보', false, false),
    ('GmEtc', '식대표 작성', false, false),
    ('BaseRoom', '숙소 기초정보', false, false),
    ('GmPay', '계좌관리', false, false),
    ('GmWorkRoom', '현장숙소현황', false, false),
    ('GmBuCon', '부분책임계약', false, false),
    ('GmBuDem', '부분책임공사 기성청구', false, false),
    ('GmBuSite', '현장별 부분책임집계표', true, false),
    ('GmBuMonth', '월별 부분책임집계표', true, false),
    ('GmInput', '현장 투입관리', true, false),
    ('GMINPUTKYW', '현장경비 투입입력', true, false),
    ('GMINPUTKYU', '현장별 현장경비 투입현황', true, false),
    ('GmDem', '현장별 기성 청구현황', true, false),
    ('GmDemEtc', '기타공사 기성 청구관리', true, false),
    ('GmDemPlan', '현장별 매출현황집계표', true, false),
    ('GmInputTotal', '현장별 투입 총괄표', true, false),
    ('GmSafeAgr', '현장별 간접비 청구현황', true, false),
    ('GMJajaeInp', '자재비 관리', false, false),
    ('GMJajaeDem', '자재비 청구', false, false),
    ('GMJajae2', '거래처별 자재비 청구', false, false),
    ('GMJangAgr', '장비/외주공사비 계약', false, false),
    ('GMJangDem', '장비/외주공사비 기성청구/지급', false, false),
    ('GMJang1', '장비/외주공사비 기성청구/대금지급현황', false, false),
    ('GMJang2', '장비/외주공사비 청구금액1', false, false),
    ('GMJang3', '장비/외주공사비 청구금액2', false, false),
    ('GMJajae3', '거래처/현장별 자재비 청구', false, false),
    ('GMJajae1', '현장별 자재비 집계', false, false),
    ('BaseAudit', '변경이력', false, true);

insert into qx_guard.menu_table (menucode, table_name, writes) values
    ('BaseGongTy', 'sitetype', true),
    ('BaseNmChTy', 'gmitemnca', true),
    ('BaseNmChTy', 'gmitemncb', false),
    ('BaseNmChIt', 'gmitemncb', true),
    ('BaseNmChIt', 'gmitemnca', false),
    ('BaseJunTy', 'gmitemp', true),
    ('BaseJunTy', 'gmitema', false),
    ('BaseJunIte', 'gmitema', true),
    ('BaseJunIte', 'gmitemp', false),
    ('BaseItemR', 'gmitemb', true),
    ('BaseItemR', 'gmitems', false),
    ('BaseItemS', 'gmitems', true),
    ('BaseItemS', 'gmitemb', false),
    ('BaseOcct', 'gmocctype', true),
    ('BaseOcct', 'occtype', false),
    ('BaseTaxIte', 'gmitemncv', true),
    ('BaseTaxIte', 'site', false),
    ('BaseBubun', 'gmitembu', true),
    ('BaseBubun', 'site', false),
    ('BaseCustTy', 'custtype', true),
    ('BaseCust', 'customeroption', true),
    ('BaseCust', 'customer', false),
    ('BaseCust', 'custtype', false),
    ('BaseSite', 'site', true),
    ('BaseSite', 'sitenote', true),
    ('BaseSite', 'sitemagam', true),
    ('BaseSite', 'customer', false),
    ('BaseSite', 'sitetype', false),
    ('BaseSite', 'puser', false),
    ('BaseSite', 'prgmenu', false),
    ('BaseNmConf', 'gmnmconfig', true),
    ('BaseNmConf', 'nmconf', false),
    ('BaseUser', 'puser', true),
    ('BaseUser', 'member', true),
    ('BaseUser', 'menulimit', true),
    ('BaseUser', 'company', true),
    ('BaseUser', 'prgmenu', false),
    ('BaseUser', 'site', false),
    ('BaseGiSubC', 'gmsubconstup', true),
    ('BaseGiSubC', 'gmsubconst', true),
    ('BaseGiSubC', 'gmdemexe', true),
    ('BaseGiSubC', 'gmbucon', true),
    ('BaseGiSubC', 'gmbudem', true),
    ('BaseGiSubC', 'gmitemncb', false),
    ('BaseGiSubC', 'gmitemp', false),
    ('BaseGiSubC', 'customer', false),
    ('GmDemExe', 'gmdemexe', true),
    ('GmDemExe', 'gmbucon', true),
    ('GmDemExe', 'gmsubconstup', false),
    ('GmDemExe', 'gmsubconst', false),
    ('GmAgr', 'gmconexed', true),
    ('GmAgr', 'gmitems', false),
    ('GmAgr', 'gmitemb', false),
    ('GmAgr', 'sitenote', false),
    ('GmAgr', 'gmnoimexe', false),
    ('GmAgr', 'gmjangagr', false),
    ('GmAgrChg', 'gmconh', true),
    ('GmAgrChg', 'site', false),
    ('GmNoimDem', 'gmnoimdem', true),
    ('GmNoimDem', 'gmnoimmeno', true),
    ('GmNoimDem', 'gmnoimexe', false),
    ('GmNoimDem', 'gmitemnca', false),
    ('GmNoimDem', 'gmitemncb', false),
    ('GmNoimDem', 'gmitemncv', false),
    ('GmNoimDem', 'gmsubconst', false),
    ('GmNoimDem', 'customer', false),
    ('GmNoimDem', 'sitenote', false),
    ('GmNoimDem', 'workmon', false),
    ('GmNoimDem', 'gmocctype', false),
    ('GmNoimDem', 'gmetcmast', false),
    ('GmNoimDem', 'gmetcdetail', false),
    ('GmNoimDem', 'gmworkroom', false),
    ('GmNoimDem', 'gmdkumk', false),
    ('GmNoimDem', 'gmitema', false),
    ('GmNoimDem', 'gmitemp', false),
    ('GmNoimDem', 'gmbuexe', false),
    ('GmNoimDem', 'gmitembu', false),
    ('GmNoimExe', 'gmnoimexe', true),
    ('GmNoimExe', 'gmnoimdem', true),
    ('GmNoimExe', 'gmitemncb', false),
    ('GmNoimExe', 'gmitemnca', false),
    ('GmNoimExe', 'gmsubconst', false),
    ('GmNoimExe', 'gmsubconstup', false),
    ('GmNoimExe', 'gmdemexe', false),
    ('GmNoimExe', 'customer', false),
    ('GmNoimPlan', 'gmnoimplan', true),
    ('GmNoimPlan', 'gmnoimmeno', true),
    ('GmNoimPlan', 'gmnoimexe', false),
    ('GmNoimPlan', 'gmnoimdem', false),
    ('GmNoimPlan', 'gmitemncb', false),
    ('GmNoimPlan', 'gmitemnca', false),
    ('GmNoimPlan', 'gmsubconst', false),
    ('GmNoimPlan', 'customer', false),
    ('GmNoimPlan', 'member', false),
    ('GmExeInput', 'site', false),
    ('GmExeInput', 'sitenote', false),
    ('GmExeInput', 'puser', false),
    ('GmExeInput', 'gmnoimexe', false),
    ('GmExeInput', 'gmnoimdem', false),
    ('GmExeInput', 'gmitemncb', false),
    ('GmExeInput', 'gmitemnca', false),
    ('GmNmGian', 'workmon', false),
    ('GmNmGian', 'gmocctype', false),
    ('GmNmGian', 'gmworkroom', false),
    ('GmNmGian', 'roomadmin', false),
    ('GmNmGian', 'gmetcmast', false),
    ('GmNmGian', 'site', false),
    ('GmNmGian', 'sitenote', false),
    ('GmNmGian', 'puser', false),
    ('GmJunGian', 'gmdkumk', false),
    ('GmJunGian', 'site', false),
    ('GmJunGian', 'sitenote', false),
    ('GmJunGian', 'puser', false),
    ('GmBeList', 'labor', false),
    ('GmBeList', 'occtype', false),
    ('GmBeList', 'gmocctype', false),
    ('GmBeList', 'site', false),
    ('GmBeList', 'puser', false),
    ('GmBeList', 'beiworkday', false),
    ('GmBeList', 'beoworkday', false),
    ('GmBeList', 'beday', false),
    ('GmBeList', 'betime', false),
    ('GmBeList', 'betime2', false),
    ('GmBeList', 'betime3', false),
    ('GmBeList', 'customer', false),
    ('GmBeList', 'gmnmconfig', false),
    ('GmJunInOut', 'gmdkumk', true),
    ('GmJunInOut', 'gmdkumkphoto', true),
    ('GmJunInOut', 'gmitema', false),
    ('GmJunInOut', 'subconst', false),
    ('GmJunIOVw', 'gmdkumk', false),
    ('GmJunIOVw', 'gmitema', false),
    ('GmJunIOVw', 'gmitemp', false),
    ('GmJunSum', 'gmdkumkexe', false),
    ('GmJunSum', 'gmdkumk', false),
    ('GmJunSum', 'gmitema', false),
    ('GmJunSum', 'gmitemp', false),
    ('GmJunExe', 'gmdkumkexe', true),
    ('GmJunExe', 'gmitemp', false),
    ('GmJunExe', 'gmsubconstup', false),
    ('GmJunExe', 'gmdemexe', false),
    ('GmNmLabor', 'laboroption', true),
    ('GmNmLabor', 'labor', false),
    ('GmNmLabor', 'nmconf', false),
    ('GmEtc', 'gmetcmast', true),
    ('GmEtc', 'gmetcdetail', true),
    ('GmEtc', 'tm_gmetctemp', true),
    ('GmEtc', 'laboroption', false),
    ('GmEtc', 'nmconf', false),
    ('GmEtc', 'labor', false),
    ('GmEtc', 'occtype', false),
    ('GmEtc', 'subconst', false),
    ('GmEtc', 'customer', false),
    ('GmEtc', 'beiworkday', false),
    ('GmEtc', 'beoworkday', false),
    ('GmEtc', 'workmon', false),
    ('GmEtc', 'gmocctype', false),
    ('GmEtc', 'gmsubconst', false),
    ('BaseRoom', 'roomadmin', true),
    ('BaseRoom', 'roomitem', true),
    ('BaseRoom', 'roomusradd', true),
    ('BaseRoom', 'bank', false),
    ('BaseRoom', 'branch', false),
    ('BaseRoom', 'vw_nm_bank', false),
    ('BaseRoom', 'customer', false),
    ('BaseRoom', 'gmitema', false),
    ('GmPay', 'gmpayment', true),
    ('GmPay', 'labor', false),
    ('GmPay', 'workmon', false),
    ('GmPay', 'bank', false),
    ('GmPay', 'customer', false),
    ('GmPay', 'roomadmin', false),
    ('GmPay', 'gmworkroom', false),
    ('GmPay', 'gmetcmast', false),
    ('GmPay', 'gmnoimdem', false),
    ('GmPay', 'gmitemncb', false),
    ('GmPay', 'gmitemncv', false),
    ('GmWorkRoom', 'gmworkroom', true),
    ('GmWorkRoom', 'gmdkumk', true),
    ('GmWorkRoom', 'gmworkroomdkumk', true),
    ('GmWorkRoom', 'roomadmin', false),
    ('GmWorkRoom', 'roomitem', false),
    ('GmWorkRoom', 'customer', false),
    ('GmBuCon', 'gmbucon', true),
    ('GmBuCon', 'gmsubconstup', false),
    ('GmBuCon', 'gmsubconst', false),
    ('GmBuCon', 'customer', false),
    ('GmBuDem', 'gmbudem', true),
    ('GmBuDem', 'gmbuexe', true),
    ('GmBuDem', 'gmbumast', true),
    ('GmBuDem', 'gmbucon', false),
    ('GmBuDem', 'gmsubconstup', false),
    ('GmBuDem', 'gmsubconst', false),
    ('GmBuDem', 'gmitembu', false),
    ('GmBuDem', 'workmon', false),
    ('GmBuDem', 'gmetcmast', false),
    ('GmBuDem', 'gmetcdetail', false),
    ('GmBuDem', 'gmworkroom', false),
    ('GmBuDem', 'occtype', false),
    ('GmBuDem', 'gmocctype', false),
    ('GmBuDem', 'customer', false),
    ('GmBuSite', 'gmdemexe', false),
    ('GmBuSite', 'gmsubconstup', false),
    ('GmBuSite', 'gmsubconst', false),
    ('GmBuSite', 'gmbuexe', false),
    ('GmBuSite', 'gmitembu', false),
    ('GmBuSite', 'site', false),
    ('GmBuSite', 'sitenote', false),
    ('GmBuSite', 'puser', false),
    ('GmBuMonth', 'gmbuexe', false),
    ('GmBuMonth', 'gmdemexe', false),
    ('GmBuMonth', 'gmsubconstup', false),
    ('GmBuMonth', 'gmsubconst', false),
    ('GmBuMonth', 'gmitembu', false),
    ('GmBuMonth', 'gmnoimexe', false),
    ('GmBuMonth', 'gmnoimdem', false),
    ('GmBuMonth', 'gmitemncb', false),
    ('GmBuMonth', 'gmitemnca', false),
    ('GmInput', 'gminpd', true),
    ('GmInput', 'gminpm', true),
    ('GmInput', 'gminpmemo', true),
    ('GmInput', 'gmitemb', false),
    ('GmInput', 'gmitems', false),
    ('GmInput', 'gmconexed', false),
    ('GmInput', 'gmconh', false),
    ('GmInput', 'gmdem', false),
    ('GmInput', 'gmnoimdem', false),
    ('GmInput', 'gmitemncb', false),
    ('GmInput', 'gmitemnca', false),
    ('GmInput', 'gmitemncv', false),
    ('GmInput', 'gmdkumk', false),
    ('GmInput', 'gmitema', false),
    ('GmInput', 'gmitemp', false),
    ('GmInput', 'gmjjinput', false),
    ('GmInput', 'gmjangdem', false),
    ('GmInput', 'workmon', false),
    ('GmInput', 'nmconf', false),
    ('GMINPUTKYW', 'gmitemb', false),
    ('GMINPUTKYW', 'gmitems', false),
    ('GMINPUTKYW', 'workmon', false),
    ('GMINPUTKYW', 'nmconf', false),
    ('GMINPUTKYU', 'gmitemb', false),
    ('GMINPUTKYU', 'gmitems', false),
    ('GMINPUTKYU', 'gminpd', false),
    ('GmDem', 'gmdem', true),
    ('GmDem', 'site', false),
    ('GmDem', 'customer', false),
    ('GmDem', 'sitenote', false),
    ('GmDem', 'gmdemetc', false),
    ('GmDemEtc', 'gmdemetc', true),
    ('GmDemPlan', 'gmdemplan', true),
    ('GmDemPlan', 'gmdemetc', true),
    ('GmDemPlan', 'gmdem', false),
    ('GmDemPlan', 'site', false),
    ('GmDemPlan', 'sitenote', false),
    ('GmDemPlan', 'sitetype', false),
    ('GmDemPlan', 'customer', false),
    ('GmInputTotal', 'gmdem', false),
    ('GmInputTotal', 'gminpd', false),
    ('GmInputTotal', 'gmitemb', false),
    ('GmInputTotal', 'gmitems', false),
    ('GmInputTotal', 'site', false),
    ('GmInputTotal', 'sitenote', false),
    ('GmInputTotal', 'puser', false),
    ('GmSafeAgr', 'gmnmsafeagr', true),
    ('GmSafeAgr', 'gmnmsafedem', true),
    ('GmSafeAgr', 'site', false),
    ('GMJajaeInp', 'gmjjinput', true),
    ('GMJajaeInp', 'gmjjinputd', true),
    ('GMJajaeInp', 'gmmagam', true),
    ('GMJajaeInp', 'customer', false),
    ('GMJajaeInp', 'customeroption', false),
    ('GMJajaeInp', 'site', false),
    ('GMJajaeInp', 'ordmast', false),
    ('GMJajaeDem', 'gmjjindem', true),
    ('GMJajaeDem', 'gmjjinput', false),
    ('GMJajaeDem', 'customer', false),
    ('GMJajaeDem', 'customeroption', false),
    ('GMJajae2', 'gmjjindem', false),
    ('GMJajae2', 'gmjjinput', false),
    ('GMJajae2', 'customer', false),
    ('GMJajae2', 'customeroption', false),
    ('GMJangAgr', 'gmjangagr', true),
    ('GMJangAgr', 'customer', false),
    ('GMJangDem', 'gmjangdem', true),
    ('GMJangDem', 'gmjangagr', false),
    ('GMJangDem', 'customer', false),
    ('GMJang1', 'gmjangdem', true),
    ('GMJang1', 'gmjangagr', false),
    ('GMJang1', 'customer', false),
    ('GMJang2', 'gmjangdem', true),
    ('GMJajae3', 'gmjjindem', false),
    ('GMJajae3', 'gmjjinput', false),
    ('GMJajae3', 'customer', false),
    ('GMJajae3', 'customeroption', false),
    ('GMJajae1', 'gmmagam', false),
    ('GMJajae1', 'gmjjinput', false),
    ('GMJajae1', 'ordmast', false),
    ('GMJajae1', 'customer', false),
    ('GMJajae1', 'customeroption', false),
    ('BaseAudit', 'auditlog', false);

insert into qx_guard.table_rule (table_name, open_read, open_write, admin_unlock)
select t, true, t in ('prtopt', 'tm_gmetctemp'), false
from unnest(array[
    -- the member, its users and the menu, as the main window reads them at login
    'member', 'enter', 'company', 'puser', 'menulimit', 'prgmenu', 'notice',
    -- print options and approvers of every printed report, the lookups' own work table
    'prtopt', 'sign', 'signdetail', 'tm_gmetctemp',
    -- sites and their closing marks, customers, occupations, banks
    'site', 'sitetype', 'sitenote', 'sitemagam', 'subconst', 'customer', 'custtype',
    'customeroption', 'occtype', 'gmocctype', 'bank', 'branch', 'vw_nm_bank',
    -- the code tables and the work-type breakdown the ledgers are keyed by
    'gmitemnca', 'gmitemncb', 'gmitemp', 'gmitema', 'gmitemb', 'gmitems', 'gmitemncv',
    'gmitembu', 'gmsubconstup', 'gmsubconst', 'nmconf', 'gmnmconfig',
    'beday', 'betime', 'betime2', 'betime3']) t;

update qx_guard.table_rule set admin_unlock = true
where table_name in ('gmitemnca', 'gmitemncb', 'gmitemp', 'gmitema', 'gmitemb', 'gmitems',
                     'gmnmconfig');

-- The right of the request's user on a menu item: 0 read/write, 1 read only, 2 no access. No row
-- means read/write, as the menu shows it; a value that is not one of the three means no access.
create function qx_guard.right_of(id jsonb, item text) returns int
language sql stable
set search_path = pg_catalog, public
as $$
    select coalesce(
        (select case when btrim(l.mnlimit) in ('0', '1', '2') then btrim(l.mnlimit)::int
                     else 2 end
         from menulimit l
         where l.puser_member_mid = id ->> 'm' and l.puser_program_prgcode = '61'
           and l.puser_puid = id ->> 'p' and lower(btrim(l.mncode)) = lower(item)
         order by 1 desc
         limit 1),
        0)
$$;

-- Whether the request may read (want_write false) or write the table.
create function qx_guard.may(id jsonb, t name, want_write boolean) returns boolean
language plpgsql stable
set search_path = pg_catalog, qx_guard
as $$
declare
    rule qx_guard.table_rule;
begin
    if id is null then
        return true; -- tools and migrations (qx_guard.me() refuses a command role without one)
    end if;
    select * into rule from table_rule where table_name = t;
    if id ->> 'a' = '1' then
        -- The administrator reads what every user reads, and writes through its own items only.
        return (not want_write and coalesce(rule.open_read, false))
            or exists (select from menu_table mt join menu m using (menucode)
                       where mt.table_name = t and m.admin_menu
                         and (mt.writes or not want_write));
    end if;
    if found then
        if want_write and rule.admin_unlock and coalesce(id ->> 'u', '0') <> '1' then
            return false;
        end if;
        if (want_write and rule.open_write) or (not want_write and rule.open_read) then
            return true;
        end if;
    end if;
    return exists (
        select from menu_table mt join menu m using (menucode)
        where mt.table_name = t and not m.admin_menu
          and (mt.writes or not want_write)
          and (not m.head_office_only or btrim(coalesce(id ->> 's', '')) = '')
          and right_of(id, m.menucode) <= case when want_write then 0 else 1 end);
end $$;

-- The refusal, naming the menu items that would allow it.
create function qx_guard.refuse(id jsonb, t name, want_write boolean) returns void
language plpgsql stable
set search_path = pg_catalog, qx_guard
as $$
declare
    items text;
begin
    if id ->> 'a' = '1' then
        raise exception '관리자는 사용자정보와 변경이력 메뉴만 사용할 수 있습니다.'
            using errcode = 'QX031', detail = format('%s: administrator', t);
    end if;
    select string_agg(distinct m.caption, ', ') into items
    from menu_table mt join menu m using (menucode)
    where mt.table_name = t and not m.admin_menu and (mt.writes or not want_write);
    if want_write and exists (select from table_rule r where r.table_name = t and r.admin_unlock)
       and coalesce(id ->> 'u', '0') <> '1' then
        raise exception '관리자 확인 후에 저장할 수 있습니다 (%).', coalesce(items, t)
            using errcode = 'QX032', detail = format('%s: administrator check required', t);
    end if;
    if want_write then
        raise exception '''%'' 메뉴의 저장 권한이 없습니다.', coalesce(items, t)
            using errcode = 'QX031', detail = format('%s: no read/write right', t);
    end if;
    raise exception '''%'' 메뉴의 사용 권한이 없습니다.', coalesce(items, t)
        using errcode = 'QX031', detail = format('%s: no read right', t);
end $$;

-- What a read of the table may see: '' for every site, or the one site of a site-bound user.
-- Refuses a read without the right.
create function qx_guard.read_scope(t name) returns text
language plpgsql stable security definer
set search_path = pg_catalog, qx_guard
as $$
declare
    id constant jsonb := qx_guard.me();
begin
    if not qx_guard.may(id, t, false) then
        perform qx_guard.refuse(id, t, false);
    end if;
    return btrim(coalesce(id ->> 's', ''));
end $$;

-- Statement trigger of every table: a write needs the right, checked once per statement (also
-- for a statement that changes no row, so that probing is refused too).
create function qx_guard.write_guard() returns trigger
language plpgsql security definer
set search_path = pg_catalog, qx_guard
as $$
declare
    id constant jsonb := qx_guard.me();
begin
    if not qx_guard.may(id, tg_table_name, true) then
        perform qx_guard.refuse(id, tg_table_name, true);
    end if;
    return null;
end $$;

revoke all on function qx_guard.right_of(jsonb, text), qx_guard.may(jsonb, name, boolean),
    qx_guard.refuse(jsonb, name, boolean), qx_guard.read_scope(name), qx_guard.write_guard()
    from public;
grant execute on function qx_guard.read_scope(name) to qorvanex_user, qorvanex_admin,
    qorvanex_auth;

-- The tables that carry a site code, and the column that holds it. A site-bound user reads and
-- writes only the rows of their own site (codes compared without blanks around them).
create table qx_guard.site_table (
    table_name    name primary key,
    member_column name not null,
    site_column   name not null
);
revoke all on qx_guard.site_table from public, qorvanex_user, qorvanex_admin;
grant select on qx_guard.site_table to qorvanex_user, qorvanex_admin;

insert into qx_guard.site_table (table_name, member_column, site_column) values
    ('gmbucon', 'member_mid', 'bcscode'), ('gmbudem', 'member_mid', 'bdscode'),
    ('gmbuexe', 'member_mid', 'bescode'), ('gmbumast', 'member_mid', 'bmscode'),
    ('gmconexed', 'cdmid', 'cdscode'), ('gmconh', 'chmid', 'chscode'),
    ('gmdem', 'mid', 'scode'), ('gmdemexe', 'member_mid', 'descode'),
    ('gmdemplan', 'member_mid', 'gdpscode'), ('gmdkumk', 'dkmid', 'dkscode'),
    ('gmdkumkexe', 'member_mid', 'dkescode'), ('gmdkumkphoto', 'dkpmid', 'dkpscode'),
    ('gmetcdetail', 'member_mid', 'edscode'), ('gmetcmast', 'member_mid', 'emscode'),
    ('gminpd', 'idmid', 'idscode'), ('gminpm', 'immid', 'imscode'),
    ('gminpmemo', 'member_mid', 'gimscode'), ('gmitembu', 'member_mid', 'ibuscode'),
    ('gmitemncv', 'member_mid', 'incvscode'), ('gmjangagr', 'jamid', 'jascode'),
    ('gmjangdem', 'jdmid', 'jdscode'), ('gmjjindem', 'cjmid', 'cjdscode'),
    ('gmjjinput', 'cjmid', 'cjscode'), ('gmjjinputd', 'cjmid', 'cjscode'),
    ('gmmagam', 'member_mid', 'gmscode'), ('gmnmsafeagr', 'member_mid', 'nsascode'),
    ('gmnmsafedem', 'member_mid', 'nsdscode'), ('gmnoimdem', 'member_mid', 'ndscode'),
    ('gmnoimexe', 'member_mid', 'nescode'), ('gmnoimmeno', 'member_mid', 'nmscode'),
    ('gmnoimplan', 'member_mid', 'npscode'), ('gmpayment', 'member_mid', 'gpscode'),
    ('gmsubconst', 'member_mid', 'gsscode'), ('gmsubconstup', 'member_mid', 'gsuscode'),
    ('gmworkroom', 'member_mid', 'rscode'), ('gmworkroomdkumk', 'dkmid', 'dkscode'),
    ('labor', 'member_mid', 'lscode'), ('ordmast', 'site_member_mid', 'site_scode'),
    ('roomadmin', 'member_mid', 'rscode'), ('roomusradd', 'member_mid', 'ruscode'),
    ('site', 'member_mid', 'scode'), ('sitemagam', 'member_mid', 'scode'),
    ('sitenote', 'member_mid', 'scode'), ('subconst', 'site_member_mid', 'site_scode'),
    ('workmon', 'member_mid', 'wmscode');

-- (Re)makes the rules of every table of the schema: the statement trigger of the rights and the
-- row policy of reads (rights and site). Run by each migration that adds tables.
create function qx_guard.protect_tables() returns void
language plpgsql
set search_path = pg_catalog, public
as $$
declare
    t record;
    site name;
    scope text;
    rule qx_guard.table_rule;
begin
    for t in
        select c.relname
        from pg_class c join pg_namespace n on n.oid = c.relnamespace
        where n.nspname = 'public' and c.relkind in ('r', 'p')
          and c.relname not in ('member_secret', 'puser_secret', 'schema_migrations')
    loop
        execute format('drop trigger if exists qx_rights on public.%I', t.relname);
        execute format('create trigger qx_rights before insert or update or delete '
                       'on public.%I for each statement execute function qx_guard.write_guard()',
                       t.relname);

        select site_column into site from qx_guard.site_table where table_name = t.relname;
        select * into rule from qx_guard.table_rule where table_name = t.relname;
        execute format('drop policy if exists qx_read on public.%I', t.relname);
        scope := format('(select qx_guard.read_scope(%L))', t.relname);
        if site is not null then
            if not exists (select from pg_attribute
                           where attrelid = format('public.%I', t.relname)::regclass
                             and attname = site and attnum > 0 and not attisdropped) then
                raise exception 'site table %: no column %', t.relname, site;
            end if;
            execute format('create policy qx_read on public.%I using (%s = %L or btrim(%I) = %s)',
                           t.relname, scope, '', site, scope);
        elsif rule.open_read then
            -- Readable by all and bound to no site: no row policy, which would also hide the
            -- "Key (...)" detail of a duplicate from the windows that recognise it.
            execute format('alter table public.%I disable row level security', t.relname);
            continue;
        else
            execute format('create policy qx_read on public.%I using (%s is not null)',
                           t.relname, scope);
        end if;
        execute format('alter table public.%I enable row level security', t.relname);
    end loop;
    -- A user reads their own rights only; the administrator maintains everyone's.
    drop policy if exists qx_read on public.menulimit;
    create policy qx_read on public.menulimit using (
        (select qx_guard.me()) is null or (select qx_guard.me()) ->> 'a' = '1'
        or puser_puid = (select qx_guard.me()) ->> 'p');
    alter table public.menulimit enable row level security;
end $$;
revoke all on function qx_guard.protect_tables() from public;

select qx_guard.protect_tables();
