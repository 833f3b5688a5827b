-- The site binding and the month closing, enforced by the database as well as shown by the
-- windows. A client that talks to the server directly must meet the same refusals as one that
-- goes through the windows, whatever command or change set it sends.
--
-- The application server puts the session's identity into every request's transaction with
-- set_config(..., true), which no client text can do (the server's command check refuses SET and
-- set_config):
--   qx.member_id  the member of the session
--   qx.user_id    the user id, or the administrator id
--   qx.site_code  the user's site (puser.puscode); blank for head office and the administrator
--   qx.is_admin   '1' for the member's administrator, else '0'
-- Without these settings (migrations, the demo loader, the operator's tools, direct logins of the
-- roles) nothing here restricts anything: the rules are about sessions.
--
-- Rules:
--   * a session bound to a site writes the lines of a locked ledger, and the closing marks, of
--     its own site only, neither taking a row from another site nor moving one there (QX021);
--   * a session bound to a site writes no line of a month that sitemagam closes for that site
--     and ledger (QX022); head office may, as the windows let it;
--   * only head office or the administrator reopens a month: turns a closed mark into anything
--     else, moves it or deletes it (QX023). Closing stays open to site users, as the site window
--     allows it for their own site.
--
-- The guard lives in its own schema: qx_apply_grants() hands the command roles every table of
-- public, and nothing the command roles may write must be able to switch a rule off.

create schema qx_guard;
revoke all on schema qx_guard from public;
grant usage on schema qx_guard to qorvanex_user, qorvanex_admin;

-- One row per table of a ledger that the month closing governs. The month is the first six
-- characters of the month column, which holds a "yyyymmdd" date or a "yyyymm01" month key.
-- Adding a ledger: insert its row and run qx_guard.protect_ledgers() in the same migration.
create table qx_guard.locked_ledger (
    table_name    name primary key,
    menucode      varchar(20) not null,
    ledger_name   text not null,
    member_column name not null,
    site_column   name not null,
    month_column  name not null
);
revoke all on qx_guard.locked_ledger from public;
grant select on qx_guard.locked_ledger to qorvanex_user, qorvanex_admin;

insert into qx_guard.locked_ledger
    (table_name, menucode, ledger_name, member_column, site_column, month_column)
values
    ('gmdkumk', 'GMJUNINOUT', '전도금입력', 'dkmid', 'dkscode', 'dkdate'),
    -- The receipt images belong to their lines: they follow the lines' month and site.
    ('gmdkumkphoto', 'GMJUNINOUT', '전도금입력 영수증', 'dkpmid', 'dkpscode', 'dkpdate');

create function qx_guard.ledger_row_guard() returns trigger
language plpgsql
set search_path = pg_catalog, public
as $$
declare
    -- The session's site; '' for head office, the administrator and requests without a session.
    mine constant text := btrim(coalesce(current_setting('qx.site_code', true), ''));
    rule qx_guard.locked_ledger;
    image jsonb;
    row_site text;
    row_month text;
begin
    -- Head office, the administrator and sessionless tools are not bound.
    if mine = '' then
        return case when tg_op = 'DELETE' then old else new end;
    end if;
    select * into rule from qx_guard.locked_ledger where table_name = tg_table_name;
    if not found then
        return case when tg_op = 'DELETE' then old else new end;
    end if;

    -- The row as it was (update, delete) and as it will be (insert, update): an update must
    -- neither take a row from elsewhere nor carry one away, into another site or a closed month.
    foreach image in array case tg_op
                               when 'INSERT' then array[to_jsonb(new)]
                               when 'DELETE' then array[to_jsonb(old)]
                               else array[to_jsonb(old), to_jsonb(new)]
                           end
    loop
        row_site := btrim(coalesce(image ->> rule.site_column, ''));
        if row_site <> mine then
            raise exception '다른 현장(%)의 자료는 입력, 수정, 삭제할 수 없습니다. '
                            '이 사용자의 현장은 % 입니다.', row_site, mine
                using errcode = 'QX021',
                      detail = format('%s: 현장 %s', tg_table_name, row_site);
        end if;
        row_month := left(coalesce(image ->> rule.month_column, ''), 6);
        if exists (select from sitemagam m
                   where m.member_mid = image ->> rule.member_column
                     and m.scode = image ->> rule.site_column
                     and m.menucode = rule.menucode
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

create function qx_guard.month_closing_guard() returns trigger
language plpgsql
set search_path = pg_catalog, public
as $$
declare
    mine constant text := btrim(coalesce(current_setting('qx.site_code', true), ''));
begin
    if mine = '' or current_setting('qx.is_admin', true) = '1' then
        return case when tg_op = 'DELETE' then old else new end;
    end if;
    if tg_op in ('UPDATE', 'DELETE') and btrim(old.scode) <> mine then
        raise exception '다른 현장(%)의 작업 마감은 변경할 수 없습니다.', btrim(old.scode)
            using errcode = 'QX021', detail = format('sitemagam: 현장 %s', old.scode);
    end if;
    if tg_op in ('INSERT', 'UPDATE') and btrim(new.scode) <> mine then
        raise exception '다른 현장(%)의 작업 마감은 변경할 수 없습니다.', btrim(new.scode)
            using errcode = 'QX021', detail = format('sitemagam: 현장 %s', new.scode);
    end if;
    -- A closed mark stays what it is unless head office lifts it: not emptied, not moved to
    -- another month or ledger, not deleted.
    if tg_op in ('UPDATE', 'DELETE') and old.flag = '1' and
       (tg_op = 'DELETE' or new.flag is distinct from '1' or
        (new.member_mid, new.scode, new.menucode, new.yyyymm) is distinct from
            (old.member_mid, old.scode, old.menucode, old.yyyymm)) then
        raise exception '작업 마감 해제는 본사 사용자만 할 수 있습니다 (%년 %월).',
                        left(old.yyyymm, 4), substr(old.yyyymm, 5, 2)
            using errcode = 'QX023',
                  detail = format('sitemagam: 현장 %s, %s, %s', old.scode, old.yyyymm,
                                  old.menucode);
    end if;
    return case when tg_op = 'DELETE' then old else new end;
end $$;

-- (Re)creates the guard trigger on every table listed in locked_ledger, after checking that the
-- named columns exist, so that a misspelt row fails its migration instead of guarding nothing.
create function qx_guard.protect_ledgers() returns void
language plpgsql
set search_path = pg_catalog, public
as $$
declare
    r qx_guard.locked_ledger;
    col name;
begin
    for r in select * from qx_guard.locked_ledger loop
        foreach col in array array[r.member_column, r.site_column, r.month_column] loop
            if not exists (select from pg_attribute
                           where attrelid = format('public.%I', r.table_name)::regclass
                             and attname = col and attnum > 0 and not attisdropped) then
                raise exception 'locked ledger %: no column %', r.table_name, col;
            end if;
        end loop;
        if exists (select from pg_trigger
                   where tgrelid = format('public.%I', r.table_name)::regclass
                     and tgname = 'qx_month_lock') then
            execute format('drop trigger qx_month_lock on public.%I', r.table_name);
        end if;
        execute format('create trigger qx_month_lock before insert or update or delete '
                       'on public.%I for each row execute function qx_guard.ledger_row_guard()',
                       r.table_name);
    end loop;
end $$;
revoke all on function qx_guard.protect_ledgers() from public;

select qx_guard.protect_ledgers();

create trigger qx_month_closing before insert or update or delete on sitemagam
    for each row execute function qx_guard.month_closing_guard();

-- The command roles must not be able to switch the guard off: only a table's owner (or a
-- superuser) drops or disables its triggers, TRUNCATE skips them, and the rules must stay
-- unwritable for them.
do $$
declare
    bad text;
begin
    select string_agg(format('%s %s on %s', r, p, t), '; ') into bad
    from unnest(array['qorvanex_user', 'qorvanex_admin']) r,
         (select table_name::text from qx_guard.locked_ledger
          union all select 'sitemagam'
          union all select 'qx_guard.locked_ledger') g(t),
         unnest(array['trigger', 'truncate']) p
    where has_table_privilege(r, t, p);
    if bad is not null then
        raise exception 'command roles could bypass the ledger guard: %', bad;
    end if;

    select string_agg(format('%s %s on qx_guard.locked_ledger', r, p), '; ') into bad
    from unnest(array['qorvanex_user', 'qorvanex_admin']) r,
         unnest(array['insert', 'update', 'delete']) p
    where has_table_privilege(r, 'qx_guard.locked_ledger', p);
    if bad is not null then
        raise exception 'command roles could change the ledger rules: %', bad;
    end if;

    select string_agg(c.relname || ' owned by ' || c.relowner::regrole::text, '; ') into bad
    from pg_class c
    where c.oid in (select format('public.%I', table_name)::regclass
                    from qx_guard.locked_ledger
                    union all select 'public.sitemagam'::regclass)
      and c.relowner::regrole::text in ('qorvanex_user', 'qorvanex_admin', 'qorvanex_auth');
    if bad is not null then
        raise exception 'a login role owns a guarded table: %', bad;
    end if;
end $$;
