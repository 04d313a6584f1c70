#pragma once

#include "store/noterecord.h"

#include <QWidget>

class IniImage;
class QLabel;
class QTextEdit;
class TStart;

// One shown note: a borderless window with its title bar, tool bars and rich-text body.
class TNotiz final : public QWidget
{
    Q_OBJECT

public:
    TNotiz(TStart &mainForm, int number);
    ~TNotiz() override;

    int number() const { return m_number; }
    QString sectionName() const;            // "NotizN"
    QString rtfPath() const;                // data folder + "NotizN.rtf"

    // Start-up loader: builds the window from section "NotizN" of the file as read from disk
    // (body, colour, display state, alarm) and shows it.
    void LoadFromRecord(const IniImage &file);

    // Note creation: gives the new window the default look of new notes and the title, and
    // puts it into edit mode. Not shown yet.
    void SetUpAsNewNote(const QString &title);

    bool isEditMode() const;
    bool isAlwaysOnTop() const;
    ColorRef noteColor() const;

    // Writes the body to NotizN.rtf atomically; false when that failed.
    bool WriteBody();
    // Save of the record into the image (no flush).
    void SaveStoredProperties();
    // Puts the window above other windows again when it is kept on top.
    void ApplyAlwaysOnTop();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    NoteRecordState currentRecordState() const;

    TStart &m_main;
    int m_number;
    QLabel *lbNotizTitel = nullptr;
    QTextEdit *Memo = nullptr;
    NoteRecordState m_record;
    bool m_recordSaved = false;
};
