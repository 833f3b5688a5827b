-- placeholder, replaced by the full schema
create table if not exists member (mid varchar(10) primary key, mserver varchar(100) not null default '');
