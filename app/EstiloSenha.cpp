/*
 * Gives a password edit its own proxy style whose only change is the echo character. Every other
 * style hint is passed on to the proxied style.
 */
#include "app/EstiloSenha.h"

#include <QLineEdit>
#include <QProxyStyle>

namespace {

class TEstiloSenha : public QProxyStyle {
public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* retorno) const override
  {
    if (hint == SH_LineEdit_PasswordCharacter)
      return '#';
    return QProxyStyle::styleHint(hint, option, widget, retorno);
  }
};

}  // namespace

void EditaSenhaComCerquilha(QLineEdit* edit)
{
  auto* estilo = new TEstiloSenha;
  estilo->setParent(edit);  // the style goes with its edit
  edit->setStyle(estilo);
  // Password mode is what makes the edit ask the style for that character.
  edit->setEchoMode(QLineEdit::Password);
}
