#include "alarms/alarmsound.h"

#include <QSoundEffect>
#include <QUrl>

namespace {

// QSoundEffect loads the file in the background and plays it once loaded; without an output
// device its status becomes an error, which is nothing to report here.
class SoundEffectAlarmSound final : public AlarmSound
{
public:
    void play(const QString &path) override
    {
        m_effect.setSource(QUrl::fromLocalFile(path));
        m_effect.setLoopCount(1);
        m_effect.play();
    }
    void stop() override { m_effect.stop(); }

private:
    QSoundEffect m_effect;
};

} // namespace

AlarmSound::Factory AlarmSound::systemFactory()
{
    return [] { return std::make_unique<SoundEffectAlarmSound>(); };
}
