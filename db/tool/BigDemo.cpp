/*
 * Validates the member and the site count, checks that the member already has the customer and
 * account codes the rows refer to, and builds the INSERT list once. It then walks the sites in
 * batches of kSitesPerTransaction. Each batch gets its own transaction: the batch's old rows are
 * deleted table by table, then every statement runs with the member and the batch's first and last
 * site number. A failure rolls only that batch back and rethrows. The statements are written with
 * upper-case placeholders, which insertStatements swaps for the shared generators and the
 * generated column lists before any statement runs.
 */
#include "BigDemo.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

// The large data set is made on the server: every ledger is one INSERT ... SELECT over
// generate_series (sites x months x lines), so a hundred sites over five years cost a few
// statements, not a million round trips. Values that should look random come from hashtext() of
// the row's coordinates: they vary from row to row, yet a second run writes exactly the same
// rows. The big sites are "BIG0001", "BIG0002", ...; their rows are deleted and written again in
// one transaction per batch of sites, and no statement reaches a row of another site.

namespace qx::db {

namespace {

// Sites per transaction: with 25 sites the batches are 1-10, 11-20 and 21-25, and each is
// committed on its own.
constexpr int kSitesPerTransaction = 10;

// Five years of months, 2022-01 to 2026-12: m = 0 .. 59.
constexpr const char *kMonths =
    "(select m, to_char(date '2022-01-01' + make_interval(months => m), 'YYYYMMDD') mk,"
    "        (date '2022-01-01' + make_interval(months => m))::date d0,"
    "        extract(day from date '2022-01-01' + make_interval(months => m + 1)"
    "                         - interval '1 day')::int days"
    "   from generate_series(0, 59) m) mo";

// One row per site number from $2 to $3: s = 7 gives sc 'BIG0007' and rest 'R002' (1 + 7 % 6 = 2),
// so the six restaurant codes are spread over the sites. This lpad and siteCode must produce the
// same code, and they do for the 1..9999 range that fillBigDemo allows.
constexpr const char *kSites =
    "(select s, 'BIG' || lpad(s::text, 4, '0') sc, 'R00' || (1 + s % 6) rest"
    "   from generate_series($2::int, $3::int) s) st";

// A pseudo-random non-negative integer of the given coordinates.
std::string hash(const std::string &coords)
{
    // hashtext yields a 4-byte int. It is widened to bigint before abs so the most negative value
    // does not overflow, and the modulo brings the result back into int range: 2147483648 %
    // 2147483647 = 1.
    return "(abs(hashtext(concat_ws(':', " + coords + "))::bigint) % 2147483647)::int";
}

// Replaces every occurrence, left to right. The search resumes after the inserted text, so a
// replacement that contains its own pattern ("$1" to "$1::text") is not rewritten again, and the
// loop ends. Matching is case-sensitive, so the lower-case CTE name lines in the cash-book
// statement is not taken for the LINES placeholder.
std::string replaceAll(std::string text, const std::string &from, const std::string &to)
{
    for (size_t pos = text.find(from); pos != std::string::npos;
         pos = text.find(from, pos + to.size()))
        text.replace(pos, from.size(), to);
    return text;
}

// Tables keyed by a member and a site column; every row of a big site is removed before the site
// is written again.
struct SiteKeyed
{
    // The table, its member column and its site-code column, spliced as identifiers into the
    // delete in fillBigDemo.
    const char *table, *member, *site;
};

// labor and laboroption are not listed here: fillBigDemo deletes them first, laboroption through a
// join to labor. The site row itself comes last, after the tables that carry its code.
constexpr SiteKeyed kSiteTables[] = {
    {"gmdkumk", "dkmid", "dkscode"},
    {"gmdkumkphoto", "dkpmid", "dkpscode"},
    {"gmdkumkexe", "member_mid", "dkescode"},
    {"gmworkroomdkumk", "dkmid", "dkscode"},
    {"gmworkroom", "member_mid", "rscode"},
    {"roomadmin", "member_mid", "rscode"},
    {"roomusradd", "member_mid", "ruscode"},
    {"gmetcdetail", "member_mid", "edscode"},
    {"gmetcmast", "member_mid", "emscode"},
    {"gmpayment", "member_mid", "gpscode"},
    {"workmon", "member_mid", "wmscode"},
    {"gmbudem", "member_mid", "bdscode"},
    {"gmbuexe", "member_mid", "bescode"},
    {"gmbumast", "member_mid", "bmscode"},
    {"gmbucon", "member_mid", "bcscode"},
    {"gmdemexe", "member_mid", "descode"},
    {"gmsubconst", "member_mid", "gsscode"},
    {"gmsubconstup", "member_mid", "gsuscode"},
    {"gmnoimdem", "member_mid", "ndscode"},
    {"gmnoimexe", "member_mid", "nescode"},
    {"gmnoimplan", "member_mid", "npscode"},
    {"gmnoimmeno", "member_mid", "nmscode"},
    {"gmjjinputd", "cjmid", "cjscode"},
    {"gmjjinput", "cjmid", "cjscode"},
    {"gmjjindem", "cjmid", "cjdscode"},
    {"gmjangdem", "jdmid", "jdscode"},
    {"gmjangagr", "jamid", "jascode"},
    {"gmdem", "mid", "scode"},
    {"gminpd", "idmid", "idscode"},
    {"gminpm", "immid", "imscode"},
    {"gminpmemo", "member_mid", "gimscode"},
    {"gmconexed", "cdmid", "cdscode"},
    {"gmconh", "chmid", "chscode"},
    {"gmnmsafeagr", "member_mid", "nsascode"},
    {"gmnmsafedem", "member_mid", "nsdscode"},
    {"gmdemplan", "member_mid", "gdpscode"},
    {"gmitembu", "member_mid", "ibuscode"},
    {"gmitemncv", "member_mid", "incvscode"},
    {"sitemagam", "member_mid", "scode"},
    {"sitenote", "member_mid", "scode"},
    {"subconst", "site_member_mid", "site_scode"},
    {"ordmast", "site_member_mid", "site_scode"},
    {"site", "member_mid", "scode"},
};

// The work-type breakdown of every big site: level 1 with the months (of 60) in which it is
// worked, level 2 with team, unit, quantity and labour unit price, and the contract lines (the
// two split level-2 types have three level-3 parts).
constexpr const char *kLevel1 =
    "(values ('01','가설공사','A00200','03',0,59,1), ('02','토공사','A00100','01',0,11,2),"
    "        ('03','철근콘크리트공사','A00100','01',3,35,3), "
    "('04','조적공사','A00100','03',20,42,4),"
    "        ('05','방수공사','A00100','03',24,48,5), ('06','미장공사','A00100','03',27,51,6),"
    "        ('08','도장공사','A00100','03',42,58,7))"
    " as l1(code, name, acc, apc, first, last, ord)";
// Each level-2 type names its level-1 parent, its unit and its team; gmsubconst stores the team
// and looks up the team's customer name.
constexpr const char *kLevel2 =
    "(values ('0201','02','터파기 및 잔토처리','M3','T011',1), ('0301','03','철근 "
    "가공조립','TON','T001',1),"
    "        ('0302','03','거푸집 설치해체','M2','T002',2), ('0303','03','콘크리트 "
    "타설','M3','T001',3),"
    "        ('0401','04','시멘트벽돌 쌓기','M2','T003',1), ('0601','06','벽체 "
    "미장','M2','T004',1),"
    "        ('0602','06','바닥 미장','M2','T004',2), ('0801','08','내부 도장','M2','T006',1))"
    " as l2(code, l1, name, unit, team, ord)";
// Only types 0301 and 0302 have level-3 parts; the lines use '#' as the level-3 code of every
// other type.
constexpr const char *kLevel3 = "(values ('030101','0301','기초',1), ('030102','0301','지하층',2), "
                                "('030103','0301','지상층',3),"
                                "        ('030201','0302','기초',1), ('030202','0302','지하층',2), "
                                "('030203','0302','지상층',3))"
                                " as l3(code, l2, name, ord)";
// qty is the base quantity before the per-site factor, and upr is the contract unit price. The
// team of each line is the same team that kLevel2 gives its level-2 type.
constexpr const char *kLines =
    "(values ('02','0201','#','T011',36000.0,3800), ('03','0301','030101','T001',450.0,420000),"
    "        ('03','0301','030102','T001',540.0,420000), "
    "('03','0301','030103','T001',810.0,420000),"
    "        ('03','0302','030201','T002',16000.0,26000), "
    "('03','0302','030202','T002',19200.0,26000),"
    "        ('03','0302','030203','T002',28800.0,26000), ('03','0303','#','T001',17000.0,14000),"
    "        ('04','0401','#','T003',12000.0,21000), ('06','0601','#','T004',18000.0,15000),"
    "        ('06','0602','#','T004',14000.0,11000), ('08','0801','#','T006',44000.0,8500))"
    " as ln(l1, l2, l3, team, qty, upr)";

// Statements with $1 = member, $2 = first site number, $3 = last site number. "SITES" and
// "MONTHS" stand for the two generators above.
std::vector<std::string> insertStatements()
{
    std::vector<std::string> st;

    // One site row per number. spm takes the member's lowest puid among users whose puscode is
    // empty or null, and it stays null when there is no such user, since min over no rows is null.
    st.push_back(R"(
insert into site (member_mid, scode, sname, sccode, scscode, syschk, smchk, smanager, spm, sframe,
                  sup, sdn, ssize, sysize, seuse, ssdate, scdate)
select $1, sc, '대용량 시험현장 ' || lpad(s::text, 4, '0') || ' 신축공사', 'C00' || (1 + s % 6),
       '', '', '', '시험소장' || s,
       (select min(puid) from puser where member_mid = $1 and coalesce(puscode, '') = ''),
       '철근콘크리트조', 5 + s % 20, 1 + s % 4, 2000 + s % 50 * 100, 20000 + s % 40 * 1000, '0',
       '20220101', '20261231'
from SITES)");

    // k is the site's amount, 30,000 to 49,000 million in steps of 1,000 million. Site 1 gives
    // 31,000,000,000, with svat a tenth of it and sakumk k / 100 * 22. gmdem spreads the same k
    // over the 60 months.
    st.push_back(R"(
insert into sitenote (member_mid, scode, ntype1, ntype2, nteam, nhgubn, note4, note5, ndate1,
                      ndate2, sskumk, svat, sbkumk, sakumk)
select $1, sc, lpad((1 + s % 6)::text, 2, '0'), '1', null, '0', '호이스트 2대', '레미콘, 철근(사급)',
       '20220101', '20261231', k, k / 10, 0, k / 100 * 22
from (select s, sc, (30000 + s % 20 * 1000)::numeric * 1000000 k from SITES) x)");

    // Six budget item codes, cross joined so that every site of the batch gets the same set;
    // gmbuexe writes rows for exactly these six codes.
    st.push_back(R"(
insert into gmitembu (member_mid, ibuscode, ibubcode, ibubname, ibugubn)
select $1, sc, c, n, g
from SITES cross join (values ('001','노무비','01'), ('002','식대','02'), ('003','성과급','03'),
                              ('004','경비','04'), ('005','기타','05'), ('011','숙박비','11')) v(c, n, g))");

    st.push_back(R"(
insert into gmitemncv (member_mid, incvscode, incvbcode, incvbname, incvgubn, incvbigo1)
select $1, sc, c, n, g, b
from SITES cross join (values ('101','식대 부가세','1','1'), ('102','코아 부가세','2','1'),
                              ('103','렌탈 부가세','3','1'), ('104','숙소 부가세','4','1'),
                              ('105','본사 관리비','','')) v(c, n, g, b))");

    // Levels 1 and 3 of the work-type tree are stored here, told apart by gsugubn '1' and '3'.
    // Level-3 rows carry their level-2 parent in gsusucodeup, and level-1 rows carry the account
    // codes; level 2 goes to gmsubconst.
    st.push_back(R"(
insert into gmsubconstup (member_mid, gsuscode, gsugubn, gsusucode, gsusuname, gsusucodeup,
                          gsuorder, gsucbcode, gsupcode)
select $1, sc, '1', l1.code, l1.name, '', l1.ord, l1.acc, l1.apc from SITES cross join LEVEL1
union all
select $1, sc, '3', l3.code, l3.name, l3.l2, l3.ord, null, null from SITES cross join LEVEL3)");

    // gsqty holds the level-2 order number. The team name comes from the member's customer table,
    // where checkCodes has found every team code.
    st.push_back(R"(
insert into gmsubconst (member_mid, gsscode, gssucode, gslsucode, gssuname, gsqty, gsupr, gsunit,
                        gslsucodeup, gssunameup)
select $1, sc, l2.code, l2.l1, l2.name, l2.ord, 0, l2.unit, l2.team,
       (select cname from customer c where c.member_mid = $1 and c.ccode = l2.team)
from SITES cross join LEVEL2)");

    // Contract lines: quantities grow with the site number so that sites differ in size.
    st.push_back(R"(
insert into gmbucon (member_mid, bcscode, bccode, bcsucode1, bcsucode2, bcsucode3, bcqty, bcupr,
                     bckumk)
select $1, sc, ln.team, ln.l1, ln.l2, ln.l3, q, ln.upr, trunc(q * ln.upr)
from SITES cross join LINES cross join lateral (select round(ln.qty * (1 + s % 5 * 0.2), 3) q) x)");

    // Execution lines copy the contract quantity and price into the deb columns and raise the unit
    // price by 8 %, truncated: 3800 gives 4104. The second branch adds one lump line per site
    // under work type '01'.
    st.push_back(R"(
insert into gmdemexe (member_mid, descode, decode, desucode1, desucode2, desucode3, deqty, deupr,
                      dekumk, debqty, debupr, debkumk, deper)
select $1, sc, ln.team, ln.l1, ln.l2, ln.l3, q, trunc(ln.upr * 1.08), trunc(q * trunc(ln.upr * 1.08)),
       q, ln.upr, trunc(q * ln.upr), 0
from SITES cross join LINES cross join lateral (select round(ln.qty * (1 + s % 5 * 0.2), 3) q) x
union all
select $1, sc, '', '01', '#', '#', 1, 450000000, 450000000, 0, 0, 0, 0 from SITES)");

    // Thirty workers a site: the site manager, an office engineer and six crews.
    st.push_back(R"(
insert into labor (member_mid, lcomcode, ljuno, lname, lccode, lscode, locode, laboruse,
                   ldepositor, lbank, lbankno, lctel)
select $1, '00', juno, nm, case when team = '####' then '' else team end, sc, occ, '', nm,
       (array['11','20','23','31'])[1 + HASH_W % 4], lpad((HASH_W % 1000000000)::text, 12, '0'),
       '010-' || lpad((HASH_W % 10000)::text, 4, '0') || '-' || lpad((s * 100 + k)::text, 4, '0')
from SITES cross join generate_series(1, 30) k
cross join lateral (
    select '9' || lpad(s::text, 5, '0') || '-5' || lpad(k::text, 6, '0') juno,
           case when k <= 2 then '####'
                else (array['T011','T001','T002','T003','T004','T006'])[1 + k % 6] end team) w
cross join lateral (
    select case when k = 1 then '001' when k = 2 then '002' when k % 4 = 3 then '010'
                else case team when 'T001' then '011' when 'T002' then '012' when 'T003' then '013'
                               when 'T004' then '014' when 'T006' then '016' else '010' end end occ,
           (array['김','이','박','최','정','강','조','윤','장','임','한','오','서','신','권','황','안','송','류','홍'])[1 + HASH_N % 20]
           || (array['민준','서준','도윤','예준','시우','하준','지호','준우','현우','우진','정우','승현',
                     '동현','태윤','민재','영수','영호','상철','광수','종훈','성호','명수','동수','기태',
                     '창호','봉수','정숙','미경','순자','한결'])[1 + HASH_G % 30] nm) o)");

    // One option row per worker of the batch's sites, found through the lscode that the labor
    // insert just before has written.
    st.push_back(R"(
insert into laboroption (member_mid, lcomcode, ljuno, lp4)
select $1, '00', l.ljuno, '01000'
from labor l join SITES on l.lscode = sc
where l.member_mid = $1)");

    // Payroll: a day is worked Monday to Saturday, now and then missed, and for labourers now
    // and then with overtime; labourers are paid by the day, the staff by the month.
    st.push_back(R"(
insert into workmon (member_mid, wmnal, wmscode, wmcomcode, wmjuno, wmsucode, wmccode, wmocode,
                     wmtwor1, wmtwor2, wmtwor3, wmtwor4, wmtwor5, wmtwor6, wmtwor7, wmtwor8,
                     WMWOR_COLUMNS, wmkum, wmsd1, wmsd2, wmsd3, wmgj1, wmgj2, wmgj3, wmgab, wmju,
                     wmbkum, wmykum, wmgkum)
select $1, mk, l.lscode, '00', l.ljuno, '##########', coalesce(nullif(l.lccode, ''), '####'),
       l.locode, base, extra, 0, 0, 0, 0, 0, 0, WMWOR_VALUES, pay, sd1, sd2, 0,
       trunc(health * 0.1295 / 10) * 10, 0, 0, tax, trunc(tax * 0.1 / 10) * 10, health, pension,
       trunc((pay + sd1 + sd2) * 0.009 / 10) * 10
from SITES join labor l on l.member_mid = $1 and l.lscode = sc
cross join MONTHS
cross join lateral (select hashtext(l.ljuno || mk)::bigint % 1000003 h0) hw
cross join lateral (
    select array_agg(v order by i) a, sum(least(v, 1)) base, sum(greatest(v - 1, 0)) extra
    from (select i, case when i > days or extract(isodow from d0 + (i - 1)) = 7 then 0
                         when h >= 92 then 0
                         when l.locode not in ('001', '002') and h < 9 then 1.5
                         else 1 end v
          -- One string hash per worker and month; the days are mixed in arithmetically.
          from (select i, abs((hw.h0 * 31 + i) * 2654435761 % 4294967291) % 100 h
                from generate_series(1, 31) i) g) q) wd
cross join lateral (
    select case l.locode when '001' then 7200000 when '002' then 4300000
                else trunc(case l.locode when '011' then 265000 when '012' then 275000
                                         when '013' then 250000 when '014' then 255000
                                         when '016' then 240000 else 165000 end
                           * (base + extra)) end pay,
           case when m % 12 in (5, 11) and l.locode not in ('001', '002') then 300000 else 0 end sd1,
           case when l.locode = '001' then 100000 else 0 end sd2) p
cross join lateral (
    select trunc(pay * 0.03 / 10) * 10 tax,
           case when base >= 8 then trunc(pay * 0.03545 / 10) * 10 else 0 end health,
           case when base >= 8 then trunc(pay * 0.045 / 10) * 10 else 0 end pension) d)");

    // Lunch on every day worked, one meal table per crew (the staff in the management table).
    st.push_back(R"(
insert into gmetcdetail (member_mid, eddate, edscode, edccode, edrest, edjuno, edjsucode, edjccode,
                         edjocode, edupr1, edupr2, edupr3, edupr4, edupr5, edwdate1, edwdate2,
                         edwdate3, edwdate4, edwdate5, edkumk1, edkumk2, edkumk3, edkumk4, edkumk5)
select $1, w.wmnal, w.wmscode,
       case w.wmocode when '001' then 'Z001' when '002' then 'Z002' else w.wmccode end, rest,
       w.wmjuno, w.wmsucode, w.wmccode, w.wmocode, 6000, 8000, 8000, 0, 0, repeat('0', 31),
       flags, repeat('0', 31), repeat('0', 31), repeat('0', 31), 0,
       8000 * (31 - length(replace(flags, '1', ''))), 0, 0, 0
from SITES join workmon w on w.member_mid = $1 and w.wmscode = sc
cross join lateral (select concat(MEAL_FLAGS) flags) f)");

    // Sums each day's lunch by month, site, crew and restaurant. The two staff tables Z001 and
    // Z002 fold into Z001, and emvat is a tenth of the sum cut down to tens: 176,000 gives 17,600.
    st.push_back(R"(
insert into gmetcmast (member_mid, emdate, emscode, emccode, emrest, emkumk, emvat, emname1,
                       emname2, emname3, emkumk11, emkumk12, emkumk13, emkumk14, emkumk21,
                       emkumk22, emkumk23, emkumk24, emkumk31, emkumk32, emkumk33, emkumk34)
select $1, d.eddate, d.edscode, case when d.edccode like 'Z%' then 'Z001' else d.edccode end,
       d.edrest, sum(d.edkumk2), trunc(sum(d.edkumk2) * 0.1 / 10) * 10, '회식', '간식', '식대',
       0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0
from SITES join gmetcdetail d on d.member_mid = $1 and d.edscode = sc
group by d.eddate, d.edscode, case when d.edccode like 'Z%' then 'Z001' else d.edccode end,
         d.edrest)");

    // The cash book: forty lines a month; the month's receipt from head office covers its cash
    // and personal-card payments and a million more, so the cash never runs out.
    st.push_back(R"(
with lines as (
    select sc, mk, d0, days, k, h,
           (array['101','102','103','104','201','202','203','301','302','303','401','402','403'])[1 + h % 13] acc,
           (1 + h % 60) * 10000 + h / 60 % 10 * 1000 amount,
           case when h % 10 < 2 then '2' when h % 10 < 4 then '1' else '0' end kind
    from SITES cross join MONTHS cross join generate_series(2, 40) k
    cross join lateral (select HASH_L h) x)
insert into gmdkumk (dkmid, dkscode, dksucode, dkdate, dkseq, dkiacode, dkjukyo, dkinput, dkoutpt,
                     dkuser, dksang, dkgubun1, dkgubun, dkcard, dkrem)
select $1, sc, '##########', to_char(pay_day, 'YYYYMMDD'), k, acc,
       ianame, 0, amount, '시험공무', '시험상회 ' || (h % 50), case when h % 3 = 0 then '2' else '1' end,
       kind, case kind when '0' then '' else '4518-****-****-' || lpad((h % 10000)::text, 4, '0') end,
       null
from lines left join gmitema a on a.iamid = $1 and a.iacode = lines.acc
-- Nothing is paid on a Sunday: such a line moves to the Saturday before (or the Monday after,
-- when the Sunday is the first of the month).
cross join lateral (select d0 + (k - 1) * (days - 1) / 39 dd) x
cross join lateral (select dd + case when extract(isodow from dd) <> 7 then 0
                                     when extract(day from dd) = 1 then 1 else -1 end pay_day) y
union all
select $1, sc, '##########',
       to_char(d0 + case when extract(isodow from d0) = 7 then 1 else 0 end, 'YYYYMMDD'), 1, '100',
       '본사 전도금 입금',
       sum(amount) filter (where kind <> '2') + 1000000, 0, '시험소장', '', '', '0', '', null
from lines group by sc, mk, d0)");

    // Progress billing: each contract line is billed evenly over the months of its work type.
    st.push_back(R"(
insert into gmbudem (member_mid, bdscode, bddate, bdccode, bdsucode1, bdsucode2, bdsucode3, bdqty,
                     bdupr, bdkumk)
select $1, b.bcscode, mk, b.bccode, b.bcsucode1, b.bcsucode2, b.bcsucode3, q, 0, trunc(q * b.bcupr)
from SITES join gmbucon b on b.member_mid = $1 and b.bcscode = sc
join LEVEL1 on l1.code = b.bcsucode1
cross join MONTHS
cross join lateral (select round(b.bcqty / (l1.last - l1.first + 1), 3) share) x
-- The last month bills what the rounding left over, so the months add up to the contract.
cross join lateral (select case when m < l1.last then share
                                else b.bcqty - share * (l1.last - l1.first) end q) y
where m between l1.first and l1.last)");

    // One row per team and month for each of the six gmitembu codes. Only '001' (pay and days
    // worked), '003' (sd1) and '004' (sd2) get amounts; the rest are zero. Staff rows, whose team
    // is '####', are left out.
    st.push_back(R"(
insert into gmbuexe (member_mid, bescode, bedate, beccode, bebcode, beupr, bewor, bebigo)
select $1, w.wmscode, w.wmnal, w.wmccode, c,
       case c when '001' then sum(w.wmkum) when '003' then sum(w.wmsd1) when '004' then sum(w.wmsd2)
              else 0 end,
       case c when '001' then sum(w.wmtwor1 + w.wmtwor2) else 0 end, null
from SITES join workmon w on w.member_mid = $1 and w.wmscode = sc and w.wmccode <> '####'
cross join (values ('001'), ('002'), ('003'), ('004'), ('005'), ('011')) v(c)
group by w.wmscode, w.wmnal, w.wmccode, c)");

    // distinct leaves one head per team and month. The name is a fixed prefix plus the team code
    // without its first letter, so 'T001' contributes '001'.
    st.push_back(R"(
insert into gmbumast (member_mid, bmscode, bmdate, bmccode, bmmaster)
select distinct $1, w.wmscode, w.wmnal, w.wmccode, '반장' || substr(w.wmccode, 2)
from SITES join workmon w on w.member_mid = $1 and w.wmscode = sc and w.wmccode <> '####')");

    // Four supplier rows per site and month, each between 5 and 49 million in whole millions,
    // taken from HASH_M.
    st.push_back(R"(
insert into gmjjinput (cjmid, cjdate, cjscode, cjccode, cjekumk, cjkumk, cjkumk1, cjkumk2, cjkumk3)
select $1, mk, sc, sup, amount, amount, 0, 0, 0
from SITES cross join MONTHS cross join (values ('M001'), ('M002'), ('M003'), ('M004')) v(sup)
cross join lateral (select (5 + HASH_M % 45) * 1000000 amount) x)");

    // One detail row for each material row just written, carrying the same amount.
    st.push_back(R"(
insert into gmjjinputd (cjmid, cjdate, cjscode, cjccode, cjtdate, cjkumk, cjkumk1, cjkumk2, cjkumk3)
select $1, i.cjdate, i.cjscode, i.cjccode, '1', i.cjkumk, 0, 0, 0
from SITES join gmjjinput i on i.cjmid = $1 and i.cjscode = sc)");

    // Material claims: a month's material is paid on the 10th of the next month.
    st.push_back(R"(
insert into gmjjindem (cjmid, cjddate, cjdccode, cjdscode, cjdprekumk, cjdgongkumk, cjdyoukumk,
                       cjdkumk0, cjdkumk1, cjddate1, cjdgubn1)
select $1, i.cjdate, i.cjccode, i.cjscode,
       coalesce(sum(i.cjkumk) over (partition by i.cjscode, i.cjccode order by i.cjdate
                                    rows between unbounded preceding and 1 preceding), 0),
       0, 0, 0, i.cjkumk,
       to_char(to_date(i.cjdate, 'YYYYMMDD') + interval '1 month' + interval '9 days', 'YYYYMMDD'),
       '0'
from SITES join gmjjinput i on i.cjmid = $1 and i.cjscode = sc)");

    // Two equipment contracts per site; the stored total is the monthly rate times 60.
    st.push_back(R"(
insert into gmjangagr (jamid, jascode, jagubn, jaccode, jagong, jakumk, jakumk1)
select $1, sc, g, c, w, k * 60, 0
from SITES cross join (values ('1','E001','타워크레인 임대',30000000), ('1','E003','지게차 임대',4000000))
    v(g, c, w, k))");

    // k takes the monthly rate back out of the total. jdprekumk is what the months before m billed
    // (k * m, which is 0 in the first month), and payment falls on the 25th of the billed month.
    st.push_back(R"(
insert into gmjangdem (jdmid, jdddate, jdscode, jdgubn, jdccode, jdgong, jddemkumk, jdtaxkumk,
                       jdprekumk, jdgongkumk, jdyoukumk, jdkumk0, jdkumk1, jddate1, jdgubn1)
select $1, mk, a.jascode, a.jagubn, a.jaccode, a.jagong, k, k, k * m, 0, 0, 0, k,
       substr(mk, 1, 6) || '25', '0'
from SITES join gmjangagr a on a.jamid = $1 and a.jascode = sc cross join MONTHS
cross join lateral (select trunc(a.jakumk / 60) k) x)");

    // The same k as sitenote's total, spread over 60 months and cut down to thousands: site 1
    // gives 31,000,000,000 / 60 = 516,666,666.67, stored as 516,666,000, so the 60 months fall
    // slightly short of the total.
    st.push_back(R"(
insert into gmdem (mid, scode, ddate, ijkumk, inkumk, igkumk)
select $1, sc, substr(mk, 1, 6), k, 0, k / 10
from SITES cross join MONTHS
cross join lateral (select trunc((30000 + s % 20 * 1000)::numeric * 1000000 / 60 / 1000) * 1000 k) x)");

    // The labour cover sheet as its aggregation fills it: teams, manager, office, deductions and
    // the advance fund spent.
    st.push_back(R"(
insert into gmnoimdem (member_mid, ndscode, nddate, ndbcode, ndccode, ndkumk)
select $1, wmscode, wmnal, acc, sub, sum(v)
from (
    select w.wmscode, w.wmnal,
           case when w.wmccode <> '####' then 'A00100' when w.wmocode = '001' then 'A00300'
                else 'A00400' end acc,
           case when w.wmccode <> '####' then w.wmccode else '#' end sub,
           w.wmkum + w.wmsd1 + w.wmsd2 + w.wmsd3 v
    from SITES join workmon w on w.member_mid = $1 and w.wmscode = sc
    union all
    select w.wmscode, w.wmnal, 'C00100', '#',
           w.wmgab + w.wmju + w.wmbkum + w.wmykum + w.wmgkum + w.wmgj1 + w.wmgj2 + w.wmgj3
    from SITES join workmon w on w.member_mid = $1 and w.wmscode = sc
    union all
    select k.dkscode, substr(k.dkdate, 1, 6) || '01', 'A01000', '#', k.dkoutpt
    from SITES join gmdkumk k on k.dkmid = $1 and k.dkscode = sc and k.dksucode = '##########') a
group by wmscode, wmnal, acc, sub)");

    // Cumulative progress rate: m = 0 gives 1.7, m = 29 gives 50.0 and m = 59 gives 100.0.
    st.push_back(R"(
insert into gmnoimmeno (member_mid, nmscode, nmdate, nmrate)
select $1, sc, mk, round((m + 1) / 60.0 * 100, 1) from SITES cross join MONTHS)");

    // One row per site, month and each of the member's gmitems rows. The amount is 1 to 50 million
    // from HASH_I, which mixes in the item code.
    st.push_back(R"(
insert into gminpd (idmid, idscode, idsucode, iddate, idiscode, idkumkr)
select $1, sc, '##########', mk, i.iscode, (1 + HASH_I % 50) * 1000000
from SITES cross join MONTHS join gmitems i on i.ismid = $1)");

    // Contract amounts run from 1,000 to 9,990 million in steps of 10 million, and the executed
    // amount is exactly 91 % of the contract: 100 * 10,000,000 against 100 * 9,100,000.
    st.push_back(R"(
insert into gmconexed (cdmid, cdscode, cdsucode, cdno, cdiscode, cdconkumk, cdexekumk)
select $1, sc, '##########', '0', i.iscode, (100 + HASH_C % 900)::bigint * 10000000,
       (100 + HASH_C % 900)::bigint * 9100000
from SITES join gmitems i on i.ismid = $1)");

    // A fixed 60,000,000 per site for each of the member's gmitemp rows.
    st.push_back(R"(
insert into gmdkumkexe (member_mid, dkescode, dkesucode, dkepcode, dkekumk)
select $1, sc, '##########', p.ipcode, 60000000
from SITES join gmitemp p on p.ipmid = $1)");

    // Expands to "wmwor1, wmwor2, ..., wmwor31" for the payroll column list, and must line up one
    // for one with wmworValues.
    const std::string wmworColumns = [] {
        std::string s;
        for (int d = 1; d <= 31; ++d)
            s += (d > 1 ? ", wmwor" : "wmwor") + std::to_string(d);
        return s;
    }();
    // Reads the day array built in the payroll statement: wd.a[d] is 0, 1 or 1.5, and it is 0 for
    // days past the end of a short month.
    const std::string wmworValues = [] {
        std::string s;
        for (int d = 1; d <= 31; ++d)
            s += (d > 1 ? ", wd.a[" : "wd.a[") + std::to_string(d) + "]";
        return s;
    }();
    // Day d becomes '1' when wmwor d is above zero, so a 1.5 day still gets one meal. gmetcdetail
    // charges 8000 per '1', so 22 days give 176,000.
    const std::string mealFlags = [] {
        std::string s;
        for (int d = 1; d <= 31; ++d)
            s += std::string(d > 1 ? ", " : "") + "case when w.wmwor" + std::to_string(d) +
                 " > 0 then '1' else '0' end";
        return s;
    }();

    // Each statement is rewritten in place. The generator texts hold only $2 and $3, never $1, and
    // contain no other placeholder, so the order of the replacements below does not change the
    // result.
    for (auto &sql : st) {
        // The member goes both into columns and into comparisons: one type for all its uses.
        sql = replaceAll(sql, "$1", "$1::text");
        sql = replaceAll(sql, "SITES", kSites);
        // days is the month's length: for m = 1 the next month's start, 2022-03-01, minus one day
        // is 2022-02-28, so days = 28. mk is the month's first day as 'YYYYMMDD'.
        sql = replaceAll(sql, "MONTHS", kMonths);
        sql = replaceAll(sql, "LEVEL1", kLevel1);
        sql = replaceAll(sql, "LEVEL2", kLevel2);
        sql = replaceAll(sql, "LEVEL3", kLevel3);
        sql = replaceAll(sql, "LINES", kLines);
        sql = replaceAll(sql, "WMWOR_COLUMNS", wmworColumns);
        sql = replaceAll(sql, "WMWOR_VALUES", wmworValues);
        sql = replaceAll(sql, "MEAL_FLAGS", mealFlags);
        // The worker hashes depend only on site and worker number, so a rerun gives each worker
        // the same bank, account number, phone and name. Worker k of site s has ljuno '9', the
        // five-digit s, '-5' and the six-digit k, so codes stay distinct across sites.
        sql = replaceAll(sql, "HASH_W", hash("s, k, 'w'"));
        sql = replaceAll(sql, "HASH_N", hash("s, k, 'n'"));
        sql = replaceAll(sql, "HASH_G", hash("s, k, 'g'"));
        // Cash-book lines hash site, month and line number, so each of a month's 39 lines gets its
        // own account, amount and kind.
        sql = replaceAll(sql, "HASH_L", hash("s, m, k"));
        sql = replaceAll(sql, "HASH_M", hash("s, m, sup"));
        sql = replaceAll(sql, "HASH_I", hash("s, m, i.iscode"));
        sql = replaceAll(sql, "HASH_C", hash("s, i.iscode"));
    }
    return st;
}

// Zero-pads to four digits like the SQL lpad: 7 gives "BIG0007", 1234 gives "BIG1234".
std::string siteCode(int n)
{
    std::string digits = std::to_string(n);
    return "BIG" + std::string(digits.size() < 4 ? 4 - digits.size() : 0, '0') + digits;
}

// The codes the big sites refer to: teams, restaurants, suppliers, equipment, accounts.
void checkCodes(PgConn &conn, const std::string &memberId)
{
    // Counts which of the 18 listed codes exist for the member; the check below needs all of them.
    const std::string customers = conn.scalar(
        "select count(*) from customer where member_mid = $1 and ccode in ('T001','T002','T003',"
        "'T004','T006','T011','R001','R002','R003','R004','R005','R006','M001','M002','M003','M004'"
        ","
        "'E001','E003')",
        {memberId});
    const std::string accounts =
        conn.scalar("select count(*) from gmitema where iamid = $1 and iacode = '100'", {memberId});
    // scalar returns text, hence the string comparison. Any count other than 18 codes and one
    // '100' account stops the run before anything is deleted.
    if (customers != "18" || accounts != "1")
        throw std::runtime_error("bigdemo: member " + memberId +
                                 " lacks the demo code tables (customers, advance-fund accounts); "
                                 "load the demo data first");
}

} // namespace

void fillBigDemo(PgConn &conn, const std::string &memberId, int sites)
{
    if (memberId.empty())
        throw std::runtime_error("bigdemo: no member given");
    // The upper bound keeps every site code at four digits, where siteCode and the SQL lpad agree.
    if (sites < 1 || sites > 9999)
        throw std::runtime_error("bigdemo: the number of sites must be between 1 and 9999");
    checkCodes(conn, memberId);
    const auto statements = insertStatements();

    for (int first = 1; first <= sites; first += kSitesPerTransaction) {
        const int last = std::min(sites, first + kSitesPerTransaction - 1);
        // The batch's codes as a PostgreSQL array literal such as "{BIG0011,BIG0012}", passed as
        // $2 and cast with ::text[].
        std::string codes = "{";
        for (int n = first; n <= last; ++n) {
            if (n > first)
                codes += ',';
            codes += siteCode(n);
        }
        codes += "}";
        conn.exec("begin");
        try {
            // laboroption has no site column, so its rows are found through labor. This delete
            // must run before labor's own, which would leave nothing to join.
            conn.query("delete from laboroption o using labor l where o.member_mid = $1 and "
                       "l.member_mid = o.member_mid and l.lcomcode = o.lcomcode and "
                       "l.ljuno = o.ljuno and l.lscode = any($2::text[])",
                       {memberId, codes});
            conn.query("delete from labor where member_mid = $1 and lscode = any($2::text[])",
                       {memberId, codes});
            // Clears every site-keyed table for this batch only, so the rows of other sites and
            // members stay.
            for (const auto &t : kSiteTables)
                conn.query(std::string("delete from ") + t.table + " where " + t.member +
                               " = $1 and " + t.site + " = any($2::text[])",
                           {memberId, codes});
            // Every statement gets the same three parameters. Their order is kept because later
            // statements read rows written earlier in this transaction: gmetcmast sums
            // gmetcdetail, which reads workmon, which reads labor.
            for (const auto &sql : statements)
                conn.query(sql, {memberId, std::to_string(first), std::to_string(last)});
            conn.exec("commit");
        } catch (...) {
            // A failing rollback is swallowed so that the original exception, not the rollback's,
            // reaches the caller; batches committed earlier stay in the database.
            try {
                conn.exec("rollback");
            } catch (...) {
            }
            throw;
        }
    }
}

} // namespace qx::db
