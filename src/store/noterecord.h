#pragma once

#include <QRect>
#include <QSize>
#include <QString>

class IniImage;

// The note record: the keys of section "NotizN" that the record storage of a note window
// writes, and the save and restore of that record in the image of merki.ini.

constexpr int MaxNoteNumber = 400;
QString noteSection(int number); // "Notiz7"
int noteNumberFromSection(const QString &section); // 0 unless "Notiz1" … "Notiz400"
// The other sections of a note's record, from the name of its main section.
QString noteFontSection(const QString &section); // "Notiz7\lbNotizTitel_Font"
QString noteFontStyleSection(const QString &section); // "Notiz7\lbNotizTitel_Font\Style"
QString noteAlarmSection(const QString &section); // "Notiz7.JvAlarms1_Alarms"

enum class GradientStyle {
    CornerTopLeft,
    CornerTopRight,
    CornerBottomRight,
    CornerBottomLeft,
    DiagonalRising,
    DiagonalFalling,
    Ellipse,
    Horizontal,
    Pyramid,
    Vertical
};
enum class GradientDirection { DownRight, UpLeft };

// A colour as the record stores it: red in bits 0-7, green 8-15, blue 16-23; a value with the
// top byte 0xFF names a system colour.
using ColorRef = qint32;

struct TitleFont
{
    QString charset = QStringLiteral("DEFAULT_CHARSET");
    ColorRef color = 0;
    int height = -11;
    QString name = QStringLiteral("MS Sans Serif");
    int orientation = 0;
    QString pitch = QStringLiteral("fpDefault");
    int size = 8;
    bool bold = true;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
};

// Window placement as the platform reports it: flags, the minimised/maximised position and
// the normal rectangle. The record stores the rectangle as left, top, right, bottom with right
// and bottom one past the last pixel (left + width, top + height).
struct WindowPlacement
{
    int flags = 0;
    int pixelsPerInch = 96;
    int minMax[4] = { -1, -1, -1, -1 };
    QRect normal;
};

// The stored properties of a note window, in the order the record storage writes them.
struct StoredProperties
{
    bool mnErinnerungChecked = false;
    bool mnErinnerung2Checked = false;
    bool mnButtonsSichtbarChecked = true;
    bool mnButtonsSichtbar2Checked = true;
    bool jvAlarms1Active = false;
    bool standardButtonsVisible = true;
    bool bearbeitenButtonsVisible = true;
    QString title;
    GradientDirection direction = GradientDirection::UpLeft;
    ColorRef endColor = 0x0000FF; // clRed
    ColorRef startColor = 0x00FFFF; // clYellow
    GradientStyle style = GradientStyle::DiagonalRising;
    ColorRef titleColor = 0x00FFFF;
    bool titleTransparent = true;
    TitleFont titleFont;
    bool alarmLabelVisible = false;
    bool noOldAlarms = false;
};

// Everything one save of the record writes besides the stored properties.
struct NoteRecordState
{
    int width = 400;
    int height = 400;
    WindowPlacement placement;
    StoredProperties properties;
    // Weekday set of alarm item 0 (bit 0 Monday … bit 6 Sunday); written only while
    // writeWeekdays is set (the alarm is active and has at least one item).
    bool writeWeekdays = false;
    quint8 weekdays = 0x7F;
};

struct ScreenInfo
{
    QSize size; // pixels, for the "(WxH)" keys
    int pixelsPerInch = 96;
};

// Save of the record: FormVersion, height/width, weekdays, placement, stored properties; into
// the image only, no flush.
void saveNoteRecord(
    IniImage &image, const QString &section, const NoteRecordState &state, const ScreenInfo &screen);

// Restore of the record: every value whose key exists (and reads in its form) replaces the one
// in state; missing keys keep what state holds. placementApplied tells whether the stored
// position may be used (the pixels per inch match). width/height default to the given defaults
// when missing. With the alarm active the weekday set is rebuilt (each day default on). The
// caller still replaces the title font's face with the setting StdTitelSchriftart.
struct RestoreResult
{
    bool placementApplied = false;
    QPoint position;
};
RestoreResult restoreNoteRecord(const IniImage &image, const QString &section, NoteRecordState &state,
    const ScreenInfo &screen, int defaultWidth, int defaultHeight);
