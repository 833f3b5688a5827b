-- Read policies the planner does not underestimate: a site table's rule becomes one condition
-- (head office, or the row's site) that the planner takes to keep half of the rows. As two
-- policies joined by OR it took them to keep a hundredth, so a head-office read of a large
-- ledger was planned as a small one: a full scan and a sort that spilled to disk instead of
-- the site index and a sort per date.
create or replace function qx_guard.protect_tables() returns void
language plpgsql
set search_path = pg_catalog, public
as $$
declare
    t record;
    site name;
    scope text;
    rule qx_guard.table_rule;
begin
    for t in
        select c.relname
        from pg_class c join pg_namespace n on n.oid = c.relnamespace
        where n.nspname = 'public' and c.relkind in ('r', 'p')
          and c.relname not in ('member_secret', 'puser_secret', 'schema_migrations')
    loop
        execute format('drop trigger if exists qx_rights on public.%I', t.relname);
        execute format('create trigger qx_rights before insert or update or delete '
                       'on public.%I for each statement execute function qx_guard.write_guard()',
                       t.relname);

        select site_column into site from qx_guard.site_table where table_name = t.relname;
        select * into rule from qx_guard.table_rule where table_name = t.relname;
        execute format('drop policy if exists qx_read on public.%I', t.relname);
        -- One call per statement: the policy names its subquery once (each textual subquery is
        -- a plan of its own), and the tables everyone reads need the site alone.
        -- (A SQL function would be inlined, i.e. parsed again whenever the statement is planned.)
        scope := case when coalesce(rule.open_read, false)
                      then 'coalesce(btrim((select qx_guard.me()) ->> ''s''), '''')'
                      else format('(select qx_guard.read_scope(%L))', t.relname) end;
        if site is not null then
            if not exists (select from pg_attribute
                           where attrelid = format('public.%I', t.relname)::regclass
                             and attname = site and attnum > 0 and not attisdropped) then
                raise exception 'site table %: no column %', t.relname, site;
            end if;
            -- One policy: head office sees every row, a site-bound user the rows of the site.
            execute format('drop policy if exists qx_read_site on public.%I', t.relname);
            execute format('create policy qx_read on public.%I using '
                           '(case when %s = %L then true else btrim(%I) = %s end)',
                           t.relname, scope, '', site, scope);
        elsif rule.open_read then
            -- Readable by all and bound to no site: no row policy, which would also hide the
            -- "Key (...)" detail of a duplicate from the windows that recognise it.
            execute format('alter table public.%I disable row level security', t.relname);
            continue;
        else
            execute format('create policy qx_read on public.%I using (%s is not null)',
                           t.relname, scope);
        end if;
        execute format('alter table public.%I enable row level security', t.relname);
    end loop;
    -- A user reads their own rights only; the administrator maintains everyone's.
    drop policy if exists qx_read on public.menulimit;
    create policy qx_read on public.menulimit using (
        coalesce((select qx_guard.me()), '{"a": "1"}') ->> 'a' = '1'
        or puser_puid = (select qx_guard.me()) ->> 'p');
    alter table public.menulimit enable row level security;
end $$;
select qx_guard.protect_tables();
