-- One client query may not fill the database server's disk. Sorts, hashes and materialized
-- function results that outgrow work_mem spill into temporary files, and a few abandoned huge
-- reads once wrote gigabytes of them. The roles that run the clients' commands get a bound per
-- query; temp_file_limit is a superuser's setting, so neither role can raise it, whatever its
-- commands send. A query over it fails with 53400, which the server reports as such.
--
-- Roles are cluster-wide: the bound is set only where a role has none yet, so that an operator's
-- own value (alter role qorvanex_user set temp_file_limit = ...) survives the migration of the
-- next member database. Several databases may be migrated at once; a concurrent writer of the
-- same role's settings is waited out and then found to have done the work.
do $$
declare
    r text;
    has_limit constant text :=
        'select exists (select from pg_db_role_setting s join pg_roles o on o.oid = s.setrole '
        '               where s.setdatabase = 0 and o.rolname = $1 '
        '                 and exists (select from unnest(s.setconfig) c '
        '                             where c like ''temp_file_limit=%''))';
    present boolean;
begin
    foreach r in array array['qorvanex_user', 'qorvanex_admin'] loop
        execute has_limit into present using r;
        if not present then
            begin
                execute format('alter role %I set temp_file_limit = %L', r, '1GB');
            exception when others then
                execute has_limit into present using r;
                if not present then
                    raise;
                end if;
            end;
        end if;
    end loop;
end $$;
