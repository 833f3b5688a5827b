-- Tenant database, part 7: partial-responsibility subcontracts: contract lines of a team over the
-- work types of a site, the monthly progress billing, the team's execution per class and the
-- billing head.
--
-- Lines are keyed by site, team and the three work-type codes (level 3 "#" when there is none).
-- Quantities keep 3 decimals, unit prices 2, amounts are whole won.

create table gmbucon (
    member_mid varchar(10) not null,
    bcscode    varchar(10) not null,
    bccode     varchar(4) not null,
    bcsucode1  varchar(10) not null,
    bcsucode2  varchar(10) not null,
    bcsucode3  varchar(10) not null,
    bcqty      numeric(15, 3),
    bcupr      numeric(15, 2),
    bckumk     numeric(15, 0),
    bcbigo1    varchar(255),
    bcbigo2    varchar(255),
    bcbigo3    varchar(255),
    primary key (member_mid, bcscode, bccode, bcsucode1, bcsucode2, bcsucode3)
);

-- Monthly progress billing per line (month key "yyyymm01").
create table gmbudem (
    member_mid varchar(10) not null,
    bdscode    varchar(10) not null,
    bddate     varchar(8) not null,
    bdccode    varchar(4) not null,
    bdsucode1  varchar(10) not null,
    bdsucode2  varchar(10) not null,
    bdsucode3  varchar(10) not null,
    bdqty      numeric(15, 3),
    bdupr      numeric(15, 2),
    bdkumk     numeric(15, 0),
    -- 255 like every remark; the billing window's summary reads it cut to 100 characters.
    bdbigo1    varchar(255),
    primary key (member_mid, bdscode, bddate, bdccode, bdsucode1, bdsucode2, bdsucode3)
);
-- A team's billing across months (previous months, team changes).
create index gmbudem_team on gmbudem (member_mid, bdscode, bdccode, bddate);

-- Execution of a team per site, month and partial-responsibility class (gmitembu.ibubcode);
-- team "####" is the direct crew.
create table gmbuexe (
    member_mid varchar(10) not null,
    bescode    varchar(10) not null,
    bedate     varchar(8) not null,
    beccode    varchar(4) not null,
    bebcode    varchar(3) not null,
    beupr      numeric(15, 0),
    bewor      numeric(9, 3),
    bebigo     varchar(255),
    bebigo1    varchar(255),
    primary key (member_mid, bescode, bedate, beccode, bebcode)
);

-- Billing head per site, month and team: person in charge and free remarks.
create table gmbumast (
    member_mid varchar(10) not null,
    bmscode    varchar(10) not null,
    bmdate     varchar(8) not null,
    bmccode    varchar(4) not null,
    bmmaster   varchar(20),
    bmbigo     varchar(4000),
    primary key (member_mid, bmscode, bmdate, bmccode)
);

select qx_apply_grants();
