-- Last number handed out per numbered table, field and group of rows (the
-- values of the fields the numbering is grouped by). Updated in short
-- transactions of their own, so that sessions saving at once never wait on
-- each other's open saves for a number.
CREATE TABLE tb_numeracao (
  nume_tx_chave VARCHAR(250) NOT NULL,
  nume_nr_ultimo BIGINT NOT NULL,
  CONSTRAINT pk_numeracao PRIMARY KEY (nume_tx_chave)
);
