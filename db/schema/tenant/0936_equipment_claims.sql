-- Equipment and outsourcing contracts, claims and statements.
--
-- The rights catalogue: the two claim-amount statements read the contracts beside the claim
-- lines (their work names and contract amounts), and "청구금액2" had no row at all, so that a
-- user with that item alone saw nothing of the month's claims.
insert into qx_guard.menu_table (menucode, table_name, writes) values
    ('GMJang2', 'gmjangagr', false),
    ('GMJang2', 'customer', false),
    ('GMJang3', 'gmjangdem', false),
    ('GMJang3', 'gmjangagr', false),
    ('GMJang3', 'customer', false)
on conflict (menucode, table_name) do nothing;

-- A contract whose claim lines carry amounts keeps its key: deleting it, or changing its kind,
-- supplier or work name, would make the claim window take its lines for orphans and delete the
-- claims and payments of every month with them. Lines without any amount (made by the claim
-- window and never filled) do not hold it. The check looks at every claim line of the contract,
-- whatever the writer may read of gmjangdem.
create function gmjangagr_keeps_claims() returns trigger
language plpgsql
security definer
set search_path = pg_catalog, public
as $$
begin
    if tg_op = 'UPDATE'
       and (new.jamid, new.jascode, new.jagubn, new.jaccode, new.jagong)
           is not distinct from (old.jamid, old.jascode, old.jagubn, old.jaccode, old.jagong) then
        return new;
    end if;
    if exists (select 1 from gmjangdem d
                where d.jdmid = old.jamid and d.jdscode = old.jascode and d.jdgubn = old.jagubn
                  and d.jdccode = old.jaccode and d.jdgong = old.jagong
                  and (coalesce(d.jddemkumk, 0) <> 0 or coalesce(d.jdtaxkumk, 0) <> 0
                       or coalesce(d.jdprekumk, 0) <> 0 or coalesce(d.jdgongkumk, 0) <> 0
                       or coalesce(d.jdyoukumk, 0) <> 0 or coalesce(d.jdkumk0, 0) <> 0
                       or coalesce(d.jdkumk1, 0) <> 0 or coalesce(d.jdkumk2, 0) <> 0
                       or coalesce(d.jdkumk3, 0) <> 0 or coalesce(d.jdkumk4, 0) <> 0
                       or coalesce(d.jdkumk5, 0) <> 0 or coalesce(d.jdkumk6, 0) <> 0
                       or coalesce(d.jdkumk7, 0) <> 0 or coalesce(d.jdkumk8, 0) <> 0
                       or coalesce(d.jdkumk9, 0) <> 0 or coalesce(d.jdkumk10, 0) <> 0)) then
        if tg_op = 'DELETE' then
            raise exception '기성청구 금액이 있는 계약은 삭제할 수 없습니다.'
                using errcode = 'foreign_key_violation';
        end if;
        raise exception '기성청구 금액이 있는 계약은 업체구분, 업체, 공종명을 바꿀 수 없습니다.'
            using errcode = 'foreign_key_violation';
    end if;
    return case when tg_op = 'DELETE' then old else new end;
end $$;
revoke all on function gmjangagr_keeps_claims() from public;

create trigger gmjangagr_keeps_claims before delete or update of jamid, jascode, jagubn, jaccode,
    jagong on gmjangagr for each row execute function gmjangagr_keeps_claims();
