/*
 * Forwards each call of the ZELMServerMethods interface to the application server as a named
 * remote command over one RemoteConnection. Each method keeps its command in its own field.
 * command() builds that command on the first call, names it "TZELMServerMethods." plus the method,
 * prepares it and stores it for reuse, so later calls only set parameters and execute. Inputs are
 * set by position from 0. A result is read after execute() from the position just past the last
 * input, or from an in-out slot that is both sent and read back.
 */
#include "app/ZELMServerMethodsClient.h"

#include "platform/dataset/DataPacket.h"
#include "platform/remote/RemoteConnection.h"
#include "platform/remote/RemoteError.h"
#include "platform/remote/ServerMethodCommand.h"
#include "platform/remote/WireValues.h"

// Does not own the connection: FInstanceOwner keeps its default false, so the destructor leaves
// the connection alive.
TZELMServerMethodsClient::TZELMServerMethodsClient(RemoteConnection *DBXConnection)
    : FDBXConnection(DBXConnection)
{
}

// With AInstanceOwner true the proxy deletes the connection in its destructor, after every command
// has been freed.
TZELMServerMethodsClient::TZELMServerMethodsClient(RemoteConnection *DBXConnection, bool AInstanceOwner)
    : FDBXConnection(DBXConnection), FInstanceOwner(AInstanceOwner)
{
}

TZELMServerMethodsClient::~TZELMServerMethodsClient()
{
    // Commands go in declaration order, before the connection they use.
    FStartTransactionCommand.reset();
    FCommitCommand.reset();
    FRollbackCommand.reset();
    FDuplicateInsumoCommand.reset();
    FDuplicateServicoCommand.reset();
    FDuplicateEmpreendimentoCommand.reset();
    FLoginCommand.reset();
    FAlteraGrupoLoginCommand.reset();
    FExcluiLoginCommand.reset();
    FExecuteScriptCommand.reset();
    FSelectCommand.reset();
    FMaxValueCommand.reset();
    FDeleteEmpreendimentoCommand.reset();
    FDeleteObraCommand.reset();
    FSubstituiInsumoComposicaoCommand.reset();
    FRenomeiaFonteCommand.reset();
    // A connection the proxy does not own must still be alive when the commands above are freed,
    // since each command was built on it.
    if (FInstanceOwner)
        delete FDBXConnection;
}

// Returns the stored command for field, creating it first when the field is empty. prepare() runs
// before the command is moved into the field, so if prepare throws, the field stays empty and the
// next call builds the command again.
ServerMethodCommand &TZELMServerMethodsClient::command(std::unique_ptr<ServerMethodCommand> &field,
                                                       const char *method)
{
    if (!field) {
        // The connection is checked only here. A proxy built with a null connection therefore
        // fails on each method's first call with this message.
        if (!FDBXConnection)
            throw RemoteError(QStringLiteral("Não há conexão com o servidor de aplicações."));
        auto created = std::make_unique<ServerMethodCommand>(
            *FDBXConnection, QStringLiteral("TZELMServerMethods.") + QLatin1String(method));
        created->prepare();
        field = std::move(created);
    }
    return *field;
}

void TZELMServerMethodsClient::StartTransaction()
{
    command(FStartTransactionCommand, "StartTransaction").execute();
}

void TZELMServerMethodsClient::Commit()
{
    command(FCommitCommand, "Commit").execute();
}

void TZELMServerMethodsClient::Rollback()
{
    command(FRollbackCommand, "Rollback").execute();
}

QString TZELMServerMethodsClient::DuplicateInsumo(const QString &font_sg_fonte, int insu_nr_codigo,
                                                  int peri_nr_ano, int peri_nr_mes, int peri_nr_ordem,
                                                  int peri_nr_ano_new, int peri_nr_mes_new, int peri_nr_ordem_new)
{
    ServerMethodCommand &c = command(FDuplicateInsumoCommand, "DuplicateInsumo");
    c.setParam(0, font_sg_fonte);
    c.setParam(1, insu_nr_codigo);
    c.setParam(2, peri_nr_ano);
    c.setParam(3, peri_nr_mes);
    c.setParam(4, peri_nr_ordem);
    c.setParam(5, peri_nr_ano_new);
    c.setParam(6, peri_nr_mes_new);
    c.setParam(7, peri_nr_ordem_new);
    c.execute();
    // Eight inputs fill positions 0 to 7; the server's answer is read from position 8 once
    // execute() returns.
    return c.param(8).toString();
}

QString TZELMServerMethodsClient::DuplicateServico(const QString &font_sg_fonte, int serv_nr_codigo,
                                                   int peri_nr_ano, int peri_nr_mes, int peri_nr_ordem,
                                                   int peri_nr_ano_new, int peri_nr_mes_new, int peri_nr_ordem_new)
{
    ServerMethodCommand &c = command(FDuplicateServicoCommand, "DuplicateServico");
    c.setParam(0, font_sg_fonte);
    c.setParam(1, serv_nr_codigo);
    c.setParam(2, peri_nr_ano);
    c.setParam(3, peri_nr_mes);
    c.setParam(4, peri_nr_ordem);
    c.setParam(5, peri_nr_ano_new);
    c.setParam(6, peri_nr_mes_new);
    c.setParam(7, peri_nr_ordem_new);
    c.execute();
    return c.param(8).toString();
}

void TZELMServerMethodsClient::DuplicateEmpreendimento(int empr_nr_codigo, int &newcodigo)
{
    ServerMethodCommand &c = command(FDuplicateEmpreendimentoCommand, "DuplicateEmpreendimento");
    c.setParam(0, empr_nr_codigo);
    // newcodigo goes out in position 1 and is read back from the same position, so the caller's
    // value is overwritten with the server's.
    c.setParam(1, newcodigo);
    c.execute();
    // The wire value at position 1 is converted to an integer and narrowed to int.
    newcodigo = int(wireInteger(c.param(1)));
}

QString TZELMServerMethodsClient::Login(const QString &UserName, const QString &Password,
                                        const QString &ComputerName, const QString &IPAddress,
                                        const QString &Version)
{
    ServerMethodCommand &c = command(FLoginCommand, "Login");
    c.setParam(0, UserName);
    c.setParam(1, Password);
    c.setParam(2, ComputerName);
    c.setParam(3, IPAddress);
    c.setParam(4, Version);
    c.execute();
    // Five inputs fill positions 0 to 4, so the server's answer comes from position 5.
    return c.param(5).toString();
}

// Not an override of the interface, so only callers that hold this class can reach it. It returns
// nothing, and a failure surfaces only as a thrown error.
void TZELMServerMethodsClient::AlteraGrupoLogin(const QString &Login, const QString &GrupoAnt,
                                                const QString &GrupoAtual)
{
    ServerMethodCommand &c = command(FAlteraGrupoLoginCommand, "AlteraGrupoLogin");
    c.setParam(0, Login);
    c.setParam(1, GrupoAnt);
    c.setParam(2, GrupoAtual);
    c.execute();
}

void TZELMServerMethodsClient::ExcluiLogin(const QString &Login)
{
    ServerMethodCommand &c = command(FExcluiLoginCommand, "ExcluiLogin");
    c.setParam(0, Login);
    c.execute();
}

QString TZELMServerMethodsClient::ExecuteScript(const QString &Script)
{
    ServerMethodCommand &c = command(FExecuteScriptCommand, "ExecuteScript");
    c.setParam(0, Script);
    c.execute();
    // The script's result text is read from position 1, right after the single input.
    return c.param(1).toString();
}

void TZELMServerMethodsClient::Select(const QString &SQL, DataPacket &Data)
{
    ServerMethodCommand &c = command(FSelectCommand, "Select");
    c.setParam(0, SQL);
    // Position 1 is the packet's in-out slot. It is sent as null so the server fills it, and the
    // packet is then decoded from that same slot.
    c.setParam(1, QCborValue(QCborValue::Null));
    c.execute();
    Data = packetFromWire(c.param(1));
}

// Interface form: the in-out overload replaces the default packet, so a failing call throws before
// anything is returned.
DataPacket TZELMServerMethodsClient::Select(const QString &SQL)
{
    DataPacket data;
    Select(SQL, data);
    return data;
}

void TZELMServerMethodsClient::MaxValue(const QString &TableName, const QString &FieldName,
                                        const QString &FieldsWhere, int &FieldValue)
{
    ServerMethodCommand &c = command(FMaxValueCommand, "MaxValue");
    c.setParam(0, TableName);
    c.setParam(1, FieldName);
    c.setParam(2, FieldsWhere);
    // FieldValue is sent as the in-out value at position 3 and replaced by the server's result
    // read from that slot.
    c.setParam(3, FieldValue);
    c.execute();
    FieldValue = int(wireInteger(c.param(3)));
}

int TZELMServerMethodsClient::MaxValue(const QString &TableName, const QString &FieldName,
                                       const QString &FieldsWhere)
{
    // Starts from 0, so the in-out slot always goes out with a defined value.
    int value = 0;
    MaxValue(TableName, FieldName, FieldsWhere, value);
    return value;
}

void TZELMServerMethodsClient::DeleteEmpreendimento(int empr_nr_codigo)
{
    ServerMethodCommand &c = command(FDeleteEmpreendimentoCommand, "DeleteEmpreendimento");
    c.setParam(0, empr_nr_codigo);
    c.execute();
}

void TZELMServerMethodsClient::DeleteObra(int empr_nr_codigo, int obra_nr_codigo)
{
    // Order matters: the server reads the enterprise code from position 0 and the work code from
    // position 1.
    ServerMethodCommand &c = command(FDeleteObraCommand, "DeleteObra");
    c.setParam(0, empr_nr_codigo);
    c.setParam(1, obra_nr_codigo);
    c.execute();
}

void TZELMServerMethodsClient::SubstituiInsumoComposicao(const QString &fonte_old, int insumo_old,
                                                         const QString &fonte_new, int insumo_new, int ano, int mes,
                                                         int ordem, const QString &usuario, const QString &maquina)
{
    ServerMethodCommand &c = command(FSubstituiInsumoComposicaoCommand, "SubstituiInsumoComposicao");
    c.setParam(0, fonte_old);
    c.setParam(1, insumo_old);
    c.setParam(2, fonte_new);
    c.setParam(3, insumo_new);
    c.setParam(4, ano);
    c.setParam(5, mes);
    c.setParam(6, ordem);
    c.setParam(7, usuario);
    c.setParam(8, maquina);
    c.execute();
}

void TZELMServerMethodsClient::RenomeiaFonte(int empr_nr_codigo, const QString &font_sg_fonte_old,
                                             const QString &font_sg_fonte_new, const QString &insumos,
                                             const QString &servicos)
{
    ServerMethodCommand &c = command(FRenomeiaFonteCommand, "RenomeiaFonte");
    c.setParam(0, empr_nr_codigo);
    c.setParam(1, font_sg_fonte_old);
    c.setParam(2, font_sg_fonte_new);
    c.setParam(3, insumos);
    c.setParam(4, servicos);
    c.execute();
}
