#pragma once

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <QVector>

#include <optional>
#include <vector>

class QTextBlock;
class QTextCharFormat;
class QTextFormat;
class QTextFragment;
class QTextDocument;
class QTextImageFormat;
class QTextList;
class QTextTable;

namespace Rtf {

// Writes a QTextDocument in the RTF dialect of the Windows rich-text control: tables first,
// then every paragraph ending in "\par" (or "\cell" and "\row" in tables) and CR LF,
// formatting written as state changes.
class RtfWriter final
{
public:
    explicit RtfWriter(const QTextDocument *document);
    QByteArray write();

private:
    struct Chars
    {
        int font = 0;
        int halfPoints = 24;
        int foreground = 0;
        int background = 0;
        int verticalAlign = 0;
        bool bold = false;
        bool italic = false;
        bool underline = false;
        bool strike = false;
    };

    // An entry of the font table: text fonts are written in Windows-1252 (characters beyond it
    // as "\\uN"), the fonts of kept groups and the bullet font in their own code pages.
    struct Font
    {
        QString name;
        int codePage = 1252;
    };

    void findUnchangedTextBoxes();
    bool isWrittenAsText(const QTextBlock &block) const;
    int fontIndex(const QString &family, int codePage);
    void writeKept(const QByteArray &group, const QTextFormat &format);
    int writeObject(const std::vector<QTextFragment> &fragments, size_t at);
    Chars charsOf(const QTextCharFormat &format);
    Chars charsOfIndex(int index, const QTextCharFormat &format);
    int fontIndex(const QString &family);
    int colorIndex(const QColor &color);
    QTextBlock writeTable(const QTextTable *table);
    const QTextTable *outermostTable(const QTextBlock &block) const;
    void writeBlock(const QTextBlock &block, bool inTable = false, bool lastOfCell = false);
    QByteArray paragraphProperties(const QTextBlock &block, bool inTable) const;
    void writeListMarker(const QTextBlock &block, bool first);
    void writeCharsChange(const Chars &wanted);
    void writeText(QStringView text);
    void writePicture(const QTextImageFormat &format);
    void openLink(const QString &href);
    void closeLink();
    void word(const char *name);
    void word(const char *name, int value);
    void writeUnicode(char16_t ch);
    QByteArray header() const;

    const QTextDocument *m_document;
    QByteArray m_body;
    bool m_needDelimiter = false;
    QVector<Font> m_fonts;
    QVector<QColor> m_colors;
    int m_bulletFont = -1;
    std::vector<std::optional<Chars>> m_charsByIndex;
    Chars m_defaults;
    Chars m_state;
    Chars m_stateBeforeLink;
    QString m_link;
    QByteArray m_previousProperties;
    const QTextList *m_previousList = nullptr;
    QHash<int, QByteArray> m_textBoxes; // text boxes written back as they were read
    QSet<int> m_textBoxesWritten;
};

} // namespace Rtf
