-- Tenant database, part 6: site meals, lodging and the monthly bank-transfer list.

-- ---- Meals ------------------------------------------------------------------------------------

-- Master row of a meal table per month, site, crew and restaurant: the restaurant total of the
-- worker meals with its VAT, and three extra-cost rows (1 회식, 2 간식, 3 식대), each by payment
-- kind (restaurant, corporate card, personal card, cash) with VAT.
create table gmetcmast (
    member_mid varchar(10) not null,
    emdate     varchar(8) not null,
    emscode    varchar(10) not null,
    emccode    varchar(4) not null,
    emrest     varchar(4) not null,
    emkumk     numeric(15, 0),
    -- The aggregation sets the VAT to a tenth of the total without rounding; one decimal keeps it.
    emvat      numeric(15, 1),
    embigo     varchar(255),
    emname1    varchar(20),
    emname2    varchar(20),
    emname3    varchar(20),
    emkumk11   numeric(15, 0),
    emkumk12   numeric(15, 0),
    emkumk13   numeric(15, 0),
    emkumk14   numeric(15, 0),
    emkumk21   numeric(15, 0),
    emkumk22   numeric(15, 0),
    emkumk23   numeric(15, 0),
    emkumk24   numeric(15, 0),
    emkumk31   numeric(15, 0),
    emkumk32   numeric(15, 0),
    emkumk33   numeric(15, 0),
    emkumk34   numeric(15, 0),
    emvat11    numeric(15, 0),
    emvat12    numeric(15, 0),
    emvat13    numeric(15, 0),
    emvat14    numeric(15, 0),
    emvat21    numeric(15, 0),
    emvat22    numeric(15, 0),
    emvat23    numeric(15, 0),
    emvat24    numeric(15, 0),
    emvat31    numeric(15, 0),
    emvat32    numeric(15, 0),
    emvat33    numeric(15, 0),
    emvat34    numeric(15, 0),
    embigo1    varchar(255),
    embigo2    varchar(255),
    embigo3    varchar(255),
    primary key (member_mid, emdate, emscode, emccode, emrest)
);
create index gmetcmast_site_month on gmetcmast (member_mid, emscode, emdate);

-- Worker rows of a meal table. edwdate<n> has one character per day of the month, "1" when meal n
-- was taken that day. The worker's sub-site, crew and occupation come from the payroll, where they
-- may be missing: they are stored as '' then, being part of the key.
create table gmetcdetail (
    member_mid varchar(10) not null,
    eddate     varchar(8) not null,
    edscode    varchar(10) not null,
    edccode    varchar(4) not null,
    edrest     varchar(4) not null,
    edjuno     varchar(14) not null,
    edjsucode  varchar(10) not null default '',
    edjccode   varchar(4) not null default '',
    edjocode   varchar(3) not null default '',
    edupr1     numeric(15, 2),
    edupr2     numeric(15, 2),
    edupr3     numeric(15, 2),
    edupr4     numeric(15, 2),
    edupr5     numeric(15, 2),
    edwdate1   varchar(31),
    edwdate2   varchar(31),
    edwdate3   varchar(31),
    edwdate4   varchar(31),
    edwdate5   varchar(31),
    edkumk1    numeric(15, 0),
    edkumk2    numeric(15, 0),
    edkumk3    numeric(15, 0),
    edkumk4    numeric(15, 0),
    edkumk5    numeric(15, 0),
    edbigo     varchar(255),
    primary key (member_mid, eddate, edscode, edrest, edccode, edjuno, edjsucode, edjccode,
                 edjocode)
);
create trigger gmetcdetail_blank_keys before insert or update on gmetcdetail
    for each row execute function qx_blank_keys('edjsucode', 'edjccode', 'edjocode');
create index gmetcdetail_site_month on gmetcdetail (member_mid, edscode, eddate);

-- Work table of the two-list picker: the restaurant/crew combinations one user chose for a meal
-- statement print.
create table tm_gmetctemp (
    tm_mid     varchar(10) not null,
    tm_uid     varchar(10) not null,
    tm_key     varchar(10) not null,
    tm_txt1    varchar(4) not null,
    tm_txt2    varchar(4) not null,
    tm_txt3    varchar(8) not null,
    tm_txt4    varchar(1),
    primary key (tm_mid, tm_uid, tm_key, tm_txt1, tm_txt2, tm_txt3)
);

-- ---- Lodging ----------------------------------------------------------------------------------

-- Lodging master per site: lease data, the names of its five money items (rpname1 is always the
-- deposit), amounts and bank account.
create table roomadmin (
    member_mid varchar(10) not null,
    rscode     varchar(10) not null,
    rrcode     varchar(4) not null,
    rsucode    varchar(10),
    rccode     varchar(4),
    rname      varchar(40),
    rjuno      varchar(14),
    rowner     varchar(40),
    rzip       varchar(7),
    raddr1     varchar(60),
    raddr2     varchar(40),
    rtel       varchar(14),
    rhp        varchar(14),
    ragrman    varchar(40),
    rusergroup varchar(10),
    ruser      varchar(255),
    rdate1     varchar(8),
    rdate2     varchar(8),
    rcdate1    varchar(8),
    rcdate2    varchar(8),
    rtype      varchar(40),
    rpname1    varchar(20),
    rpname2    varchar(20),
    rpname3    varchar(20),
    rpname4    varchar(20),
    rpname5    varchar(20),
    rpay1      numeric(15, 0),
    rpay2      numeric(15, 0),
    rpay3      numeric(15, 0),
    rpay4      numeric(15, 0),
    rpay5      numeric(15, 0),
    rvat       numeric(15, 0),
    -- Support: 0 유, 1 무 (a number, unlike the other flags).
    rinwon     integer,
    rgubnsum   varchar(1),
    rgubnpay1  varchar(1),
    rbank      varchar(2),
    rbranch    varchar(3),
    rbankno    varchar(30),
    rbankname  varchar(40),
    rbigo      varchar(100),
    primary key (member_mid, rscode, rrcode)
);

-- Advance-fund account of each lodging money item, one row per member.
create table roomitem (
    member_mid varchar(10) primary key,
    rpay1acode varchar(3),
    rpay2acode varchar(3),
    rpay3acode varchar(3),
    rpay4acode varchar(3),
    rpay5acode varchar(3),
    rpaysacode varchar(3),
    rpaytacode varchar(3)
);

-- Attached files of a lodging, three slots ("1" … "3").
create table roomusradd (
    member_mid  varchar(10) not null,
    ruscode     varchar(10) not null,
    rurcode     varchar(4) not null,
    ruseq       varchar(1) not null,
    rufname     varchar(255),
    rusendfname varchar(255),
    updatetime  timestamp,
    rydumy      varchar(255),
    primary key (member_mid, ruscode, rurcode, ruseq)
);

-- Monthly cost of each lodging of a site.
create table gmworkroom (
    member_mid varchar(10) not null,
    rdate      varchar(8) not null,
    rscode     varchar(10) not null,
    rrcode     varchar(4) not null,
    rsucode    varchar(10) not null,
    rccode     varchar(4) not null,
    rdate1     varchar(8),
    rdate2     varchar(8),
    rinwon     integer,
    ruser      varchar(255),
    rpay1      numeric(15, 0),
    rpay2      numeric(15, 0),
    rpay3      numeric(15, 0),
    rpay4      numeric(15, 0),
    rpay5      numeric(15, 0),
    rvat2      numeric(15, 0),
    rvat3      numeric(15, 0),
    rvat4      numeric(15, 0),
    rvat5      numeric(15, 0),
    rvat       numeric(15, 0),
    ruserccode varchar(4),
    rbigo      varchar(100),
    primary key (member_mid, rdate, rscode, rrcode, rsucode, rccode)
);
create index gmworkroom_site_month on gmworkroom (member_mid, rscode, rdate);

-- Links the advance-fund lines generated from lodging costs (gmdkumk) to their lodging and month;
-- the column names are those of the cash book.
create table gmworkroomdkumk (
    dkmid      varchar(10) not null,
    dkscode    varchar(10) not null,
    dksucode   varchar(10) not null,
    dkdate     varchar(8) not null,
    dkjukyo    varchar(100),
    dkseq      integer not null,
    dkiacode   varchar(3),
    rdate      varchar(8),
    rrcode     varchar(4),
    primary key (dkmid, dkscode, dksucode, dkdate, dkseq)
);
create index gmworkroomdkumk_room on gmworkroomdkumk (dkmid, dkscode, rdate, rrcode);

-- ---- Bank transfers ---------------------------------------------------------------------------

-- Monthly bank-transfer list of a site, one row per payee line. The line number comes from the
-- database in insertion order (the default worker order relies on it); the client never sets it.
create table gmpayment (
    member_mid varchar(10) not null,
    gpdate     varchar(8) not null,
    gpscode    varchar(10) not null,
    gpgubn     varchar(1) not null,
    gpseq      integer generated by default as identity,
    gpcode     varchar(14),
    gpname     varchar(40),
    gpcname    varchar(40),
    gpbankname varchar(40),
    gprelation varchar(10) default '본인',
    gpbank     varchar(2),
    gpbname    varchar(40),
    gpbankno   varchar(30),
    gptotal    numeric(15, 0),
    gpgong     numeric(15, 0),
    gpkumk     numeric(15, 0),
    -- Restaurant lines sum the meal VAT, which may carry one decimal (see gmetcmast.emvat).
    gpvat      numeric(15, 1),
    gpbigo     varchar(100),
    gpregdate  timestamp default current_timestamp,
    gptel      varchar(20),
    primary key (member_mid, gpdate, gpscode, gpgubn, gpseq)
);

-- A change set may name the line number with a null value on insert; it is numbered all the same.
create function gmpayment_number_line() returns trigger language plpgsql as $$
begin
    if new.gpseq is null then
        new.gpseq := nextval(pg_get_serial_sequence('gmpayment', 'gpseq'));
    end if;
    return new;
end $$;

create trigger gmpayment_number_line before insert on gmpayment
    for each row execute function gmpayment_number_line();
create index gmpayment_site_month on gmpayment (member_mid, gpscode, gpdate);

select qx_apply_grants();
