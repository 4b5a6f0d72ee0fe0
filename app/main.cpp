// The ZELM client: the main window is the program.

#include "app/MainFrm.h"
#include "framework/DBFindFrmImpressao.h"
#include "framework/Rotinas.h"
#include "framework/TextosRelatorio.h"

#include <QApplication>

int main(int argc, char* argv[])
{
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
