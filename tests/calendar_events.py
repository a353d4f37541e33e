"""The events of a calendar file as python3-icalendar reads them, one a line, by their start:
UID, DTSTART and DTEND in UTC, SUMMARY, LOCATION, CATEGORIES and DTSTAMP, split by tabs."""
import datetime
import sys

import icalendar


def utc(component, name):
    return component.decoded(name).astimezone(datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ")


def text(component, name):
    value = component.get(name)
    if value is None:
        return ""
    if hasattr(value, "cats"):
        return ",".join(value.cats)
    return str(value)


with open(sys.argv[1], "rb") as calendar_file:
    calendar = icalendar.Calendar.from_ical(calendar_file.read())
print("PRODID", calendar.get("PRODID"), "VERSION", calendar.get("VERSION"), sep="\t")
for event in sorted(calendar.walk("VEVENT"), key=lambda event: event.decoded("DTSTART")):
    print(text(event, "UID"), utc(event, "DTSTART"), utc(event, "DTEND"), text(event, "SUMMARY"),
          text(event, "LOCATION"), text(event, "CATEGORIES"), utc(event, "DTSTAMP"), sep="\t")
