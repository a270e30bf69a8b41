#include "src/Countdown.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace countdown {

namespace {

constexpr std::int64_t kTickMs = 1000;
// More than this lost between two ticks is a sleep (or a stall as long, in which no
// warning could be shown either); a tick a few seconds late under load is none.
constexpr std::int64_t kWakeGapMs = 30 * 1000;
// A clock set back this far or less raises the count but gives no warning twice.
constexpr std::int64_t kSmallSetBackSeconds = 30;
// The user's return this soon after a warning has just seen it.
constexpr std::int64_t kJustWarnedMs = 10 * 1000;
// The wake timer is due this long before the action: the two warnings, and half a minute
// for the computer to wake and the count to follow the clock.
constexpr std::int64_t kWakeLeadMs = (kFirstWarning + 30) * 1000;
// The action's moment may drift this far (late ticks) before the wake timer is set again.
constexpr std::int64_t kWakeDriftMs = 30 * 1000;

int YearOf(const rtl::TTimeStamp& stamp) {
  int year = 0, month = 0, day = 0;
  rtl::DecodeDate(rtl::TimeStampToDateTime(rtl::TTimeStamp{0, stamp.Date}), year, month, day);
  return year;
}

// The arming's count between two local walls: the whole days between the dates, plus
// the difference of the times of day in whole seconds truncated toward zero, plus one;
// then what the zone's offsets add in real time (whole minutes, so exact).
std::int64_t LocalCount(rtl::UtcMs targetWall, rtl::UtcMs nowWall, std::int64_t realMs) {
  const rtl::TTimeStamp target = rtl::StampOfWallMs(targetWall);
  const rtl::TTimeStamp now = rtl::StampOfWallMs(nowWall);
  const std::int64_t days = static_cast<std::int64_t>(target.Date) - now.Date;
  const std::int64_t timeMs = static_cast<std::int64_t>(target.Time) - now.Time;
  const std::int64_t localMs = targetWall - nowWall;
  return days * rtl::SecsPerDay + timeMs / 1000 + 1 + (realMs - localMs) / 1000;
}

int Index(Warning warning) { return warning == Warning::TwoMinutes ? 0 : 1; }

}  // namespace

Countdown::Countdown(ZoneRules rules) : rules_(std::move(rules)) {}

std::optional<Countdown::Resolved> Countdown::Resolve() const {
  TIME_ZONE_INFORMATION rule{};
  if (!rules_ || !rules_(YearOf(chosen_), rule)) return std::nullopt;
  const rtl::UtcMs wall = rtl::WallMsOf(chosen_);
  const rtl::LocalReadings readings = rtl::ReadLocalWall(wall, rule);
  if (readings.count == 0) return Resolved{readings.earlier, rtl::LocalWallOf(readings.earlier, rule)};
  return Resolved{laterPass_ ? readings.later : readings.earlier, wall};
}

std::optional<std::int64_t> Countdown::ArmingCount(Instant now) const {
  const std::optional<Resolved> resolved = Resolve();
  if (!resolved) return std::nullopt;
  TIME_ZONE_INFORMATION rule{};
  if (!rules_(YearOf(rtl::StampOfWallMs(now.wall)), rule)) return std::nullopt;
  return LocalCount(resolved->localWall, rtl::LocalWallOf(now.wall, rule),
                    resolved->moment - now.wall);
}

std::optional<std::int64_t> Countdown::ByClock(Instant now) const {
  const std::optional<Resolved> resolved = Resolve();
  if (!resolved) return std::nullopt;
  // Whole seconds rounded down, so that the count steps one a second from the arming's
  // and reaches 0 only once the moment is past.
  return rtl::FloorDiv(resolved->moment - now.wall, kTickMs) + 1;
}

rtl::UtcMs Countdown::Moment() const {
  const std::optional<Resolved> resolved = Resolve();
  return resolved ? resolved->moment : lastMoment_;
}

Arming Countdown::Arm(const rtl::TTimeStamp& chosen, Instant now) {
  Countdown next(*this);
  next.chosen_ = chosen;
  next.laterPass_ = false;
  const std::optional<Resolved> earlier = next.Resolve();
  if (!earlier) return Arming::Past;
  std::optional<std::int64_t> count = next.ArmingCount(now);
  if (count && *count <= 0) {
    // The first pass of a repeated hour is past: its second may still be ahead.
    next.laterPass_ = true;
    count = next.ArmingCount(now);
  }
  TIME_ZONE_INFORMATION rule{};
  if (!count || !rules_(YearOf(rtl::StampOfWallMs(now.wall)), rule)) return Arming::Past;
  const rtl::TTimeStamp today = rtl::StampOfWallMs(rtl::LocalWallOf(now.wall, rule));
  const std::optional<Resolved> resolved = next.Resolve();
  shown_ = rtl::StampOfWallMs(resolved->localWall);
  // The calendar on an earlier day refuses whatever the time; a later day whose moment the
  // change forward has put before now would never count down to 0.
  if (today.Date > chosen.Date || *count <= 0) return Arming::Past;
  if (*count > std::numeric_limits<std::int32_t>::max()) return Arming::TooFar;

  *this = std::move(next);
  shown_ = rtl::StampOfWallMs(resolved->localWall);
  armed_ = true;
  lastMoment_ = resolved->moment;
  count_ = *count;
  // Armed inside the warnings' time: the passed ones do not come.
  given_[0] = count_ <= kFirstWarning;
  given_[1] = count_ <= kSecondWarning;
  unattended_ = false;
  lastTick_ = now.elapsed;
  lastWarning_.reset();
  wakeTimerFor_ = ActionAt(now);
  return Arming::Armed;
}

void Countdown::Cancel() { armed_ = false; }

void Countdown::Follow(Instant now, std::int64_t lowest) {
  const std::optional<std::int64_t> byClock = ByClock(now);
  const std::int64_t next = std::max(byClock.value_or(lowest), lowest);
  // A clock set back far enough makes room for the warnings again.
  if (next - count_ > kSmallSetBackSeconds) {
    if (next > kFirstWarning) given_[0] = false;
    if (next > kSecondWarning) given_[1] = false;
  }
  count_ = next;
  if (const std::optional<Resolved> resolved = Resolve()) lastMoment_ = resolved->moment;
}

void Countdown::Wake(Instant now, Step& step) {
  step.woke = true;
  // A user who slept through the warnings, or part of them, is owed both again.
  given_[0] = given_[1] = false;
  lastWarning_.reset();
  const std::int64_t byClock = ByClock(now).value_or(count_);
  count_ = byClock > kFirstWarning ? byClock : kFirstWarning;
  unattended_ = true;
  lastTick_ = now.elapsed;
}

Warning Countdown::DueWarning(Instant now) {
  for (Warning w : {Warning::TwoMinutes, Warning::OneMinute}) {
    const std::int64_t at = w == Warning::TwoMinutes ? kFirstWarning : kSecondWarning;
    if (count_ == at && !given_[Index(w)]) {
      given_[Index(w)] = true;
      lastWarning_ = now.elapsed;
      return w;
    }
  }
  return Warning::None;
}

rtl::UtcMs Countdown::ActionAt(Instant now) const {
  return std::max(Moment(), now.wall + (count_ - 1) * kTickMs);
}

void Countdown::NoteWakeTimer(Instant now, Step& step) {
  const rtl::UtcMs at = ActionAt(now);
  if (step.setWakeTimer || at - wakeTimerFor_ > kWakeDriftMs || wakeTimerFor_ - at > kWakeDriftMs) {
    step.setWakeTimer = true;
    wakeTimerFor_ = at;
  }
}

Step Countdown::Tick(Instant now) {
  Step step;
  if (!armed_) return step;
  if (now.elapsed - lastTick_ > kTickMs + kWakeGapMs) {
    Wake(now, step);
    step.setWakeTimer = true;
  } else {
    // From above the first warning the count stops at it; from there down it steps one a
    // second whatever the clock does forward.
    Follow(now, count_ > kFirstWarning ? kFirstWarning : count_ - 1);
    lastTick_ = now.elapsed;
  }
  step.warning = DueWarning(now);
  if (count_ <= 0) {
    count_ = 0;
    armed_ = false;
    step.act = true;
    step.setWakeTimer = false;
    return step;
  }
  NoteWakeTimer(now, step);
  return step;
}

Step Countdown::Resumed(Resume kind, Instant now) {
  Step step;
  if (!armed_) return step;
  // Windows wants the hold and the timer again after any resume; a notice with no time
  // lost is no wake, whatever its kind or sender.
  step.setWakeTimer = true;
  if (now.elapsed - lastTick_ > kTickMs + kWakeGapMs) {
    Wake(now, step);
    unattended_ = kind == Resume::Automatic;
    step.warning = DueWarning(now);
  } else if (kind == Resume::ByUser && unattended_) {
    unattended_ = false;
    // Someone just sat down in the last two minutes: the warning of this part once more,
    // unless it has just been shown.
    const bool justWarned = lastWarning_ && now.elapsed - *lastWarning_ < kJustWarnedMs;
    if (count_ <= kFirstWarning && !justWarned) {
      step.warning = count_ > kSecondWarning ? Warning::TwoMinutes : Warning::OneMinute;
      lastWarning_ = now.elapsed;
    }
  }
  NoteWakeTimer(now, step);
  return step;
}

Step Countdown::ClockChanged(Instant now) {
  Step step;
  if (!armed_) return step;
  // The count follows at once, without a tick's step; the wake timer with it.
  Follow(now, count_ > kFirstWarning ? kFirstWarning : count_);
  step.warning = DueWarning(now);
  NoteWakeTimer(now, step);
  return step;
}

std::optional<rtl::UtcMs> Countdown::WakeDue(Instant now) const {
  if (!armed_) return std::nullopt;
  const rtl::UtcMs at = ActionAt(now);
  if (at - kWakeLeadMs > now.wall) return at - kWakeLeadMs;
  if (at > now.wall) return at;
  return std::nullopt;
}

bool Countdown::Given(Warning warning) const {
  return warning != Warning::None && given_[Index(warning)];
}

Countdown::Fingerprint Countdown::Snapshot(Instant now) const {
  const std::int64_t sinceWarning =
      lastWarning_ ? std::min(now.elapsed - *lastWarning_, kJustWarnedMs) : kJustWarnedMs;
  return {count_, (given_[0] ? 1 : 0) | (given_[1] ? 2 : 0), armed_, unattended_, laterPass_,
          now.elapsed - lastTick_, sinceWarning};
}

}  // namespace countdown
