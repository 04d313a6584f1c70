// The menus, tool bars and editing commands of the note window.

#include "tnotiz.h"

#include "note/builtinicons.h"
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
#include <QHash>
#include <QIcon>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMetaEnum>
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
    // Runs once per process, before the first look-up: it sets the theme search paths and the
    // fallback theme. The bool only gives the static initialiser something to hold.
    static const bool themeReady = [] {
        // Without a desktop session there may be no theme and no search path at all.
        QStringList paths = QIcon::themeSearchPaths();
        // Each generic data location's "icons" folder is appended only when the list lacks it, so
        // the paths Qt already has keep their order and nothing is listed twice.
        for (const QString &data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
            if (!paths.contains(data + QStringLiteral("/icons")))
                paths << data + QStringLiteral("/icons");
        }
        QIcon::setThemeSearchPaths(paths);
        // An empty fallback, or hicolor, is replaced by Adwaita. Any other fallback that the
        // platform set stays as it is.
        if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == QLatin1String("hicolor"))
            QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
        // Setting the theme again drops what earlier look-ups cached without the fallback.
        QIcon::setThemeName(QIcon::themeName().isEmpty() ? QStringLiteral("hicolor") : QIcon::themeName());
        // The value itself is never used; only the side effects of the lambda matter.
        return true;
    }();
    Q_UNUSED(themeReady)
    // Every note shows the same few icons: each is looked up once and shared.
    static QHash<const char *, QIcon> icons;
    // The cache is keyed by the pointer, not by the characters. A name passed through the same
    // literal is found again, while equal text at another address is looked up anew and gets its
    // own entry.
    const auto found = icons.constFind(name);
    if (found != icons.cend())
        return *found;
    const QString plain = QString::fromLatin1(name);
    // The look-up order is the plain theme name, then its "-symbolic" variant, then the program's
    // built-in icon.
    QIcon icon = QIcon::fromTheme(plain);
    if (icon.isNull())
        icon = QIcon::fromTheme(plain + QStringLiteral("-symbolic"));
    if (icon.isNull())
        icon = builtInIcon(plain);
    // Whatever the last step gave is cached, a null icon included, so a name is never searched in
    // the theme a second time.
    icons.insert(name, icon);
    return icon;
}

// Ends the dialog it belongs to with OK when Enter reaches the watched widget.
class EnterAccepts final : public QObject
{
public:
    // The dialog is the parent, so the filter is destroyed with it. The filter must not outlive
    // the dialog it calls accept() on.
    explicit EnterAccepts(QDialog *dialog)
        : QObject(dialog)
        , m_dialog(dialog)
    { }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only Return or Enter with no modifier other than the keypad flag counts. Shift+Enter,
        // Ctrl+Enter and the like pass on to the watched widget.
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
                && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
                // The event is consumed, so the embedded font dialog does not also handle the key
                // after the outer dialog has closed.
                event->accept();
                m_dialog->accept();
                return true;
            }
        }
        // Every other event takes the normal path.
        return QObject::eventFilter(watched, event);
    }

private:
    QDialog *m_dialog;
};

// The font dialog of the body: font, style and size, and the colour of the text.
bool askFont(QWidget *parent, QFont &font, QColor &color)
{
    // Returns false on cancel, leaving font and color untouched. On OK it writes both. The
    // embedded QFontDialog is only a widget here: it has no buttons of its own, and the outer
    // dialog supplies OK, Abbrechen and the colour button.
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Schrift ändern"));
    auto *fonts = new QFontDialog(&dialog);
    fonts->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    // Turns the font dialog into a plain child widget, so it is laid out inside the outer dialog
    // instead of opening as a window of its own.
    fonts->setWindowFlags(Qt::Widget);
    fonts->setCurrentFont(font);
    // What the dialog shows may differ from the font (a family that is not installed shows as
    // its substitute): only what the user changes from here counts.
    const QFont offered = fonts->currentFont();
    // Keys reach the embedded dialog first. Escape ends the whole dialog, not just that part;
    // Enter (in a list or a field of it) takes the font, as OK does.
    QObject::connect(fonts, &QDialog::rejected, &dialog, &QDialog::reject);
    QObject::connect(fonts, &QDialog::accepted, &dialog, &QDialog::accept);
    fonts->installEventFilter(new EnterAccepts(&dialog));
    auto *colorButton = new QPushButton(QStringLiteral("&Farbe..."), &dialog);
    // The working colour: only the colour button changes it, and color takes it over only on OK.
    QColor picked = color;
    // Paints the colour as a 16×16 swatch on the button's icon. It runs once at the start, so the
    // button shows the current colour before any change.
    const auto showColor = [colorButton, &picked] {
        QPixmap swatch(16, 16);
        swatch.fill(picked);
        colorButton->setIcon(swatch);
    };
    showColor();
    // The lambda captures the locals by reference. It can only run inside dialog.exec() below,
    // while they still exist.
    QObject::connect(colorButton, &QPushButton::clicked, &dialog, [&] {
        // A cancelled colour dialog returns an invalid colour, which leaves picked and the swatch
        // as they were.
        const QColor next = QColorDialog::getColor(picked, &dialog, QStringLiteral("Schriftfarbe"));
        if (next.isValid()) {
            picked = next;
            showColor();
        }
    });
    auto *buttons = new QDialogButtonBox(&dialog);
    // OK is the default button, so Enter in the outer dialog's own widgets accepts as well.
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
    // Gets the font the caller passed, the font the dialog first showed, and the font it shows
    // now, so that a substituted family the user never touched is not written back as a change.
    font = NoteEditor::dialogChoice(font, offered, fonts->currentFont());
    color = picked;
    return true;
}

} // namespace

// ---- Building -------------------------------------------------------------------------------

TNotiz *TNotiz::s_shortcutOwner = nullptr;

// Creates a menu item owned by the note and stores it in the slot of its enumerator. A key is only
// recorded here; takeShortcuts() sets it later. The mode decides which list, if any,
// enableActionsForMode() switches.
QAction *TNotiz::addItem(
    QMenu *menu, Action id, const QString &caption, QKeyCombination key, Mode mode, void (TNotiz::*handler)())
{
    auto *action = new QAction(caption, this);
    // QMetaEnum turns the enumerator into its name, e.g. Action::MnFett becomes "MnFett".
    action->setObjectName(QString::fromLatin1(QMetaEnum::fromType<Action>().valueToKey(int(id))));
    m_actions[size_t(id)] = action;
    // A default-constructed QKeyCombination, as the {} arguments give, has Qt::Key_unknown, so
    // those items get no key.
    if (key.key() != Qt::Key_unknown) {
        // The key itself is registered only while this note holds the keys (takeShortcuts).
        m_keys[size_t(id)] = key;
        // The key fires only while the focus is inside this note. Adding the action to the window
        // lets the key work without the menu being open.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(action);
    }
    // A null handler leaves the action unconnected.
    if (handler)
        connect(action, &QAction::triggered, this, handler);
    // A null menu is used for the window's own headline action, which lives in no menu.
    if (menu)
        menu->addAction(action);
    // Mode::Any items go into neither list, so they stay enabled in both modes.
    if (mode == Mode::View)
        m_viewActions.append(action);
    else if (mode == Mode::Edit)
        m_editActions.append(action);
    return action;
}

// Adds a tool-bar button, named like its enumerator and stored in the same slot array as the menu
// items. Buttons get no keys. The button is width pixels wide (23 by default) and 24 px high on
// the view bar, 22 px on the edit bar.
QAction *TNotiz::addButton(
    QToolBar *bar, Action id, const char *icon, const QString &hint, void (TNotiz::*handler)(), int width)
{
    QAction *action = bar->addAction(themeIcon(icon), hint);
    const QString name = QString::fromLatin1(QMetaEnum::fromType<Action>().valueToKey(int(id)));
    action->setObjectName(name);
    action->setToolTip(hint);
    m_actions[size_t(id)] = action;
    connect(action, &QAction::triggered, this, handler);
    // No size is set when the bar gives no widget for the action.
    if (QWidget *button = bar->widgetForAction(action)) {
        button->setObjectName(name);
        button->setFixedSize(width, bar == StandardButtons ? 24 : 22);
    }
    return action;
}

// Builds the owner of an action on first demand. This relies on the enum's order: every id from
// SbSpeichern on belongs to the edit bar, ids from SbNotizBearbeiten up to it to the view bar, and
// all earlier ones, AllesfettFormatierenAction included, to the menus. SbAlarm, for example, falls
// between the two and builds the view bar.
QAction *TNotiz::action(Action id)
{
    if (!m_actions[size_t(id)]) {
        if (id >= Action::SbSpeichern)
            buildEditBar();
        else if (id >= Action::SbNotizBearbeiten)
            buildViewBar();
        else
            ensureMenus();
    }
    return m_actions[size_t(id)];
}

// Does nothing for an action whose menu or bar does not exist yet, so check updates may name items
// that were never built.
void TNotiz::setChecked(Action id, bool on)
{
    if (QAction *a = m_actions[size_t(id)])
        a->setChecked(on);
}

// True when any enabled action of the window carries the key. Only the key owner's actions have
// their keys set, and disabled items of the other mode are ignored, so other notes find no match.
bool TNotiz::ownsShortcut(const QKeySequence &key) const
{
    const QList<QAction *> all = actions();
    return std::any_of(all.cbegin(), all.cend(),
        [&key](const QAction *a) { return a->isEnabled() && a->shortcut() == key; });
}

// Every registered key costs every other key of the program time (Qt keeps one list of them
// all), so only the note the user works with registers its own.
void TNotiz::takeShortcuts()
{
    // Already the owner: the keys are set and nothing changes.
    if (s_shortcutOwner == this)
        return;
    // The menus are built first. Every recorded key belongs to an item created by addItem, so each
    // slot read below has an action.
    ensureMenus();
    // The previous owner clears its keys before this note sets its own, so at most one window
    // carries them at a time.
    if (s_shortcutOwner)
        s_shortcutOwner->dropShortcuts();
    s_shortcutOwner = this;
    // Only entries with a recorded key are touched. Tool-bar buttons and keyless items keep no
    // shortcut at all.
    for (size_t i = 0; i < m_keys.size(); ++i) {
        if (m_keys[i].key() != Qt::Key_unknown)
            m_actions[i]->setShortcut(m_keys[i]);
    }
}

void TNotiz::dropShortcuts()
{
    // Mirrors takeShortcuts(): every recorded key is replaced by an empty sequence.
    for (size_t i = 0; i < m_keys.size(); ++i) {
        if (m_keys[i].key() != Qt::Key_unknown)
            m_actions[i]->setShortcut(QKeySequence());
    }
    // A note that is not the owner only clears its own keys. The static pointer is reset only by
    // its owner.
    if (s_shortcutOwner == this)
        s_shortcutOwner = nullptr;
}

// takeShortcuts() also builds the menus, so the selected member points to an existing menu before
// popup() dereferences it.
void TNotiz::popupMenu(QMenu *TNotiz::*menu, const QPoint &globalPos)
{
    takeShortcuts(); // the menu shows the keys
    (this->*menu)->popup(globalPos);
}

// The bars cannot be moved or floated. Their style sheet makes them transparent and borderless, so
// the note's colour shows behind the buttons.
QToolBar *TNotiz::makeToolBar(const char *name)
{
    auto *bar = new QToolBar(this);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setIconSize(QSize(16, 16));
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setStyleSheet(QStringLiteral("QToolBar { background: transparent; border: none; spacing: 0px; "
                                      "padding: 2px 1px; }"));
    return bar;
}

// Idempotent: the first call builds the bar and later calls return. The bar starts hidden.
void TNotiz::buildViewBar()
{
    if (StandardButtons)
        return;
    StandardButtons = makeToolBar("StandardButtons");
    QToolBar *bar = StandardButtons;
    addButton(bar, Action::SbNotizBearbeiten, "document-edit", QStringLiteral("Notiz bearbeiten"),
        &TNotiz::NotizBearbeiten);
    addButton(bar, Action::SbNeueNotiz, "document-new", QStringLiteral("neue Notiz erstellen"),
        &TNotiz::NeueNotizErstellen);
    addButton(bar, Action::SbTitelAendern, "insert-text", QStringLiteral("Notiz-Titel ändern"),
        &TNotiz::NotizTitelTextAendern);
    addButton(bar, Action::SbAlarm, "alarm", QStringLiteral("Erinnerung einstellen"), &TNotiz::AlarmEinstellen);
    addButton(bar, Action::SbKopieren, "edit-copy",
        QStringLiteral("markierten Text in die Zwischenablage kopieren"), &TNotiz::TextKopieren);
    addButton(
        bar, Action::SbDrucken, "document-print", QStringLiteral("Notiz ausdrucken"), &TNotiz::NotizDrucken);
    addButton(bar, Action::SbLoeschen, "edit-delete", QStringLiteral("Notiz löschen"), &TNotiz::NotizLoeschen);
    addButton(bar, Action::SbNotizVersenden, "mail-send", QStringLiteral("Notiz im Netzwerk versenden"),
        &TNotiz::NotizImNetzwerkVersenden, 26);
    bar->hide();
}

// Idempotent like buildViewBar(). It needs Memo, because its last step reads the caret's list
// state.
void TNotiz::buildEditBar()
{
    if (BearbeitenButtons)
        return;
    BearbeitenButtons = makeToolBar("BearbeitenButtons");
    QToolBar *bar = BearbeitenButtons;
    addButton(
        bar, Action::SbSpeichern, "document-save", QStringLiteral("Notiz speichern"), &TNotiz::saveClicked);
    addButton(bar, Action::SBSchriftart, "font-select", QStringLiteral("Schrift ändern..."),
        &TNotiz::SchriftartAendern);
    addButton(bar, Action::SbTitelAendern2, "insert-text", QStringLiteral("Notiz-Titel ändern"),
        &TNotiz::NotizTitelTextAendern);
    addButton(bar, Action::SbAlarm2, "alarm", QStringLiteral("Erinnerung einstellen"), &TNotiz::AlarmEinstellen);
    addButton(bar, Action::SbKopieren2, "edit-copy",
        QStringLiteral("markierten Text in die Zwischenablage kopieren"), &TNotiz::TextKopieren);
    addButton(bar, Action::SbAusschneiden, "edit-cut",
        QStringLiteral("markierten Text in die Zwischenablage kopieren und in der Notiz löschen"),
        &TNotiz::TextAusschneiden);
    addButton(bar, Action::SbEinfuegen, "edit-paste",
        QStringLiteral("Text aus der Zwischenablage an die aktuelle Position einfügen"),
        &TNotiz::TextEinfuegen);
    addButton(bar, Action::SbBildEinfuegen, "insert-image", QStringLiteral("eine Grafik einfügen"),
        &TNotiz::BildInNotizEinfuegen);
    // A QActionGroup is exclusive by default, so checking one alignment button unchecks the other
    // two.
    auto *alignGroup = new QActionGroup(bar);
    for (QAction *a : { addButton(bar, Action::SbLinksBuendig, "format-justify-left",
                            QStringLiteral("Text linksbündig ausrichten"), &TNotiz::LinksbuendigAusrichten),
             addButton(bar, Action::SbZentriert, "format-justify-center", QStringLiteral("Text zentrieren"),
                 &TNotiz::ZentriertAusrichten),
             addButton(bar, Action::SbRechts, "format-justify-right",
                 QStringLiteral("Text rechtsbündig ausrichten"), &TNotiz::RechtsbuendigAusrichten) }) {
        a->setCheckable(true);
        alignGroup->addAction(a);
    }
    // Left is checked as the start state; updateFormatChecks() below then sets the check from the
    // caret's paragraph.
    m_actions[size_t(Action::SbLinksBuendig)]->setChecked(true);
    // The list button toggles on its own, outside the alignment group.
    addButton(bar, Action::SbListe, "view-list-bullet", QStringLiteral("Aufzählung"),
        &TNotiz::TextAlsListeFormatieren)
        ->setCheckable(true);
    addButton(bar, Action::SbNotizFarbe, "color-select", QStringLiteral("Notizfarbe ändern"),
        &TNotiz::NotizFarbeAendern);
    addButton(bar, Action::SbZeichenHintergrund, "format-text-rich",
        QStringLiteral("Zeichenhintergrund ändern"), &TNotiz::ZeichenHintergrundAendern);
    addButton(bar, Action::SbLoeschen2, "edit-delete", QStringLiteral("Notiz löschen"), &TNotiz::NotizLoeschen);
    bar->hide();
    // The new buttons show the caret's current format at once, not only after the next selection
    // change.
    updateFormatChecks(Memo->isBulleted());
}

// view_menu is the guard: all three menus and the headline action are built together, and only
// once.
void TNotiz::ensureMenus()
{
    if (view_menu)
        return;
    buildViewMenu();
    buildEditMenu();
    titelmenu = new QMenu(this);
    titelmenu->setObjectName(QStringLiteral("titelmenu"));
    addItem(titelmenu, Action::MnTitelAendern3, QStringLiteral("&Titel ändern..."), {},
        Mode::Any, &TNotiz::NotizTitelTextAendern);
    addItem(titelmenu, Action::Notizverstecken1, QStringLiteral("Notiz verstecken"), {}, Mode::Any,
        &TNotiz::NotizVerstecken);
    addItem(titelmenu, Action::MnLoeschen3, QStringLiteral("Notiz löschen"), {}, Mode::Any, &TNotiz::NotizLoeschen);

    // The headline action belongs to the window, not to a menu: F2 works in both modes.
    addItem(nullptr, Action::AllesfettFormatierenAction, QStringLiteral("Überschrift"), Qt::Key_F2, Mode::Any,
        &TNotiz::AllesfettFormatierenActionExecute);

    // A menu opened over a note in the background took the keys to show them: they go back to
    // the note that has the focus.
    for (QMenu *menu : { view_menu, bearbeiten_menu, titelmenu }) {
        // Only acts when another note window is active. Closing the menu over the active note
        // itself leaves the keys where they are.
        connect(menu, &QMenu::aboutToHide, this, [this] {
            if (auto *active = qobject_cast<TNotiz *>(QApplication::activeWindow()); active && active != this)
                active->takeShortcuts();
        });
    }

    // The new items show the state the note is in.
    setChecked(Action::MnButtonsSichtbar, m_record.properties.mnButtonsSichtbarChecked);
    setChecked(Action::MnButtonsSichtbar2, m_record.properties.mnButtonsSichtbar2Checked);
    setChecked(Action::MnImmerSichtbar, m_onTop);
    setChecked(Action::MnErinnerung, m_record.properties.mnErinnerungChecked);
    setChecked(Action::MnErinnerung2, m_record.properties.mnErinnerung2Checked);
    updateFormatChecks(Memo->isBulleted());
    // Runs last, after every mode-bound item exists, so none of them starts in the wrong enabled
    // state.
    enableActionsForMode();
}

// Items of the view lists are enabled only outside edit mode, and edit items only in it. Mode::Any
// items are never touched.
void TNotiz::enableActionsForMode()
{
    for (QAction *action : std::as_const(m_viewActions))
        action->setEnabled(!m_editMode);
    for (QAction *action : std::as_const(m_editActions))
        action->setEnabled(m_editMode);
}

// Several keys come back in the edit menus with another meaning: Ctrl+B, Ctrl+H, Ctrl+L, Ctrl+N
// and Ctrl+Q. Since only one mode's items are enabled at a time, each key reaches just one of
// them.
void TNotiz::buildViewMenu()
{
    view_menu = new QMenu(this);
    view_menu->setObjectName(QStringLiteral("view_menu"));
    QMenu *m = view_menu;
    const Mode v = Mode::View;
    addItem(m, Action::MnBearbeiten, QStringLiteral("Bearbeiten"), Qt::CTRL | Qt::Key_B, v,
        &TNotiz::NotizBearbeiten)
        ->setIcon(themeIcon("document-edit"));
    addItem(
        m, Action::MnDrucken, QStringLiteral("Drucken"), Qt::CTRL | Qt::Key_P, v, &TNotiz::NotizDrucken);
    addItem(m, Action::MnNotizSenden, QStringLiteral("Notiz im Netzwerk versenden"), Qt::CTRL | Qt::ALT | Qt::Key_N,
        v, &TNotiz::NotizImNetzwerkVersenden);
    // Checkable only so the item can show that an alarm exists; AlarmEinstellen() resets the check
    // from the record after a click.
    addItem(m, Action::MnErinnerung2, QStringLiteral("Erinnerung..."), Qt::CTRL | Qt::Key_E, v,
        &TNotiz::AlarmEinstellen)
        ->setCheckable(true);
    m->addSeparator();
    addItem(m, Action::MnImmerSichtbar, QStringLiteral("Immer sichtbar"), {}, v, &TNotiz::NotizImmerSichtbar)
        ->setCheckable(true);
    addItem(m, Action::MnButtonsSichtbar, QStringLiteral("Buttons sichtbar"), {}, v,
        &TNotiz::StandardButtonsSichtbar)
        ->setCheckable(true);
    addItem(m, Action::MnVerstecken, QStringLiteral("Notiz verstecken"), Qt::CTRL | Qt::Key_H, v,
        &TNotiz::NotizVerstecken);
    addItem(m, Action::MnNotizHoeheAnpassen, QStringLiteral("Notizhöhe anpassen"), {}, v,
        &TNotiz::MnNotizHoeheAnpassenClick);
    m->addSeparator();
    addItem(
        m, Action::MnKopieren2, QStringLiteral("Kopieren"), Qt::CTRL | Qt::Key_C, v, &TNotiz::TextKopieren)
        ->setIcon(themeIcon("edit-copy"));
    addItem(m, Action::MnAllesMarkieren2, QStringLiteral("Alles markieren"), Qt::CTRL | Qt::Key_A, v,
        &TNotiz::AllesMarkieren);
    addItem(m, Action::MnNeueNotiz, QStringLiteral("Neue Notiz"), Qt::CTRL | Qt::Key_N, v,
        &TNotiz::NeueNotizErstellen)
        ->setIcon(themeIcon("document-new"));
    addItem(m, Action::MnLoeschen, QStringLiteral("Notiz löschen"), Qt::CTRL | Qt::Key_L, v, &TNotiz::NotizLoeschen);
    addItem(m, Action::MnExportieren, QStringLiteral("Notiz exportieren..."), {}, v,
        &TNotiz::MnExportierenClick);
    addItem(m, Action::MnUnsichtbareNotizen, QStringLiteral("Notiz-Übersicht..."), {}, v,
        &TNotiz::MnUnsichtbareNotizenClick);
    m->addSeparator();
    addItem(m, Action::MnGrundeinstellungen, QStringLiteral("Grundeinstellungen"),
        Qt::CTRL | Qt::Key_G, v, &TNotiz::ZeigeGrundeinstellungen);
    addItem(m, Action::MnHilfe, QStringLiteral("Hilfe"), Qt::Key_F1, v, &TNotiz::MnHilfeClick);
    addItem(m, Action::MnBeenden, QStringLiteral("Merkflitzer beenden"), Qt::CTRL | Qt::Key_Q, v,
        &TNotiz::MerkflitzerBeenden);
}

// Ctrl+E and F1 also appear in the view menu. The enabled mode decides which of the two items a
// key triggers.
void TNotiz::buildEditMenu()
{
    bearbeiten_menu = new QMenu(this);
    bearbeiten_menu->setObjectName(QStringLiteral("bearbeiten_menu"));
    QMenu *m = bearbeiten_menu;
    const Mode e = Mode::Edit;
    addItem(
        m, Action::MnSpeichern, QStringLiteral("Speichern"), Qt::CTRL | Qt::Key_S, e, &TNotiz::saveClicked)
        ->setIcon(themeIcon("document-save"));
    addItem(m, Action::MnAenderungenVerwerfen, QStringLiteral("Änderungen verwerfen"),
        Qt::CTRL | Qt::ALT | Qt::Key_V, e, &TNotiz::AenderungenVerwerfen);
    addItem(m, Action::MnButtonsSichtbar2, QStringLiteral("Buttons sichtbar"), {}, e,
        &TNotiz::BearbeitenButtonsSichtbar)
        ->setCheckable(true);
    m->addSeparator();
    buildEditSubmenus(m);
    addItem(m, Action::MnTitelAendern, QStringLiteral("Titel ändern..."), Qt::CTRL | Qt::Key_T,
        e, &TNotiz::NotizTitelTextAendern);
    m->addSeparator();
    addItem(m, Action::MnErinnerung, QStringLiteral("Erinnerung..."), Qt::CTRL | Qt::Key_E, e,
        &TNotiz::AlarmEinstellen)
        ->setCheckable(true);
    // Ctrl+L belongs to "Liste" above; this item only shows the key.
    addItem(m, Action::MnLoeschen2,
        QStringLiteral("Notiz löschen\t") + QKeySequence(Qt::CTRL | Qt::Key_L).toString(QKeySequence::NativeText), {},
        e, &TNotiz::NotizLoeschen);
    // The edit menu's help asks for a different topic number than the view menu's.
    addItem(m, Action::MnHilfe2, QStringLiteral("Hilfe"), Qt::Key_F1, e, &TNotiz::showEditModeHelp);
}

// Fills the "Formatierung" and "Text bearbeiten" submenus. All their items are edit-mode items.
void TNotiz::buildEditSubmenus(QMenu *menu)
{
    const Mode e = Mode::Edit;
    QMenu *format = menu->addMenu(QStringLiteral("Formatierung"));
    format->setObjectName(QStringLiteral("MnFormatierung"));
    addItem(format, Action::MnZeichen, QStringLiteral("Zeichen..."), Qt::CTRL | Qt::Key_Y, e,
        &TNotiz::SchriftartAendern);
    // The four style toggles are checkable. Their handlers read the check state the click has
    // already flipped.
    const auto toggle = [&](Action id, const QString &caption, QKeyCombination key, void (TNotiz::*h)()) {
        addItem(format, id, caption, key, e, h)->setCheckable(true);
    };
    toggle(Action::MnFett, QStringLiteral("Fett"), Qt::CTRL | Qt::Key_F, &TNotiz::FettFormatieren);
    toggle(Action::MnKursiv, QStringLiteral("Kursiv"), Qt::CTRL | Qt::Key_K, &TNotiz::KursivFormatieren);
    toggle(Action::MnUnterstrichen, QStringLiteral("Unterstrichen"), Qt::CTRL | Qt::Key_U,
        &TNotiz::UnterstrichenFormatieren);
    toggle(Action::MnDurchgestrichen, QStringLiteral("Durchgestrichen"), Qt::CTRL | Qt::Key_D,
        &TNotiz::TextDurchstreichen);
    format->addSeparator();
    addItem(format, Action::MnGroesser, QStringLiteral("Größer"), Qt::CTRL | Qt::Key_F2, e,
        &TNotiz::SchriftGroesser);
    addItem(format, Action::MnKleiner, QStringLiteral("Kleiner"), Qt::CTRL | Qt::Key_F1, e,
        &TNotiz::SchriftKleiner);
    format->addSeparator();
    // The menu alignment items form their own exclusive group, apart from the tool-bar group.
    // updateFormatChecks() keeps the two in step.
    auto *alignGroup = new QActionGroup(this);
    for (QAction *a : { addItem(format, Action::MnLinksbuendig, QStringLiteral("linksbündig"),
                            Qt::CTRL | Qt::ALT | Qt::Key_L, e, &TNotiz::LinksbuendigAusrichten),
             addItem(format, Action::MnZentriert, QStringLiteral("zentriert"), Qt::CTRL | Qt::ALT | Qt::Key_Z,
                 e, &TNotiz::ZentriertAusrichten),
             addItem(format, Action::MnRechtsbuendig, QStringLiteral("rechtsbündig"),
                 Qt::CTRL | Qt::ALT | Qt::Key_R, e, &TNotiz::RechtsbuendigAusrichten) }) {
        a->setCheckable(true);
        alignGroup->addAction(a);
    }
    // Left is the start state, as on the edit bar.
    m_actions[size_t(Action::MnLinksbuendig)]->setChecked(true);
    addItem(format, Action::MnListe, QStringLiteral("Liste"), Qt::CTRL | Qt::Key_L, e,
        &TNotiz::TextAlsListeFormatieren)
        ->setCheckable(true);
    format->addSeparator();
    addItem(format, Action::MnZeichenHintergrund, QStringLiteral("Zeichenhintergrund"), Qt::CTRL | Qt::Key_H,
        e, &TNotiz::ZeichenHintergrundAendern);
    addItem(format, Action::MnZeichenHintergrundZuruecksetzen,
        QStringLiteral("Zeichenhintergrund zurücksetzen"), Qt::CTRL | Qt::ALT | Qt::Key_H, e,
        &TNotiz::ZeichenHintergrundFarbeZuruecksetzen);
    addItem(format, Action::MnNotizHintergrund, QStringLiteral("Notizhintergrund"), Qt::CTRL | Qt::Key_N, e,
        &TNotiz::NotizFarbeAendern);

    QMenu *text = menu->addMenu(QStringLiteral("Text bearbeiten"));
    text->setObjectName(QStringLiteral("MnTextBearbeiten"));
    addItem(
        text, Action::MnKopieren, QStringLiteral("Kopieren"), Qt::CTRL | Qt::Key_C, e, &TNotiz::TextKopieren)
        ->setIcon(themeIcon("edit-copy"));
    addItem(text, Action::MnAusschneiden, QStringLiteral("Ausschneiden"), Qt::CTRL | Qt::Key_X, e,
        &TNotiz::TextAusschneiden)
        ->setIcon(themeIcon("edit-cut"));
    addItem(text, Action::MnEinfuegen, QStringLiteral("Einfügen"), Qt::CTRL | Qt::Key_V, e,
        &TNotiz::TextEinfuegen)
        ->setIcon(themeIcon("edit-paste"));
    addItem(text, Action::MnUnformatiertEinfuegen, QStringLiteral("unformatiert einfügen"),
        Qt::CTRL | Qt::Key_W, e, &TNotiz::UnformatiertEinfuegen);
    addItem(text, Action::MnEinfuegenSpezial, QStringLiteral("Einfügen spezial..."), Qt::CTRL | Qt::Key_Q, e,
        &TNotiz::EinfuegenSpezial);
    // In a menu caption, "&&" shows a single ampersand instead of marking a mnemonic.
    QMenu *dates = text->addMenu(QStringLiteral("Datum && Zeit..."));
    dates->setObjectName(QStringLiteral("MnDatumZeit"));
    addItem(dates, Action::MnDatumEinfuegen, QStringLiteral("Datum"), {}, e, &TNotiz::MnDatumEinfuegenClick);
    addItem(dates, Action::MnZeitEinfuegen, QStringLiteral("Zeit"), {}, e, &TNotiz::MnZeitEinfuegenClick);
    addItem(dates, Action::MnDatumUndZeitEinfuegen, QStringLiteral("Datum und Zeit"), Qt::CTRL | Qt::Key_B, e,
        &TNotiz::MnDatumUndZeitEinfuegenClick);
    addItem(text, Action::MnDateiLink, QStringLiteral("Datei-Link einfügen"), Qt::CTRL | Qt::ALT | Qt::Key_D,
        e, &TNotiz::MnDateiLinkClick);
    addItem(text, Action::MnBildEinfuegen, QStringLiteral("Bild Einfügen"), Qt::CTRL | Qt::ALT | Qt::Key_B, e,
        &TNotiz::BildInNotizEinfuegen)
        ->setIcon(themeIcon("insert-image"));
    addItem(text, Action::MnOleObjektEinfuegen, QStringLiteral("OLE-Objekt einfügen"), Qt::CTRL | Qt::Key_O,
        e, &TNotiz::OLEObjektEinfuegen);
    addItem(text, Action::MnAllesMarkieren, QStringLiteral("Alles markieren"), Qt::CTRL | Qt::Key_A, e,
        &TNotiz::AllesMarkieren);
    addItem(text, Action::MnRueckgaengig, QStringLiteral("Rückgängig"), Qt::CTRL | Qt::Key_Z, e,
        &TNotiz::Rueckgaengig)
        ->setIcon(themeIcon("edit-undo"));
    // The line moves are keys of the editor itself; the menu shows both keys of each.
    for (const Qt::Key arrow : { Qt::Key_Up, Qt::Key_Down }) {
        const bool up = arrow == Qt::Key_Up;
        QAction *move
            = text->addAction((up ? QStringLiteral("Zeile nach oben") : QStringLiteral("Zeile nach unten"))
                + QLatin1Char('\t') + NoteEditor::lineMoveKeysText(arrow));
        move->setObjectName(up ? QStringLiteral("moveLineUp") : QStringLiteral("moveLineDown"));
        connect(move, &QAction::triggered, Memo, up ? &NoteEditor::moveLineUp : &NoteEditor::moveLineDown);
        // They join the edit list, so they are enabled only in edit mode.
        m_editActions.append(move);
    }
    text->addSeparator();
    addItem(text, Action::MnRTFDateiImportieren, QStringLiteral("RTF-Datei importieren"),
        Qt::CTRL | Qt::Key_I, e, &TNotiz::RTFDateiImportieren);
}

// ---- Commands of other parts of the program -------------------------------------------------

void TNotiz::saveClicked()
{
    // A wrapper with no return value, so that the save command fits the void handler type of the
    // menu and the button. NotizSpeichern()'s result is dropped.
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

void TNotiz::NotizLoeschen()
{
    // The question and the delete come once the menu item, button or key that asked has finished
    // its handling: the window and its menus go with the note, and a window never goes inside its
    // own handlers.
    if (m_deleteQueued)
        return;
    m_deleteQueued = true;
    // Queued to the event loop. With this as the context object, Qt drops the call if the note is
    // destroyed before it runs.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The flag is cleared before the signal, so a receiver that keeps the note lets a
            // later request through.
            m_deleteQueued = false;
            Q_EMIT deleteWanted();
        },
        Qt::QueuedConnection);
}

void TNotiz::MnUnsichtbareNotizenClick()
{
    Q_EMIT overviewWanted();
}

void TNotiz::NotizImNetzwerkVersenden()
{
    Q_EMIT sendWanted();
}

// The click has already toggled the checkable items. Both are reset from the record, and only a
// change in the alarm itself changes them.
void TNotiz::AlarmEinstellen()
{
    // A click toggles the checked items; they say whether the note has an alarm, nothing else.
    setChecked(Action::MnErinnerung, m_record.properties.mnErinnerungChecked);
    setChecked(Action::MnErinnerung2, m_record.properties.mnErinnerung2Checked);
    Q_EMIT alarmWanted();
}

// ---- Dialogs --------------------------------------------------------------------------------

void TNotiz::runDialog(const std::function<void()> &dialog)
{
    // While a dialog of the program is open, notes do not jump forward on mouse contact.
    const NoteContext::DialogScope open(m_context);
    // The scope lasts until the lambda returns, so the dialog state covers exactly the dialog's
    // own event loop.
    dialog();
}

// Cancel gives an invalid colour and changes nothing. The new colour goes straight into the store
// and is flushed, unlike saveRecord(), which does not flush.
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
        // resolve() fills every property the caret's format leaves unset from the document's
        // default font, so the dialog shows a complete font.
        const QFont shown = before.font().resolve(Memo->document()->defaultFont());
        // Text without its own colour shows the editor palette's text colour in the dialog.
        const QColor shownColor = before.foreground().style() == Qt::NoBrush
            ? Memo->palette().color(QPalette::Text)
            : before.foreground().color();
        QFont chosen = shown;
        QColor chosenColor = shownColor;
        // fontChange() gets both the shown and the chosen font and colour, so the merge can be
        // limited to what the user actually changed.
        if (askFont(this, chosen, chosenColor))
            Memo->mergeCurrentCharFormat(NoteEditor::fontChange(shown, shownColor, chosen, chosenColor));
    });
}

void TNotiz::ZeichenHintergrundAendern()
{
    runDialog([this] {
        const QBrush current = Memo->currentCharFormat().background();
        // A character with no background of its own starts the dialog at the note's colour, which
        // is what the user sees behind it.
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
    // The checkable item has already flipped its check when triggered fires, from a menu or from
    // Ctrl+F, so a checked item now means bold.
    change.setFontWeight(m_actions[size_t(Action::MnFett)]->isChecked() ? QFont::Bold : QFont::Normal);
    Memo->mergeCurrentCharFormat(change);
}

void TNotiz::KursivFormatieren()
{
    QTextCharFormat change;
    change.setFontItalic(m_actions[size_t(Action::MnKursiv)]->isChecked());
    Memo->mergeCurrentCharFormat(change);
}

void TNotiz::UnterstrichenFormatieren()
{
    QTextCharFormat change;
    change.setFontUnderline(m_actions[size_t(Action::MnUnterstrichen)]->isChecked());
    Memo->mergeCurrentCharFormat(change);
}

void TNotiz::TextDurchstreichen()
{
    QTextCharFormat change;
    change.setFontStrikeOut(m_actions[size_t(Action::MnDurchgestrichen)]->isChecked());
    Memo->mergeCurrentCharFormat(change);
}

void TNotiz::SchriftGroesser()
{
    // Steps through the context's list of font sizes, one entry up; SchriftKleiner() steps one
    // entry down.
    Memo->stepFontSize(m_context.fontSizes(), +1);
}

void TNotiz::SchriftKleiner()
{
    Memo->stepFontSize(m_context.fontSizes(), -1);
}

void TNotiz::setAlignment(Qt::Alignment alignment)
{
    // Calling memoSelectionChange() afterwards puts the menu and button checks in line with the
    // new alignment.
    Memo->setAlignment(alignment);
    memoSelectionChange();
}

void TNotiz::LinksbuendigAusrichten()
{
    // AlignAbsolute keeps left and right fixed in right-to-left layouts as well; centring needs no
    // such flag.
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
    // The flag blocks memoSelectionChange() while setBullets() moves the cursor and changes the
    // format. The checks are updated once, afterwards.
    m_updatingChecks = true;
    Memo->setBullets(!wasOn);
    m_updatingChecks = false;
    memoSelectionChange();
}

void TNotiz::memoSelectionChange()
{
    // Skips nested calls made while checks are being set, and calls made while the editor has no
    // cursor.
    if (m_updatingChecks || Memo->textCursor().isNull())
        return;
    m_updatingChecks = true;
    const bool bulleted = Memo->isBulleted();
    updateFormatChecks(bulleted);
    // A paragraph without bullets has its list indent cleared, so removing a list leaves no
    // hanging indent.
    if (!bulleted)
        Memo->clearIndentWithoutBullets();
    m_updatingChecks = false;
}

// The checks of the style, alignment and list items and buttons that exist so far.
void TNotiz::updateFormatChecks(bool bulleted)
{
    const QTextCharFormat format = Memo->currentCharFormat();
    // Heavier weights such as Black count as bold too.
    setChecked(Action::MnFett, format.fontWeight() >= QFont::Bold);
    setChecked(Action::MnKursiv, format.fontItalic());
    setChecked(Action::MnUnterstrichen, format.fontUnderline());
    setChecked(Action::MnDurchgestrichen, format.fontStrikeOut());
    // Only the horizontal bits count, so vertical alignment flags cannot affect the choice below.
    const Qt::Alignment alignment = Memo->alignment() & Qt::AlignHorizontal_Mask;
    // Checks both the menu item and the button. Their exclusive groups uncheck the other
    // alignments, and an item not built yet is skipped.
    const auto checkPair = [this](Action item, Action button) {
        setChecked(item, true);
        setChecked(button, true);
    };
    // The order matters: centre is tested first, then right, then left. A justified paragraph
    // matches none, and the groups keep their earlier check.
    if (alignment & Qt::AlignHCenter)
        checkPair(Action::MnZentriert, Action::SbZentriert);
    else if (alignment & Qt::AlignRight)
        checkPair(Action::MnRechtsbuendig, Action::SbRechts);
    else if (alignment & (Qt::AlignLeft | Qt::AlignLeading))
        checkPair(Action::MnLinksbuendig, Action::SbLinksBuendig);
    setChecked(Action::MnListe, bulleted);
    setChecked(Action::SbListe, bulleted);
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
    // Inserts the clipboard's text only, so the caret's current format applies instead of the
    // copied one.
    Memo->insertPlainText(QApplication::clipboard()->text());
}

void TNotiz::EinfuegenSpezial()
{
    // pasteForms() lists what the clipboard's data can be pasted as. With none, no dialog appears.
    const QMimeData *data = QApplication::clipboard()->mimeData();
    const QList<NoteEditor::PasteForm> forms = NoteEditor::pasteForms(data);
    if (forms.isEmpty())
        return;
    QStringList captions;
    for (NoteEditor::PasteForm form : forms)
        captions << NoteEditor::pasteFormCaption(form);
    runDialog([&] {
        QInputDialog dialog(this);
        dialog.setWindowTitle(QStringLiteral("Einfügen spezial"));
        dialog.setLabelText(QStringLiteral("Einfügen als:"));
        dialog.setComboBoxItems(captions);
        dialog.setComboBoxEditable(false);
        // Wide enough for the window manager to show the whole caption (it draws it in bold,
        // beside its buttons).
        QFont captionFont = dialog.font();
        captionFont.setBold(true);
        // Example: with a bold title 120 px wide and a 16 px line height, the dialog is at least
        // 120 + 128 = 248 px wide.
        dialog.setMinimumWidth(QFontMetrics(captionFont).horizontalAdvance(dialog.windowTitle())
            + 8 * dialog.fontMetrics().height());
        if (dialog.exec() != QDialog::Accepted)
            return;
        const QString chosen = dialog.textValue();
        // The caption maps back to its index in the form list built before the dialog. The
        // clipboard's data is read again here, since the dialog's event loop may have changed it.
        if (captions.contains(chosen))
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
    // Cancel leaves path empty, and nothing is inserted.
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
    // Only a Failed result gives a warning; any other result is silent.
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
    // An empty path, from cancel, skips both the insertion and the warning.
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
    // importFile() returns false when the file could not be read, and the user is told which file
    // it was.
    if (!Memo->importFile(path))
        plainMessage(this, QMessageBox::Warning, QStringLiteral("RTF-Datei importieren"),
            QStringLiteral("Die Datei \"%1\" konnte nicht gelesen werden.")
                .arg(QDir::toNativeSeparators(path)));
}

// ---- Headline -------------------------------------------------------------------------------

void TNotiz::AllesfettFormatierenActionExecute()
{
    // The headline format would change a body that must stay as its file holds it.
    if (refusePartialBody(QStringLiteral("Notiz formatieren")))
        return;
    QTextCursor cursor(Memo->document());
    // The headline format covers the whole document, not just the selection.
    cursor.select(QTextCursor::Document);
    QTextCharFormat headline;
    headline.setFontFamilies({ QStringLiteral("Arial Black") });
    headline.setFontWeight(QFont::Bold);
    headline.setFontItalic(false);
    headline.setFontUnderline(false);
    headline.setFontStrikeOut(false);
    headline.setFontPointSize(26);
    // Merging keeps whatever the format does not set, such as colours. Italic, underline and
    // strike-out are cleared explicitly.
    cursor.mergeCharFormat(headline);
    QTextCursor caret(Memo->document());
    // Puts the caret after the first character, or at 0 in an empty document. There
    // characterCount() is 1, so qMin(1, 0) gives 0.
    caret.setPosition(qMin(1, Memo->document()->characterCount() - 1));
    Memo->setTextCursor(caret);
    // The width is set to 350 first, so the height fit that follows measures the text at that
    // width.
    resize(350, height());
    MnNotizHoeheAnpassenClick();
}
