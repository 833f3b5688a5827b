-- Personal data: the columns that hold resident registration numbers and bank account numbers.
-- The server gives their values in full only to users whose puser.ppuse is "1" and masks them
-- for everybody else; a command of such a user that compares or computes with one of these
-- columns (a search) is refused. A window issue that adds such a column adds its row here.
create table qx_guard.personal_column (
    table_name  name not null,
    column_name name not null,
    kind        char(1) not null check (kind in ('R', 'A')), -- resident, account number
    primary key (table_name, column_name)
);
revoke all on qx_guard.personal_column from public;
grant select on qx_guard.personal_column to qorvanex_user, qorvanex_admin;

insert into qx_guard.personal_column (table_name, column_name, kind) values
    ('labor', 'ljuno', 'R'),
    ('laboroption', 'ljuno', 'R'),
    ('workmon', 'wmjuno', 'R'),
    ('gmetcdetail', 'edjuno', 'R'),
    ('beiworkday', 'beiwdjuno', 'R'),
    ('beoworkday', 'beowdjuno', 'R'),
    ('roomadmin', 'rjuno', 'R'),
    -- the payee of a transfer: a resident number for a worker, a room or customer code otherwise
    ('gmpayment', 'gpcode', 'R'),
    ('labor', 'lbankno', 'A'),
    ('customer', 'cbankno', 'A'),
    ('gmpayment', 'gpbankno', 'A'),
    ('roomadmin', 'rbankno', 'A');

do $$
declare
    missing text;
begin
    select string_agg(p.table_name || '.' || p.column_name, ', ') into missing
    from qx_guard.personal_column p
    where not exists (select from pg_attribute a
                      where a.attrelid = format('public.%I', p.table_name)::regclass
                        and a.attname = p.column_name and a.attnum > 0 and not a.attisdropped);
    if missing is not null then
        raise exception 'personal columns that do not exist: %', missing;
    end if;
end $$;
