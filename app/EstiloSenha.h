#pragma once
// Password edits of the login dialogs show "#" for each typed character.

class QLineEdit;

void EditaSenhaComCerquilha(QLineEdit* edit);
