#pragma once

struct DataPacket;

#include <QString>

// The application server's methods as every window calls them. The main
// window's proxy implements this over the current connection; framework
// and subsystem code reach it through TMainFormServices::Instance()->ZELMConn()
// without depending on the application. Failures arrive as exceptions
// carrying the server's message.
class ZELMServerMethods
{
public:
    virtual ~ZELMServerMethods() = default;

    virtual void StartTransaction() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
    virtual QString Login(const QString &UserName, const QString &Password, const QString &ComputerName,
                          const QString &IPAddress, const QString &Version) = 0;
    virtual QString ExecuteScript(const QString &Script) = 0;
    // The rows of the client's SQL (field definitions even when empty).
    virtual DataPacket Select(const QString &SQL) = 0;
    // The largest FieldName of TableName among the rows meeting FieldsWhere
    // ("column = value AND ..."; may be empty); 0 when there is none.
    virtual int MaxValue(const QString &TableName, const QString &FieldName, const QString &FieldsWhere) = 0;
    virtual QString DuplicateInsumo(const QString &font_sg_fonte, int insu_nr_codigo, int peri_nr_ano,
                                    int peri_nr_mes, int peri_nr_ordem, int peri_nr_ano_new, int peri_nr_mes_new,
                                    int peri_nr_ordem_new) = 0;
    virtual QString DuplicateServico(const QString &font_sg_fonte, int serv_nr_codigo, int peri_nr_ano,
                                     int peri_nr_mes, int peri_nr_ordem, int peri_nr_ano_new, int peri_nr_mes_new,
                                     int peri_nr_ordem_new) = 0;
    virtual void DuplicateEmpreendimento(int empr_nr_codigo, int &newcodigo) = 0;
    virtual void DeleteEmpreendimento(int empr_nr_codigo) = 0;
    virtual void DeleteObra(int empr_nr_codigo, int obra_nr_codigo) = 0;
    virtual void SubstituiInsumoComposicao(const QString &fonte_old, int insumo_old, const QString &fonte_new,
                                           int insumo_new, int ano, int mes, int ordem, const QString &usuario,
                                           const QString &maquina) = 0;
    virtual void RenomeiaFonte(int empr_nr_codigo, const QString &font_sg_fonte_old,
                               const QString &font_sg_fonte_new, const QString &insumos,
                               const QString &servicos) = 0;
};
