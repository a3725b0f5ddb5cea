#pragma once
// Qt's own texts (file dialogs, buttons, the line edits' menus) in Russian, as the rest of the
// program, whatever the desktop's language. Debian ships them in qt6-translations-l10n.

class QCoreApplication;

// False when Qt's Russian texts are not installed; the program then runs with Qt's English.
bool installQtTranslations(QCoreApplication& app);
