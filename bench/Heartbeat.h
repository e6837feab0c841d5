#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <ctime>
#include <utility>

// The calling thread's CPU time so far.
inline double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// A timer that should tick every millisecond: the longest gap between two
// ticks is the longest the event loop was kept from it.
class Heartbeat {
public:
    struct Gap {
        double wallMs = 0;
        double cpuMs = 0;
    };

    Heartbeat()
    {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
        clock_.start();
        lastWall_ = 0;
        lastCpu_ = threadCpuMs();
        timer_.start();
    }

    // The longest gap since the last call, and a fresh start.
    Gap take()
    {
        tick();
        return std::exchange(longest_, Gap{});
    }

private:
    void tick()
    {
        const double wall = double(clock_.nsecsElapsed()) / 1e6, cpu = threadCpuMs();
        if (wall - lastWall_ > longest_.wallMs) longest_ = {wall - lastWall_, cpu - lastCpu_};
        lastWall_ = wall;
        lastCpu_ = cpu;
    }

    QTimer timer_;
    QElapsedTimer clock_;
    double lastWall_ = 0, lastCpu_ = 0;
    Gap longest_;
};
