-- Shared tables: installation settings, reference periods, price sources,
-- indexes, companies, users, update scripts and publications.

CREATE TABLE tb_config (
  conf_nr_codigo SMALLINT DEFAULT 1 NOT NULL,
  conf_sg_fonte_padrao VARCHAR(8),
  conf_sg_indice_1 VARCHAR(30),
  conf_sg_indice_2 VARCHAR(30),
  conf_nr_empresa_padrao INTEGER,
  conf_nr_ano_fechado SMALLINT,
  conf_nr_mes_fechado SMALLINT,
  conf_nr_ordem_fechado SMALLINT,
  conf_nr_ano_aberto SMALLINT,
  conf_nr_mes_aberto SMALLINT,
  conf_nr_ordem_aberto SMALLINT,
  conf_pr_subitem_maior NUMERIC(18,2),
  conf_pr_subitem_menor NUMERIC(18,2),
  conf_pr_total_maior NUMERIC(18,2),
  conf_pr_total_menor NUMERIC(18,2),
  conf_pr_peso_item_maior NUMERIC(18,2),
  conf_pr_tributacao NUMERIC(18,4),
  conf_sg_fonte_transporte VARCHAR(8),
  conf_nr_codigo_transporte INTEGER,
  conf_sg_fonte_refeicao VARCHAR(8),
  conf_nr_codigo_refeicao INTEGER,
  conf_sg_fonte_sal_servente VARCHAR(8),
  conf_nr_codigo_sal_servente INTEGER,
  conf_sg_fonte_sal_profissional VARCHAR(8),
  conf_nr_codigo_sal_profissional INTEGER,
  conf_sg_fonte_seguro VARCHAR(8),
  conf_nr_codigo_seguro INTEGER,
  conf_sg_fonte_epi VARCHAR(8),
  conf_nr_codigo_epi INTEGER,
  conf_sg_fonte_admissionais VARCHAR(8),
  conf_nr_codigo_admissionais INTEGER,
  conf_sg_fonte_cesta VARCHAR(8),
  conf_nr_codigo_cesta INTEGER,
  conf_in_calculo_transporte CHAR(1),
  conf_in_calculo_refeicao CHAR(1),
  conf_pr_part_empr_transporte NUMERIC(18,4),
  conf_pr_part_empr_almoco NUMERIC(18,4),
  conf_tx_bases_estaticas VARCHAR(200),
  CONSTRAINT pk_config PRIMARY KEY (conf_nr_codigo),
  -- The settings are one row.
  CONSTRAINT ck_config_uma_linha CHECK (conf_nr_codigo = 1)
);

INSERT INTO tb_config (conf_nr_codigo) VALUES (1);

CREATE TABLE tb_periodo (
  peri_nr_ano SMALLINT NOT NULL,
  peri_nr_mes SMALLINT NOT NULL,
  peri_nr_ordem SMALLINT NOT NULL,
  peri_in_coleta CHAR(1),
  peri_dt_abertura TIMESTAMP,
  peri_dt_fechamento TIMESTAMP,
  peri_pr_juros NUMERIC(18,2),
  peri_pr_encargo_social NUMERIC(18,4),
  peri_pr_encargo_social_2 NUMERIC(18,4),
  CONSTRAINT pk_periodo PRIMARY KEY (peri_nr_ano, peri_nr_mes, peri_nr_ordem),
  CONSTRAINT ck_periodo_mes CHECK (peri_nr_mes BETWEEN 1 AND 12)
);

CREATE TABLE tb_fonte (
  font_sg_fonte VARCHAR(8) NOT NULL,
  font_tx_descricao VARCHAR(50),
  font_in_referencia CHAR(1),
  CONSTRAINT pk_fonte PRIMARY KEY (font_sg_fonte)
);

CREATE TABLE tb_indice (
  indi_nr_codigo INTEGER NOT NULL,
  indi_tx_descricao VARCHAR(50),
  CONSTRAINT pk_indice PRIMARY KEY (indi_nr_codigo)
);

CREATE TABLE tb_indice_periodo (
  indi_nr_codigo INTEGER NOT NULL,
  peri_nr_ano SMALLINT NOT NULL,
  peri_nr_mes SMALLINT NOT NULL,
  peri_nr_ordem SMALLINT NOT NULL,
  idpr_vl_indice NUMERIC(18,4) NOT NULL,
  CONSTRAINT pk_indice_periodo PRIMARY KEY (indi_nr_codigo, peri_nr_ano, peri_nr_mes, peri_nr_ordem),
  CONSTRAINT fk_indice_periodo_indice FOREIGN KEY (indi_nr_codigo) REFERENCES tb_indice (indi_nr_codigo),
  CONSTRAINT fk_indice_periodo_periodo FOREIGN KEY (peri_nr_ano, peri_nr_mes, peri_nr_ordem)
    REFERENCES tb_periodo (peri_nr_ano, peri_nr_mes, peri_nr_ordem)
);

CREATE TABLE tb_empresa (
  empr_nr_codigo SMALLINT NOT NULL,
  empr_tx_nome VARCHAR(50) NOT NULL,
  empr_im_logotipo BLOB SUB_TYPE BINARY,
  empr_tx_endereco VARCHAR(50),
  empr_tx_complemento VARCHAR(30),
  empr_tx_bairro VARCHAR(30),
  empr_tx_cidade VARCHAR(30),
  empr_sg_estado CHAR(2),
  empr_nr_cnpj_cpf VARCHAR(14),
  empr_nr_insest_ident VARCHAR(20),
  empr_in_tipo CHAR(1) NOT NULL,
  empr_in_referencia CHAR(1),
  CONSTRAINT pk_empresa PRIMARY KEY (empr_nr_codigo),
  CONSTRAINT ck_empresa_tipo CHECK (empr_in_tipo IN ('F', 'J'))
);

CREATE TABLE tb_usuario (
  user_tx_login VARCHAR(50) NOT NULL,
  user_nm_completo VARCHAR(60),
  user_tx_role VARCHAR(50),
  -- The password as the three scrambling passes leave it.
  user_tx_password VARCHAR(50),
  CONSTRAINT pk_usuario PRIMARY KEY (user_tx_login)
);

-- Logins differ by more than letter case ("ZELM" is "zelm").
CREATE UNIQUE INDEX ix_usuario_login_maiusculo ON tb_usuario COMPUTED BY (UPPER(user_tx_login));

CREATE TABLE tb_atualizacao (
  atua_in_atualizacao CHAR(1) NOT NULL,
  atua_nr_versao VARCHAR(30) NOT NULL,
  atua_dt_versao TIMESTAMP NOT NULL,
  atua_dt_atualizacao TIMESTAMP NOT NULL,
  CONSTRAINT pk_atualizacao PRIMARY KEY (atua_in_atualizacao, atua_nr_versao)
);

-- Column order matters: the publication inserts rows without a column list.
CREATE TABLE tb_publicacao_internet (
  peri_nr_ano SMALLINT NOT NULL,
  peri_nr_mes SMALLINT NOT NULL,
  peri_nr_ordem SMALLINT NOT NULL,
  pubi_nr_anexo SMALLINT NOT NULL,
  pubi_dt_publicacao TIMESTAMP,
  pubi_dt_atualizacao TIMESTAMP,
  CONSTRAINT pk_publicacao_internet PRIMARY KEY (peri_nr_ano, peri_nr_mes, peri_nr_ordem, pubi_nr_anexo)
);

CREATE VIEW vw_config AS
  SELECT * FROM tb_config;

CREATE VIEW vw_fonte AS
  SELECT * FROM tb_fonte;

CREATE VIEW vw_indice AS
  SELECT * FROM tb_indice;

CREATE VIEW vw_indice_periodo AS
  SELECT ip.indi_nr_codigo, i.indi_tx_descricao, ip.peri_nr_ano, ip.peri_nr_mes, ip.peri_nr_ordem,
         ip.idpr_vl_indice
    FROM tb_indice_periodo ip
    JOIN tb_indice i ON i.indi_nr_codigo = ip.indi_nr_codigo;

CREATE VIEW vw_empresa AS
  SELECT * FROM tb_empresa;

-- The period with the values of the two indexes the settings name.
CREATE VIEW vw_periodo (peri_nr_ano, peri_nr_mes, peri_nr_ordem, peri_in_coleta, peri_dt_abertura,
                        peri_dt_fechamento, peri_pr_juros, peri_pr_encargo_social,
                        peri_pr_encargo_social_2, peri_vl_indice_1, peri_vl_indice_2) AS
  SELECT p.peri_nr_ano, p.peri_nr_mes, p.peri_nr_ordem, p.peri_in_coleta, p.peri_dt_abertura,
         p.peri_dt_fechamento, p.peri_pr_juros, p.peri_pr_encargo_social, p.peri_pr_encargo_social_2,
         (SELECT FIRST 1 ip.idpr_vl_indice
            FROM tb_indice_periodo ip
            JOIN tb_indice i ON i.indi_nr_codigo = ip.indi_nr_codigo
            JOIN tb_config c ON c.conf_sg_indice_1 = i.indi_tx_descricao
           WHERE ip.peri_nr_ano = p.peri_nr_ano AND ip.peri_nr_mes = p.peri_nr_mes
             AND ip.peri_nr_ordem = p.peri_nr_ordem),
         (SELECT FIRST 1 ip.idpr_vl_indice
            FROM tb_indice_periodo ip
            JOIN tb_indice i ON i.indi_nr_codigo = ip.indi_nr_codigo
            JOIN tb_config c ON c.conf_sg_indice_2 = i.indi_tx_descricao
           WHERE ip.peri_nr_ano = p.peri_nr_ano AND ip.peri_nr_mes = p.peri_nr_mes
             AND ip.peri_nr_ordem = p.peri_nr_ordem)
    FROM tb_periodo p;
