#pragma once

#include <QString>

class DataBroker;
class QWidget;
class ZELMServerMethods;

// What the windows need of the main window. framework/ and the subsystems
// may not depend on the application, so the main window implements this and
// registers itself at start-up (SetInstance); tests register a fake.
class TMainFormServices
{
public:
    virtual ~TMainFormServices() = default;

    // The broker every client dataset that reads from the server names.
    virtual DataBroker *ConnectionBroker() const = 0;
    // The server-method proxy of the current connection; null when not connected.
    virtual ZELMServerMethods *ZELMConn() const = 0;
    // The open child window of that name (case ignored), or null.
    virtual QWidget *FormExists(const QString &name) const = 0;
    // Shows a new child window inside the main window.
    virtual void MostraFilho(QWidget *form) = 0;

    static TMainFormServices *Instance();
    // Returns the one replaced; null clears.
    static TMainFormServices *SetInstance(TMainFormServices *services);
};
