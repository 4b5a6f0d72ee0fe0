// The ZELM client: the main window is the program.

#include "app/MainFrm.h"
#include "framework/Rotinas.h"

#include <QApplication>

int main(int argc, char* argv[])
{
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("ZELM - Orçamento do Estado de Tarvena"));
  QApplication::setApplicationDisplayName(QStringLiteral("ZELM - Orçamento do Estado de Tarvena"));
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
