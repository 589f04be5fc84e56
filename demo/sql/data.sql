/* Demo rows, generated deterministically: every run gives the same rows. Pseudo-random numbers come
   from one linear congruential generator per block (r := (r * 1103515245 + 12345) mod 2^31), so the
   data looks varied but never changes. Keys of Artikel, Auftrag and AuftragPos come from their
   generators through the before-insert triggers. */

insert into Warengruppe (Code, Bezeichnung) values ('BEF', 'Befestigungstechnik');
insert into Warengruppe (Code, Bezeichnung) values ('WZ', 'Werkzeuge');
insert into Warengruppe (Code, Bezeichnung) values ('EL', 'Elektro & Beleuchtung');
insert into Warengruppe (Code, Bezeichnung) values ('SAN', 'Sanitär');
insert into Warengruppe (Code, Bezeichnung) values ('FAR', 'Farben, Lacke, Klebstoffe');
insert into Warengruppe (Code, Bezeichnung) values ('GAR', 'Garten & Außenbereich');
insert into Warengruppe (Code, Bezeichnung) values ('HOL', 'Holz & Platten');
insert into Warengruppe (Code, Bezeichnung) values ('SIC', 'Arbeitsschutz');

insert into Lieferant (Nr, Name, Strasse, PLZ, Ort, Land, Aktiv, KundeSeit, Bemerkung)
  values (1, 'Müller & Söhne GmbH', 'Hauptstraße 12', '80331', 'München', 'DE', true, '2009-03-01',
          'Liefert montags und donnerstags.');
insert into Lieferant (Nr, Name, Strasse, PLZ, Ort, Land, Aktiv, KundeSeit, Bemerkung)
  values (2, 'Schäfer Werkzeugbau KG', 'Am Bahnhof 3', '50667', 'Köln', 'DE', true, '2011-07-15', null);
insert into Lieferant (Nr, Name, Strasse, PLZ, Ort, Land, Aktiv, KundeSeit, Bemerkung)
  values (3, 'Öztürk Elektro', 'Königsallee 88', '40212', 'Düsseldorf', 'DE', true, '2015-01-10',
          'Ansprechpartner: Herr Öztürk' || ascii_char(13) || ascii_char(10) || 'Tel. 0211 / 123 45');
insert into Lieferant (Nr, Name, Strasse, PLZ, Ort, Land, Aktiv, KundeSeit, Bemerkung)
  values (4, 'Weiß Sanitärbedarf', 'Lindenweg 5', '90402', 'Nürnberg', 'DE', true, '2012-05-20', null);
insert into Lieferant (Nr, Name, Strasse, PLZ, Ort, Land, Aktiv, KundeSeit, Bemerkung)
  values (5, 'Groß & Klein OHG', 'Marktplatz 1', '97070', 'Würzburg', 'DE', false, '2008-11-30',
          'Seit 2023 keine Bestellungen mehr.');
insert into Lieferant (Nr, Name, Strasse, PLZ, Ort, Land, Aktiv, KundeSeit, Bemerkung)
  values (6, 'Baumarkt Lübeck "Nord"', 'Hafenstraße 7', '23552', 'Lübeck', 'DE', true, '2016-02-29', null);
insert into Lieferant (Nr, Name, Strasse, PLZ, Ort, Land, Aktiv, KundeSeit, Bemerkung)
  values (7, 'Jäger Holzhandel', 'Waldweg 21', '49074', 'Osnabrück', 'DE', true, '2010-09-01', null);
insert into Lieferant (Nr, Name, Strasse, PLZ, Ort, Land, Aktiv, KundeSeit, Bemerkung)
  values (8, 'Krüger Farben', 'Färberstraße 4', '35390', 'Gießen', 'DE', true, '2013-04-12', null);
insert into Lieferant (Nr, Name, Strasse, PLZ, Ort, Land, Aktiv, KundeSeit, Bemerkung)
  values (9, 'Schröder Gartengeräte', 'Rosenstraße 9', '66111', 'Saarbrücken', 'DE', true, '2017-06-06', null);
insert into Lieferant (Nr, Name, Strasse, PLZ, Ort, Land, Aktiv, KundeSeit, Bemerkung)
  values (10, 'Köhler Befestigungen', 'Industriestraße 100', '37073', 'Göttingen', 'DE', true, '2014-08-18', null);
insert into Lieferant (Nr, Name, Strasse, PLZ, Ort, Land, Aktiv, KundeSeit, Bemerkung)
  values (11, 'Bäcker Arbeitsschutz', 'Gewerbering 2', '90762', 'Fürth', 'DE', true, '2018-10-01', null);
insert into Lieferant (Nr, Name, Strasse, PLZ, Ort, Land, Aktiv, KundeSeit, Bemerkung)
  values (12, 'Günther Elektrogroßhandel', 'Neckarstraße 45', '72070', 'Tübingen', 'DE', true, '2019-01-02', null);
insert into Lieferant (Nr, Name, Strasse, PLZ, Ort, Land, Aktiv, KundeSeit, Bemerkung)
  values (13, 'Österreicher Eisenwaren', 'Mariahilfer Straße 10', '1060', 'Wien', 'AT', true, '2020-03-15', null);
insert into Lieferant (Nr, Name, Strasse, PLZ, Ort, Land, Aktiv, KundeSeit, Bemerkung)
  values (14, 'Zürcher Präzision AG', 'Bahnhofstrasse 1', '8001', 'Zürich', 'CH', true, '2021-05-05', null);
insert into Lieferant (Nr, Name, Strasse, PLZ, Ort, Land, Aktiv, KundeSeit, Bemerkung)
  values (15, 'Fuchs Werkzeuge', 'Mühlenweg 8', '24103', 'Kiel', 'DE', true, '2012-12-12', null);
insert into Lieferant (Nr, Name, Strasse, PLZ, Ort, Land, Aktiv, KundeSeit, Bemerkung)
  values (16, 'Meyer Schrauben', 'Ringstraße 17', '28195', 'Bremen', 'DE', true, '2007-07-07', null);
insert into Lieferant (Nr, Name, Strasse, PLZ, Ort, Land, Aktiv, KundeSeit, Bemerkung)
  values (17, 'Hoffmann Leuchten', 'Lichtstraße 3', '01067', 'Dresden', 'DE', true, '2016-09-09', null);
insert into Lieferant (Nr, Name, Strasse, PLZ, Ort, Land, Aktiv, KundeSeit, Bemerkung)
  values (18, 'Zimmermann Holz', 'Sägewerk 1', '79098', 'Freiburg', 'DE', false, '2006-04-04', null);
insert into Lieferant (Nr, Name, Strasse, PLZ, Ort, Land, Aktiv, KundeSeit, Bemerkung)
  values (19, 'Wagner Rohrtechnik', 'Wasserweg 6', '04109', 'Leipzig', 'DE', true, '2015-10-10', null);
insert into Lieferant (Nr, Name, Strasse, PLZ, Ort, Land, Aktiv, KundeSeit, Bemerkung)
  values (20, 'Koch Klebetechnik', 'Leimgasse 2', '55116', 'Mainz', 'DE', true, '2011-11-11', null);
insert into Lieferant (Nr, Name, Strasse, PLZ, Ort, Land, Aktiv, KundeSeit, Bemerkung)
  values (21, 'Lößl Gartenbau', 'Grüner Weg 13', '93047', 'Regensburg', 'DE', true, '2022-02-22', null);
insert into Lieferant (Nr, Name, Strasse, PLZ, Ort, Land, Aktiv, KundeSeit, Bemerkung)
  values (22, 'Schmitz Sicherheit', 'Schutzstraße 5', '52062', 'Aachen', 'DE', true, '2019-09-19', null);
insert into Lieferant (Nr, Name, Strasse, PLZ, Ort, Land, Aktiv, KundeSeit, Bemerkung)
  values (23, 'Brückner Bau, Handel & Service', 'Brückenstraße 23', '09111', 'Chemnitz', 'DE', true, '2014-04-14', null);
insert into Lieferant (Nr, Name, Strasse, PLZ, Ort, Land, Aktiv, KundeSeit, Bemerkung)
  values (24, 'Dürr Farbwerke', 'Pinselweg 4', '70173', 'Stuttgart', 'DE', true, '2013-03-13', null);
insert into Lieferant (Nr, Name, Strasse, PLZ, Ort, Land, Aktiv, KundeSeit, Bemerkung)
  values (25, 'Späth Elektronik', 'Stromgasse 11', '86150', 'Augsburg', 'DE', true, '2023-01-31', null);

commit;

set term ^ ;

/* 2,000 articles */
execute block as
  declare i integer = 0;
  declare r bigint = 20240101;
  declare d date;
  declare s integer;
  declare Noun varchar(40) character set utf8;
  declare Adj varchar(40) character set utf8;
  declare Descr varchar(400) character set utf8;
begin
  while (i < 2000) do
  begin
    i = i + 1;
    r = mod(r * 1103515245 + 12345, 2147483648);
    Noun = decode(mod(r, 16), 0, 'Schraube', 1, 'Dübel', 2, 'Mutter', 3, 'Unterlegscheibe', 4, 'Bohrer',
                  5, 'Säge', 6, 'Hammer', 7, 'Zange', 8, 'Schlüssel', 9, 'Feile', 10, 'Glühlampe',
                  11, 'Kabelbinder', 12, 'Türscharnier', 13, 'Rohrbogen 3/4"', 14, 'Lötzinn', 'Spachtel');
    Adj = decode(mod(r / 16, 9), 0, 'verzinkt', 1, 'rostfrei', 2, 'gehärtet', 3, 'groß', 4, 'klein',
                 5, 'Profi', 6, 'Spezial', 7, 'Öko', 'verzinkt, blank');
    d = dateadd(day, mod(r / 256, 3650), date '2014-01-01');
    s = mod(r / 4096, 36000);
    Descr = null;
    if (mod(i, 3) = 0) then
      Descr = Noun || ' (' || Adj || ')' || ascii_char(13) || ascii_char(10) ||
              'Maße und Gewicht laut Datenblatt; Größe ' || (1 + mod(r, 12)) || '.';
    insert into Artikel (Bezeichnung, Preis, LieferantNr, Warengruppe, Bestand, Gewicht, Aktiv, AngelegtAm,
                         GeaendertAm, LieferDatum, LieferZeit, Beschreibung)
    values (:Noun || ' ' || :Adj || ' ' || (1 + mod(:r / 7, 50)) || ' mm',
            (100 + mod(:r / 3, 99900)) / 100.00,
            iif(mod(:i, 40) = 0, null, 1 + mod(:r / 5, 25)),
            decode(mod(:r / 11, 8), 0, 'BEF', 1, 'WZ', 2, 'EL', 3, 'SAN', 4, 'FAR', 5, 'GAR', 6, 'HOL', 'SIC'),
            mod(:r / 13, 500),
            mod(:r / 17, 10000) / 1000.0e0,
            mod(:i, 10) <> 0,
            :d,
            dateadd(second, mod(:r / 19, 86400), cast(dateadd(day, mod(:r, 60), :d) as timestamp)),
            extract(year from dateadd(day, 30, :d)) * 10000 + extract(month from dateadd(day, 30, :d)) * 100 +
              extract(day from dateadd(day, 30, :d)),
            (6 + :s / 3600) * 10000 + mod(:s / 60, 60) * 100 + mod(:s, 60),
            :Descr);
  end
end^

/* 500 customers, keys in the text form of UUIDs */
execute block as
  declare i integer = 0;
  declare r bigint = 19700101;
begin
  while (i < 500) do
  begin
    i = i + 1;
    r = mod(r * 1103515245 + 12345, 2147483648);
    insert into Kunde (Id, Name, Vorname, PLZ, Ort, Geburtstag, Newsletter, Notiz)
    values ('{00000000-0000-4000-8000-' || lpad(:i, 12, '0') || '}',
            decode(mod(:r, 16), 0, 'Müller', 1, 'Schäfer', 2, 'Weiß', 3, 'Groß', 4, 'Köhler', 5, 'Bäcker',
                   6, 'Jäger', 7, 'Krüger', 8, 'Schröder', 9, 'Fuchs', 10, 'Meyer', 11, 'Schmitz',
                   12, 'Wagner', 13, 'Hoffmann', 14, 'Günther', 'Lößl'),
            decode(mod(:r / 16, 12), 0, 'Jürgen', 1, 'Björn', 2, 'Käthe', 3, 'Sören', 4, 'Jörg', 5, 'Anna',
                   6, 'Uwe', 7, 'Hans', 8, 'Ute', 9, 'Zoë', 10, 'André', 'Grete'),
            lpad(mod(:r / 7, 99999), 5, '0'),
            decode(mod(:r / 192, 12), 0, 'München', 1, 'Köln', 2, 'Düsseldorf', 3, 'Nürnberg', 4, 'Würzburg',
                   5, 'Lübeck', 6, 'Osnabrück', 7, 'Gießen', 8, 'Saarbrücken', 9, 'Göttingen', 10, 'Fürth',
                   'Tübingen'),
            dateadd(day, mod(:r / 3, 23000), date '1940-01-01'),
            mod(:r / 5, 3) = 0,
            iif(mod(:i, 7) = 0, 'Stammkunde seit ' || (2000 + mod(:i, 24)) || '; bevorzugt Abholung.', null));
  end
end^

/* 20,000 orders with five positions each: 100,000 positions */
execute block as
  declare i integer = 0;
  declare p integer;
  declare r bigint = 31415926;
  declare Saved bigint;
  declare OrderNr integer;
  declare OrderDate date;
  declare Total numeric(18,2);
  declare ArtNr integer;
  declare Price numeric(18,2);
  declare s integer;
begin
  while (i < 20000) do
  begin
    i = i + 1;
    r = mod(r * 1103515245 + 12345, 2147483648);
    OrderDate = dateadd(day, mod(r, 2190), date '2020-01-01');
    s = mod(r / 7, 43200);
    Saved = r;
    /* The amount first: the same numbers are drawn again below for the positions. */
    Total = 0;
    p = 0;
    while (p < 5) do
    begin
      p = p + 1;
      r = mod(r * 1103515245 + 12345, 2147483648);
      select Preis from Artikel where Nr = 1 + mod(:r, 2000) into :Price;
      Total = Total + Price * (1 + mod(r / 3, 20));
    end
    insert into Auftrag (KundeId, Datum, Uhrzeit, Lieferzeit, Erledigt, Betrag, Bemerkung)
    values ('{00000000-0000-4000-8000-' || lpad(1 + mod(:Saved / 11, 500), 12, '0') || '}',
            extract(year from :OrderDate) * 10000 + extract(month from :OrderDate) * 100 +
              extract(day from :OrderDate),
            (8 + :s / 3600) * 10000 + mod(:s / 60, 60) * 100 + mod(:s, 60),
            time '07:00:00' + mod(:Saved / 13, 12) * 3600,
            :OrderDate < date '2025-06-01',
            :Total,
            iif(mod(:i, 50) = 0, 'Lieferung über Spedition, bitte "Vorsicht Glas" beachten', null))
    returning Nr into :OrderNr;
    r = Saved;
    p = 0;
    while (p < 5) do
    begin
      p = p + 1;
      r = mod(r * 1103515245 + 12345, 2147483648);
      ArtNr = 1 + mod(r, 2000);
      select Preis from Artikel where Nr = :ArtNr into :Price;
      insert into AuftragPos (AuftragNr, PosNr, ArtikelNr, Menge, Einzelpreis, Rabatt, LieferDatum, Geliefert)
      values (:OrderNr, :p, :ArtNr, 1 + mod(:r / 3, 20), :Price,
              decode(mod(:r / 5, 4), 1, 0.05e0, 2, 0.1e0, 0e0),
              extract(year from dateadd(day, mod(:r / 7, 14), :OrderDate)) * 10000 +
                extract(month from dateadd(day, mod(:r / 7, 14), :OrderDate)) * 100 +
                extract(day from dateadd(day, mod(:r / 7, 14), :OrderDate)),
              :OrderDate < date '2025-06-01' or mod(:r, 3) = 0);
    end
  end
end^

/* 300 notes on articles, keys as the 16 bytes of a UUID in 32 hexadecimal digits */
execute block as
  declare i integer = 0;
  declare r bigint = 42;
begin
  while (i < 300) do
  begin
    i = i + 1;
    r = mod(r * 1103515245 + 12345, 2147483648);
    insert into Notiz (Id, ArtikelNr, Zeitpunkt, Betreff, Text)
    values ('00000000000040008000' || lpad(:i, 12, '0'),
            1 + mod(:r, 2000),
            dateadd(second, mod(:r / 3, 86400), cast(dateadd(day, mod(:r / 5, 1000), date '2022-01-01') as timestamp)),
            decode(mod(:r / 7, 5), 0, 'Rückfrage beim Lieferanten', 1, 'Qualitätsmängel', 2, 'Preisänderung',
                   3, 'Lieferverzögerung', 'Größenangabe prüfen'),
            'Notiz Nr. ' || :i || ascii_char(13) || ascii_char(10) || 'Geprüft von Frau Bäcker; Ergebnis: ' ||
              decode(mod(:r / 11, 3), 0, 'in Ordnung', 1, 'nachbessern', 'Rücksprache nötig') || '.');
  end
end^

/* 200 log lines without a key */
execute block as
  declare i integer = 0;
  declare r bigint = 7;
begin
  while (i < 200) do
  begin
    i = i + 1;
    r = mod(r * 1103515245 + 12345, 2147483648);
    insert into Protokoll (Zeitpunkt, Benutzer, Meldung)
    values (dateadd(second, :i * 3607, timestamp '2025-01-01 06:00:00'),
            decode(mod(:r, 4), 0, 'jürgen', 1, 'käthe', 2, 'sören', 'admin'),
            decode(mod(:r / 4, 4), 0, 'Anmeldung erfolgreich', 1, 'Artikel geändert', 2, 'Bestellung übermittelt',
                   'Export abgeschlossen: ' || mod(:r, 1000) || ' Datensätze'));
  end
end^

set term ; ^

commit;
