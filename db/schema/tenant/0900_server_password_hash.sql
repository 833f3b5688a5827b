-- The application server hashes a password that an administrator's change set writes into
-- puser.pupw, member.mpw or member.mmspw, puts the mask in the column, and stores the hash here,
-- in the same transaction as the row. The hash tables are writable only by the server's own
-- login role, so the write goes through this definer function owned by that role; only the
-- administrator role may call it, and the server refuses it in any command a client sends.
-- A null hash means the password was emptied: no typed password matches it any more.
create function qx_store_password_hash(p_table text, p_column text, p_key1 text, p_key2 text,
                                       p_hash text)
returns void
language plpgsql
security definer
set search_path = public, pg_temp
as $$
begin
    if p_table = 'puser' and p_column = 'pupw' then
        if p_hash is null then
            delete from puser_secret where member_mid = p_key1 and puid = p_key2;
        else
            insert into puser_secret (member_mid, puid, pupw_hash)
            values (p_key1, p_key2, p_hash)
            on conflict (member_mid, puid) do update set pupw_hash = excluded.pupw_hash;
        end if;
    elsif p_table = 'member' and p_column in ('mpw', 'mmspw') then
        insert into member_secret as s (mid, mpw_hash, mmspw_hash)
        values (p_key1,
                case when p_column = 'mpw' then coalesce(p_hash, '') else '' end,
                case when p_column = 'mmspw' then coalesce(p_hash, '') else '' end)
        on conflict (mid) do update
            set mpw_hash = case when p_column = 'mpw' then coalesce(p_hash, '')
                                else s.mpw_hash end,
                mmspw_hash = case when p_column = 'mmspw' then coalesce(p_hash, '')
                                  else s.mmspw_hash end;
    else
        raise exception 'not a password column: %.%', p_table, p_column
            using errcode = 'QX005';
    end if;
end $$;

alter function qx_store_password_hash(text, text, text, text, text) owner to qorvanex_auth;
revoke execute on function qx_store_password_hash(text, text, text, text, text) from public;
grant execute on function qx_store_password_hash(text, text, text, text, text) to qorvanex_admin;
