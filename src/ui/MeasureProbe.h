// Marks for measuring a program from outside: with SONEXA_PROBE set in the environment, moments of the
// run go to standard output as lines "<mark> <ns on CLOCK_MONOTONIC> <ns of CPU used by the process>";
// a parent process compares the first with its own clock. Header-only on Qt Widgets alone, so that the
// trivial program the start benchmark compares with is timed by exactly the same code.
#pragma once

#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <utility>

namespace sonexa::probe {

// SONEXA_PROBE=1 reports the marks; SONEXA_PROBE=quit also ends the program once its window is complete.
inline bool Enabled() {
  const char* value = std::getenv("SONEXA_PROBE");
  return value != nullptr && value[0] != '\0';
}

inline bool QuitWhenShown() {
  const char* value = std::getenv("SONEXA_PROBE");
  return value != nullptr && std::strcmp(value, "quit") == 0;
}

inline long long ClockNs(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// Prints one mark with the time now and the CPU time the process has used so far (all its threads).
inline void Mark(const char* name) {
  std::printf("%s %lld %lld\n", name, ClockNs(CLOCK_MONOTONIC), ClockNs(CLOCK_PROCESS_CPUTIME_ID));
  std::fflush(stdout);
}

// Calls `then` once, right after the first paint of `window` has reached the screen: the paint event
// is seen on its way in, and the call is queued behind it, so it runs when the whole frame is done.
inline void WhenFirstPainted(QWidget* window, std::function<void()> then) {
  class Watch : public QObject {
   public:
    Watch(QWidget* window, std::function<void()> then) : QObject(window), then_(std::move(then)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (event->type() == QEvent::Paint && !seen_) {
        seen_ = true;
        watched->removeEventFilter(this);
        QTimer::singleShot(0, this, [this] {
          then_();
          deleteLater();
        });
      }
      return false;
    }

   private:
    std::function<void()> then_;
    bool seen_ = false;
  };
  window->installEventFilter(new Watch(window, std::move(then)));
}

}  // namespace sonexa::probe
