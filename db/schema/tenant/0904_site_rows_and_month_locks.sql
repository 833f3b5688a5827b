-- Sites and month locks for every table that carries a site code, decided from the request's
-- signed identity (0902) instead of the plain settings the first guard read.
--
-- Rules, for a request of a user bound to a site:
--   * it writes rows of its own site only, neither taking a row from another site nor moving one
--     there (QX021); reads of other sites' rows are filtered by the read policy (0903);
--   * it writes no row of a month that sitemagam closes for that site and ledger (QX022), in
--     each of the six ledgers and the tables that belong to them, deletes of cascades and
--     rebuilds included; head office may, as the windows let it;
--   * only head office or the administrator reopens a month (QX023).
-- Site and member codes are compared without the blanks around them, so that a code with a
-- trailing blank is the same site and the same closed month.

insert into qx_guard.locked_ledger
    (table_name, menucode, ledger_name, member_column, site_column, month_column)
values
    ('gmetcmast', 'GMETC', '식대표', 'member_mid', 'emscode', 'emdate'),
    ('gmetcdetail', 'GMETC', '식대표', 'member_mid', 'edscode', 'eddate'),
    ('gmworkroom', 'GMWORKROOM', '현장숙소현황', 'member_mid', 'rscode', 'rdate'),
    ('gmworkroomdkumk', 'GMWORKROOM', '현장숙소현황 전도금', 'dkmid', 'dkscode', 'rdate'),
    ('gmbudem', 'GMBUDEM', '부분책임공사 기성청구', 'member_mid', 'bdscode', 'bddate'),
    ('gmbuexe', 'GMBUDEM', '부분책임공사 기성청구', 'member_mid', 'bescode', 'bedate'),
    ('gmbumast', 'GMBUDEM', '부분책임공사 기성청구', 'member_mid', 'bmscode', 'bmdate'),
    ('gmnoimdem', 'GMNOIMDEM', '노임서류 갑지', 'member_mid', 'ndscode', 'nddate'),
    ('gmnoimmeno', 'GMNOIMDEM', '노임서류 갑지', 'member_mid', 'nmscode', 'nmdate'),
    ('gmpayment', 'GMPAY', '계좌관리', 'member_mid', 'gpscode', 'gpdate');

-- The first guard's triggers give way to the one below.
do $$
declare
    r record;
begin
    for r in select tgrelid::regclass as rel from pg_trigger where tgname = 'qx_month_lock' loop
        execute format('drop trigger qx_month_lock on %s', r.rel);
    end loop;
end $$;
drop function qx_guard.protect_ledgers();
drop function qx_guard.ledger_row_guard();

create function qx_guard.site_row_guard() returns trigger
language plpgsql security definer
set search_path = pg_catalog, public
as $$
declare
    mine constant text := qx_guard.my_site();
    place qx_guard.site_table;
    rule qx_guard.locked_ledger;
    image jsonb;
    row_site text;
    row_member text;
    row_month text;
begin
    -- Head office, the administrator and tools are not bound to a site.
    if mine = '' then
        return case when tg_op = 'DELETE' then old else new end;
    end if;
    select * into place from qx_guard.site_table where table_name = tg_table_name;
    select * into rule from qx_guard.locked_ledger where table_name = tg_table_name;

    -- The row as it was (update, delete) and as it will be (insert, update): an update must
    -- neither take a row from elsewhere nor carry one away, into another site or a closed month.
    foreach image in array case tg_op
                               when 'INSERT' then array[to_jsonb(new)]
                               when 'DELETE' then array[to_jsonb(old)]
                               else array[to_jsonb(old), to_jsonb(new)]
                           end
    loop
        row_site := btrim(coalesce(image ->> place.site_column, ''));
        if row_site <> mine then
            raise exception '다른 현장(%)의 자료는 입력, 수정, 삭제할 수 없습니다. '
                            '이 사용자의 현장은 % 입니다.', row_site, mine
                using errcode = 'QX021',
                      detail = format('%s: 현장 %s', tg_table_name, row_site);
        end if;
        continue when rule.table_name is null;
        row_member := btrim(coalesce(image ->> rule.member_column, ''));
        row_month := left(btrim(coalesce(image ->> rule.month_column, '')), 6);
        if exists (select from sitemagam m
                   where btrim(m.member_mid) = row_member
                     and btrim(m.scode) = row_site
                     and upper(btrim(m.menucode)) = rule.menucode
                     and m.yyyymm = row_month
                     and m.flag = '1') then
            raise exception '%년 %월 % 자료는 마감되어 입력, 수정, 삭제할 수 없습니다. '
                            '마감 해제는 본사에 요청하십시오.',
                            left(row_month, 4), substr(row_month, 5, 2), rule.ledger_name
                using errcode = 'QX022',
                      detail = format('%s: 현장 %s, %s, %s', tg_table_name, row_site, row_month,
                                      rule.menucode);
        end if;
    end loop;
    return case when tg_op = 'DELETE' then old else new end;
end $$;

create or replace function qx_guard.month_closing_guard() returns trigger
language plpgsql security definer
set search_path = pg_catalog, public
as $$
declare
    id constant jsonb := qx_guard.me();
    mine constant text := btrim(coalesce(id ->> 's', ''));
begin
    if id is null or mine = '' or id ->> 'a' = '1' then
        return case when tg_op = 'DELETE' then old else new end;
    end if;
    -- The site itself is checked by site_row_guard; a closed mark stays what it is unless head
    -- office lifts it: not emptied, not moved to another month or ledger, not deleted.
    if tg_op in ('UPDATE', 'DELETE') and old.flag = '1' and
       (tg_op = 'DELETE' or new.flag is distinct from '1' or
        (btrim(new.member_mid), btrim(new.scode), upper(btrim(new.menucode)), new.yyyymm)
            is distinct from
        (btrim(old.member_mid), btrim(old.scode), upper(btrim(old.menucode)), old.yyyymm)) then
        raise exception '작업 마감 해제는 본사 사용자만 할 수 있습니다 (%년 %월).',
                        left(old.yyyymm, 4), substr(old.yyyymm, 5, 2)
            using errcode = 'QX023',
                  detail = format('sitemagam: 현장 %s, %s, %s', old.scode, old.yyyymm,
                                  old.menucode);
    end if;
    return case when tg_op = 'DELETE' then old else new end;
end $$;

-- (Re)creates the row trigger on every table of site_table, after checking that the named
-- columns exist, so that a misspelt row fails its migration instead of guarding nothing.
create function qx_guard.protect_rows() returns void
language plpgsql
set search_path = pg_catalog, public
as $$
declare
    r record;
    col name;
begin
    for r in select s.table_name, s.member_column, s.site_column, l.month_column
             from qx_guard.site_table s
             left join qx_guard.locked_ledger l using (table_name) loop
        foreach col in array array[r.member_column, r.site_column, r.month_column] loop
            continue when col is null;
            if not exists (select from pg_attribute
                           where attrelid = format('public.%I', r.table_name)::regclass
                             and attname = col and attnum > 0 and not attisdropped) then
                raise exception 'site table %: no column %', r.table_name, col;
            end if;
        end loop;
        execute format('drop trigger if exists qx_site_rows on public.%I', r.table_name);
        execute format('create trigger qx_site_rows before insert or update or delete '
                       'on public.%I for each row execute function qx_guard.site_row_guard()',
                       r.table_name);
    end loop;
    if exists (select from qx_guard.locked_ledger l
               where not exists (select from qx_guard.site_table s
                                 where s.table_name = l.table_name)) then
        raise exception 'a locked ledger is not a site table';
    end if;
end $$;
revoke all on function qx_guard.protect_rows() from public;

select qx_guard.protect_rows();
