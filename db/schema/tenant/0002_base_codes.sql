-- Tenant database, part 2: code tables and master data of the member (customers, occupations,
-- banks, account catalogues, site notes, workers and labour settings).
--
-- Where two windows disagree on the width of one code column, the wider width is used, so that
-- no value one window writes is refused by the table another window reads.
-- Tables are not tied together by foreign keys (except the password tables of the first part):
-- the windows complete, copy and prune their rows in their own order, and several tables are
-- filled by other programs of the hosted service.

-- Key columns that the windows leave empty for "none" are stored as '' rather than null, so they
-- can be part of a primary key; a row written with a null there gets '' instead of an error.
-- The trigger's arguments name the columns.
create function qx_blank_keys() returns trigger language plpgsql as $$
declare
    col   text;
    patch jsonb := '{}';
    row   jsonb := to_jsonb(new);
begin
    foreach col in array tg_argv loop
        if row -> col = 'null'::jsonb then
            patch := patch || jsonb_build_object(col, '');
        end if;
    end loop;
    if patch <> '{}' then
        new := jsonb_populate_record(new, patch);
    end if;
    return new;
end $$;

-- ---- Banks ------------------------------------------------------------------------------------
-- Banks, branches, workers and sub-sites are kept by other programs of the service and no key is
-- stated for them; they are keyed by their codes like every code table of the member.

create table bank (
    member_mid varchar(10) not null,
    bcode      varchar(2) not null,
    bname      varchar(40),
    primary key (member_mid, bcode)
);

create table branch (
    bank_member_mid varchar(10) not null,
    bank_bcode      varchar(2) not null,
    brcode          varchar(3) not null,
    brname          varchar(40),
    primary key (bank_member_mid, bank_bcode, brcode)
);

-- Bank and branch pairs for the lodging window's account lookup.
create view vw_nm_bank as
select b.member_mid, b.bcode, b.bname, r.brcode, r.brname
from bank b
join branch r on r.bank_member_mid = b.member_mid and r.bank_bcode = b.bcode;

-- ---- Customers --------------------------------------------------------------------------------

-- Constructors, suppliers, restaurants, lessors, partial-responsibility teams and crews
-- (cchk "1"); maintained by another program of the service. Customer codes are 4 characters; the
-- ledgers hold them in 4-wide columns, a few (gslsucodeup, decode, rusergroup) in 10-wide ones,
-- which a 4-character code fits, so each column keeps the width its window gives it.
create table customer (
    member_mid varchar(10) not null,
    ccode      varchar(4) not null,
    cname      varchar(40),
    cchk       varchar(1),
    cno        varchar(20),
    cbank      varchar(2),
    cbankname  varchar(40),
    cbankno    varchar(30),
    csmshp     varchar(20),
    primary key (member_mid, ccode)
);

create table customeroption (
    member_mid varchar(10) not null,
    ccode      varchar(4) not null,
    -- Customer class (custtype.ctcode, 2 characters). The customer window allows 10, the material
    -- windows read it cast to 2: the column takes the wider size.
    dumy3      varchar(10),
    primary key (member_mid, ccode)
);

create table custtype (
    member_mid varchar(10) not null,
    ctcode     varchar(2) not null,
    ctname     varchar(20),
    ctbigo     varchar(100),
    primary key (member_mid, ctcode)
);

-- ---- Occupations and construction types -------------------------------------------------------

create table occtype (
    member_mid varchar(10) not null,
    ocode      varchar(3) not null,
    oname      varchar(40),
    primary key (member_mid, ocode)
);

-- Per-occupation options: management group ("1" … "11") and exclusion from labour ("1").
create table gmocctype (
    member_mid varchar(10) not null,
    ocode      varchar(3) not null,
    ooption1   varchar(2),
    ooption2   varchar(1),
    primary key (member_mid, ocode)
);

create table sitetype (
    member_mid varchar(10) not null,
    stycode    varchar(2) not null,
    styname    varchar(20),
    stybigo    varchar(100),
    primary key (member_mid, stycode)
);

-- ---- Sites: additional data and sub-sites -----------------------------------------------------

create table sitenote (
    member_mid varchar(10) not null,
    scode      varchar(10) not null,
    ntype1     varchar(10),
    -- Progress 1 … 5. The site window writes it as a bare number, the billing and revenue windows
    -- compare it with texts ('3', '1' … '5'): a text column takes the number by assignment as
    -- '1' … '5', which is what the comparisons expect.
    ntype2     varchar(2),
    nteam      varchar(10),
    nhgubn     varchar(1),
    note4      text,
    note5      text,
    ndate1     varchar(8),
    ndate2     varchar(8),
    sskumk     numeric(15, 0),
    svat       numeric(15, 0),
    sbkumk     numeric(15, 0),
    sakumk     numeric(15, 0),
    primary key (member_mid, scode)
);

-- The site window writes the progress as two digits ("03"); written as a bare number it arrives
-- as 3, written as a bound value as '03'. Either way the row must hold '3'.
create function sitenote_normalize_ntype2() returns trigger language plpgsql as $$
begin
    if new.ntype2 ~ '^0[0-9]$' then
        new.ntype2 := substr(new.ntype2, 2);
    end if;
    return new;
end $$;

create trigger sitenote_normalize_ntype2 before insert or update on sitenote
    for each row execute function sitenote_normalize_ntype2();

-- Sub-sites of a site, maintained by another program of the service.
create table subconst (
    site_member_mid varchar(10) not null,
    site_scode      varchar(10) not null,
    sucode          varchar(10) not null,
    suname          varchar(40),
    primary key (site_member_mid, site_scode, sucode)
);

-- ---- Account catalogues -----------------------------------------------------------------------

-- Advance-fund accounts and their classifications.
create table gmitema (
    iamid    varchar(10) not null,
    iacode   varchar(3) not null,
    ianame   varchar(20),
    iapcode  varchar(2),
    iaiscode varchar(1),
    primary key (iamid, iacode)
);

create table gmitemp (
    ipmid   varchar(10) not null,
    ipcode  varchar(2) not null,
    ipname  varchar(20),
    ipccode varchar(1),
    primary key (ipmid, ipcode)
);

-- Representative and detail items of the input cover sheet.
create table gmitemb (
    ibmid   varchar(10) not null,
    ibcode  varchar(3) not null,
    ibname  varchar(20),
    -- Subtotal class "01" … "03": 2 in the code window, 3 in the site input's rows; the wider.
    ibrcode varchar(3),
    ibbigo  varchar(20),
    primary key (ibmid, ibcode)
);

create table gmitems (
    ismid   varchar(10) not null,
    iscode  varchar(3) not null,
    isname  varchar(20),
    iskind  varchar(1),
    -- Holds a representative item code (gmitemb.ibcode, 3 characters), so it is 3 wide, not 2.
    ircode  varchar(3),
    ispcode varchar(2),
    primary key (ismid, iscode)
);

-- Partial-responsibility classes of a site.
create table gmitembu (
    member_mid varchar(10) not null,
    ibuscode   varchar(10) not null,
    ibubcode   varchar(3) not null,
    ibubname   varchar(20),
    ibugubn    varchar(2),
    primary key (member_mid, ibuscode, ibubcode)
);

-- Labour-claim classes ("0" site, "1" head office, "2" deduction) and billing accounts.
create table gmitemnca (
    member_mid varchar(10) not null,
    incacode   varchar(2) not null,
    incaname   varchar(20),
    incagubn   varchar(1),
    primary key (member_mid, incacode)
);

create table gmitemncb (
    member_mid varchar(10) not null,
    incbcode   varchar(6) not null,
    incbname   varchar(20),
    incacode   varchar(2),
    incbgubn1  varchar(2),
    primary key (member_mid, incbcode)
);

-- A site's head-office accounts of the labour cover sheet.
create table gmitemncv (
    member_mid varchar(10) not null,
    incvscode  varchar(10) not null,
    incvbcode  varchar(3) not null,
    incvbname  varchar(20),
    incvgubn   varchar(1),
    incvbigo1  varchar(1),
    primary key (member_mid, incvscode, incvbcode)
);

-- ---- Workers and labour settings --------------------------------------------------------------

-- The member's workers, maintained by another program of the service.
create table labor (
    member_mid varchar(10) not null,
    lcomcode   varchar(2) not null,
    ljuno      varchar(14) not null,
    lname      varchar(40),
    lccode     varchar(4),
    lscode     varchar(10),
    locode     varchar(3),
    laboruse   varchar(1),
    ldepositor varchar(40),
    lbank      varchar(2),
    lbankno    varchar(30),
    lctel      varchar(20),
    primary key (member_mid, lcomcode, ljuno)
);
create index labor_site on labor (member_mid, lscode);

-- Which meal kinds apply to a worker: character n is "1" when meal kind n applies.
create table laboroption (
    member_mid varchar(10) not null,
    lcomcode   varchar(2) not null,
    ljuno      varchar(14) not null,
    lp4        varchar(5),
    primary key (member_mid, lcomcode, ljuno)
);

-- The member's labour configuration, maintained by another program of the service.
create table nmconf (
    member_mid varchar(10) primary key,
    ncsd1name  varchar(20),
    ncsd2name  varchar(20),
    ncsd3name  varchar(20),
    ncet1name  varchar(12),
    ncet2name  varchar(12),
    ncet3name  varchar(12),
    ncet4name  varchar(12),
    ncet5name  varchar(12),
    ncet1upr   numeric(15, 2),
    ncet2upr   numeric(15, 2),
    ncet3upr   numeric(15, 2),
    ncgj1kum   varchar(2),
    ncgj2kum   varchar(2),
    ncgj3kum   varchar(2)
);

-- Additional labour settings of this program, one row per member.
create table gmnmconfig (
    member_mid  varchar(10) primary key,
    nccomcode   varchar(2),
    -- Severance months, written quoted.
    ncoutmonth  varchar(10),
    -- Income-tax and local income-tax rates of allowances 1 … 3.
    ncsd1gabtax numeric(9, 4),
    ncsd2gabtax numeric(9, 4),
    ncsd3gabtax numeric(9, 4),
    ncsd1jtax   numeric(9, 4),
    ncsd2jtax   numeric(9, 4),
    ncsd3jtax   numeric(9, 4),
    ncsd1ji     integer,
    ncsd2ji     integer,
    ncsd3ji     integer,
    ncbigo1     varchar(4)
);

select qx_apply_grants();
