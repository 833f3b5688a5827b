-- A cash-book line's receipt image is keyed like its line (member, site, sub-site, date,
-- sequence). When a saved line gets another date or number, its image moves with it in the same
-- statement, so that the receipt is never left under a key no line has (where the window no
-- longer finds it). The move runs with the rights of whoever changed the line: the rights, site
-- and month-lock guards of gmdkumkphoto hold for it as for any write of that table, and a
-- refused move refuses the line's change with it.
create function gmdkumk_receipt_follows() returns trigger language plpgsql as $$
begin
    if (new.dkmid, new.dkscode, new.dksucode, new.dkdate, new.dkseq)
       is not distinct from (old.dkmid, old.dkscode, old.dksucode, old.dkdate, old.dkseq) then
        return new;
    end if;
    update gmdkumkphoto
       set dkpmid = new.dkmid, dkpscode = new.dkscode, dkpsucode = new.dksucode,
           dkpdate = new.dkdate, dkpseq = new.dkseq
     where dkpmid = old.dkmid and dkpscode = old.dkscode and dkpsucode = old.dksucode
       and dkpdate = old.dkdate and dkpseq = old.dkseq;
    return new;
end $$;

create trigger gmdkumk_receipt_follows after update of dkmid, dkscode, dksucode, dkdate, dkseq
    on gmdkumk for each row execute function gmdkumk_receipt_follows();
