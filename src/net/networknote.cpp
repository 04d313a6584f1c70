#include "net/networknote.h"

#include "rtf/cp1252.h"
#include "store/valueforms.h"

#include <QtGlobal>

#include <cmath>
#include <limits>
#include <utility>

bool NetworkNote::operator==(const NetworkNote &o) const
{
    // Times compare by value; NaN never survives sanitize(), so == is enough here.
    return sender == o.sender && title == o.title && color == o.color && gradientStyle == o.gradientStyle
        && titleTransparent == o.titleTransparent && gradientStartColor == o.gradientStartColor
        && gradientEndColor == o.gradientEndColor && left == o.left && top == o.top && width == o.width
        && height == o.height && titleTextColor == o.titleTextColor && alarmActive == o.alarmActive
        && alarmKind == o.alarmKind && alarmCustomUnit == o.alarmCustomUnit
        && alarmCustomValue == o.alarmCustomValue && alarmTime == o.alarmTime
        && alarmCustomRepeat == o.alarmCustomRepeat && alarmLabel == o.alarmLabel
        && alarmWeekdays == o.alarmWeekdays && rtf == o.rtf;
}

namespace NetworkNoteWire {
namespace {

constexpr int FieldCount = 19; // fields 0 … 18 before the body
constexpr int GradientStyleCount = 10;
// The dates a scheduler can work with: 0001-01-01 … 9999-12-31 as day counts.
constexpr double FirstDay = -693593;
constexpr double LastDay = 2958466;
constexpr double OneMinute = 1.0 / 1440;

QByteArrayView crlf()
{
    return QByteArrayView("\r\n", 2);
}

QByteArray headerWithLineEnd()
{
    return QByteArray(HeaderLine) + "\r\n";
}

// The bytes of a one-line field: no line break may reach the stream.
QByteArray oneLine(const QString &text)
{
    QByteArray bytes = encodeCp1252(text);
    bytes.replace('\r', ' ').replace('\n', ' ');
    return bytes;
}

// A date-time as the stream carries it: rounded to 15 significant digits.
double asSent(double value)
{
    if (!std::isfinite(value))
        return value;
    return decimalText(value).toDouble();
}

QByteArray booleanText(bool value)
{
    return value ? QByteArray("-1") : QByteArray("0");
}

// General format with the decimal comma, as the sending program writes date-times.
QByteArray dateTimeText(double value)
{
    if (!std::isfinite(value))
        return QByteArray("0");
    return decimalText(value).toLatin1().replace('.', ',');
}

std::optional<qint32> intFromField(const QByteArray &field)
{
    bool ok = false;
    const int value = field.trimmed().toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return qint32(value);
}

std::optional<bool> booleanFromField(const QByteArray &field)
{
    const QByteArray word = field.trimmed().toLower();
    if (word == "true")
        return true;
    if (word == "false")
        return false;
    const auto number = intFromField(field);
    if (!number)
        return std::nullopt;
    return *number != 0;
}

// Digits, an optional fraction and an optional exponent: a number, even when it is too large
// for a double.
bool isDecimal(QByteArrayView text)
{
    qsizetype i = 0;
    const auto digits = [&] {
        const qsizetype from = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i;
        return i > from;
    };
    bool any = digits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        any = digits() || any;
    }
    if (!any)
        return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        if (!digits())
            return false;
    }
    return i == text.size();
}

// A date-time with "," or "." as the decimal separator. Infinity and NaN in any spelling, and
// values too large for a double, read as NaN: they convert, but no alarm can use them.
std::optional<double> dateTimeFromField(const QByteArray &field)
{
    QByteArray text = field.trimmed();
    if (text.contains(',') && text.contains('.'))
        return std::nullopt;
    text.replace(',', '.');
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (ok)
        return value;
    QByteArray word = text.toLower();
    if (word.startsWith('+') || word.startsWith('-'))
        word.remove(0, 1);
    if (word == "inf" || word == "infinity" || word == "nan" || std::isinf(value) || isDecimal(word))
        return std::numeric_limits<double>::quiet_NaN();
    return std::nullopt;
}

QString blankControls(QString text)
{
    for (QChar &c : text) {
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    }
    return text;
}

QString textFromField(const QByteArray &field)
{
    return decodeCp1252(field);
}

// Splits an RTF file into the lines of the stream: at CR LF, lone CR and lone LF; a final line
// break gives no empty line. A line equal to the end line goes as two lines.
void appendBodyLines(QByteArray &out, const QByteArray &rtf)
{
    const QByteArrayView end(EndLine);
    qsizetype start = 0;
    const qsizetype size = rtf.size();
    while (start < size) {
        qsizetype stop = start;
        while (stop < size && rtf[stop] != '\r' && rtf[stop] != '\n')
            ++stop;
        const QByteArrayView line = QByteArrayView(rtf).sliced(start, stop - start);
        if (line == end) {
            out.append(line.chopped(1)).append(crlf()).append(line.last(1)).append(crlf());
        } else {
            out.append(line).append(crlf());
        }
        if (stop < size && rtf[stop] == '\r' && stop + 1 < size && rtf[stop + 1] == '\n')
            ++stop;
        start = stop + 1;
    }
}

qsizetype longestLine(const QByteArray &stream)
{
    qsizetype longest = 0;
    qsizetype start = 0;
    while (start < stream.size()) {
        qsizetype end = stream.indexOf("\r\n", start);
        if (end < 0)
            end = stream.size();
        longest = qMax(longest, end - start);
        start = end + 2;
    }
    return longest;
}

} // namespace

WriteResult write(const NetworkNote &note, const Limits &limits)
{
    const QByteArray sender = oneLine(note.sender);
    const QByteArray title = oneLine(note.title);
    const QByteArray unit = oneLine(note.alarmCustomUnit);
    const QByteArray label = oneLine(note.alarmLabel);
    for (const QByteArray *text : { &sender, &title, &unit, &label }) {
        if (*text == EndLine)
            return { {}, WriteError::TextIsEndLine };
    }
    const QList<QByteArray> fields {
        sender,
        title,
        QByteArray::number(note.color),
        QByteArray::number(int(note.gradientStyle)),
        note.titleTransparent ? QByteArray("transparent") : QByteArray("solid"),
        QByteArray::number(note.gradientStartColor),
        QByteArray::number(note.gradientEndColor),
        QByteArray::number(note.left),
        QByteArray::number(note.top),
        QByteArray::number(note.width),
        QByteArray::number(note.height),
        QByteArray::number(note.titleTextColor),
        booleanText(note.alarmActive),
        QByteArray::number(note.alarmKind),
        unit,
        QByteArray::number(note.alarmCustomValue),
        dateTimeText(note.alarmTime),
        dateTimeText(note.alarmCustomRepeat),
        label,
    };
    Q_ASSERT(fields.size() == FieldCount);

    if (note.rtf.size() > limits.maxNoteBytes)
        return { {}, WriteError::TooLarge };
    QByteArray out;
    out.reserve(note.rtf.size() + note.rtf.size() / 32 + 512);
    out.append(headerWithLineEnd());
    for (const QByteArray &field : fields)
        out.append(field).append(crlf());
    appendBodyLines(out, note.rtf);
    out.append(EndLine).append(crlf());
    if (out.size() > limits.maxNoteBytes || longestLine(out) > limits.maxLineBytes)
        return { {}, WriteError::TooLarge };
    return { out, WriteError::None };
}

void sanitize(NetworkNote &note)
{
    note.sender = blankControls(note.sender);
    note.title = blankControls(note.title);
    note.alarmCustomUnit = blankControls(note.alarmCustomUnit);
    note.alarmLabel = blankControls(note.alarmLabel);
    if (int(note.gradientStyle) < 0 || int(note.gradientStyle) >= GradientStyleCount)
        note.gradientStyle = StoredProperties().style;

    // An alarm the scheduler could not run arrives switched off, and the note says why.
    const auto switchOff = [&note](const char *why) {
        if (note.alarmActive && note.alarmSwitchedOff.isEmpty())
            note.alarmSwitchedOff = QString::fromUtf8(why);
        note.alarmActive = false;
    };
    // Kinds the alarm dialog never sets keep their kind, switched off: every second would fire
    // twice a tick, and the work-day kind has no meaning without the weekday set the stream
    // does not carry.
    const int kind = note.alarmKind;
    if (kind < AlarmKind::OneShot || kind > AlarmKind::Last) {
        switchOff("eine unbekannte Wiederholung.");
        note.alarmKind = AlarmKind::OneShot;
    } else if (kind == AlarmKind::EachSecond) {
        switchOff("eine Wiederholung jede Sekunde wird nicht ausgeführt.");
    } else if (kind == AlarmKind::EachWorkDay) {
        switchOff("die Werktage der Wiederholung werden nicht mitgesendet.");
    }
    if (!std::isfinite(note.alarmTime) || note.alarmTime < FirstDay || note.alarmTime > LastDay) {
        switchOff("die Alarmzeit ist ungültig.");
        note.alarmTime = 0;
    }
    if (!std::isfinite(note.alarmCustomRepeat) || std::fabs(note.alarmCustomRepeat) > LastDay)
        note.alarmCustomRepeat = 0;
    // The dialog's shortest free interval is one minute; a shorter one would make the scheduler
    // step through countless due times.
    if (note.alarmKind == AlarmKind::Custom && note.alarmCustomRepeat * 1440 < 1 - 1e-9)
        switchOff("das Intervall ist kürzer als eine Minute.");
    // The stream carries 15 significant digits: what was read is what will be sent again,
    // and what a note stores is what it was sent with.
    note.alarmTime = asSent(note.alarmTime);
    note.alarmCustomRepeat = asSent(note.alarmCustomRepeat);
    note.alarmWeekdays = AllWeekdays;
}

Reader::Reader(const Limits &limits)
    : m_limits(limits)
{ }

qsizetype Reader::heldBytes() const
{
    qsizetype held = m_line.size() + m_body.size() + m_note.rtf.size();
    for (const QByteArray &field : m_fields)
        held += field.size();
    return held;
}

Reader::State Reader::fail(Failure failure)
{
    m_state = State::Failed;
    m_failure = failure;
    m_line = QByteArray();
    m_fields.clear();
    m_body = QByteArray();
    return m_state;
}

Reader::State Reader::feed(QByteArrayView bytes)
{
    while (m_state == State::Reading && !bytes.isEmpty()) {
        if (!m_headerSeen) {
            // Compared byte for byte as it arrives: a stranger is turned away at its first
            // wrong byte, not after a line of up to the line limit.
            static const QByteArray expected = headerWithLineEnd();
            const qsizetype have = m_line.size();
            const qsizetype n = qMin(bytes.size(), expected.size() - have);
            if (bytes.first(n) != QByteArrayView(expected).sliced(have, n))
                return fail(Failure::WrongHeader);
            m_line.append(bytes.first(n));
            m_consumed += n;
            bytes = bytes.sliced(n);
            if (m_line.size() == expected.size()) {
                m_headerSeen = true;
                m_line.clear();
            }
            continue;
        }
        const qsizetype lf = bytes.indexOf('\n');
        const qsizetype take = lf < 0 ? bytes.size() : lf + 1;
        if (m_consumed + take > m_limits.maxNoteBytes)
            return fail(Failure::NoteTooLarge);
        m_line.append(bytes.first(take));
        m_consumed += take;
        bytes = bytes.sliced(take);
        // Only CR LF ends a line; a lone LF is part of the text.
        if (lf >= 0 && m_line.size() >= 2 && m_line.at(m_line.size() - 2) == '\r') {
            m_line.chop(2);
            if (m_line.size() > m_limits.maxLineBytes)
                return fail(Failure::LineTooLong);
            takeLine(std::exchange(m_line, QByteArray()));
        } else if (m_line.size() > m_limits.maxLineBytes + 1) { // + 1: a CR waiting for its LF
            return fail(Failure::LineTooLong);
        }
    }
    return m_state;
}

Reader::State Reader::finish()
{
    if (m_state == State::Reading)
        fail(m_headerSeen ? Failure::Truncated : Failure::WrongHeader);
    return m_state;
}

void Reader::takeLine(QByteArray &&line)
{
    if (line == EndLine) {
        // Nineteen fields in all, the end line included, make a note: then the end line stands
        // where the alarm text would be, and the note has no alarm text and no body.
        if (m_fields.size() < FieldCount - 1) {
            fail(Failure::TooFewFields);
            return;
        }
        if (m_fields.size() == FieldCount - 1)
            m_fields.append(QByteArray());
        complete();
        return;
    }
    if (m_fields.size() < FieldCount) {
        m_fields.append(std::move(line));
        return;
    }
    m_body.append(line).append(crlf());
}

void Reader::complete()
{
    NetworkNote note;
    const auto &f = m_fields;
    note.sender = textFromField(f[0]);
    note.title = textFromField(f[1]);
    const auto color = intFromField(f[2]);
    const auto style = intFromField(f[3]);
    const auto start = intFromField(f[5]);
    const auto end = intFromField(f[6]);
    const auto left = intFromField(f[7]);
    const auto top = intFromField(f[8]);
    const auto width = intFromField(f[9]);
    const auto height = intFromField(f[10]);
    const auto titleText = intFromField(f[11]);
    const auto active = booleanFromField(f[12]);
    const auto kind = intFromField(f[13]);
    const auto customValue = intFromField(f[15]);
    const auto time = dateTimeFromField(f[16]);
    const auto repeat = dateTimeFromField(f[17]);
    if (!color || !style || !start || !end || !left || !top || !width || !height || !titleText || !active
        || !kind || !customValue || !time || !repeat) {
        fail(Failure::BadNumber);
        return;
    }
    note.color = *color;
    note.gradientStyle
        = *style >= 0 && *style < GradientStyleCount ? GradientStyle(*style) : StoredProperties().style;
    note.titleTransparent = f[4] == "transparent";
    note.gradientStartColor = *start;
    note.gradientEndColor = *end;
    note.left = *left;
    note.top = *top;
    note.width = *width;
    note.height = *height;
    note.titleTextColor = *titleText;
    note.alarmActive = *active;
    note.alarmKind = *kind;
    note.alarmCustomUnit = textFromField(f[14]);
    note.alarmCustomValue = *customValue;
    note.alarmTime = *time;
    note.alarmCustomRepeat = *repeat;
    note.alarmLabel = textFromField(f[18]);
    note.rtf = std::exchange(m_body, QByteArray());
    sanitize(note);

    m_note = std::move(note);
    m_fields.clear();
    m_line = QByteArray();
    m_state = State::Complete;
}

NetworkNote Reader::takeNote()
{
    return std::exchange(m_note, NetworkNote());
}

std::optional<NetworkNote> read(QByteArrayView stream, const Limits &limits)
{
    Reader reader(limits);
    if (reader.feed(stream) == Reader::State::Reading)
        reader.finish();
    if (reader.state() != Reader::State::Complete)
        return std::nullopt;
    return reader.takeNote();
}

QRect receivedGeometry(const NetworkNote &note, const QRect &availableArea, const QSize &screenSize,
    const QPoint &defaultPosition, const QSize &minimum)
{
    QPoint position = defaultPosition;
    if (note.left < screenSize.width())
        position.setX(note.left);
    if (note.top < screenSize.height())
        position.setY(note.top);
    const int width = qBound(minimum.width(), note.width, qMax(minimum.width(), availableArea.width()));
    const int height = qBound(minimum.height(), note.height, qMax(minimum.height(), availableArea.height()));
    QRect rect(position, QSize(width, height));
    if (rect.right() > availableArea.right())
        rect.moveRight(availableArea.right());
    if (rect.bottom() > availableArea.bottom())
        rect.moveBottom(availableArea.bottom());
    if (rect.left() < availableArea.left())
        rect.moveLeft(availableArea.left());
    if (rect.top() < availableArea.top())
        rect.moveTop(availableArea.top());
    return rect;
}

} // namespace NetworkNoteWire
