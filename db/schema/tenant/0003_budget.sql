-- Tenant database, part 3: the work-type breakdown of a site, its overall execution budget and
-- the site's contract and change contracts.
--
-- Quantities keep 3 decimals, unit prices 2, amounts are whole won.

-- ---- Work-type breakdown ----------------------------------------------------------------------

-- Levels 1 (gsugubn "1") and 3 (gsugubn "3") of a site's breakdown. A level-3 row belongs to its
-- level-2 code only, and the same level-3 code may hang under several level-2 codes, so the
-- level-2 code is part of the key; level-1 rows keep it empty.
create table gmsubconstup (
    member_mid  varchar(10) not null,
    gsuscode    varchar(10) not null,
    gsugubn     varchar(1) not null,
    gsusucode   varchar(10) not null,
    gsusuname   varchar(40),
    gsusucodeup varchar(10) not null default '',
    gsubigo     varchar(40),
    gsuorder    numeric(10, 2),
    gsucbcode   varchar(6),
    gsupcode    varchar(2),
    primary key (member_mid, gsuscode, gsugubn, gsusucodeup, gsusucode)
);
create trigger gmsubconstup_blank_keys before insert or update on gmsubconstup
    for each row execute function qx_blank_keys('gsusucodeup');

-- Level 2, each with its partial-responsibility team (a customer code).
create table gmsubconst (
    member_mid  varchar(10) not null,
    gsscode     varchar(10) not null,
    gslsucode   varchar(10) not null,
    gssucode    varchar(10) not null,
    gssuname    varchar(40),
    gsqty       numeric(10, 2),
    gsupr       numeric(15, 2),
    gsunit      varchar(10),
    gslsucodeup varchar(10),
    gssunameup  varchar(40),
    primary key (member_mid, gsscode, gslsucode, gssucode)
);
create index gmsubconst_team on gmsubconst (member_mid, gsscode, gslsucodeup);

-- ---- Overall execution ------------------------------------------------------------------------

-- One line per work-type line of a site. decode is the team of the level-2 type, '' for types
-- without a team.
create table gmdemexe (
    member_mid varchar(10) not null,
    descode    varchar(10) not null,
    decode     varchar(10) not null default '',
    desucode1  varchar(10) not null,
    desucode2  varchar(10) not null,
    desucode3  varchar(10) not null,
    deqty      numeric(15, 3),
    deupr      numeric(15, 2),
    dekumk     numeric(15, 0),
    debqty     numeric(15, 3),
    debupr     numeric(15, 2),
    debkumk    numeric(15, 0),
    deper      numeric(9, 3),
    debigo     varchar(100),
    primary key (member_mid, descode, decode, desucode1, desucode2, desucode3)
);
create trigger gmdemexe_blank_keys before insert or update on gmdemexe
    for each row execute function qx_blank_keys('decode');
-- The windows look lines up by work type without knowing the team.
create index gmdemexe_worktype on gmdemexe (member_mid, descode, desucode1, desucode2, desucode3);

-- ---- Site contracts ---------------------------------------------------------------------------

-- Contract and execution amount per site and detail item of the input catalogue.
create table gmconexed (
    cdmid     varchar(10) not null,
    cdscode   varchar(10) not null,
    cdsucode  varchar(10) not null,
    cdno      varchar(2) not null,
    cdiscode  varchar(3) not null,
    cdconkumk numeric(15, 0),
    cdexekumk numeric(15, 0),
    primary key (cdmid, cdscode, cdsucode, cdno, cdiscode)
);

-- Change contracts of a site.
create table gmconh (
    chmid       varchar(10) not null,
    chscode     varchar(10) not null,
    -- Sequence 1, 2, … per site; the window numbers a new line after the greatest and lists them
    -- in this order. Kept as a number so that the 10th follows the 9th instead of sorting before
    -- the 2nd and colliding with an existing number.
    chno        integer not null,
    chgub       numeric(15, 0),
    chsdate     varchar(8),
    chedate     varchar(8),
    chsname     varchar(40),
    chtkumk     numeric(15, 0),
    chvat       numeric(15, 0),
    chguarantor varchar(255),
    primary key (chmid, chscode, chno)
);

select qx_apply_grants();
