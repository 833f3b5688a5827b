-- Tenant database, part 1: the server's login roles, the member and its users, the tables read
-- at login and the shared tables of the main window (menu rights, month closing, print options,
-- signing lines).
--
-- Conventions of every tenant table:
--   * keyed first by the member, under whatever column name the table's prefix gives it;
--   * "yyyymmdd" dates and "yyyymm" / "yyyymm01" month keys are texts, because the client
--     composes and compares them as texts;
--   * amounts are whole won, numeric(15,0); quantities and unit prices keep their decimals;
--   * key columns are not null; other columns are nullable, the client reads them through
--     coalesce;
--   * names are lower case: where the client writes one in capitals (GmBuDem, DKDATE) PostgreSQL
--     folds it, unquoted, to the same name.

-- ---- Roles -------------------------------------------------------------------------------------
-- Roles are cluster-wide: the base database, every member database and the test templates share
-- them, and several databases may be migrated at the same time, so creation tolerates a role that
-- another transaction has just made. Passwords are set by the operator's tooling, never here.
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
        -- Whatever an older cluster left behind, these roles stay plain logins. Altered only when
        -- needed: two databases migrating at once must not update the same role row.
        if exists (select from pg_roles where rolname = r
                   and (not rolcanlogin or rolinherit or rolsuper or rolcreatedb or rolcreaterole
                        or rolreplication or rolbypassrls)) then
            execute format('alter role %I login noinherit nosuperuser nocreatedb nocreaterole '
                           'noreplication nobypassrls', r);
        end if;
    end loop;
end $$;

-- No role may become another one: SET ROLE to a more powerful role must be impossible.
do $$
declare
    m record;
begin
    for m in
        select g.rolname as grp, u.rolname as usr
        from pg_auth_members am
        join pg_roles g on g.oid = am.roleid
        join pg_roles u on u.oid = am.member
        where (g.rolname in ('qorvanex_auth', 'qorvanex_user', 'qorvanex_admin')
               or u.rolname in ('qorvanex_auth', 'qorvanex_user', 'qorvanex_admin'))
          -- the members' own logins in the group of their kind (migration 0907)
          and not (u.rolname like 'qxm\_%\_user' and g.rolname = 'qorvanex_user')
          and not (u.rolname like 'qxm\_%\_admin' and g.rolname = 'qorvanex_admin')
    loop
        execute format('revoke %I from %I cascade', m.grp, m.usr);
    end loop;
end $$;

-- The roles use the schema; none of them (nor anyone through PUBLIC) creates objects in it.
revoke create on schema public from public;
grant usage on schema public to qorvanex_auth, qorvanex_user, qorvanex_admin;

-- Tables and sequences that later migrations create are business data unless the migration says
-- otherwise: they get the command roles' grants without anyone having to remember them.
alter default privileges in schema public
    grant select, insert, update, delete on tables to qorvanex_user, qorvanex_admin;
alter default privileges in schema public
    grant usage, select on sequences to qorvanex_user, qorvanex_admin;
-- Functions of the schema are the migrations' tools, not something a login may call.
alter default privileges revoke execute on functions from public;

-- ---- Member and login ---------------------------------------------------------------------------

-- The member (tenant) account, the same row as in the base database. Password columns only ever
-- hold '' or the mask: the server stores the hashes in member_secret and puts the mask here.
create table member (
    mid      varchar(10) primary key,
    mpw      varchar(10) default '',
    mserver  varchar(100),
    mmsid    varchar(10),
    mmspw    varchar(10) default '',
    -- The server's session marker; the client only ever clears it. Wider than the other keys so
    -- that the server is free in the marker it writes.
    mauthkey varchar(64),
    constraint member_mpw_masked check (mpw in ('', '********')),
    constraint member_mmspw_masked check (mmspw in ('', '********'))
);

-- Password hashes of the member (argon2id). The administrator password compares without case, so
-- its hash is taken of the upper-cased password.
create table member_secret (
    mid        varchar(10) primary key references member on update cascade on delete cascade,
    mpw_hash   text not null,
    mmspw_hash text not null
);

-- The member's company record (name shown in the status bar), one row per member.
create table enter (
    member_mid varchar(10) primary key,
    ecode      varchar(20),
    ename      varchar(100),
    eowner     varchar(50)
);

-- Business units of the member.
create table company (
    member_mid varchar(10) not null,
    comcode    varchar(2) not null,
    comname    varchar(40),
    primary key (member_mid, comcode)
);

-- Program users. The key is member + user id: the program code is a plain column, because user ids
-- are unique within the member whatever program they use.
create table puser (
    program_prgcode varchar(2),
    member_mid      varchar(10) not null,
    puid            varchar(10) not null,
    pupw            varchar(10) default '',
    puname          varchar(40),
    pustate         varchar(1),
    -- Session marker written by the server, cleared by the client (see member.mauthkey).
    puauthkey       varchar(64),
    pcomcode        varchar(2),
    puscode         varchar(10),
    puip            varchar(3),
    pbuse           varchar(1),
    pcuse           varchar(1),
    pnuse           varchar(1),
    peuse           varchar(1),
    enddate         varchar(8),
    pause           varchar(1),
    ppuse           varchar(1),
    ptemail         varchar(40),
    pthp            varchar(13),
    pdcode          varchar(10),
    puppw           varchar(10),
    pddpm           varchar(10),
    pdjcode         varchar(10),
    pbcode          varchar(2),
    pbrcode         varchar(3),
    pbrno           varchar(30),
    primary key (member_mid, puid),
    constraint puser_pupw_masked check (pupw in ('', '********'))
);
-- menulimit names the user with the program code as well; this makes that triple a real key too.
create unique index puser_program_user on puser (member_mid, program_prgcode, puid);
create index puser_site on puser (member_mid, puscode);

-- Password hashes of the program users (argon2id of the password as typed: it compares with case).
create table puser_secret (
    member_mid varchar(10) not null,
    puid       varchar(10) not null,
    pupw_hash  text not null,
    primary key (member_mid, puid),
    foreign key (member_mid, puid) references puser (member_mid, puid)
        on update cascade on delete cascade
);

-- Per-user menu rights: "0" read/write, "1" read only, "2" no access.
-- No foreign key to puser: rights are completed and pruned by the user window in its own order.
create table menulimit (
    puser_member_mid      varchar(10) not null,
    puser_program_prgcode varchar(2) not null,
    puser_puid            varchar(10) not null,
    mncode                varchar(10) not null,
    mnlimit               varchar(1),
    primary key (puser_member_mid, puser_program_prgcode, puser_puid, mncode)
);
-- The main window reads a user's rights without the program code.
create index menulimit_user on menulimit (puser_member_mid, puser_puid);

-- Menu catalogue of each program ("61" is this program), maintained by the hosted service.
create table prgmenu (
    program_prgcode varchar(2) not null,
    pmcode          varchar(10) not null,
    pmname          varchar(50),
    primary key (program_prgcode, pmcode)
);

-- Service notices, shared by all members of the database (no member column).
-- ntno is numbered per program: the key includes the program code.
create table notice (
    program_prgcode varchar(2) not null,
    ntno            integer not null,
    ntdate          varchar(8),
    ntedate         varchar(8),
    ntdesc          text,
    primary key (program_prgcode, ntno)
);
create index notice_end on notice (ntedate);

-- ---- Sites ------------------------------------------------------------------------------------

create table site (
    member_mid varchar(10) not null,
    scode      varchar(10) not null,
    sname      varchar(50),
    -- Constructor (customer code); 10 wide like the site window's box, a 4-wide customer code fits.
    sccode     varchar(10),
    scscode    varchar(10),
    syschk     varchar(10),
    smchk      varchar(10),
    smanager   varchar(40),
    spm        varchar(10),
    sframe     varchar(40),
    sup        numeric(3, 0),
    sdn        numeric(3, 0),
    ssize      numeric(15, 2),
    sysize     numeric(15, 2),
    -- "1" = closed / not in use; anything else = in progress.
    seuse      varchar(1),
    -- Start and completion dates. The billing status window shows sitenote.ndate1/ndate2 under
    -- these names; those stay columns of sitenote.
    ssdate     varchar(8),
    scdate     varchar(8),
    -- The material and equipment lookups ask for scuse = '0' where every other window asks for
    -- seuse <> '1': both mean "in use". scuse is kept as a column derived from seuse (trigger
    -- below) so that a site closed in the site window disappears from every lookup alike.
    scuse      varchar(1) not null default '0',
    primary key (member_mid, scode)
);

create function site_sync_scuse() returns trigger language plpgsql as $$
begin
    new.scuse := case when coalesce(new.seuse, '') = '1' then '1' else '0' end;
    return new;
end $$;

create trigger site_sync_scuse before insert or update on site
    for each row execute function site_sync_scuse();

-- Month-closing marks: one row per site, ledger menu code (capitals) and month. The key makes the
-- window's "insert, and on refusal update" close work; flag "1" closed, "0" reopened, null open.
-- euserid/edate record who closed, cuserid/cdate who reopened.
create table sitemagam (
    member_mid varchar(10) not null,
    scode      varchar(10) not null,
    menucode   varchar(10) not null,
    yyyymm     varchar(6) not null,
    flag       varchar(1),
    cuserid    varchar(10),
    cdate      timestamp,
    euserid    varchar(10),
    edate      timestamp,
    primary key (member_mid, scode, menucode, yyyymm)
);
create index sitemagam_month on sitemagam (member_mid, scode, yyyymm);

-- ---- Printing ---------------------------------------------------------------------------------

-- Print options per member and report. Margins are written quoted ('10') and kept as texts; the
-- position and check values are written as bare numbers.
create table prtopt (
    member_mid  varchar(10) not null,
    pogubn      varchar(2) not null,
    popcode     varchar(5) not null,
    potitle     varchar(100),
    potop       varchar(10),
    pobottom    varchar(10),
    poleft      varchar(10),
    popic       varchar(255),
    poisopos    integer,
    popaperpos  integer,
    poofficepos integer,
    pochk       integer,
    posign1     varchar(8),
    primary key (member_mid, pogubn, popcode)
);

-- Signing (approval) lines and their approvers in order.
create table sign (
    member_mid varchar(10) not null,
    sicode     varchar(8) not null,
    siname     varchar(50),
    sinuse     varchar(1),
    primary key (member_mid, sicode)
);

create table signdetail (
    sign_member_mid varchar(10) not null,
    sign_sicode     varchar(8) not null,
    sdseq           integer not null,
    sdname          varchar(50),
    primary key (sign_member_mid, sign_sicode, sdseq)
);

-- ---- Grants -----------------------------------------------------------------------------------
-- qx_apply_grants() states the whole access rule over the tables present; every migration ends by
-- calling it, so the rule holds for its new tables too (the default privileges above cover a table
-- created without it). Only the migrating superuser runs it.
create function qx_apply_grants() returns void language plpgsql as $$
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
revoke execute on function site_sync_scuse() from public;

select qx_apply_grants();
