/*
 * Builds the tray's main menu once in the constructor, each item added with an object name and
 * caption. The two hidden items are shown only when their marker files exist in the program
 * folder. The hide-all item's caption follows a hidden flag and two replaceable captions.
 */
#include "core/mainmenu.h"

#include <QFileInfo>

const QString MainMenu::AlleAusblendenCaption = QStringLiteral("Alle Notizen ausblenden");
const QString MainMenu::AusgeblendeteZeigenCaption = QStringLiteral("Ausgeblendete Notizen anzeigen");

// Members are initialised in their declaration order, so the menu lists its items in that order;
// reordering the header's members reorders the menu.
MainMenu::MainMenu(QWidget *parent)
    : QMenu(parent)
    , MnNeueNotiz(item("MnNeueNotiz", QStringLiteral("Neue Notiz")))
    , MnGrundeinstellungen(item("MnGrundeinstellungen", QStringLiteral("Grundeinstellungen...")))
    , MnPapierkorbAnzeigen(item("MnPapierkorbAnzeigen", QStringLiteral("Papierkorb anzeigen")))
    , NbAlleNotizenAusblenden(item("NbAlleNotizenAusblenden", AlleAusblendenCaption))
    , MnNotizSuchen(item("MnNotizSuchen", QStringLiteral("Notiz-Übersicht")))
    , MnInfo(item("MnInfo", QStringLiteral("Info über das Programm...")))
    , MnHilfe(item("MnHilfe", QStringLiteral("Hilfe...")))
    , MnBeenden(item("MnBeenden", QStringLiteral("Beenden")))
    , MnErzeugeTestNotizen(item("MnErzeugeTestNotizen", QStringLiteral("Erzeuge Testnotizen")))
    , MnQuickErinnerungErstellen(
          item("MnQuickErinnerungErstellen", QStringLiteral("Quick-Erinnerung erstellen...")))
{
    setObjectName(QStringLiteral("MainMenu"));
    MnErzeugeTestNotizen->setVisible(false);
    MnQuickErinnerungErstellen->setVisible(false);
    // Their windows are not part of the program yet; whoever provides one enables its item.
    for (QAction *later : { MnGrundeinstellungen, MnPapierkorbAnzeigen, MnNotizSuchen, MnInfo, MnHilfe,
             MnQuickErinnerungErstellen })
        later->setEnabled(false);
}

QAction *MainMenu::item(const char *name, const QString &caption)
{
    QAction *action = addAction(caption);
    // Each action carries the given name as its objectName, so it can be looked up with findChild.
    action->setObjectName(QLatin1String(name));
    return action;
}

void MainMenu::applyProgramFolder(const QString &programFolder)
{
    // programFolder must end with a separator, since the marker name is joined by plain
    // concatenation: "/opt/merkos/" + "entwickler.vrm".
    MnErzeugeTestNotizen->setVisible(QFileInfo::exists(programFolder + QStringLiteral("entwickler.vrm")));
    MnQuickErinnerungErstellen->setVisible(
        QFileInfo::exists(programFolder + QStringLiteral("spezialfunktionen.dat")));
}

void MainMenu::setNotesHiddenByCommand(bool hidden)
{
    m_notesHidden = hidden;
    NbAlleNotizenAusblenden->setText(hidden ? m_showCaption : m_hideCaption);
}

void MainMenu::setHideAllCaptions(const QString &hide, const QString &show)
{
    m_hideCaption = hide;
    m_showCaption = show;
    // Reapplies the current state so that the visible caption switches to the new text at once.
    setNotesHiddenByCommand(m_notesHidden);
}
