#!/usr/bin/env python3
"""Reads CTest's JUnit report and names the tests that failed.

    failed_tests.py REPORT tracer   a CTest regular expression of the failed tests whose output
                                    shows LeakSanitizer's tracer crashing, and nothing else wrong
    failed_tests.py REPORT other    the names of the other failed tests, a line each

A test counts as the tracer's only when its output holds the tracer's words and no sign of a
failure of its own (a failed case, a sanitizer report of ours, a leak report, a timeout).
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


def main():
    report, what = sys.argv[1], sys.argv[2]
    tracer, other = [], []
    for name, out in failed(report):
        (tracer if TRACER in out and not OWN_FAILURE.search(out) else other).append(name)
    if what == "tracer":
        # CMake's regular expressions take a backslash before each character they treat apart.
        if tracer:
            print("^(" + "|".join(re.sub(r"([][().*+?^$|\\])", r"\\\1", n) for n in tracer) + ")$")
    else:
        for name in other:
            print(name)


if __name__ == "__main__":
    main()
