/*
 * Builds disk-wide reports from per-track TrackReports. Judge turns them into Bounds, DiskTable
 * and Shared format them as text, and Verdict prints the bounds. Groups buckets tracks by a value
 * taken from each report and keeps only the values held by more than one track. That feeds the
 * key, progression and plan checks and every section of Shared. Tracks are named by a short number
 * cut from their name. main exits with 1 when a Bound is enforced but does not hold.
 */
#include "tools/songcheck/disk_report.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>

namespace vantrel::songcheck {
namespace {

std::string Number(const TrackReport& t) {
    // The part before the first '-', so "07-rain.song" gives "07". A name with no '-' stays whole,
    // and so does a name starting with '-'.
    const std::string n = t.name.substr(0, t.name.find('-'));
    return n.empty() ? t.name : n;
}

// Which tracks share each value, for the values more than one track has.
std::map<std::string, std::vector<std::string>> Groups(const std::vector<TrackReport>& tracks,
                                                       std::string (*value)(const TrackReport&)) {
    // The std::map yields values in sorted order, with names in track order. Empty values, such as
    // a track with no main progression, are never grouped.
    std::map<std::string, std::vector<std::string>> all, shared;
    for (const TrackReport& t : tracks) {
        const std::string v = value(t);
        if (!v.empty()) all[v].push_back(Number(t));
    }
    for (auto& [v, names] : all) {
        if (names.size() > 1) shared[v] = names;
    }
    return shared;
}

std::string KeyOf(const TrackReport& t) {
    return KeyName(t.key);
}
std::string MainProgression(const TrackReport& t) {
    return t.progressions.empty() ? "" : t.progressions.front().numerals;
}
std::string PlanOf(const TrackReport& t) {
    return t.plan;
}
std::string TempoBand(const TrackReport& t) {
    // Exactly 95 or 150 BPM falls in a middle band. 97 gives "95-150 BPM, outside 100-140".
    if (t.bpm < kSlowBpm) return "under 95 BPM";
    if (t.bpm > kFastBpm) return "over 150 BPM";
    if (t.bpm >= 100 && t.bpm <= 140) return "100-140 BPM";
    return "95-150 BPM, outside 100-140";
}
std::string MetreOf(const TrackReport& t) {
    return Metre(t.roles.bar_rows);
}

std::string List(const std::vector<std::string>& names) {
    std::string s;
    for (size_t i = 0; i < names.size(); ++i) s += (i ? " " : "") + names[i];
    return s;
}

std::string Percent(double share) {
    char buf[16];
    // A share of 0.254 prints as "25 %".
    std::snprintf(buf, sizeof buf, "%.0f %%", 100 * share);
    return buf;
}

}  // namespace

std::vector<std::string> BoundNames() {
    return {"repeats", "keys", "metre", "slow", "fast", "drumless", "lift"};
}

std::vector<Bound> Judge(const std::vector<TrackReport>& tracks, bool whole_disk,
                         const std::set<std::string>& report_only) {
    std::vector<Bound> bounds;
    auto add = [&](const std::string& name, const std::string& rule, const std::string& measured,
                   bool holds, bool judged = true) {
        // With judged false the bound can never fail, whether or not it is named in report_only.
        bounds.push_back({name, rule, measured, holds, judged && report_only.count(name) == 0});
    };

    std::vector<std::string> over;
    for (const TrackReport& t : tracks) {
        // The 1e-9 slack keeps a share that is exactly 25 % from failing through float rounding.
        if (t.literal8 > kMaxLiteral8 + 1e-9) over.push_back(Number(t) + " " + Percent(t.literal8));
    }
    add("repeats", "each lead repeats at most 25 % of its 8-bar chunks literally",
        over.empty() ? "all within" : "over: " + List(over), over.empty());
    // Without the whole disk, only the per-track repeats bound is returned.
    if (!whole_disk) return bounds;

    std::vector<std::string> crowded;
    // Groups already holds only keys shared by two or more tracks; this keeps those on more than
    // kMaxTracksPerKey.
    for (const auto& [key, names] : Groups(tracks, KeyOf)) {
        if (static_cast<int>(names.size()) > kMaxTracksPerKey) {
            crowded.push_back(key + " (" + List(names) + ")");
        }
    }
    add("keys", "no key on more than two tracks",
        crowded.empty() ? "none" : "on more: " + List(crowded), crowded.empty());

    std::vector<std::string> odd, slow, fast, late, lifted;
    for (const TrackReport& t : tracks) {
        // Any bar length other than 16 rows counts as outside 4/4.
        if (t.roles.bar_rows != 16) odd.push_back(Number(t));
        if (t.bpm < kSlowBpm) slow.push_back(Number(t));
        if (t.bpm > kFastBpm) fast.push_back(Number(t));
        if (t.late_drumless) late.push_back(Number(t));
        if (t.late_lift) lifted.push_back(Number(t));
    }
    add("metre", "at least three tracks outside 4/4", std::to_string(odd.size()) + ": " + List(odd),
        static_cast<int>(odd.size()) >= kMinTracksOutsideFourFour);
    add("slow", "at least three tracks under 95 BPM",
        std::to_string(slow.size()) + ": " + List(slow),
        static_cast<int>(slow.size()) >= kMinSlowTracks);
    add("fast", "at least two tracks over 150 BPM", std::to_string(fast.size()) + ": " + List(fast),
        static_cast<int>(fast.size()) >= kMinFastTracks);
    add("drumless", "at most five tracks with a drumless stretch of 8 bars in the second half",
        std::to_string(late.size()) + ": " + List(late),
        static_cast<int>(late.size()) <= kMaxLateDrumless);
    add("lift", "at most four tracks whose last third is a tone or a fourth above the first",
        std::to_string(lifted.size()) + ": " + List(lifted),
        static_cast<int>(lifted.size()) <= kMaxLateLifts);

    std::vector<std::string> common;
    for (const auto& [p, names] : Groups(tracks, MainProgression)) {
        if (static_cast<int>(names.size()) > kMaxTracksPerProgression) {
            common.push_back(p + " (" + List(names) + ")");
        }
    }
    // Progressions and plans are passed judged=false, so they are always reported only. BoundNames
    // leaves them out, so --report-only cannot name them.
    add("progressions", "no main progression on more than two tracks",
        common.empty() ? "none" : "on more: " + List(common), common.empty(), false);
    std::vector<std::string> twins;
    // Every plan held by two tracks or more is listed; one such group is enough to make the bound
    // not hold.
    for (const auto& [plan, names] : Groups(tracks, PlanOf)) twins.push_back(List(names));
    add("plans", "no two tracks on the same plan of 4-bar blocks",
        twins.empty() ? "none" : "the same: " + List(twins), twins.empty(), false);
    return bounds;
}

std::string DiskTable(const std::vector<TrackReport>& tracks) {
    std::ostringstream o;
    char buf[512];
    std::snprintf(buf, sizeof buf, "%-3s %-20s %6s %-11s %-10s %-6s %5s %5s %-9s %-5s %s\n", "#",
                  "title", "BPM", "metre", "key", "lift", "lit4", "lit8", "drumless", "2ch",
                  "main progression (numerals) / plan");
    o << buf;
    for (const TrackReport& t : tracks) {
        std::string drumless = "-";
        // Only the last stretch is shown, with 1-based bars: first_bar 8 and 8 bars give "9-16",
        // plus "*" when it is late.
        if (!t.drumless.empty()) {
            const DrumlessStretch& d = t.drumless.back();
            drumless = std::to_string(d.first_bar + 1) + "-" +
                       std::to_string(d.first_bar + d.bars) + (t.late_drumless ? "*" : "");
        }
        // The title is cut to 20 characters to keep its column. late_lift 2 shows as "tone", 5 as
        // "fourth", anything else as "-".
        std::snprintf(
            buf, sizeof buf, "%-3s %-20s %6.1f %-11s %-10s %-6s %5s %5s %-9s %-5s %s\n",
            Number(t).c_str(), t.title.substr(0, 20).c_str(), t.bpm,
            Metre(t.roles.bar_rows).c_str(), KeyName(t.key).c_str(),
            t.late_lift == 2   ? "tone"
            : t.late_lift == 5 ? "fourth"
                               : "-",
            Percent(t.literal4).c_str(), Percent(t.literal8).c_str(), drumless.c_str(),
            Percent(t.two_chord_bars).c_str(),
            t.progressions.empty() ? "(none twice)" : t.progressions.front().numerals.c_str());
        o << buf;
        // The plan goes on its own line, indented 84 spaces under the progression column.
        o << std::string(84, ' ') << t.plan << '\n';
    }
    o << "drumless: the last stretch of 8 or more bars without drums, * when it lies in the "
         "second half; 2ch: bars with two chords\n";
    return o.str();
}

std::string Shared(const std::vector<TrackReport>& tracks) {
    std::ostringstream o;
    const std::pair<const char*, std::string (*)(const TrackReport&)> kinds[] = {
        {"key", KeyOf},
        {"main progression", MainProgression},
        {"plan", PlanOf},
        {"tempo", TempoBand},
        {"metre", MetreOf}};
    o << "shared by tracks:\n";
    for (const auto& [what, value] : kinds) {
        const auto groups = Groups(tracks, value);
        // Each kind prints either "none shared" or one line per shared value.
        if (groups.empty()) o << "  " << what << ": none shared\n";
        for (const auto& [v, names] : groups) {
            o << "  " << what << " " << v << ": " << List(names) << '\n';
        }
    }
    return o.str();
}

std::string Verdict(const std::vector<Bound>& bounds) {
    std::ostringstream o;
    for (const Bound& b : bounds) {
        // A bound that holds prints "ok" even when reported only. A failing bound prints "FAIL"
        // when enforced and "off" otherwise.
        o << (b.holds      ? "ok   "
              : b.enforced ? "FAIL "
                           : "off  ")
          << b.name << ": " << b.rule << " -- " << b.measured
          << (b.enforced ? "" : " (reported only)") << '\n';
    }
    return o.str();
}

}  // namespace vantrel::songcheck
