// The countdown's rules with no form: the clocks and the zone's rule are the test's.
// The situations where a clock change, a zone change, a sleep or the user's return used
// to break the promise; every sequence of a few such events after an arming; and the
// readings of a local time under the rules of Berlin, New York, a zone without changes
// and one that changes by half an hour.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "lib/rtl/Clock.h"
#include "src/Countdown.h"
#include "tests/support/FakeClock.h"

using countdown::Arming;
using countdown::Countdown;
using countdown::Instant;
using countdown::Resume;
using countdown::Step;
using countdown::Warning;

namespace {

constexpr std::int64_t kSecond = 1000;
constexpr std::int64_t kMinute = 60 * kSecond;
constexpr std::int64_t kHour = 60 * kMinute;

TIME_ZONE_INFORMATION Berlin() { return FakeClock::CentralEurope(); }
TIME_ZONE_INFORMATION Moscow() { return FakeClock::UtcPlus3(); }

// A zone whose clocks change on Sundays: `bias` minutes behind UTC, `daylightBias` more
// from the `toDaylight`-th Sunday of its month at its hour (5 for the last Sunday) to the
// `toStandard`-th Sunday of its month at its hour.
struct Change {
  WORD month, sunday, hour;
};
TIME_ZONE_INFORMATION SundayRule(LONG bias, LONG daylightBias, Change toDaylight,
                                 Change toStandard) {
  TIME_ZONE_INFORMATION zone{};
  zone.Bias = bias;
  zone.DaylightBias = daylightBias;
  zone.DaylightDate.wMonth = toDaylight.month;
  zone.DaylightDate.wDay = toDaylight.sunday;
  zone.DaylightDate.wHour = toDaylight.hour;
  zone.StandardDate.wMonth = toStandard.month;
  zone.StandardDate.wDay = toStandard.sunday;
  zone.StandardDate.wHour = toStandard.hour;
  return zone;
}

// UTC-5; UTC-4 from the second Sunday of March 02:00 to the first Sunday of November 02:00.
TIME_ZONE_INFORMATION NewYork() { return SundayRule(300, -60, {3, 2, 2}, {11, 1, 2}); }

// UTC+10:30; half an hour more from the first Sunday of October 02:00 to the first Sunday
// of April 02:00 (Windows' own rule; Wine applies a whole hour).
TIME_ZONE_INFORMATION LordHowe() { return SundayRule(-630, -30, {10, 1, 2}, {4, 1, 2}); }

rtl::TTimeStamp Local(int year, int month, int day, int hour, int minute, int second = 0) {
  rtl::TTimeStamp stamp;
  stamp.Date = rtl::WholeDay(rtl::EncodeDate(year, month, day));
  stamp.Time = ((hour * 60 + minute) * 60 + second) * 1000;
  return stamp;
}

rtl::UtcMs Wall(int year, int month, int day, int hour, int minute, int second = 0) {
  return rtl::WallMsOf(Local(year, month, day, hour, minute, second));
}

// The zone of the world whose countdown runs now: every countdown of these tests reads its
// rule from there, so that one can be copied from world to world.
const TIME_ZONE_INFORMATION*& CurrentZone() {
  static const TIME_ZONE_INFORMATION* zone = nullptr;
  return zone;
}
bool CurrentRule(int, TIME_ZONE_INFORMATION& rule) {
  rule = *CurrentZone();
  return true;
}

// The two clocks and the zone, and a countdown.
struct World {
  TIME_ZONE_INFORMATION zone;
  Instant now;
  Countdown model{CurrentRule};
  std::vector<Warning> warnings;
  int actions = 0;
  rtl::UtcMs actedAt = 0;

  World(const TIME_ZONE_INFORMATION& z, rtl::UtcMs utc) : zone(z), now{utc, 5000000} {}
  // The rest of a run from where `other` stands.
  World(const World& other)
      : zone(other.zone), now(other.now), model(other.model), actions(other.actions) {}

  void Use() const { CurrentZone() = &zone; }
  Arming Arm(const rtl::TTimeStamp& chosen) {
    Use();
    return model.Arm(chosen, now);
  }
  rtl::UtcMs Moment() const {
    Use();
    return model.Moment();
  }
  std::optional<rtl::UtcMs> WakeDue() const {
    Use();
    return model.WakeDue(now);
  }

  void Pass(std::int64_t ms) {
    now.wall += ms;
    now.elapsed += ms;
  }
  Step Note(const Step& step) {
    if (step.warning != Warning::None) warnings.push_back(step.warning);
    if (step.act) {
      ++actions;
      actedAt = now.wall;
    }
    return step;
  }
  Step Tick(std::int64_t afterMs = kSecond) {
    Pass(afterMs);
    Use();
    return Note(model.Tick(now));
  }
  Step Notice(Resume kind) {
    Use();
    return Note(model.Resumed(kind, now));
  }
  Step SetClock(std::int64_t byMs) {
    now.wall += byMs;
    Use();
    return Note(model.ClockChanged(now));
  }
  // Ticks one second apart until the action (at most `limit`).
  void RunToTheEnd(int limit = 20000) {
    for (int i = 0; i < limit && model.Armed(); ++i) Tick();
  }
  rtl::UtcMs LocalNow() const { return rtl::LocalWallOf(now.wall, zone); }
};

using W = Warning;

}  // namespace

// Each situation that broke the promise, with what must happen instead.
TEST(CountdownModel, TheSituationsThatBrokeThePromise) {
  struct Row {
    const char* name;
    std::function<void()> run;
  };
  const Row rows[] = {
      {"1a. repeated hour: 02:20 chosen at 02:10 on the second pass arms with the real count",
       [] {
         World w(Berlin(), UtcMoment(2027, 10, 31, 1, 10));  // 02:10 CET
         ASSERT_EQ(w.Arm(Local(2027, 10, 31, 2, 20)), Arming::Armed);
         EXPECT_EQ(w.model.Count(), 601);
         w.RunToTheEnd();
         EXPECT_EQ(w.actions, 1);
         EXPECT_EQ(w.actedAt, UtcMoment(2027, 10, 31, 1, 20) + kSecond);
       }},
      {"1b. repeated hour: 02:05 chosen at 02:10 on the first pass takes its second pass", [] {
         World w(Berlin(), UtcMoment(2027, 10, 31, 0, 10));  // 02:10 CEST
         ASSERT_EQ(w.Arm(Local(2027, 10, 31, 2, 5)), Arming::Armed);
         EXPECT_EQ(w.model.Count(), 55 * 60 + 1);
       }},
      {"1c. repeated hour: the first pass taken stays taken as it goes by", [] {
         World w(NewYork(), UtcMoment(2027, 11, 7, 5, 20));  // 01:20 EDT
         ASSERT_EQ(w.Arm(Local(2027, 11, 7, 1, 40)), Arming::Armed);
         EXPECT_EQ(w.model.Count(), 20 * 60 + 1);
         w.RunToTheEnd();
         EXPECT_EQ(w.actedAt, UtcMoment(2027, 11, 7, 5, 40) + kSecond);
       }},
      {"1d. repeated hour: refused only when both passes are past", [] {
         World w(Berlin(), UtcMoment(2027, 10, 31, 1, 10));  // 02:10 CET
         EXPECT_EQ(w.Arm(Local(2027, 10, 31, 2, 5)), Arming::Past);
         EXPECT_FALSE(w.model.Armed());
       }},
      {"2. skipped hour: 02:30 on the spring day at 01:58 runs at 03:00, shown as 03:00", [] {
         World w(Berlin(), UtcMoment(2027, 3, 28, 0, 58));  // 01:58 CET
         ASSERT_EQ(w.Arm(Local(2027, 3, 28, 2, 30)), Arming::Armed);
         EXPECT_EQ(w.model.Count(), 121);
         EXPECT_EQ(rtl::WallMsOf(w.model.Shown()), Wall(2027, 3, 28, 3, 0));
         w.RunToTheEnd();
         EXPECT_EQ(w.actedAt, UtcMoment(2027, 3, 28, 1, 0) + kSecond);
         EXPECT_EQ(w.warnings, (std::vector<Warning>{W::TwoMinutes, W::OneMinute}));
       }},
      {"3. the clock set back an hour while armed: the action at the chosen time", [] {
         World w(Berlin(), UtcMoment(2027, 6, 23, 9, 50));  // 11:50 CEST
         ASSERT_EQ(w.Arm(Local(2027, 6, 23, 12, 0)), Arming::Armed);
         for (int i = 0; i < 300; ++i) w.Tick();
         w.SetClock(-kHour);  // 10:55 by the corrected clock
         EXPECT_EQ(w.model.Count(), 65 * 60 + 1);
         w.RunToTheEnd();
         EXPECT_EQ(w.LocalNow() - w.now.wall + w.actedAt, Wall(2027, 6, 23, 12, 0, 1));
         EXPECT_EQ(w.warnings, (std::vector<Warning>{W::TwoMinutes, W::OneMinute}));
       }},
      {"4. the zone changed while armed, without a message: 12:00 in the new zone", [] {
         World w(Berlin(), UtcMoment(2027, 6, 23, 9, 50));
         ASSERT_EQ(w.Arm(Local(2027, 6, 23, 12, 0)), Arming::Armed);
         w.Tick();
         w.zone = NewYork();
         w.RunToTheEnd(40000);
         EXPECT_EQ(w.actedAt, UtcMoment(2027, 6, 23, 16, 0) + kSecond);
         EXPECT_EQ(w.warnings, (std::vector<Warning>{W::TwoMinutes, W::OneMinute}));
       }},
      {"5. the user back 50 s after the timer's wake: on time, the current warning once", [] {
         World w(Berlin(), UtcMoment(2027, 6, 23, 9, 0));
         ASSERT_EQ(w.Arm(Local(2027, 6, 23, 12, 0)), Arming::Armed);
         const rtl::UtcMs moment = UtcMoment(2027, 6, 23, 10, 0);
         w.Pass(moment - 150 * kSecond - w.now.wall);
         EXPECT_TRUE(w.Notice(Resume::Automatic).woke);
         EXPECT_EQ(w.model.Count(), 151);
         for (int i = 0; i < 50; ++i) w.Tick();
         const Step back = w.Notice(Resume::ByUser);
         EXPECT_FALSE(back.woke);
         EXPECT_EQ(back.warning, W::TwoMinutes);
         EXPECT_EQ(w.model.Count(), 101) << "the return changes no count";
         EXPECT_EQ(w.Notice(Resume::ByUser).warning, W::None) << "once";
         w.RunToTheEnd();
         EXPECT_EQ(w.actions, 1);
         EXPECT_GE(w.actedAt, moment);
         EXPECT_LE(w.actedAt, moment + 2 * kSecond);
         EXPECT_EQ(w.warnings, (std::vector<Warning>{W::TwoMinutes, W::TwoMinutes, W::OneMinute}));
       }},
      {"5b. the same broadcast every 11 s holds nothing back", [] {
         World w(Berlin(), UtcMoment(2027, 6, 23, 9, 58));
         ASSERT_EQ(w.Arm(Local(2027, 6, 23, 12, 0)), Arming::Armed);
         for (int i = 0; w.model.Armed() && i < 400; ++i) {
           w.Tick();
           if (i % 11 == 10) {
             w.Notice(Resume::Automatic);
             w.Notice(Resume::ByUser);
           }
         }
         EXPECT_EQ(w.actedAt, UtcMoment(2027, 6, 23, 10, 0) + kSecond);
         EXPECT_EQ(w.warnings, (std::vector<Warning>{W::TwoMinutes, W::OneMinute}));
       }},
      {"6. the clock moved 40 s forward in the warnings is no sleep", [] {
         World w(Berlin(), UtcMoment(2027, 6, 23, 9, 55));
         ASSERT_EQ(w.Arm(Local(2027, 6, 23, 12, 0)), Arming::Armed);
         for (int i = 0; i < 200; ++i) w.Tick();
         ASSERT_EQ(w.model.Count(), 101);
         const Step set = w.SetClock(40 * kSecond);
         EXPECT_FALSE(set.woke);
         EXPECT_EQ(w.model.Count(), 101);
         EXPECT_FALSE(w.Tick().woke);
         EXPECT_EQ(w.model.Count(), 100);
         w.RunToTheEnd();
         EXPECT_EQ(w.warnings, (std::vector<Warning>{W::TwoMinutes, W::OneMinute}));
       }},
      {"7. the one-minute warning is due whatever became of the first", [] {
         World w(Berlin(), UtcMoment(2027, 6, 23, 9, 55));
         ASSERT_EQ(w.Arm(Local(2027, 6, 23, 12, 0)), Arming::Armed);
         for (int i = 0; w.model.Armed() && i < 400; ++i) {
           const Step s = w.Tick();
           if (w.model.Count() == 60) {
             EXPECT_EQ(s.warning, W::OneMinute);
           }
         }
         EXPECT_EQ(w.warnings, (std::vector<Warning>{W::TwoMinutes, W::OneMinute}));
       }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    r.run();
  }
}

// A sleep is time lost on the elapsed clock, found by a tick or by a notice, whichever
// comes first; a clock set back raises the count and the warnings come again, but a few
// seconds give no warning twice.
TEST(CountdownModel, WakesAndClockSetsBack) {
  struct Row {
    const char* name;
    std::int64_t armedFor;   // seconds to the moment at the arming
    int ticksBefore;
    std::function<Step(World&)> event;
    bool woke;
    std::int64_t count;      // right after the event
    std::vector<Warning> warnings;  // from the arming to the action
  };
  const Row rows[] = {
      {"a tick 30 s late is no sleep", 98, 0, [](World& w) { return w.Tick(31 * kSecond); },
       false, 97, {W::OneMinute}},
      {"a tick just over 30 s late is one", 98, 0,
       [](World& w) { return w.Tick(31 * kSecond + 1); }, true, 120, {W::TwoMinutes, W::OneMinute}},
      {"woken by a notice with 130 s left", 300, 0,
       [](World& w) { w.Pass(170 * kSecond); return w.Notice(Resume::Automatic); }, true, 130,
       {W::TwoMinutes, W::OneMinute}},
      {"woken by the user past the moment", 100, 0,
       [](World& w) { w.Pass(200 * kSecond); return w.Notice(Resume::ByUser); }, true, 120,
       {W::TwoMinutes, W::OneMinute}},
      {"a notice with no time lost", 100, 5, [](World& w) { return w.Notice(Resume::Automatic); },
       false, 95, {W::OneMinute}},
      {"set back 5 s at 118: no warning twice", 300, 182,
       [](World& w) { return w.SetClock(-5 * kSecond); }, false, 123,
       {W::TwoMinutes, W::OneMinute}},
      {"set back 5 min at 100: both again", 300, 200,
       [](World& w) { return w.SetClock(-5 * kMinute); }, false, 400,
       {W::TwoMinutes, W::TwoMinutes, W::OneMinute}},
      {"set back 5 min at 50: both again", 300, 250,
       [](World& w) { return w.SetClock(-5 * kMinute); }, false, 350,
       {W::TwoMinutes, W::OneMinute, W::TwoMinutes, W::OneMinute}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    World w(Berlin(), UtcMoment(2027, 6, 23, 10, 0) - (r.armedFor - 1) * kSecond - 250);
    ASSERT_EQ(w.Arm(Local(2027, 6, 23, 12, 0)), Arming::Armed);
    ASSERT_EQ(w.model.Count(), r.armedFor);
    for (int i = 0; i < r.ticksBefore; ++i) w.Tick();
    const Step step = r.event(w);
    EXPECT_EQ(step.woke, r.woke);
    EXPECT_EQ(w.model.Count(), r.count);
    w.RunToTheEnd();
    EXPECT_EQ(w.actions, 1);
    EXPECT_EQ(w.warnings, r.warnings);
    EXPECT_GE(w.actedAt, w.Moment());
  }
}

// The wake timer: the warnings' time and a margin before the action, at the action where
// that has passed, following a clock set back; none once the countdown is over.
TEST(CountdownModel, TheWakeTimerFollowsTheMoment) {
  const rtl::UtcMs moment = UtcMoment(2027, 6, 23, 10, 0);
  World w(Berlin(), moment - kHour);
  ASSERT_EQ(w.Arm(Local(2027, 6, 23, 12, 0)), Arming::Armed);
  EXPECT_EQ(w.WakeDue(), moment - 150 * kSecond);
  // A timer due at an absolute moment moves with the clock: nothing to set again.
  EXPECT_FALSE(w.SetClock(-kHour).setWakeTimer);
  EXPECT_EQ(w.model.Count(), 2 * 3600 + 1);
  EXPECT_EQ(w.WakeDue(), moment - 150 * kSecond);
  w.zone = Moscow();  // 12:00 an hour earlier
  EXPECT_TRUE(w.Tick().setWakeTimer);
  EXPECT_EQ(w.WakeDue(), moment - kHour - 150 * kSecond);
  w.Pass(moment - kHour - 100 * kSecond - w.now.wall);
  EXPECT_TRUE(w.Notice(Resume::Automatic).setWakeTimer);
  EXPECT_EQ(w.model.Count(), 120);
  EXPECT_EQ(w.WakeDue(), w.now.wall + 119 * kSecond) << "at the action itself";
  w.RunToTheEnd();
  EXPECT_EQ(w.WakeDue(), std::nullopt);
}

// Every sequence of up to six events after an arming with five minutes left, each
// followed by the ticks to the end: the action never before the chosen time on the clock
// as it reads then, both warnings after the last sleep and before the action, exactly
// one action. States reached twice are checked once.
TEST(CountdownModel, EverySequenceOfSixEventsEndsWell) {
  enum Event {
    kTick, kLateTick, kSleep40, kSleepPast, kBack2, kForward2, kBackHour, kForwardHour,
    kZone, kResumeAutomatic, kResumeByUser, kEvents
  };
  const char* const names[kEvents] = {"tick", "late tick", "sleep 40 s", "sleep past the moment",
                                      "clock back 2 s", "clock forward 2 s", "clock back 1 h",
                                      "clock forward 1 h", "zone change", "resumed",
                                      "resumed by the user"};
  struct Run {
    World* w;
    bool berlin = true;
    bool twoMinutes = false, oneMinute = false;  // given since the last sleep
  };
  const rtl::TTimeStamp chosen = Local(2027, 6, 23, 12, 0);
  const rtl::UtcMs start = UtcMoment(2027, 6, 23, 9, 55);

  // What decides the rest of a run, relative to the arming.
  using Key = std::tuple<std::int64_t, int, bool, bool, bool, std::int64_t, std::int64_t,
                         std::int64_t, std::int64_t, bool, bool, bool, int>;
  auto keyOf = [&](const Run& r) {
    const Countdown::Fingerprint p = r.w->model.Snapshot(r.w->now);
    return Key{p.count, p.given, p.armed, p.unattended, p.laterPass, p.sinceLastTick,
               p.sinceLastWarning, r.w->now.wall - start, 0, r.berlin, r.twoMinutes,
               r.oneMinute, r.w->actions};
  };
  std::string failure;
  auto noteStep = [&](Run& r, const Step& s) {
    if (s.warning == W::TwoMinutes) r.twoMinutes = true;
    if (s.warning == W::OneMinute) r.oneMinute = true;
    if (s.act) {
      if (r.w->now.wall < r.w->Moment()) failure = "acted before the chosen time";
      if (!r.twoMinutes || !r.oneMinute) failure = "acted without both warnings since the sleep";
      if (r.w->actions > 1) failure = "acted twice";
    }
  };
  auto apply = [&](Run& r, int e) {
    World& w = *r.w;
    switch (e) {
      case kTick: noteStep(r, w.Tick()); break;
      case kLateTick: noteStep(r, w.Tick(6 * kSecond)); break;
      case kSleep40:
        w.Pass(40 * kSecond);
        r.twoMinutes = r.oneMinute = false;
        break;
      case kSleepPast:
        w.Pass(std::max<std::int64_t>(w.Moment() - w.now.wall, 0) + kMinute);
        r.twoMinutes = r.oneMinute = false;
        break;
      case kBack2: noteStep(r, w.SetClock(-2 * kSecond)); break;
      case kForward2: noteStep(r, w.SetClock(2 * kSecond)); break;
      case kBackHour: noteStep(r, w.SetClock(-kHour)); break;
      case kForwardHour: noteStep(r, w.SetClock(kHour)); break;
      case kZone:
        r.berlin = !r.berlin;
        w.zone = r.berlin ? Berlin() : Moscow();
        break;
      case kResumeAutomatic: noteStep(r, w.Notice(Resume::Automatic)); break;
      case kResumeByUser: noteStep(r, w.Notice(Resume::ByUser)); break;
    }
  };

  std::map<Key, bool> tails;        // the ticks to the end from a state: all checks held
  std::map<Key, int> explored;      // the deepest rest of a sequence explored from a state
  long long sequences = 0, tailsRun = 0;
  int failures = 0;

  // The ticks to the end, on a copy of the world.
  auto tailFrom = [&](const Run& from, const std::vector<int>& events) {
    World w(*from.w);
    Run r = from;
    r.w = &w;
    std::vector<Key> path;
    bool ok = true;
    for (int i = 0;; ++i) {
      if (!w.model.Armed()) {
        ok = w.actions == 1 && failure.empty();
        break;
      }
      const Key k = keyOf(r);
      if (auto it = tails.find(k); it != tails.end()) {
        ok = it->second;
        break;
      }
      path.push_back(k);
      if (i > 20000) {
        failure = "no action";
        ok = false;
        break;
      }
      ++tailsRun;
      noteStep(r, w.Tick());
    }
    for (const Key& k : path) tails[k] = ok;
    if (!ok && !failure.empty()) {
      // The first few are enough to see the fault.
      if (++failures <= 5) {
        std::string seq;
        for (int e : events) seq += std::string(seq.empty() ? "" : ", ") + names[e];
        ADD_FAILURE() << failure << " after: " << seq;
      }
      failure.clear();
    }
  };

  std::vector<int> events;
  std::function<void(const Run&, int)> explore = [&](const Run& at, int rest) {
    ++sequences;
    const Key k = keyOf(at);
    if (auto it = explored.find(k); it != explored.end() && it->second >= rest) return;
    explored[k] = rest;
    tailFrom(at, events);
    if (rest == 0) return;
    for (int e = 0; e < kEvents; ++e) {
      World w(*at.w);
      Run next = at;
      next.w = &w;
      events.push_back(e);
      apply(next, e);
      explore(next, rest - 1);
      events.pop_back();
    }
  };

  World w(Berlin(), start);
  ASSERT_EQ(w.Arm(chosen), Arming::Armed);
  ASSERT_EQ(w.model.Count(), 301);
  Run first;
  first.w = &w;
  explore(first, 6);
  long long all = 0, power = 1;
  for (int i = 0; i <= 6; ++i, power *= kEvents) all += power;
  std::printf("%lld sequences of up to six events covered; %lld explored, the rest reaching a "
              "state already checked; %lld ticks run\n",
              all, sequences, tailsRun);
  EXPECT_EQ(failures, 0);
}

// The readings of a local time under each rule, worked out from the rule alone.
TEST(ZoneRule, ReadingsOfALocalTime) {
  struct Row {
    const char* name;
    TIME_ZONE_INFORMATION zone;
    rtl::UtcMs wall;
    int count;
    rtl::UtcMs earlier, later;
  };
  const Row rows[] = {
      {"Berlin, summer", Berlin(), Wall(2027, 6, 23, 12, 0), 1, UtcMoment(2027, 6, 23, 10, 0),
       UtcMoment(2027, 6, 23, 10, 0)},
      {"Berlin, winter", Berlin(), Wall(2027, 1, 15, 12, 0), 1, UtcMoment(2027, 1, 15, 11, 0),
       UtcMoment(2027, 1, 15, 11, 0)},
      {"Berlin, the repeated 02:20", Berlin(), Wall(2027, 10, 31, 2, 20), 2,
       UtcMoment(2027, 10, 31, 0, 20), UtcMoment(2027, 10, 31, 1, 20)},
      {"Berlin, 03:00 after the repeated hour", Berlin(), Wall(2027, 10, 31, 3, 0), 1,
       UtcMoment(2027, 10, 31, 2, 0), UtcMoment(2027, 10, 31, 2, 0)},
      {"Berlin, the skipped 02:30", Berlin(), Wall(2027, 3, 28, 2, 30), 0,
       UtcMoment(2027, 3, 28, 1, 0), UtcMoment(2027, 3, 28, 1, 0)},
      {"Berlin, 02:00 is skipped too", Berlin(), Wall(2027, 3, 28, 2, 0), 0,
       UtcMoment(2027, 3, 28, 1, 0), UtcMoment(2027, 3, 28, 1, 0)},
      {"Berlin, 01:59 before the gap", Berlin(), Wall(2027, 3, 28, 1, 59), 1,
       UtcMoment(2027, 3, 28, 0, 59), UtcMoment(2027, 3, 28, 0, 59)},
      {"New York, the repeated 01:30", NewYork(), Wall(2027, 11, 7, 1, 30), 2,
       UtcMoment(2027, 11, 7, 5, 30), UtcMoment(2027, 11, 7, 6, 30)},
      {"New York, the skipped 02:30", NewYork(), Wall(2027, 3, 14, 2, 30), 0,
       UtcMoment(2027, 3, 14, 7, 0), UtcMoment(2027, 3, 14, 7, 0)},
      {"New York, the Saturday before", NewYork(), Wall(2027, 3, 13, 2, 30), 1,
       UtcMoment(2027, 3, 13, 7, 30), UtcMoment(2027, 3, 13, 7, 30)},
      {"no changes, on Berlin's repeated hour", Moscow(), Wall(2027, 10, 31, 2, 20), 1,
       UtcMoment(2027, 10, 30, 23, 20), UtcMoment(2027, 10, 30, 23, 20)},
      {"Lord Howe, the skipped 02:10", LordHowe(), Wall(2027, 10, 3, 2, 10), 0,
       UtcMoment(2027, 10, 2, 15, 30), UtcMoment(2027, 10, 2, 15, 30)},
      {"Lord Howe, 02:30 just after the gap", LordHowe(), Wall(2027, 10, 3, 2, 30), 1,
       UtcMoment(2027, 10, 2, 15, 30), UtcMoment(2027, 10, 2, 15, 30)},
      {"Lord Howe, the repeated 01:40", LordHowe(), Wall(2027, 4, 4, 1, 40), 2,
       UtcMoment(2027, 4, 3, 14, 40), UtcMoment(2027, 4, 3, 15, 10)},
      {"Lord Howe, summer across the new year", LordHowe(), Wall(2027, 1, 15, 12, 0), 1,
       UtcMoment(2027, 1, 15, 1, 0), UtcMoment(2027, 1, 15, 1, 0)},
      {"Lord Howe, winter", LordHowe(), Wall(2027, 6, 15, 12, 0), 1,
       UtcMoment(2027, 6, 15, 1, 30), UtcMoment(2027, 6, 15, 1, 30)},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const rtl::LocalReadings got = rtl::ReadLocalWall(r.wall, r.zone);
    EXPECT_EQ(got.count, r.count);
    EXPECT_EQ(got.earlier, r.earlier);
    EXPECT_EQ(got.later, r.later);
    // And back: every reading is that wall time; the gap's end is the first after it.
    if (r.count > 0) {
      EXPECT_EQ(rtl::LocalWallOf(got.earlier, r.zone), r.wall);
      EXPECT_EQ(rtl::LocalWallOf(got.later, r.zone), r.wall);
    } else {
      EXPECT_GT(rtl::LocalWallOf(got.earlier, r.zone), r.wall);
      EXPECT_LT(rtl::LocalWallOf(got.earlier - 1, r.zone), r.wall);
    }
  }
}
