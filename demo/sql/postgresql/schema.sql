/* The demo database on PostgreSQL: the tables of demo/sql/schema.sql with PostgreSQL's types. The rows
   are copied from the Firebird demo (demo-builder --postgresql), so both hold the same data. Keys of
   Artikel, Auftrag and AuftragPos come from their sequences as column defaults (key mode SERIL); the
   copy sets each sequence past the highest key. */

create table Lieferant (
  Nr          integer not null,
  Name        varchar(60) not null,
  Strasse     varchar(60),
  PLZ         varchar(5),
  Ort         varchar(40),
  Land        varchar(2) default 'DE',
  Aktiv       boolean default true not null,
  KundeSeit   date,
  Bemerkung   text,
  constraint PK_Lieferant primary key (Nr)
);

create table Warengruppe (
  Code        varchar(10) not null,
  Bezeichnung varchar(60) not null,
  constraint PK_Warengruppe primary key (Code)
);

create sequence GEN_ARTIKEL_NR;

create table Artikel (
  Nr           integer default nextval('GEN_ARTIKEL_NR') not null,
  Bezeichnung  varchar(80) not null,
  Preis        numeric(18,2) not null,
  LieferantNr  integer,
  Warengruppe  varchar(10),
  Bestand      integer default 0 not null,
  Gewicht      double precision,
  Aktiv        boolean default true not null,
  AngelegtAm   date,
  GeaendertAm  timestamp,
  LieferDatum  integer,
  LieferZeit   integer,
  Beschreibung text,
  constraint PK_Artikel primary key (Nr),
  constraint FK_Artikel_Lieferant foreign key (LieferantNr) references Lieferant (Nr),
  constraint FK_Artikel_Warengruppe foreign key (Warengruppe) references Warengruppe (Code)
);

create table Kunde (
  Id          varchar(38) not null,
  Name        varchar(60) not null,
  Vorname     varchar(40),
  PLZ         varchar(5),
  Ort         varchar(40),
  Geburtstag  date,
  Newsletter  boolean default false not null,
  Notiz       text,
  constraint PK_Kunde primary key (Id)
);

create sequence GEN_AUFTRAG_NR;

create table Auftrag (
  Nr          integer default nextval('GEN_AUFTRAG_NR') not null,
  KundeId     varchar(38) not null,
  Datum       integer not null,
  Uhrzeit     integer not null,
  Lieferzeit  time,
  Erledigt    boolean default false not null,
  Betrag      numeric(18,2) default 0 not null,
  Bemerkung   varchar(200),
  constraint PK_Auftrag primary key (Nr),
  constraint FK_Auftrag_Kunde foreign key (KundeId) references Kunde (Id)
);

create sequence GEN_AUFTRAGPOS_NR;

create table AuftragPos (
  Nr          integer default nextval('GEN_AUFTRAGPOS_NR') not null,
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
  Id          char(32) not null,
  ArtikelNr   integer,
  Zeitpunkt   timestamp not null,
  Betreff     varchar(80),
  Text        text,
  constraint PK_Notiz primary key (Id),
  constraint FK_Notiz_Artikel foreign key (ArtikelNr) references Artikel (Nr)
);

create table Protokoll (
  Zeitpunkt   timestamp not null,
  Benutzer    varchar(30),
  Meldung     varchar(200)
)
