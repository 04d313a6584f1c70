#pragma once

#include "store/networkorigin.h"
#include "store/noterecord.h"
#include "store/notestore.h"

#include <QKeyCombination>
#include <QTimer>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class GradientPanel;
class IniImage;
class NoteContext;
class NoteEditor;
class QMouseEvent;
class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QPropertyAnimation;
class QToolBar;
class QUrl;
class ReceivedBanner;
class TitleButton;

// One shown note: a borderless window with its title bar, tool bars and rich-text body. It
// keeps its record in the note store of its context and asks for everything beyond itself with
// signals.
class TNotiz final : public QWidget
{
    Q_OBJECT

public:
    // The menu items, tool-bar buttons and window actions; each one's object name is its
    // enumerator's name.
    enum class Action {
        // View menu
        MnBearbeiten,
        MnDrucken,
        MnNotizSenden,
        MnErinnerung2,
        MnImmerSichtbar,
        MnButtonsSichtbar,
        MnVerstecken,
        MnNotizHoeheAnpassen,
        MnKopieren2,
        MnAllesMarkieren2,
        MnNeueNotiz,
        MnLoeschen,
        MnExportieren,
        MnUnsichtbareNotizen,
        MnGrundeinstellungen,
        MnHilfe,
        MnBeenden,
        // Edit menu
        MnSpeichern,
        MnAenderungenVerwerfen,
        MnButtonsSichtbar2,
        MnZeichen,
        MnFett,
        MnKursiv,
        MnUnterstrichen,
        MnDurchgestrichen,
        MnGroesser,
        MnKleiner,
        MnLinksbuendig,
        MnZentriert,
        MnRechtsbuendig,
        MnListe,
        MnZeichenHintergrund,
        MnZeichenHintergrundZuruecksetzen,
        MnNotizHintergrund,
        MnKopieren,
        MnAusschneiden,
        MnEinfuegen,
        MnUnformatiertEinfuegen,
        MnEinfuegenSpezial,
        MnDatumEinfuegen,
        MnZeitEinfuegen,
        MnDatumUndZeitEinfuegen,
        MnDateiLink,
        MnBildEinfuegen,
        MnOleObjektEinfuegen,
        MnAllesMarkieren,
        MnRueckgaengig,
        MnRTFDateiImportieren,
        MnTitelAendern,
        MnErinnerung,
        MnLoeschen2,
        MnHilfe2,
        // Title menu
        MnTitelAendern3,
        Notizverstecken1,
        MnLoeschen3,
        // The window's own action (F2 in both modes)
        AllesfettFormatierenAction,
        // View-mode tool bar
        SbNotizBearbeiten,
        SbNeueNotiz,
        SbTitelAendern,
        SbAlarm,
        SbKopieren,
        SbDrucken,
        SbLoeschen,
        SbNotizVersenden,
        // Edit-mode tool bar
        SbSpeichern,
        SBSchriftart,
        SbTitelAendern2,
        SbAlarm2,
        SbKopieren2,
        SbAusschneiden,
        SbEinfuegen,
        SbBildEinfuegen,
        SbLinksBuendig,
        SbZentriert,
        SbRechts,
        SbListe,
        SbNotizFarbe,
        SbZeichenHintergrund,
        SbLoeschen2,
        Count
    };
    Q_ENUM(Action)

    TNotiz(NoteContext &context, int number);
    ~TNotiz() override;

    int number() const { return m_number; }
    QString sectionName() const; // "NotizN"
    QString rtfPath() const; // data folder + "NotizN.rtf"

    // Start-up loader: builds the window from the note's record in the store (body, colour,
    // display state, alarm) and shows it.
    void loadFromRecord();

    // Note creation: gives the new window the default look of new notes and the title, and
    // puts it into edit mode. Not shown yet.
    void setUpAsNewNote(const QString &title);

    bool isEditMode() const { return m_editMode; }
    bool isMinimised() const { return m_minimised; }
    bool isAlwaysOnTop() const { return m_onTop; }
    ColorRef noteColor() const { return m_noteColor; }
    int normalHeight() const { return m_normalHeight; }
    QString title() const;
    // The caption of the alarm time label, as the note shows it.
    QString alarmDisplayText() const;
    // What the note shows of its alarm, as the alarms of the program change it: on, the alarm
    // label shows label and the alarm menu items are checked; off, both go. The stored
    // properties (JvAlarms1_Active and the rest) follow at the next saveRecord().
    void setAlarmState(bool active, const QString &label = {});
    void setAlarmLabel(const QString &label);
    NoteEditor *body() const { return Memo; }
    // An action of the window; its menu or tool bar is built first if it does not exist yet.
    QAction *action(Action id);

    // Writes the body to NotizN.rtf atomically; false when that failed.
    bool writeBody();
    // The body as the window holds it, for the trash; false when the file must be taken (the
    // text is unchanged since it was read or written, or the file could not be read and
    // nothing was typed since).
    bool bodyForTrash(QByteArray &rtf) const;
    // The note went to the trash: the window goes without writing its record or text again,
    // so that nothing of it comes back into merki.ini.
    void markDeleted() { m_deleted = true; }
    bool isDeleted() const { return m_deleted; }
    // writeBody() unless the text is unchanged since it was read from or written to its file.
    bool writeChangedBody();
    // An exit that could not write the text to its file keeps it elsewhere: the text as RTF,
    // then keptElsewhere() leaves edit mode without writing, so that the window may close. Its
    // file keeps the text last saved.
    QByteArray unwrittenText() const;
    void keptElsewhere() { setMode(false); }
    // Typed text is written without the user saving and without leaving edit mode, at the latest
    // this long after a change: a session that ends without warning loses only the last moments.
    static constexpr int AutosaveDelayMs = 2000;
    // Save of the record into the image (no flush).
    void saveRecord();
    // Puts the window above other windows again when it is kept on top.
    void applyAlwaysOnTop();
    // Takes up the settings an open note shows: transparency and the title bar's buttons.
    void applySettings();

    // The note has an alarm: its "Erinnerung..." items are checked.
    bool hasAlarm() const { return m_record.properties.mnErinnerungChecked; }
    bool noOldAlarms() const { return m_record.properties.noOldAlarms; }
    // What the record stores with the alarm besides its state: NoOldAlarms and the weekday keys
    // (written only with writeWeekdays, while the alarm is on). Saved at the next saveRecord().
    void setAlarmOptions(bool noOldAlarms, quint8 weekdays, bool writeWeekdays);
    // The label shows the time of the alarm item in the note's record (a firing may have moved it).
    void refreshAlarmLabel();
    // A note from an address not accepted yet shows where it came from and asks about the
    // address (nothing: the banner goes); its links then open only after a question.
    void setNetworkOrigin(const std::optional<NetworkOrigin> &origin);
    const std::optional<NetworkOrigin> &networkOrigin() const { return m_origin; }
    static bool linkMayOpen(const QUrl &url);

    // What the title dialog changes.
    void setTitle(const QString &title);
    void setNoteColor(ColorRef color);
    StoredProperties storedProperties() const { return m_record.properties; }
    void setTitleLook(const StoredProperties &look);

    // Commands of the window (the menus and buttons call these).
    void NotizBearbeiten();
    bool NotizSpeichern();
    void AenderungenVerwerfen();
    void NotizMinimieren();
    void NotizVerstecken();
    void NotizImmerSichtbar();
    void StandardButtonsSichtbar();
    void BearbeitenButtonsSichtbar();
    void NotizFarbeAendern();
    void MnNotizHoeheAnpassenClick();
    void AllesfettFormatierenActionExecute();
    void TextAlsListeFormatieren();
    void SchriftGroesser();
    void SchriftKleiner();

    // The resize zones: which edges a point of the window (window coordinates) grabs.
    static Qt::Edges hitTest(const QPoint &pos, const QSize &windowSize, int frame);
    // Moves a window rectangle onto the edges of area that are closer than distance.
    static QPoint snapToArea(const QRect &window, const QRect &area, int distance = 20);
    // The window rectangle after the pointer dragged the given edges by delta: never below
    // minimum, and a dragged edge snaps to the same edge of area when it comes closer than
    // distance. Used where no window manager resizes the window.
    static QRect resizedGeometry(const QRect &start, Qt::Edges edges, const QPoint &delta, const QSize &minimum,
        const QRect &area, int distance = 20);
    // The window rectangle a note gets on the screens' available areas (the primary first):
    // no larger than the largest of them, and, when placed, where it is if all of it is seen,
    // else at the nearest place where all of it is (where it fits a screen) or its whole title
    // bar is; otherwise centred on the first.
    static QRect placeOnScreens(const QRect &wanted, const QList<QRect> &areas, bool placed);
    // The available areas of the screens, the primary first.
    static QList<QRect> screenAreas();
    // The screens changed: a note whose title bar left them comes back to the nearest place
    // where all of it is seen. Its record is written at its next save, under the new screen size.
    void keepOnScreens();
    static int largestHeight(const QList<QRect> &areas);

    static constexpr int FrameWidth = 2;
    static constexpr int MinimisedHeight = 18;

Q_SIGNALS:
    // Commands of the program that the note's menus offer.
    void newNoteWanted();
    void exitWanted();
    void helpWanted(int topic);
    void settingsWanted();
    // The notes in edit mode should write their texts (the user has finished something here).
    void saveEditedNotesWanted();
    // The notes kept on top should come above the others again (this one just left that state).
    void alwaysOnTopReassertWanted();
    // Something the overview shows has changed: display state, colour or title.
    void stateChanged();
    // "Notiz im Netzwerk versenden": the note, as last saved, should go to another computer.
    void sendWanted();
    // "Erinnerung...": the program opens the alarm dialog for this note.
    void alarmWanted();
    // "Notiz löschen": the program asks and moves the note to the trash. Emitted from the event
    // loop, after the command's own handling has finished.
    void deleteWanted();
    // "Notiz-Übersicht...".
    void overviewWanted();
    // NotizVerstecken has marked the note hidden in its record; the window goes next.
    void hidden();
    // The banner of a received note was answered: accept that address's notes from now on, or
    // not (the note then goes to the trash).
    void networkSenderAnswered(bool accept);

protected:
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Mode { View, Edit, Any };

    // What a note in view mode shows is built with the window; menus, actions, their keys and
    // the edit-mode tool bar the first time the note needs them.
    void buildTitleBar();
    void buildBody();
    void connectBody();
    QToolBar *makeToolBar(const char *name);
    void buildViewBar();
    void buildEditBar();
    void ensureMenus();
    // Enables the menu items of the current mode; items for later stay off.
    void enableActionsForMode();
    void buildViewMenu();
    void buildEditMenu();
    void buildEditSubmenus(QMenu *menu);
    QAction *addItem(QMenu *menu, Action id, const QString &caption, QKeyCombination key, Mode mode,
        void (TNotiz::*handler)());
    QAction *addButton(QToolBar *bar, Action id, const char *icon, const QString &hint,
        void (TNotiz::*handler)(), int width = 23);
    void setChecked(Action id, bool on);
    void popupMenu(QMenu *TNotiz::*menu, const QPoint &globalPos);
    // Only one note at a time registers its keys: the one that has, or last had, the focus.
    void takeShortcuts();
    void dropShortcuts();
    bool ownsShortcut(const QKeySequence &key) const;
    void updateFormatChecks(bool bulleted);
    QLabel *alarmLabel();
    QLabel *editModeLabel();
    QLabel *partialBodyNotice();
    // Tells the user why a body shown only in part cannot change; true when it is one.
    bool refusePartialBody(const QString &caption);

    void setMode(bool edit);
    void updateToolBars();
    void applyStoredToolBarVisibility();
    void layoutComponents();
    void applyLook();
    // The title label and the window's caption.
    void showTitle(const QString &title);
    void applyNoteColor();
    void applyDisplayState();
    void setStaysOnTop(bool on);
    void firstShow();
    // writeChangedBody(), telling the user when the write failed; false then. A write that ends
    // edit mode keeps nothing for "Änderungen verwerfen".
    bool writeBodyOrReport(bool endsEditing = false);
    bool writeBodyFile(bool endsEditing);
    void keepBodyBeforeEditing();
    bool bodyInFile() const;
    // Tells the user about a problem with the body file; text names the file as %1.
    void reportBodyFile(const QString &caption, const QString &text);
    bool loadBody();
    void showBody(const QByteArray &rtf);
    void finishHide();
    void flushIni();
    void runDialog(const std::function<void()> &dialog);
    bool handleFrameMouse(QWidget *widget, QEvent *event);
    bool handleOwnResize(QMouseEvent *mouse);
    bool handleTitleMouse(QEvent *event);
    void memoSelectionChange();
    void memoDblClick();
    void scheduleAutosave();
    void autosaveBody();
    void openLink(const QString &link);
    NoteRecordState currentRecordState() const;
    ScreenInfo screenInfo() const;

    // Editing commands.
    void saveClicked();
    void NotizDrucken();
    void NotizLoeschen();
    void NotizImNetzwerkVersenden();
    void AlarmEinstellen();
    void NotizTitelTextAendern();
    void MnExportierenClick();
    void MnUnsichtbareNotizenClick();
    void ZeigeGrundeinstellungen();
    void NeueNotizErstellen();
    void MerkflitzerBeenden();
    void MnHilfeClick();
    void showEditModeHelp();
    void TextKopieren();
    void TextAusschneiden();
    void TextEinfuegen();
    void UnformatiertEinfuegen();
    void EinfuegenSpezial();
    void AllesMarkieren();
    void Rueckgaengig();
    void SchriftartAendern();
    void FettFormatieren();
    void KursivFormatieren();
    void UnterstrichenFormatieren();
    void TextDurchstreichen();
    void LinksbuendigAusrichten();
    void ZentriertAusrichten();
    void RechtsbuendigAusrichten();
    void setAlignment(Qt::Alignment alignment);
    void ZeichenHintergrundAendern();
    void ZeichenHintergrundFarbeZuruecksetzen();
    void MnDatumEinfuegenClick();
    void MnZeitEinfuegenClick();
    void MnDatumUndZeitEinfuegenClick();
    void MnDateiLinkClick();
    void BildInNotizEinfuegen();
    void OLEObjektEinfuegen();
    void RTFDateiImportieren();

    NoteContext &m_context;
    int m_number;

    GradientPanel *GrNotizTitel = nullptr;
    QLabel *lbNotizTitel = nullptr;
    TitleButton *PnImmerSichtbar = nullptr;
    TitleButton *PnMinimieren = nullptr;
    TitleButton *PnVerstecken = nullptr;
    QToolBar *StandardButtons = nullptr;
    QToolBar *BearbeitenButtons = nullptr;
    QLabel *LbAlarmZeitAnzeige = nullptr;
    NoteEditor *Memo = nullptr;
    QLabel *LbBearbeitenModus = nullptr;
    QLabel *m_partialNotice = nullptr;
    ReceivedBanner *m_banner = nullptr;
    std::optional<NetworkOrigin> m_origin;

    QMenu *view_menu = nullptr;
    QMenu *bearbeiten_menu = nullptr;
    QMenu *titelmenu = nullptr;
    std::array<QAction *, size_t(Action::Count)> m_actions {};
    std::array<QKeyCombination, size_t(Action::Count)> m_keys {};
    QList<QAction *> m_viewActions;
    QList<QAction *> m_editActions;
    static TNotiz *s_shortcutOwner;

    NoteRecordState m_record;
    QTimer m_autosave;
    // What the body file held before the first write since edit mode began, for "Änderungen
    // verwerfen"; read only then, so that a note that is not written costs no second copy.
    std::optional<NoteStore::Body> m_bodyBeforeEditing;
    // The body file was replaced since edit mode began.
    bool m_writtenWhileEditing = false;
    ColorRef m_noteColor = 0x00FFFF;
    bool m_editMode = false;
    bool m_minimised = false;
    bool m_onTop = false;
    // A modal window of the program is open: a note kept on top steps back behind it, so that
    // it covers no field of the dialog and nothing waits on a window the user cannot reach.
    bool m_steppedBack = false;
    bool m_translucent = false;
    bool m_creating = true;
    bool m_hiding = false;
    bool m_deleted = false;
    bool m_deleteQueued = false;
    bool m_bodyUnreadable = false;
    // The body file holds more than the reader's bounds let it show: the note stays read-only.
    bool m_bodyPartial = false;
    bool m_updatingChecks = false;
    bool m_moving = false;
    int m_normalHeight = 100;
    QPoint m_moveOffset;
    // A resize the window does itself, without a window manager: the edges, where the pointer
    // and the window were at the press.
    Qt::Edges m_resizeEdges;
    QPoint m_resizePointer;
    QRect m_resizeStart;
};
