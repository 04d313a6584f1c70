#pragma once

#include <QTextEdit>

#include <functional>

class QMimeData;

// The rich-text body of a note: Qt's editor plus what a note needs on top of it (embedded
// pictures, bullets with their indents, line moves, font size steps, detected links and the
// choice of paste forms).
class NoteEditor final : public QTextEdit
{
    Q_OBJECT

public:
    enum class PictureResult { Inserted, Ignored, Failed };
    enum class PasteForm { RichText, RichTextWithoutPictures, PlainText, Picture };

    explicit NoteEditor(QWidget *parent = nullptr);

    // Embeds the picture of a JPEG, GIF or BMP file at the caret; the file's extension, in any
    // letter case, decides the decoder. Other extensions are ignored.
    PictureResult insertPictureFile(const QString &path);
    // Embeds any picture file that Qt can decode.
    bool insertImageFile(const QString &path);
    void insertImage(const QImage &image, const QByteArray &originalJpeg = {});

    // Replaces the whole body with a file: ".txt" files and files that do not begin with "{\rtf"
    // are plain text (UTF-8 where valid, else Windows-1252), the rest RTF. False when the file
    // cannot be read.
    bool importFile(const QString &path);
    // The text of a link to a local file, blanks written as "%20".
    static QString fileLink(const QString &path);

    // Swap the caret's paragraph with the one above or below; false at the first or last one.
    bool moveLineUp();
    bool moveLineDown();
    // The keys that move a line up (Qt::Key_Up) or down (Qt::Key_Down), as a menu shows them:
    // Ctrl+Alt+arrow, and Alt+Shift+arrow for desktops that take Ctrl+Alt+arrow for themselves.
    static QString lineMoveKeysText(Qt::Key arrow);

    // Bullets on or off for the selected paragraphs, with the bullet indent or none.
    void setBullets(bool on);
    bool isBulleted() const;
    // Removes the indent of the selected paragraphs that have no bullet.
    void clearIndentWithoutBullets();

    // Steps the selection's font size through sizes; false when the size is not in the list or
    // the step would leave it.
    bool stepFontSize(const QVector<int> &sizes, int step);
    // What the user picked in a font dialog, on top of the font it was opened with: attributes
    // the dialog only showed differently (a substitute for a family that is not installed, a
    // size or style it rounded) keep their original value, so that "Arial" stays "Arial".
    static QFont dialogChoice(const QFont &original, const QFont &offered, const QFont &picked);
    // The change of character format a font dialog asks for: only the attributes the user
    // changed from what the dialog showed, so that a selection of mixed fonts keeps the rest.
    static QTextCharFormat fontChange(
        const QFont &shown, const QColor &shownColor, const QFont &chosen, const QColor &chosenColor);
    // Removes the selection's own character background.
    void clearCharBackground();
    // The editor's undo, steps times in a row.
    void undoSteps(int steps);

    // The forms in which the clipboard content can be pasted, and pasting in one of them.
    static QList<PasteForm> pasteForms(const QMimeData *data);
    static QString pasteFormCaption(PasteForm form);
    void pasteAs(const QMimeData *data, PasteForm form);

    // The detected link at a point of the viewport; empty when there is none.
    QString linkAt(const QPoint &viewportPos) const;
    static QList<QPair<int, int>> findLinks(const QString &text); // (start, length)

    // Asked on every key combination before Qt's own editing keys: true when the window's
    // menus own the combination in the current mode, so the editor must leave it to them.
    void setShortcutOwnerCheck(std::function<bool(const QKeySequence &)> check)
    {
        m_ownsShortcut = std::move(check);
    }

    // A click into this strip at the left edge selects the whole line beside it.
    static constexpr int SelectionBarWidth = 6;
    void selectLineAt(int viewportY);

    static constexpr qreal BulletIndentPt = 10.0;
    static qreal pointsToPixels(qreal points);

Q_SIGNALS:
    void linkClicked(const QString &link);
    // After the editor's own double-click handling (which selects a word).
    void doubleClicked();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    QMimeData *createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    bool swapWithNext(int blockNumber);
    void scheduleLinkScan();
    void scanLinks();
    void insertRichText(const QMimeData *data, bool withPictures);

    std::function<bool(const QKeySequence &)> m_ownsShortcut;
    QList<QPair<int, int>> m_links;
    QPoint m_pressPos;
    bool m_linkScanPending = false;
};
