#pragma once

#include <QString>

#include <functional>
#include <memory>

// Plays the sound of an alarm window: one WAVE file, once, in the background. Tests replace it.
class AlarmSound
{
public:
    virtual ~AlarmSound() = default;
    // Starts the file (a path that exists; alarmSoundFile() chooses it). A file that cannot be
    // played, or a machine without sound output, plays nothing and is no error.
    virtual void play(const QString &path) = 0;
    virtual void stop() = 0;

    using Factory = std::function<std::unique_ptr<AlarmSound>()>;
    // Players on the desktop's sound output.
    static Factory systemFactory();
};
