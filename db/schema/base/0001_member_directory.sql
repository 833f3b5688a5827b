-- Base database: the member directory. The base server answers "where is member X" after checking
-- the member's password; nothing else lives here.

-- Roles are cluster-wide and shared with the member databases; whichever database is migrated
-- first makes them (see the tenant migrations). Passwords are set by the operator's tooling.
do $$
declare
    r text;
begin
    foreach r in array array['qorvanex_auth', 'qorvanex_user', 'qorvanex_admin'] loop
        if not exists (select from pg_roles where rolname = r) then
            begin
                execute format('create role %I login noinherit', r);
            exception when duplicate_object or unique_violation then
                null;
            end;
        end if;
        -- Only when needed: two databases migrating at once must not update the same role.
        if exists (select from pg_roles where rolname = r
                   and (not rolcanlogin or rolinherit or rolsuper or rolcreatedb or rolcreaterole
                        or rolreplication or rolbypassrls)) then
            execute format('alter role %I login noinherit nosuperuser nocreatedb nocreaterole '
                           'noreplication nobypassrls', r);
        end if;
    end loop;
end $$;

revoke create on schema public from public;
grant usage on schema public to qorvanex_auth;
alter default privileges revoke execute on functions from public;

-- The same columns as the member row of the tenant database. Password columns only ever hold ''
-- or the mask: the hashes live in member_secret.
create table member (
    mid      varchar(10) primary key,
    mpw      varchar(10) default '',
    mserver  varchar(100) not null default '',
    mmsid    varchar(10),
    mmspw    varchar(10) default '',
    mauthkey varchar(64),
    constraint member_mpw_masked check (mpw in ('', '********')),
    constraint member_mmspw_masked check (mmspw in ('', '********'))
);

-- argon2id hash of the member password.
create table member_secret (
    mid      varchar(10) primary key references member on update cascade on delete cascade,
    mpw_hash text not null
);

-- Only the server's login role reads the directory; the command roles have nothing to do here.
revoke all on member, member_secret, schema_migrations
    from public, qorvanex_auth, qorvanex_user, qorvanex_admin;
grant select on member, member_secret to qorvanex_auth;
