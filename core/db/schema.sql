-- The permanent tables of the database "zudevivid".
-- Every table that carries korrektur has a primary key made of its first
-- columns, in key order: exchange scripts pair key names with the first
-- values of a row by position, and several writers insert whole rows by
-- position, so the column order must not change.
-- korrektur is a TIMESTAMP without ON UPDATE: assigning NULL stores the
-- current time (with explicit_defaults_for_timestamp off) and it never
-- changes by itself; korrektur2 and the other dates are plain DATETIMEs.
-- The index spidkorr2 on (spid, korrektur2) serves the exchange, which asks
-- for an athlete's rows changed since a time; a database laid down before it
-- was part of the schema gets it from the main window's upgrade.
-- The index user of te_ueb answers whether any entry has no user, which the
-- main window asks after every closed window, without reading the table; an
-- older folder gets it with the conversion at its start.
-- Every table is Aria with TRANSACTIONAL=1, the crash-safe engine (see
-- storage.h); tables of older folders are converted at their first start.

CREATE TABLE `sp` (
  `spid` varchar(40) NOT NULL,
  `del` char(1) NOT NULL DEFAULT 'N',
  `korrektur` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP,
  `korrektur2` datetime DEFAULT NULL,
  `user` varchar(30) DEFAULT NULL,
  `name` varchar(20) DEFAULT NULL,
  `vorname` varchar(19) DEFAULT NULL,
  `sex` int(11) DEFAULT NULL,
  `geb` date DEFAULT NULL,
  `adresse` varchar(300) DEFAULT NULL,
  `telefon` varchar(200) DEFAULT NULL,
  PRIMARY KEY (`spid`),
  KEY `spidkorr2` (`spid`,`korrektur2`)
) ENGINE=Aria TRANSACTIONAL=1 DEFAULT CHARSET=latin1;

CREATE TABLE `spinfo` (
  `spid` varchar(40) NOT NULL,
  `art` varchar(10) NOT NULL,
  `von` date NOT NULL,
  `zeit` time NOT NULL DEFAULT '00:00:00',
  `del` char(1) NOT NULL DEFAULT 'N',
  `korrektur` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP,
  `korrektur2` datetime DEFAULT NULL,
  `user` varchar(30) DEFAULT NULL,
  `bis` date DEFAULT NULL,
  `info_text` varchar(30) DEFAULT NULL,
  `info_zahl` int(11) DEFAULT NULL,
  PRIMARY KEY (`spid`,`art`,`von`,`zeit`),
  KEY `spidkorr2` (`spid`,`korrektur2`)
) ENGINE=Aria TRANSACTIONAL=1 DEFAULT CHARSET=latin1;

CREATE TABLE `wk` (
  `spid` varchar(40) NOT NULL,
  `datum` date NOT NULL,
  `zeit` time NOT NULL DEFAULT '00:00:00',
  `del` char(1) NOT NULL DEFAULT 'N',
  `korrektur` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP,
  `korrektur2` datetime DEFAULT NULL,
  `user` varchar(30) DEFAULT NULL,
  `wkart` int(11) DEFAULT NULL,
  `wk` varchar(30) DEFAULT NULL,
  `ort` varchar(20) DEFAULT NULL,
  `gew` int(11) DEFAULT NULL,
  `rei1` int(11) DEFAULT NULL,
  `rei2` int(11) DEFAULT NULL,
  `rei3` int(11) DEFAULT NULL,
  `sto1` int(11) DEFAULT NULL,
  `sto2` int(11) DEFAULT NULL,
  `sto3` int(11) DEFAULT NULL,
  `zk` int(11) DEFAULT NULL,
  `bem` varchar(40) DEFAULT NULL,
  PRIMARY KEY (`spid`,`datum`,`zeit`),
  KEY `spidkorr2` (`spid`,`korrektur2`)
) ENGINE=Aria TRANSACTIONAL=1 DEFAULT CHARSET=latin1;

CREATE TABLE `wo` (
  `spid` varchar(40) NOT NULL,
  `wodate` date NOT NULL,
  `del` char(1) NOT NULL DEFAULT 'N',
  `korrektur` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP,
  `korrektur2` datetime DEFAULT NULL,
  `user` varchar(30) DEFAULT NULL,
  `bel` int(11) DEFAULT NULL,
  `wklg` varchar(5) DEFAULT NULL,
  `verletzt` int(11) DEFAULT NULL,
  `bem_soll` text DEFAULT NULL,
  `bem_plan` text DEFAULT NULL,
  `bem_ist` text DEFAULT NULL,
  PRIMARY KEY (`spid`,`wodate`),
  KEY `spidkorr2` (`spid`,`korrektur2`)
) ENGINE=Aria TRANSACTIONAL=1 DEFAULT CHARSET=latin1;

CREATE TABLE `ueb` (
  `spid` varchar(40) NOT NULL,
  `wodate` date NOT NULL,
  `ueb` int(11) NOT NULL,
  `spi` char(1) NOT NULL DEFAULT 'S',
  `del` char(1) NOT NULL DEFAULT 'N',
  `korrektur` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP,
  `korrektur2` datetime DEFAULT NULL,
  `user` varchar(30) DEFAULT NULL,
  `wh` int(11) DEFAULT NULL,
  `mhg` int(11) DEFAULT NULL,
  `bw` int(11) DEFAULT NULL,
  `bwsg` int(11) DEFAULT NULL,
  `bwsganz` int(11) DEFAULT NULL,
  PRIMARY KEY (`spid`,`wodate`,`ueb`,`spi`),
  KEY `spidkorr2` (`spid`,`korrektur2`)
) ENGINE=Aria TRANSACTIONAL=1 DEFAULT CHARSET=latin1;

CREATE TABLE `te` (
  `spid` varchar(40) NOT NULL,
  `wodate` date NOT NULL,
  `tag` int(11) NOT NULL,
  `te` int(11) NOT NULL,
  `spi` char(1) NOT NULL,
  `del` char(1) NOT NULL DEFAULT 'N',
  `korrektur` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP,
  `korrektur2` datetime DEFAULT NULL,
  `user` varchar(30) DEFAULT NULL,
  `art` int(11) DEFAULT NULL,
  `von` time DEFAULT NULL,
  `bis` time DEFAULT NULL,
  `bem` text DEFAULT NULL,
  PRIMARY KEY (`spid`,`wodate`,`tag`,`te`,`spi`),
  KEY `spidkorr2` (`spid`,`korrektur2`)
) ENGINE=Aria TRANSACTIONAL=1 DEFAULT CHARSET=latin1;

CREATE TABLE `te_ueb` (
  `spid` varchar(40) NOT NULL,
  `wodate` date NOT NULL,
  `tag` int(11) NOT NULL,
  `te` int(11) NOT NULL,
  `pos` int(11) NOT NULL,
  `spi` char(1) NOT NULL,
  `del` char(1) NOT NULL DEFAULT 'N',
  `korrektur` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP,
  `korrektur2` datetime DEFAULT NULL,
  `user` varchar(30) DEFAULT NULL,
  `ueb` int(11) DEFAULT NULL,
  `lststbem` varchar(200) DEFAULT NULL,
  `art` int(11) DEFAULT NULL,
  `kombi` int(11) DEFAULT NULL,
  PRIMARY KEY (`spid`,`wodate`,`tag`,`te`,`pos`,`spi`),
  KEY `spidkorr2` (`spid`,`korrektur2`),
  KEY `user` (`user`)
) ENGINE=Aria TRANSACTIONAL=1 DEFAULT CHARSET=latin1;

CREATE TABLE `maz` (
  `id` varchar(32) NOT NULL,
  `del` char(1) NOT NULL DEFAULT 'N',
  `korrektur` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP,
  `korrektur2` datetime DEFAULT NULL,
  `user` varchar(30) DEFAULT NULL,
  `bez` varchar(30) DEFAULT NULL,
  `kbez` varchar(6) DEFAULT NULL,
  `von` date DEFAULT NULL,
  `bis` date DEFAULT NULL,
  `abp_von` date DEFAULT NULL,
  `lap_von` date DEFAULT NULL,
  `sex` int(11) DEFAULT NULL,
  `bem` varchar(500) DEFAULT NULL,
  PRIMARY KEY (`id`)
) ENGINE=Aria TRANSACTIONAL=1 DEFAULT CHARSET=latin1;

CREATE TABLE `maz_sp` (
  `mazid` varchar(32) NOT NULL,
  `spid` varchar(40) NOT NULL,
  `del` char(1) NOT NULL DEFAULT 'N',
  `korrektur` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP,
  `korrektur2` datetime DEFAULT NULL,
  `user` varchar(30) DEFAULT NULL,
  `gew` int(11) DEFAULT NULL,
  `ziel_rei` int(11) DEFAULT NULL,
  `ziel_sto` int(11) DEFAULT NULL,
  `wk_rei` int(11) DEFAULT NULL,
  `wk_sto` int(11) DEFAULT NULL,
  `auswahl` char(1) DEFAULT NULL,
  `bem` varchar(1000) DEFAULT NULL,
  PRIMARY KEY (`mazid`,`spid`)
) ENGINE=Aria TRANSACTIONAL=1 DEFAULT CHARSET=latin1;

CREATE TABLE `user_login` (
  `id` varchar(32) NOT NULL,
  `user` varchar(30) DEFAULT NULL,
  `zeit` datetime DEFAULT NULL,
  `dauer` varchar(20) DEFAULT NULL,
  `export` datetime DEFAULT NULL,
  `import` datetime DEFAULT NULL,
  `korrektur` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP,
  `korrektur2` datetime DEFAULT NULL,
  PRIMARY KEY (`id`)
) ENGINE=Aria TRANSACTIONAL=1 DEFAULT CHARSET=latin1;

CREATE TABLE `transfer` (
  `gruppe` varchar(30) NOT NULL,
  `spid` varchar(40) NOT NULL,
  `del` char(1) NOT NULL DEFAULT 'N',
  `korrektur` timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP,
  `korrektur2` datetime DEFAULT NULL,
  `user` varchar(30) DEFAULT NULL,
  `empfangen` char(1) DEFAULT NULL,
  `senden` char(1) DEFAULT NULL,
  `zeit_ip` datetime DEFAULT NULL,
  `zeit_local` datetime DEFAULT NULL,
  PRIMARY KEY (`gruppe`,`spid`)
) ENGINE=Aria TRANSACTIONAL=1 DEFAULT CHARSET=latin1;

CREATE TABLE `normen` (
  `sex` int(11) DEFAULT NULL,
  `akl` int(11) DEFAULT NULL,
  `gkl` int(11) DEFAULT NULL,
  `gklbez` varchar(10) DEFAULT NULL,
  `zk` int(11) DEFAULT NULL
) ENGINE=Aria TRANSACTIONAL=1 DEFAULT CHARSET=latin1;
