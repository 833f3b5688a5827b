-- Each member's commands run under that member's own login roles, qxm_<member>_user and
-- qxm_<member>_admin, which inherit the rights of qorvanex_user and qorvanex_admin. PostgreSQL
-- shows a session's query, and lets it be cancelled or terminated, only to roles that have the
-- rights of the session's login: with a login of its own per member, nothing one member runs can
-- see or signal another member's sessions, whatever got past the server's gate.
--
-- The roles belong to the cluster; ensure_member_roles() makes or mends them and is run by the
-- operator's tools (./qx) for every member a server serves, as the superuser. Their passwords
-- are derived from the group roles' passwords (HMAC-SHA256 of the role name), as the server
-- derives them, so that no password per member has to be kept anywhere.

create function qx_guard.member_role_name(member text, kind text) returns text
language sql immutable
set search_path = pg_catalog
as $$
    select 'qxm_' ||
           case when member ~ '^[A-Za-z0-9]+$' then lower(member)
                else 'x' || encode(convert_to(member, 'UTF8'), 'hex') end ||
           '_' || kind
$$;

create function qx_guard.ensure_member_roles(member text, user_group_password text,
                                             admin_group_password text) returns void
language plpgsql
set search_path = pg_catalog, qx_guard
as $$
declare
    kind text;
    login text;
    secret text;
begin
    foreach kind in array array['user', 'admin'] loop
        login := qx_guard.member_role_name(member, kind);
        secret := encode(qx_guard.hmac(convert_to(login, 'UTF8'),
                                       convert_to(case kind when 'user' then user_group_password
                                                            else admin_group_password end,
                                                  'UTF8'),
                                       'sha256'),
                         'hex');
        if not exists (select from pg_roles where rolname = login) then
            execute format('create role %I login inherit', login);
        end if;
        -- Granted every time: a migration of another database may have revoked it.
        execute format('grant %I to %I', 'qorvanex_' || kind, login);
        execute format('alter role %I with login inherit nosuperuser nocreatedb nocreaterole '
                       'noreplication nobypassrls password %L', login, secret);
        execute format('alter role %I set temp_file_limit = %L', login,
                       coalesce((select split_part(c, '=', 2)
                                 from pg_db_role_setting s, unnest(s.setconfig) c
                                 where s.setrole = ('qorvanex_' || kind)::regrole
                                   and s.setdatabase = 0 and c like 'temp_file_limit=%'),
                                '1GB'));
    end loop;
end $$;
revoke all on function qx_guard.member_role_name(text, text),
    qx_guard.ensure_member_roles(text, text, text) from public;

-- The rules bind every login whose rights are the command roles' (a superuser is a member of
-- every role and is not bound).
create or replace function qx_guard.is_command_role() returns boolean
language sql stable
set search_path = pg_catalog
as $$
    select exists (select from pg_roles r
                   where r.rolname = session_user and not r.rolsuper
                     and (r.rolname in ('qorvanex_user', 'qorvanex_admin')
                          or pg_has_role(r.oid, 'qorvanex_user', 'MEMBER')
                          or pg_has_role(r.oid, 'qorvanex_admin', 'MEMBER')))
$$;
