-- Tenant database, part 9: materials, equipment and outsourcing: material cost per supplier and
-- site with its invoices, material claims and payments, equipment and outsourcing contracts with
-- their monthly claims, the window closing marks and the purchase orders.

-- Material cost per month, site and supplier. The supplier's own placeholder row has an empty
-- site, stored as '' because the site is part of the key.
create table gmjjinput (
    cjmid      varchar(10) not null,
    cjdate     varchar(8) not null,
    cjscode    varchar(10) not null default '',
    cjccode    varchar(4) not null,
    cjekumk    numeric(15, 0),
    cjkumk     numeric(15, 0),
    cjkumk1    numeric(15, 0),
    cjkumk2    numeric(15, 0),
    cjkumk3    numeric(15, 0),
    cjbigo     varchar(255),
    primary key (cjmid, cjdate, cjscode, cjccode)
);
create trigger gmjjinput_blank_keys before insert or update on gmjjinput
    for each row execute function qx_blank_keys('cjscode');
create index gmjjinput_site_month on gmjjinput (cjmid, cjscode, cjdate);

-- Invoice lines under a gmjjinput row.
create table gmjjinputd (
    cjmid      varchar(10) not null,
    cjdate     varchar(8) not null,
    cjscode    varchar(10) not null,
    cjccode    varchar(4) not null,
    -- The invoice's sequence number 1, 2, 3 … (despite the name). The window numbers a new invoice
    -- as the greatest + 1; as a number the greatest of 1 … 10 is 10, where a text would give "9"
    -- and the 11th invoice would collide with the 10th.
    cjtdate    integer not null,
    cjkumk     numeric(15, 0),
    cjkumk1    numeric(15, 0),
    cjkumk2    numeric(15, 0),
    cjkumk3    numeric(15, 0),
    cjbigo     varchar(255),
    primary key (cjmid, cjdate, cjscode, cjccode, cjtdate)
);

-- Material claim and payment lines per month, supplier and site (the supplier's own line has an
-- empty site), with ten payment slots of amount, date and kind ('0' cash, '1' promissory note).
-- cjddate is the month key; cjddate1 … cjddate10 are payment dates.
create table gmjjindem (
    cjmid       varchar(10) not null,
    cjddate     varchar(8) not null,
    cjdccode    varchar(4) not null,
    cjdscode    varchar(10) not null default '',
    cjdprekumk  numeric(15, 0),
    cjdgongkumk numeric(15, 0),
    cjdyoukumk  numeric(15, 0),
    cjdkumk0    numeric(15, 0),
    cjdkumk1    numeric(15, 0),
    cjdkumk2    numeric(15, 0),
    cjdkumk3    numeric(15, 0),
    cjdkumk4    numeric(15, 0),
    cjdkumk5    numeric(15, 0),
    cjdkumk6    numeric(15, 0),
    cjdkumk7    numeric(15, 0),
    cjdkumk8    numeric(15, 0),
    cjdkumk9    numeric(15, 0),
    cjdkumk10   numeric(15, 0),
    cjddate1    varchar(8),
    cjddate2    varchar(8),
    cjddate3    varchar(8),
    cjddate4    varchar(8),
    cjddate5    varchar(8),
    cjddate6    varchar(8),
    cjddate7    varchar(8),
    cjddate8    varchar(8),
    cjddate9    varchar(8),
    cjddate10   varchar(8),
    cjdgubn1    varchar(1),
    cjdgubn2    varchar(1),
    cjdgubn3    varchar(1),
    cjdgubn4    varchar(1),
    cjdgubn5    varchar(1),
    cjdgubn6    varchar(1),
    cjdgubn7    varchar(1),
    cjdgubn8    varchar(1),
    cjdgubn9    varchar(1),
    cjdgubn10   varchar(1),
    cjdbigo     varchar(255),
    primary key (cjmid, cjddate, cjdccode, cjdscode)
);
create trigger gmjjindem_blank_keys before insert or update on gmjjindem
    for each row execute function qx_blank_keys('cjdscode');
create index gmjjindem_site_month on gmjjindem (cjmid, cjdscode, cjddate);

-- Equipment ('1') and outsourced work ('0') contracts of a site.
create table gmjangagr (
    jamid      varchar(10) not null,
    jascode    varchar(10) not null,
    jagubn     varchar(1) not null,
    jaccode    varchar(4) not null,
    jagong     varchar(100) not null,
    jakumk     numeric(15, 0),
    jakumk1    numeric(15, 0),
    jabigo     varchar(255),
    primary key (jamid, jascode, jagubn, jaccode, jagong)
);

-- Monthly claim and payment lines of those contracts. jdddate is the month key, jdgubn the kind
-- of contract; jddate1 … jddate10 and jdgubn1 … jdgubn10 are the payment slots' dates and kinds.
create table gmjangdem (
    jdmid      varchar(10) not null,
    jdddate    varchar(8) not null,
    jdscode    varchar(10) not null,
    jdgubn     varchar(1) not null,
    jdccode    varchar(4) not null,
    jdgong     varchar(100) not null,
    jddemkumk  numeric(15, 0),
    jdtaxkumk  numeric(15, 0),
    jdprekumk  numeric(15, 0),
    jdgongkumk numeric(15, 0),
    jdyoukumk  numeric(15, 0),
    jdkumk0    numeric(15, 0),
    jdkumk1    numeric(15, 0),
    jdkumk2    numeric(15, 0),
    jdkumk3    numeric(15, 0),
    jdkumk4    numeric(15, 0),
    jdkumk5    numeric(15, 0),
    jdkumk6    numeric(15, 0),
    jdkumk7    numeric(15, 0),
    jdkumk8    numeric(15, 0),
    jdkumk9    numeric(15, 0),
    jdkumk10   numeric(15, 0),
    jddate1    varchar(8),
    jddate2    varchar(8),
    jddate3    varchar(8),
    jddate4    varchar(8),
    jddate5    varchar(8),
    jddate6    varchar(8),
    jddate7    varchar(8),
    jddate8    varchar(8),
    jddate9    varchar(8),
    jddate10   varchar(8),
    jdgubn1    varchar(1),
    jdgubn2    varchar(1),
    jdgubn3    varchar(1),
    jdgubn4    varchar(1),
    jdgubn5    varchar(1),
    jdgubn6    varchar(1),
    jdgubn7    varchar(1),
    jdgubn8    varchar(1),
    jdgubn9    varchar(1),
    jdgubn10   varchar(1),
    jdbigo     varchar(255),
    primary key (jdmid, jdddate, jdscode, jdgubn, jdccode, jdgong)
);
create index gmjangdem_site_month on gmjangdem (jdmid, jdscode, jdddate);

-- Month-closing marks of a window (the material cost window: gmmenu 'GmJJCust' in mixed case,
-- gmscode "##########", gmno '00'); gmgubn '1' closed, '2' re-opened. The site ledgers close
-- their months in sitemagam instead; the two are separate concepts of separate windows. Not keyed: closing a re-opened month
-- turns its row back to '1' and then inserts a further closed row. A unique key would refuse that
-- insert and, where both commands run in one transaction, undo the closing as well.
create table gmmagam (
    member_mid   varchar(10) not null,
    gmmenu       varchar(20),
    gmscode      varchar(10),
    gmnal        varchar(8),
    gmno         varchar(2),
    gmgubn       varchar(1),
    gmuid        varchar(10),
    gmmtime      timestamp,
    gmuidclear   varchar(10),
    gmmtimeclear timestamp
);
create index gmmagam_lookup on gmmagam (member_mid, gmmenu, gmscode, gmno, gmnal);

-- Purchase orders, written by another program of the service; not keyed (no key is known).
create table ordmast (
    site_member_mid varchar(10) not null,
    site_scode      varchar(10),
    omccode         varchar(4),
    omdate          varchar(8),
    -- The order amount: the material cost window sums omkumk, the cross tables omtkumk. One
    -- amount under two names; a trigger keeps them equal whichever one is written.
    omkumk          numeric(15, 0),
    omtkumk         numeric(15, 0)
);
create index ordmast_site_date on ordmast (site_member_mid, site_scode, omdate);
create index ordmast_supplier_date on ordmast (site_member_mid, omccode, omdate);

create function ordmast_sync_amount() returns trigger language plpgsql as $$
begin
    if tg_op = 'INSERT' then
        new.omkumk := coalesce(new.omkumk, new.omtkumk);
        new.omtkumk := coalesce(new.omtkumk, new.omkumk);
    elsif new.omtkumk is distinct from old.omtkumk then
        new.omkumk := new.omtkumk;
    elsif new.omkumk is distinct from old.omkumk then
        new.omtkumk := new.omkumk;
    end if;
    return new;
end $$;

create trigger ordmast_sync_amount before insert or update on ordmast
    for each row execute function ordmast_sync_amount();

select qx_apply_grants();
