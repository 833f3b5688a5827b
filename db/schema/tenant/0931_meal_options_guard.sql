-- The meal windows' tables beyond what the site and month guards already cover (gmetcmast and
-- gmetcdetail are guarded ledgers of GMETC; gmdkumkexe is a site table):
--   * a worker's meal options (laboroption) carry no site of their own: a user bound to a site
--     sets them only for the workers of that site (QX021), as the window lists them;
--   * a resident number is never stored masked: a user who reads "800101-1******" and sends it
--     back would otherwise create a worker that does not exist, or a meal row nobody can match.

alter table laboroption
    add constraint laboroption_ljuno_not_masked check (strpos(ljuno, '*') = 0);
alter table gmetcdetail
    add constraint gmetcdetail_edjuno_not_masked check (strpos(edjuno, '*') = 0);

create function qx_guard.labor_option_guard() returns trigger
language plpgsql security definer
set search_path = pg_catalog, public
as $$
declare
    mine constant text := qx_guard.my_site();
    image jsonb;
    worker_site text;
begin
    if mine = '' then
        return case when tg_op = 'DELETE' then old else new end;
    end if;
    foreach image in array case tg_op
                               when 'INSERT' then array[to_jsonb(new)]
                               when 'DELETE' then array[to_jsonb(old)]
                               else array[to_jsonb(old), to_jsonb(new)]
                           end
    loop
        select btrim(coalesce(l.lscode, '')) into worker_site
          from labor l
         where btrim(l.member_mid) = btrim(image ->> 'member_mid')
           and l.lcomcode = image ->> 'lcomcode'
           and l.ljuno = image ->> 'ljuno';
        if coalesce(worker_site, '') <> mine then
            raise exception '다른 현장(%)의 근로자 자료는 입력, 수정, 삭제할 수 없습니다. '
                            '이 사용자의 현장은 % 입니다.', coalesce(worker_site, ''), mine
                using errcode = 'QX021',
                      detail = format('laboroption: 현장 %s', coalesce(worker_site, ''));
        end if;
    end loop;
    return case when tg_op = 'DELETE' then old else new end;
end $$;

create trigger qx_labor_option_site
    before insert or update or delete on laboroption
    for each row execute function qx_guard.labor_option_guard();
