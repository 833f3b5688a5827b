#!/usr/bin/env python3
"""Makes the demo data of db/demo from one description.

    python3 db/demo/gen/make_demo.py [--out DIR]

writes db/demo/base/*.sql, db/demo/QVDEMO/*.sql and db/demo/QVSECOND/*.sql. The ledgers of a
month are derived from each other here (payroll -> meals -> subcontract execution -> labour cover
sheet -> input totals; advance-fund receipts sized so the cash never runs negative), which is why
the SQL is generated rather than typed. The output is deterministic: the same generator gives the
same files.

Password hashes (argon2id) are kept in hashes.json beside this file; a missing one is made with
`qorvanex-dbtool hash` (QX_DBTOOL, or build-demo/ or build/ of the repository).
"""

import calendar
import datetime
import json
import os
import random
import subprocess
import sys

sys.dont_write_bytecode = True  # keep the source tree free of caches
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sqlout import SqlFile, Raw  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", "..", ".."))
DEMO = os.path.join(ROOT, "db", "demo")

MASK = "********"
YEAR = 2026
SUB_ALL = "##########"   # the whole site, in sub-site columns
CREW_ALL = "####"        # the direct crew / no team

# ---------------------------------------------------------------------------------------------
# Password hashes


class Hashes:
    def __init__(self):
        self.path = os.path.join(HERE, "hashes.json")
        self.data = {}
        if os.path.exists(self.path):
            with open(self.path, encoding="utf-8") as f:
                self.data = json.load(f)
        self.changed = False

    def tool(self):
        cand = [os.environ.get("QX_DBTOOL", "")]
        for b in ("build-demo", "build"):
            cand.append(os.path.join(ROOT, b, "db", "qorvanex-dbtool"))
        for c in cand:
            if c and os.access(c, os.X_OK):
                return c
        sys.exit("make_demo: no qorvanex-dbtool to hash new passwords (set QX_DBTOOL)")

    def get(self, key, password):
        if key not in self.data:
            out = subprocess.run([self.tool(), "hash"], input=password + "\n", text=True,
                                 capture_output=True, check=True).stdout.strip()
            if not out.startswith("$argon2id$"):
                sys.exit("make_demo: unexpected hash output for " + key)
            self.data[key] = out
            self.changed = True
        return self.data[key]

    def save(self):
        if self.changed:
            with open(self.path, "w", encoding="utf-8") as f:
                json.dump(self.data, f, indent=1, sort_keys=True)
                f.write("\n")


# ---------------------------------------------------------------------------------------------
# Calendar

HOLIDAYS = {
    "20260101", "20260216", "20260217", "20260218", "20260301", "20260302", "20260505",
    "20260524", "20260525", "20260603", "20260606", "20260815", "20260817", "20260924",
    "20260925", "20260926", "20261003", "20261005", "20261009", "20261225",
}


def mkey(m):
    return "%04d%02d01" % (YEAR, m)


def ym(m):
    return "%04d%02d" % (YEAR, m)


def days_in(m):
    return calendar.monthrange(YEAR, m)[1]


def ymd(m, d):
    return "%04d%02d%02d" % (YEAR, m, d)


def is_off(m, d):
    """Sunday or public holiday."""
    return datetime.date(YEAR, m, d).weekday() == 6 or ymd(m, d) in HOLIDAYS


def is_sat(m, d):
    return datetime.date(YEAR, m, d).weekday() == 5


def working_days(m):
    return [d for d in range(1, days_in(m) + 1) if not is_off(m, d)]


def date_of(s):
    return datetime.date(int(s[:4]), int(s[4:6]), int(s[6:8]))


def progress(site, when):
    """Share of the site's work done at a date: an S-curve over the construction period."""
    a, b = date_of(site["ssdate"]), date_of(site["scdate"])
    f = (when - a).days / float((b - a).days)
    f = min(max(f, 0.0), 1.0)
    return f * f * (3 - 2 * f)


def month_end(m):
    return datetime.date(YEAR, m, days_in(m))


def trunc10(x):
    return int(x) // 10 * 10


# ---------------------------------------------------------------------------------------------
# The description shared by both members

MENUS = [  # (menu code = menu item name without "mitm", menu name)
    ("BaseNmConf", "환경설정"), ("BaseSite", "현장추가정보"), ("BaseGongTy", "공사유형관리"),
    ("BaseOcct", "직종추가정보"), ("BaseNmChTy", "노임청구 분류"), ("BaseNmChIt", "노임청구 계정"),
    ("BaseJunTy", "전도금 분류"), ("BaseJunIte", "전도금 계정"), ("GmBeList", "관리 출/퇴근 List"),
    ("BaseUser", "사용자정보"), ("BaseGiSubC", "실행입력"), ("GmBuCon", "부분책임계약"),
    ("GmDemExe", "전체실행"), ("GmNmLabor", "식대 기초정보"), ("GmEtc", "식대표 작성"),
    ("BaseRoom", "숙소 기초정보"), ("GmWorkRoom", "현장숙소현황"), ("BaseBubun", "부분책임 기초정보"),
    ("GmBuDem", "부분책임공사 기성청구"), ("GmJunExe", "전도금 실행내역"), ("GmJunInOut", "전도금 입력"),
    ("GmJunIOVw", "전도금 을지"), ("GmJunSum", "전도금 갑지"), ("GmNoimExe", "노임서류 갑지 실행분 기초"),
    ("BaseTaxIte", "노임서류 갑지 본사분 기초"), ("GmNoimDem", "노임서류 갑지"), ("GmNoimPlan", "잔여예상 투입"),
    ("GmPay", "계좌관리"), ("GmExeInput", "현장별 실행대비 리스트"), ("GmNmGian", "현장별 노무비 지급 리스트"),
    ("GmJunGian", "현장별 전도금 지급 리스트"), ("BaseItemR", "투입갑지 대표항목"),
    ("BaseItemS", "투입갑지 상세항목"), ("GmAgr", "투입갑지 계약/실행"), ("GmAgrChg", "현장 변경계약관리"),
    ("GmInput", "현장 투입관리"), ("GMINPUTKYW", "현장경비 투입입력"), ("GMINPUTKYU", "현장별 현장경비 투입현황"),
    ("GmBuSite", "현장별 부분책임집계표"), ("GmBuMonth", "월별 부분책임집계표"), ("GmDem", "현장별 기성 청구현황"),
    ("GmSafeAgr", "현장별 간접비 청구현황"), ("GmDemPlan", "현장별 매출현황집계표"),
    ("GmDemEtc", "기타공사 기성 청구관리"), ("GmInputTotal", "현장별 투입 총괄표"),
    ("GMJajaeInp", "자재비 관리"), ("GMJajaeDem", "자재비 청구"), ("GMJajae1", "현장별 자재비 집계"),
    ("GMJajae2", "거래처별 자재비 청구"), ("GMJajae3", "거래처/현장별 자재비 청구"),
    ("GMJangAgr", "장비/외주공사비 계약"), ("GMJangDem", "장비/외주공사비 기성청구/지급"),
    ("GMJang1", "장비/외주공사비 기성청구/대금지급현황"), ("GMJang2", "장비/외주공사비 청구금액1"),
    ("GMJang3", "장비/외주공사비 청구금액2"), ("BaseCustTy", "거래처 분류코드"), ("BaseCust", "거래처 추가정보"),
]
# The ledgers whose months the site window closes; the lock is asked with these capitals.
LEDGER_MENUS = ["GMETC", "GMWORKROOM", "GMBUDEM", "GMJUNINOUT", "GMNOIMDEM", "GMPAY"]

SITETYPES = [("01", "물류시설"), ("02", "업무시설"), ("03", "공동주택"), ("04", "리모델링"),
             ("05", "근린생활시설"), ("06", "주상복합")]

CUSTTYPES = [("01", "자재"), ("02", "장비"), ("03", "외주공사"), ("04", "식당"), ("05", "숙소"),
             ("06", "발주처"), ("07", "전문건설(팀)")]

BANKS = [("11", "한결은행", ["001", "본점"], ["015", "마곡지점"], ["027", "판교지점"]),
         ("20", "누리은행", ["001", "본점"], ["032", "송도지점"], ["044", "명지지점"]),
         ("23", "가온은행", ["001", "본점"], ["051", "세종지점"], ["063", "광교지점"]),
         ("31", "다솜은행", ["001", "본점"], ["072", "강서지점"]),
         ("45", "초록신용협동조합", ["001", "본점"])]

# Labour-claim classes and accounts (gmitemnca / gmitemncb).
NCA = [("01", "현장노무비", "0"), ("02", "현장관리비", "0"), ("03", "본사청구", "1"), ("04", "공제", "2")]
NCB = [  # code, name, class, kind
    ("A00100", "부분책임 노무비", "01", "00"), ("A00200", "직영 노무비", "01", "09"),
    ("A00300", "급여(현장소장)", "02", "01"), ("A00400", "급여(공무)", "02", "02"),
    ("A00500", "식대(소장)", "02", "03"), ("A00600", "식대(공무)", "02", "04"),
    ("A00700", "식대(기타)", "02", "05"), ("A00800", "코아장비비", "01", "06"),
    ("A00900", "렌탈장비비", "01", "07"), ("A01000", "전도금(현장)", "01", "08"),
    # The VAT lines of the head-office accounts of a site are claimed by head office.
    ("A01100", "부가세 세부", "03", "11"), ("B00100", "전도금(본사)", "03", "12"),
    ("B00200", "식대(법인카드)", "03", "22"), ("C00100", "보험+세액", "04", "21"),
    ("C00200", "전도금(정산)", "04", "23"),
]
NCV = [("101", "식대 부가세", "1", "1"), ("102", "코아 부가세", "2", "1"), ("103", "렌탈 부가세", "3", "1"),
       ("104", "숙소 부가세", "4", "1"), ("105", "본사 관리비", "", "")]

# Advance-fund classes and accounts (gmitemp / gmitema).
ITEMP = [("01", "현장 일반경비", "0"), ("02", "복리후생비", "0"), ("03", "소모품비", "0"),
         ("04", "장비/차량비", "0"), ("05", "숙소비", "0"), ("06", "본사 경비", "1"), ("09", "전도금 입금", "")]
ITEMA = [  # code, name, class, head-office VAT flag
    ("100", "전도금 입금", "09", ""), ("101", "여비교통비", "01", ""), ("102", "통신비", "01", ""),
    ("103", "수도광열비", "01", ""), ("104", "우편/택배비", "01", ""), ("201", "간식비", "02", ""),
    ("202", "회식비", "02", ""), ("203", "의약품비", "02", ""), ("301", "사무용품비", "03", ""),
    ("302", "안전용품비", "03", ""), ("303", "잡자재비", "03", ""), ("401", "유류대", "04", ""),
    ("402", "소형장비 임차료", "04", ""), ("403", "차량유지비", "04", ""), ("501", "숙소 임차료", "05", ""),
    ("502", "숙소 관리비", "05", ""), ("503", "숙소 보증금", "05", ""), ("504", "중개수수료", "05", ""),
    ("505", "숙소 부가세", "05", ""), ("601", "본사분 부가세", "06", "1"), ("602", "본사 지원경비", "06", ""),
]

# Input cover sheet catalogue: representative items (two-character codes, because the detail
# items keep their representative in a two-character column) and detail items.
ITEMB = [("10", "자재비", "01"), ("20", "노무비", "02"), ("30", "장비/외주비", "01"),
         ("40", "현장경비", "03"), ("50", "보험료", "03")]
ITEMS = [  # code, name, representative, account link, share of the contract
    ("101", "레미콘", "10", "03", 0.12), ("102", "철근", "10", "03", 0.10),
    ("103", "기타자재", "10", "03", 0.18), ("201", "직접노무비", "20", "01", 0.20),
    ("202", "간접노무비", "20", "02", 0.06), ("301", "장비비", "30", "04", 0.05),
    ("302", "외주공사비", "30", "05", 0.17), ("401", "현장경비", "40", "99", 0.04),
    ("402", "전도금", "40", "", 0.01), ("501", "국민연금", "50", "06", 0.02),
    ("502", "건강보험", "50", "07", 0.02), ("503", "장기요양", "50", "08", 0.01),
    ("504", "고용보험", "50", "09", 0.02),
]

# Occupations: code, name, management group (gmocctype.ooption1; "" = labour), daily rate or
# monthly salary.
OCCUPATIONS = [
    ("001", "현장소장", "1", 7200000), ("002", "공무", "2", 4300000), ("003", "공사기사", "4", 4600000),
    ("004", "안전관리자", "4", 4100000), ("005", "공무(계약직)", "3", 3600000),
    ("010", "보통인부", "", 165000), ("011", "철근공", "", 265000), ("012", "형틀목공", "", 275000),
    ("013", "조적공", "", 250000), ("014", "미장공", "", 255000), ("015", "방수공", "", 230000),
    ("016", "도장공", "", 240000), ("017", "배관공", "", 245000), ("018", "내선전공", "", 260000),
    ("019", "타일공", "", 262000), ("020", "용접공", "", 270000), ("021", "신호수", "", 170000),
    ("ZZZ", "미분류", "", 150000),
]
OCC = {o[0]: o for o in OCCUPATIONS}

# Partial-responsibility classes of every site (gmitembu): code, name, group.
ITEMBU = [("001", "노무비", "01"), ("002", "식대", "02"), ("003", "성과급", "03"), ("004", "경비", "04"),
          ("005", "기타", "05"), ("011", "숙박비", "11")]

# Customers: code, name, registration number, team flag, class, telephone, bank.
TEAMS = [
    ("T001", "대성철근(주)", "011"), ("T002", "우진형틀(주)", "012"), ("T003", "한솔조적", "013"),
    ("T004", "동방미장", "014"), ("T005", "신영방수(주)", "015"), ("T006", "세림도장", "016"),
    ("T007", "태광설비(주)", "017"), ("T008", "명성전기(주)", "018"), ("T009", "진흥타일", "019"),
    ("T010", "고려석재", "019"), ("T011", "한길토건(주)", "010"),
]
SUPPLIERS = [("M001", "성원레미콘(주)", "레미콘"), ("M002", "대영철강(주)", "철근"),
             ("M003", "동원시멘트상사", "시멘트"), ("M004", "한길골재", "골재"),
             ("M005", "미래건자재(주)", "건자재"), ("M006", "우성창호(주)", "창호")]
EQUIPMENT = [("E001", "대한크레인(주)", "1"), ("E002", "서울중기", "1"), ("E003", "한성지게차", "1"),
             ("E004", "동아펌프카", "1"), ("O001", "그린철거(주)", "0"), ("O002", "안전가설(주)", "0")]

# The work-type breakdown: level 1 (code, name, labour account, advance-fund class) with its
# level-2 types (code, name, unit, team, quantity per 10,000 m2 of floor area, labour unit
# price) and whether the level-2 type is split into level-3 parts.
WORKTYPES = [
    ("01", "가설공사", "A00200", "03", []),
    ("02", "토공사", "A00100", "01", [("0201", "터파기 및 잔토처리", "M3", "T011", 18000, 3800, False)]),
    ("03", "철근콘크리트공사", "A00100", "01", [
        ("0301", "철근 가공조립", "TON", "T001", 900, 420000, True),
        ("0302", "거푸집 설치해체", "M2", "T002", 32000, 26000, True),
        ("0303", "콘크리트 타설", "M3", "T001", 8500, 14000, False)]),
    ("04", "조적공사", "A00100", "03", [("0401", "시멘트벽돌 쌓기", "M2", "T003", 6000, 21000, False)]),
    ("05", "방수공사", "A00100", "03", [("0501", "도막방수", "M2", "T005", 4500, 16000, False),
                                    ("0502", "시트방수", "M2", "T005", 2000, 23000, False)]),
    ("06", "미장공사", "A00100", "03", [("0601", "벽체 미장", "M2", "T004", 9000, 15000, False),
                                    ("0602", "바닥 미장", "M2", "T004", 7000, 11000, False)]),
    ("07", "타일석공사", "A00100", "03", [("0701", "벽 타일", "M2", "T009", 3500, 28000, False),
                                     ("0702", "바닥 석재", "M2", "T010", 1800, 42000, False)]),
    ("08", "도장공사", "A00100", "03", [("0801", "내부 도장", "M2", "T006", 22000, 8500, False),
                                    ("0802", "외부 도장", "M2", "T006", 6000, 13000, False)]),
    ("09", "기계설비공사", "A00100", "04", [("0901", "위생 배관", "M", "T007", 6000, 18000, False)]),
    ("10", "전기공사", "A00100", "04", [("1001", "전력 간선", "M", "T008", 8000, 9500, False)]),
]
LEVEL3 = [("1", "기초", 0.25), ("2", "지하층", 0.30), ("3", "지상층", 0.45)]
# When each level-1 type is worked, as shares of the construction period.
PHASE = {"01": (0.0, 1.0), "02": (0.0, 0.2), "03": (0.05, 0.6), "04": (0.35, 0.7), "05": (0.4, 0.8),
         "06": (0.45, 0.85), "07": (0.6, 0.92), "08": (0.7, 0.97), "09": (0.15, 0.95),
         "10": (0.15, 0.97)}

SURNAMES = "김이박최정강조윤장임한오서신권황안송류전홍고문양손배백허남심노하곽성차주우구민유나진지엄채원천방공현함변염여추도소석선설마길연위표명기반왕금옥육인맹제모탁국어은편용"
GIVEN = ["민준", "서준", "도윤", "예준", "시우", "하준", "주원", "지호", "지후", "준우", "준서", "건우",
         "현우", "우진", "선우", "연우", "유준", "정우", "승우", "승현", "시윤", "준혁", "은우", "지환",
         "승민", "지우", "유찬", "윤우", "민성", "준영", "시후", "진우", "지원", "수호", "재윤", "시현",
         "동현", "태윤", "민재", "한결", "영수", "영호", "상철", "광수", "종훈", "성호", "재석", "명수",
         "동수", "기태", "만석", "춘식", "용철", "창호", "봉수", "덕배", "정숙", "미경", "순자", "영자"]


STAFF_COMPANY = "H001"


def customers_of(member):
    rows = []
    clients = [(s["client"], s["client_name"]) for s in member["sites"]]
    for code, name in clients:
        rows.append((code, name, "", "06"))
    for code, name, _occ in TEAMS:
        rows.append((code, name, "1", "07"))
    for code, name, _what in SUPPLIERS:
        rows.append((code, name, "", "01"))
    for code, name, kind in EQUIPMENT:
        rows.append((code, name, "", "02" if kind == "1" else "03"))
    # The service company that employs the site staff (the management attendance list).
    rows.append((STAFF_COMPANY, "한울인력개발(주)", "", "03"))
    for s in member["sites"]:
        rows.append((s["restaurant"], s["restaurant_name"], "", "04"))
    for s in member["sites"]:
        for room in s["rooms"]:
            rows.append((room["owner_code"], room["owner"], "", "05"))
    return rows


# ---------------------------------------------------------------------------------------------
# The two members

SITES_DEMO = [
    dict(scode="S25101", sname="서울 마곡 물류센터 신축공사", client="C001", client_name="한국물류개발(주)",
         ssdate="20251201", scdate="20270531", frame="철골철근콘크리트조", up=5, dn=2, ssize=12850.40,
         sysize=58420.75, stype="01", ntype2="1", sskumk=62400000000, restaurant="R001",
         restaurant_name="마곡 한식뷔페", addr="서울특별시 강서구 마곡중앙로 161",
         rooms=[dict(rrcode="R001", rname="마곡 근로자 숙소 A", owner="김영숙", owner_code="L001",
                     addr="서울특별시 강서구 공항대로 247", team="T001", fund="1", rent=1800000,
                     mng=250000, deposit=20000000, commission=900000, start="20260101"),
                dict(rrcode="R002", rname="마곡 근로자 숙소 B", owner="박정우", owner_code="L002",
                     addr="서울특별시 강서구 양천로 551", team="T002", fund="0", rent=1500000,
                     mng=200000, deposit=15000000, commission=750000, start="20260201")]),
    dict(scode="S25102", sname="판교 제2테크노밸리 업무시설 신축공사", client="C002",
         client_name="판교테크밸리개발(주)", ssdate="20251215", scdate="20271130", frame="철근콘크리트조",
         up=12, dn=4, ssize=3920.15, sysize=41230.60, stype="02", ntype2="1", sskumk=48700000000,
         restaurant="R002", restaurant_name="판교 함바식당", addr="경기도 성남시 수정구 시흥동 293",
         rooms=[dict(rrcode="P001", rname="판교 근로자 숙소", owner="이순자", owner_code="L003",
                     addr="경기도 성남시 수정구 달래내로 38", team="T002", fund="1", rent=1600000,
                     mng=220000, deposit=18000000, commission=800000, start="20260101")]),
    dict(scode="S26001", sname="인천 송도 주상복합 오피스텔 신축공사", client="C003",
         client_name="송도스마트시티(주)", ssdate="20260105", scdate="20271231", frame="철근콘크리트조",
         up=29, dn=3, ssize=2815.30, sysize=52110.00, stype="06", ntype2="2", sskumk=55300000000,
         restaurant="R003", restaurant_name="송도 현장식당", addr="인천광역시 연수구 송도동 24-5",
         rooms=[dict(rrcode="S001", rname="송도 근로자 숙소", owner="최광수", owner_code="L004",
                     addr="인천광역시 연수구 컨벤시아대로 81", team="T011", fund="0", rent=1400000,
                     mng=180000, deposit=10000000, commission=700000, start="20260101")]),
    dict(scode="S26002", sname="부산 명지 공동주택 신축공사", client="C004", client_name="명지도시개발(주)",
         ssdate="20260112", scdate="20280229", frame="철근콘크리트 벽식구조", up=25, dn=2, ssize=8120.00,
         sysize=96340.25, stype="03", ntype2="2", sskumk=88900000000, restaurant="R004",
         restaurant_name="명지 기사식당", addr="부산광역시 강서구 명지동 3245",
         rooms=[dict(rrcode="B001", rname="명지 근로자 숙소", owner="정미경", owner_code="L005",
                     addr="부산광역시 강서구 명지국제8로 12", team="T001", fund="1", rent=1300000,
                     mng=150000, deposit=10000000, commission=650000, start="20260201")]),
    dict(scode="S25095", sname="세종 나성동 복합청사 리모델링공사", client="C005", client_name="세종시설관리공단",
         ssdate="20251101", scdate="20261231", frame="철골철근콘크리트조", up=8, dn=1, ssize=2450.00,
         sysize=16870.40, stype="04", ntype2="1", sskumk=9850000000, restaurant="R005",
         restaurant_name="세종 구내식당", addr="세종특별자치시 나성동 740",
         skip=("02", "03"), rooms=[]),
    dict(scode="S26003", sname="수원 광교 근린생활시설 신축공사", client="C006", client_name="광교상가개발(주)",
         ssdate="20260105", scdate="20270430", frame="철근콘크리트조", up=7, dn=2, ssize=1240.50,
         sysize=8960.30, stype="05", ntype2="2", sskumk=12600000000, restaurant="R006",
         restaurant_name="광교 함바식당", addr="경기도 수원시 영통구 광교중앙로 140",
         rooms=[dict(rrcode="G001", rname="광교 근로자 숙소", owner="한상철", owner_code="L006",
                     addr="경기도 수원시 영통구 광교호수로 52", team="T004", fund="0", rent=1100000,
                     mng=120000, deposit=8000000, commission=550000, start="20260301")]),
]

SITES_SECOND = [
    dict(scode="C26001", sname="대전 유성 연구소 증축공사", client="C101", client_name="유성바이오연구소(주)",
         ssdate="20260301", scdate="20270630", frame="철근콘크리트조", up=6, dn=1, ssize=1850.00,
         sysize=9200.00, stype="02", ntype2="1", sskumk=14300000000, restaurant="R101",
         restaurant_name="유성 현장식당", addr="대전광역시 유성구 대학로 99",
         rooms=[dict(rrcode="D001", rname="유성 근로자 숙소", owner="윤정숙", owner_code="L101",
                     addr="대전광역시 유성구 온천로 45", team="T002", fund="1", rent=1200000,
                     mng=150000, deposit=10000000, commission=600000, start="20261001")]),
    dict(scode="C26002", sname="광주 첨단 물류창고 신축공사", client="C102", client_name="첨단물류(주)",
         ssdate="20260601", scdate="20271130", frame="철골조", up=3, dn=0, ssize=6400.00,
         sysize=15800.00, stype="01", ntype2="2", sskumk=21700000000, restaurant="R102",
         restaurant_name="첨단 함바식당", addr="광주광역시 북구 첨단과기로 123", rooms=[]),
]

MEMBERS = [
    dict(mid="QVDEMO", ecode="HW0001", ename="한울종합건설(주)", eowner="정태윤",
         member_password="demo1234", admin_id="ADMIN", admin_password="admin1234",
         companies=[("00", "건축사업본부"), ("01", "토목사업본부")],
         users=[  # id, name, password, unit, site index or None, peuse, ppuse, rights
             ("PARKJS", "박준서", "pass1234", "00", None, "0", "1", {}),
             ("LEESH", "이승현", "pass1234", "00", 0, "0", "0", {}),
             ("CHOIMJ", "최민지", "pass1234", "00", None, "0", "0",
              {"GmJunInOut": "1", "GmEtc": "1", "GmBuDem": "1", "GmPay": "1", "GMJajaeInp": "1",
               "BaseSite": "2", "GmNoimDem": "2", "GMJangAgr": "2", "GMJangDem": "2"}),
             ("HANJH", "한지훈", "pass1234", "00", 2, "0", "0", {}),
         ],
         sites=SITES_DEMO, months=list(range(1, 13)), closed_months=list(range(1, 10)),
         labourers=[6, 5, 5, 6, 2, 4], seed=20260101),
    dict(mid="QVSECOND", ecode="CL0001", ename="청림건설(주)", eowner="윤서진",
         member_password="demo5678", admin_id="ADMIN", admin_password="admin5678",
         companies=[("00", "본사")],
         users=[("KIMYJ", "김예준", "pass5678", "00", None, "0", "1", {}),
                ("SEOHN", "서하늘", "pass5678", "00", 0, "0", "0", {})],
         sites=SITES_SECOND, months=[10, 11, 12], closed_months=[10],
         labourers=[3, 1], seed=20261001),
]


# ---------------------------------------------------------------------------------------------
# Building one member


class Member:
    def __init__(self, cfg, hashes):
        self.cfg = cfg
        self.mid = cfg["mid"]
        self.rng = random.Random(cfg["seed"])
        self.hashes = hashes
        self.sites = cfg["sites"]
        for s in self.sites:
            s.setdefault("skip", ())
        self.months = cfg["months"]
        self.names = set()

    # -- helpers ------------------------------------------------------------------------------

    def person_name(self):
        while True:
            n = self.rng.choice(SURNAMES[:30]) + self.rng.choice(GIVEN)
            if n not in self.names:
                self.names.add(n)
                return n

    def juno(self):
        y = self.rng.randint(62, 99)
        m = self.rng.randint(1, 12)
        d = self.rng.randint(1, 28)
        return "%02d%02d%02d-%d%06d" % (y, m, d, self.rng.choice((1, 2)), self.rng.randint(0, 999999))

    def phone(self):
        return "010-%04d-%04d" % (self.rng.randint(2000, 9999), self.rng.randint(0, 9999))

    def account_no(self):
        return "%03d-%06d-%02d-%03d" % (self.rng.randint(100, 999), self.rng.randint(0, 999999),
                                        self.rng.randint(10, 99), self.rng.randint(0, 999))

    def bank(self):
        return self.rng.choice(BANKS)[0]

    # -- model --------------------------------------------------------------------------------

    def build(self):
        self.make_breakdown()
        self.make_workers()
        self.make_payroll()
        self.make_meals()
        self.make_rooms()
        self.make_advance()
        self.make_subcontract()
        self.make_materials()
        self.make_equipment()
        self.make_head_office_fund()

    def active_months(self, site):
        """The months of the demo year within the site's period (ledgers exist for these)."""
        return [m for m in self.months
                if date_of(site["ssdate"]) <= month_end(m) and
                datetime.date(YEAR, m, 1) <= date_of(site["scdate"])]

    def make_breakdown(self):
        """Levels 1-3 and the contract lines of every site."""
        for s in self.sites:
            scale = s["sysize"] / 10000.0
            s["level1"], s["level2"], s["level3"], s["lines"] = [], [], [], []
            order = 0
            for l1, l1name, acc, apc, l2s in WORKTYPES:
                if l1 in s["skip"]:
                    continue
                order += 1
                s["level1"].append(dict(code=l1, name=l1name, order=order, acc=acc, apc=apc))
                if not l2s:
                    # Direct work of the site: one execution line without team.
                    s["lines"].append(dict(l1=l1, l2="#", l3="#", team="", qty=1, upr=0,
                                           exe_upr=int(s["sskumk"] * 0.012), unit="식"))
                for seq2, (l2, l2name, unit, team, q10k, upr, split) in enumerate(l2s, 1):
                    s["level2"].append(dict(code=l2, l1=l1, name=l2name, unit=unit, team=team,
                                            order=seq2))
                    qty = round(q10k * scale)
                    parts = LEVEL3 if split else [("#", None, 1.0)]
                    for suffix, l3name, share in parts:
                        l3 = "#" if suffix == "#" else l2 + "0" + suffix
                        if l3 != "#":
                            s["level3"].append(dict(code=l3, l2=l2, name=l3name, order=int(suffix)))
                        q = round(qty * share)
                        s["lines"].append(dict(l1=l1, l2=l2, l3=l3, team=team, qty=q, upr=upr,
                                               exe_upr=int(upr * 1.08), unit=unit))
            s["teams"] = sorted({ln["team"] for ln in s["lines"] if ln["team"]})

    def make_workers(self):
        """Management staff (a site manager and one office or works engineer per site) and the
        labourers of the site's early teams."""
        self.workers = []
        staff_occ = ["002", "003", "004", "005"]
        for i, s in enumerate(self.sites):
            people = [("001", CREW_ALL), (staff_occ[i % len(staff_occ)], CREW_ALL)]
            early = [t for t in ("T011", "T001", "T002", "T003", "T004", "T006") if t in s["teams"]]
            for k in range(self.cfg["labourers"][i]):
                team = early[k % len(early)]
                occ = dict((c, o) for c, _n, o in TEAMS)[team]
                if k % 4 == 3:
                    occ = "010"  # every team has its general labourers too
                people.append((occ, team))
            for occ, team in people:
                w = dict(juno=self.juno(), name=self.person_name(), site=s["scode"], occ=occ,
                         team=team, bank=self.bank(), account=self.account_no(), tel=self.phone(),
                         lp4=self.rng.choice(["01000", "01000", "11000", "11100", "01100"]))
                self.workers.append(w)
            s["manager"] = next(w["name"] for w in self.workers
                                if w["site"] == s["scode"] and w["occ"] == "001")
            s["clerk"] = [w["name"] for w in self.workers
                          if w["site"] == s["scode"] and w["occ"] != "001" and w["team"] == CREW_ALL][0]

    def make_payroll(self):
        """One workmon row per worker and month: daily work, pay, allowances and deductions."""
        self.payroll = []
        for w in self.workers:
            site = self.site(w["site"])
            occ = OCC[w["occ"]]
            managed = occ[2] != ""
            for m in self.active_months(site):
                days = [0.0] * 31
                start = date_of(site["ssdate"])
                for d in range(1, days_in(m) + 1):
                    if datetime.date(YEAR, m, d) < start or is_off(m, d):
                        continue
                    p = 0.75 if is_sat(m, d) else 0.93
                    if managed:
                        p = 0.5 if is_sat(m, d) else 0.98
                    if self.rng.random() < p:
                        r = self.rng.random()
                        days[d - 1] = 1.5 if (r < 0.1 and not managed) else (0.5 if r > 0.96 else 1.0)
                base = sum(min(x, 1.0) for x in days)
                extra = sum(max(x - 1.0, 0.0) for x in days)
                total = base + extra
                if managed:
                    pay = occ[3]
                else:
                    pay = int(occ[3] * total)
                sd1 = 300000 if (m in (6, 12) and not managed) else 0
                sd2 = 100000 if (managed and occ[2] == "1") else 0
                sd3 = 0
                gross = pay + sd1 + sd2 + sd3
                if managed:
                    tax = trunc10(pay * 0.035)
                else:
                    tax = trunc10(max(occ[3] - 150000, 0) * 0.027 * total)
                local = trunc10(tax * 0.1)
                insured = managed or total >= 8
                pension = trunc10(pay * 0.045) if insured else 0
                health = trunc10(pay * 0.03545) if insured else 0
                care = trunc10(health * 0.1295)
                employ = trunc10(gross * 0.009)
                self.payroll.append(dict(
                    w=w, m=m, days=days, base=base, extra=extra, pay=pay, sd1=sd1, sd2=sd2, sd3=sd3,
                    tax=tax, local=local, pension=pension, health=health, care=care, employ=employ))

    def site(self, code):
        return next(s for s in self.sites if s["scode"] == code)

    def crew_of(self, w):
        """Meal crew: the team, or the management crew of the occupation's group."""
        grp = OCC[w["occ"]][2]
        return "Z%03d" % int(grp) if grp else w["team"]

    def make_meals(self):
        """Meal tables from the payroll: a meal was taken on each day worked, per the worker's
        meal kinds; one table per site, month and crew, all at the site's restaurant."""
        prices = [6000, 8000, 8000]
        self.meal_detail, self.meal_mast = [], []
        masters = {}
        for p in self.payroll:
            w = p["w"]
            site = self.site(w["site"])
            crew = self.crew_of(w)
            mast_crew = "Z001" if crew.startswith("Z") else crew
            flags, amounts = [], []
            for n in range(3):
                on = w["lp4"][n] == "1"
                f = "".join("1" if (on and p["days"][d] > 0) else "0" for d in range(31))
                flags.append(f)
                amounts.append(f.count("1") * prices[n])
            row = dict(member_mid=self.mid, eddate=mkey(p["m"]), edscode=w["site"], edccode=crew,
                       edrest=site["restaurant"], edjuno=w["juno"], edjsucode=SUB_ALL,
                       edjccode=w["team"], edjocode=w["occ"])
            for n in range(5):
                row["edupr%d" % (n + 1)] = prices[n] if n < 3 else 0
                row["edwdate%d" % (n + 1)] = flags[n] if n < 3 else "0" * 31
                row["edkumk%d" % (n + 1)] = amounts[n] if n < 3 else 0
            row["edbigo"] = None
            self.meal_detail.append(row)
            key = (p["m"], w["site"], mast_crew, site["restaurant"])
            masters.setdefault(key, 0)
            masters[key] += sum(amounts)
            p["meal"] = sum(amounts)
        for (m, scode, crew, rest), total in sorted(masters.items()):
            mgmt = crew == "Z001"
            dinner = 0
            if mgmt and m % 3 == 0:
                dinner = self.rng.randrange(400000, 900000, 10000)
            snack = self.rng.randrange(50000, 200000, 1000) if mgmt else 0
            row = dict(member_mid=self.mid, emdate=mkey(m), emscode=scode, emccode=crew, emrest=rest,
                       emkumk=total, emvat=trunc10(total * 0.1), embigo=None,
                       emname1="회식", emname2="간식", emname3="식대")
            for r in (1, 2, 3):
                for c in (1, 2, 3, 4):
                    row["emkumk%d%d" % (r, c)] = 0
                    row["emvat%d%d" % (r, c)] = 0
                row["embigo%d" % r] = None
            row["emkumk12"] = dinner
            row["emkumk23"] = snack
            self.meal_mast.append(row)

    def make_rooms(self):
        self.room_month = []
        for s in self.sites:
            for room in s["rooms"]:
                room["bank"] = self.bank()
                room["account"] = self.account_no()
                for m in self.active_months(s):
                    if mkey(m) < room["start"][:6] + "01":
                        continue
                    first = mkey(m) == room["start"][:6] + "01"
                    elec = self.rng.randrange(90000, 260000, 10)
                    water = self.rng.randrange(40000, 120000, 10)
                    self.room_month.append(dict(
                        site=s, room=room, m=m, rpay2=room["rent"], rpay3=room["mng"], rpay4=elec,
                        rpay5=water, rvat3=trunc10(room["mng"] * 0.1),
                        rvat=room["commission"] if first else 0, first=first))

    def make_advance(self):
        """The cash book of every site: a receipt from head office at the start of each month,
        sized so that the cash never runs negative, and the month's payments."""
        self.advance = []
        templates = [
            ("201", "현장 간식대", (30000, 180000), "1", "01"),
            ("202", "월례 회식비", (300000, 900000), "1", "2"),
            ("203", "상비 의약품 구입", (20000, 90000), "1", "0"),
            ("301", "사무용품 구입", (15000, 150000), "1", "01"),
            ("302", "안전모/안전화 구입", (100000, 650000), "2", "0"),
            ("303", "잡자재 구입(철물)", (50000, 450000), "2", "01"),
            ("401", "현장 차량 유류대", (80000, 320000), "1", "1"),
            ("403", "현장 차량 정비", (100000, 550000), "1", "2"),
            ("101", "출장 교통비", (20000, 150000), "1", "0"),
            ("104", "서류 택배비", (5000, 35000), "1", "0"),
            ("402", "소형장비 임차", (150000, 800000), "2", "0"),
        ]
        shops = {"201": ["행복마트", "현장 편의점"], "202": ["참숯갈비", "바다횟집", "한우마을"],
                 "203": ["우리약국", "건강약국"], "301": ["대신문구", "오피스마트"],
                 "302": ["안전나라", "세이프월드"], "303": ["가람철물", "제일철물"],
                 "401": ["한빛주유소", "중앙주유소"], "403": ["대도카센터", "스피드정비"],
                 "101": ["", ""], "104": ["스피드퀵", "한결택배"], "402": ["동아공구렌탈", "튼튼장비"]}
        monthly = [("102", "현장 인터넷/전화 요금", (66000, 99000), "2", "푸른통신"),
                   ("103", "현장사무실 전기요금", (250000, 950000), "2", "전력공사")]
        for s in self.sites:
            balance = 0
            size = max(0.5, min(2.0, s["sysize"] / 40000.0))
            users = [s["manager"], s["clerk"]]
            for m in self.active_months(s):
                wd = [d for d in working_days(m) if date_of(ymd(m, d)) >= date_of(s["ssdate"])]
                lines = []
                for acc, text, (lo, hi), proof, share in monthly:
                    d = wd[min(len(wd) - 1, 18)]
                    lines.append(dict(d=d, acc=acc, text=text, out=self.rng.randrange(lo, hi, 10),
                                      proof=proof, kind="0", sang=share, user=users[1]))
                for _ in range(int(self.rng.randint(14, 22) * size)):
                    acc, text, (lo, hi), proof, kinds = self.rng.choice(templates)
                    kind = self.rng.choice(kinds)
                    lines.append(dict(d=self.rng.choice(wd), acc=acc, text=text,
                                      out=self.rng.randrange(lo, hi, 100), proof=proof, kind=kind,
                                      sang=self.rng.choice(shops[acc]), user=self.rng.choice(users)))
                # Lodgings charged through the advance fund: the lodging window's generated lines.
                for rm in self.room_month:
                    if rm["site"] is not s or rm["m"] != m or rm["room"]["fund"] != "1":
                        continue
                    room = rm["room"]
                    sang = room["rname"] + "/" + room["owner"]
                    d = wd[min(len(wd) - 1, 20)]
                    gen = [("501", "월세", rm["rpay2"]), ("502", "관리비", rm["rpay3"]),
                           ("103", "전기료", rm["rpay4"]), ("502", "가스/수도", rm["rpay5"]),
                           ("505", "관리비 부가세", rm["rvat3"])]
                    if rm["first"]:
                        gen += [("503", "보증금", room["deposit"]), ("504", "중개수수료", room["commission"])]
                    for acc, text, amount in gen:
                        if amount:
                            lines.append(dict(d=d, acc=acc, text=text, out=amount, proof="",
                                              kind="0", sang=sang, user=users[1],
                                              room=(room["rrcode"], mkey(m))))
                lines.sort(key=lambda x: (x["d"], x["acc"]))
                cash_out = sum(x["out"] for x in lines if x["kind"] != "2")
                need = cash_out - balance + 2000000
                receipt = max(1000000, -(-need // 1000000) * 1000000)
                lines.insert(0, dict(d=wd[0], acc="100", text="본사 전도금 입금", inp=receipt, out=0,
                                     proof="", kind="0", sang="", user=users[0]))
                balance += receipt - cash_out
                assert balance >= 0
                for seq, x in enumerate(sorted(lines, key=lambda x: (x["d"], x["acc"] != "100")), 1):
                    x["seq"] = seq
                    x["date"] = ymd(m, x["d"])
                    x["site"] = s["scode"]
                    self.advance.append(x)
            s["cash"] = balance

    def make_head_office_fund(self):
        """What head office pays for a site out of its advance fund with the company card (its
        support costs and the VAT it settles), at the end of each month's cash book: it is the
        "전도금(본사)" line of the labour cover sheet. Drawn from a generator of its own so that
        the rest of the demo stays as it was."""
        rng = random.Random(self.cfg["seed"] + 601)
        for s in self.sites:
            for m in self.active_months(s):
                month = [x for x in self.advance if x["site"] == s["scode"] and x["date"][:6] == ym(m)]
                if not month:
                    continue
                last = max(month, key=lambda x: x["seq"])
                for acc, text, (lo, hi) in (("602", "본사 지원경비(안전점검)", (150000, 600000)),
                                            ("601", "본사분 부가세 정산", (80000, 300000))):
                    self.advance.append(dict(d=last["d"], acc=acc, text=text,
                                             out=rng.randrange(lo, hi, 1000), proof="1", kind="2",
                                             sang="본사 관리팀", user=s["manager"],
                                             seq=last["seq"] + (1 if acc == "602" else 2),
                                             date=last["date"], site=s["scode"]))

    def make_subcontract(self):
        """Monthly progress billing of each contract line along its work type's phase, and the
        teams' execution (what they were paid) from the payroll, meals and lodgings."""
        self.billing, self.exe = [], []
        for s in self.sites:
            cum = {}
            for m in self.active_months(s):
                team_rows = {}
                for ln in s["lines"]:
                    if not ln["team"]:
                        continue
                    a, b = PHASE[ln["l1"]]
                    f = progress(s, month_end(m))
                    share = min(max((f - a) / (b - a), 0.0), 1.0)
                    done = round(ln["qty"] * share, 3)
                    key = (ln["team"], ln["l1"], ln["l2"], ln["l3"])
                    qty = round(done - cum.get(key, 0.0), 3)
                    cum[key] = done
                    team_rows.setdefault(ln["team"], []).append((ln, qty))
                for team, rows in sorted(team_rows.items()):
                    if not any(q > 0 for _ln, q in rows):
                        continue
                    for ln, qty in rows:
                        self.billing.append(dict(site=s["scode"], m=m, team=team, ln=ln, qty=qty,
                                                 kumk=int(qty * ln["upr"])))
                teams = sorted({w["team"] for w in self.workers
                                if w["site"] == s["scode"] and w["team"] != CREW_ALL})
                for team in teams:
                    pays = [p for p in self.payroll if p["m"] == m and p["w"]["site"] == s["scode"]
                            and p["w"]["team"] == team]
                    rooms = [rm for rm in self.room_month if rm["site"] is s and rm["m"] == m
                             and rm["room"]["team"] == team]
                    values = {"01": sum(p["pay"] for p in pays), "02": sum(p["meal"] for p in pays),
                              "03": sum(p["sd1"] for p in pays), "04": sum(p["sd2"] for p in pays),
                              "05": sum(p["sd3"] for p in pays),
                              "11": sum(rm["rpay2"] + rm["rpay3"] + rm["rpay4"] + rm["rpay5"]
                                        for rm in rooms)}
                    work = sum(p["base"] + p["extra"] for p in pays)
                    for code, name, grp in ITEMBU:
                        self.exe.append(dict(site=s["scode"], m=m, team=team, code=code,
                                             upr=values[grp], work=work if grp == "01" else 0,
                                             text=name + " 지급" if values[grp] else None))

    def make_materials(self):
        self.material = []
        for s in self.sites:
            prev = 0.0
            for m in self.active_months(s):
                f = progress(s, month_end(m))
                volume = s["sskumk"] * 0.40 * (f - prev)
                prev = f
                mix = [("M001", 0.30), ("M002", 0.25), ("M003", 0.10), ("M004", 0.08),
                       ("M005", 0.17), ("M006", 0.10)]
                for code, share in mix:
                    amount = int(volume * share * self.rng.uniform(0.85, 1.15)) // 1000 * 1000
                    if amount < 1000000:
                        continue
                    other = (amount // 50) // 1000 * 1000 if code in ("M001", "M004") else 0
                    self.material.append(dict(site=s["scode"], m=m, code=code, kumk=amount,
                                              other=other,
                                              order=int(amount * self.rng.uniform(0.95, 1.05)) // 1000 * 1000))

    def make_equipment(self):
        self.equipment = []
        for s in self.sites:
            big = s["sysize"] > 30000
            contracts = [("1", "E001", "타워크레인 임대", 36000000 if big else 0),
                         ("1", "E003", "지게차 임대", 4200000),
                         ("1", "E004", "콘크리트 펌프카", 0 if "03" in s["skip"] else 5500000),
                         ("0", "O002", "가설울타리 및 비계 설치", 0),
                         ("0", "O001", "기존 구조물 철거", 0)]
            s["jang"] = []
            for kind, code, work, monthly in contracts:
                if kind == "1" and not monthly:
                    continue
                months = self.active_months(s)
                if kind == "1":
                    total = monthly * len(months) * 2
                elif code == "O002":
                    total = int(s["sskumk"] * 0.004) // 1000000 * 1000000
                else:
                    if "03" not in s["skip"]:
                        continue  # demolition only where an existing building is remodelled
                    total = int(s["sskumk"] * 0.01) // 1000000 * 1000000
                s["jang"].append(dict(kind=kind, code=code, work=work, total=total, monthly=monthly))


# ---------------------------------------------------------------------------------------------
# Labour execution basis and remaining input plan: a team that left a site (a grey row of the
# basis, with zero cover-sheet lines of open months for the clean-up to remove) and the memos of
# the plan's last months.
def departed_team(mb):
    """The first site with a team of the member that does not work on it, and that team."""
    for s in mb.sites:
        for c, _n, _o in TEAMS:
            if c not in s["teams"]:
                return s, c
    return None, None


def add_departed_team(mb, nexe):
    s, team = departed_team(mb)
    if s:
        nexe.append(dict(member_mid=mb.mid, nescode=s["scode"], nebcode="A00100", neccode=team,
                         neekumk=0, neakumk=0, nebigo="공종에서 제외됨", nebigo1=None))


def add_departed_claims(mb, noim):
    s, team = departed_team(mb)
    if not s:
        return
    open_months = [m for m in mb.months if m not in mb.cfg["closed_months"]][:2]
    for m in open_months:
        noim.append(dict(member_mid=mb.mid, ndscode=s["scode"], nddate=mkey(m), ndbcode="A00100",
                         ndccode=team, ndkumk=0, ndbigo=None, ndbigo1=None))


PLAN_MEMOS = [
    "잔여 공정: 마감공사 및 부대토목. 골조팀 철수 완료, 마감팀 인원 단계적 축소 예정.",
    "설계변경분(조경, 외부 포장) 반영 전 금액임. 변경계약 체결 후 재산정.",
    "동절기 공사 중지 기간 감안하여 잔여 투입 산정.",
]


def add_plan_memos(mb, meno):
    last = [mkey(m) for m in mb.months[-2:]]
    for i, row in enumerate(r for r in meno if r["nmdate"] in last):
        row["nmmemo1"] = PLAN_MEMOS[i % len(PLAN_MEMOS)]


# ---------------------------------------------------------------------------------------------
# Equipment and outsourcing claims: every contract claims each month of its site; the month's
# payments fall on two dates shared by every site (the 10th in cash, the 25th by note), with the
# equipment paid on the 10th and the outsourced work on the 25th. Outsourced work keeps 3 % as
# retention and, every third month, 20 % of the claim is paid directly to the trade; equipment
# has fuel and repairs deducted now and then. December is claimed but not yet scheduled or paid.
def equipment_claims(mb):
    jd = []
    for s in mb.sites:
        for j in s["jang"]:
            claimed = 0
            prev = 0.0
            for m in mb.active_months(s):
                if j["kind"] == "1":
                    claim = j["monthly"]
                else:
                    f_ = progress(s, month_end(m))
                    claim = int(j["total"] * (f_ - prev) * 1.6) // 10000 * 10000
                    prev = f_
                    claim = min(claim, j["total"] - claimed)
                if claim <= 0:
                    continue
                claimed += claim
                keep = claim * 3 // 100 // 10 * 10 if j["kind"] == "0" else 0
                deduct = claim // 100 // 1000 * 1000 if j["kind"] == "1" and m % 4 == 1 else 0
                direct = claim // 5 // 10000 * 10000 if j["kind"] == "0" and m % 3 == 0 else 0
                row = dict(jdmid=mb.cfg["mid"], jdddate=mkey(m), jdscode=s["scode"],
                           jdgubn=j["kind"], jdccode=j["code"], jdgong=j["work"], jddemkumk=claim,
                           jdtaxkumk=claim, jdprekumk=0, jdgongkumk=deduct, jdyoukumk=keep,
                           jdkumk0=direct if m < 12 else 0)
                for i in range(1, 11):
                    row["jdkumk%d" % i] = None
                    row["jddate%d" % i] = None
                    row["jdgubn%d" % i] = None
                if m < 12:
                    row["jddate1"], row["jdgubn1"] = "%04d%02d10" % (YEAR, m), "0"
                    row["jddate2"], row["jdgubn2"] = "%04d%02d25" % (YEAR, m), "1"
                    pay = claim - keep - deduct - direct
                    row["jdkumk1" if j["kind"] == "1" else "jdkumk2"] = pay
                row["jdbigo"] = "연료비 공제" if deduct else None
                jd.append(row)
    return jd


# Material claims: each month's material cost of a supplier on a site is paid with payment 1 on
# the 10th of the next month (December unpaid). What a line paid before is derived from the
# earlier lines, so 기지급액 stays empty; the rebar supplier (M002) keeps back 5% as retention,
# which later months owe again and show as 전월미지급.
def material_claims(mb):
    claims = []
    for x in mb.material:
        retention = x["kumk"] * 5 // 100 // 1000 * 1000 if x["code"] == "M002" else 0
        row = dict(cjmid=mb.mid, cjddate=mkey(x["m"]), cjdccode=x["code"], cjdscode=x["site"],
                   cjdprekumk=0, cjdgongkumk=0, cjdyoukumk=retention, cjdkumk0=0)
        for i in range(1, 11):
            row["cjdkumk%d" % i] = None
            row["cjddate%d" % i] = None
            row["cjdgubn%d" % i] = None
        if x["m"] < 12:
            row["cjdkumk1"] = x["kumk"] - retention
            row["cjddate1"] = "%04d%02d10" % (YEAR, x["m"] + 1)
            row["cjdgubn1"] = "0"
        row["cjdbigo"] = "유보 5%" if retention else None
        claims.append(row)
    return claims


# ---------------------------------------------------------------------------------------------
# Writing the SQL


def base_file(members, hashes):
    f = SqlFile(os.path.join(DEMO, "base", "01_members.sql"),
                "Demo members in the member directory of the base database.")
    rows, secrets = [], []
    for cfg in members:
        rows.append(dict(mid=cfg["mid"], mpw=MASK, mserver="127.0.0.1", mmsid=cfg["admin_id"],
                         mmspw=MASK, mauthkey=None))
        secrets.append(dict(mid=cfg["mid"],
                            mpw_hash=hashes.get(cfg["mid"] + "/member", cfg["member_password"])))
    f.insert("member", rows)
    f.insert("member_secret", secrets)
    return [f]


def cover_sheet_head_office(mb, s, m, lines, jd):
    """The labour cover sheet's equipment and head-office lines of a site and month, as the
    sheet's aggregation and its equipment rule fill them: core equipment (the tower crane) and
    rental equipment with their VAT on the site's head-office VAT accounts, the meal and lodging
    VAT, the head office's share of the advance fund and the meals paid with the company card."""
    scode, key = s["scode"], mkey(m)
    claims = [r for r in jd if r["jdscode"] == scode and r["jdddate"] == key and r["jdgubn"] == "1"]
    core = sum(r["jddemkumk"] for r in claims if r["jdccode"] == "E001")
    rental = sum(r["jddemkumk"] for r in claims if r["jdccode"] != "E001")
    lines[("A00800", "#")] = core
    lines[("A00900", "#")] = rental
    masts = [x for x in mb.meal_mast if x["emscode"] == scode and x["emdate"] == key]
    rooms = [rm for rm in mb.room_month if rm["site"] is s and rm["m"] == m]
    vat = {"101": sum(x["emvat"] + sum(x["emvat%d%d" % (r, c)] for r in (1, 2, 3) for c in (1, 2, 3, 4))
                      for x in masts),
           "102": int(core * 0.1), "103": int(rental * 0.1),
           "104": sum(rm["rvat3"] for rm in rooms), "105": 0}
    for code, _n, _g, _v in NCV:
        lines[("A01100", code)] = vat[code]
    head = {x["acc"] for x in mb.advance if x["acc"] in ("601", "602")}
    lines[("B00100", "#")] = sum(x["out"] for x in mb.advance if x["site"] == scode and
                                 x["date"][:6] == ym(m) and x["acc"] in head)
    lines[("B00200", "#")] = sum(x["emkumk12"] + x["emkumk22"] + x["emkumk32"] for x in masts)
    # The site's own advance fund leaves out what head office paid; the settlement counts all.
    lines[("A01000", "#")] = lines.get(("A01000", "#"), 0) - lines[("B00100", "#")]
    lines[("C00200", "#")] = sum(x["out"] for x in mb.advance if x["site"] == scode and
                                 x["date"][:6] == ym(m))


def tenant_files(mb):
    mid = mb.mid
    cfg = mb.cfg
    out = []
    d = os.path.join(DEMO, mid)

    # -- 01 core ------------------------------------------------------------------------------
    f = SqlFile(os.path.join(d, "01_core.sql"),
                "Member %s: account, company, users and rights, menus, sites, notices, signing lines."
                % mid)
    f.insert("member", [dict(mid=mid, mpw=MASK, mserver="127.0.0.1", mmsid=cfg["admin_id"],
                             mmspw=MASK, mauthkey=None)])
    f.insert("member_secret", [dict(
        mid=mid, mpw_hash=mb.hashes.get(mid + "/member", cfg["member_password"]),
        # The administrator password compares without case: its hash is of the capitals.
        mmspw_hash=mb.hashes.get(mid + "/admin", cfg["admin_password"].upper()))])
    f.insert("enter", [dict(member_mid=mid, ecode=cfg["ecode"], ename=cfg["ename"],
                            eowner=cfg["eowner"])])
    f.insert("company", [dict(member_mid=mid, comcode=c, comname=n) for c, n in cfg["companies"]])
    users, secrets, rights = [], [], []
    for uid, name, pw, unit, site_index, peuse, ppuse, limits in cfg["users"]:
        site = mb.sites[site_index]["scode"] if site_index is not None else ""
        users.append(dict(program_prgcode="61", member_mid=mid, puid=uid, pupw=MASK, puname=name,
                          pustate="1", puauthkey="", pcomcode=unit, puscode=site, puip="",
                          pbuse="1", pcuse="1", pnuse="1", peuse=peuse, enddate="20291231",
                          pause="1", ppuse=ppuse, ptemail=uid.lower() + "@" + mid.lower() + ".example",
                          pthp=mb.phone(), pdcode="", puppw="", pddpm="", pdjcode="", pbcode="",
                          pbrcode="", pbrno=""))
        secrets.append(dict(member_mid=mid, puid=uid,
                            pupw_hash=mb.hashes.get("%s/puser/%s" % (mid, uid), pw)))
        for code, _name in MENUS:
            rights.append(dict(puser_member_mid=mid, puser_program_prgcode="61", puser_puid=uid,
                               mncode=code, mnlimit=limits.get(code, "0")))
    f.insert("puser", users)
    f.insert("puser_secret", secrets)
    f.comment("The menu catalogue of this program (\"61\"): menu codes are the menu item names.")
    f.insert("prgmenu", [dict(program_prgcode="61", pmcode=c, pmname=n) for c, n in MENUS])
    f.insert("menulimit", rights)
    f.insert("notice", [
        dict(program_prgcode="01", ntno=1, ntdate="20260105", ntedate="20261231",
             ntdesc="2026년 전도금 결산 일정 안내: 매월 5일까지 전월분 마감 바랍니다."),
        dict(program_prgcode="01", ntno=2, ntdate="20261201", ntedate="20270131",
             ntdesc="연말 정기 점검으로 12월 27일(일) 02:00~06:00 서비스가 중단됩니다."),
        dict(program_prgcode="20", ntno=1, ntdate="20261110", ntedate="20270228",
             ntdesc="노임서류 갑지 출력 양식이 개선되었습니다. 결재라인을 다시 확인해 주세요."),
        dict(program_prgcode="30", ntno=1, ntdate="20250301", ntedate="20250331",
             ntdesc="(지난 공지) 2025년 3월 업데이트 안내"),
    ])
    f.insert("sign", [dict(member_mid=mid, sicode="00000001", siname="현장 결재", sinuse="0"),
                      dict(member_mid=mid, sicode="00000002", siname="본사 결재", sinuse="0"),
                      dict(member_mid=mid, sicode="00000003", siname="구 결재라인(미사용)", sinuse="1"),
                      dict(member_mid=mid, sicode="99999999", siname="확인", sinuse="0")])
    details = []
    for code, names in (("00000001", ["담당", "공무", "소장"]),
                        ("00000002", ["담당", "과장", "부장", "본부장", "대표이사"]),
                        ("00000003", ["담당", "소장"]),
                        ("99999999", ["검토", "승인"])):
        for i, n in enumerate(names, 1):
            details.append(dict(sign_member_mid=mid, sign_sicode=code, sdseq=i, sdname=n))
    f.insert("signdetail", details)
    sites = []
    pm_users = [u[0] for u in cfg["users"] if u[4] is None]
    for i, s in enumerate(mb.sites):
        sites.append(dict(member_mid=mid, scode=s["scode"], sname=s["sname"], sccode=s["client"],
                          scscode="", syschk="", smchk="", smanager=s["manager"],
                          spm=pm_users[i % len(pm_users)], sframe=s["frame"], sup=s["up"],
                          sdn=s["dn"], ssize=s["ssize"], sysize=s["sysize"], seuse="0",
                          ssdate=s["ssdate"], scdate=s["scdate"]))
    f.insert("site", sites)
    magam = []
    for s in mb.sites:
        for m in cfg["closed_months"]:
            if m not in mb.active_months(s):
                continue
            for code in LEDGER_MENUS:
                magam.append(dict(member_mid=mid, scode=s["scode"], menucode=code, yyyymm=ym(m),
                                  flag="1", euserid=pm_users[0],
                                  edate=Raw("timestamp '%04d-%02d-05 18:00:00'" %
                                            (YEAR + (m == 12), m % 12 + 1)),
                                  cuserid=None, cdate=None))
    f.insert("sitemagam", magam)
    out.append(f)

    # -- 02 codes -----------------------------------------------------------------------------
    f = SqlFile(os.path.join(d, "02_codes.sql"), "Member %s: code tables, customers, occupations, "
                "banks and the labour configuration." % mid)
    f.insert("sitetype", [dict(member_mid=mid, stycode=c, styname=n, stybigo=None) for c, n in SITETYPES])
    f.insert("gmitemnca", [dict(member_mid=mid, incacode=c, incaname=n, incagubn=g) for c, n, g in NCA])
    f.insert("gmitemncb", [dict(member_mid=mid, incbcode=c, incbname=n, incacode=a, incbgubn1=k)
                           for c, n, a, k in NCB])
    f.insert("gmitemp", [dict(ipmid=mid, ipcode=c, ipname=n, ipccode=g) for c, n, g in ITEMP])
    f.insert("gmitema", [dict(iamid=mid, iacode=c, ianame=n, iapcode=p, iaiscode=v)
                         for c, n, p, v in ITEMA])
    f.insert("gmitemb", [dict(ibmid=mid, ibcode=c, ibname=n, ibrcode=r, ibbigo=None) for c, n, r in ITEMB])
    f.insert("gmitems", [dict(ismid=mid, iscode=c, isname=n, iskind="0", ircode=r, ispcode=p)
                         for c, n, r, p, _sh in ITEMS])
    f.insert("occtype", [dict(member_mid=mid, ocode=c, oname=n) for c, n, _g, _r in OCCUPATIONS])
    f.insert("gmocctype", [dict(member_mid=mid, ocode=c, ooption1=g, ooption2="")
                           for c, n, g, _r in OCCUPATIONS if g] +
             [dict(member_mid=mid, ocode="021", ooption1="", ooption2="1")])
    f.insert("gmitemncv", [dict(member_mid=mid, incvscode=s["scode"], incvbcode=c, incvbname=n,
                                incvgubn=g, incvbigo1=v) for s in mb.sites for c, n, g, v in NCV])
    f.insert("gmitembu", [dict(member_mid=mid, ibuscode=s["scode"], ibubcode=c, ibubname=n, ibugubn=g)
                          for s in mb.sites for c, n, g in ITEMBU])
    f.insert("custtype", [dict(member_mid=mid, ctcode=c, ctname=n, ctbigo=None) for c, n in CUSTTYPES])
    custs, options = [], []
    for code, name, team, cls in customers_of(cfg):
        custs.append(dict(member_mid=mid, ccode=code, cname=name, cchk=team,
                          cno="%03d-%02d-%05d" % (mb.rng.randint(101, 899), mb.rng.randint(10, 99),
                                                  mb.rng.randint(0, 99999)),
                          cbank=mb.bank(), cbankname=name, cbankno=mb.account_no(),
                          csmshp="02-%03d-%04d" % (mb.rng.randint(200, 999), mb.rng.randint(0, 9999))))
        options.append(dict(member_mid=mid, ccode=code, dumy3=cls))
    f.insert("customer", custs)
    f.insert("customeroption", options)
    f.insert("bank", [dict(member_mid=mid, bcode=b[0], bname=b[1]) for b in BANKS])
    f.insert("branch", [dict(bank_member_mid=mid, bank_bcode=b[0], brcode=br[0], brname=br[1])
                        for b in BANKS for br in b[2:]])
    f.insert("nmconf", [dict(member_mid=mid, ncsd1name="성과급", ncsd2name="경비", ncsd3name="기타",
                             ncet1name="조식", ncet2name="중식", ncet3name="석식", ncet4name="간식",
                             ncet5name="야식", ncet1upr=6000, ncet2upr=8000, ncet3upr=8000,
                             ncgj1kum="3", ncgj2kum="", ncgj3kum="")])
    f.insert("gmnmconfig", [dict(member_mid=mid, nccomcode="00", ncoutmonth="12", ncsd1gabtax=3,
                                 ncsd2gabtax=3, ncsd3gabtax=3, ncsd1jtax=0.3, ncsd2jtax=0.3,
                                 ncsd3jtax=0.3, ncsd1ji=1, ncsd2ji=1, ncsd3ji=1, ncbigo1=STAFF_COMPANY)])
    f.insert("roomitem", [dict(member_mid=mid, rpay1acode="503", rpay2acode="501", rpay3acode="502",
                               rpay4acode="103", rpay5acode="502", rpaysacode="504", rpaytacode="505")])
    beday = []
    for m in range(1, 13):
        row = dict(member_mid=mid, bdyyyymm=ym(m))
        for dd in range(1, 32):
            row["bdd%d" % dd] = ("1" if is_off(m, dd) else "0") if dd <= days_in(m) else None
        beday.append(row)
    f.insert("beday", beday)
    # Standard working times: in at 07:00; leaving at 12:00 earns half a day, at 17:00 the other
    # half, later leaving times count as overtime.
    times = []
    for table, inh in (("betime", "07"), ("betime2", "07"), ("betime3", "08")):
        row = dict(member_mid=mid, inhour1=inh, inmin1="00")
        leave = [("12", "00", 0.5), ("17", "00", 0.5), ("19", "00", 0.25), ("21", "00", 0.25)]
        for i in range(1, 16):
            h, mi, g = leave[i - 1] if i <= len(leave) else (None, None, None)
            row["outhour%d" % i] = h
            row["outmin%d" % i] = mi
            row["wrgong%d" % (10 + i)] = g
        times.append((table, row))
    for table, row in times:
        f.insert(table, [row])
    out.append(f)

    # -- 03 sites -----------------------------------------------------------------------------
    f = SqlFile(os.path.join(d, "03_sites.sql"), "Member %s: additional site data, contracts and "
                "change contracts, work-type breakdown, execution budgets and subcontracts." % mid)
    notes = []
    for i, s in enumerate(mb.sites):
        notes.append(dict(member_mid=mid, scode=s["scode"], ntype1=s["stype"], ntype2=s["ntype2"],
                          nteam=pm_users[(i + 1) % len(pm_users)], nhgubn="0",
                          note4="타워크레인 1대, 호이스트 2대" if s["sysize"] > 30000 else "호이스트 1대",
                          note5="레미콘, 철근(사급)", ndate1=s["ssdate"], ndate2=s["scdate"],
                          sskumk=s["sskumk"], svat=s["sskumk"] // 10, sbkumk=0,
                          sakumk=int(s["sskumk"] * 0.22) // 1000000 * 1000000))
    f.insert("sitenote", notes)
    sub = []
    for s in mb.sites[:2]:
        for code, name in (("101", "101동"), ("102", "102동"), ("900", "부대시설")):
            sub.append(dict(site_member_mid=mid, site_scode=s["scode"], sucode=code, suname=name))
    f.insert("subconst", sub)
    f.insert("gmconexed", [dict(cdmid=mid, cdscode=s["scode"], cdsucode=SUB_ALL, cdno="0",
                                cdiscode=c, cdconkumk=int(s["sskumk"] * sh) // 1000 * 1000,
                                cdexekumk=int(s["sskumk"] * sh * 0.91) // 1000 * 1000)
                           for s in mb.sites for c, _n, _r, _p, sh in ITEMS])
    changes = []
    for i, s in enumerate(mb.sites):
        if i % 2 == 0:
            amount = int(s["sskumk"] * 0.035) // 1000000 * 1000000
            changes.append(dict(chmid=mid, chscode=s["scode"], chno="1", chgub=0, chsdate="20260615",
                                chedate=s["scdate"], chsname="1차 설계변경(마감재 사양 변경)",
                                chtkumk=amount, chvat=amount // 10, chguarantor="발주처 승인"))
        if i == 0:
            amount = int(s["sskumk"] * 0.012) // 1000000 * 1000000
            changes.append(dict(chmid=mid, chscode=s["scode"], chno="2", chgub=0, chsdate="20261020",
                                chedate=s["scdate"], chsname="2차 변경계약(물류자동화 설비 추가)",
                                chtkumk=amount, chvat=amount // 10, chguarantor=""))
    f.insert("gmconh", changes)
    lvl1, lvl2, lvl3 = [], [], []
    for s in mb.sites:
        for l1 in s["level1"]:
            lvl1.append(dict(member_mid=mid, gsuscode=s["scode"], gsugubn="1", gsusucode=l1["code"],
                             gsusuname=l1["name"], gsusucodeup="", gsubigo=None, gsuorder=l1["order"],
                             gsucbcode=l1["acc"], gsupcode=l1["apc"]))
        for l2 in s["level2"]:
            lvl2.append(dict(member_mid=mid, gsscode=s["scode"], gssucode=l2["code"],
                             gslsucode=l2["l1"], gssuname=l2["name"], gsqty=l2["order"], gsupr=0,
                             gsunit=l2["unit"], gslsucodeup=l2["team"],
                             gssunameup=dict((c, n) for c, n, _o in TEAMS)[l2["team"]]))
        for l3 in s["level3"]:
            lvl3.append(dict(member_mid=mid, gsuscode=s["scode"], gsugubn="3", gsusucode=l3["code"],
                             gsusuname=l3["name"], gsusucodeup=l3["l2"], gsubigo=None,
                             gsuorder=l3["order"], gsucbcode=None, gsupcode=None))
    f.comment("Work-type breakdown: levels 1 and 3 in gmsubconstup, level 2 in gmsubconst.")
    f.insert("gmsubconstup", lvl1 + lvl3)
    f.insert("gmsubconst", lvl2)
    exe, con = [], []
    for s in mb.sites:
        for ln in s["lines"]:
            exe_kumk = int(ln["qty"] * ln["exe_upr"])
            con_kumk = int(ln["qty"] * ln["upr"])
            exe.append(dict(member_mid=mid, descode=s["scode"], decode=ln["team"], desucode1=ln["l1"],
                            desucode2=ln["l2"], desucode3=ln["l3"], deqty=ln["qty"],
                            deupr=ln["exe_upr"], dekumk=exe_kumk, debqty=ln["qty"] if ln["team"] else 0,
                            debupr=ln["upr"], debkumk=con_kumk, deper=0, debigo=None))
            if ln["team"]:
                con.append(dict(member_mid=mid, bcscode=s["scode"], bccode=ln["team"], bcsucode1=ln["l1"],
                                bcsucode2=ln["l2"], bcsucode3=ln["l3"], bcqty=ln["qty"], bcupr=ln["upr"],
                                bckumk=con_kumk, bcbigo1=None, bcbigo2=None, bcbigo3=None))
    f.insert("gmdemexe", exe)
    f.insert("gmbucon", con)
    f.insert("gmdkumkexe", [dict(member_mid=mid, dkescode=s["scode"], dkesucode=SUB_ALL, dkepcode=c,
                                 dkekumk=int(s["sskumk"] * w) // 1000000 * 1000000, debigo1=None)
                            for s in mb.sites
                            for c, w in (("01", 0.0012), ("02", 0.0015), ("03", 0.0018),
                                         ("04", 0.0020), ("05", 0.0010), ("06", 0.0005))])
    f.insert("gmnmsafeagr", [dict(member_mid=mid, nsascode=s["scode"],
                                  nsakumk1=int(s["sskumk"] * 0.0186) // 1000 * 1000,
                                  nsakumk2=int(s["sskumk"] * 0.0045) // 1000 * 1000,
                                  nsakumk3=int(s["sskumk"] * 0.0039) // 1000 * 1000,
                                  nsakumk4=int(s["sskumk"] * 0.0023) // 1000 * 1000, nsabigo=None)
                             for s in mb.sites])
    # Labour execution basis: every site-class account and each subcontractor of the site.
    nexe = []
    for s in mb.sites:
        labour = sum(int(ln["qty"] * ln["exe_upr"]) for ln in s["lines"])
        for code, _n, cls, kind in NCB:
            if dict((c, g) for c, _x, g in NCA)[cls] != "0" or kind == "00":
                continue
            share = {"09": 0.02, "01": 0.012, "02": 0.02}.get(kind, 0.004)
            nexe.append(dict(member_mid=mid, nescode=s["scode"], nebcode=code, neccode="#",
                             neekumk=int(s["sskumk"] * share) // 1000000 * 1000000, neakumk=0,
                             nebigo=None, nebigo1=None))
        for team in s["teams"]:
            lines = [ln for ln in s["lines"] if ln["team"] == team]
            nexe.append(dict(member_mid=mid, nescode=s["scode"], nebcode="A00100", neccode=team,
                             neekumk=sum(int(ln["qty"] * ln["exe_upr"]) for ln in lines),
                             neakumk=sum(int(ln["qty"] * ln["upr"]) for ln in lines),
                             nebigo=None, nebigo1=None))
        assert labour > 0
    add_departed_team(mb, nexe)
    f.insert("gmnoimexe", nexe)
    f.insert("gmjangagr", [dict(jamid=mid, jascode=s["scode"], jagubn=j["kind"], jaccode=j["code"],
                                jagong=j["work"], jakumk=j["total"], jakumk1=0, jabigo=None)
                           for s in mb.sites for j in s["jang"]])
    out.append(f)

    # -- 04 labour ----------------------------------------------------------------------------
    f = SqlFile(os.path.join(d, "04_labour.sql"), "Member %s: workers, their meal options, monthly "
                "payroll and attendance records." % mid)
    f.insert("labor", [dict(member_mid=mid, lcomcode="00", ljuno=w["juno"], lname=w["name"],
                            lccode=w["team"] if w["team"] != CREW_ALL else STAFF_COMPANY,
                            lscode=w["site"],
                            locode=w["occ"], laboruse="", ldepositor=w["name"], lbank=w["bank"],
                            lbankno=w["account"], lctel=w["tel"]) for w in mb.workers])
    f.insert("laboroption", [dict(member_mid=mid, lcomcode="00", ljuno=w["juno"], lp4=w["lp4"])
                             for w in mb.workers])
    wm = []
    for p in mb.payroll:
        w = p["w"]
        row = dict(member_mid=mid, wmnal=mkey(p["m"]), wmscode=w["site"], wmcomcode="00",
                   wmjuno=w["juno"], wmsucode=SUB_ALL, wmccode=w["team"], wmocode=w["occ"],
                   wmtwor1=p["base"], wmtwor2=p["extra"])
        for i in range(3, 9):
            row["wmtwor%d" % i] = 0
        for dd in range(1, 32):
            row["wmwor%d" % dd] = p["days"][dd - 1]
        row.update(wmkum=p["pay"], wmsd1=p["sd1"], wmsd2=p["sd2"], wmsd3=p["sd3"], wmgj1=p["care"],
                   wmgj2=0, wmgj3=0, wmgab=p["tax"], wmju=p["local"], wmbkum=p["health"],
                   wmykum=p["pension"], wmgkum=p["employ"])
        wm.append(row)
    f.insert("workmon", wm)
    f.comment("Clock-in and clock-out records of every day worked, derived from the payroll.")
    cols = ", ".join("w.wmwor%d" % i for i in range(1, 32))
    f.raw("""insert into beiworkday (member_mid, beiwdcomcode, beiwdjuno, beiwdnal, beiwdintime)
select w.member_mid, w.wmcomcode, w.wmjuno, to_char(day, 'YYYYMMDD'),
       day + time '06:40' + (abs(hashtext(w.wmjuno || day::text)) %% 30) * interval '1 minute'
from workmon w
cross join lateral unnest(array[%s]) with ordinality as t(work, n)
cross join lateral (select to_date(w.wmnal, 'YYYYMMDD') + (t.n::int - 1) as day) d
where w.member_mid = '%s' and t.work > 0;""" % (cols, mid))
    f.raw("""insert into beoworkday (member_mid, beowdcomcode, beowdjuno, beowdnal, beowdouttime)
select w.member_mid, w.wmcomcode, w.wmjuno, to_char(day, 'YYYYMMDD'),
       day + case when t.work > 1 then time '20:30' when t.work < 1 then time '12:05'
                  else time '17:00' end
           + (abs(hashtext(w.wmjuno || day::text || 'o')) %% 20) * interval '1 minute'
from workmon w
cross join lateral unnest(array[%s]) with ordinality as t(work, n)
cross join lateral (select to_date(w.wmnal, 'YYYYMMDD') + (t.n::int - 1) as day) d
where w.member_mid = '%s' and t.work > 0;""" % (cols, mid))
    management_attendance(f, mid)
    out.append(f)

    # -- 05 advance fund ----------------------------------------------------------------------
    f = SqlFile(os.path.join(d, "05_advance.sql"), "Member %s: advance-fund cash books." % mid)
    cards = {"1": "9410-****-****-%04d" % mb.rng.randint(0, 9999),
             "2": "4518-****-****-%04d" % mb.rng.randint(0, 9999)}
    rows, links = [], []
    for x in mb.advance:
        rows.append(dict(dkmid=mid, dkscode=x["site"], dksucode=SUB_ALL, dkdate=x["date"],
                         dkseq=x["seq"], dkiacode=x["acc"], dkjukyo=x["text"],
                         dkinput=x.get("inp", 0), dkoutpt=x["out"], dkuser=x["user"],
                         dksang=x["sang"], dkgubun1=x["proof"], dkgubun=x["kind"],
                         dkcard=cards.get(x["kind"], ""), dkrem=None))
        if "room" in x:
            links.append(dict(dkmid=mid, dkscode=x["site"], dksucode=SUB_ALL, dkdate=x["date"],
                              dkjukyo=x["text"], dkseq=x["seq"], dkiacode=x["acc"], rdate=x["room"][1],
                              rrcode=x["room"][0]))
    f.insert("gmdkumk", rows)
    out.append(f)

    # -- 06 meals and lodging -----------------------------------------------------------------
    f = SqlFile(os.path.join(d, "06_welfare.sql"), "Member %s: meal tables, lodgings and their "
                "monthly costs, bank-transfer lists." % mid)
    f.insert("gmetcmast", mb.meal_mast)
    f.insert("gmetcdetail", mb.meal_detail)
    rooms = []
    for s in mb.sites:
        for room in s["rooms"]:
            end = min(s["scdate"], "%04d1231" % (YEAR + 1))
            rooms.append(dict(member_mid=mid, rscode=s["scode"], rrcode=room["rrcode"], rsucode=SUB_ALL,
                              rccode=CREW_ALL, rname=room["rname"],
                              rjuno="%03d-%02d-%05d" % (mb.rng.randint(101, 899), mb.rng.randint(10, 99),
                                                        mb.rng.randint(0, 99999)),
                              rowner=room["owner"], rzip="%05d" % mb.rng.randint(10000, 63999),
                              raddr1=room["addr"], raddr2="%d호" % mb.rng.randint(101, 805),
                              rtel="02-%03d-%04d" % (mb.rng.randint(200, 999), mb.rng.randint(0, 9999)),
                              rhp=mb.phone(), ragrman=s["manager"], rusergroup=room["team"],
                              ruser=dict((c, n) for c, n, _o in TEAMS)[room["team"]] + " 작업자",
                              rdate1=room["start"], rdate2=end, rcdate1=room["start"], rcdate2=end,
                              rtype="다가구 원룸", rpname1="보증금", rpname2="월세", rpname3="관리비",
                              rpname4="전기료", rpname5="가스/수도", rpay1=room["deposit"],
                              rpay2=room["rent"], rpay3=room["mng"], rpay4=0, rpay5=0,
                              rvat=room["commission"], rinwon=0, rgubnsum=room["fund"],
                              rgubnpay1="0", rbank=room["bank"], rbranch="001",
                              rbankno=room["account"], rbankname=room["owner"], rbigo=None))
    f.insert("roomadmin", rooms)
    f.insert("gmworkroom", [dict(member_mid=mid, rdate=mkey(rm["m"]), rscode=rm["site"]["scode"],
                                 rrcode=rm["room"]["rrcode"], rsucode=SUB_ALL, rccode=CREW_ALL,
                                 rdate1=rm["room"]["start"], rdate2=min(rm["site"]["scdate"], "20271231"),
                                 rinwon=0, ruser=None, rpay1=0, rpay2=rm["rpay2"], rpay3=rm["rpay3"],
                                 rpay4=rm["rpay4"], rpay5=rm["rpay5"], rvat2=0, rvat3=rm["rvat3"],
                                 rvat4=0, rvat5=0, rvat=rm["rvat"], ruserccode=rm["room"]["team"],
                                 rbigo=None)
                            for rm in mb.room_month])
    f.insert("gmworkroomdkumk", links)
    out.append(f)

    # -- 07 subcontracts ----------------------------------------------------------------------
    f = SqlFile(os.path.join(d, "07_subcontract.sql"), "Member %s: progress billing of the "
                "partial-responsibility teams and what they were paid." % mid)
    f.insert("gmbudem", [dict(member_mid=mid, bdscode=b["site"], bddate=mkey(b["m"]), bdccode=b["team"],
                              bdsucode1=b["ln"]["l1"], bdsucode2=b["ln"]["l2"], bdsucode3=b["ln"]["l3"],
                              bdqty=b["qty"], bdupr=0, bdkumk=b["kumk"], bdbigo1=None)
                         for b in mb.billing])
    f.insert("gmbuexe", [dict(member_mid=mid, bescode=e["site"], bedate=mkey(e["m"]), beccode=e["team"],
                              bebcode=e["code"], beupr=e["upr"], bewor=e["work"], bebigo=e["text"],
                              bebigo1=None) for e in mb.exe])
    leaders = {}
    mast = []
    for e in mb.exe:
        key = (e["site"], e["m"], e["team"])
        if key in leaders:
            continue
        leaders[key] = True
        mast.append(dict(member_mid=mid, bmscode=e["site"], bmdate=mkey(e["m"]), bmccode=e["team"],
                         bmmaster=dict((c, n) for c, n, _o in TEAMS)[e["team"]][:2] + " 반장",
                         bmbigo=None))
    f.insert("gmbumast", mast)
    out.append(f)

    # -- 08 materials and equipment -----------------------------------------------------------
    f = SqlFile(os.path.join(d, "08_material.sql"), "Member %s: purchase orders, material costs and "
                "claims, equipment and outsourcing claims and payments." % mid)
    f.insert("ordmast", [dict(site_member_mid=mid, site_scode=x["site"], omccode=x["code"],
                              omdate=ymd(x["m"], 3), omkumk=x["order"]) for x in mb.material])
    f.insert("gmjjinput", [dict(cjmid=mid, cjdate=mkey(x["m"]), cjscode=x["site"], cjccode=x["code"],
                                cjekumk=x["order"], cjkumk=x["kumk"], cjkumk1=x["other"], cjkumk2=0,
                                cjkumk3=0, cjbigo=None) for x in mb.material])
    inv = []
    for x in mb.material:
        first = x["kumk"] // 2 // 1000 * 1000 if x["kumk"] > 50000000 else x["kumk"]
        parts = [first, x["kumk"] - first] if first != x["kumk"] else [first]
        for i, amount in enumerate(parts, 1):
            inv.append(dict(cjmid=mid, cjdate=mkey(x["m"]), cjscode=x["site"], cjccode=x["code"],
                            cjtdate=str(i), cjkumk=amount, cjkumk1=x["other"] if i == 1 else 0,
                            cjkumk2=0, cjkumk3=0, cjbigo=None))
    f.insert("gmjjinputd", inv)
    claims = material_claims(mb)
    f.insert("gmjjindem", claims)
    jd = equipment_claims(mb)
    f.insert("gmjangdem", jd)
    f.insert("gmmagam", [dict(member_mid=mid, gmmenu="GmJJCust", gmscode=SUB_ALL, gmnal=mkey(m),
                              gmno="00", gmgubn="1", gmuid=pm_users[0],
                              gmmtime=Raw("timestamp '%04d-%02d-06 17:30:00'" % (YEAR + (m == 12), m % 12 + 1)),
                              gmuidclear=None, gmmtimeclear=None)
                         for m in cfg["closed_months"]])
    out.append(f)

    # -- 09 cost summaries --------------------------------------------------------------------
    f = SqlFile(os.path.join(d, "09_cost.sql"), "Member %s: client billing, labour cover sheets, "
                "site input, indirect cost claims and the sales plan." % mid)
    dem, inpm, inpd, memo, safe, noim, meno, pay = [], [], [], [], [], [], [], []
    for s in mb.sites:
        prev = progress(s, datetime.date(YEAR, mb.months[0], 1) - datetime.timedelta(days=1))
        for m in mb.active_months(s):
            f_ = progress(s, month_end(m))
            supply = int(s["sskumk"] * (f_ - prev)) // 1000 * 1000
            dem.append(dict(mid=mid, scode=s["scode"], ddate=ym(m), ijkumk=supply, inkumk=0,
                            igkumk=supply // 10))
            prev = f_
            inpm.append(dict(immid=mid, imscode=s["scode"], imsucode=SUB_ALL, imdate=mkey(m),
                             imsn1="%.1f" % (f_ * 100), imsn2="%.1f" % min(100.0, f_ * 104)))
            pays = [p for p in mb.payroll if p["m"] == m and p["w"]["site"] == s["scode"]]
            labour = sum(p["pay"] + p["sd1"] + p["sd2"] + p["sd3"] for p in pays if p["w"]["team"] != CREW_ALL)
            staff = sum(p["pay"] + p["sd1"] + p["sd2"] + p["sd3"] for p in pays if p["w"]["team"] == CREW_ALL)
            mats = [x for x in mb.material if x["site"] == s["scode"] and x["m"] == m]
            jds = [r for r in jd if r["jdscode"] == s["scode"] and r["jdddate"] == mkey(m)]
            cash = sum(x["out"] for x in mb.advance if x["site"] == s["scode"] and x["date"][:6] == ym(m))
            values = {"101": sum(x["kumk"] + x["other"] for x in mats if x["code"] == "M001"),
                      "102": sum(x["kumk"] + x["other"] for x in mats if x["code"] == "M002"),
                      "103": sum(x["kumk"] + x["other"] for x in mats if x["code"] not in ("M001", "M002")),
                      "201": labour, "202": staff,
                      "301": sum(r["jddemkumk"] for r in jds if r["jdgubn"] == "1"),
                      "302": sum(r["jddemkumk"] for r in jds if r["jdgubn"] == "0"),
                      "401": cash, "402": 0,
                      "501": sum(p["pension"] for p in pays), "502": sum(p["health"] for p in pays),
                      "503": sum(p["care"] for p in pays), "504": sum(p["employ"] for p in pays)}
            for c, _n, _r, _p, _sh in ITEMS:
                inpd.append(dict(idmid=mid, idscode=s["scode"], idsucode=SUB_ALL, iddate=mkey(m),
                                 idiscode=c, idkumkr=values[c]))
            if m % 3 == 0:
                memo.append(dict(member_mid=mid, gimscode=s["scode"], gimsucode=SUB_ALL, gimdate=mkey(m),
                                 gimmemo1="%d분기 투입 점검 완료. 자재비 단가 변동 반영." % (m // 3)))
            safe.append(dict(member_mid=mid, nsdscode=s["scode"], nsddate=mkey(m),
                             nsdkumk1=int(s["sskumk"] * 0.0186 * 0.06) // 1000 * 1000,
                             nsdkumk2=sum(p["pension"] for p in pays),
                             nsdkumk3=sum(p["health"] + p["care"] for p in pays),
                             nsdkumk4=sum(int(p["base"] + p["extra"]) * 6500 for p in pays
                                          if p["w"]["team"] != CREW_ALL),
                             nsdkumk5=0, nsdkumk6=0, nsdbigo=None))
            # Labour cover sheet of the month, as its aggregation would fill it.
            lines = {}

            def add(code, sub, amount):
                lines[(code, sub)] = lines.get((code, sub), 0) + amount

            for p in pays:
                w = p["w"]
                grp = OCC[w["occ"]][2]
                gross = p["pay"] + p["sd1"] + p["sd2"] + p["sd3"]
                if w["team"] != CREW_ALL:
                    add("A00100", w["team"], gross)
                elif grp == "1":
                    add("A00300", "#", gross)
                    add("A00500", "#", p["meal"])
                elif grp in ("2", "3"):
                    add("A00400", "#", gross)
                    add("A00600", "#", p["meal"])
                else:
                    add("A00200", "#", gross)
                    add("A00700", "#", p["meal"])
                add("C00100", "#", p["tax"] + p["local"] + p["pension"] + p["health"] + p["care"] + p["employ"])
            add("A01000", "#", cash)
            for code, _n, _c, _k in NCB:
                if code not in ("A00100",) and (code, "#") not in lines:
                    if dict((c, g) for c, _x, g in NCA)[_c] == "0":
                        lines[(code, "#")] = 0
            for team in s["teams"]:
                lines.setdefault(("A00100", team), 0)
            cover_sheet_head_office(mb, s, m, lines, jd)
            for (code, sub), amount in sorted(lines.items()):
                noim.append(dict(member_mid=mid, ndscode=s["scode"], nddate=mkey(m), ndbcode=code,
                                 ndccode=sub, ndkumk=amount, ndbigo=None, ndbigo1=None))
            meno.append(dict(member_mid=mid, nmdate=mkey(m), nmscode=s["scode"],
                             nmrate=round(f_ * 100, 1), nmmemo1=None))
            # Bank transfers of the closed months: wages net of deductions and the restaurant.
            if m in cfg["closed_months"]:
                for p in sorted(pays, key=lambda p: (p["w"]["team"], p["w"]["occ"], p["w"]["name"])):
                    w = p["w"]
                    ded = p["tax"] + p["local"] + p["care"] + p["health"] + p["pension"] + p["employ"]
                    for base, remark, take in ((p["pay"], None, True), (p["sd1"], "성과급", True),
                                               (p["sd2"], "경비", p["sd1"] == 0),
                                               (p["sd3"], "기타", p["sd1"] + p["sd2"] == 0)):
                        if not base:
                            continue
                        g = ded if take else 0
                        pay.append(dict(member_mid=mid, gpdate=mkey(m), gpscode=s["scode"], gpgubn="0",
                                        gpcode=w["juno"], gpname=w["name"],
                                        gpcname=dict((c, n) for c, n, _o in TEAMS).get(w["team"], ""),
                                        gpbankname=w["name"], gprelation="본인", gpbank=w["bank"],
                                        gpbname=dict((b[0], b[1]) for b in BANKS)[w["bank"]],
                                        gpbankno=w["account"], gptotal=base, gpgong=g, gpkumk=base - g,
                                        gpvat=0, gpbigo=remark,
                                        gpregdate=Raw("timestamp '%04d-%02d-03 10:00:00'" %
                                                      (YEAR + (m == 12), m % 12 + 1)),
                                        gptel=w["tel"]))
                for mm in mb.meal_mast:
                    if mm["emscode"] != s["scode"] or mm["emdate"] != mkey(m):
                        continue
                    pay.append(dict(member_mid=mid, gpdate=mkey(m), gpscode=s["scode"], gpgubn="4",
                                    gpcode=mm["emrest"], gpname=s["restaurant_name"], gpcname="",
                                    gpbankname=s["restaurant_name"], gprelation="본인", gpbank="11",
                                    gpbname="한결은행", gpbankno="101-202020-11-%03d" % int(mm["emrest"][1:]),
                                    gptotal=0, gpgong=0, gpkumk=mm["emkumk"], gpvat=mm["emvat"],
                                    gpbigo=mm["emccode"] + " 식대",
                                    gpregdate=Raw("timestamp '%04d-%02d-03 10:30:00'" %
                                                  (YEAR + (m == 12), m % 12 + 1)),
                                    gptel=None))
    f.insert("gmdem", dem)
    f.insert("gminpm", inpm)
    f.insert("gminpd", inpd)
    f.insert("gminpmemo", memo)
    f.insert("gmnmsafedem", safe)
    add_departed_claims(mb, noim)
    add_plan_memos(mb, meno)
    f.insert("gmnoimdem", noim)
    f.insert("gmnoimmeno", meno)
    # Remaining input plan of the last month: what the execution basis leaves after the claims.
    plan = []
    last = mkey(mb.months[-1])
    for s in mb.sites:
        claimed = {}
        for n in noim:
            if n["ndscode"] == s["scode"]:
                key = (n["ndbcode"], n["ndccode"])
                claimed[key] = claimed.get(key, 0) + n["ndkumk"]
        for e in nexe:
            if e["nescode"] != s["scode"]:
                continue
            if dict((c, k) for c, _n, _a, k in NCB)[e["nebcode"]] == "11":
                continue
            left = max(0, e["neekumk"] - claimed.get((e["nebcode"], e["neccode"]), 0))
            plan.append(dict(member_mid=mid, npscode=s["scode"], npdate=last, npbcode=e["nebcode"],
                             npccode=e["neccode"], npkumk=left // 1000 * 1000, npbigo=None))
    f.insert("gmnoimplan", plan)
    f.insert("gmpayment", pay)
    plan = []
    for s in mb.sites:
        nxt = progress(s, datetime.date(YEAR + 1, 12, 31)) - progress(s, datetime.date(YEAR, 12, 31))
        plan.append(dict(member_mid=mid, gdpscode=s["scode"], gdpdate="%04d0000" % YEAR, gdpkumk1=0,
                         gdpbkumk1=0, gdpkumk2=int(s["sskumk"] * nxt) // 1000000 * 1000000))
    plan.append(dict(member_mid=mid, gdpscode="ZZZ1", gdpdate="%04d0000" % YEAR, gdpkumk1=120000000,
                     gdpbkumk1=0, gdpkumk2=300000000))
    plan.append(dict(member_mid=mid, gdpscode="ZZZ2", gdpdate="%04d0000" % YEAR, gdpkumk1=0,
                     gdpbkumk1=0, gdpkumk2=25000000000))
    f.insert("gmdemplan", plan)
    etc = []
    for seq, name, base in ((1, "기타공사", 40000000), (2, "마곡 물류센터 부대 조경공사", 65000000)):
        row = dict(member_mid=mid, gdeyear=str(YEAR), gdeseq=seq, gdename=name)
        for m in range(1, 13):
            amount = base if (m in mb.months and (m + seq) % 3 == 0) else 0
            row["gdekumk%d" % m] = amount
            row["gdevat%d" % m] = amount // 10
        etc.append(row)
    f.insert("gmdemetc", etc)
    out.append(f)
    return out


def management_attendance(f, mid):
    """The management attendance list's days: the site staff of the outsourcing company keep
    office hours, so some of them come in after the standard 07:00 now and then (traffic, a
    morning at head office) and leave before the day's last standard time (an afternoon
    inspection elsewhere). Derived deterministically from the clock records made above, so the
    days worked (which the meal sheets count) stay as they are."""
    staff = ("select la.ljuno from labor la join gmocctype g on g.member_mid = la.member_mid "
             "and g.ocode = la.locode where la.member_mid = '%s' and la.lccode = '%s' "
             "and g.ooption1 in ('1','2','3','4','5','6','8','9')" % (mid, STAFF_COMPANY))
    f.comment("Management staff: late arrivals and early leavings on some days.")
    f.raw("""update beiworkday set beiwdintime = beiwdintime + interval '35 minutes'
where member_mid = '%s' and beiwdjuno in (%s)
  and abs(hashtext(beiwdjuno || beiwdnal || 'late')) %% 9 = 0;""" % (mid, staff))
    f.raw("""update beoworkday set beowdouttime = date_trunc('day', beowdouttime) + time '15:30'
       + (abs(hashtext(beowdjuno || beowdnal)) %% 40) * interval '1 minute'
where member_mid = '%s' and beowdjuno in (%s)
  and abs(hashtext(beowdjuno || beowdnal || 'early')) %% 11 = 0;""" % (mid, staff))


def main():
    global DEMO
    if len(sys.argv) == 3 and sys.argv[1] == "--out":
        DEMO = os.path.abspath(sys.argv[2])  # a trial run that leaves db/demo alone
        for d in ("base", "QVDEMO", "QVSECOND"):
            os.makedirs(os.path.join(DEMO, d), exist_ok=True)
    elif len(sys.argv) != 1:
        sys.exit("usage: make_demo.py [--out DIR]")
    hashes = Hashes()
    files = base_file(MEMBERS, hashes)
    for cfg in MEMBERS:
        mb = Member(cfg, hashes)
        mb.build()
        files += tenant_files(mb)
    for d in ("base", "QVDEMO", "QVSECOND"):
        for name in os.listdir(os.path.join(DEMO, d)):
            if name.endswith(".sql"):
                os.remove(os.path.join(DEMO, d, name))
    for f in files:
        f.write()
    hashes.save()
    for f in files:
        total = sum(f.counts.values())
        print("%-40s %6d rows" % (os.path.relpath(f.path, ROOT), total))


if __name__ == "__main__":
    main()
