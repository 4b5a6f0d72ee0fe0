// The ZELM client: the main window is the program.

#include "app/MainFrm.h"
#include "framework/DBFindFrmImpressao.h"
#include "framework/Rotinas.h"
#include "framework/TextosRelatorio.h"

#include <QApplication>

int main(int argc, char* argv[])
{
  // Loading a table converts every timestamp through the C library's local
  // time, which reads the zone file again on each call unless TZ names it.
  if (!qEnvironmentVariableIsSet("TZ"))
    qputenv("TZ", ":/etc/localtime");
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("ZELM - Orçamento do Estado de Tarvena"));
  QApplication::setApplicationDisplayName(QStringLiteral("ZELM - Orçamento do Estado de Tarvena"));
  // Find dialogs print their results and previews speak Portuguese.
  InstalaImpressaoResultado();
  DefineTextosRelatorio();
  int resultado = 0;
  {
    TMainForm janela;
    MainForm = &janela;
    janela.show();
    resultado = QApplication::exec();
  }
  LimpaEstadoLogin();
  return resultado;
}
