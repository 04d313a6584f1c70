/*
 * create() picks the hotkey for the platform. On xcb it tries X11GlobalHotkey and falls back to
 * NoGlobalHotkey when that yields null, so callers always get an object.
 */
#include "platform/globalhotkey.h"

#include "platform/x11/x11globalhotkey.h"

#include <QGuiApplication>

namespace {

// Used where no system-wide hotkey exists (offscreen, other platforms).
class NoGlobalHotkey final : public GlobalHotkey
{
public:
    explicit NoGlobalHotkey(QObject *parent)
        : GlobalHotkey(parent)
    { }

    bool setShortcut(const QKeySequence &shortcut) override
    {
        // No key can ever be registered here. The key is cleared, and only an empty sequence, a
        // pure release, counts as success.
        m_shortcut = {};
        return shortcut.isEmpty();
    }
};

} // namespace

GlobalHotkey::GlobalHotkey(QObject *parent)
    : QObject(parent)
{ }

GlobalHotkey::~GlobalHotkey() = default;

std::unique_ptr<GlobalHotkey> GlobalHotkey::create(QObject *parent)
{
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        if (auto hotkey = X11GlobalHotkey::create(parent))
            return hotkey;
    }
    return std::make_unique<NoGlobalHotkey>(parent);
}
