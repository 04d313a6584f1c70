#pragma once

#include "rtf/rtf.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

namespace Rtf {

// More cells in a row are read into its last cell.
inline constexpr int kMaxTableColumns = 64;

// Character formatting as the reader tracks it; colours are indexes into the colour table.
struct CharState final
{
    int font = -1; // font number, -1 = the default font
    int halfPoints = 24; // "\fsN"; 0 for text without any formatting (not RTF)
    int foreground = 0; // 0 = automatic
    int background = 0; // 0 = none
    int verticalAlign = 0; // 0 normal, 1 superscript, -1 subscript
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool hidden = false;
    bool operator==(const CharState &o) const;
    bool operator!=(const CharState &o) const { return !(*this == o); }
};

enum class ListKind { None, Bullet, Decimal, LowerAlpha, UpperAlpha, LowerRoman, UpperRoman };

// Paragraph formatting; lengths in twips.
struct ParaState final
{
    int align = 0; // 0 left, 1 centre, 2 right, 3 justify
    int firstIndent = 0;
    int leftIndent = 0;
    int rightIndent = 0;
    int spaceBefore = 0;
    int spaceAfter = 0;
    ListKind list = ListKind::None;
    int listId = 0; // "\lsN" of the list-table form, 0 for the old form
    int listStart = 1;
    bool inTable = false;
};

// A picture taken out of the body, ready to show.
struct Picture final
{
    QByteArray original; // PNG or JPEG bytes as found, empty for converted bitmaps
    QByteArray keptGroup; // the group to write back instead (other formats, objects)
    QStringList keptFonts; // of an object's group, see KeptGroup::encodeFonts
    QStringList keptColors; // see KeptGroup::encodeColors
    int keptUc = 1; // the "\\ucN" around an object
    const char *format = "png";
    QImage image;
    int widthTwips = 0;
    int heightTwips = 0;
};

// Receives what the reader finds, in document order.
class RtfSink
{
public:
    virtual ~RtfSink() = default;
    virtual void text(const QString &run, const CharState &chars, const QString &link) = 0;
    virtual void lineBreak(const CharState &chars, const QString &link) = 0;
    virtual void paragraphEnd(const ParaState &para, const CharState &chars) = 0;
    // Table rows: paragraphs with inTable belong to the cell being read, "\\cell" ends it,
    // "\\row" ends the row (cellEdges: the right edge of each cell in twips, as announced).
    virtual void cellEnd(const ParaState &para, const CharState &chars) = 0;
    virtual void rowEnd(const QVector<int> &cellEdges, const ParaState &para, const CharState &chars) = 0;
    virtual void picture(const Picture &picture, const CharState &chars, const QString &link) = 0;
    // The text between the two is the text of a text box; box.keptGroup is the box to write
    // back while that text is unchanged, with its fonts; box has no picture. whole is false when
    // the box was given up (cut off, skipped from inside): its group is then not written back.
    // A whole box without text is shown as a picture that writes it back.
    virtual void textBoxBegin(const ParaState &outerPara, const CharState &chars) = 0;
    virtual void textBoxEnd(const Picture &box, bool whole, const ParaState &para, const CharState &chars)
        = 0;
    // The text between the two is an object's result text; object holds the group to write back
    // (empty when the object was given up) and the picture to show, resultPicture tells whether
    // that is the object's own result picture rather than a placeholder.
    virtual void objectBegin() { }
    virtual void objectEnd(
        const Picture &object, bool resultPicture, const CharState &chars, const QString &link)
        = 0;
    // A sink for text only gets neither pictures nor runs split at formatting changes.
    virtual bool wantsFormats() const { return true; }
    virtual void finish(const ParaState &para, const CharState &chars) = 0;
};

struct FontEntry final
{
    QString name;
    int codePage = 1252;
};

// Tokenises one body and reports text, paragraphs and pictures to a sink. The font and
// colour tables are available to the sink while it runs.
class RtfReader final
{
public:
    RtfReader(const QByteArray &data, RtfSink &sink, const Limits &limits);
    ~RtfReader();
    RtfReader(const RtfReader &) = delete;
    RtfReader &operator=(const RtfReader &) = delete;

    void run();

    QString fontName(int font) const;
    QColor color(int index) const;
    // Counts the entries added to the font and colour tables so far: formats made before a
    // table that comes late in the body name other fonts and colours.
    int tableEntries() const;
    // True when the limits made the reader drop part of the body.
    bool exceededLimits() const;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace Rtf
