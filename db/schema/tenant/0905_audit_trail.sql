-- The audit trail: every row a session writes, with who, when, which table and key, and the
-- values before and after (only the columns that changed, for an update). The trail lives in the
-- guard's schema, where no command role can write, change or delete anything; rows are added by
-- the trigger function below, which runs as its owner. The administrator reads it through the
-- view auditlog (window "변경이력").
--
-- Writes without a session (migrations, the demo loader, the operator's tools) are not recorded:
-- the trail is of what people did through the program.

create table qx_guard.audit (
    id         bigint generated always as identity primary key,
    at         timestamp not null default localtimestamp,
    member_id  varchar(10) not null,
    user_id    varchar(10) not null,
    is_admin   boolean not null,
    table_name name not null,
    op         char(1) not null check (op in ('I', 'U', 'D')),
    row_key    jsonb not null,
    old_values jsonb,
    new_values jsonb
);
create index audit_lookup on qx_guard.audit (member_id, at);
create index audit_user on qx_guard.audit (member_id, user_id, at);
revoke all on qx_guard.audit from public, qorvanex_user, qorvanex_admin, qorvanex_auth;

-- The primary key columns of each table, looked up once here rather than on every row.
create table qx_guard.table_key (
    table_name  name primary key,
    key_columns text[] not null
);
revoke all on qx_guard.table_key from public, qorvanex_user, qorvanex_admin, qorvanex_auth;

create function qx_guard.audit_row() returns trigger
language plpgsql security definer
set search_path = pg_catalog, qx_guard
as $$
declare
    id constant jsonb := qx_guard.me();
    before_image jsonb;
    after_image jsonb;
    keys text[];
    changed_old jsonb;
    changed_new jsonb;
begin
    if id is null then
        return null;
    end if;
    before_image := case when tg_op in ('UPDATE', 'DELETE') then to_jsonb(old) end;
    after_image := case when tg_op in ('INSERT', 'UPDATE') then to_jsonb(new) end;
    select key_columns into keys from table_key where table_name = tg_table_name;
    if tg_op = 'UPDATE' then
        select jsonb_object_agg(o.key, o.value), jsonb_object_agg(o.key, after_image -> o.key)
        into changed_old, changed_new
        from jsonb_each(before_image) o
        where o.value is distinct from after_image -> o.key;
        if changed_old is null then
            return null; -- an update that changed nothing is no change
        end if;
    else
        changed_old := before_image;
        changed_new := after_image;
    end if;
    insert into audit (member_id, user_id, is_admin, table_name, op, row_key, old_values,
                       new_values)
    values (left(coalesce(id ->> 'm', ''), 10), left(coalesce(id ->> 'p', ''), 10),
            id ->> 'a' = '1', tg_table_name, left(tg_op, 1),
            coalesce((select jsonb_object_agg(k, coalesce(after_image, before_image) -> k)
                      from unnest(keys) k), '{}'),
            changed_old, changed_new);
    return null;
end $$;
revoke all on function qx_guard.audit_row() from public;

create function qx_guard.audit_tables() returns void
language plpgsql
set search_path = pg_catalog, public
as $$
declare
    t record;
begin
    for t in
        select c.oid, c.relname
        from pg_class c join pg_namespace n on n.oid = c.relnamespace
        where n.nspname = 'public' and c.relkind in ('r', 'p')
          and c.relname not in ('member_secret', 'puser_secret', 'schema_migrations',
                                'tm_gmetctemp')
    loop
        insert into qx_guard.table_key (table_name, key_columns)
        select t.relname, coalesce(array_agg(a.attname::text order by k.ord), '{}')
        from pg_index i
        cross join lateral unnest(i.indkey) with ordinality k(attnum, ord)
        join pg_attribute a on a.attrelid = i.indrelid and a.attnum = k.attnum
        where i.indrelid = t.oid and i.indisprimary
        on conflict (table_name) do update set key_columns = excluded.key_columns;
        -- A table without a primary key is keyed by its whole row image.
        insert into qx_guard.table_key (table_name, key_columns) values (t.relname, '{}')
        on conflict do nothing;
        execute format('drop trigger if exists qx_audit on public.%I', t.relname);
        execute format('create trigger qx_audit after insert or update or delete on public.%I '
                       'for each row execute function qx_guard.audit_row()', t.relname);
    end loop;
end $$;
revoke all on function qx_guard.audit_tables() from public;

select qx_guard.audit_tables();

-- A row policy makes PostgreSQL leave out the "Key (...)=(...) already exists." detail of a
-- duplicate key, which the windows show and recognise a duplicate by. On the tables with a row
-- policy, this trigger finds the duplicate first and reports it in PostgreSQL's own words. (Two
-- sessions inserting the same key at the same moment still meet the unique index, which refuses
-- the second one with the same SQLSTATE, only without the detail.)
create function qx_guard.duplicate_key_check() returns trigger
language plpgsql security definer
set search_path = pg_catalog, qx_guard
as $$
declare
    keys text[];
    image constant jsonb := to_jsonb(new);
    taken boolean;
begin
    -- Tools and migrations read past the row policies and get PostgreSQL's own detail; the
    -- large loads of the demo and benchmark data must not pay a lookup per row.
    if qx_guard.me() is null then
        return new;
    end if;
    select key_columns into keys from table_key where table_name = tg_table_name;
    if coalesce(cardinality(keys), 0) = 0 then
        return new;
    end if;
    if tg_op = 'UPDATE' and not exists (select from unnest(keys) k
                                        where to_jsonb(old) -> k is distinct from image -> k) then
        return new;
    end if;
    execute format('select exists (select from public.%I t where %s)', tg_table_name,
                   (select string_agg(format('t.%I = ($1).%I', k, k), ' and ') from unnest(keys) k))
        into taken using new;
    if taken then
        raise exception 'duplicate key value violates unique constraint "%"',
                        tg_table_name || '_pkey'
            using errcode = 'unique_violation',
                  detail = format('Key (%s)=(%s) already exists.',
                                  array_to_string(keys, ', '),
                                  (select string_agg(coalesce(image ->> k, 'null'), ', '
                                                     order by o)
                                   from unnest(keys) with ordinality u(k, o))),
                  table = tg_table_name;
    end if;
    return new;
end $$;
revoke all on function qx_guard.duplicate_key_check() from public;

do $$
declare
    t record;
begin
    for t in select c.relname from pg_class c
             where c.relnamespace = 'public'::regnamespace and c.relkind = 'r'
               and c.relrowsecurity loop
        execute format('drop trigger if exists qx_unique_key on public.%I', t.relname);
        execute format('create trigger qx_unique_key before insert or update on public.%I '
                       'for each row execute function qx_guard.duplicate_key_check()',
                       t.relname);
    end loop;
end $$;

-- The administrator's reading of the trail (window "변경이력").
create view auditlog as
select a.id as alid, a.at as altime, a.member_id::varchar(10) as almid,
       a.user_id::varchar(10) as aluser, a.table_name::varchar(63) as altable,
       a.op::char(1) as alop, a.row_key::text as alkey, a.old_values::text as alold,
       a.new_values::text as alnew
from qx_guard.audit a;

-- Only the administrator reads it; qx_apply_grants (which every migration runs) learns that here.
create or replace function qx_apply_grants() returns void language plpgsql as $$
declare
    t record;
    roles constant text := 'qorvanex_user, qorvanex_admin, qorvanex_auth';
begin
    for t in
        select c.relname, c.relkind
        from pg_class c
        join pg_namespace n on n.oid = c.relnamespace
        where n.nspname = 'public' and c.relkind in ('r', 'v', 'm', 'p')
    loop
        execute format('revoke all on table %I from public, %s', t.relname, roles);
        if t.relname in ('member_secret', 'puser_secret', 'schema_migrations') then
            -- Hashes are for the server's login role only; the migration log is nobody's.
            null;
        elsif t.relname = 'auditlog' then
            execute format('grant select on table %I to qorvanex_admin', t.relname);
        elsif t.relname in ('member', 'puser', 'menulimit') then
            -- Accounts and rights: the administrator maintains them, users only read them.
            execute format('grant select on table %I to qorvanex_user', t.relname);
            execute format('grant select, insert, update, delete on table %I to qorvanex_admin',
                           t.relname);
        elsif t.relkind in ('v', 'm') then
            -- Views are read through.
            execute format('grant select on table %I to qorvanex_user, qorvanex_admin',
                           t.relname);
        else
            execute format('grant select, insert, update, delete on table %I '
                           'to qorvanex_user, qorvanex_admin', t.relname);
        end if;
    end loop;

    -- The server's own login: reads what login needs, keeps the hashes and the session markers.
    grant select on member, member_secret, puser, puser_secret, enter, company, site, notice,
        menulimit to qorvanex_auth;
    grant insert, update, delete on member_secret, puser_secret to qorvanex_auth;
    grant update (puauthkey, pustate) on puser to qorvanex_auth;
    grant update (mauthkey) on member to qorvanex_auth;

    grant usage, select on all sequences in schema public to qorvanex_user, qorvanex_admin;
end $$;
revoke execute on function qx_apply_grants() from public;

select qx_apply_grants();

-- The trail must stay out of the command roles' reach.
do $$
declare
    bad text;
begin
    select string_agg(format('%s %s on qx_guard.%s', r, p, t), '; ') into bad
    from unnest(array['qorvanex_user', 'qorvanex_admin', 'qorvanex_auth']) r,
         unnest(array['audit', 'table_key', 'identity_key', 'menu', 'menu_table',
                       'table_rule']) t,
         unnest(array['insert', 'update', 'delete', 'truncate']) p
    where has_table_privilege(r, 'qx_guard.' || t, p);
    if bad is not null then
        raise exception 'command roles could change the rules or the audit trail: %', bad;
    end if;
    if has_table_privilege('qorvanex_user', 'auditlog', 'select') then
        raise exception 'users must not read the audit trail';
    end if;
end $$;
