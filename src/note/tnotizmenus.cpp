// The menus, tool bars and editing commands of the note window.

#include "tnotiz.h"

#include "note/notecontext.h"
#include "note/noteeditor.h"
#include "note/plainmessage.h"
#include "rtf/rtf.h"
#include "store/notestore.h"
#include "store/settings.h"
#include "store/valueforms.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QIcon>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPixmap>
#include <QPushButton>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextList>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Icons of the desktop's theme; a theme without the name falls back to the symbolic variant,
// which is all that newer themes such as Adwaita still carry.
QIcon themeIcon(const char *name)
{
    static const bool themeReady = [] {
        // Without a desktop session there may be no theme and no search path at all.
        QStringList paths = QIcon::themeSearchPaths();
        for (const QString &data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
            if (!paths.contains(data + QStringLiteral("/icons")))
                paths << data + QStringLiteral("/icons");
        }
        QIcon::setThemeSearchPaths(paths);
        if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == QLatin1String("hicolor"))
            QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
        // Setting the theme again drops what earlier look-ups cached without the fallback.
        QIcon::setThemeName(QIcon::themeName().isEmpty() ? QStringLiteral("hicolor") : QIcon::themeName());
        return true;
    }();
    Q_UNUSED(themeReady)
    const QString plain = QString::fromLatin1(name);
    QIcon icon = QIcon::fromTheme(plain);
    return icon.isNull() ? QIcon::fromTheme(plain + QStringLiteral("-symbolic")) : icon;
}

// The font dialog of the body: font, style and size, and the colour of the text.
bool askFont(QWidget *parent, QFont &font, QColor &color)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Schrift ändern"));
    auto *fonts = new QFontDialog(&dialog);
    fonts->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    fonts->setWindowFlags(Qt::Widget);
    fonts->setCurrentFont(font);
    // Escape reaches the embedded dialog first: it ends the whole dialog, not just that part.
    QObject::connect(fonts, &QDialog::rejected, &dialog, &QDialog::reject);
    auto *colorButton = new QPushButton(QStringLiteral("&Farbe..."), &dialog);
    QColor picked = color;
    const auto showColor = [colorButton, &picked] {
        QPixmap swatch(16, 16);
        swatch.fill(picked);
        colorButton->setIcon(swatch);
    };
    showColor();
    QObject::connect(colorButton, &QPushButton::clicked, &dialog, [&] {
        const QColor next = QColorDialog::getColor(picked, &dialog, QStringLiteral("Schriftfarbe"));
        if (next.isValid()) {
            picked = next;
            showColor();
        }
    });
    auto *buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto *row = new QHBoxLayout;
    row->addWidget(colorButton);
    row->addStretch();
    row->addWidget(buttons);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(fonts);
    layout->addLayout(row);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    font = fonts->currentFont();
    color = picked;
    return true;
}

} // namespace

// ---- Building -------------------------------------------------------------------------------

QAction *TNotiz::addItem(QMenu *menu, const char *name, const QString &caption, const QKeySequence &key,
    Mode mode, void (TNotiz::*handler)())
{
    auto *action = new QAction(caption, this);
    action->setObjectName(QString::fromLatin1(name));
    if (!key.isEmpty()) {
        action->setShortcut(key);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(action);
    }
    if (handler)
        connect(action, &QAction::triggered, this, handler);
    if (menu)
        menu->addAction(action);
    if (mode == Mode::View)
        m_viewActions.append(action);
    else if (mode == Mode::Edit)
        m_editActions.append(action);
    return action;
}

QAction *TNotiz::addButton(QToolBar *bar, const char *name, const char *icon, const QString &hint,
    void (TNotiz::*handler)(), int width)
{
    QAction *action = bar->addAction(themeIcon(icon), hint);
    action->setObjectName(QString::fromLatin1(name));
    action->setToolTip(hint);
    connect(action, &QAction::triggered, this, handler);
    if (QWidget *button = bar->widgetForAction(action)) {
        button->setObjectName(QString::fromLatin1(name));
        button->setFixedSize(width, bar == StandardButtons ? 24 : 22);
    }
    return action;
}

// Commands whose windows come with later parts of the program: present, shown, not yet usable.
void TNotiz::markForLater(QAction *action)
{
    action->setProperty("later", true);
    action->setEnabled(false);
}

bool TNotiz::ownsShortcut(const QKeySequence &key) const
{
    const QList<QAction *> all = actions();
    return std::any_of(all.cbegin(), all.cend(),
        [&key](const QAction *a) { return a->isEnabled() && a->shortcut() == key; });
}

void TNotiz::buildToolBars()
{
    const auto makeBar = [this](const char *name) {
        auto *bar = new QToolBar(this);
        bar->setObjectName(QString::fromLatin1(name));
        bar->setMovable(false);
        bar->setFloatable(false);
        bar->setIconSize(QSize(16, 16));
        bar->setContentsMargins(0, 0, 0, 0);
        bar->setStyleSheet(QStringLiteral("QToolBar { background: transparent; border: none; spacing: 0px; "
                                          "padding: 2px 1px; }"));
        return bar;
    };
    StandardButtons = makeBar("StandardButtons");
    addButton(StandardButtons, "SbNotizBearbeiten", "document-edit", QStringLiteral("Notiz bearbeiten"),
        &TNotiz::NotizBearbeiten);
    addButton(StandardButtons, "SbNeueNotiz", "document-new", QStringLiteral("neue Notiz erstellen"),
        &TNotiz::NeueNotizErstellen);
    markForLater(addButton(StandardButtons, "SbTitelAendern", "insert-text",
        QStringLiteral("Notiz-Titel ändern"), &TNotiz::NotizTitelTextAendern));
    markForLater(addButton(StandardButtons, "SbAlarm", "alarm", QStringLiteral("Erinnerung einstellen"),
        &TNotiz::AlarmEinstellen));
    addButton(StandardButtons, "SbKopieren", "edit-copy",
        QStringLiteral("markierten Text in die Zwischenablage kopieren"), &TNotiz::TextKopieren);
    markForLater(addButton(StandardButtons, "SbDrucken", "document-print", QStringLiteral("Notiz ausdrucken"),
        &TNotiz::NotizDrucken));
    markForLater(addButton(StandardButtons, "SbLoeschen", "edit-delete", QStringLiteral("Notiz löschen"),
        &TNotiz::NotizLoeschen));
    markForLater(addButton(StandardButtons, "SbNotizVersenden", "mail-send",
        QStringLiteral("Notiz im Netzwerk versenden"), &TNotiz::NotizImNetzwerkVersenden, 26));

    BearbeitenButtons = makeBar("BearbeitenButtons");
    QToolBar *bar = BearbeitenButtons;
    addButton(bar, "SbSpeichern", "document-save", QStringLiteral("Notiz speichern"), &TNotiz::saveClicked);
    addButton(
        bar, "SBSchriftart", "font-select", QStringLiteral("Schrift ändern..."), &TNotiz::SchriftartAendern);
    markForLater(addButton(bar, "SbTitelAendern2", "insert-text", QStringLiteral("Notiz-Titel ändern"),
        &TNotiz::NotizTitelTextAendern));
    markForLater(addButton(
        bar, "SbAlarm2", "alarm", QStringLiteral("Erinnerung einstellen"), &TNotiz::AlarmEinstellen));
    addButton(bar, "SbKopieren2", "edit-copy",
        QStringLiteral("markierten Text in die Zwischenablage kopieren"), &TNotiz::TextKopieren);
    addButton(bar, "SbAusschneiden", "edit-cut",
        QStringLiteral("markierten Text in die Zwischenablage kopieren und in der Notiz löschen"),
        &TNotiz::TextAusschneiden);
    addButton(bar, "SbEinfuegen", "edit-paste",
        QStringLiteral("Text aus der Zwischenablage an die aktuelle Position einfügen"),
        &TNotiz::TextEinfuegen);
    addButton(bar, "SbBildEinfuegen", "insert-image", QStringLiteral("eine Grafik einfügen"),
        &TNotiz::BildInNotizEinfuegen);
    auto *alignGroup = new QActionGroup(this);
    for (QAction *a : { addButton(bar, "SbLinksBuendig", "format-justify-left",
                            QStringLiteral("Text linksbündig ausrichten"), &TNotiz::LinksbuendigAusrichten),
             addButton(bar, "SbZentriert", "format-justify-center", QStringLiteral("Text zentrieren"),
                 &TNotiz::ZentriertAusrichten),
             addButton(bar, "SbRechts", "format-justify-right",
                 QStringLiteral("Text rechtsbündig ausrichten"), &TNotiz::RechtsbuendigAusrichten) }) {
        a->setCheckable(true);
        alignGroup->addAction(a);
    }
    findChild<QAction *>(QStringLiteral("SbLinksBuendig"))->setChecked(true);
    addButton(
        bar, "SbListe", "view-list-bullet", QStringLiteral("Aufzählung"), &TNotiz::TextAlsListeFormatieren)
        ->setCheckable(true);
    addButton(
        bar, "SbNotizFarbe", "color-select", QStringLiteral("Notizfarbe ändern"), &TNotiz::NotizFarbeAendern);
    addButton(bar, "SbZeichenHintergrund", "format-text-rich", QStringLiteral("Zeichenhintergrund ändern"),
        &TNotiz::ZeichenHintergrundAendern);
    markForLater(addButton(
        bar, "SbLoeschen2", "edit-delete", QStringLiteral("Notiz löschen"), &TNotiz::NotizLoeschen));
}

void TNotiz::buildMenus()
{
    buildViewMenu();
    buildEditMenu();
    titelmenu = new QMenu(this);
    titelmenu->setObjectName(QStringLiteral("titelmenu"));
    markForLater(addItem(titelmenu, "MnTitelAendern3", QStringLiteral("&Titel ändern..."), {}, Mode::Any,
        &TNotiz::NotizTitelTextAendern));
    addItem(titelmenu, "Notizverstecken1", QStringLiteral("Notiz verstecken"), {}, Mode::Any,
        &TNotiz::NotizVerstecken);
    markForLater(addItem(
        titelmenu, "MnLoeschen3", QStringLiteral("Notiz löschen"), {}, Mode::Any, &TNotiz::NotizLoeschen));

    // The headline action belongs to the window, not to a menu: F2 works in both modes.
    addItem(nullptr, "AllesfettFormatierenAction", QStringLiteral("Überschrift"), Qt::Key_F2, Mode::Any,
        &TNotiz::AllesfettFormatierenActionExecute);
}

void TNotiz::buildViewMenu()
{
    view_menu = new QMenu(this);
    view_menu->setObjectName(QStringLiteral("view_menu"));
    QMenu *m = view_menu;
    const Mode v = Mode::View;
    addItem(m, "MnBearbeiten", QStringLiteral("Bearbeiten"), QKeySequence(QStringLiteral("Ctrl+B")), v,
        &TNotiz::NotizBearbeiten)
        ->setIcon(themeIcon("document-edit"));
    markForLater(addItem(m, "MnDrucken", QStringLiteral("Drucken"), QKeySequence(QStringLiteral("Ctrl+P")), v,
        &TNotiz::NotizDrucken));
    markForLater(addItem(m, "MnNotizSenden", QStringLiteral("Notiz im Netzwerk versenden"),
        QKeySequence(QStringLiteral("Ctrl+Alt+N")), v, &TNotiz::NotizImNetzwerkVersenden));
    markForLater(addItem(m, "MnErinnerung2", QStringLiteral("Erinnerung..."),
        QKeySequence(QStringLiteral("Ctrl+E")), v, &TNotiz::AlarmEinstellen));
    m->addSeparator();
    addItem(m, "MnImmerSichtbar", QStringLiteral("Immer sichtbar"), {}, v, &TNotiz::NotizImmerSichtbar)
        ->setCheckable(true);
    QAction *buttons = addItem(
        m, "MnButtonsSichtbar", QStringLiteral("Buttons sichtbar"), {}, v, &TNotiz::StandardButtonsSichtbar);
    buttons->setCheckable(true);
    buttons->setChecked(true);
    addItem(m, "MnVerstecken", QStringLiteral("Notiz verstecken"), QKeySequence(QStringLiteral("Ctrl+H")), v,
        &TNotiz::NotizVerstecken);
    addItem(m, "MnNotizHoeheAnpassen", QStringLiteral("Notizhöhe anpassen"), {}, v,
        &TNotiz::MnNotizHoeheAnpassenClick);
    m->addSeparator();
    addItem(m, "MnKopieren2", QStringLiteral("Kopieren"), QKeySequence(QStringLiteral("Ctrl+C")), v,
        &TNotiz::TextKopieren)
        ->setIcon(themeIcon("edit-copy"));
    addItem(m, "MnAllesMarkieren2", QStringLiteral("Alles markieren"), QKeySequence(QStringLiteral("Ctrl+A")),
        v, &TNotiz::AllesMarkieren);
    addItem(m, "MnNeueNotiz", QStringLiteral("Neue Notiz"), QKeySequence(QStringLiteral("Ctrl+N")), v,
        &TNotiz::NeueNotizErstellen)
        ->setIcon(themeIcon("document-new"));
    markForLater(addItem(m, "MnLoeschen", QStringLiteral("Notiz löschen"),
        QKeySequence(QStringLiteral("Ctrl+L")), v, &TNotiz::NotizLoeschen));
    markForLater(addItem(
        m, "MnExportieren", QStringLiteral("Notiz exportieren..."), {}, v, &TNotiz::MnExportierenClick));
    markForLater(addItem(m, "MnUnsichtbareNotizen", QStringLiteral("Notiz-Übersicht..."), {}, v,
        &TNotiz::MnUnsichtbareNotizenClick));
    m->addSeparator();
    markForLater(addItem(m, "MnGrundeinstellungen", QStringLiteral("Grundeinstellungen"),
        QKeySequence(QStringLiteral("Ctrl+G")), v, &TNotiz::ZeigeGrundeinstellungen));
    addItem(m, "MnHilfe", QStringLiteral("Hilfe"), Qt::Key_F1, v, &TNotiz::MnHilfeClick);
    addItem(m, "MnBeenden", QStringLiteral("Merkflitzer beenden"), QKeySequence(QStringLiteral("Ctrl+Q")), v,
        &TNotiz::MerkflitzerBeenden);
}

void TNotiz::buildEditMenu()
{
    bearbeiten_menu = new QMenu(this);
    bearbeiten_menu->setObjectName(QStringLiteral("bearbeiten_menu"));
    QMenu *m = bearbeiten_menu;
    const Mode e = Mode::Edit;
    addItem(m, "MnSpeichern", QStringLiteral("Speichern"), QKeySequence(QStringLiteral("Ctrl+S")), e,
        &TNotiz::saveClicked)
        ->setIcon(themeIcon("document-save"));
    addItem(m, "MnAenderungenVerwerfen", QStringLiteral("Änderungen verwerfen"),
        QKeySequence(QStringLiteral("Ctrl+Alt+V")), e, &TNotiz::AenderungenVerwerfen);
    QAction *buttons = addItem(m, "MnButtonsSichtbar2", QStringLiteral("Buttons sichtbar"), {}, e,
        &TNotiz::BearbeitenButtonsSichtbar);
    buttons->setCheckable(true);
    buttons->setChecked(true);
    m->addSeparator();
    buildEditSubmenus(m);
    markForLater(addItem(m, "MnTitelAendern", QStringLiteral("Titel ändern..."),
        QKeySequence(QStringLiteral("Ctrl+T")), e, &TNotiz::NotizTitelTextAendern));
    m->addSeparator();
    markForLater(addItem(m, "MnErinnerung", QStringLiteral("Erinnerung..."),
        QKeySequence(QStringLiteral("Ctrl+E")), e, &TNotiz::AlarmEinstellen));
    // Ctrl+L belongs to "Liste" above; this item only shows the key.
    markForLater(addItem(m, "MnLoeschen2",
        QStringLiteral("Notiz löschen\t")
            + QKeySequence(QStringLiteral("Ctrl+L")).toString(QKeySequence::NativeText),
        {}, e, &TNotiz::NotizLoeschen));
    addItem(m, "MnHilfe2", QStringLiteral("Hilfe"), Qt::Key_F1, e, &TNotiz::showEditModeHelp);
}

void TNotiz::buildEditSubmenus(QMenu *menu)
{
    const Mode e = Mode::Edit;
    QMenu *format = menu->addMenu(QStringLiteral("Formatierung"));
    format->setObjectName(QStringLiteral("MnFormatierung"));
    addItem(format, "MnZeichen", QStringLiteral("Zeichen..."), QKeySequence(QStringLiteral("Ctrl+Y")), e,
        &TNotiz::SchriftartAendern);
    const auto toggle = [&](const char *name, const QString &caption, const char *key, void (TNotiz::*h)()) {
        addItem(format, name, caption, QKeySequence(QString::fromLatin1(key)), e, h)->setCheckable(true);
    };
    toggle("MnFett", QStringLiteral("Fett"), "Ctrl+F", &TNotiz::FettFormatieren);
    toggle("MnKursiv", QStringLiteral("Kursiv"), "Ctrl+K", &TNotiz::KursivFormatieren);
    toggle("MnUnterstrichen", QStringLiteral("Unterstrichen"), "Ctrl+U", &TNotiz::UnterstrichenFormatieren);
    toggle("MnDurchgestrichen", QStringLiteral("Durchgestrichen"), "Ctrl+D", &TNotiz::TextDurchstreichen);
    format->addSeparator();
    addItem(format, "MnGroesser", QStringLiteral("Grösser"), QKeySequence(QStringLiteral("Ctrl+F2")), e,
        &TNotiz::SchriftGroesser);
    addItem(format, "MnKleiner", QStringLiteral("Kleiner"), QKeySequence(QStringLiteral("Ctrl+F1")), e,
        &TNotiz::SchriftKleiner);
    format->addSeparator();
    auto *alignGroup = new QActionGroup(this);
    for (QAction *a : { addItem(format, "MnLinksbuendig", QStringLiteral("linksbündig"),
                            QKeySequence(QStringLiteral("Ctrl+Alt+L")), e, &TNotiz::LinksbuendigAusrichten),
             addItem(format, "MnZentriert", QStringLiteral("zentriert"),
                 QKeySequence(QStringLiteral("Ctrl+Alt+Z")), e, &TNotiz::ZentriertAusrichten),
             addItem(format, "MnRechtsbuendig", QStringLiteral("rechtsbündig"),
                 QKeySequence(QStringLiteral("Ctrl+Alt+R")), e, &TNotiz::RechtsbuendigAusrichten) }) {
        a->setCheckable(true);
        alignGroup->addAction(a);
    }
    findChild<QAction *>(QStringLiteral("MnLinksbuendig"))->setChecked(true);
    addItem(format, "MnListe", QStringLiteral("Liste"), QKeySequence(QStringLiteral("Ctrl+L")), e,
        &TNotiz::TextAlsListeFormatieren)
        ->setCheckable(true);
    format->addSeparator();
    addItem(format, "MnZeichenHintergrund", QStringLiteral("Zeichenhintergrund"),
        QKeySequence(QStringLiteral("Ctrl+H")), e, &TNotiz::ZeichenHintergrundAendern);
    addItem(format, "MnZeichenHintergrundZuruecksetzen", QStringLiteral("Zeichenhintergrund zurücksetzen"),
        QKeySequence(QStringLiteral("Ctrl+Alt+H")), e, &TNotiz::ZeichenHintergrundFarbeZuruecksetzen);
    addItem(format, "MnNotizHintergrund", QStringLiteral("Notizhintergrund"),
        QKeySequence(QStringLiteral("Ctrl+N")), e, &TNotiz::NotizFarbeAendern);

    QMenu *text = menu->addMenu(QStringLiteral("Text bearbeiten"));
    text->setObjectName(QStringLiteral("MnTextBearbeiten"));
    addItem(text, "MnKopieren", QStringLiteral("Kopieren"), QKeySequence(QStringLiteral("Ctrl+C")), e,
        &TNotiz::TextKopieren)
        ->setIcon(themeIcon("edit-copy"));
    addItem(text, "MnAusschneiden", QStringLiteral("Ausschneiden"), QKeySequence(QStringLiteral("Ctrl+X")), e,
        &TNotiz::TextAusschneiden)
        ->setIcon(themeIcon("edit-cut"));
    addItem(text, "MnEinfuegen", QStringLiteral("Einfügen"), QKeySequence(QStringLiteral("Ctrl+V")), e,
        &TNotiz::TextEinfuegen)
        ->setIcon(themeIcon("edit-paste"));
    addItem(text, "MnUnformatiertEinfuegen", QStringLiteral("unformatiert einfügen"),
        QKeySequence(QStringLiteral("Ctrl+W")), e, &TNotiz::UnformatiertEinfuegen);
    addItem(text, "MnEinfuegenSpezial", QStringLiteral("Einfügen spezial..."),
        QKeySequence(QStringLiteral("Ctrl+Q")), e, &TNotiz::EinfuegenSpezial);
    QMenu *dates = text->addMenu(QStringLiteral("Datum && Zeit..."));
    dates->setObjectName(QStringLiteral("MnDatumZeit"));
    addItem(dates, "MnDatumEinfuegen", QStringLiteral("Datum"), {}, e, &TNotiz::MnDatumEinfuegenClick);
    addItem(dates, "MnZeitEinfuegen", QStringLiteral("Zeit"), {}, e, &TNotiz::MnZeitEinfuegenClick);
    addItem(dates, "MnDatumUndZeitEinfuegen", QStringLiteral("Datum und Zeit"),
        QKeySequence(QStringLiteral("Ctrl+B")), e, &TNotiz::MnDatumUndZeitEinfuegenClick);
    addItem(text, "MnDateiLink", QStringLiteral("Datei-Link einfügen"),
        QKeySequence(QStringLiteral("Ctrl+Alt+D")), e, &TNotiz::MnDateiLinkClick);
    addItem(text, "MnBildEinfuegen", QStringLiteral("Bild Einfügen"),
        QKeySequence(QStringLiteral("Ctrl+Alt+B")), e, &TNotiz::BildInNotizEinfuegen)
        ->setIcon(themeIcon("insert-image"));
    addItem(text, "MnOleObjektEinfuegen", QStringLiteral("OLE-Obkjekt einfügen"),
        QKeySequence(QStringLiteral("Ctrl+O")), e, &TNotiz::OLEObjektEinfuegen);
    addItem(text, "MnAllesMarkieren", QStringLiteral("Alles markieren"),
        QKeySequence(QStringLiteral("Ctrl+A")), e, &TNotiz::AllesMarkieren);
    addItem(text, "MnRueckgaengig", QStringLiteral("Rückgängig"), QKeySequence(QStringLiteral("Ctrl+Z")), e,
        &TNotiz::Rueckgaengig)
        ->setIcon(themeIcon("edit-undo"));
    text->addSeparator();
    addItem(text, "MnRTFDateiImportieren", QStringLiteral("RTF-Datei importieren"),
        QKeySequence(QStringLiteral("Ctrl+I")), e, &TNotiz::RTFDateiImportieren);
}

// ---- Commands of other parts of the program -------------------------------------------------

void TNotiz::saveClicked()
{
    NotizSpeichern();
}

void TNotiz::NeueNotizErstellen()
{
    Q_EMIT newNoteWanted();
}

void TNotiz::MerkflitzerBeenden()
{
    Q_EMIT exitWanted();
}

void TNotiz::MnHilfeClick()
{
    Q_EMIT helpWanted(1003);
}

void TNotiz::showEditModeHelp()
{
    Q_EMIT helpWanted(1002);
}

// Printing, deleting, sending, alarms, the title dialog, export, the overview and the settings
// dialog are windows of their own that come with later parts; their items stay disabled.
void TNotiz::NotizDrucken() { }
void TNotiz::NotizLoeschen() { }
void TNotiz::NotizImNetzwerkVersenden() { }
void TNotiz::AlarmEinstellen() { }
void TNotiz::NotizTitelTextAendern() { }
void TNotiz::MnExportierenClick() { }
void TNotiz::MnUnsichtbareNotizenClick() { }
void TNotiz::ZeigeGrundeinstellungen() { }

// ---- Dialogs --------------------------------------------------------------------------------

void TNotiz::runDialog(const std::function<void()> &dialog)
{
    // While a dialog of the program is open, notes do not jump forward on mouse contact.
    const NoteContext::DialogScope open(m_context);
    dialog();
}

void TNotiz::NotizFarbeAendern()
{
    runDialog([this] {
        const QColor color
            = QColorDialog::getColor(colorRefToQColor(m_noteColor), this, QStringLiteral("Notizfarbe"));
        if (!color.isValid())
            return;
        setNoteColor(colorRefFromQColor(color));
        m_context.store().setColor(m_number, m_noteColor);
        m_context.store().flush();
    });
}

void TNotiz::SchriftartAendern()
{
    runDialog([this] {
        // The dialog shows what the caret's text looks like, with the body's own defaults for
        // whatever the text does not set itself.
        const QTextCharFormat before = Memo->currentCharFormat();
        const QFont shown = before.font().resolve(Memo->document()->defaultFont());
        const QColor shownColor = before.foreground().style() == Qt::NoBrush
            ? Memo->palette().color(QPalette::Text)
            : before.foreground().color();
        QFont chosen = shown;
        QColor chosenColor = shownColor;
        if (askFont(this, chosen, chosenColor))
            Memo->mergeCurrentCharFormat(NoteEditor::fontChange(shown, shownColor, chosen, chosenColor));
    });
}

void TNotiz::ZeichenHintergrundAendern()
{
    runDialog([this] {
        const QBrush current = Memo->currentCharFormat().background();
        const QColor initial
            = current.style() == Qt::NoBrush ? colorRefToQColor(m_noteColor) : current.color();
        const QColor color = QColorDialog::getColor(initial, this, QStringLiteral("Zeichenhintergrund"));
        if (!color.isValid())
            return;
        QTextCharFormat change;
        change.setBackground(color);
        Memo->mergeCurrentCharFormat(change);
    });
}

void TNotiz::ZeichenHintergrundFarbeZuruecksetzen()
{
    Memo->clearCharBackground();
}

// ---- Character and paragraph formatting -----------------------------------------------------

void TNotiz::FettFormatieren()
{
    QTextCharFormat change;
    change.setFontWeight(
        findChild<QAction *>(QStringLiteral("MnFett"))->isChecked() ? QFont::Bold : QFont::Normal);
    Memo->mergeCurrentCharFormat(change);
}

void TNotiz::KursivFormatieren()
{
    QTextCharFormat change;
    change.setFontItalic(findChild<QAction *>(QStringLiteral("MnKursiv"))->isChecked());
    Memo->mergeCurrentCharFormat(change);
}

void TNotiz::UnterstrichenFormatieren()
{
    QTextCharFormat change;
    change.setFontUnderline(findChild<QAction *>(QStringLiteral("MnUnterstrichen"))->isChecked());
    Memo->mergeCurrentCharFormat(change);
}

void TNotiz::TextDurchstreichen()
{
    QTextCharFormat change;
    change.setFontStrikeOut(findChild<QAction *>(QStringLiteral("MnDurchgestrichen"))->isChecked());
    Memo->mergeCurrentCharFormat(change);
}

void TNotiz::SchriftGroesser()
{
    Memo->stepFontSize(m_context.fontSizes(), +1);
}

void TNotiz::SchriftKleiner()
{
    Memo->stepFontSize(m_context.fontSizes(), -1);
}

void TNotiz::setAlignment(Qt::Alignment alignment)
{
    Memo->setAlignment(alignment);
    memoSelectionChange();
}

void TNotiz::LinksbuendigAusrichten()
{
    setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
}

void TNotiz::ZentriertAusrichten()
{
    setAlignment(Qt::AlignHCenter);
}

void TNotiz::RechtsbuendigAusrichten()
{
    setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
}

void TNotiz::TextAlsListeFormatieren()
{
    // The check as it was before the click decides (a checkable item has already flipped it).
    const bool wasOn = Memo->isBulleted();
    m_updatingChecks = true;
    Memo->setBullets(!wasOn);
    m_updatingChecks = false;
    memoSelectionChange();
}

void TNotiz::memoSelectionChange()
{
    if (m_updatingChecks || Memo->textCursor().isNull())
        return;
    m_updatingChecks = true;
    const QTextCharFormat format = Memo->currentCharFormat();
    const auto check = [this](const char *name, bool on) {
        findChild<QAction *>(QString::fromLatin1(name))->setChecked(on);
    };
    check("MnFett", format.fontWeight() >= QFont::Bold);
    check("MnKursiv", format.fontItalic());
    check("MnUnterstrichen", format.fontUnderline());
    check("MnDurchgestrichen", format.fontStrikeOut());
    const Qt::Alignment alignment = Memo->alignment() & Qt::AlignHorizontal_Mask;
    if (alignment & Qt::AlignHCenter) {
        check("MnZentriert", true);
        check("SbZentriert", true);
    } else if (alignment & Qt::AlignRight) {
        check("MnRechtsbuendig", true);
        check("SbRechts", true);
    } else if (alignment & (Qt::AlignLeft | Qt::AlignLeading)) {
        check("MnLinksbuendig", true);
        check("SbLinksBuendig", true);
    }
    const bool bulleted = Memo->isBulleted();
    check("MnListe", bulleted);
    check("SbListe", bulleted);
    if (!bulleted)
        Memo->clearIndentWithoutBullets();
    m_updatingChecks = false;
}

// ---- Clipboard ------------------------------------------------------------------------------

void TNotiz::TextKopieren()
{
    Memo->copy();
}

void TNotiz::TextAusschneiden()
{
    Memo->cut();
}

void TNotiz::TextEinfuegen()
{
    Memo->paste();
}

void TNotiz::UnformatiertEinfuegen()
{
    Memo->insertPlainText(QApplication::clipboard()->text());
}

void TNotiz::EinfuegenSpezial()
{
    const QMimeData *data = QApplication::clipboard()->mimeData();
    const QList<NoteEditor::PasteForm> forms = NoteEditor::pasteForms(data);
    if (forms.isEmpty())
        return;
    QStringList captions;
    for (NoteEditor::PasteForm form : forms)
        captions << NoteEditor::pasteFormCaption(form);
    runDialog([&] {
        bool ok = false;
        const QString chosen = QInputDialog::getItem(this, QStringLiteral("Einfügen spezial"),
            QStringLiteral("Einfügen als:"), captions, 0, false, &ok);
        if (ok && captions.contains(chosen))
            Memo->pasteAs(QApplication::clipboard()->mimeData(), forms.at(captions.indexOf(chosen)));
    });
}

void TNotiz::AllesMarkieren()
{
    Memo->selectAll();
}

void TNotiz::Rueckgaengig()
{
    Memo->undoSteps(3);
}

// ---- Insertions -----------------------------------------------------------------------------

void TNotiz::MnDatumEinfuegenClick()
{
    Memo->insertPlainText(shortDateText(QDate::currentDate()));
}

void TNotiz::MnZeitEinfuegenClick()
{
    Memo->insertPlainText(longTimeText(QTime::currentTime()));
}

void TNotiz::MnDatumUndZeitEinfuegenClick()
{
    Memo->insertPlainText(dateTimeText(QDateTime::currentDateTime()));
}

void TNotiz::MnDateiLinkClick()
{
    QString path;
    runDialog([&] { path = QFileDialog::getOpenFileName(this, QStringLiteral("Datei-Link einfügen")); });
    if (path.isEmpty())
        return;
    Memo->insertPlainText(NoteEditor::fileLink(path));
}

void TNotiz::BildInNotizEinfuegen()
{
    QString path;
    runDialog([&] {
        path = QFileDialog::getOpenFileName(this, QStringLiteral("Bild einfügen"), QString(),
            QStringLiteral("Alle (*.gif *.jpg *.jpeg *.bmp *.GIF *.JPG *.JPEG *.BMP);;"
                           "CompuServe GIF Image (*.gif *.GIF);;JPEG-Grafikdatei (*.jpg *.JPG);;"
                           "JPEG-Grafikdatei (*.jpeg *.JPEG);;Bitmaps (*.bmp *.BMP)"));
    });
    if (path.isEmpty())
        return;
    if (Memo->insertPictureFile(path) == NoteEditor::PictureResult::Failed)
        plainMessage(this, QMessageBox::Warning, QStringLiteral("Bild einfügen"),
            QStringLiteral("Die Grafik \"%1\" konnte nicht gelesen werden.")
                .arg(QDir::toNativeSeparators(path)));
}

void TNotiz::OLEObjektEinfuegen()
{
    QString path;
    runDialog([&] {
        path = QFileDialog::getOpenFileName(this, QStringLiteral("Objekt einfügen"), QString(),
            QStringLiteral("Bilder (*.png *.jpg *.jpeg *.gif *.bmp *.svg *.ico "
                           "*.PNG *.JPG *.JPEG *.GIF *.BMP);;alle Dateien (*)"));
    });
    if (!path.isEmpty() && !Memo->insertImageFile(path))
        plainMessage(this, QMessageBox::Warning, QStringLiteral("Objekt einfügen"),
            QStringLiteral("Die Datei \"%1\" konnte nicht als Bild eingefügt werden.")
                .arg(QDir::toNativeSeparators(path)));
}

void TNotiz::RTFDateiImportieren()
{
    QString path;
    runDialog([&] {
        path = QFileDialog::getOpenFileName(this, QStringLiteral("RTF-Datei importieren"), QString(),
            QStringLiteral("RTF-Dateien (*.rtf *.RTF);;Text-Dateien (*.txt *.TXT);;"
                           "Merkflitzer2000-Notizen (*.wpq *.WPQ);;alle Dateien (*)"));
    });
    if (path.isEmpty())
        return;
    if (!Memo->importFile(path))
        plainMessage(this, QMessageBox::Warning, QStringLiteral("RTF-Datei importieren"),
            QStringLiteral("Die Datei \"%1\" konnte nicht gelesen werden.")
                .arg(QDir::toNativeSeparators(path)));
}

// ---- Headline -------------------------------------------------------------------------------

void TNotiz::AllesfettFormatierenActionExecute()
{
    QTextCursor cursor(Memo->document());
    cursor.select(QTextCursor::Document);
    QTextCharFormat headline;
    headline.setFontFamilies({ QStringLiteral("Arial Black") });
    headline.setFontWeight(QFont::Bold);
    headline.setFontItalic(false);
    headline.setFontUnderline(false);
    headline.setFontStrikeOut(false);
    headline.setFontPointSize(26);
    cursor.mergeCharFormat(headline);
    QTextCursor caret(Memo->document());
    caret.setPosition(qMin(1, Memo->document()->characterCount() - 1));
    Memo->setTextCursor(caret);
    resize(350, height());
    MnNotizHoeheAnpassenClick();
}
