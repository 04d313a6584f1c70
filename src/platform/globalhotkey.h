#pragma once

#include <QKeySequence>
#include <QObject>

#include <memory>

// A key combination that works system-wide, also while another program has the focus.
class GlobalHotkey : public QObject
{
    Q_OBJECT

public:
    // The implementation for the running platform: X11 on "xcb", otherwise one that can
    // register nothing.
    static std::unique_ptr<GlobalHotkey> create(QObject *parent = nullptr);

    ~GlobalHotkey() override;

    // Releases the combination held so far and registers the new one at once. False when it
    // cannot be registered (taken by another program, no key, no support here); the hotkey
    // then has no key. An empty sequence only releases.
    virtual bool setShortcut(const QKeySequence &shortcut) = 0;
    QKeySequence shortcut() const { return m_shortcut; }

Q_SIGNALS:
    void activated();

protected:
    explicit GlobalHotkey(QObject *parent);
    QKeySequence m_shortcut;
};
