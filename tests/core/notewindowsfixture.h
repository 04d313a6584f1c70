#pragma once

#include "core/notewindows.h"
#include "note/notecontext.h"
#include "store/notestore.h"
#include "store/settings.h"

#include <QTemporaryDir>
#include <QVector>

// The window layer over a scratch data folder, built as the main form builds it, without
// animations. One per test function: members go in the reverse order of their making.
struct NoteWindowsFixture final
{
    static Settings withoutAnimation()
    {
        Settings settings;
        settings.animation = 0;
        return settings;
    }

    QTemporaryDir dir;
    Settings settings = withoutAnimation();
    NoteStore store { dir.path() + QLatin1Char('/') };
    QVector<int> fontSizes;
    NoteContext context { settings, store, fontSizes };
    NoteWindows windows { context };
};
