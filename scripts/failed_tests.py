#!/usr/bin/env python3
"""Reads CTest's JUnit report and names the tests that failed.

    failed_tests.py REPORT tracer [LOG]   a CTest regular expression of the failed tests whose
                                          output shows LeakSanitizer's tracer crashing, and
                                          nothing else wrong
    failed_tests.py REPORT other [LOG]    the names of the other failed tests, a line each

A test counts as the tracer's only when its output holds the tracer's words and no sign of a
failure of its own (a failed case, a sanitizer report of ours, a leak report, a timeout).
CTest's JUnit report does not say which tests it stopped for their time: LOG, the console
output of the same run, does ("***Timeout", "(Timeout)"), and a test it names so is never the
tracer's.
"""
import re
import sys
import xml.etree.ElementTree as ElementTree

TRACER = "Tracer caught signal"
# What a failure of the test itself leaves in its output, beside the tracer's crash: a leak
# one process of the group reported is the group's own, whichever other process met the crash.
OWN_FAILURE = re.compile(r"\[  FAILED  \]|ERROR: AddressSanitizer|ERROR: LeakSanitizer|runtime error:|"
                         r"SUMMARY: UndefinedBehaviorSanitizer|Timeout|FAIL:")


def failed(report):
    for case in ElementTree.parse(report).getroot().iter("testcase"):
        if case.get("status") in ("fail", "failed") or case.find("failure") is not None:
            out = "".join(part.text or "" for part in case.iter("system-out"))
            out += "".join(part.text or "" for part in case.iter("failure"))
            yield case.get("name"), out


# CTest's console lines for a test stopped at its time limit: the line of the test as it ends,
# and the summary of the failed tests.
TIMED_OUT = (re.compile(r"Test +#\d+: +(\S.*?) +\.*\*\*\*Timeout"), re.compile(r"^\s*\d+ - (.+) \(Timeout\)\s*$"))


def timed_out(log):
    names = set()
    if log:
        with open(log, errors="replace") as file:
            for line in file:
                for pattern in TIMED_OUT:
                    match = pattern.search(line)
                    if match:
                        names.add(match.group(1))
    return names


def main():
    report, what = sys.argv[1], sys.argv[2]
    stopped = timed_out(sys.argv[3] if len(sys.argv) > 3 else None)
    tracer, other = [], []
    for name, out in failed(report):
        own = OWN_FAILURE.search(out) or name in stopped
        (tracer if TRACER in out and not own else other).append(name)
    if what == "tracer":
        # CMake's regular expressions take a backslash before each character they treat apart.
        if tracer:
            print("^(" + "|".join(re.sub(r"([][().*+?^$|\\])", r"\\\1", n) for n in tracer) + ")$")
    else:
        for name in other:
            print(name)


if __name__ == "__main__":
    main()
