/* Demo database: suppliers, article groups, articles, customers, orders with their positions, notes
   and a log. Text columns are UTF-8 (the database's default character set is WIN1251, which has no
   umlauts). Each table shows one way of producing its primary key:
     Artikel, Auftrag, AuftragPos  generator + before-insert trigger (key mode SERIL)
     Lieferant, Warengruppe        keys chosen by the application (CUSTM)
     Kunde                         UUID as text (UIDSTR)
     Notiz                         UUID as its 16 bytes in 32 hexadecimal digits (UIDBIN)
     Protokoll                     no key at all */

create table Lieferant (
  Nr          integer not null,
  Name        varchar(60) character set utf8 not null,
  Strasse     varchar(60) character set utf8,
  PLZ         varchar(5) character set utf8,
  Ort         varchar(40) character set utf8,
  Land        varchar(2) character set utf8 default 'DE',
  Aktiv       boolean default true not null,
  KundeSeit   date,
  Bemerkung   blob sub_type text character set utf8,
  constraint PK_Lieferant primary key (Nr)
);

create table Warengruppe (
  Code        varchar(10) character set utf8 not null,
  Bezeichnung varchar(60) character set utf8 not null,
  constraint PK_Warengruppe primary key (Code)
);

create generator GEN_ARTIKEL_NR;

create table Artikel (
  Nr           integer not null,
  Bezeichnung  varchar(80) character set utf8 not null,
  Preis        numeric(18,2) not null,
  LieferantNr  integer,
  Warengruppe  varchar(10) character set utf8,
  Bestand      integer default 0 not null,
  Gewicht      double precision,
  Aktiv        boolean default true not null,
  AngelegtAm   date,
  GeaendertAm  timestamp,
  LieferDatum  integer,
  LieferZeit   integer,
  Beschreibung blob sub_type text character set utf8,
  constraint PK_Artikel primary key (Nr),
  constraint FK_Artikel_Lieferant foreign key (LieferantNr) references Lieferant (Nr),
  constraint FK_Artikel_Warengruppe foreign key (Warengruppe) references Warengruppe (Code)
);

create table Kunde (
  Id          varchar(38) character set utf8 not null,
  Name        varchar(60) character set utf8 not null,
  Vorname     varchar(40) character set utf8,
  PLZ         varchar(5) character set utf8,
  Ort         varchar(40) character set utf8,
  Geburtstag  date,
  Newsletter  boolean default false not null,
  Notiz       blob sub_type text character set utf8,
  constraint PK_Kunde primary key (Id)
);

create generator GEN_AUFTRAG_NR;

create table Auftrag (
  Nr          integer not null,
  KundeId     varchar(38) character set utf8 not null,
  Datum       integer not null,
  Uhrzeit     integer not null,
  Lieferzeit  time,
  Erledigt    boolean default false not null,
  Betrag      numeric(18,2) default 0 not null,
  Bemerkung   varchar(200) character set utf8,
  constraint PK_Auftrag primary key (Nr),
  constraint FK_Auftrag_Kunde foreign key (KundeId) references Kunde (Id)
);

create generator GEN_AUFTRAGPOS_NR;

create table AuftragPos (
  Nr          integer not null,
  AuftragNr   integer not null,
  PosNr       smallint not null,
  ArtikelNr   integer not null,
  Menge       integer not null,
  Einzelpreis numeric(18,2) not null,
  Rabatt      double precision default 0 not null,
  LieferDatum integer,
  Geliefert   boolean default false not null,
  constraint PK_AuftragPos primary key (Nr),
  constraint FK_AuftragPos_Auftrag foreign key (AuftragNr) references Auftrag (Nr),
  constraint FK_AuftragPos_Artikel foreign key (ArtikelNr) references Artikel (Nr)
);

create table Notiz (
  Id          char(32) character set ascii not null,
  ArtikelNr   integer,
  Zeitpunkt   timestamp not null,
  Betreff     varchar(80) character set utf8,
  Text        blob sub_type text character set utf8,
  constraint PK_Notiz primary key (Id),
  constraint FK_Notiz_Artikel foreign key (ArtikelNr) references Artikel (Nr)
);

create table Protokoll (
  Zeitpunkt   timestamp not null,
  Benutzer    varchar(30) character set utf8,
  Meldung     varchar(200) character set utf8
);

set term ^ ;

create trigger Artikel_BI for Artikel active before insert position 0 as
begin
  if (new.Nr is null) then
    new.Nr = next value for GEN_ARTIKEL_NR;
end^

create trigger Auftrag_BI for Auftrag active before insert position 0 as
begin
  if (new.Nr is null) then
    new.Nr = next value for GEN_AUFTRAG_NR;
end^

create trigger AuftragPos_BI for AuftragPos active before insert position 0 as
begin
  if (new.Nr is null) then
    new.Nr = next value for GEN_AUFTRAGPOS_NR;
end^

set term ; ^
