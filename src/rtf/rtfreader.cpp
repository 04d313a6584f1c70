#include "rtf/rtfreader.h"

#include "rtf/codepages.h"
#include "rtf/cp1252.h"
#include "rtf/keptgroup.h"
#include "rtf/rtfpicture.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

namespace Rtf {

bool CharState::operator==(const CharState &o) const
{
    return font == o.font && halfPoints == o.halfPoints && foreground == o.foreground
        && background == o.background && verticalAlign == o.verticalAlign && bold == o.bold
        && italic == o.italic && underline == o.underline && strike == o.strike && hidden == o.hidden;
}

namespace {

// What the text of a group is: body text, a table, or something that only carries data.
enum class Dest {
    Body, // text of the note
    Suppressed, // text dropped, control words still read (fields, objects, bullets)
    ListText, // the marker of a list-table paragraph: dropped, but looked at
    FontTable,
    ColorTable,
    Picture,
    FieldInstruction,
    Pn, // old-style bullet or numbering properties
    ObjectResult, // what an object shows: its picture is taken, its text shown as one paragraph
};

// Groups kept as they are, to be written back unchanged.
enum class Keep {
    None,
    Object, // "\object": shown as its result picture
    Shape, // "\shp": a text box when it has "\shptxt"
    DrawingObject, // "\do": a text box when it has "\dptxbxtext"
};

enum class Word {
    Unknown,
    // destinations
    Skip,
    FontTable,
    ColorTable,
    Pict,
    Field,
    FldInst,
    FldRslt,
    Object,
    Result,
    Shape,
    ShapeResult,
    ShpPict,
    ShpInst,
    ShpTxt,
    ShapeProperty, // "\sp": a name and value of a shape or shape group
    DrawingObject,
    DpTxbxText,
    ObjW,
    ObjH,
    PnText,
    Pn,
    ListText,
    PnTxt,
    // document
    Rtf,
    Ansicpg,
    Pc,
    Pca,
    Deff,
    Uc,
    U,
    Bin,
    // fonts and colours tables
    Fcharset,
    Cpg,
    Red,
    Green,
    Blue,
    // characters
    Plain,
    F,
    Fs,
    B,
    I,
    Ul,
    UlNone,
    Strike,
    Cf,
    Highlight,
    Cb,
    Chcbpat,
    V,
    Super,
    Sub,
    NoSuperSub,
    // paragraphs
    Pard,
    Ql,
    Qc,
    Qr,
    Qj,
    Fi,
    Li,
    Ri,
    Sa,
    Sb,
    Ls,
    Intbl,
    PnLvlBlt,
    PnLvlBody,
    PnLvlCont,
    PnLvl,
    PnDec,
    PnLcLtr,
    PnUcLtr,
    PnLcRm,
    PnUcRm,
    PnStart,
    // breaks and special characters
    Par,
    Line,
    Tab,
    Cell,
    NestCell,
    Row,
    Trowd,
    CellX,
    Page,
    Char,
    // pictures
    PngBlip,
    JpegBlip,
    DiBitmap,
    WBitmap,
    WMetafile,
    EmfBlip,
    PicW,
    PicH,
    PicWGoal,
    PicHGoal,
    PicScaleX,
    PicScaleY,
    WbmBitsPixel,
    WbmWidthBytes,
};

struct WordEntry
{
    std::string_view name;
    Word word;
    char16_t ch = 0; // for Word::Char
};

// Sorted by name for binary search.
constexpr WordEntry kWords[] = {
    { "annotation", Word::Skip },
    { "ansicpg", Word::Ansicpg },
    { "atnauthor", Word::Skip },
    { "atnid", Word::Skip },
    { "author", Word::Skip },
    { "b", Word::B },
    { "bin", Word::Bin },
    { "blue", Word::Blue },
    { "bullet", Word::Char, 0x2022 },
    { "cb", Word::Cb },
    { "cell", Word::Cell },
    { "cellx", Word::CellX },
    { "cf", Word::Cf },
    { "chcbpat", Word::Chcbpat },
    { "colortbl", Word::ColorTable },
    { "comment", Word::Skip },
    { "cpg", Word::Cpg },
    { "deff", Word::Deff },
    { "dibitmap", Word::DiBitmap },
    { "do", Word::DrawingObject },
    { "doccomm", Word::Skip },
    { "dptxbxtext", Word::DpTxbxText },
    { "emdash", Word::Char, 0x2014 },
    { "emfblip", Word::EmfBlip },
    { "emspace", Word::Char, 0x2003 },
    { "endash", Word::Char, 0x2013 },
    { "enspace", Word::Char, 0x2002 },
    { "f", Word::F },
    { "fcharset", Word::Fcharset },
    { "fi", Word::Fi },
    { "field", Word::Field },
    { "fldinst", Word::FldInst },
    { "fldrslt", Word::FldRslt },
    { "fonttbl", Word::FontTable },
    { "footer", Word::Skip },
    { "footerf", Word::Skip },
    { "footerl", Word::Skip },
    { "footerr", Word::Skip },
    { "footnote", Word::Skip },
    { "fs", Word::Fs },
    { "green", Word::Green },
    { "header", Word::Skip },
    { "headerf", Word::Skip },
    { "headerl", Word::Skip },
    { "headerr", Word::Skip },
    { "highlight", Word::Highlight },
    { "i", Word::I },
    { "info", Word::Skip },
    { "intbl", Word::Intbl },
    { "jpegblip", Word::JpegBlip },
    { "ldblquote", Word::Char, 0x201C },
    { "levelnumbers", Word::Skip },
    { "leveltext", Word::Skip },
    { "li", Word::Li },
    { "line", Word::Line },
    { "list", Word::Skip },
    { "listlevel", Word::Skip },
    { "listname", Word::Skip },
    { "listoverride", Word::Skip },
    { "listoverridetable", Word::Skip },
    { "listtable", Word::Skip },
    { "listtext", Word::ListText },
    { "lquote", Word::Char, 0x2018 },
    { "ls", Word::Ls },
    { "ltrmark", Word::Char, 0x200E },
    { "nestcell", Word::NestCell },
    { "nonshppict", Word::Skip },
    { "nosupersub", Word::NoSuperSub },
    { "object", Word::Object },
    { "objh", Word::ObjH },
    { "objw", Word::ObjW },
    { "page", Word::Page },
    { "par", Word::Par },
    { "pard", Word::Pard },
    { "pc", Word::Pc },
    { "pca", Word::Pca },
    { "pgdsctbl", Word::Skip },
    { "pich", Word::PicH },
    { "pichgoal", Word::PicHGoal },
    { "picscalex", Word::PicScaleX },
    { "picscaley", Word::PicScaleY },
    { "pict", Word::Pict },
    { "picw", Word::PicW },
    { "picwgoal", Word::PicWGoal },
    { "plain", Word::Plain },
    { "pn", Word::Pn },
    { "pndec", Word::PnDec },
    { "pngblip", Word::PngBlip },
    { "pnlcltr", Word::PnLcLtr },
    { "pnlcrm", Word::PnLcRm },
    { "pnlvl", Word::PnLvl },
    { "pnlvlblt", Word::PnLvlBlt },
    { "pnlvlbody", Word::PnLvlBody },
    { "pnlvlcont", Word::PnLvlCont },
    { "pnstart", Word::PnStart },
    { "pntext", Word::PnText },
    { "pntxta", Word::PnTxt },
    { "pntxtb", Word::PnTxt },
    { "pnucltr", Word::PnUcLtr },
    { "pnucrm", Word::PnUcRm },
    { "qc", Word::Qc },
    { "qj", Word::Qj },
    { "ql", Word::Ql },
    { "qmspace", Word::Char, 0x2005 },
    { "qr", Word::Qr },
    { "rdblquote", Word::Char, 0x201D },
    { "red", Word::Red },
    { "result", Word::Result },
    { "revtbl", Word::Skip },
    { "ri", Word::Ri },
    { "row", Word::Row },
    { "rquote", Word::Char, 0x2019 },
    { "rtf", Word::Rtf },
    { "rtlmark", Word::Char, 0x200F },
    { "sa", Word::Sa },
    { "sb", Word::Sb },
    { "sect", Word::Par },
    { "shp", Word::Shape },
    { "shpinst", Word::ShpInst },
    { "shppict", Word::ShpPict },
    { "shprslt", Word::ShapeResult },
    { "shptxt", Word::ShpTxt },
    { "sp", Word::ShapeProperty },
    { "strike", Word::Strike },
    { "striked", Word::Strike },
    { "stylesheet", Word::Skip },
    { "sub", Word::Sub },
    { "super", Word::Super },
    { "tab", Word::Tab },
    { "tc", Word::Skip },
    { "trowd", Word::Trowd },
    { "txe", Word::Skip },
    { "u", Word::U },
    { "uc", Word::Uc },
    { "ul", Word::Ul },
    { "ulnone", Word::UlNone },
    { "v", Word::V },
    { "wbitmap", Word::WBitmap },
    { "wbmbitspixel", Word::WbmBitsPixel },
    { "wbmwidthbytes", Word::WbmWidthBytes },
    { "wmetafile", Word::WMetafile },
    { "xe", Word::Skip },
    { "zwj", Word::Char, 0x200D },
    { "zwnj", Word::Char, 0x200C },
};

constexpr bool sortedByName()
{
    for (size_t i = 1; i < std::size(kWords); ++i) {
        if (!(kWords[i - 1].name < kWords[i].name))
            return false;
    }
    return true;
}
static_assert(sortedByName(), "the control word table must stay sorted for the binary search");

// For each first letter, where its words begin in the table; narrows every lookup to a few
// comparisons.
struct FirstLetterIndex
{
    int begin[27] = {};
    constexpr FirstLetterIndex()
    {
        int at = 0;
        for (int letter = 0; letter < 26; ++letter) {
            begin[letter] = at;
            while (at < int(std::size(kWords)) && kWords[at].name[0] == 'a' + letter)
                ++at;
        }
        begin[26] = at;
    }
};
constexpr FirstLetterIndex kFirstLetter;

const WordEntry *lookup(std::string_view name)
{
    if (name.empty() || name[0] < 'a' || name[0] > 'z')
        return nullptr;
    const int letter = name[0] - 'a';
    const auto *first = std::begin(kWords) + kFirstLetter.begin[letter];
    const auto *end = std::begin(kWords) + kFirstLetter.begin[letter + 1];
    const auto *it = std::lower_bound(
        first, end, name, [](const WordEntry &e, std::string_view n) { return e.name < n; });
    return it != end && it->name == name ? it : nullptr;
}

// The underline variants (double, dotted, wave ...) all show as underline.
bool isUnderlineVariant(std::string_view name)
{
    return name.size() > 2 && name.substr(0, 2) == "ul" && name != "ulc" && name != "ulnone";
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

constexpr qsizetype kMaxInstruction = 16384;

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

struct Group
{
    CharState chars;
    ParaState para;
    Dest dest = Dest::Body;
    Dest outerDest = Dest::Body; // where a field or object result goes
    int uc = 1;
    int codePage = 1252;
    QString link;
    QString fieldLink; // the field's target, once its instruction has been read
    QString fieldEquation; // what an EQ field shows when it comes without a result
    qint64 fieldTextMark = -1; // for a field group: the amount of text before it
    qsizetype start = 0; // where its "{" is
    Keep keep = Keep::None;
};

// Takes the target of a HYPERLINK field instruction, quoted, single-quoted or bare;
// "\l" names a place in the document.
QString hyperlinkTarget(const QString &instruction)
{
    const QString trimmed = instruction.trimmed();
    if (!trimmed.startsWith(QLatin1String("HYPERLINK"), Qt::CaseInsensitive))
        return {};
    const QString rest = trimmed.mid(9);
    QString target;
    bool anchor = false;
    qsizetype i = 0;
    while (i < rest.size()) {
        const QChar c = rest.at(i);
        if (c.isSpace()) {
            ++i;
            continue;
        }
        QString token;
        if (c == u'"' || c == u'\'') {
            const qsizetype close = rest.indexOf(c, i + 1);
            token = rest.mid(i + 1, close < 0 ? -1 : close - i - 1);
            i = close < 0 ? rest.size() : close + 1;
        } else {
            qsizetype j = i;
            while (j < rest.size() && !rest.at(j).isSpace())
                ++j;
            token = rest.mid(i, j - i);
            i = j;
            if (token == QLatin1String("\\l")) {
                anchor = true;
                continue;
            }
            if (token.startsWith(u'\\'))
                continue; // another switch
        }
        if (target.isEmpty())
            target = anchor ? u'#' + token : token;
        anchor = false;
    }
    return target;
}

// An EQ expression's text on one line: the base text of an overstrike or ruby ("\\o"), the
// two parts of a fraction with a slash, the arguments of everything else one after another.
// Formatting switches ("\\* jc2", "\\up 11") show nothing.
QString equationText(QStringView s, qsizetype &i, bool inArguments, int depth)
{
    QString out;
    while (i < s.size()) {
        const QChar c = s.at(i);
        if (inArguments && (c == u',' || c == u';' || c == u')'))
            break;
        ++i;
        if (c != u'\\') {
            if (c != u'(' && c != u')')
                out += c;
            continue;
        }
        if (i >= s.size())
            break;
        if (QStringView(u"(),;\\").contains(s.at(i))) {
            out += s.at(i++);
            continue;
        }
        if (s.at(i) == u'*') { // "\* jc2", "\* \"Font:MS Mincho\""
            ++i;
            while (i < s.size() && s.at(i) == u' ')
                ++i;
            if (i < s.size() && s.at(i) == u'"') {
                const qsizetype close = s.indexOf(u'"', i + 1);
                i = close < 0 ? s.size() : close + 1;
            } else {
                while (i < s.size() && !s.at(i).isSpace() && s.at(i) != u'\\' && s.at(i) != u'(')
                    ++i;
            }
            continue;
        }
        const QChar kind = s.at(i).toLower();
        // The switch and its options, up to the opening parenthesis of its arguments.
        while (i < s.size()) {
            const QChar o = s.at(i);
            if (o.isLetterOrNumber() || o == u' ' || o == u'-') {
                ++i;
            } else if (o == u'\\' && i + 1 < s.size() && s.at(i + 1).isLetter()) {
                i += 2;
            } else {
                break;
            }
        }
        if (i >= s.size() || s.at(i) != u'(')
            continue;
        ++i;
        QStringList arguments;
        for (;;) {
            arguments << (depth < 16 ? equationText(s, i, true, depth + 1) : QString());
            if (depth >= 16) {
                const qsizetype close = s.indexOf(u')', i);
                i = close < 0 ? s.size() : close;
            }
            if (i >= s.size())
                break;
            if (s.at(i++) == u')')
                break;
        }
        if (kind == u'o')
            out += arguments.last();
        else if (kind == u'f')
            out += arguments.join(u'/');
        else
            out += arguments.join(QString());
    }
    return out;
}

QString equationText(const QString &instruction)
{
    const QString trimmed = instruction.trimmed();
    if (!trimmed.startsWith(QLatin1String("EQ"), Qt::CaseInsensitive)
        || (trimmed.size() > 2 && !trimmed.at(2).isSpace() && trimmed.at(2) != u'\\'))
        return {};
    qsizetype i = 2;
    return equationText(trimmed, i, false, 0).trimmed();
}

// The list kind a list-table paragraph's marker text suggests ("1." "a)" "•" ...).
ListKind kindFromMarker(const QString &marker)
{
    QString m = marker.trimmed();
    if (m.startsWith(u'(') || m.startsWith(u'['))
        m.remove(0, 1); // "(1)", "(a)"
    if (m.isEmpty())
        return ListKind::Bullet;
    const QChar first = m.at(0);
    if (first.isDigit())
        return ListKind::Decimal;
    if (m.size() >= 2 && first.isLetter() && !m.at(1).isLetterOrNumber()) {
        if (first == u'i' || first == u'v' || first == u'x')
            return ListKind::LowerRoman;
        if (first == u'I' || first == u'V' || first == u'X')
            return ListKind::UpperRoman;
        return first.isLower() ? ListKind::LowerAlpha : ListKind::UpperAlpha;
    }
    if (m.size() >= 2 && first.isLetter() && m.at(1).isLetter()) {
        static const QString roman = QStringLiteral("ivxlcdm");
        bool allRoman = true;
        for (QChar c : m) {
            if (c.isLetter() && !roman.contains(c.toLower()))
                allRoman = false;
        }
        if (allRoman)
            return first.isLower() ? ListKind::LowerRoman : ListKind::UpperRoman;
    }
    return ListKind::Bullet;
}

} // namespace

class RtfReader::Impl final
{
public:
    Impl(const QByteArray &data, RtfSink &sink, const Limits &limits)
        : m_data(data.constData())
        , m_size(data.size())
        , m_sink(sink)
        , m_limits(limits)
        , m_formats(sink.wantsFormats())
    { }

    void run();
    QString fontName(int font) const;
    QColor color(int index) const;
    bool exceededLimits() const { return m_exceeded; }
    int tableEntries() const { return int(m_fonts.size() + m_colors.size()); }

private:
    const FontEntry *fontEntry(int font) const;
    void parseRtf();
    void parsePlainText();
    void openGroup();
    void closeGroup();
    bool skipGroup();
    bool dropGroup();
    void controlWord();
    void controlSymbol(char c);
    void applyWord(std::string_view name, const WordEntry *entry, bool hasParam, int param);
    void applyPictureWord(Word word, bool hasParam, int param);
    void applyPnWord(Word word, int param);
    void applyCharWord(Word word, bool hasParam, int param);
    void applyParaWord(Word word, bool hasParam, int param);
    void textBytes();
    void pictureHex();
    void byteChar(unsigned char byte);
    void unicodeChar(int value);
    void appendChar(char16_t ch);
    void appendText(const QString &text);
    void appendLatin1(const char *text, qsizetype length);
    bool prepareRun();
    qsizetype takeText(qsizetype length);
    bool stopAt(qint64 &count, qint64 limit);
    void flush();
    void paragraphEnd();
    void cellEnd();
    void rowEnd();
    void lineBreak();
    void finishPicture(QByteArray group);
    void finishKept(const Group &closed);
    void giveUpKept();
    void keepContext(const QByteArray &group, Picture *kept) const;
    bool inResult() const { return top().dest == Dest::ObjectResult; }
    QByteArray groupBytes(qsizetype start) const;
    void finishFont();
    void fontNameByte(unsigned char byte);
    void fontNameChar(char16_t ch);
    void finishColor();
    void setFont(int font);
    int codePageOf(int font) const;
    Group &top() { return m_groups.back(); }
    const Group &top() const { return m_groups.back(); }

    const char *m_data;
    qsizetype m_size;
    qsizetype m_pos = 0;
    RtfSink &m_sink;
    const Limits &m_limits;
    const bool m_formats;

    std::vector<Group> m_groups;
    qint64 m_wordCount = 0;
    qint64 m_textCount = 0; // characters of body text so far
    qint64 m_paragraphText = 0; // characters of the paragraph being read
    qint64 m_paragraphRuns = 0; // runs of one format in the paragraph being read
    qint64 m_tableCells = 0;
    qint64 m_paragraphs = 0;
    qint64 m_runs = 0;
    bool m_done = false;
    bool m_exceeded = false; // something was dropped because of the limits
    bool m_groupStart = false; // nothing but line ends since the last "{"
    bool m_wordAtGroupStart = false; // the word being applied is the first of its group
    unsigned char m_leadByte = 0; // first byte of a double-byte character
    int m_skip = 0; // characters still to skip after "\uN"
    char16_t m_highSurrogate = 0;

    int m_ansiCodePage = 1252;
    int m_defaultFont = 0;
    QHash<int, FontEntry> m_fonts;
    bool m_fontTableSeen = false;
    bool m_colorTableSeen = false;
    int m_fontNumber = -1; // the font table entry being read
    int m_fontCharset = -1;
    int m_fontCodePage = 0;
    QString m_fontName;
    QVector<QColor> m_colors;
    int m_red = -1, m_green = -1, m_blue = -1;

    QString m_run;
    CharState m_runChars;
    QString m_runLink;

    QVector<int> m_cellEdges; // "\\cellx" of the row being read, twips

    QString m_instruction;
    bool m_instructionTooLong = false;
    QString m_listMarker;
    int m_pnLevelDepth = -1; // group depth of the "\pn" destination being read
    ParaState m_pn;

    // The group being kept (one at a time; groups inside it are part of it).
    size_t m_keepDepth = 0; // its index in m_groups, 0 for none
    bool m_box = false; // its text is being shown as a text box
    bool m_hasKeptPicture = false;
    Picture m_keptPicture; // an object's result picture
    int m_objectWidth = 0; // twips
    int m_objectHeight = 0;

    RawPicture m_picture;
    qsizetype m_pictureStart = 0;
    int m_pictureNibble = -1;
    bool m_pictureTooBig = false;
    int m_pictureCount = 0;
    qint64 m_pixels = 0; // of the pictures read so far
};

RtfReader::RtfReader(const QByteArray &data, RtfSink &sink, const Limits &limits)
    : d(std::make_unique<Impl>(data, sink, limits))
{ }

RtfReader::~RtfReader() = default;

void RtfReader::run()
{
    d->run();
}

QString RtfReader::fontName(int font) const
{
    return d->fontName(font);
}

QColor RtfReader::color(int index) const
{
    return d->color(index);
}

int RtfReader::tableEntries() const
{
    return d->tableEntries();
}

bool RtfReader::exceededLimits() const
{
    return d->exceededLimits();
}

// A font number missing from the table stands for the default font, as it does for the
// control and the word processors.
const FontEntry *RtfReader::Impl::fontEntry(int font) const
{
    auto it = m_fonts.constFind(font < 0 ? m_defaultFont : font);
    if (it == m_fonts.cend())
        it = m_fonts.constFind(m_defaultFont);
    return it == m_fonts.cend() ? nullptr : &*it;
}

QString RtfReader::Impl::fontName(int font) const
{
    const FontEntry *entry = fontEntry(font);
    return entry ? entry->name : QString();
}

QColor RtfReader::Impl::color(int index) const
{
    return index > 0 && index < m_colors.size() ? m_colors.at(index) : QColor();
}

void RtfReader::Impl::run()
{
    qsizetype start = m_size >= 3 && QByteArrayView(m_data, 3) == "\xEF\xBB\xBF" ? 3 : 0; // UTF-8 mark
    while (start < m_size
        && (m_data[start] == ' ' || m_data[start] == '\r' || m_data[start] == '\n' || m_data[start] == '\t'))
        ++start;
    if (m_size - start >= 5 && m_data[start] == '{' && m_data[start + 1] == '\\'
        && QByteArray::fromRawData(m_data + start + 2, 3).toLower() == "rtf") {
        m_pos = start;
        parseRtf();
    } else {
        parsePlainText();
    }
}

void RtfReader::Impl::parsePlainText()
{
    QString text = decodeUtf8OrCp1252(QByteArrayView(m_data, m_size));
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    CharState chars;
    chars.halfPoints = 0; // plain text takes the document's own font
    const ParaState para;
    qsizetype lineStart = 0;
    QString line;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const QChar c = i < text.size() ? text.at(i) : QChar(u'\n');
        const bool end = i == text.size();
        if (c != u'\r' && c != u'\n')
            continue;
        line = text.mid(lineStart, i - lineStart);
        line.removeIf([](QChar ch) { return ch.unicode() < 0x20 && ch != u'\t'; });
        if (line.size() > m_limits.maxParagraphCharacters) {
            line.truncate(m_limits.maxParagraphCharacters);
            m_exceeded = true;
        }
        if (m_textCount + line.size() > m_limits.maxCharacters || stopAt(m_paragraphs, m_limits.maxParagraphs)) {
            m_exceeded = true;
            break;
        }
        m_textCount += line.size();
        if (!line.isEmpty())
            m_sink.text(line, chars, {});
        if (!end || !line.isEmpty())
            m_sink.paragraphEnd(para, chars);
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
        lineStart = i + 1;
        if (end)
            break;
    }
    m_sink.finish(para, chars);
}

void RtfReader::Impl::parseRtf()
{
    m_groups.reserve(size_t(m_limits.maxGroupDepth) + 2);
    m_groups.emplace_back(); // outside the outermost group
    while (m_pos < m_size && !m_done) {
        const char c = m_data[m_pos];
        switch (c) {
        case '{':
            ++m_pos;
            openGroup();
            m_groupStart = true;
            break;
        case '}':
            ++m_pos;
            closeGroup();
            m_groupStart = false;
            break;
        case '\\':
            ++m_pos;
            controlWord();
            break;
        case '\r':
        case '\n':
        case '\0':
            ++m_pos;
            break;
        default:
            m_groupStart = false;
            textBytes();
            break;
        }
    }
    flush();
    m_highSurrogate = 0;
    // Cut off inside a text box or object: its text stays, its broken group is not written back.
    if (m_keepDepth > 0)
        giveUpKept();
    m_sink.finish(top().para, top().chars);
}

void RtfReader::Impl::openGroup()
{
    m_skip = 0;
    m_leadByte = 0;
    if (m_groups.size() > size_t(m_limits.maxGroupDepth)) {
        m_exceeded = true;
        skipGroup();
        return;
    }
    m_groups.push_back(m_groups.back());
    Group &g = m_groups.back();
    g.start = m_pos - 1;
    g.keep = Keep::None;
    g.fieldTextMark = -1;
    g.fieldEquation.clear();
}

void RtfReader::Impl::closeGroup()
{
    m_skip = 0;
    m_leadByte = 0;
    if (m_groups.size() <= 1)
        return;
    if (m_groups.size() == 2) {
        m_done = true; // the closing brace of the body; whatever follows is not part of it
        return;
    }
    const Group closed = std::move(m_groups.back());
    m_groups.pop_back();
    if (closed.keep != Keep::None && m_groups.size() + 1 == m_keepDepth) {
        finishKept(closed);
        return;
    }
    Group &parent = top();
    // An equation field without a result shows its base text.
    if (closed.fieldTextMark >= 0 && closed.fieldTextMark == m_textCount && !closed.fieldEquation.isEmpty())
        appendText(closed.fieldEquation);
    if (closed.dest == parent.dest && closed.dest != Dest::Pn)
        return;
    switch (closed.dest) {
    case Dest::FontTable:
        finishFont();
        // The table is read by now: the default font decides the code page of plain text.
        if (parent.dest != Dest::FontTable)
            parent.codePage = codePageOf(parent.chars.font);
        break;
    case Dest::Picture:
        // A group that held more than the picture cannot stand for it.
        finishPicture(m_pictureStart >= 0 ? groupBytes(m_pictureStart) : QByteArray());
        break;
    case Dest::FieldInstruction:
        // A link cut short would lead somewhere else: no link then.
        parent.fieldLink = m_instructionTooLong ? QString() : hyperlinkTarget(m_instruction);
        parent.fieldEquation = m_instructionTooLong ? QString() : equationText(m_instruction);
        break;
    case Dest::Pn:
        if (int(m_groups.size()) + 1 == m_pnLevelDepth) {
            parent.para.list = m_pn.list;
            parent.para.listStart = m_pn.listStart;
            m_pnLevelDepth = -1;
        }
        break;
    default:
        break;
    }
}

// Leaves the group being read and passes over the rest of it. A kept group left this way is
// given up: it is not written back (its text, if shown, stays).
bool RtfReader::Impl::dropGroup()
{
    if (m_groups.size() <= 2)
        return false;
    m_groups.pop_back();
    const bool closed = skipGroup();
    m_groupStart = false; // what follows is in the middle of the group around
    if (m_keepDepth > m_groups.size())
        giveUpKept();
    return closed;
}

// An object's result text shown so far stays as text.
void RtfReader::Impl::giveUpKept()
{
    m_keepDepth = 0;
    m_hasKeptPicture = false;
    m_keptPicture = Picture();
    flush();
    if (m_box) {
        m_box = false;
        m_sink.textBoxEnd({}, false, top().para, top().chars);
    }
}

// Passes over a group without looking at it, down to its closing brace; false when the body
// ends first.
bool RtfReader::Impl::skipGroup()
{
    int depth = 1;
    while (m_pos < m_size) {
        const char c = m_data[m_pos++];
        if (c == '{') {
            ++depth;
        } else if (c == '}') {
            if (--depth == 0)
                return true;
        } else if (c == '\\' && m_pos < m_size) {
            if (m_size - m_pos > 3 && m_data[m_pos] == 'b' && m_data[m_pos + 1] == 'i'
                && m_data[m_pos + 2] == 'n' && (m_data[m_pos + 3] >= '0' && m_data[m_pos + 3] <= '9')) {
                m_pos += 3;
                qint64 n = 0;
                while (m_pos < m_size && m_data[m_pos] >= '0' && m_data[m_pos] <= '9') {
                    n = qMin<qint64>(n * 10 + (m_data[m_pos] - '0'), m_size);
                    ++m_pos;
                }
                if (m_pos < m_size && m_data[m_pos] == ' ')
                    ++m_pos;
                m_pos = qMin<qint64>(m_pos + n, m_size);
            } else if (m_data[m_pos] == '\'') {
                // Two characters follow, whatever they are, as where the group is read.
                m_pos = m_size - m_pos > 2 ? m_pos + 3 : m_size;
            } else {
                ++m_pos; // an escaped brace or backslash does not count
            }
        }
    }
    return false;
}

void RtfReader::Impl::controlWord()
{
    if (m_pos >= m_size)
        return;
    if (++m_wordCount > m_limits.maxControlWords) {
        m_exceeded = true;
        m_done = true;
        return;
    }
    const bool groupStart = std::exchange(m_groupStart, false);
    m_wordAtGroupStart = groupStart;
    const char first = m_data[m_pos];
    if (!isLetter(first)) {
        ++m_pos;
        if (first == '*' && !groupStart)
            return; // not the mark of a destination: it only says that the next word may be ignored
        m_groupStart = first == '*'; // the destination's name still opens the group
        if (first != '\'')
            m_leadByte = 0;
        controlSymbol(first);
        return;
    }
    m_leadByte = 0;
    const qsizetype start = m_pos;
    while (m_pos < m_size && isLetter(m_data[m_pos]))
        ++m_pos;
    // Longer words are not RTF; they are read over but match nothing.
    const std::string_view name(m_data + start, size_t(qMin<qsizetype>(m_pos - start, 32)));
    const bool tooLong = m_pos - start > 32;
    bool negative = false;
    bool hasParam = false;
    qint64 value = 0;
    if (m_pos + 1 < m_size && m_data[m_pos] == '-' && m_data[m_pos + 1] >= '0' && m_data[m_pos + 1] <= '9') {
        negative = true;
        ++m_pos;
    }
    while (m_pos < m_size && m_data[m_pos] >= '0' && m_data[m_pos] <= '9') {
        hasParam = true;
        value = qMin<qint64>(value * 10 + (m_data[m_pos] - '0'), qint64(1) << 40);
        ++m_pos;
    }
    if (m_pos < m_size && m_data[m_pos] == ' ')
        ++m_pos;
    const int param = int(std::clamp<qint64>(negative ? -value : value, -2147483647, 2147483647));
    if (tooLong)
        return;
    applyWord(name, lookup(name), hasParam, param);
}

void RtfReader::Impl::controlSymbol(char c)
{
    if (m_skip > 0 && c != '\'' && c != '*') {
        --m_skip;
        return;
    }
    switch (c) {
    case '\'': {
        if (m_pos + 1 >= m_size) {
            m_pos = m_size;
            return;
        }
        const int high = hexValue(m_data[m_pos]);
        const int low = hexValue(m_data[m_pos + 1]);
        m_pos += 2;
        if (high < 0 || low < 0)
            return;
        const uchar byte = uchar(high * 16 + low);
        // A written CR LF pair is one break, not two.
        if (byte == '\r' && m_skip == 0 && m_pos + 3 < m_size && m_data[m_pos] == '\\'
            && m_data[m_pos + 1] == '\'' && m_data[m_pos + 2] == '0'
            && (m_data[m_pos + 3] == 'a' || m_data[m_pos + 3] == 'A'))
            m_pos += 4;
        byteChar(byte);
        return;
    }
    case '*': {
        // An ignorable destination: skipped unless it is one we read.
        const qsizetype save = m_pos;
        while (m_pos < m_size && (m_data[m_pos] == '\r' || m_data[m_pos] == '\n' || m_data[m_pos] == ' '))
            ++m_pos;
        if (m_pos + 1 < m_size && m_data[m_pos] == '\\' && isLetter(m_data[m_pos + 1])) {
            qsizetype end = m_pos + 1;
            while (end < m_size && isLetter(m_data[end]))
                ++end;
            const WordEntry *entry = lookup(std::string_view(m_data + m_pos + 1, size_t(end - m_pos - 1)));
            if (entry
                && (entry->word == Word::FldInst || entry->word == Word::Pn || entry->word == Word::ShpPict
                    || entry->word == Word::ListText || entry->word == Word::ShpInst
                    || entry->word == Word::DrawingObject)) {
                return;
            }
        }
        m_pos = save;
        dropGroup();
        return;
    }
    case '{':
    case '}':
    case '\\':
        appendChar(char16_t(c));
        return;
    case '~':
        appendChar(0x00A0);
        return;
    case '_':
        appendChar(0x2011);
        return;
    case '-':
        return; // optional hyphen
    case '\r':
    case '\n':
        paragraphEnd();
        return;
    case '\t':
        appendChar(u'\t');
        return;
    default:
        return;
    }
}

void RtfReader::Impl::applyWord(std::string_view name, const WordEntry *entry, bool hasParam, int param)
{
    Group &g = top();
    if (m_skip > 0 && !(entry && (entry->word == Word::Bin))) {
        --m_skip;
        return;
    }
    if (!entry) {
        if (isUnderlineVariant(name))
            applyCharWord(Word::Ul, hasParam, param);
        return;
    }
    const Word word = entry->word;
    if (g.dest == Dest::Picture) {
        applyPictureWord(word, hasParam, param);
        return;
    }
    if (g.dest == Dest::Pn) {
        applyPnWord(word, param);
        return;
    }
    // A group written back as it came keeps the body's code page and fonts.
    if (m_keepDepth > 0
        && (word == Word::Ansicpg || word == Word::Pc || word == Word::Pca || word == Word::Deff))
        return;
    switch (word) {
    case Word::Skip:
        dropGroup();
        return;
    case Word::FontTable:
    case Word::ColorTable:
        // A group written back as it came reads the body's tables, never tables of its own.
        // So is a second table: the entries named so far keep their meaning.
        if (m_keepDepth > 0 || (word == Word::FontTable ? m_fontTableSeen : m_colorTableSeen)) {
            dropGroup();
            return;
        }
        (word == Word::FontTable ? m_fontTableSeen : m_colorTableSeen) = true;
        g.dest = word == Word::FontTable ? Dest::FontTable : Dest::ColorTable;
        return;
    case Word::Pict:
        // Pictures outside the body text (bullet markers, field codes, objects without a
        // result) are not shown.
        {
            const bool shown = g.dest == Dest::Body || (g.dest == Dest::ObjectResult && !m_hasKeptPicture);
            if (m_formats && shown && ++m_pictureCount > m_limits.maxPictures)
                m_exceeded = true;
            if (!m_formats && shown && g.dest == Dest::Body) {
                // A text sink only counts it, where the document shows it: a picture read to
                // its end that is its group (or else one that Qt can read, which is not looked at).
                const CharState chars = g.chars;
                const QString link = g.link;
                const bool whole = m_wordAtGroupStart;
                if (dropGroup() && whole)
                    m_sink.picture(Picture(), chars, link);
                return;
            }
            if (!m_formats || !shown || m_pictureCount > m_limits.maxPictures) {
                dropGroup();
                return;
            }
            flush();
            g.dest = Dest::Picture;
            m_picture = RawPicture();
            m_pictureStart = m_wordAtGroupStart ? g.start : -1;
            m_pictureNibble = -1;
            m_pictureTooBig = false;
            return;
        }
    case Word::Object:
    case Word::Shape:
    case Word::DrawingObject:
        // A shape word that opens no group of its own has no shape to keep.
        if (word == Word::Shape && !m_wordAtGroupStart)
            return;
        // Kept whole for writing back; an object shows its result picture, a text box its text.
        if (m_keepDepth == 0 && g.dest == Dest::Body && m_groups.size() > 2 && m_wordAtGroupStart) {
            g.keep = word == Word::Object ? Keep::Object
                : word == Word::Shape     ? Keep::Shape
                                          : Keep::DrawingObject;
            m_keepDepth = m_groups.size();
            m_box = false;
            m_hasKeptPicture = false;
            m_keptPicture = Picture();
            m_objectWidth = m_objectHeight = 0;
            flush();
            if (word == Word::Object)
                m_sink.objectBegin();
        } else if (word == Word::DrawingObject) {
            g.dest = Dest::Suppressed;
            return;
        }
        Q_FALLTHROUGH();
    case Word::Field:
        // Nothing inside a kept object reaches the text, not even a field result: the object
        // is written back whole, and its text would come twice.
        g.outerDest = g.keep == Keep::Object ? Dest::ObjectResult : g.dest;
        g.dest = Dest::Suppressed;
        g.fieldLink.clear();
        g.fieldEquation.clear();
        g.fieldTextMark = word == Word::Field ? m_textCount : -1;
        return;
    case Word::ShpInst:
        return;
    case Word::ShapeProperty:
        // A shape's or shape group's property (name and value) is no text.
        if (m_wordAtGroupStart)
            g.dest = Dest::Suppressed;
        return;
    case Word::ShpTxt:
    case Word::DpTxbxText:
        if (m_keepDepth == 0 || m_groups.size() <= m_keepDepth)
            return;
        if (const Keep kind = m_groups[m_keepDepth - 1].keep; (kind == Keep::Shape && word == Word::ShpTxt)
            || (kind == Keep::DrawingObject && word == Word::DpTxbxText)) {
            // A text box in hidden text is hidden with the text around it, and dropped like it:
            // shown as a box, its group would be written back without the hidden mark.
            if (m_groups[m_keepDepth - 1].chars.hidden)
                return;
            if (!m_box) {
                m_box = true;
                m_sink.textBoxBegin(m_groups[m_keepDepth - 1].para, m_groups[m_keepDepth - 1].chars);
            }
            g.dest = Dest::Body;
        }
        return;
    case Word::ObjW:
        m_objectWidth = qBound(0, param, 31680 * 4);
        return;
    case Word::ObjH:
        m_objectHeight = qBound(0, param, 31680 * 4);
        return;
    case Word::FldInst:
        g.dest = Dest::FieldInstruction;
        m_instruction.clear();
        m_instructionTooLong = false;
        return;
    case Word::FldRslt:
        g.dest = g.outerDest;
        if (!g.fieldLink.isEmpty())
            g.link = g.fieldLink;
        return;
    case Word::Result:
        // Outside the text of a kept drawing or shape, a result would be shown beside the group
        // that is written back whole, and so come twice.
        if (m_keepDepth > 0 && m_groups[m_keepDepth - 1].keep == Keep::Object)
            g.dest = Dest::ObjectResult;
        else if (m_keepDepth > 0 && !m_box)
            g.dest = Dest::Suppressed;
        else
            g.dest = g.outerDest;
        return;
    case Word::ShapeResult:
        // A text box that shows its text needs not its stand-in (the same text once more).
        g.dest = m_box && m_keepDepth > 0 && m_groups.size() > m_keepDepth ? Dest::Suppressed : g.outerDest;
        return;
    case Word::ShpPict:
        return;
    case Word::PnText:
    case Word::PnTxt:
        g.dest = Dest::Suppressed;
        return;
    case Word::ListText:
        g.dest = Dest::ListText;
        m_listMarker.clear();
        return;
    case Word::Pn:
        g.dest = Dest::Pn;
        m_pn = ParaState();
        m_pn.list = ListKind::Bullet;
        m_pnLevelDepth = int(m_groups.size());
        return;
    case Word::Rtf:
        return;
    case Word::Ansicpg:
        m_ansiCodePage = CodePages::isKnown(param) ? param : 1252;
        g.codePage = codePageOf(g.chars.font);
        return;
    case Word::Pc:
    case Word::Pca:
        m_ansiCodePage = word == Word::Pc ? 437 : 850;
        g.codePage = codePageOf(g.chars.font);
        return;
    case Word::Deff:
        m_defaultFont = param;
        return;
    case Word::Uc:
        g.uc = qBound(0, param, 255);
        return;
    case Word::U:
        unicodeChar(param);
        m_skip = g.uc;
        return;
    case Word::Bin: {
        const qint64 n = std::clamp<qint64>(param, 0, m_size - m_pos);
        if (g.dest == Dest::Picture && !m_pictureTooBig)
            m_picture.data.append(m_data + m_pos, qsizetype(n));
        m_pos += n;
        return;
    }
    case Word::Fcharset:
        if (g.dest == Dest::FontTable)
            m_fontCharset = param;
        return;
    case Word::Cpg:
        if (g.dest == Dest::FontTable)
            m_fontCodePage = param;
        return;
    case Word::Red:
        m_red = qBound(0, param, 255);
        return;
    case Word::Green:
        m_green = qBound(0, param, 255);
        return;
    case Word::Blue:
        m_blue = qBound(0, param, 255);
        return;
    case Word::F:
        if (g.dest == Dest::FontTable) {
            finishFont();
            m_fontNumber = param;
            return;
        }
        applyCharWord(word, hasParam, param);
        return;
    case Word::Par:
    case Word::NestCell: // a table inside a cell: its cells are paragraphs of the outer cell
    case Word::Page:
        paragraphEnd();
        return;
    case Word::Cell:
        cellEnd();
        return;
    case Word::Row:
        rowEnd();
        return;
    case Word::Trowd:
        if (g.dest == Dest::Body)
            m_cellEdges.clear();
        return;
    case Word::CellX:
        if (g.dest == Dest::Body && m_cellEdges.size() < kMaxTableColumns)
            m_cellEdges.append(qBound(0, param, 31680 * 4));
        return;
    case Word::Line:
        lineBreak();
        return;
    case Word::Tab:
        appendChar(u'\t');
        return;
    case Word::Char:
        appendChar(entry->ch);
        return;
    default:
        break;
    }
    applyCharWord(word, hasParam, param);
    applyParaWord(word, hasParam, param);
}

void RtfReader::Impl::applyPictureWord(Word word, bool hasParam, int param)
{
    using Kind = RawPicture::Kind;
    switch (word) {
    case Word::PngBlip:
        m_picture.kind = Kind::Png;
        break;
    case Word::JpegBlip:
        m_picture.kind = Kind::Jpeg;
        break;
    case Word::DiBitmap:
        m_picture.kind = Kind::Dib;
        break;
    case Word::WBitmap:
        m_picture.kind = Kind::WBitmap;
        break;
    case Word::WMetafile:
        m_picture.kind = Kind::WindowsMetafile;
        break;
    case Word::EmfBlip:
        m_picture.kind = Kind::EnhancedMetafile;
        break;
    case Word::PicW:
        m_picture.pixelWidth = param;
        break;
    case Word::PicH:
        m_picture.pixelHeight = param;
        break;
    case Word::PicWGoal:
        m_picture.goalWidth = param;
        break;
    case Word::PicHGoal:
        m_picture.goalHeight = param;
        break;
    case Word::PicScaleX:
        m_picture.scaleX = hasParam ? param : 100;
        break;
    case Word::PicScaleY:
        m_picture.scaleY = hasParam ? param : 100;
        break;
    case Word::WbmBitsPixel:
        m_picture.bitsPerPixel = param;
        break;
    case Word::WbmWidthBytes:
        m_picture.bytesPerLine = param;
        break;
    case Word::Bin: {
        const qint64 n = std::clamp<qint64>(param, 0, m_size - m_pos);
        if (!m_pictureTooBig && m_picture.data.size() + n <= m_limits.maxPictureBytes)
            m_picture.data.append(m_data + m_pos, qsizetype(n));
        else
            m_pictureTooBig = m_exceeded = true;
        m_pos += n;
        break;
    }
    case Word::Skip:
        dropGroup();
        break;
    default:
        break;
    }
}

void RtfReader::Impl::applyPnWord(Word word, int param)
{
    switch (word) {
    case Word::PnLvlBlt:
        m_pn.list = ListKind::Bullet;
        break;
    case Word::PnLvlBody:
    case Word::PnLvl:
        m_pn.list = ListKind::Decimal;
        break;
    case Word::PnLvlCont:
        m_pn.list = ListKind::None;
        break;
    case Word::PnDec:
        m_pn.list = ListKind::Decimal;
        break;
    case Word::PnLcLtr:
        m_pn.list = ListKind::LowerAlpha;
        break;
    case Word::PnUcLtr:
        m_pn.list = ListKind::UpperAlpha;
        break;
    case Word::PnLcRm:
        m_pn.list = ListKind::LowerRoman;
        break;
    case Word::PnUcRm:
        m_pn.list = ListKind::UpperRoman;
        break;
    case Word::PnStart:
        m_pn.listStart = qBound(0, param, 32767);
        break;
    case Word::PnTxt:
    case Word::Skip:
        top().dest = Dest::Suppressed; // the marker's text before or after the number
        break;
    default:
        break;
    }
}

void RtfReader::Impl::applyCharWord(Word word, bool hasParam, int param)
{
    CharState &c = top().chars;
    const bool on = !hasParam || param != 0;
    switch (word) {
    case Word::Plain:
        c = CharState();
        top().codePage = codePageOf(-1);
        break;
    case Word::F:
        setFont(param);
        break;
    case Word::Fs:
        c.halfPoints = hasParam ? qBound(2, param, 3276) : 24;
        break;
    case Word::B:
        c.bold = on;
        break;
    case Word::I:
        c.italic = on;
        break;
    case Word::Ul:
        c.underline = on;
        break;
    case Word::UlNone:
        c.underline = false;
        break;
    case Word::Strike:
        c.strike = on;
        break;
    case Word::Cf:
        c.foreground = qMax(0, param);
        break;
    case Word::Highlight:
    case Word::Cb:
    case Word::Chcbpat:
        c.background = qMax(0, param);
        break;
    case Word::V:
        c.hidden = on;
        break;
    case Word::Super:
        c.verticalAlign = 1;
        break;
    case Word::Sub:
        c.verticalAlign = -1;
        break;
    case Word::NoSuperSub:
        c.verticalAlign = 0;
        break;
    default:
        break;
    }
}

void RtfReader::Impl::applyParaWord(Word word, bool hasParam, int param)
{
    ParaState &p = top().para;
    const int length = qBound(-31680, param, 31680);
    switch (word) {
    case Word::Pard:
        p = ParaState();
        break;
    case Word::Ql:
        p.align = 0;
        break;
    case Word::Qc:
        p.align = 1;
        break;
    case Word::Qr:
        p.align = 2;
        break;
    case Word::Qj:
        p.align = 3;
        break;
    case Word::Fi:
        p.firstIndent = length;
        break;
    case Word::Li:
        p.leftIndent = length;
        break;
    case Word::Ri:
        p.rightIndent = length;
        break;
    case Word::Sa:
        p.spaceAfter = qMax(0, length);
        break;
    case Word::Sb:
        p.spaceBefore = qMax(0, length);
        break;
    case Word::Ls:
        p.listId = qMax(0, param);
        break;
    case Word::Intbl:
        p.inTable = true;
        break;
    default:
        break;
    }
    Q_UNUSED(hasParam)
}

void RtfReader::Impl::setFont(int font)
{
    top().chars.font = font;
    top().codePage = codePageOf(font);
}

int RtfReader::Impl::codePageOf(int font) const
{
    const FontEntry *entry = fontEntry(font);
    return entry ? entry->codePage : m_ansiCodePage;
}

void RtfReader::Impl::finishFont()
{
    if (m_fontNumber >= 0 && m_fonts.size() < 4096) {
        FontEntry entry;
        entry.name = m_fontName.trimmed();
        entry.codePage = CodePages::isKnown(m_fontCodePage)
            ? m_fontCodePage
            : CodePages::forCharset(m_fontCharset, m_ansiCodePage);
        if (!CodePages::isKnown(entry.codePage))
            entry.codePage = 1252;
        m_fonts.insert(m_fontNumber, entry);
    }
    m_fontNumber = -1;
    m_fontCharset = -1;
    m_fontCodePage = 0;
    m_fontName.clear();
}

// Bytes of a font name are in the font's own code page; the symbol font's name is not in its
// symbols. Control characters are no part of a name.
void RtfReader::Impl::fontNameByte(unsigned char byte)
{
    int codePage = CodePages::forCharset(m_fontCharset, m_ansiCodePage);
    if (codePage == CodePages::kSymbol || !CodePages::isKnown(codePage))
        codePage = 1252;
    if (m_leadByte) {
        const QString pair = CodePages::decodePair(codePage, std::exchange(m_leadByte, 0), byte);
        for (QChar c : pair)
            fontNameChar(c.unicode());
        return;
    }
    if (CodePages::isLeadByte(codePage, byte)) {
        m_leadByte = byte;
        return;
    }
    fontNameChar(CodePages::decode(codePage, byte));
}

void RtfReader::Impl::fontNameChar(char16_t ch)
{
    if (m_fontNumber >= 0 && m_fontName.size() < 256 && ch >= 0x20)
        m_fontName.append(QChar(ch));
}

void RtfReader::Impl::finishColor()
{
    if (m_colors.size() >= 4096)
        return;
    if (m_red < 0 && m_green < 0 && m_blue < 0)
        m_colors.append(QColor());
    else
        m_colors.append(QColor(qMax(0, m_red), qMax(0, m_green), qMax(0, m_blue)));
    m_red = m_green = m_blue = -1;
}

// Runs of plain bytes; the most common case, ASCII in the body, goes by whole stretches.
void RtfReader::Impl::textBytes()
{
    Group &g = top();
    if (g.dest == Dest::Body && m_skip == 0 && !g.chars.hidden && g.codePage != CodePages::kSymbol
        && m_leadByte == 0) {
        qsizetype end = m_pos;
        while (end < m_size) {
            const uchar b = uchar(m_data[end]);
            if (b < 0x20 || b >= 0x80 || b == '\\' || b == '{' || b == '}')
                break;
            ++end;
        }
        if (end > m_pos) {
            appendLatin1(m_data + m_pos, end - m_pos);
            m_pos = end;
            return;
        }
    }
    if (g.dest == Dest::Picture) {
        pictureHex();
        return;
    }
    const uchar b = uchar(m_data[m_pos++]);
    if (b < 0x20 && b != '\t')
        return;
    if (g.dest == Dest::FontTable) {
        if (m_skip > 0)
            --m_skip; // the stand-in of a "\u" in a font name
        else if (b == ';')
            finishFont();
        else
            fontNameByte(b);
        return;
    }
    if (g.dest == Dest::ColorTable) {
        if (b == ';')
            finishColor();
        return;
    }
    byteChar(b);
}

// The hex digits of a picture, up to the next brace or backslash; line breaks and other bytes
// between the digits are passed over.
void RtfReader::Impl::pictureHex()
{
    static const auto table = [] {
        std::array<signed char, 256> t {};
        t.fill(-1);
        for (int c = 0; c < 256; ++c)
            t[size_t(c)] = char(hexValue(char(c)));
        return t;
    }();
    qsizetype end = m_pos;
    while (end < m_size && m_data[end] != '\\' && m_data[end] != '{' && m_data[end] != '}')
        ++end;
    if (!m_pictureTooBig) {
        const qsizetype room = qMax<qsizetype>(0, m_limits.maxPictureBytes - m_picture.data.size());
        m_picture.data.reserve(m_picture.data.size() + qMin<qsizetype>(room, (end - m_pos) / 2 + 1));
    }
    for (; m_pos < end && !m_pictureTooBig; ++m_pos) {
        const int v = table[uchar(m_data[m_pos])];
        if (v < 0)
            continue;
        if (m_pictureNibble < 0) {
            m_pictureNibble = v;
            continue;
        }
        if (m_picture.data.size() >= m_limits.maxPictureBytes) {
            m_pictureTooBig = true;
            m_exceeded = true;
            m_picture.data.clear();
            m_picture.data.squeeze();
            break;
        }
        m_picture.data.append(char(m_pictureNibble * 16 + v));
        m_pictureNibble = -1;
    }
    m_pos = end;
}

void RtfReader::Impl::byteChar(unsigned char byte)
{
    if (m_skip > 0) {
        --m_skip;
        return;
    }
    Group &g = top();
    if (g.dest == Dest::FontTable) {
        fontNameByte(byte);
        return;
    }
    // A CR or LF written as a byte ends the paragraph, as a backslash before a line break does.
    if (byte == '\r' || byte == '\n') {
        m_leadByte = 0;
        paragraphEnd();
        return;
    }
    if (m_leadByte) {
        appendText(CodePages::decodePair(g.codePage, std::exchange(m_leadByte, 0), byte));
        return;
    }
    if (CodePages::isLeadByte(g.codePage, byte)) {
        m_leadByte = byte;
        return;
    }
    appendChar(CodePages::decode(g.codePage, byte));
}

void RtfReader::Impl::appendText(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            unicodeChar(c.unicode());
            unicodeChar(text.at(++i).unicode());
        } else {
            appendChar(c.unicode());
        }
    }
}

void RtfReader::Impl::unicodeChar(int value)
{
    const char16_t ch = char16_t(value < 0 ? value + 65536 : value);
    if (top().dest == Dest::FontTable) {
        fontNameChar(ch);
        return;
    }
    if (QChar::isHighSurrogate(ch)) {
        if (m_highSurrogate)
            appendChar(0xFFFD);
        m_highSurrogate = ch;
        return;
    }
    if (QChar::isLowSurrogate(ch)) {
        if (!m_highSurrogate) {
            appendChar(0xFFFD);
            return;
        }
        const char16_t high = m_highSurrogate;
        m_highSurrogate = 0;
        if (prepareRun() && takeText(2) == 2) {
            m_run.append(QChar(high));
            m_run.append(QChar(ch));
        }
        return;
    }
    appendChar(ch);
}

// True when text may go into the run; starts a new run when the formatting changed.
bool RtfReader::Impl::prepareRun()
{
    const Group &g = top();
    if (g.dest == Dest::ListText)
        return false;
    if ((g.dest != Dest::Body && g.dest != Dest::ObjectResult) || g.chars.hidden)
        return false;
    if (!m_formats)
        return true;
    if (!m_run.isEmpty() && (m_runChars != g.chars || m_runLink != g.link)) {
        // The editor lays out a paragraph in one go, and its time grows with the square of the
        // format changes in it: past the limit the rest of the paragraph keeps the last format.
        if (m_paragraphRuns >= m_limits.maxParagraphRuns) {
            m_exceeded = true;
            return true;
        }
        flush();
    }
    if (m_run.isEmpty()) {
        m_runChars = g.chars;
        m_runLink = g.link;
    }
    return true;
}

void RtfReader::Impl::appendChar(char16_t ch)
{
    if (m_highSurrogate) {
        m_highSurrogate = 0;
        appendChar(0xFFFD);
    }
    // Control characters and an object mark without its object are no text; the two
    // Unicode separators are line breaks, as the control shows them.
    if ((ch < 0x20 && ch != u'\t') || ch == QChar::ObjectReplacementCharacter)
        return;
    if (ch == QChar::LineSeparator || ch == QChar::ParagraphSeparator) {
        lineBreak();
        return;
    }
    Group &g = top();
    if (g.dest == Dest::FieldInstruction) {
        if (m_instruction.size() < kMaxInstruction)
            m_instruction.append(QChar(ch));
        else
            m_instructionTooLong = true;
        return;
    }
    if (g.dest == Dest::ListText) {
        if (m_listMarker.size() < 64)
            m_listMarker.append(QChar(ch));
        return;
    }
    if (prepareRun() && takeText(1) == 1)
        m_run.append(QChar(ch));
}

void RtfReader::Impl::appendLatin1(const char *text, qsizetype length)
{
    if (m_highSurrogate) {
        m_highSurrogate = 0;
        appendChar(0xFFFD);
    }
    if (prepareRun())
        m_run.append(QLatin1String(text, takeText(length)));
}

// Counts text going into the body and gives how much of it may go in. Past the limit of one
// paragraph the rest of that paragraph is dropped (the editor lays out a paragraph in one go);
// past the limit of the body, reading stops.
qsizetype RtfReader::Impl::takeText(qsizetype length)
{
    const qint64 room = qMin(m_limits.maxCharacters - m_textCount, m_limits.maxParagraphCharacters - m_paragraphText);
    if (length > room) {
        m_exceeded = true;
        m_done = m_textCount + length > m_limits.maxCharacters;
        length = qsizetype(qMax<qint64>(0, room));
    }
    m_textCount += length;
    m_paragraphText += length;
    return length;
}

// Counts one more of something limited; past the limit, reading stops.
bool RtfReader::Impl::stopAt(qint64 &count, qint64 limit)
{
    if (++count <= limit)
        return false;
    m_exceeded = true;
    m_done = true;
    return true;
}

void RtfReader::Impl::flush()
{
    if (m_run.isEmpty())
        return;
    if (m_formats && stopAt(m_runs, m_limits.maxFormatRuns)) {
        m_run.truncate(0);
        return;
    }
    m_sink.text(m_run, m_runChars, m_runLink);
    ++m_paragraphRuns;
    m_run.truncate(0); // keeps the buffer for the next run
}

void RtfReader::Impl::paragraphEnd()
{
    if (inResult()) {
        lineBreak(); // an object's result stays in the paragraph the object stands in
        return;
    }
    if (top().dest != Dest::Body || m_done)
        return;
    flush();
    if (stopAt(m_paragraphs, m_limits.maxParagraphs))
        return;
    ParaState para = top().para;
    if (para.listId > 0 && para.list == ListKind::None)
        para.list = kindFromMarker(m_listMarker);
    m_listMarker.clear();
    m_paragraphText = m_paragraphRuns = 0;
    m_sink.paragraphEnd(para, top().chars);
}

void RtfReader::Impl::cellEnd()
{
    if (inResult()) {
        lineBreak();
        return;
    }
    if (top().dest != Dest::Body || m_done)
        return;
    flush();
    if (stopAt(m_paragraphs, m_limits.maxParagraphs) || stopAt(m_tableCells, m_limits.maxTableCells))
        return;
    m_listMarker.clear();
    m_paragraphText = m_paragraphRuns = 0;
    m_sink.cellEnd(top().para, top().chars);
}

void RtfReader::Impl::rowEnd()
{
    if (top().dest != Dest::Body || m_done)
        return;
    flush();
    if (stopAt(m_paragraphs, m_limits.maxParagraphs))
        return;
    m_sink.rowEnd(m_cellEdges, top().para, top().chars);
}

void RtfReader::Impl::lineBreak()
{
    const Group &g = top();
    if ((g.dest != Dest::Body && g.dest != Dest::ObjectResult) || g.chars.hidden || m_done)
        return;
    flush();
    m_sink.lineBreak(g.chars, g.link);
}

QByteArray RtfReader::Impl::groupBytes(qsizetype start) const
{
    return m_formats ? QByteArray(m_data + start, m_pos - start) : QByteArray();
}

// Every picture is kept: PNG and JPEG by their bytes, anything else as its whole group. What
// cannot be shown (a format Qt lacks, broken bytes, beyond the budget of shown pixels) is
// shown as a placeholder and still written back as it came.
void RtfReader::Impl::finishPicture(QByteArray group)
{
    const bool forObject = m_keepDepth > 0 && m_groups[m_keepDepth - 1].keep == Keep::Object;
    if (m_pictureTooBig) {
        m_picture = RawPicture();
        return;
    }
    Limits limits = m_limits;
    limits.maxPicturePixels
        = qMax<qint64>(0, qMin(limits.maxPicturePixels, m_limits.maxTotalPixels - m_pixels));
    Picture picture;
    const bool shown = limits.maxPicturePixels > 0 && decodePicture(m_picture, limits, &picture);
    if (shown)
        m_pixels += qint64(picture.image.width()) * picture.image.height();
    else if (group.isEmpty() && !forObject) {
        m_picture = RawPicture();
        return; // nothing to show and nothing to write back
    } else {
        placeholderPicture(m_picture, &picture);
    }
    if (!shown || picture.original.isEmpty())
        picture.keptGroup = std::move(group);
    m_picture = RawPicture();
    if (forObject) {
        m_keptPicture = std::move(picture);
        m_hasKeptPicture = true;
        return;
    }
    m_sink.picture(picture, top().chars, top().link);
}

// An object becomes one picture that writes the object; a text box ends its text.
void RtfReader::Impl::finishKept(const Group &closed)
{
    m_keepDepth = 0;
    flush();
    const QByteArray group = groupBytes(closed.start);
    if (m_box) {
        m_box = false;
        Picture box;
        box.keptGroup = group;
        keepContext(group, &box);
        m_sink.textBoxEnd(box, true, top().para, top().chars);
        return;
    }
    if (closed.keep != Keep::Object)
        return; // a drawing without text: its stand-in was shown, if it had one
    Picture picture;
    const bool resultPicture = m_hasKeptPicture;
    if (m_hasKeptPicture) {
        picture = std::move(m_keptPicture);
        picture.original.clear();
    } else {
        RawPicture size;
        size.goalWidth = m_objectWidth;
        size.goalHeight = m_objectHeight;
        placeholderPicture(size, &picture);
    }
    picture.keptGroup = group;
    keepContext(group, &picture);
    m_keptPicture = Picture();
    m_hasKeptPicture = false;
    m_sink.objectEnd(picture, resultPicture, top().chars, top().link);
}

// What a kept group reads its text with: the fonts and colours it names, the font and "\uc"
// of the group around it (the body's state when the group ends is the state it began with).
void RtfReader::Impl::keepContext(const QByteArray &group, Picture *kept) const
{
    if (!m_formats)
        return;
    QList<KeptGroup::Font> fonts;
    const auto add = [&](int number, int codePage) {
        const FontEntry *entry = fontEntry(number);
        KeptGroup::Font font;
        font.number = number;
        font.codePage = codePage;
        font.name = entry ? entry->name : QString();
        fonts << font;
    };
    const Group &around = top();
    add(around.chars.font < 0 ? m_defaultFont : around.chars.font, around.codePage);
    for (int number : KeptGroup::tableNumbers(group, KeptGroup::Table::Font))
        add(number, codePageOf(number));
    kept->keptFonts = KeptGroup::encodeFonts(fonts);
    QList<QPair<int, QString>> colors;
    for (int number : KeptGroup::tableNumbers(group, KeptGroup::Table::Color)) {
        const QColor c = color(number);
        colors.append({ number, c.isValid() ? c.name() : QString() });
    }
    kept->keptColors = KeptGroup::encodeColors(colors);
    kept->keptUc = around.uc;
}

} // namespace Rtf
