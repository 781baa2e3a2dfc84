// Process settings the game asks for (frame rate, vertical sync, screen sleep) and the screen size in
// pixels. The platform back end applies the settings and keeps the size current.
#pragma once

namespace zemba {

class Application {
public:
    static int targetFrameRate();  // 999 = as fast as possible
    static void SetTargetFrameRate(int fps);
    static int vSyncCount();
    static void SetVSyncCount(int count);
    static bool neverSleep();
    static void SetNeverSleep(bool value);
};

class Screen {
public:
    static int width();
    static int height();
    static void SetSize(int width, int height);  // the platform back end, and tests
};

}  // namespace zemba
