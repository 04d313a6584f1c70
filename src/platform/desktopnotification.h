#pragma once

#include <QString>

// A notification of the desktop (the freedesktop notification service), so that an alarm on
// another workspace or behind a full-screen program is not missed.
class DesktopNotification final
{
public:
    // Shows summary and body as plain text. Best effort: without a session bus or such a
    // service nothing happens, and nothing waits for an answer.
    static void show(const QString &summary, const QString &body);

    // The body as the service takes it: servers may read markup there, so the text is escaped.
    static QString plainBody(const QString &text);
};
