-- A new, empty register of KVARTON.
CREATE TABLE firme (
  id INTEGER PRIMARY KEY,
  naziv TEXT,
  adresa TEXT,
  mesto TEXT,
  br_rn TEXT,
  lista_rn TEXT,
  id_rn INTEGER
);

CREATE TABLE radnje (
  id INTEGER PRIMARY KEY,
  naziv TEXT,
  adresa TEXT,
  mesto TEXT,
  oznaka TEXT,
  id_firme INTEGER,
  ozn_wings TEXT
);

CREATE TABLE banke (
  id INTEGER PRIMARY KEY,
  naziv TEXT,
  mesto TEXT,
  br_rn TEXT
);

CREATE TABLE cekovi (
  id INTEGER PRIMARY KEY,
  id_firme INTEGER,
  id_radnje INTEGER,
  id_banke INTEGER,
  iznos REAL,
  d_prijema DATE,
  d_dospeca DATE,
  ser_br TEXT,
  br_rn TEXT,
  realizovano BOOLEAN DEFAULT 0,
  d_realizacije DATE,
  id_spec INTEGER DEFAULT 0
);

CREATE TABLE specifikacije (
  id INTEGER PRIMARY KEY,
  br INTEGER,
  id_trasata INTEGER,
  id_firme INTEGER,
  id_prijemno INTEGER,
  datum DATE,
  vrednost REAL,
  dospece DATE
);
