/*
 * Reads and writes the program's settings in merki.ini through one table of options, each giving a
 * key's section, form, target member of Settings, default, allowed range and which image it comes
 * from. ReadSettings walks that table in order, then derives the hotkey, the title gradient and a
 * checked alarm sound from the raw values. The writers look up the same options by key name and
 * set their text forms into the image only, in the order and spelling of the dialog that owns
 * them. Apart from that, the font size list is loaded from, or first created in, the program
 * folder.
 */
#include "store/settings.h"

#include "store/atomicfile.h"
#include "store/inimage.h"
#include "store/valueforms.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <limits>
#include <variant>

namespace {

const QString General = QStringLiteral("Grundeinstellungen");
const QString PrintArea = QStringLiteral("Druckbereich");

// Flag accepts any decimal integer and means non-zero; Colour goes through colorFromText;
// QuotedText gains double quotes when written.
enum class Form { Flag, Integer, Colour, Text, QuotedText };
// File options are read from the start-up file with profileValue; Image options are read from the
// live image with value, so they can be refreshed later.
enum class Source { File, Image };
// Defaults that depend on the machine rather than on the table.
enum class Computed { None, UserName, AlarmFile };

using Member = std::variant<bool Settings::*, int Settings::*, quint16 Settings::*, quint8 Settings::*,
    QString Settings::*>;

// One key of the settings: where it is, its form, its default and its range. A number outside
// the range is treated like one that is not a number: the default applies.
struct Option
{
    // Held by reference, so the table may only point at strings that live for the whole run, such
    // as General and PrintArea.
    const QString &section;
    const char *key;
    Form form;
    Member member;
    // Numeric forms use defaultNumber; the text forms use defaultText or a computed default
    // instead.
    qint64 defaultNumber = 0;
    const char *defaultText = "";
    // Without narrower bounds any value that fits an int is accepted.
    qint64 min = std::numeric_limits<int>::min();
    qint64 max = std::numeric_limits<int>::max();
    Source source = Source::File;
    Computed computed = Computed::None;
};

Option flag(const char *key, bool Settings::*m, bool value, Source source = Source::File)
{
    // Flags carry the range 0 … 0, but readNumber returns before the range test for them, so "5"
    // reads as true.
    return { General, key, Form::Flag, m, value, "", 0, 0, source };
}
Option integer(const char *key, int Settings::*m, int value, const QString &section = General)
{
    return { section, key, Form::Integer, m, value };
}
Option word(const char *key, quint16 Settings::*m, int value)
{
    // The range 0 … 65535 matches quint16, so the later static_cast never wraps.
    return { General, key, Form::Integer, m, value, "", 0, 65535 };
}
// The range 0 … 255 matches quint8, so the later static_cast never wraps.
Option byte(const char *key, quint8 Settings::*m, int value)
{
    return { General, key, Form::Integer, m, value, "", 0, 255 };
}
Option fontSize(const char *key, int Settings::*m, int value)
{
    // Sizes below 1 or above MaxFontSize fall back to the default.
    return { General, key, Form::Integer, m, value, "", 1, MaxFontSize };
}
Option colour(const char *key, ColorRef Settings::*m, ColorRef value)
{
    return { General, key, Form::Colour, m, value };
}
Option text(const char *key, QString Settings::*m, const char *value, Computed computed = Computed::None)
{
    return { General, key, Form::Text, m, 0, value, 0, 0, Source::File, computed };
}
// One item of a fixed list of choices, 0 … last.
Option choice(const char *key, int Settings::*m, int value, int last)
{
    return { General, key, Form::Integer, m, value, "", 0, last };
}
// A font name: written in double quotes, read with the profile rules that drop them.
Option fontName(const char *key, QString Settings::*m, const char *value)
{
    return { General, key, Form::QuotedText, m, 0, value };
}

// Every key that start-up reads, in the order it reads them.
const std::vector<Option> &options()
{
    // Built once, on the first call, and shared by every reader and writer afterwards.
    static const std::vector<Option> table = {
        text("Hotkey", &Settings::hotkeyText, "K"),
        flag("Transparenz", &Settings::transparenz, false),
        word("Animation", &Settings::animation, 400),
        integer("OnlineInfo", &Settings::onlineInfo, 0),
        flag("TitelAusdrucken", &Settings::titelAusdrucken, true),
        word("Standardnotizbreite", &Settings::standardNotizBreite, 400),
        word("Standardnotizhoehe", &Settings::standardNotizHoehe, 400),
        flag("MouseSensitive", &Settings::mouseSensitive, true),
        colour("Notizfarbe", &Settings::notizfarbe, 65535),
        colour("Titelfarbe", &Settings::titelfarbe, 33023),
        colour("Titelfarbe2", &Settings::titelfarbe2, 65535),
        colour("Titelschrift", &Settings::titelschrift, 0),
        fontName("Stschriftname", &Settings::stSchriftname, "Arial"),
        fontSize("Stschriftgroesse", &Settings::stSchriftgroesse, 10),
        colour("stschriftfarbe", &Settings::stSchriftfarbe, 0),
        fontName("StdTitelSchriftart", &Settings::stdTitelSchriftart, "Arial"),
        text("TitelFuerNeueNotiz", &Settings::titelFuerNeueNotiz, "Neue Notiz"),
        flag("Standardbuttons", &Settings::standardbuttons, true),
        flag("Bearbeitenbuttons", &Settings::bearbeitenbuttons, true),
        flag("EditDoppelklick", &Settings::editDoppelklick, true),
        integer("Farbverlauf", &Settings::farbverlauf, 3),
        text("Netzwerkport", &Settings::netzwerkport, "5000"),
        flag("TitelLeistenButtonsAnzeigen", &Settings::titelLeistenButtonsAnzeigen, true, Source::Image),
        text("Netzwerkbenutzername", &Settings::netzwerkbenutzername, "", Computed::UserName),
        flag("NetzwerkNotizTray", &Settings::netzwerkNotizTray, true),
        choice("NetzwerknotizenEmpfangen", &Settings::netzwerknotizenEmpfangen, 0, 2),
        text("NetzwerkAngenommen", &Settings::netzwerkAngenommen, ""),
        text("NetzwerkAbgelehnt", &Settings::netzwerkAbgelehnt, ""),
        integer("Links", &Settings::druckLinks, 20, PrintArea),
        integer("Rechts", &Settings::druckRechts, 20, PrintArea),
        integer("Oben", &Settings::druckOben, 20, PrintArea),
        integer("Unten", &Settings::druckUnten, 20, PrintArea),
        byte("KlickaufNotiz", &Settings::klickAufNotiz, 0),
        byte("DoppelKlickaufNotiz", &Settings::doppelKlickAufNotiz, 0),
        flag("AutoUpdate", &Settings::autoUpdate, true),
        flag("Autostart", &Settings::autostart, true),
        text("Alarmsound", &Settings::alarmsound, "", Computed::AlarmFile),
        flag("ShowHints", &Settings::showHints, true),
        flag("Titelabfrage", &Settings::titelabfrage, true),
        integer("Notizen", &Settings::notizen, 20),
        flag("FixGhosting", &Settings::fixGhosting, false),
        // Start-up does not need these two; they are read here so that the table knows them.
        flag("ConfirmExit", &Settings::confirmExit, true, Source::Image),
        flag("ConfirmDelete", &Settings::confirmDelete, true, Source::Image),
    };
    return table;
}

QString defaultText(const Option &option, const SettingsEnvironment &env)
{
    switch (option.computed) {
    case Computed::UserName:
        return env.userName;
    case Computed::AlarmFile: {
        // The sound file beside the program is chosen unless there is an installed data folder, no
        // file beside the program and a file in the installed folder; only in that one case is the
        // installed path returned.
        const QString beside = env.programFolder + QStringLiteral("alarm.wav");
        const QString installed = env.installedDataFolder + QStringLiteral("alarm.wav");
        return env.installedDataFolder.isEmpty() || QFileInfo(beside).isFile()
                || !QFileInfo(installed).isFile()
            ? beside
            : installed;
    }
    case Computed::None:
        break;
    }
    return QString::fromUtf8(option.defaultText);
}

// The number of an option, or its default when the key is missing, is no number or lies
// outside the option's range.
qint64 readNumber(const Option &option, const QString &text)
{
    // Gives the option's default for text that is not a number or lies outside the range. For
    // Animation, "70000" gives 400 and "abc" gives 400.
    bool ok = false;
    qint64 value = 0;
    if (option.form == Form::Colour) {
        const std::optional<ColorRef> colour = colorFromText(text);
        ok = colour.has_value();
        value = colour.value_or(0);
    } else {
        // Base 10 only, so "0x10" or "1.5" count as no number.
        value = text.toLongLong(&ok, 10);
    }
    if (!ok)
        return option.defaultNumber;
    // A flag is tested before the range, so any parsed integer becomes 0 or 1.
    if (option.form == Form::Flag)
        return value != 0;
    return value >= option.min && value <= option.max ? value : option.defaultNumber;
}

void readOption(const Option &option, const IniImage &file, const IniImage &image,
    const SettingsEnvironment &env, Settings &settings)
{
    const QString key = QLatin1String(option.key);
    const bool fromImage = option.source == Source::Image;
    const IniImage &store = fromImage ? image : file;
    // Text forms take the fallback when the key is missing; an empty present value stays empty.
    if (option.form == Form::Text || option.form == Form::QuotedText) {
        const QString fallback = defaultText(option, env);
        settings.*std::get<QString Settings::*>(option.member) = fromImage
            ? store.value(option.section, key, fallback)
            : store.profileValue(option.section, key, fallback);
        return;
    }
    // Only a present key is parsed; a missing one gives the default without calling readNumber.
    const bool present = store.hasKey(option.section, key);
    const QString text
        = fromImage ? store.value(option.section, key) : store.profileValue(option.section, key);
    const qint64 number = present ? readNumber(option, text) : option.defaultNumber;
    // The if constexpr lets the lambda compile for the QString alternative, which numeric forms
    // never hold.
    std::visit(
        [&](auto member) {
            using T = std::decay_t<decltype(settings.*member)>;
            if constexpr (!std::is_same_v<T, QString>)
                settings.*member = static_cast<T>(number);
        },
        option.member);
}

// The title gradient of new notes: 0 none, 1 vertical, 2 horizontal, 3 corner bottom right;
// any other value keeps the gradient on with the style of the window design.
void applyFarbverlauf(Settings &settings)
{
    // These defaults come first, so any value outside 0 … 3 (say 7) leaves the gradient on with
    // CornerTopLeft.
    settings.gradientOn = true;
    settings.gradientStyle = GradientStyle::CornerTopLeft;
    switch (settings.farbverlauf) {
    case 0:
        settings.gradientOn = false;
        break;
    case 1:
        settings.gradientStyle = GradientStyle::Vertical;
        break;
    case 2:
        settings.gradientStyle = GradientStyle::Horizontal;
        break;
    case 3:
        settings.gradientStyle = GradientStyle::CornerBottomRight;
        break;
    default:
        break;
    }
}

// The keys the settings dialog writes, in the order it writes them and with its capitals (new
// keys get this spelling; the image keeps the spelling of a key it already holds).
const char *const DialogKeys[] = {
    "TitelFuerNeueNotiz",
    "TitelLeistenButtonsAnzeigen",
    "ShowHints",
    "ConfirmDelete",
    "ConfirmExit",
    "Netzwerkport",
    "NetzwerkBenutzername",
    "NetzwerkNotizTray",
    "stschriftname",
    "StdTitelSchriftart",
    "stschriftgroesse",
    "stschriftfarbe",
    "Animation",
    "StandardNotizBreite",
    "StandardNotizHoehe",
    "Notizfarbe",
    "Titelfarbe",
    "Titelfarbe2",
    "Titelschrift",
    "Titelabfrage",
    "EditDoppelKlick",
    "Bearbeitenbuttons",
    "AutoUpdate",
    "Hotkey",
    "MouseSensitive",
    "Transparenz",
    "KlickaufNotiz",
    "DoppelKlickaufNotiz",
    "Autostart",
    "Farbverlauf",
    "Standardbuttons",
    "Alarmsound",
    "NetzwerknotizenEmpfangen",
    "NetzwerkAngenommen",
    "NetzwerkAbgelehnt",
};
// The keys of the print area dialog.
const char *const PrintKeys[] = { "Links", "Rechts", "Oben", "Unten", "TitelAusdrucken" };

// The comparison ignores letter case because the dialog spells keys differently from the table
// ("stschriftname" against "Stschriftname"). Every name in DialogKeys and PrintKeys must match an
// option, or control reaches Q_UNREACHABLE.
const Option &optionFor(const char *key)
{
    for (const Option &option : options()) {
        if (qstricmp(option.key, key) == 0)
            return option;
    }
    Q_UNREACHABLE();
}

QString writtenText(const Option &option, const Settings &settings)
{
    return std::visit(
        [&](auto member) -> QString {
            // Quoted text is wrapped in double quotes, bools become "1"/"0", and numbers, colours
            // included, become plain decimals.
            const auto &value = settings.*member;
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, QString>) {
                if (option.form == Form::QuotedText)
                    return QLatin1Char('"') + value + QLatin1Char('"');
                return value;
            } else if constexpr (std::is_same_v<T, bool>) {
                return value ? QStringLiteral("1") : QStringLiteral("0");
            } else {
                return QString::number(qint64(value));
            }
        },
        option.member);
}

void writeKey(IniImage &image, const char *key, const Settings &settings)
{
    const Option &option = optionFor(key);
    // The key is written with the caller's spelling, not the table's.
    image.setValue(option.section, QLatin1String(key), writtenText(option, settings));
}

// Used whenever the list file is missing, unreadable or holds no usable size.
const QVector<int> BuiltInFontSizes = { 6, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72 };
// A real list has a few dozen lines; anything beyond these bounds is not read.
constexpr qint64 MaxFontListBytes = 64 * 1024;
constexpr int MaxFontSizes = 256;

QVector<int> parseFontSizes(const QByteArray &bytes)
{
    QVector<int> sizes;
    QByteArray normalised = bytes;
    // Turning CR into LF lets CRLF, CR and LF files all split; the empty lines this adds fail
    // toInt and are skipped. "10\r\n12\r\n" gives 10, 12.
    normalised.replace('\r', '\n');
    for (const QByteArray &line : normalised.split('\n')) {
        bool ok = false;
        const int size = line.trimmed().toInt(&ok);
        // Zero, negative, too large or non-numeric lines are dropped, and reading stops once 256
        // sizes are kept.
        if (ok && size > 0 && size <= MaxFontSize)
            sizes.append(size);
        if (sizes.size() == MaxFontSizes)
            break;
    }
    return sizes;
}

} // namespace

void refreshFromImage(const IniImage &image, Settings &settings)
{
    // Only Image options are reread, all of them flags, so the empty environment is never
    // consulted.
    for (const Option &option : options()) {
        if (option.source == Source::Image)
            readOption(option, image, image, {}, settings);
    }
}

void WriteSettings(IniImage &image, const Settings &settings)
{
    // These writers only change the image; nothing reaches the disk until the image is flushed.
    for (const char *key : DialogKeys)
        writeKey(image, key, settings);
}

void WritePrintSettings(IniImage &image, const Settings &settings)
{
    for (const char *key : PrintKeys)
        writeKey(image, key, settings);
}

void WriteNetworkSenders(IniImage &image, const Settings &settings)
{
    writeKey(image, "NetzwerkAngenommen", settings);
    writeKey(image, "NetzwerkAbgelehnt", settings);
}

QStringList addressList(const QString &setting)
{
    // Runs of blanks give no empty entries, and later duplicates are dropped while the first order
    // stays: "a  b a" gives a, b.
    QStringList addresses = setting.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    addresses.removeDuplicates();
    return addresses;
}

QString addressListSetting(const QStringList &addresses)
{
    QStringList unique = addresses;
    // Duplicates and empty entries are removed before joining, so ["a", "", "a", "b"] gives "a b".
    unique.removeDuplicates();
    unique.removeAll(QString());
    return unique.join(QLatin1Char(' '));
}

// The inverse of applyFarbverlauf; -1 means a style that no list item stands for, such as
// CornerTopLeft.
int gradientChoice(const Settings &settings)
{
    if (!settings.gradientOn)
        return 0;
    switch (settings.gradientStyle) {
    case GradientStyle::Vertical:
        return 1;
    case GradientStyle::Horizontal:
        return 2;
    case GradientStyle::CornerBottomRight:
        return 3;
    default:
        return -1;
    }
}

void setGradientChoice(Settings &settings, int item)
{
    static const GradientStyle styles[] = { GradientStyle::Vertical, GradientStyle::Horizontal,
        GradientStyle::CornerBottomRight };
    // Values outside 0 … 3 change nothing at all.
    if (item < 0 || item > 3)
        return;
    settings.farbverlauf = item;
    settings.gradientOn = item != 0;
    // Item 0 turns the gradient off but leaves the stored style as it was.
    if (item != 0)
        settings.gradientStyle = styles[item - 1];
}

QKeySequence hotkeyFromText(const QString &text)
{
    // The longest key names ("Bild ab", "Umsch+Druck") are a few characters; a damaged file
    // may hold megabytes here, which the shortcut parser would take seconds over.
    if (text.size() > 64)
        return {};
    // The stored text holds only the key after the fixed Ctrl+Alt prefix; the German modifier
    // names are mapped so that "Umsch+F1" becomes "Ctrl+Alt+Shift+F1".
    QString combination = QStringLiteral("Strg+Alt+") + text;
    combination.replace(QLatin1String("Strg+"), QLatin1String("Ctrl+"), Qt::CaseInsensitive);
    combination.replace(QLatin1String("Umsch+"), QLatin1String("Shift+"), Qt::CaseInsensitive);
    const QKeySequence sequence = QKeySequence::fromString(combination, QKeySequence::PortableText);
    // Text that parses to no key or to more than one chord gives no hotkey.
    if (sequence.count() != 1)
        return {};
    const Qt::Key key = sequence[0].key();
    const bool modifierOnly = key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt
        || key == Qt::Key_Meta || key == Qt::Key_AltGr;
    // A combination ending in a modifier or an unknown key gives no hotkey.
    if (key == Qt::Key_unknown || key == 0 || modifierOnly)
        return {};
    return sequence;
}

Settings ReadSettings(const IniImage &file, const IniImage &image, const SettingsEnvironment &env)
{
    Settings settings;
    // The table order matters only in that every raw value is set before the derived ones below
    // are computed.
    for (const Option &option : options())
        readOption(option, file, image, env, settings);
    settings.hotkey = hotkeyFromText(settings.hotkeyText);
    applyFarbverlauf(settings);
    // A sound path, whether read or computed, that names no existing file becomes empty.
    if (!QFileInfo(settings.alarmsound).isFile())
        settings.alarmsound.clear();
    return settings;
}

QVector<int> loadFontSizeList(const QString &programFolder)
{
    const QString path = programFolder + QStringLiteral("schriftgroesse.lst");
    if (QFileInfo::exists(path)) {
        QFile file;
        // An existing file that cannot be opened gives the built-in sizes and is left as it is.
        if (!openRegularFile(file, path))
            return BuiltInFontSizes;
        // At most 64 KiB are read; a file with no valid size gives the built-in list.
        const QVector<int> sizes = parseFontSizes(file.read(MaxFontListBytes));
        return sizes.isEmpty() ? BuiltInFontSizes : sizes;
    }
    QByteArray text;
    for (int size : BuiltInFontSizes)
        text += QByteArray::number(size) + "\r\n";
    writeFileAtomically(path, text);
    // The built-in list is returned whether or not the file could be written.
    return BuiltInFontSizes;
}
