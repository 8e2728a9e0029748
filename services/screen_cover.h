#pragma once

#include <functional>

// Blacks out every display for Wipe Mode. The window shell provides it;
// DeviceTools only decides when.
class ScreenCover {
public:
    virtual ~ScreenCover() = default;

    // Covers each screen with a black window in front of everything and
    // starts watching the keyboard: Escape is swallowed and reported through
    // `escapePressed`, every other key passes on. Gives the number of screens
    // covered; with none, nothing is shown and nothing watched.
    virtual int show(std::function<void()> escapePressed) = 0;

    // Stops watching the keyboard and takes the windows away.
    virtual void hide() = 0;
};
