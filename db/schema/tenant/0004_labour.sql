-- Tenant database, part 4: labour cost documents (cover sheet, execution basis, remaining input
-- plan, memo) and the payroll, calendar and attendance tables they read.
--
-- The labour sheets key their lines by an account (gmitemncb.incbcode) and a sub-code: "#" for an
-- ordinary line, a subcontractor code, or a head-office account code.

-- Labour cost cover sheet: this month's claim per site, account and sub-code.
create table gmnoimdem (
    member_mid varchar(10) not null,
    ndscode    varchar(10) not null,
    nddate     varchar(8) not null,
    ndbcode    varchar(6) not null,
    ndccode    varchar(4) not null,
    ndkumk     numeric(22, 0),
    ndbigo     varchar(255),
    ndbigo1    varchar(255),
    primary key (member_mid, ndscode, nddate, ndbcode, ndccode)
);

-- Labour execution basis of a site (no month).
create table gmnoimexe (
    member_mid varchar(10) not null,
    nescode    varchar(10) not null,
    nebcode    varchar(6) not null,
    neccode    varchar(4) not null,
    neekumk    numeric(15, 0),
    neakumk    numeric(15, 0),
    nebigo     varchar(255),
    nebigo1    varchar(255),
    primary key (member_mid, nescode, nebcode, neccode)
);

-- One memo row per site and month: actual progress rate (percent) and remaining-plan memo.
create table gmnoimmeno (
    member_mid varchar(10) not null,
    nmscode    varchar(10) not null,
    nmdate     varchar(8) not null,
    nmrate     numeric(9, 3),
    nmmemo1    text,
    primary key (member_mid, nmscode, nmdate)
);

-- Remaining input plan per site, month, account and sub-code.
create table gmnoimplan (
    member_mid varchar(10) not null,
    npscode    varchar(10) not null,
    npdate     varchar(8) not null,
    npbcode    varchar(6) not null,
    npccode    varchar(4) not null,
    npkumk     numeric(15, 0),
    npbigo     varchar(255),
    primary key (member_mid, npscode, npdate, npbcode, npccode)
);

-- Monthly payroll per worker, site and month, written by another program of the service. Its key
-- is not known here and duplicates cannot be ruled out, so it gets plain indexes for the reads
-- (site and month, worker and month) instead of a primary key.
create table workmon (
    member_mid varchar(10) not null,
    wmnal      varchar(8) not null,
    wmscode    varchar(10),
    wmcomcode  varchar(2),
    wmjuno     varchar(14),
    wmsucode   varchar(10),
    wmccode    varchar(4),
    wmocode    varchar(3),
    wmtwor1    numeric(9, 3),
    wmtwor2    numeric(9, 3),
    wmtwor3    numeric(9, 3),
    wmtwor4    numeric(9, 3),
    wmtwor5    numeric(9, 3),
    wmtwor6    numeric(9, 3),
    wmtwor7    numeric(9, 3),
    wmtwor8    numeric(9, 3),
    -- Daily work of day 1 … 31.
    wmwor1     numeric(7, 3),
    wmwor2     numeric(7, 3),
    wmwor3     numeric(7, 3),
    wmwor4     numeric(7, 3),
    wmwor5     numeric(7, 3),
    wmwor6     numeric(7, 3),
    wmwor7     numeric(7, 3),
    wmwor8     numeric(7, 3),
    wmwor9     numeric(7, 3),
    wmwor10    numeric(7, 3),
    wmwor11    numeric(7, 3),
    wmwor12    numeric(7, 3),
    wmwor13    numeric(7, 3),
    wmwor14    numeric(7, 3),
    wmwor15    numeric(7, 3),
    wmwor16    numeric(7, 3),
    wmwor17    numeric(7, 3),
    wmwor18    numeric(7, 3),
    wmwor19    numeric(7, 3),
    wmwor20    numeric(7, 3),
    wmwor21    numeric(7, 3),
    wmwor22    numeric(7, 3),
    wmwor23    numeric(7, 3),
    wmwor24    numeric(7, 3),
    wmwor25    numeric(7, 3),
    wmwor26    numeric(7, 3),
    wmwor27    numeric(7, 3),
    wmwor28    numeric(7, 3),
    wmwor29    numeric(7, 3),
    wmwor30    numeric(7, 3),
    wmwor31    numeric(7, 3),
    wmkum      numeric(15, 0),
    wmsd1      numeric(15, 0),
    wmsd2      numeric(15, 0),
    wmsd3      numeric(15, 0),
    wmgj1      numeric(15, 0),
    wmgj2      numeric(15, 0),
    wmgj3      numeric(15, 0),
    wmgab      numeric(15, 0),
    wmju       numeric(15, 0),
    wmbkum     numeric(15, 0),
    wmykum     numeric(15, 0),
    wmgkum     numeric(15, 0)
);
create index workmon_site_month on workmon (member_mid, wmscode, wmnal);
create index workmon_worker on workmon (member_mid, wmcomcode, wmjuno, wmnal);

-- The member's calendar per month: bdd<d> is "1" when day d is a holiday.
create table beday (
    member_mid varchar(10) not null,
    bdyyyymm   varchar(6) not null,
    bdd1       varchar(2),
    bdd2       varchar(2),
    bdd3       varchar(2),
    bdd4       varchar(2),
    bdd5       varchar(2),
    bdd6       varchar(2),
    bdd7       varchar(2),
    bdd8       varchar(2),
    bdd9       varchar(2),
    bdd10      varchar(2),
    bdd11      varchar(2),
    bdd12      varchar(2),
    bdd13      varchar(2),
    bdd14      varchar(2),
    bdd15      varchar(2),
    bdd16      varchar(2),
    bdd17      varchar(2),
    bdd18      varchar(2),
    bdd19      varchar(2),
    bdd20      varchar(2),
    bdd21      varchar(2),
    bdd22      varchar(2),
    bdd23      varchar(2),
    bdd24      varchar(2),
    bdd25      varchar(2),
    bdd26      varchar(2),
    bdd27      varchar(2),
    bdd28      varchar(2),
    bdd29      varchar(2),
    bdd30      varchar(2),
    bdd31      varchar(2),
    primary key (member_mid, bdyyyymm)
);

-- Standard working times of working days: arrival, fifteen leaving times and the man-day credit
-- of each (wrgong<10+i> belongs to outhour<i>). Hours and minutes are texts padded to two digits.
create table betime (
    member_mid varchar(10) primary key,
    inhour1    varchar(2),
    inmin1     varchar(2),
    outhour1   varchar(2),
    outhour2   varchar(2),
    outhour3   varchar(2),
    outhour4   varchar(2),
    outhour5   varchar(2),
    outhour6   varchar(2),
    outhour7   varchar(2),
    outhour8   varchar(2),
    outhour9   varchar(2),
    outhour10  varchar(2),
    outhour11  varchar(2),
    outhour12  varchar(2),
    outhour13  varchar(2),
    outhour14  varchar(2),
    outhour15  varchar(2),
    outmin1    varchar(2),
    outmin2    varchar(2),
    outmin3    varchar(2),
    outmin4    varchar(2),
    outmin5    varchar(2),
    outmin6    varchar(2),
    outmin7    varchar(2),
    outmin8    varchar(2),
    outmin9    varchar(2),
    outmin10   varchar(2),
    outmin11   varchar(2),
    outmin12   varchar(2),
    outmin13   varchar(2),
    outmin14   varchar(2),
    outmin15   varchar(2),
    wrgong11   numeric(5, 2),
    wrgong12   numeric(5, 2),
    wrgong13   numeric(5, 2),
    wrgong14   numeric(5, 2),
    wrgong15   numeric(5, 2),
    wrgong16   numeric(5, 2),
    wrgong17   numeric(5, 2),
    wrgong18   numeric(5, 2),
    wrgong19   numeric(5, 2),
    wrgong20   numeric(5, 2),
    wrgong21   numeric(5, 2),
    wrgong22   numeric(5, 2),
    wrgong23   numeric(5, 2),
    wrgong24   numeric(5, 2),
    wrgong25   numeric(5, 2)
);

-- The same for Saturdays.
create table betime2 (
    member_mid varchar(10) primary key,
    inhour1    varchar(2),
    inmin1     varchar(2),
    outhour1   varchar(2),
    outhour2   varchar(2),
    outhour3   varchar(2),
    outhour4   varchar(2),
    outhour5   varchar(2),
    outhour6   varchar(2),
    outhour7   varchar(2),
    outhour8   varchar(2),
    outhour9   varchar(2),
    outhour10  varchar(2),
    outhour11  varchar(2),
    outhour12  varchar(2),
    outhour13  varchar(2),
    outhour14  varchar(2),
    outhour15  varchar(2),
    outmin1    varchar(2),
    outmin2    varchar(2),
    outmin3    varchar(2),
    outmin4    varchar(2),
    outmin5    varchar(2),
    outmin6    varchar(2),
    outmin7    varchar(2),
    outmin8    varchar(2),
    outmin9    varchar(2),
    outmin10   varchar(2),
    outmin11   varchar(2),
    outmin12   varchar(2),
    outmin13   varchar(2),
    outmin14   varchar(2),
    outmin15   varchar(2),
    wrgong11   numeric(5, 2),
    wrgong12   numeric(5, 2),
    wrgong13   numeric(5, 2),
    wrgong14   numeric(5, 2),
    wrgong15   numeric(5, 2),
    wrgong16   numeric(5, 2),
    wrgong17   numeric(5, 2),
    wrgong18   numeric(5, 2),
    wrgong19   numeric(5, 2),
    wrgong20   numeric(5, 2),
    wrgong21   numeric(5, 2),
    wrgong22   numeric(5, 2),
    wrgong23   numeric(5, 2),
    wrgong24   numeric(5, 2),
    wrgong25   numeric(5, 2)
);

-- The same for Sundays and holidays.
create table betime3 (
    member_mid varchar(10) primary key,
    inhour1    varchar(2),
    inmin1     varchar(2),
    outhour1   varchar(2),
    outhour2   varchar(2),
    outhour3   varchar(2),
    outhour4   varchar(2),
    outhour5   varchar(2),
    outhour6   varchar(2),
    outhour7   varchar(2),
    outhour8   varchar(2),
    outhour9   varchar(2),
    outhour10  varchar(2),
    outhour11  varchar(2),
    outhour12  varchar(2),
    outhour13  varchar(2),
    outhour14  varchar(2),
    outhour15  varchar(2),
    outmin1    varchar(2),
    outmin2    varchar(2),
    outmin3    varchar(2),
    outmin4    varchar(2),
    outmin5    varchar(2),
    outmin6    varchar(2),
    outmin7    varchar(2),
    outmin8    varchar(2),
    outmin9    varchar(2),
    outmin10   varchar(2),
    outmin11   varchar(2),
    outmin12   varchar(2),
    outmin13   varchar(2),
    outmin14   varchar(2),
    outmin15   varchar(2),
    wrgong11   numeric(5, 2),
    wrgong12   numeric(5, 2),
    wrgong13   numeric(5, 2),
    wrgong14   numeric(5, 2),
    wrgong15   numeric(5, 2),
    wrgong16   numeric(5, 2),
    wrgong17   numeric(5, 2),
    wrgong18   numeric(5, 2),
    wrgong19   numeric(5, 2),
    wrgong20   numeric(5, 2),
    wrgong21   numeric(5, 2),
    wrgong22   numeric(5, 2),
    wrgong23   numeric(5, 2),
    wrgong24   numeric(5, 2),
    wrgong25   numeric(5, 2)
);

-- Clock-in and clock-out records of workers per day, written by the attendance terminals of the
-- service. A worker may clock in more than once a day (the meal table counts records per day),
-- so these are indexed, not keyed.
create table beiworkday (
    member_mid   varchar(10) not null,
    beiwdcomcode varchar(2),
    beiwdjuno    varchar(14),
    beiwdnal     varchar(8),
    beiwdintime  timestamp
);
create index beiworkday_worker_day on beiworkday (member_mid, beiwdcomcode, beiwdjuno, beiwdnal);

create table beoworkday (
    member_mid   varchar(10) not null,
    beowdcomcode varchar(2),
    beowdjuno    varchar(14),
    beowdnal     varchar(8),
    beowdouttime timestamp
);
create index beoworkday_worker_day on beoworkday (member_mid, beowdcomcode, beowdjuno, beowdnal);

select qx_apply_grants();
