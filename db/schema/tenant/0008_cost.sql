-- Tenant database, part 8: cost and revenue management: progress billing to the client, other
-- works, the sales plan, the monthly site input and the indirect cost claims.

-- Progress billing claimed from the client per site and month ("yyyymm", six characters here).
create table gmdem (
    mid    varchar(10) not null,
    scode  varchar(10) not null,
    ddate  varchar(6) not null,
    ijkumk numeric(15, 0),
    inkumk numeric(15, 0),
    igkumk numeric(15, 0),
    primary key (mid, scode, ddate)
);

-- Billing of other works (not sites) per year ("yyyy"): amount and VAT of each month.
create table gmdemetc (
    member_mid varchar(10) not null,
    gdeyear    varchar(4) not null,
    gdeseq     integer not null,
    gdename    varchar(40),
    gdekumk1   numeric(15, 0),
    gdekumk2   numeric(15, 0),
    gdekumk3   numeric(15, 0),
    gdekumk4   numeric(15, 0),
    gdekumk5   numeric(15, 0),
    gdekumk6   numeric(15, 0),
    gdekumk7   numeric(15, 0),
    gdekumk8   numeric(15, 0),
    gdekumk9   numeric(15, 0),
    gdekumk10  numeric(15, 0),
    gdekumk11  numeric(15, 0),
    gdekumk12  numeric(15, 0),
    gdevat1    numeric(15, 0),
    gdevat2    numeric(15, 0),
    gdevat3    numeric(15, 0),
    gdevat4    numeric(15, 0),
    gdevat5    numeric(15, 0),
    gdevat6    numeric(15, 0),
    gdevat7    numeric(15, 0),
    gdevat8    numeric(15, 0),
    gdevat9    numeric(15, 0),
    gdevat10   numeric(15, 0),
    gdevat11   numeric(15, 0),
    gdevat12   numeric(15, 0),
    primary key (member_mid, gdeyear, gdeseq)
);

-- Yearly sales plan per site, plus the hand-kept lines 'ZZZ1' (other works) and 'ZZZ2' (new
-- sites); the year key is "yyyy0000".
create table gmdemplan (
    member_mid varchar(10) not null,
    gdpscode   varchar(10) not null,
    gdpdate    varchar(8) not null,
    gdpkumk1   numeric(15, 0),
    gdpbkumk1  numeric(15, 0),
    gdpkumk2   numeric(15, 0),
    primary key (member_mid, gdpscode, gdpdate)
);

-- Monthly input amount per site and detail item (gmitems.iscode); idsucode "##########" = all.
create table gminpd (
    idmid    varchar(10) not null,
    idscode  varchar(10) not null,
    idsucode varchar(10) not null,
    iddate   varchar(8) not null,
    idiscode varchar(3) not null,
    idkumkr  numeric(15, 0),
    primary key (idmid, idscode, idsucode, iddate, idiscode)
);

-- Month header of the site input: two progress rates, kept as the user typed them.
create table gminpm (
    immid    varchar(10) not null,
    imscode  varchar(10) not null,
    imsucode varchar(10) not null,
    imdate   varchar(8) not null,
    imsn1    varchar(20),
    imsn2    varchar(20),
    primary key (immid, imscode, imsucode, imdate)
);

-- Remark of the site input per site and month.
create table gminpmemo (
    member_mid varchar(10) not null,
    gimscode   varchar(10) not null,
    gimsucode  varchar(10) not null,
    gimdate    varchar(8) not null,
    gimmemo1   text,
    primary key (member_mid, gimscode, gimsucode, gimdate)
);

-- Contract amounts of the four indirect cost items per site (안전관리비, 국민연금, 건강/장기,
-- 퇴직공제).
create table gmnmsafeagr (
    member_mid varchar(10) not null,
    nsascode   varchar(10) not null,
    nsakumk1   numeric(15, 0),
    nsakumk2   numeric(15, 0),
    nsakumk3   numeric(15, 0),
    nsakumk4   numeric(15, 0),
    nsabigo    varchar(255),
    primary key (member_mid, nsascode)
);

-- Monthly claimed amounts of the same items (5 and 6 are created as 0 and not used).
create table gmnmsafedem (
    member_mid varchar(10) not null,
    nsdscode   varchar(10) not null,
    nsddate    varchar(8) not null,
    nsdkumk1   numeric(15, 0),
    nsdkumk2   numeric(15, 0),
    nsdkumk3   numeric(15, 0),
    nsdkumk4   numeric(15, 0),
    nsdkumk5   numeric(15, 0),
    nsdkumk6   numeric(15, 0),
    nsdbigo    varchar(255),
    primary key (member_mid, nsdscode, nsddate)
);

select qx_apply_grants();
