#!/usr/bin/python3
"""Reads an iCalendar file as a calendar program would and prints what it found as JSON.

    read_calendar.py FILE

The file is parsed with python3-icalendar. Each event's start and end are
placed with the file's own VTIMEZONE of their TZID (icalendar's
Timezone.to_tz()), never with a zone database looked up by the name, and
printed in UTC. A wall time that occurs twice is its first occurrence, as
RFC 5545 has it.

Text values (UID, SUMMARY, DESCRIPTION, URL) are read from the content lines
here, by RFC 5545's rules: icalendar 4.0.3 unescapes in several passes, so it
reads a backslash followed by "n" as a line break and "%2C" as a comma.

The output also lists every fault of the file's form: a line longer than 75
octets, a line not ending in CRLF, a line that is no valid UTF-8 on its own
(a character cut in two by the folding).
"""
import json
import sys
from datetime import timedelta, timezone

from icalendar import Calendar


def form_problems(raw):
    problems = []
    if not raw.endswith(b"\r\n"):
        problems.append("the file does not end in CRLF")
    lines = raw.split(b"\r\n")[:-1]
    for number, line in enumerate(lines, 1):
        if b"\n" in line or b"\r" in line:
            problems.append(f"line {number}: a line end that is not CRLF")
        if len(line) > 75:
            problems.append(f"line {number}: {len(line)} octets")
        try:
            line.decode("utf-8")
        except UnicodeDecodeError:
            problems.append(f"line {number}: not UTF-8 on its own (a character cut by the folding)")
    return problems


def content_lines(raw):
    """The unfolded content lines, as text."""
    unfolded = raw.replace(b"\r\n ", b"").replace(b"\r\n\t", b"")
    return [line.decode("utf-8") for line in unfolded.split(b"\r\n") if line]


def split_line(line):
    """(name, value) of a content line; parameters skipped, quoted ones too."""
    quoted = False
    for i, c in enumerate(line):
        if c == '"':
            quoted = not quoted
        elif c == ":" and not quoted:
            return line[:i].split(";", 1)[0].upper(), line[i + 1:]
    raise ValueError(f"no value in {line!r}")


def unescape(value):
    out = []
    i = 0
    while i < len(value):
        c = value[i]
        if c == "\\" and i + 1 < len(value):
            nxt = value[i + 1]
            out.append("\n" if nxt in "nN" else nxt)
            i += 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


def event_texts(raw):
    """Per VEVENT, in order: its UID, SUMMARY, DESCRIPTION and URL as read, and its alarms' DESCRIPTIONs."""
    events = []
    depth = []
    for line in content_lines(raw):
        name, value = split_line(line)
        if name == "BEGIN":
            depth.append(value.upper())
            if depth[-1] == "VEVENT":
                events.append({"alarm_descriptions": []})
        elif name == "END":
            depth.pop()
        elif depth and depth[-1] == "VEVENT" and name in ("UID", "SUMMARY", "DESCRIPTION", "URL"):
            events[-1][name.lower()] = value if name == "URL" else unescape(value)
        elif depth and depth[-1] == "VALARM" and name == "DESCRIPTION":
            events[-1]["alarm_descriptions"].append(unescape(value))
    return events


def first_occurrence(wall, tz):
    """The UTC moment of a naive wall time in a pytz-like zone: the earliest one that shows it."""
    offsets = {info[0] for info in tz._transition_info}
    moments = []
    for offset in offsets:
        utc = wall - offset
        if tz.fromutc(utc).replace(tzinfo=None) == wall:
            moments.append(utc)
    if not moments:
        raise ValueError(f"{wall} does not occur in {tz.zone}")
    return min(moments).replace(tzinfo=timezone.utc)


def moment(prop, zones):
    dt = prop.dt
    tzid = prop.params.get("TZID")
    if tzid is None:
        if dt.tzinfo is None:
            raise ValueError(f"floating time {dt}")
        return dt.astimezone(timezone.utc), None
    if tzid not in zones:
        raise ValueError(f"no VTIMEZONE for {tzid}")
    return first_occurrence(dt.replace(tzinfo=None), zones[tzid]), str(tzid)


def text(value):
    return value.decode() if isinstance(value, bytes) else str(value)


def iso(dt):
    return dt.strftime("%Y-%m-%dT%H:%M:%SZ")


def main(path):
    raw = open(path, "rb").read()
    calendar = Calendar.from_ical(raw)
    zones = {}
    timezones = []
    for component in calendar.walk("VTIMEZONE"):
        tzid = str(component["TZID"])
        zones[tzid] = component.to_tz()
        parts = [{"kind": part.name, "dtstart": text(part["DTSTART"].to_ical()),
                  "from": text(part["TZOFFSETFROM"].to_ical()), "to": text(part["TZOFFSETTO"].to_ical())}
                 for part in component.subcomponents]
        timezones.append({"tzid": tzid, "parts": parts})
    texts = event_texts(raw)
    events = []
    for index, event in enumerate(calendar.walk("VEVENT")):
        start, tzid = moment(event["DTSTART"], zones)
        end, _ = moment(event["DTEND"], zones)
        alarms = []
        for alarm in event.walk("VALARM"):
            trigger = alarm["TRIGGER"].dt
            alarms.append({"action": str(alarm["ACTION"]),
                           "minutes_before": int(-trigger / timedelta(minutes=1))})
        found = dict(texts[index])
        found.update({"tzid": tzid, "start": iso(start), "end": iso(end),
                      "dtstamp": iso(event["DTSTAMP"].dt), "alarms": alarms})
        events.append(found)
    print(json.dumps({
        "version": str(calendar.get("VERSION", "")),
        "prodid": str(calendar.get("PRODID", "")),
        "problems": form_problems(raw),
        "timezones": timezones,
        "events": events,
    }, ensure_ascii=False))


if __name__ == "__main__":
    main(sys.argv[1])
