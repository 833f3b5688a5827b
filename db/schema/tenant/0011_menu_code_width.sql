-- Menu codes are the menu item names without "mitm"; "GmInputTotal" has twelve characters, so
-- ten would leave that window without any possible right.
alter table menulimit alter column mncode type varchar(20);
alter table prgmenu alter column pmcode type varchar(20);
select qx_apply_grants();
