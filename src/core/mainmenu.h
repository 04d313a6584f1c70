#pragma once

#include <QMenu>

// The program's main menu, opened from the tray icon: every item in its place with its
// caption; the owner connects the actions to its commands.
class MainMenu final : public QMenu
{
    Q_OBJECT

public:
    static const QString AlleAusblendenCaption; // "Alle Notizen ausblenden"
    static const QString AusgeblendeteZeigenCaption; // "Ausgeblendete Notizen anzeigen"

    explicit MainMenu(QWidget *parent = nullptr);

    // The items that depend on marker files in the program folder (ending with "/"):
    // "entwickler.vrm" for the test notes, "spezialfunktionen.dat" for quick reminders.
    void applyProgramFolder(const QString &programFolder);

    // The state of the hide-all command, shown by its caption.
    bool notesHiddenByCommand() const { return m_notesHidden; }
    void setNotesHiddenByCommand(bool hidden);
    // The two captions of the hide-all item, for a language file.
    void setHideAllCaptions(const QString &hide, const QString &show);

    QAction *const MnNeueNotiz;
    QAction *const MnGrundeinstellungen;
    QAction *const MnPapierkorbAnzeigen;
    QAction *const NbAlleNotizenAusblenden;
    QAction *const MnNotizSuchen;
    QAction *const MnInfo;
    QAction *const MnHilfe;
    QAction *const MnBeenden;
    QAction *const MnErzeugeTestNotizen;
    QAction *const MnQuickErinnerungErstellen;

private:
    QAction *item(const char *name, const QString &caption);

    bool m_notesHidden = false;
    QString m_hideCaption = AlleAusblendenCaption;
    QString m_showCaption = AusgeblendeteZeigenCaption;
};
