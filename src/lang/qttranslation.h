#pragma once

class QCoreApplication;

// Qt's own German texts for the dialogs and standard buttons that Qt draws (colour, font, file
// and input dialogs; OK, Abbrechen, Ja, Nein), so that no English word shows in a German program.
// Installed on the application, which owns the translator. False when the translation files are
// missing: Qt's texts then stay English and nothing else changes.
bool installQtGermanTranslation(QCoreApplication &app);

// Dates, times and day names in German ("So., 13.12.2026"), shown and stored as a German system
// writes them, whatever language the user's session has; a German locale of the user's own
// (de_AT, de_CH, …) is kept. Numbers in the data files never depend on the locale.
void useGermanFormats();
