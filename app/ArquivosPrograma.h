#pragma once
// Files that live beside the program or near it, with their Linux names:
// the updater "update", the application server "zelm_svr" (each replaced at
// start-up by a newer copy "<name>.new" waiting beside it), the background
// picture file "<program>.dat", the help file and the update scripts.

#include <QString>

QString PastaPrograma();      // folder of the running program, with a trailing '/'
QString ArquivoPrograma();    // full name of the running program

QString NomeAtualizador();    // "update"
QString NomeServidor();       // "zelm_svr"

// The program's full name with ".dat" appended: "/opt/zelm/bin/zelm.dat".
QString ArquivoImagensFundo(const QString& programa);

// The help file in the program folder's parent: "/opt/zelm/help/ZELM.chm".
QString ArquivoAjuda(const QString& pastaPrograma);

// The folder of pending data-base scripts: "../scripts/" from the program's folder.
QString PastaScripts(const QString& pastaPrograma);

// Puts "<nome>.new" of pasta in place of "<nome>": true when a newer copy was
// there and replaced the old one. The waiting copy is removed only after a
// successful copy, so a failure leaves it for the next start.
bool TrocaArquivoNovo(const QString& pasta, const QString& nome);
