// The main window as a window: its creation steps, the wallpapers, help,
// credits and the caption.

#include "app/MainFrm.h"

#include "app/AreaFilhos.h"
#include "app/ArquivosPrograma.h"
#include "app/CreditoFrm.h"
#include "app/ImagensFundo.h"
#include "framework/Rotinas.h"

#include "zelm_version.h"

#include <QAction>
#include <QApplication>
#include <QChildEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <cerrno>
#include <cstring>
#include <exception>

TMainForm* MainForm = nullptr;

TMainForm::TMainForm(bool iniciar, QWidget* parent) : QMainWindow(parent)
{
  setObjectName(QStringLiteral("MainForm"));
  PastaAplicacao = PastaPrograma();
  ExecutaDialogo = [](QDialog& d) { return d.exec(); };
  AlturaTela = [this] {
    const QScreen* tela = screen() ? screen() : QGuiApplication::primaryScreen();
    return tela ? tela->geometry().height() : 768;
  };
  AbreArquivo = [](const QString& arquivo) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(arquivo));
  };

  AreaFilhos = new TAreaFilhos(this);
  AreaFilhos->setObjectName(QStringLiteral("AreaFilhos"));
  setCentralWidget(AreaFilhos);
  CriaAcoes();
  CriaMenus();
  CriaBarraFerramentas();
  CriaConexao();

  Timer = new QTimer(this);
  Timer->setObjectName(QStringLiteral("Timer"));
  Timer->setInterval(300000);
  connect(Timer, &QTimer::timeout, this, &TMainForm::TimerTimer);
  resize(1024, 720);
  setWindowState(Qt::WindowMaximized);

  qApp->installEventFilter(this);  // F1
  if (!iniciar) {
    setWindowTitle(QStringLiteral("ZELM ") + GetVersionInfo(ArquivoPrograma()));
    return;
  }
  Timer->start();
  try {
    // A newer updater or server left beside the program takes the old one's place.
    TrocaArquivoNovo(PastaAplicacao, NomeAtualizador());
    TrocaArquivoNovo(PastaAplicacao, NomeServidor());
    const TImagensFundo imagens = CarregaImagensFundo(ArquivoImagensFundo(ArquivoPrograma()));
    AreaFilhos->imgWallpaper1 = imagens.Wallpaper1;
    AreaFilhos->imgWallpaper2 = imagens.Wallpaper2;
    FVerificacaoManual = false;
    TimerTimer();
    setWindowTitle(QStringLiteral("ZELM ") + GetVersionInfo(ArquivoPrograma()));
    NomeUsuario.clear();
    LoginUsuario.clear();
    // The road runs once the message loop does, so that ending the program
    // from one of its dialogs ends the loop.
    QTimer::singleShot(0, this, &TMainForm::actLogoutExecute);
  } catch (const std::exception& e) {
    ExibeMensagem(this, QString::fromUtf8(e.what()), mtError, mbOK);
  }
}

TMainForm::~TMainForm()
{
  qApp->removeEventFilter(this);
  DestroiConexao();
  if (MainForm == this)
    MainForm = nullptr;
}

QString TMainForm::GetVersionInfo(const QString& FileName) const
{
  // Every program of this system is built with the project's version; a
  // file that is not one of them has no version to give.
  const QFileInfo arquivo(FileName);
  if (arquivo.exists()
      && (arquivo.canonicalFilePath() == QFileInfo(ArquivoPrograma()).canonicalFilePath()
          || arquivo.absolutePath() == QFileInfo(ArquivoPrograma()).absolutePath()))
    return QStringLiteral(ZELM_VERSION);
  const int codigo = arquivo.exists() ? ENODATA : ENOENT;
  return QStringLiteral("GetFileVersionInfo failed: (%1) %2")
      .arg(codigo)
      .arg(QString::fromLocal8Bit(std::strerror(codigo)));
}

void TMainForm::actSairExecute()
{
  close();
}

void TMainForm::actMonitorConexaoExecute() {}

void TMainForm::Contedo1Click()
{
  AbreAjuda();
}

void TMainForm::AbreAjuda()
{
  const QString arquivo = ArquivoAjuda(PastaAplicacao);
  if (!QFileInfo(arquivo).isFile()) {
    ExibeMensagem(this, QStringLiteral("O arquivo de ajuda do ZELM não foi encontrado em \"%1\".")
                            .arg(arquivo),
                  mtWarning, mbOK);
    return;
  }
  if (!AbreArquivo(arquivo))
    ExibeMensagem(this,
                  QStringLiteral("Não há neste computador um programa para abrir o arquivo de "
                                 "ajuda \"%1\".")
                      .arg(arquivo),
                  mtWarning, mbOK);
}

void TMainForm::Crditos1Click()
{
  TCreditoForm credito(GetVersionInfo(ArquivoPrograma()));
  ExecutaDialogo(credito);
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
  // F1 anywhere in the program opens the help, except over a message box.
  // A key press reaches the window first, then each widget up the chain:
  // looking at the window's copy alone opens the help once.
  if (event->type() == QEvent::KeyPress && watched->isWindowType()
      && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1
      && !qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
    AbreAjuda();
  return QMainWindow::eventFilter(watched, event);
}

void TMainForm::childEvent(QChildEvent* event)
{
  QMainWindow::childEvent(event);
  if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildRemoved)
    AtualizaPapelDeParede(event->type() == QEvent::ChildRemoved ? event->child() : nullptr);
}

void TMainForm::AtualizaPapelDeParede(QObject* saindo)
{
  // Wallpaper 2 shows while a dialog owned by the main window exists (the
  // first-run set-up, the password change); the wait dialog does not count.
  bool dialogo = false;
  for (QObject* filho : children()) {
    if (filho == saindo || !filho->isWidgetType())
      continue;
    const auto* w = static_cast<QWidget*>(filho);
    if (w->windowType() == Qt::Dialog && w->objectName() != QLatin1String("DlgEsperaForm"))
      dialogo = true;
  }
  if (AreaFilhos)
    AreaFilhos->SetPapelDeParede2(dialogo);
}

void TMainForm::AtualizaMenuJanela()
{
  mmiJanela->clear();
  const QList<QMdiSubWindow*> filhas = AreaFilhos->subWindowList(QMdiArea::CreationOrder);
  for (QMdiSubWindow* sub : filhas) {
    if (sub->isHidden())
      continue;
    QAction* a = mmiJanela->addAction(sub->windowTitle());
    a->setCheckable(true);
    a->setChecked(sub == AreaFilhos->activeSubWindow());
    connect(a, &QAction::triggered, this, [this, sub] { AreaFilhos->setActiveSubWindow(sub); });
  }
  mmiJanela->addSeparator();
}
