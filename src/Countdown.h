// The countdown's rules, with no window in it: the chosen local date and time, the moment
// they stand for under the zone's rules, the count, the warnings, and what a sleep, the
// user's return or a change of the clock or the zone does to them. The form feeds it
// events and shows and does what it answers.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>

#include "lib/rtl/Clock.h"
#include "lib/rtl/DateTime.h"

namespace countdown {

// Both clocks at one moment: the wall clock (which the user or a time sync may set, and
// whose local reading a zone change moves) and the elapsed time (which counts a sleep and
// nothing else).
struct Instant {
  rtl::UtcMs wall = 0;
  std::int64_t elapsed = 0;
};

// The zone's rule for a year; false when none can be had.
using ZoneRules = std::function<bool(int year, TIME_ZONE_INFORMATION& rule)>;

enum class Warning { None, TwoMinutes, OneMinute };

// Windows' notices after a sleep: the computer resumed by itself (a wake timer, or the
// first notice of any wake), or the user is there (a key or the mouse).
enum class Resume { Automatic, ByUser };

enum class Arming { Armed, Past, TooFar };

// What an event leaves to the form.
struct Step {
  bool woke = false;            // time was lost: hold the computer awake again
  bool setWakeTimer = false;    // the action's expected moment moved, or Windows wants it again
  Warning warning = Warning::None;
  bool act = false;             // the count reached 0: the countdown is over
};

// The count's thresholds: the two warnings.
constexpr std::int64_t kFirstWarning = 120;
constexpr std::int64_t kSecondWarning = 60;

class Countdown {
 public:
  explicit Countdown(ZoneRules rules);

  // The chosen local date and time. Of a time the change back repeats, the earliest
  // reading still ahead; of a time the change forward skips, the first moment after the
  // gap. Anything but Armed leaves the countdown as it was.
  Arming Arm(const rtl::TTimeStamp& chosen, Instant now);
  void Cancel();

  // One tick of the one-second timer.
  Step Tick(Instant now);
  // A power notice of either kind.
  Step Resumed(Resume kind, Instant now);
  // Windows says the clock or the zone changed.
  Step ClockChanged(Instant now);

  bool Armed() const { return armed_; }
  std::int64_t Count() const { return count_; }
  // The local date and time the action stands for: the chosen one, or where that does not
  // exist the first that does after it.
  rtl::TTimeStamp Shown() const { return shown_; }
  // The moment the chosen time stands for under the zone's rules as they are now.
  rtl::UtcMs Moment() const;
  // When a wake timer should bring a sleeping computer back: the warnings' time and a
  // margin before the action, or the action itself where that has passed; none once the
  // action's moment is past.
  std::optional<rtl::UtcMs> WakeDue(Instant now) const;
  // Which warnings were given since the arming, the last wake or a clock set back far.
  bool Given(Warning warning) const;

  // For the explorer of event sequences: everything an event reads, relative to `now`.
  struct Fingerprint {
    std::int64_t count;
    int given;
    bool armed, unattended, laterPass;
    std::int64_t sinceLastTick, sinceLastWarning;
    bool operator==(const Fingerprint&) const = default;
  };
  Fingerprint Snapshot(Instant now) const;

 private:
  struct Resolved {
    rtl::UtcMs moment;
    rtl::UtcMs localWall;  // the moment on the local wall: the chosen time or the gap's end
  };
  // The chosen time under the rules of its year now; the pass taken at the arming stays.
  std::optional<Resolved> Resolve() const;
  // Seconds from `now` to the moment as the arming counts them: the local days and times
  // of day, and what a change between adds in real time.
  std::optional<std::int64_t> ArmingCount(Instant now) const;
  // The seconds left by the clock, one more than the whole seconds to the moment.
  std::optional<std::int64_t> ByClock(Instant now) const;
  // The count follows the clock both ways, down to no lower than `lowest`.
  void Follow(Instant now, std::int64_t lowest);
  void Wake(Instant now, Step& step);
  Warning DueWarning(Instant now);
  rtl::UtcMs ActionAt(Instant now) const;
  void NoteWakeTimer(Instant now, Step& step);

  ZoneRules rules_;
  bool armed_ = false;
  rtl::TTimeStamp chosen_;
  rtl::TTimeStamp shown_;
  bool laterPass_ = false;  // the later of two readings was taken at the arming
  rtl::UtcMs lastMoment_ = 0;  // for when the rule cannot be had
  std::int64_t count_ = 0;
  bool given_[2] = {false, false};
  bool unattended_ = false;  // woken with no one there yet
  std::int64_t lastTick_ = 0;  // elapsed time of the last tick, wake or arming
  std::optional<std::int64_t> lastWarning_;  // elapsed time of the last warning
  rtl::UtcMs wakeTimerFor_ = 0;  // the action's moment the wake timer was last set for
};

}  // namespace countdown
