#pragma once

class QCoreApplication;

// Qt's own German texts for the dialogs and standard buttons that Qt draws (colour, font, file
// and input dialogs; OK, Abbrechen, Ja, Nein), so that no English word shows in a German program.
// Installed on the application, which owns the translator. False when the translation files are
// missing: Qt's texts then stay English and nothing else changes.
bool installQtGermanTranslation(QCoreApplication &app);
