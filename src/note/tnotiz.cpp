#include "tnotiz.h"

#include "note/gradientpanel.h"
#include "note/notecontext.h"
#include "note/noteeditor.h"
#include "note/plainmessage.h"
#include "note/receivedbanner.h"
#include "note/titlebutton.h"
#include "platform/foreground.h"
#include "platform/windowhints.h"
#include "rtf/rtf.h"
#include "store/notestore.h"
#include "store/settings.h"
#include "store/valueforms.h"

#include <QAction>
#include <QCloseEvent>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPropertyAnimation>
#include <QRegion>
#include <QScreen>
#include <QStyle>
#include <QTextBlock>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QWindow>
#include <QtMath>

#include <algorithm>

namespace {

constexpr int TitleHeight = 15;
constexpr int ToolBarHeight = 29;
constexpr int LabelHeight = 13;
constexpr qreal TranslucentOpacity = 150.0 / 255.0;

const QColor FrameColor(192, 192, 192);
const QColor EditLabelColor(0xFF, 0x80, 0x40);

QColor noteQColor(ColorRef color)
{
    const QColor qcolor = colorRefToQColor(color);
    return qcolor.isValid() && qcolor.alpha() > 0 ? qcolor : QColor(Qt::yellow);
}

Qt::CursorShape cursorFor(Qt::Edges edges)
{
    if (edges == (Qt::TopEdge | Qt::LeftEdge) || edges == (Qt::BottomEdge | Qt::RightEdge))
        return Qt::SizeFDiagCursor;
    if (edges == (Qt::TopEdge | Qt::RightEdge) || edges == (Qt::BottomEdge | Qt::LeftEdge))
        return Qt::SizeBDiagCursor;
    if (edges & (Qt::LeftEdge | Qt::RightEdge))
        return Qt::SizeHorCursor;
    return Qt::SizeVerCursor;
}

} // namespace

TNotiz::TNotiz(NoteContext &context, int number)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint)
    , m_context(context)
    , m_number(number)
{
    setObjectName(sectionName());
    setAttribute(Qt::WA_DeleteOnClose);
    setMouseTracking(true);
    setMinimumSize(70, 19);
    resize(m_context.settings().standardNotizBreite, m_context.settings().standardNotizHoehe);

    m_autosave.setSingleShot(true);
    m_autosave.setInterval(AutosaveDelayMs);
    connect(&m_autosave, &QTimer::timeout, this, &TNotiz::autosaveBody);

    buildTitleBar();
    buildBody();
    connectBody();

    m_noteColor = 0x00FFFF; // clYellow, the look as designed
    applySettings();
    applyLook();
    applyNoteColor();
    setMode(false);
}

void TNotiz::applySettings()
{
    const Settings &s = m_context.settings();
    m_translucent = s.transparenz;
    setWindowOpacity(m_translucent && !underMouse() ? TranslucentOpacity : 1.0);
    const bool buttons = s.titelLeistenButtonsAnzeigen;
    PnImmerSichtbar->setVisible(buttons);
    PnMinimieren->setVisible(buttons);
    PnVerstecken->setVisible(buttons);
    layoutComponents();
}

TNotiz::~TNotiz()
{
    if (s_shortcutOwner == this)
        s_shortcutOwner = nullptr;
    // Whatever changed since the last save (a tool bar switched off, say) goes into the record;
    // a note being hidden saved its record before it shrank away.
    if (!m_hiding && !m_creating && !m_deleted)
        saveRecord();
}

QString TNotiz::sectionName() const
{
    return noteSection(m_number);
}

QString TNotiz::rtfPath() const
{
    return m_context.store().bodyPath(m_number);
}

QString TNotiz::title() const
{
    return lbNotizTitel->text();
}

QLabel *TNotiz::alarmLabel()
{
    if (!LbAlarmZeitAnzeige) {
        LbAlarmZeitAnzeige = new QLabel(QStringLiteral("Alarmzeitanzeige"), this);
        LbAlarmZeitAnzeige->setObjectName(QStringLiteral("LbAlarmZeitAnzeige"));
        LbAlarmZeitAnzeige->setAlignment(Qt::AlignCenter);
        LbAlarmZeitAnzeige->setTextFormat(Qt::PlainText);
        LbAlarmZeitAnzeige->setStyleSheet(QStringLiteral(
            "QLabel { background: #ff0000; color: white; font-weight: bold; font-size: 10px; }"));
        LbAlarmZeitAnzeige->hide();
    }
    return LbAlarmZeitAnzeige;
}

QLabel *TNotiz::partialBodyNotice()
{
    if (!m_partialNotice) {
        m_partialNotice = new QLabel(QStringLiteral("Nur lesen: Notiz zu umfangreich"), this);
        m_partialNotice->setObjectName(QStringLiteral("partialBodyNotice"));
        m_partialNotice->setAlignment(Qt::AlignCenter);
        m_partialNotice->setToolTip(QStringLiteral(
            "Diese Notiz ist zu umfangreich, um sie vollständig anzuzeigen. Damit nichts von ihrem Text "
            "verloren geht, kann sie nicht bearbeitet werden; die Datei bleibt unverändert."));
        m_partialNotice->setStyleSheet(QStringLiteral(
            "QLabel { background: #606060; color: white; font-weight: bold; font-size: 10px; }"));
    }
    return m_partialNotice;
}

bool TNotiz::refusePartialBody(const QString &caption)
{
    if (!m_bodyPartial)
        return false;
    reportBodyFile(caption,
        QStringLiteral("Die Notiz ist zu umfangreich, um sie vollständig anzuzeigen:\n%1\n\n"
                       "Damit nichts von ihrem Text verloren geht, kann sie nicht bearbeitet werden."));
    return true;
}

QLabel *TNotiz::editModeLabel()
{
    if (!LbBearbeitenModus) {
        LbBearbeitenModus = new QLabel(QStringLiteral("Bearbeiten-Modus"), this);
        LbBearbeitenModus->setObjectName(QStringLiteral("LbBearbeitenModus"));
        LbBearbeitenModus->setAlignment(Qt::AlignCenter);
        LbBearbeitenModus->setAutoFillBackground(true);
        QPalette editPalette = LbBearbeitenModus->palette();
        editPalette.setColor(QPalette::Window, EditLabelColor);
        LbBearbeitenModus->setPalette(editPalette);
        QFont editFont = LbBearbeitenModus->font();
        editFont.setBold(true);
        editFont.setPixelSize(10);
        LbBearbeitenModus->setFont(editFont);
        LbBearbeitenModus->hide();
    }
    return LbBearbeitenModus;
}

void TNotiz::buildBody()
{
    Memo = new NoteEditor(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->document()->setDocumentMargin(2);
    QFont bodyFont(QStringLiteral("Arial"));
    bodyFont.setPointSize(10);
    Memo->document()->setDefaultFont(bodyFont);
    Memo->setContextMenuPolicy(Qt::CustomContextMenu);
}

void TNotiz::connectBody()
{
    Memo->viewport()->installEventFilter(this);
    Memo->setShortcutOwnerCheck([this](const QKeySequence &key) { return ownsShortcut(key); });
    connect(Memo, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        popupMenu(
            m_editMode ? &TNotiz::bearbeiten_menu : &TNotiz::view_menu, Memo->viewport()->mapToGlobal(pos));
    });
    connect(Memo, &NoteEditor::linkClicked, this, &TNotiz::openLink);
    connect(Memo, &NoteEditor::doubleClicked, this, &TNotiz::memoDblClick);
    connect(Memo, &QTextEdit::cursorPositionChanged, this, &TNotiz::memoSelectionChange);
    connect(Memo, &QTextEdit::selectionChanged, this, &TNotiz::memoSelectionChange);
    connect(Memo, &QTextEdit::textChanged, this, &TNotiz::scheduleAutosave);
}

void TNotiz::buildTitleBar()
{
    GrNotizTitel = new GradientPanel(this);
    GrNotizTitel->setObjectName(QStringLiteral("GrNotizTitel"));
    GrNotizTitel->setMouseTracking(true);
    GrNotizTitel->installEventFilter(this);

    lbNotizTitel = new QLabel(GrNotizTitel);
    lbNotizTitel->setObjectName(QStringLiteral("lbNotizTitel"));
    lbNotizTitel->setAlignment(Qt::AlignCenter);
    // A title is the user's text (or a peer's): "<b>" is shown as typed, never as markup.
    lbNotizTitel->setTextFormat(Qt::PlainText);
    lbNotizTitel->setMouseTracking(true);
    lbNotizTitel->setContextMenuPolicy(Qt::CustomContextMenu);
    lbNotizTitel->installEventFilter(this);
    connect(lbNotizTitel, &QWidget::customContextMenuRequested, this,
        [this](const QPoint &pos) { popupMenu(&TNotiz::titelmenu, lbNotizTitel->mapToGlobal(pos)); });

    PnImmerSichtbar = new TitleButton(QColor(0, 128, 128), TitleButton::Glyph::Pin, GrNotizTitel);
    PnImmerSichtbar->setObjectName(QStringLiteral("PnImmerSichtbar"));
    PnImmerSichtbar->setLatching(true);
    PnImmerSichtbar->setToolTip(QStringLiteral("Notiz immer sichtbar"));
    connect(PnImmerSichtbar, &TitleButton::clicked, this, &TNotiz::NotizImmerSichtbar);

    PnMinimieren = new TitleButton(QColor(0, 0, 255), TitleButton::Glyph::Minimise, GrNotizTitel);
    PnMinimieren->setObjectName(QStringLiteral("PnMinimieren"));
    PnMinimieren->setToolTip(QStringLiteral("Notiz minimieren"));
    connect(PnMinimieren, &TitleButton::clicked, this, &TNotiz::NotizMinimieren);

    PnVerstecken = new TitleButton(QColor(255, 0, 0), TitleButton::Glyph::Close, GrNotizTitel);
    PnVerstecken->setObjectName(QStringLiteral("PnVerstecken"));
    PnVerstecken->setToolTip(QStringLiteral("Notiz verstecken"));
    connect(PnVerstecken, &TitleButton::clicked, this, &TNotiz::NotizVerstecken);
}

// ---- Layout and frame ----------------------------------------------------------------------

void TNotiz::layoutComponents()
{
    const int b = FrameWidth;
    const int w = width() - 2 * b;
    int bottom = height() - b;
    int y = b;
    // Components keep their sizes; whatever does not fit any more (a minimised note) is cut off
    // so that nothing covers the frame.
    const auto place = [&](QWidget *widget, int h) {
        if (!widget || widget->isHidden())
            return;
        const int fitted = qBound(0, h, bottom - y);
        widget->setGeometry(b, y, w, fitted);
        y += fitted;
    };
    place(GrNotizTitel, TitleHeight);
    const bool buttons = !PnVerstecken->isHidden();
    lbNotizTitel->setGeometry(0, 0, buttons ? qMax(0, w - 37) : w, TitleHeight);
    PnImmerSichtbar->move(w - 45, 0);
    PnMinimieren->move(w - 30, 0);
    PnVerstecken->move(w - 15, 0);
    PnImmerSichtbar->raise();
    place(StandardButtons, ToolBarHeight);
    place(BearbeitenButtons, ToolBarHeight);
    if (m_banner)
        place(m_banner, m_banner->heightForWidth(w));
    place(LbAlarmZeitAnzeige, LabelHeight);
    place(m_partialNotice, LabelHeight);
    if (LbBearbeitenModus && !LbBearbeitenModus->isHidden()) {
        const int h = qBound(0, LabelHeight, bottom - y);
        LbBearbeitenModus->setGeometry(b, bottom - h, w, h);
        bottom -= h;
    }
    Memo->setGeometry(b, y, w, qMax(0, bottom - y));
}

void TNotiz::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), noteQColor(m_noteColor));
    painter.setPen(QPen(FrameColor, FrameWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(1, 1, width() - 2, height() - 2));
}

void TNotiz::resizeEvent(QResizeEvent *)
{
    layoutComponents();
    if (!m_creating && !m_hiding)
        saveRecord();
}

Qt::Edges TNotiz::hitTest(const QPoint &pos, const QSize &windowSize, int frame)
{
    // Client coordinates, as if the frame were outside: the zones are the frame and the
    // outermost pixels of the client area.
    const int x = pos.x() - frame, y = pos.y() - frame;
    const int w = windowSize.width() - 2 * frame, h = windowSize.height() - 2 * frame;
    const bool left = x<frame, top = y<frame, right = x> w - frame, bottom = y> h - frame;
    if (left && top)
        return Qt::LeftEdge | Qt::TopEdge;
    if (right && top)
        return Qt::RightEdge | Qt::TopEdge;
    if (right && bottom)
        return Qt::RightEdge | Qt::BottomEdge;
    if (left && bottom)
        return Qt::LeftEdge | Qt::BottomEdge;
    if (left)
        return Qt::LeftEdge;
    if (top)
        return Qt::TopEdge;
    if (right)
        return Qt::RightEdge;
    if (bottom)
        return Qt::BottomEdge;
    return {};
}

QPoint TNotiz::snapToArea(const QRect &window, const QRect &area, int distance)
{
    QPoint pos = window.topLeft();
    if (qAbs(window.left() - area.left()) < distance)
        pos.setX(area.left());
    else if (qAbs(window.x() + window.width() - (area.x() + area.width())) < distance)
        pos.setX(area.x() + area.width() - window.width());
    if (qAbs(window.top() - area.top()) < distance)
        pos.setY(area.top());
    else if (qAbs(window.y() + window.height() - (area.y() + area.height())) < distance)
        pos.setY(area.y() + area.height() - window.height());
    return pos;
}

QRect TNotiz::resizedGeometry(
    const QRect &start, Qt::Edges edges, const QPoint &delta, const QSize &minimum, const QRect &area, int distance)
{
    const auto snap = [distance](int value, int edge) { return qAbs(value - edge) < distance ? edge : value; };
    QRect r = start;
    if (edges & Qt::LeftEdge)
        r.setLeft(qMin(snap(start.left() + delta.x(), area.left()), start.right() + 1 - minimum.width()));
    if (edges & Qt::RightEdge)
        r.setRight(qMax(snap(start.right() + delta.x(), area.right()), start.left() + minimum.width() - 1));
    if (edges & Qt::TopEdge)
        r.setTop(qMin(snap(start.top() + delta.y(), area.top()), start.bottom() + 1 - minimum.height()));
    if (edges & Qt::BottomEdge)
        r.setBottom(qMax(snap(start.bottom() + delta.y(), area.bottom()), start.top() + minimum.height() - 1));
    return r;
}

bool TNotiz::handleOwnResize(QMouseEvent *mouse)
{
    if (!m_resizeEdges)
        return false;
    if (mouse->type() == QEvent::MouseMove) {
        const QPoint pointer = mouse->globalPosition().toPoint();
        QScreen *screen = QGuiApplication::screenAt(pointer);
        if (!screen)
            screen = this->screen();
        const QRect area = screen ? screen->availableGeometry() : QRect();
        setGeometry(resizedGeometry(m_resizeStart, m_resizeEdges, pointer - m_resizePointer, minimumSize(), area));
    } else if (mouse->type() == QEvent::MouseButtonRelease) {
        m_resizeEdges = {};
        saveRecord();
    }
    return true;
}

bool TNotiz::handleFrameMouse(QWidget *widget, QEvent *event)
{
    auto *mouse = static_cast<QMouseEvent *>(event);
    if (handleOwnResize(mouse))
        return true;
    const QPoint pos = widget->mapTo(this, mouse->position().toPoint());
    const Qt::Edges edges = hitTest(pos, size(), FrameWidth);
    if (event->type() == QEvent::MouseMove && mouse->buttons() == Qt::NoButton) {
        if (edges)
            widget->setCursor(cursorFor(edges));
        else
            widget->unsetCursor();
        return false;
    }
    if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton && edges
        && windowHandle()) {
        // Without a window manager there is no system resize: the window follows the pointer.
        if (!windowHandle()->startSystemResize(edges)) {
            m_resizeEdges = edges;
            m_resizePointer = mouse->globalPosition().toPoint();
            m_resizeStart = geometry();
        }
        return true;
    }
    return false;
}

bool TNotiz::handleTitleMouse(QEvent *event)
{
    auto *mouse = static_cast<QMouseEvent *>(event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (mouse->button() != Qt::LeftButton)
            return false;
        // Moved by the program rather than the window manager, so that it can snap to the
        // edges of the work area on the way.
        m_moving = true;
        m_moveOffset = mouse->globalPosition().toPoint() - pos();
        return true;
    case QEvent::MouseMove:
        if (!m_moving || !(mouse->buttons() & Qt::LeftButton))
            return false;
        {
            const QPoint target = mouse->globalPosition().toPoint() - m_moveOffset;
            QScreen *screen = QGuiApplication::screenAt(mouse->globalPosition().toPoint());
            if (!screen)
                screen = this->screen();
            move(screen ? snapToArea(QRect(target, size()), screen->availableGeometry()) : target);
        }
        return true;
    case QEvent::MouseButtonRelease:
        if (!m_moving)
            return false;
        m_moving = false;
        saveRecord();
        return true;
    case QEvent::MouseButtonDblClick:
        if (mouse->button() != Qt::LeftButton)
            return false;
        m_moving = false;
        NotizMinimieren();
        return true;
    default:
        return false;
    }
}

bool TNotiz::eventFilter(QObject *watched, QEvent *event)
{
    if (!Memo)
        return false; // still being built
    const QEvent::Type type = event->type();
    const bool mouse = type == QEvent::MouseMove || type == QEvent::MouseButtonPress
        || type == QEvent::MouseButtonRelease || type == QEvent::MouseButtonDblClick;
    if (watched == Memo->viewport()) {
        // Mouse contact with the body brings the note forward, past the window manager's
        // focus-stealing prevention, unless one of the program's dialogs is open. Only a
        // pointer that moved counts: raising a note under a resting pointer sends crossing
        // events too, and answering those would toss overlapping notes to and fro for ever.
        if (type == QEvent::Enter && m_context.settings().mouseSensitive && !m_context.dialogOpen()
            && !isActiveWindow()) {
            static QPoint lastContact(-1, -1);
            const QPoint pointer = QCursor::pos();
            if (pointer != lastContact) {
                lastContact = pointer;
                Foreground::bringToFront(windowHandle());
            }
        }
        return false;
    }
    if (watched == lbNotizTitel && type == QEvent::Leave && !m_creating && !m_hiding)
        saveRecord();
    if (!mouse)
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    if (!m_moving && handleFrameMouse(widget, event))
        return true;
    if (watched == lbNotizTitel || watched == GrNotizTitel)
        return handleTitleMouse(event);
    return false;
}

void TNotiz::mousePressEvent(QMouseEvent *event)
{
    if (!handleFrameMouse(this, event))
        QWidget::mousePressEvent(event);
}

void TNotiz::mouseMoveEvent(QMouseEvent *event)
{
    handleFrameMouse(this, event);
    QWidget::mouseMoveEvent(event);
}

void TNotiz::mouseReleaseEvent(QMouseEvent *event)
{
    handleFrameMouse(this, event);
    QWidget::mouseReleaseEvent(event);
    Q_EMIT saveEditedNotesWanted();
}

void TNotiz::enterEvent(QEnterEvent *event)
{
    if (m_translucent)
        setWindowOpacity(1.0);
    QWidget::enterEvent(event);
}

void TNotiz::leaveEvent(QEvent *event)
{
    if (m_translucent)
        setWindowOpacity(TranslucentOpacity);
    QWidget::leaveEvent(event);
}

// ---- Look -----------------------------------------------------------------------------------

void TNotiz::applyLook()
{
    const StoredProperties &p = m_record.properties;
    GrNotizTitel->setStyle(p.style);
    GrNotizTitel->setDirection(p.direction);
    GrNotizTitel->setStartColor(noteQColor(p.startColor));
    GrNotizTitel->setEndColor(noteQColor(p.endColor));
    showTitle(p.title);
    lbNotizTitel->setAutoFillBackground(!p.titleTransparent);
    QPalette palette = lbNotizTitel->palette();
    palette.setColor(QPalette::Window, colorRefToQColor(p.titleColor));
    QColor text = colorRefToQColor(p.titleFont.color);
    palette.setColor(QPalette::WindowText, text.isValid() ? text : QColor(Qt::black));
    lbNotizTitel->setPalette(palette);
    QFont font(p.titleFont.name);
    font.setPixelSize(p.titleFont.height < 0 ? -p.titleFont.height : qMax(8, p.titleFont.height));
    font.setBold(p.titleFont.bold);
    font.setItalic(p.titleFont.italic);
    font.setUnderline(p.titleFont.underline);
    font.setStrikeOut(p.titleFont.strikeOut);
    lbNotizTitel->setFont(font);
    if (p.alarmLabelVisible)
        alarmLabel()->show();
    else if (LbAlarmZeitAnzeige)
        LbAlarmZeitAnzeige->hide();
    layoutComponents();
}

void TNotiz::applyNoteColor()
{
    const QColor color = noteQColor(m_noteColor);
    QPalette palette = Memo->palette();
    palette.setColor(QPalette::Base, color);
    Memo->setPalette(palette);
    update();
}

void TNotiz::setTitle(const QString &title)
{
    m_record.properties.title = title;
    showTitle(title);
    Q_EMIT stateChanged();
}

void TNotiz::showTitle(const QString &title)
{
    lbNotizTitel->setText(title);
    // The window's own caption is seen only in window lists and by assistive tools: the
    // note's title there, so that notes can be told apart. Qt reads "[*]" in a caption as the
    // place of the modified mark; doubled, it stays as the user wrote it.
    QString caption = title.isEmpty() ? QStringLiteral("Notiz") : title;
    setWindowTitle(caption.replace(QLatin1String("[*]"), QLatin1String("[*][*]")));
}

void TNotiz::setNoteColor(ColorRef color)
{
    m_noteColor = color;
    applyNoteColor();
    Q_EMIT stateChanged();
}

void TNotiz::setTitleLook(const StoredProperties &look)
{
    StoredProperties &p = m_record.properties;
    p.title = look.title;
    p.direction = look.direction;
    p.startColor = look.startColor;
    p.endColor = look.endColor;
    p.style = look.style;
    p.titleColor = look.titleColor;
    p.titleTransparent = look.titleTransparent;
    p.titleFont = look.titleFont;
    applyLook();
}

// ---- Modes and tool bars --------------------------------------------------------------------

void TNotiz::setMode(bool edit)
{
    m_editMode = edit;
    if (!edit) {
        m_autosave.stop();
        m_bodyBeforeEditing.reset();
        m_writtenWhileEditing = false;
    }
    if (edit) {
        buildEditBar();
        // Editing is what the user turns to, unless another note has the focus: the keys stay there.
        if (isActiveWindow() || !s_shortcutOwner || !s_shortcutOwner->isActiveWindow())
            takeShortcuts();
        else
            ensureMenus();
    }
    Memo->setReadOnly(!edit);
    // A read-only editor still lets the keyboard move the caret and select, like the note did,
    // but it draws no caret: a blinking one would promise typing that view mode refuses.
    if (!edit)
        Memo->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Memo->setCursorWidth(edit ? Memo->style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, Memo) : 0);
    if (edit)
        editModeLabel()->show();
    else if (LbBearbeitenModus)
        LbBearbeitenModus->hide();
    enableActionsForMode();
    updateToolBars();
}

void TNotiz::updateToolBars()
{
    const bool viewBar = m_record.properties.mnButtonsSichtbarChecked;
    const bool editBar = m_record.properties.mnButtonsSichtbar2Checked;
    if (!m_editMode && viewBar)
        buildViewBar();
    if (StandardButtons)
        StandardButtons->setVisible(!m_editMode && viewBar);
    if (BearbeitenButtons)
        BearbeitenButtons->setVisible(m_editMode && editBar);
    layoutComponents();
}

// A restored record shows the tool bars it had when it was stored, as it brings back every other
// stored property; the mode and the menu checks take over again at the next change of mode.
void TNotiz::applyStoredToolBarVisibility()
{
    const StoredProperties &p = m_record.properties;
    // A record that shows the edit bar was stored in edit mode (the note was closed while being
    // edited). The note comes back in view mode, and its bars are those of view mode: the edit
    // bar over read-only text would offer commands that do nothing.
    if (!m_editMode && p.bearbeitenButtonsVisible) {
        updateToolBars();
        return;
    }
    if (p.standardButtonsVisible)
        buildViewBar();
    if (StandardButtons)
        StandardButtons->setVisible(p.standardButtonsVisible);
    if (p.bearbeitenButtonsVisible)
        buildEditBar();
    if (BearbeitenButtons)
        BearbeitenButtons->setVisible(p.bearbeitenButtonsVisible);
    layoutComponents();
}

void TNotiz::NotizBearbeiten()
{
    // A note on its way out stays in view mode, so that its close finds nothing unwritten.
    if (m_minimised || m_hiding)
        return;
    if (refusePartialBody(QStringLiteral("Notiz bearbeiten")))
        return;
    setMode(true);
    flushIni();
}

bool TNotiz::NotizSpeichern()
{
    // An unedited body is never rewritten: the file may hold what the editor cannot show.
    if (!writeBodyOrReport(true))
        return false;
    setMode(false);
    saveRecord();
    flushIni();
    return true;
}

void TNotiz::memoDblClick()
{
    if (!m_context.settings().editDoppelklick)
        return;
    if (m_editMode)
        NotizSpeichern();
    else
        NotizBearbeiten();
}

void TNotiz::AenderungenVerwerfen()
{
    const QString caption = QStringLiteral("Änderungen verwerfen");
    const auto reportFailedWrite = [this, &caption] {
        reportBodyFile(caption,
            QStringLiteral(
                "Die Notiz konnte nicht auf den Stand vor dem Bearbeiten zurückgesetzt werden:\n%1\n\n")
                + m_context.store().lastWriteError()
                + QStringLiteral("\n\nDer bearbeitete Text bleibt in der Notiz."));
    };
    // What was written while editing goes: the file gets back what it held before, byte for byte.
    const NoteStore::Body *kept
        = m_writtenWhileEditing && m_bodyBeforeEditing ? &*m_bodyBeforeEditing : nullptr;
    if (kept && kept->status == NoteStore::BodyStatus::Read) {
        const QByteArray rtf = kept->rtf;
        if (!m_context.store().writeBody(m_number, rtf)) {
            reportFailedWrite();
            return;
        }
        showBody(rtf);
        setMode(false);
        return;
    }
    // Without a file before editing the body is emptied, on the disk as well, and editing goes on.
    const bool writtenOverNoFile = kept && kept->status == NoteStore::BodyStatus::Missing;
    if (writtenOverNoFile || !QFileInfo::exists(rtfPath())) {
        if (writtenOverNoFile) {
            QTextDocument empty;
            if (!m_context.store().writeBody(m_number, Rtf::write(&empty))) {
                reportFailedWrite();
                return;
            }
        }
        Memo->clear();
        m_autosave.stop();
        Memo->document()->setModified(false);
        return;
    }
    if (!loadBody()) {
        // The file is there but cannot be read: the edited text is all there is, so it stays.
        reportBodyFile(caption,
            QStringLiteral("Die gespeicherte Notiz konnte nicht gelesen werden:\n%1\n\n"
                           "Der bearbeitete Text bleibt in der Notiz."));
        return;
    }
    setMode(false);
}

void TNotiz::StandardButtonsSichtbar()
{
    m_record.properties.mnButtonsSichtbarChecked = !m_record.properties.mnButtonsSichtbarChecked;
    setChecked(Action::MnButtonsSichtbar, m_record.properties.mnButtonsSichtbarChecked);
    updateToolBars();
}

void TNotiz::BearbeitenButtonsSichtbar()
{
    m_record.properties.mnButtonsSichtbar2Checked = !m_record.properties.mnButtonsSichtbar2Checked;
    setChecked(Action::MnButtonsSichtbar2, m_record.properties.mnButtonsSichtbar2Checked);
    updateToolBars();
    saveRecord();
    if (m_context.store().image().isDirty())
        flushIni();
}

// ---- Body file ------------------------------------------------------------------------------

bool TNotiz::loadBody()
{
    const NoteStore::Body body = m_context.store().readBody(m_number);
    if (body.status == NoteStore::BodyStatus::Missing)
        return false;
    if (body.status == NoteStore::BodyStatus::Unreadable) {
        // The file is still there and may hold the text: never replace it with an empty body.
        m_bodyUnreadable = true;
        return false;
    }
    showBody(body.rtf);
    return true;
}

void TNotiz::showBody(const QByteArray &rtf)
{
    {
        // A note opens at its beginning. The read leaves the caret after the last character,
        // and bringing it into view there would lay out the whole body at once.
        const Rtf::LayoutPause pause(Memo->document());
        m_bodyPartial = Rtf::read(rtf, Memo->document()).exceededLimits;
        Memo->setTextCursor(QTextCursor(Memo->document()));
    }
    // The note says so itself: it looks complete, yet it is not, and it refuses every edit.
    if (m_bodyPartial)
        partialBodyNotice()->show();
    else if (m_partialNotice)
        m_partialNotice->hide();
    layoutComponents();
    Memo->document()->clearUndoRedoStacks();
    Memo->document()->setModified(false);
    m_bodyUnreadable = false;
}

bool TNotiz::bodyForTrash(QByteArray &rtf) const
{
    // An unedited body goes as its file holds it, with what the editor cannot show.
    if (bodyInFile() || (m_bodyUnreadable && !Memo->document()->isModified()))
        return false;
    rtf = Rtf::write(Memo->document());
    return true;
}

bool TNotiz::writeBody()
{
    return writeBodyFile(false);
}

bool TNotiz::writeBodyFile(bool endsEditing)
{
    // A body shown only in part is never written: the file holds more than the window.
    if (m_bodyPartial)
        return !Memo->document()->isModified();
    if (m_bodyUnreadable && !Memo->document()->isModified())
        return true;
    const bool editingGoesOn = m_editMode && !endsEditing;
    if (editingGoesOn)
        keepBodyBeforeEditing();
    if (!m_context.store().writeBody(m_number, Rtf::write(Memo->document())))
        return false;
    m_writtenWhileEditing = m_writtenWhileEditing || editingGoesOn;
    m_bodyUnreadable = false;
    // Edited by the user: its links are the user's own now.
    if (m_origin && m_origin->checkLinks) {
        m_origin->checkLinks = false;
        NetworkOriginKeys::stopCheckingLinks(m_context.store().image(), m_number);
    }
    // The modified mark now means "differs from the file", also after an undo past this point.
    Memo->document()->setModified(false);
    return true;
}

bool TNotiz::writeChangedBody()
{
    return bodyInFile() || writeBody();
}

QByteArray TNotiz::unwrittenText() const
{
    return Rtf::write(Memo->document());
}

// The first change after the last write starts the clock and later ones do not restart it: text
// typed without a pause is written every AutosaveDelayMs, a burst of typing once after it.
void TNotiz::scheduleAutosave()
{
    if (m_editMode && !m_autosave.isActive())
        m_autosave.start();
}

void TNotiz::autosaveBody()
{
    // Only a text that differs from its file is written. A failure is told once by the store;
    // the text stays in the window and the next change tries again.
    if (!m_editMode || m_hiding || m_deleted || !Memo->document()->isModified())
        return;
    // A file that cannot be kept for "Änderungen verwerfen" (too large to read, say) is
    // replaced only when the user saves.
    keepBodyBeforeEditing();
    if (m_bodyBeforeEditing->status == NoteStore::BodyStatus::Unreadable)
        return;
    writeBody();
}

void TNotiz::keepBodyBeforeEditing()
{
    if (m_editMode && !m_bodyBeforeEditing)
        m_bodyBeforeEditing = m_context.store().readBody(m_number);
}

// The text has not changed since it was read from its file or written to it.
bool TNotiz::bodyInFile() const
{
    return !Memo->document()->isModified() && m_context.store().hasBody(m_number);
}

bool TNotiz::writeBodyOrReport(bool endsEditing)
{
    if (bodyInFile() || writeBodyFile(endsEditing))
        return true;
    reportBodyFile(QStringLiteral("Notiz speichern"),
        QStringLiteral("Die Notiz konnte nicht gespeichert werden:\n%1\n\n")
            + m_context.store().lastWriteError()
            + QStringLiteral("\n\nDer Text bleibt in der Notiz; bitte versuchen Sie es erneut."));
    return false;
}

void TNotiz::reportBodyFile(const QString &caption, const QString &text)
{
    const NoteContext::DialogScope open(m_context);
    plainMessage(this, QMessageBox::Warning, caption, text.arg(QDir::toNativeSeparators(rtfPath())));
}

// ---- Record ---------------------------------------------------------------------------------

ScreenInfo TNotiz::screenInfo() const
{
    ScreenInfo info;
    if (QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen()) {
        info.size = s->geometry().size();
        info.pixelsPerInch = qRound(s->logicalDotsPerInchY());
    }
    return info;
}

NoteRecordState TNotiz::currentRecordState() const
{
    NoteRecordState state = m_record;
    state.width = width();
    state.height = height();
    state.placement.pixelsPerInch = screenInfo().pixelsPerInch;
    state.placement.normal = QRect(pos(), size());
    StoredProperties &p = state.properties;
    p.standardButtonsVisible = StandardButtons && !StandardButtons->isHidden();
    p.bearbeitenButtonsVisible = BearbeitenButtons && !BearbeitenButtons->isHidden();
    p.title = lbNotizTitel->text();
    p.alarmLabelVisible = LbAlarmZeitAnzeige && !LbAlarmZeitAnzeige->isHidden();
    return state;
}

QString TNotiz::alarmDisplayText() const
{
    // A note that never had an alarm shows the label's initial text.
    return LbAlarmZeitAnzeige ? LbAlarmZeitAnzeige->text() : QStringLiteral("Alarmzeitanzeige");
}

void TNotiz::setAlarmState(bool active, const QString &label)
{
    StoredProperties &p = m_record.properties;
    p.jvAlarms1Active = active;
    p.mnErinnerungChecked = active;
    p.mnErinnerung2Checked = active;
    p.alarmLabelVisible = active;
    setChecked(Action::MnErinnerung, active);
    setChecked(Action::MnErinnerung2, active);
    if (active) {
        setAlarmLabel(label);
        alarmLabel()->show();
    } else if (LbAlarmZeitAnzeige) {
        LbAlarmZeitAnzeige->hide();
    }
    layoutComponents();
}

void TNotiz::setAlarmLabel(const QString &label)
{
    alarmLabel()->setText(label);
}

void TNotiz::saveRecord()
{
    saveNoteRecord(m_context.store().image(), sectionName(), currentRecordState(), screenInfo());
}

void TNotiz::setAlarmOptions(bool noOldAlarms, quint8 weekdays, bool writeWeekdays)
{
    m_record.properties.noOldAlarms = noOldAlarms;
    m_record.weekdays = weekdays;
    m_record.writeWeekdays = writeWeekdays;
}

void TNotiz::refreshAlarmLabel()
{
    const NoteStore &store = m_context.store();
    if (!m_record.properties.jvAlarms1Active || !store.hasAlarmItem(m_number, 0))
        return;
    const QDateTime time = dateTimeFromDayCount(store.alarmItem(m_number, 0).time);
    if (time.isValid())
        alarmLabel()->setText(alarmLabelText(time));
}

void TNotiz::flushIni()
{
    m_context.store().flush();
}

void TNotiz::loadFromRecord()
{
    const NoteStore &store = m_context.store();
    // The window has the width it will be shown with before its text is laid out.
    NoteRecordState planned = currentRecordState();
    restoreNoteRecord(store.image(), sectionName(), planned, screenInfo(),
        m_context.settings().standardNotizBreite, m_context.settings().standardNotizHoehe);
    resize(planned.width, height());
    loadBody();
    setMode(false);
    // A system colour (negative) shows as the desktop palette's colour.
    const ColorRef color = store.color(m_number);
    if (color != -1)
        setNoteColor(color);
    if (BearbeitenButtons)
        BearbeitenButtons->hide();
    m_normalHeight = store.normalSize(m_number);
    m_minimised = store.isMinimised(m_number);
    m_onTop = store.isAlwaysOnTop(m_number);
    if (store.isAlarmActive(m_number))
        alarmLabel()->setText(alarmLabelText(dateTimeFromDayCount(store.alarmItem(m_number, 0).time)));
    setNetworkOrigin(NetworkOriginKeys::read(store.image(), m_number));
    show();
}

void TNotiz::setNetworkOrigin(const std::optional<NetworkOrigin> &origin)
{
    m_origin = origin;
    if (!origin) {
        delete m_banner;
        m_banner = nullptr;
        layoutComponents();
        return;
    }
    if (!m_banner) {
        m_banner = new ReceivedBanner(this);
        // The window may go to the trash on "Nein": never inside the button's own handler.
        connect(
            m_banner, &ReceivedBanner::answered, this,
            [this](bool accept) { Q_EMIT networkSenderAnswered(accept); }, Qt::QueuedConnection);
    }
    m_banner->setOrigin(*origin);
    m_banner->show();
    layoutComponents();
}

void TNotiz::setUpAsNewNote(const QString &title)
{
    const Settings &s = m_context.settings();
    StoredProperties &p = m_record.properties;
    p.style = s.gradientStyle;
    p.titleTransparent = s.gradientOn;
    p.endColor = s.titelfarbe2;
    p.title = title;
    p.startColor = s.titelfarbe;
    p.titleColor = s.titelfarbe;
    p.titleFont.color = s.titelschrift;
    p.titleFont.name = s.stdTitelSchriftart;
    p.mnButtonsSichtbar2Checked = s.bearbeitenbuttons;
    p.mnButtonsSichtbarChecked = s.standardbuttons;
    setChecked(Action::MnButtonsSichtbar, p.mnButtonsSichtbarChecked);
    setChecked(Action::MnButtonsSichtbar2, p.mnButtonsSichtbar2Checked);
    setNoteColor(s.notizfarbe);
    applyLook();

    QTextCharFormat format;
    format.setFontFamilies({ s.stSchriftname });
    format.setFontPointSize(s.stSchriftgroesse);
    format.setForeground(colorRefToQColor(s.stSchriftfarbe));
    QTextCursor cursor(Memo->document());
    cursor.select(QTextCursor::Document);
    cursor.mergeCharFormat(format);
    cursor.mergeBlockCharFormat(format);
    Memo->setTextCursor(QTextCursor(Memo->document()));
    Memo->setCurrentCharFormat(format);
    QFont bodyFont(s.stSchriftname);
    bodyFont.setPointSize(s.stSchriftgroesse);
    Memo->document()->setDefaultFont(bodyFont);

    resize(s.standardNotizBreite, s.standardNotizHoehe);
    setMode(true);
}

void TNotiz::showEvent(QShowEvent *event)
{
    // Before the window is mapped: window lists and tools find notes by this name, whatever
    // their titles.
    WindowHints::setInstanceName(windowHandle(), QByteArrayLiteral("merkos-notiz"));
    QWidget::showEvent(event);
    if (m_creating)
        firstShow();
}

void TNotiz::firstShow()
{
    // What the window holds now is what a missing key keeps.
    m_record = currentRecordState();
    const Settings &s = m_context.settings();
    const RestoreResult result = restoreNoteRecord(m_context.store().image(), sectionName(), m_record,
        screenInfo(), s.standardNotizBreite, s.standardNotizHoehe);
    m_record.properties.titleFont.name = s.stdTitelSchriftart;
    setChecked(Action::MnButtonsSichtbar, m_record.properties.mnButtonsSichtbarChecked);
    setChecked(Action::MnButtonsSichtbar2, m_record.properties.mnButtonsSichtbar2Checked);
    applyLook();
    // A stored size or position beyond every screen (a damaged record, a screen that is gone)
    // is brought onto the screens; the record then holds what the window really shows.
    const QList<QRect> areas = screenAreas();
    const bool placed = result.placementApplied || testAttribute(Qt::WA_Moved);
    const QRect wanted(
        result.placementApplied ? result.position : pos(), QSize(m_record.width, m_record.height));
    const QRect fitted = placeOnScreens(wanted, areas, placed);
    m_record.width = fitted.width();
    m_record.height = fitted.height();
    m_normalHeight = qBound(int(MinimisedHeight), m_normalHeight, largestHeight(areas));
    resize(fitted.size());
    move(fitted.topLeft());
    setMode(m_editMode);
    applyStoredToolBarVisibility();
    applyDisplayState();
    memoSelectionChange();
    m_creating = false;
    // Once the window has settled on the screen, its record holds where it really is, and its
    // alarm label the time an alarm at the start may have moved on.
    QTimer::singleShot(2000, this, [this] {
        if (m_hiding)
            return;
        refreshAlarmLabel();
        saveRecord();
    });
}

// ---- Display states -------------------------------------------------------------------------

int TNotiz::largestHeight(const QList<QRect> &areas)
{
    int largest = 0;
    for (const QRect &area : areas)
        largest = qMax(largest, area.height());
    return largest > 0 ? largest : QWIDGETSIZE_MAX;
}

QList<QRect> TNotiz::screenAreas()
{
    QList<QRect> areas;
    if (QScreen *primary = QGuiApplication::primaryScreen())
        areas.append(primary->availableGeometry());
    for (QScreen *other : QGuiApplication::screens())
        areas.append(other->availableGeometry());
    return areas;
}

void TNotiz::keepOnScreens()
{
    if (m_creating)
        return;
    const QRect now(pos(), size());
    const QRect fitted = placeOnScreens(now, screenAreas(), true);
    if (fitted == now)
        return;
    if (fitted.size() != now.size())
        resize(fitted.size());
    move(fitted.topLeft());
}

QRect TNotiz::placeOnScreens(const QRect &wanted, const QList<QRect> &areas, bool placed)
{
    if (areas.isEmpty())
        return wanted;
    int maxWidth = 0;
    for (const QRect &area : areas)
        maxWidth = qMax(maxWidth, area.width());
    const QSize size(qBound(70, wanted.width(), qMax(70, maxWidth)),
        qBound(int(MinimisedHeight), wanted.height(), qMax(int(MinimisedHeight), largestHeight(areas))));
    const QRect rect(wanted.topLeft(), size);
    if (placed) {
        // A note that fits a screen is shown wholly, at the nearest place where all of it is
        // seen. One larger than every screen keeps at least its whole title bar on them, so
        // that it can be taken hold of and moved.
        QRegion visible;
        for (const QRect &area : areas)
            visible += area;
        if ((QRegion(rect) - visible).isEmpty())
            return rect;
        const auto fits = [&size](const QRect &area) {
            return size.width() <= area.width() && size.height() <= area.height();
        };
        const bool fitsAScreen = std::any_of(areas.cbegin(), areas.cend(), fits);
        const QRect title(rect.topLeft(), QSize(size.width(), MinimisedHeight));
        if (!fitsAScreen && (QRegion(title) - visible).isEmpty())
            return rect;
        QRect nearest;
        qint64 nearestDistance = -1;
        for (const QRect &area : areas) {
            if (fitsAScreen && !fits(area))
                continue;
            const int shown = fitsAScreen ? size.height() : int(MinimisedHeight);
            const int right = qMax(area.left(), area.right() + 1 - size.width());
            const int bottom = qMax(area.top(), area.bottom() + 1 - shown);
            const QPoint moved(qBound(area.left(), rect.left(), right), qBound(area.top(), rect.top(), bottom));
            const qint64 dx = moved.x() - rect.left();
            const qint64 dy = moved.y() - rect.top();
            const qint64 distance = dx * dx + dy * dy;
            if (nearestDistance < 0 || distance < nearestDistance) {
                nearestDistance = distance;
                nearest = QRect(moved, size);
            }
        }
        return nearest;
    }
    const QRect &first = areas.first();
    return QRect(first.center() - QPoint(size.width() / 2, size.height() / 2), size);
}

void TNotiz::applyDisplayState()
{
    if (m_minimised) {
        setMinimumHeight(MinimisedHeight);
        setMaximumHeight(MinimisedHeight);
        resize(width(), MinimisedHeight);
        PnMinimieren->setGlyph(TitleButton::Glyph::Restore);
        PnMinimieren->setToolTip(QStringLiteral("Notiz wiederherstellen"));
    }
    PnImmerSichtbar->setLowered(m_onTop);
    setChecked(Action::MnImmerSichtbar, m_onTop);
    if (m_onTop && !m_steppedBack)
        setStaysOnTop(true);
}

void TNotiz::NotizMinimieren()
{
    NoteStore &store = m_context.store();
    if (m_minimised) {
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
        PnMinimieren->setToolTip(QStringLiteral("Notiz minimieren"));
        store.setMinimised(m_number, false);
        flushIni();
        m_minimised = false;
        resize(width(), m_normalHeight);
        PnMinimieren->setGlyph(TitleButton::Glyph::Minimise);
        Q_EMIT stateChanged();
        return;
    }
    if (!NotizSpeichern())
        return;
    PnMinimieren->setToolTip(QStringLiteral("Notiz wiederherstellen"));
    store.setMinimised(m_number, true);
    store.setNormalSize(m_number, height());
    flushIni();
    m_normalHeight = height();
    m_minimised = true;
    setMinimumHeight(MinimisedHeight);
    setMaximumHeight(MinimisedHeight);
    resize(width(), MinimisedHeight);
    PnMinimieren->setGlyph(TitleButton::Glyph::Restore);
    Q_EMIT stateChanged();
}

void TNotiz::NotizVerstecken()
{
    if (m_hiding)
        return;
    // The text first: a note whose body cannot be written stays on the screen in edit mode.
    if (!NotizSpeichern())
        return;
    saveRecord();
    m_context.store().setVisible(m_number, false);
    flushIni();
    Q_EMIT stateChanged();
    Q_EMIT hidden();
    m_hiding = true;
    const int duration = m_context.settings().animation;
    if (duration == 0 || !isVisible()) {
        finishHide();
        return;
    }
    setMinimumSize(1, 1);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    auto *shrink = new QPropertyAnimation(this, "geometry", this);
    shrink->setDuration(duration);
    shrink->setStartValue(geometry());
    shrink->setEndValue(QRect(geometry().center(), QSize(1, 1)));
    connect(shrink, &QPropertyAnimation::finished, this, &TNotiz::finishHide);
    shrink->start(QAbstractAnimation::DeleteWhenStopped);
}

void TNotiz::finishHide()
{
    hide();
    close();
}

void TNotiz::setStaysOnTop(bool on)
{
    Qt::WindowFlags flags = windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, on);
    if (windowHandle() && isVisible()) {
        // Changing the flags of the platform window directly keeps it mapped where it is;
        // QWidget::setWindowFlags would hide and re-create it.
        overrideWindowFlags(flags);
        windowHandle()->setFlags(flags);
        if (on)
            raise();
    } else {
        setWindowFlags(flags);
    }
}

void TNotiz::NotizImmerSichtbar()
{
    const QRect saved = geometry();
    saveRecord();
    m_onTop = !m_onTop;
    PnImmerSichtbar->setLowered(m_onTop);
    setChecked(Action::MnImmerSichtbar, m_onTop);
    setStaysOnTop(m_onTop);
    setGeometry(saved);
    m_context.store().setAlwaysOnTop(m_number, m_onTop);
    flushIni();
    Q_EMIT stateChanged();
    if (!m_onTop)
        Q_EMIT alwaysOnTopReassertWanted();
}

void TNotiz::applyAlwaysOnTop()
{
    if (m_onTop && !m_steppedBack && isVisible())
        raise();
}

bool TNotiz::event(QEvent *event)
{
    // Qt tells every window that a modal window blocks it, and when the last one has gone.
    if (event->type() == QEvent::WindowBlocked || event->type() == QEvent::WindowUnblocked) {
        m_steppedBack = event->type() == QEvent::WindowBlocked;
        if (m_onTop)
            setStaysOnTop(!m_steppedBack);
    }
    return QWidget::event(event);
}

// The note the user turns to takes the keys, building its menus if it has none yet.
void TNotiz::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        takeShortcuts();
}

void TNotiz::closeEvent(QCloseEvent *event)
{
    if (m_deleted) {
        event->accept();
        return;
    }
    // A text that cannot be written keeps its window, in edit mode; "Änderungen verwerfen" lets
    // the user give it up.
    if (m_editMode && !writeBodyOrReport(true)) {
        event->ignore();
        return;
    }
    // A note being hidden saved its record before it shrank away.
    if (!m_hiding)
        saveRecord();
    event->accept();
}

void TNotiz::MnNotizHoeheAnpassenClick()
{
    if (!writeBodyOrReport())
        return;
    // A minimised note keeps its title-bar height; only its text is written.
    if (!m_minimised) {
        layoutComponents();
        QTextDocument *document = Memo->document();
        document->setTextWidth(Memo->viewport()->width());
        // Everything around the body stays as it is; the body gets exactly the height of the text.
        const int chrome = height() - Memo->height();
        resize(width(), chrome + qCeil(document->size().height()) + 1);
    }
    saveRecord();
}

bool TNotiz::linkMayOpen(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https")
            || scheme == QLatin1String("mailto"));
}

void TNotiz::openLink(const QString &link)
{
    const QUrl url = QUrl::fromUserInput(link);
    if (m_origin && m_origin->checkLinks) {
        // A stranger's note: only web and mail links, and only when the user has seen where to.
        const QString target = url.toDisplayString();
        const NoteContext::DialogScope open(m_context);
        if (!linkMayOpen(url)) {
            plainMessage(this, QMessageBox::Warning, QStringLiteral("Link öffnen"),
                QStringLiteral("Diese Notiz kam über das Netzwerk von %1. Links dieser Art werden aus "
                               "empfangenen Notizen nicht geöffnet:\n\n%2")
                    .arg(m_origin->address, target));
            return;
        }
        if (plainMessage(this, QMessageBox::Question, QStringLiteral("Link öffnen"),
                QStringLiteral(
                    "Diese Notiz kam über das Netzwerk von %1. Wollen Sie diesen Link öffnen?\n\n%2")
                    .arg(m_origin->address, target),
                QMessageBox::Yes | QMessageBox::No)
            != QMessageBox::Yes)
            return;
    }
    QDesktopServices::openUrl(url);
}
