-- Tenant database, part 5: the site's advance fund (imprest): cash-book lines, their receipt
-- images and the execution budget per advance-fund classification.

-- Cash-book lines. dksucode is "##########" for the site's own lines; dkseq numbers the lines
-- within site, sub-site and month from 1.
create table gmdkumk (
    dkmid    varchar(10) not null,
    dkscode  varchar(10) not null,
    dksucode varchar(10) not null,
    dkdate   varchar(8) not null,
    dkseq    integer not null,
    dkiacode varchar(3),
    dkjukyo  varchar(100),
    dkinput  numeric(15, 0),
    dkoutpt  numeric(15, 0),
    -- Payer: the entry window sets no size, the statement shows 20 characters.
    dkuser   varchar(20),
    dksang   varchar(30),
    dkgubun1 varchar(1),
    dkgubun  varchar(1),
    dkcard   varchar(30),
    dkrem    varchar(100),
    primary key (dkmid, dkscode, dksucode, dkdate, dkseq)
);
-- Statements and aggregations read a site's lines by date across sub-sites.
create index gmdkumk_site_date on gmdkumk (dkmid, dkscode, dkdate);

-- At most one receipt image per line, keyed like its line.
create table gmdkumkphoto (
    dkpmid      varchar(10) not null,
    dkpscode    varchar(10) not null,
    dkpsucode   varchar(10) not null,
    dkpdate     varchar(8) not null,
    dkpseq      integer not null,
    dkpphoto    bytea,
    dkphotodate timestamp,
    dkpmflag    varchar(1),
    primary key (dkpmid, dkpscode, dkpsucode, dkpdate, dkpseq)
);

-- Execution budget per site and advance-fund classification (gmitemp.ipcode). debigo1 carries the
-- remark prefix of the overall execution table; the name is what the windows use.
create table gmdkumkexe (
    member_mid varchar(10) not null,
    dkescode   varchar(10) not null,
    dkesucode  varchar(10) not null,
    dkepcode   varchar(2) not null,
    dkekumk    numeric(15, 0),
    debigo1    varchar(255),
    primary key (member_mid, dkescode, dkesucode, dkepcode)
);

select qx_apply_grants();
