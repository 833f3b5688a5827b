-- The site-expense sheet writes the month's amounts of the input lines (gminpd.idkumkr) and fills
-- the insurance items from the payroll: its menu item writes gminpd. The windows moved onto the
-- frames read and write nothing else that their items do not already name.

insert into qx_guard.menu_table (menucode, table_name, writes) values
    ('GMINPUTKYW', 'gminpd', true)
on conflict (menucode, table_name) do update set writes = excluded.writes;
