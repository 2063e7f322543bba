// The player's sleep timer: after a time or at the end of the song, the music fades out and pauses.

#include "state/player/player_controller.h"

#include "core/clock.h"
#include "services/music/song_player.h"

namespace vorela {

void PlayerController::setSleepTimer(std::optional<std::chrono::milliseconds> duration)
{
    // A choice made during the fade calls the fade off and brings the volume back before the new
    // timer is set.
    cancelFade();
    m_sleepTimer->stop();
    MusicPlayerState next = m_state;
    // The two ways to sleep exclude each other: a time clears sleepAfterSong, and
    // sleepAfterThisSong clears sleepAt.
    next.sleepAfterSong = false;
    if (duration) {
        next.sleepAt = m_deps.clock->now().addMSecs(duration->count());
        m_sleepTimer->start(*duration);
    } else {
        next.sleepAt.reset();
    }
    setState(std::move(next));
}

void PlayerController::setSleepTimerMinutes(int minutes)
{
    if (minutes <= 0)
        setSleepTimer(std::nullopt);
    else
        setSleepTimer(std::chrono::minutes(minutes));
}

void PlayerController::sleepAfterThisSong()
{
    cancelFade();
    m_sleepTimer->stop();
    MusicPlayerState next = m_state;
    next.sleepAt.reset();
    next.sleepAfterSong = true;
    setState(std::move(next));
}

void PlayerController::fallAsleep()
{
    // The sleep setting is spent even when nothing plays, so it is cleared before the check for a
    // playing song.
    MusicPlayerState next = m_state;
    next.sleepAt.reset();
    next.sleepAfterSong = false;
    setState(std::move(next));
    if (!m_player || !m_player->playing())
        return;
    m_fading = true;
    m_fadeVolume = 0.8;
    m_player->setVolume(m_fadeVolume);
    m_fadeTimer->start(fadeStep);
}

void PlayerController::fadeTick()
{
    if (!m_fading)
        return;
    // The steps run 0.8, 0.6, 0.4, 0.2; rounding can leave a sliver above zero, which costs one
    // more tick.
    m_fadeVolume -= 0.2;
    if (m_fadeVolume > 0) {
        m_player->setVolume(m_fadeVolume);
        m_fadeTimer->start(fadeStep);
        return;
    }
    m_fading = false;
    m_player->pause();
    savePosition();
    // Full volume returns only after the pause, so the jump is not heard and the next play starts
    // loud.
    m_player->setVolume(1.0);
}

void PlayerController::cancelFade()
{
    if (!m_fading)
        return;
    m_fading = false;
    m_fadeTimer->stop();
    if (m_player)
        m_player->setVolume(1.0);
}

} // namespace vorela
