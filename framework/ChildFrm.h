#pragma once

#include "framework/SIMPicture.h"
#include "framework/kvFormIntegrator.h"

#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>

// Base of every child window: title band from the metadata title, the
// "Editar" menu that the main window shows while this window is active,
// Enter moving to the next control, a deferred start after the window has
// appeared, and freeing itself when closed.
//
// Handlers keep the names descendants extend: a descendant overrides one and
// calls the base one first (creation, undo) or after its own checks (save).
// FormCreate runs once, after construction: through Cria<T>() or, at the
// latest, when the window is first shown.
class TChildForm : public QWidget
{
    Q_OBJECT
public:
    explicit TChildForm(QWidget *parent = nullptr);
    ~TChildForm() override;

    // Constructs a window and runs its creation handler.
    template <typename T, typename... Args>
    static T *Cria(Args &&...args)
    {
        T *form = new T(std::forward<Args>(args)...);
        form->Criar();
        return form;
    }
    // Runs FormCreate once.
    void Criar();

    // Components
    QVBoxLayout *LayoutForm = nullptr; // tool bar (data forms), title band, content
    QFrame *PnlTitulo = nullptr;
    TSIMPicture *imgFundoTitulo = nullptr;
    QLabel *ImgTitulo = nullptr;
    QLabel *LblTitulo = nullptr;
    TkvFormIntegrator *kvFormIntegrator = nullptr;
    QMenu *mmiEditar = nullptr; // the window's menu in the main menu bar
    QAction *actCorrecaoOrtografica = nullptr;
    QAction *actImprimir = nullptr;
    QAction *actFechar = nullptr;
    QWidget *Conteudo = nullptr; // where descendants lay out their controls

    // True after creation: Enter moves to the next control.
    bool ControlKey = false;
    // True after creation: the save skips the spelling action.
    bool DisableSpell = false;
    // The last key pressed in the window was Enter.
    bool EnterClick = false;

    // The event that carries the deferred start.
    static QEvent::Type IniciarEvent();

    virtual void FormCreate();
    virtual void FormShow();
    virtual void WMIniciar();
    virtual void FormCloseQuery(bool &CanClose);
    virtual void FormClose();
    virtual void actFecharExecute();

    // Runs an action's work and shows what fails (a silent abort shows
    // nothing); false when it failed.
    bool Executa(const std::function<void()> &work);

    // Enter as Tab: whether Enter pressed on `focus` stays with that control.
    static bool EnterFicaNoControle(QWidget *focus);

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    bool FCriado = false;
};
