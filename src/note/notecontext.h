#pragma once

#include <QVector>

class NoteStore;
struct Settings;

// What a note window needs of the program around it: the settings, the note store, the list of
// font sizes and the count of the program's open dialogs. The owner of the windows keeps it for
// as long as any note window lives.
class NoteContext final
{
public:
    NoteContext(const Settings &settings, NoteStore &store, const QVector<int> &fontSizes)
        : m_settings(settings)
        , m_store(store)
        , m_fontSizes(fontSizes)
    { }
    NoteContext(const NoteContext &) = delete;
    NoteContext &operator=(const NoteContext &) = delete;

    const Settings &settings() const { return m_settings; }
    NoteStore &store() const { return m_store; }
    const QVector<int> &fontSizes() const { return m_fontSizes; }

    // While a dialog of the program is open, notes do not pull themselves forward on mouse
    // contact. Dialogs may nest (a message box over a prompt), so the opens are counted.
    bool dialogOpen() const { return m_openDialogs > 0; }
    void dialogOpened() { ++m_openDialogs; }
    void dialogClosed()
    {
        if (m_openDialogs > 0)
            --m_openDialogs;
    }

    // Counts a dialog as open for as long as it lives.
    class DialogScope final
    {
    public:
        explicit DialogScope(NoteContext &context)
            : m_context(context)
        {
            m_context.dialogOpened();
        }
        ~DialogScope() { m_context.dialogClosed(); }
        DialogScope(const DialogScope &) = delete;
        DialogScope &operator=(const DialogScope &) = delete;

    private:
        NoteContext &m_context;
    };

private:
    const Settings &m_settings;
    NoteStore &m_store;
    const QVector<int> &m_fontSizes;
    int m_openDialogs = 0;
};
