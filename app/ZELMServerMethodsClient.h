#pragma once

#include "framework/ZELMServerMethods.h"

#include <QString>

#include <memory>

class RemoteConnection;
class ServerMethodCommand;

// The proxy of the application server's methods ("TZELMServerMethods"): one
// command per method, created and prepared on its first call and reused
// after. The main window makes a new proxy at every connection and frees it
// at every disconnection, so commands are prepared again after reconnecting.
// Failures reach the caller as RemoteError with the server's message.
class TZELMServerMethodsClient : public ZELMServerMethods
{
public:
    explicit TZELMServerMethodsClient(RemoteConnection *DBXConnection);
    TZELMServerMethodsClient(RemoteConnection *DBXConnection, bool AInstanceOwner);
    ~TZELMServerMethodsClient() override;

    RemoteConnection *DBXConnection() const { return FDBXConnection; }

    void StartTransaction() override;
    void Commit() override;
    void Rollback() override;
    QString DuplicateInsumo(const QString &font_sg_fonte, int insu_nr_codigo, int peri_nr_ano, int peri_nr_mes,
                            int peri_nr_ordem, int peri_nr_ano_new, int peri_nr_mes_new,
                            int peri_nr_ordem_new) override;
    QString DuplicateServico(const QString &font_sg_fonte, int serv_nr_codigo, int peri_nr_ano, int peri_nr_mes,
                             int peri_nr_ordem, int peri_nr_ano_new, int peri_nr_mes_new,
                             int peri_nr_ordem_new) override;
    void DuplicateEmpreendimento(int empr_nr_codigo, int &newcodigo) override;
    QString Login(const QString &UserName, const QString &Password, const QString &ComputerName,
                  const QString &IPAddress, const QString &Version) override;
    void AlteraGrupoLogin(const QString &Login, const QString &GrupoAnt, const QString &GrupoAtual);
    void ExcluiLogin(const QString &Login);
    QString ExecuteScript(const QString &Script) override;
    DataPacket Select(const QString &SQL) override;
    // The declared form: the packet comes back in the in-out parameter.
    void Select(const QString &SQL, DataPacket &Data);
    int MaxValue(const QString &TableName, const QString &FieldName, const QString &FieldsWhere) override;
    void MaxValue(const QString &TableName, const QString &FieldName, const QString &FieldsWhere, int &FieldValue);
    void DeleteEmpreendimento(int empr_nr_codigo) override;
    void DeleteObra(int empr_nr_codigo, int obra_nr_codigo) override;
    void SubstituiInsumoComposicao(const QString &fonte_old, int insumo_old, const QString &fonte_new,
                                   int insumo_new, int ano, int mes, int ordem, const QString &usuario,
                                   const QString &maquina) override;
    void RenomeiaFonte(int empr_nr_codigo, const QString &font_sg_fonte_old, const QString &font_sg_fonte_new,
                       const QString &insumos, const QString &servicos) override;

private:
    // The method's command, created and prepared on first use.
    ServerMethodCommand &command(std::unique_ptr<ServerMethodCommand> &field, const char *method);

    RemoteConnection *FDBXConnection;
    bool FInstanceOwner = false;
    std::unique_ptr<ServerMethodCommand> FStartTransactionCommand;
    std::unique_ptr<ServerMethodCommand> FCommitCommand;
    std::unique_ptr<ServerMethodCommand> FRollbackCommand;
    std::unique_ptr<ServerMethodCommand> FDuplicateInsumoCommand;
    std::unique_ptr<ServerMethodCommand> FDuplicateServicoCommand;
    std::unique_ptr<ServerMethodCommand> FDuplicateEmpreendimentoCommand;
    std::unique_ptr<ServerMethodCommand> FLoginCommand;
    std::unique_ptr<ServerMethodCommand> FAlteraGrupoLoginCommand;
    std::unique_ptr<ServerMethodCommand> FExcluiLoginCommand;
    std::unique_ptr<ServerMethodCommand> FExecuteScriptCommand;
    std::unique_ptr<ServerMethodCommand> FSelectCommand;
    std::unique_ptr<ServerMethodCommand> FMaxValueCommand;
    std::unique_ptr<ServerMethodCommand> FDeleteEmpreendimentoCommand;
    std::unique_ptr<ServerMethodCommand> FDeleteObraCommand;
    std::unique_ptr<ServerMethodCommand> FSubstituiInsumoComposicaoCommand;
    std::unique_ptr<ServerMethodCommand> FRenomeiaFonteCommand;
};
