#pragma once
// The credits window: one picture over the whole window; any key closes it.

#include <QDialog>

class TCreditoForm : public QDialog {
  Q_OBJECT
public:
  // versao: the program's version, shown in the caption.
  explicit TCreditoForm(const QString& versao, QWidget* parent = nullptr);

protected:
  void keyPressEvent(QKeyEvent* event) override;  // FormKeyDown
  void paintEvent(QPaintEvent* event) override;
};
