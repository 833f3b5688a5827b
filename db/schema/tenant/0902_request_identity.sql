-- Who is asking, as the database's rules see it: an identity the application server binds to
-- every request and that no command can change.
--
-- The server puts two settings into each request's transaction:
--   qx.identity      a JSON object {"m": member, "p": user or administrator id, "s": the user's
--                    site ('' for head office and the administrator), "a": "1" for the member's
--                    administrator, "u": "1" once the administrator's password was confirmed in
--                    this session, "t": seconds since 1970 when the request began}
--   qx.identity_sig  HMAC-SHA256 of qx.identity under this database's identity key, in hex
-- The key lives in a table only the server's login role and the definer functions below can
-- read. A command that slipped past the server's gate and set the settings itself could not sign
-- them, so it would be a request without identity: the command roles without a valid identity
-- may do nothing at all. Migrations, the demo loader and the operator's tools log in as other
-- roles and are not bound by the rules.

create extension if not exists pgcrypto with schema qx_guard;

create table qx_guard.identity_key (
    only_row boolean primary key default true check (only_row),
    key      bytea not null check (octet_length(key) = 32)
);
insert into qx_guard.identity_key (key) values (qx_guard.gen_random_bytes(32));
revoke all on qx_guard.identity_key from public, qorvanex_user, qorvanex_admin;
grant usage on schema qx_guard to qorvanex_auth;
grant select on qx_guard.identity_key to qorvanex_auth;

-- The logins whose commands the rules bind: the server runs every client command as one of them.
create function qx_guard.is_command_role() returns boolean
language sql stable
set search_path = pg_catalog
as $$ select session_user::text in ('qorvanex_user', 'qorvanex_admin') $$;

-- The verified identity of the request, or null when there is none (tools, migrations). A
-- command role without a valid identity is refused here, so that every rule built on this
-- function fails closed.
create function qx_guard.me() returns jsonb
language plpgsql stable security definer
set search_path = pg_catalog, qx_guard
as $$
declare
    payload constant text := current_setting('qx.identity', true);
    signature constant text := current_setting('qx.identity_sig', true);
    secret bytea;
    id jsonb;
begin
    if coalesce(payload, '') = '' then
        if qx_guard.is_command_role() then
            raise exception '요청한 사용자를 확인할 수 없습니다. 다시 로그인하십시오.'
                using errcode = 'QX030', detail = 'no request identity';
        end if;
        return null;
    end if;
    select key into secret from qx_guard.identity_key;
    if signature is distinct from
       encode(qx_guard.hmac(convert_to(payload, 'UTF8'), secret, 'sha256'), 'hex') then
        raise exception '요청한 사용자를 확인할 수 없습니다. 다시 로그인하십시오.'
            using errcode = 'QX030', detail = 'request identity not signed by the server';
    end if;
    id := payload::jsonb;
    -- A signed identity is good for the request it was made for, not to be kept and replayed.
    if abs(extract(epoch from now()) - (id ->> 't')::numeric) > 300 then
        raise exception '요청한 사용자를 확인할 수 없습니다. 다시 로그인하십시오.'
            using errcode = 'QX030', detail = 'request identity expired';
    end if;
    return id;
end $$;

-- The site a request is bound to: '' for head office, the administrator and tools.
create function qx_guard.my_site() returns text
language sql stable
set search_path = pg_catalog
as $$ select btrim(coalesce(qx_guard.me() ->> 's', '')) $$;

-- pgcrypto's functions are for the definer functions above, not for the command roles. The
-- row policies call me() for every login that reads through them, the server's own included.
revoke all on all functions in schema qx_guard from public;
grant execute on function qx_guard.me(), qx_guard.my_site(), qx_guard.is_command_role()
    to qorvanex_user, qorvanex_admin, qorvanex_auth;
