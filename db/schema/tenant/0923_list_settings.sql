-- The management attendance list keeps one member-wide setting, the outsourcing company whose
-- staff it lists (gmnmconfig.ncbigo1). The rest of gmnmconfig is the labour settings, which are
-- written only after the administrator's check. A user with read/write right on the list's menu
-- item may write that one column without the check: change it, or add the member's settings row
-- with nothing but it when the member has none. Every other column, a deletion and another
-- member's row still need the administrator's check. A user bound to a site does not change a
-- setting of the whole member.

insert into qx_guard.menu_table (menucode, table_name, writes) values
    ('GmBeList', 'gmnmconfig', true)
on conflict (menucode, table_name) do update set writes = excluded.writes;

-- The columns a menu item writes in a table that otherwise needs the administrator's check.
create table qx_guard.column_grant (
    table_name    name not null,
    menucode      varchar(20) not null references qx_guard.menu,
    member_column name not null,
    columns       text[] not null,
    primary key (table_name, menucode)
);
revoke all on qx_guard.column_grant from public, qorvanex_user, qorvanex_admin;

insert into qx_guard.column_grant (table_name, menucode, member_column, columns) values
    ('gmnmconfig', 'GmBeList', 'member_mid', array['ncbigo1']);

-- Whether the request may write the granted columns of the table: a user (not the
-- administrator) of head office with read/write right on a menu item that has the grant.
create function qx_guard.may_columns(id jsonb, t name) returns boolean
language sql stable
set search_path = pg_catalog, qx_guard
as $$
    select id is not null and coalesce(id ->> 'a', '0') <> '1'
       and btrim(coalesce(id ->> 's', '')) = ''
       and exists (select from column_grant g
                   where g.table_name = t and right_of(id, g.menucode) = 0)
$$;

-- The refusal of a write to a table with granted columns by a user who may not write them.
create function qx_guard.refuse_columns(id jsonb, t name) returns void
language plpgsql stable
set search_path = pg_catalog, qx_guard
as $$
declare
    items text;
begin
    select string_agg(distinct m.caption, ', ') into items
    from column_grant g join menu m using (menucode)
    where g.table_name = t;
    if coalesce(id ->> 'a', '0') <> '1' and btrim(coalesce(id ->> 's', '')) <> '' then
        raise exception '회사 전체의 설정은 본사 사용자만 저장할 수 있습니다 (%).', items
            using errcode = 'QX031', detail = format('%s: site-bound user', t);
    end if;
    perform qx_guard.refuse(id, t, true);
end $$;

-- The statement trigger of every table, now also letting through the writers of granted
-- columns (their rows are checked one by one below).
create or replace function qx_guard.write_guard() returns trigger
language plpgsql security definer
set search_path = pg_catalog, qx_guard
as $$
declare
    id constant jsonb := qx_guard.me();
begin
    if not qx_guard.may(id, tg_table_name, true) then
        if exists (select from qx_guard.column_grant g where g.table_name = tg_table_name) then
            if not qx_guard.may_columns(id, tg_table_name) then
                if coalesce(id ->> 'a', '0') <> '1'
                   and exists (select from qx_guard.column_grant g
                               where g.table_name = tg_table_name
                                 and qx_guard.right_of(id, g.menucode) > 0)
                   and not exists (select from qx_guard.column_grant g
                                   where g.table_name = tg_table_name
                                     and qx_guard.right_of(id, g.menucode) = 0) then
                    -- Read-only on the item that grants the column: the item's own refusal.
                    raise exception '''%'' 메뉴의 저장 권한이 없습니다.',
                        (select string_agg(distinct m.caption, ', ')
                         from qx_guard.column_grant g join qx_guard.menu m using (menucode)
                         where g.table_name = tg_table_name)
                        using errcode = 'QX031',
                              detail = format('%s: no read/write right', tg_table_name);
                end if;
                perform qx_guard.refuse_columns(id, tg_table_name);
            end if;
        else
            perform qx_guard.refuse(id, tg_table_name, true);
        end if;
    end if;
    return null;
end $$;

-- Row trigger of the tables with granted columns: a writer without the full right changes the
-- granted columns of the member's own row only, or adds the member's row with nothing else.
create function qx_guard.column_grant_guard() returns trigger
language plpgsql security definer
set search_path = pg_catalog, qx_guard
as $$
declare
    id constant jsonb := qx_guard.me();
    granted text[];
    member_col name;
    fresh jsonb;
begin
    if id is null or qx_guard.may(id, tg_table_name, true) then
        return case when tg_op = 'DELETE' then old else new end;
    end if;
    if not qx_guard.may_columns(id, tg_table_name) or tg_op = 'DELETE' then
        perform qx_guard.refuse(id, tg_table_name, true);
    end if;
    select array_agg(distinct c), min(g.member_column) into granted, member_col
    from qx_guard.column_grant g cross join unnest(g.columns) c
    where g.table_name = tg_table_name
      and qx_guard.right_of(id, g.menucode) = 0;
    fresh := to_jsonb(new);
    if fresh ->> member_col is distinct from id ->> 'm' then
        perform qx_guard.refuse(id, tg_table_name, true);
    end if;
    if tg_op = 'UPDATE' then
        if (fresh - granted) is distinct from (to_jsonb(old) - granted) then
            perform qx_guard.refuse(id, tg_table_name, true);
        end if;
    elsif exists (select from jsonb_each(fresh - granted - member_col::text) e
                  where e.value <> 'null'::jsonb) then
        perform qx_guard.refuse(id, tg_table_name, true);
    end if;
    return new;
end $$;

revoke all on function qx_guard.may_columns(jsonb, name), qx_guard.refuse_columns(jsonb, name),
    qx_guard.write_guard(), qx_guard.column_grant_guard() from public;

create trigger qx_column_grant before insert or update or delete on public.gmnmconfig
    for each row execute function qx_guard.column_grant_guard();
