#include "server/ProviderService.h"

#include "server/ServerError.h"

QCborMap handleProviderRequest(Session &, const QString &op, const QCborMap &)
{
    throw ServerError(QStringLiteral("Operação %1 ainda não disponível.").arg(op));
}

QCborValue selectPacket(Session &, const QString &)
{
    throw ServerError(QStringLiteral("Select ainda não disponível."));
}
