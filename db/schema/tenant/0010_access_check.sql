-- Tenant database, part 10: access rules, applied once more over the whole schema and checked.
-- The check fails the migration (and so the deployment) if any later change left a password
-- hash readable, or a command role able to write accounts or rights.

select qx_apply_grants();

do $$
declare
    bad text;
begin
    select string_agg(format('%s on %s: %s', r, t, p), '; ') into bad
    from unnest(array['qorvanex_user', 'qorvanex_admin']) r,
         unnest(array['member_secret', 'puser_secret', 'schema_migrations']) t,
         unnest(array['select', 'insert', 'update', 'delete']) p
    where has_table_privilege(r, t, p);
    if bad is not null then
        raise exception 'command roles reach protected tables: %', bad;
    end if;

    select string_agg(format('qorvanex_user %s on %s', p, t), '; ') into bad
    from unnest(array['member', 'puser', 'menulimit']) t,
         unnest(array['insert', 'update', 'delete']) p
    where has_table_privilege('qorvanex_user', t, p);
    if bad is not null then
        raise exception 'the user role may write accounts or rights: %', bad;
    end if;

    select string_agg(format('%s is a member of %s', u.rolname, g.rolname), '; ') into bad
    from pg_auth_members am
    join pg_roles g on g.oid = am.roleid
    join pg_roles u on u.oid = am.member
    where (g.rolname like 'qorvanex\_%' or u.rolname like 'qorvanex\_%')
      -- the members' own logins in the group of their kind (migration 0907)
      and not (u.rolname like 'qxm\_%\_user' and g.rolname = 'qorvanex_user')
      and not (u.rolname like 'qxm\_%\_admin' and g.rolname = 'qorvanex_admin');
    if bad is not null then
        raise exception 'login roles must not inherit from each other: %', bad;
    end if;
end $$;
