-- The material cost window's own month closing (gmmagam, window 'GmJJCust', all sites
-- '##########', number '00'), kept by the database whatever command a client sends:
--   * a month closed there takes no write of its material costs or invoice lines (gmjjinput,
--     gmjjinputd), for head office as for everyone, until it is re-opened (QX022);
--   * re-opening (a closed mark turned to anything else, moved, or deleted) needs the member's
--     administrator password confirmed by the server in the same session (QX032), the check the
--     window's re-opening panel runs; closing needs only the right to write the window's tables.
-- Site-bound users never write these marks: their site is not '##########' (site_row_guard).
-- Tools and migrations (no identity) are not bound.

create function qx_guard.material_month_closed(member text, month text) returns boolean
language sql stable security definer
set search_path = pg_catalog, public
as $$
    select exists (select from gmmagam g
                   where btrim(g.member_mid) = btrim(member)
                     and upper(btrim(g.gmmenu)) = 'GMJJCUST'
                     and g.gmscode = '##########'
                     and g.gmno = '00'
                     and g.gmnal = month
                     and g.gmgubn = '1')
$$;

create function qx_guard.material_cost_guard() returns trigger
language plpgsql security definer
set search_path = pg_catalog, public
as $$
declare
    image jsonb;
    month text;
begin
    if qx_guard.me() is null then
        return case when tg_op = 'DELETE' then old else new end;
    end if;
    foreach image in array case tg_op
                               when 'INSERT' then array[to_jsonb(new)]
                               when 'DELETE' then array[to_jsonb(old)]
                               else array[to_jsonb(old), to_jsonb(new)]
                           end
    loop
        month := btrim(coalesce(image ->> 'cjdate', ''));
        if qx_guard.material_month_closed(image ->> 'cjmid', month) then
            raise exception '%년 %월 자재비 관리 자료는 마감되어 입력, 수정, 삭제할 수 없습니다. '
                            '마감 해제 후에 작업하십시오.',
                            left(month, 4), substr(month, 5, 2)
                using errcode = 'QX022',
                      detail = format('%s: %s, GmJJCust', tg_table_name, month);
        end if;
    end loop;
    return case when tg_op = 'DELETE' then old else new end;
end $$;

create trigger qx_material_closing before insert or update or delete on gmjjinput
    for each row execute function qx_guard.material_cost_guard();
create trigger qx_material_closing before insert or update or delete on gmjjinputd
    for each row execute function qx_guard.material_cost_guard();

create function qx_guard.material_reopen_guard() returns trigger
language plpgsql security definer
set search_path = pg_catalog, public
as $$
declare
    id constant jsonb := qx_guard.me();
begin
    if id is null or coalesce(id ->> 'u', '0') = '1' then
        return case when tg_op = 'DELETE' then old else new end;
    end if;
    if upper(btrim(coalesce(old.gmmenu, ''))) = 'GMJJCUST' and old.gmgubn = '1' and
       (tg_op = 'DELETE' or new.gmgubn is distinct from '1' or
        (btrim(new.member_mid), upper(btrim(new.gmmenu)), new.gmscode, new.gmno, new.gmnal)
            is distinct from
        (btrim(old.member_mid), upper(btrim(old.gmmenu)), old.gmscode, old.gmno, old.gmnal)) then
        raise exception '자재비 관리 %년 %월 마감 해제는 관리자 확인 후에 할 수 있습니다.',
                        left(old.gmnal, 4), substr(old.gmnal, 5, 2)
            using errcode = 'QX032',
                  detail = format('gmmagam: %s, %s: administrator check required', old.gmmenu,
                                  old.gmnal);
    end if;
    return case when tg_op = 'DELETE' then old else new end;
end $$;

create trigger qx_material_reopen before update or delete on gmmagam
    for each row execute function qx_guard.material_reopen_guard();
