// The check for a newer program version published in a folder, and the
// hand-off to the external updater.

#include "app/ArquivosPrograma.h"
#include "app/MainFrm.h"
#include "app/VersaoPublicada.h"
#include "framework/Configuracao.h"
#include "framework/Rotinas.h"

#include <QAction>
#include <QProcess>
#include <QTimer>

void TMainForm::actAutoUpdateExecute()
{
  FVerificacaoManual = true;
  TimerTimer();
}

void TMainForm::TimerTimer()
{
  // The question may stay open past the next tick: one check at a time.
  if (FVerificandoVersao)
    return;
  FVerificandoVersao = true;
  FVersaoAtual = GetVersionInfo(ArquivoPrograma());
  FVersaoPublicada = FVersaoAtual;
  if (!Configuracao::LeAutoUpdate(false)) {
    Timer->stop();
    FVerificandoVersao = false;
    return;
  }
  if (Configuracao::LeUpdateType() == Configuracao::UpdateTypeLocal) {
    FVersaoPublicada = VersaoPublicadaArquivo(Configuracao::LeLocalDir() + Configuracao::LeFileInf(),
                                              FVersaoAtual);
    if (FVersaoPublicada != FVersaoAtual) {
      if (ExibeMensagem(this,
                        QStringLiteral("Existe uma nova versão do ZELM para ser atualizada, deseja "
                                       "atualizar agora?"),
                        mtConfirmation, mbYesNo)
          == mrYes) {
        EncerraPrograma();
        QProcess::startDetached(PastaAplicacao + NomeAtualizador(), {}, PastaAplicacao);
      } else {
        Timer->stop();
      }
    } else if (FVerificacaoManual) {
      ExibeMensagem(this, QStringLiteral("Não existe uma nova versão do ZELM para ser atualizada!"),
                    mtInformation, mbOK);
      FVerificacaoManual = false;
      Timer->stop();
    }
  }
  FVerificandoVersao = false;
}
