#pragma once

#include <QCborArray>
#include <QCborValue>
#include <QString>

class Session;

// The server methods of "TZELMServerMethods", called by name with their
// parameters in order. Each answers the parameters after the call (in-out and
// out ones changed) and its result.
struct MethodAnswer
{
    QCborArray params;
    QCborValue result;
};

inline constexpr char ServerClassName[] = "TZELMServerMethods";

// Number of parameters of a method ("TZELMServerMethods.Login" or "Login"),
// or -1 when there is no such method.
int methodParamCount(const QString &method);
QString methodName(const QString &commandText);

// Throws ServerError.
MethodAnswer callMethod(Session &session, const QString &method, const QCborArray &args);
