-- A register as the program wrote it before returned cheques were recorded (user_version 0):
-- two firms, a unit, two banks, a specification with two cheques and an unrealized cheque.
CREATE TABLE firme (id INTEGER PRIMARY KEY, naziv TEXT, adresa TEXT, mesto TEXT, br_rn TEXT, lista_rn TEXT, id_rn INTEGER);
CREATE TABLE radnje (id INTEGER PRIMARY KEY, naziv TEXT, adresa TEXT, mesto TEXT, oznaka TEXT, id_firme INTEGER, ozn_wings TEXT);
CREATE TABLE banke (id INTEGER PRIMARY KEY, naziv TEXT, mesto TEXT, br_rn TEXT);
CREATE TABLE cekovi (id INTEGER PRIMARY KEY, id_firme INTEGER, id_radnje INTEGER, id_banke INTEGER, iznos REAL,
  d_prijema DATE, d_dospeca DATE, ser_br TEXT, br_rn TEXT, realizovano BOOLEAN DEFAULT 0, d_realizacije DATE,
  id_spec INTEGER DEFAULT 0);
CREATE TABLE specifikacije (id INTEGER PRIMARY KEY, br INTEGER, id_trasata INTEGER, id_firme INTEGER,
  id_prijemno INTEGER, datum DATE, vrednost REAL, dospece DATE);
CREATE INDEX idx_cekovi_firma ON cekovi(id_firme);
INSERT INTO firme VALUES (1, 'Prva d.o.o.', 'Glavna 1', 'Čačak', '160-1-11', '', 0);
INSERT INTO firme VALUES (2, 'Druga d.o.o.', '', 'Niš', '', '', 0);
INSERT INTO radnje VALUES (1, 'Radnja A', '', '', 'A', 1, '');
INSERT INTO banke VALUES (1, 'Banka', 'Beograd', '205-2-22');
INSERT INTO banke VALUES (2, 'Prijemna', 'Beograd', '170-3-33');
INSERT INTO specifikacije VALUES (1, 1, 1, 1, 2, 2460390.5, 300.0, 2460391.5);
INSERT INTO cekovi VALUES (1, 1, 1, 1, 100.0, 2460370.5, 2460385.5, 'S1', '160-9-99', 1, 2460391.5, 1);
INSERT INTO cekovi VALUES (2, 1, 1, 1, 200.0, 2460370.5, 2460386.5, 'S2', '160-9-99', 1, 2460391.5, 1);
INSERT INTO cekovi VALUES (3, 1, 1, 1, 50.0, 2460370.5, 2460387.5, 'S3', '160-9-99', 0, NULL, 0);
