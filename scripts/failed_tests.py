#!/usr/bin/env python3
"""Reads CTest's JUnit report and console output and names the tests that failed.

    failed_tests.py REPORT tracer LOG   a CTest regular expression of the failed tests, when
                                        every one of them ended in LeakSanitizer's tracer
                                        crashing and nothing else went wrong; else nothing
    failed_tests.py REPORT other LOG    the names of the other failed tests, a line each

A test counts as the tracer's only when its output ends in the tracer's words (the tracer's
crash, then LeakSanitizer's own lines on it), holds no sign of a failure of its own (a failed
case, a sanitizer report of ours, a leak report, the words of a process's death, a script's
failure) and CTest ended it as the tracer's crash does: aborted, or failed by its exit code.
A test CTest did not run, stopped at its time, or saw die by any other signal is never the
tracer's. CTest's JUnit report does not say how a test ended: LOG, the console output of the
same run, does ("(Timeout)", "(SEGFAULT)", "(Subprocess killed)", ...); a failed test LOG does
not name is not the tracer's either.
"""
import re
import sys
import xml.etree.ElementTree as ElementTree

TRACER = re.compile(r"^Tracer caught signal \d+")
# What LeakSanitizer prints after the tracer's crash, before the process goes.
AFTER_TRACER = re.compile(r"^==\d+==(LeakSanitizer has encountered a fatal error\.|HINT: .*)$")
# What a failure of the test itself leaves in its output, beside the tracer's crash: a leak
# one process of the group reported is the group's own, whichever other process met the crash;
# a process that died of anything else (Qt's fatal messages, an abort, a signal a shell names,
# the kernel's out-of-memory kill) is the group's own failure too.
OWN_FAILURE = re.compile(r"\[  FAILED  \]|ERROR: AddressSanitizer|ERROR: LeakSanitizer|runtime error:|"
                         r"SUMMARY: UndefinedBehaviorSanitizer|Timeout|FAIL:|QFATAL|[Ff]atal:|terminate called|"
                         r"Aborted|Segmentation fault|Killed|[Oo]ut of memory|core dumped")
# How CTest ends a test whose process the tracer's crash took down (abort_on_error=1 aborts it;
# without, LeakSanitizer exits with a code).
TRACER_ENDINGS = {"Subprocess aborted", "Failed"}


def failed(report):
    """Each test the report names that did not pass: (name, output, whether it ran)."""
    for case in ElementTree.parse(report).getroot().iter("testcase"):
        status = case.get("status")
        if status in ("fail", "failed", "notrun") or case.find("failure") is not None:
            out = "".join(part.text or "" for part in case.iter("system-out"))
            out += "".join(part.text or "" for part in case.iter("failure"))
            yield case.get("name"), out, status != "notrun"


# CTest's console lines for a failed test: the line of the test as it ends ("***Timeout"),
# and the summary of the failed tests, each with how it ended.
TIMED_OUT = re.compile(r"Test +#\d+: +(\S.*?) +\.*\*\*\*Timeout")
SUMMARY = re.compile(r"^\s*\d+ - (.+) \(([^()]+)\)\s*$")


def endings(log):
    """How CTest ended each failed test LOG names."""
    ended = {}
    if log:
        with open(log, errors="replace") as file:
            for line in file:
                match = SUMMARY.search(line)
                if match:
                    ended[match.group(1)] = match.group(2)
                match = TIMED_OUT.search(line)
                if match:
                    ended[match.group(1)] = "Timeout"
    return ended


def ends_in_tracer(out):
    """Whether the output's last words are the tracer's crash."""
    lines = [line for line in out.splitlines() if line.strip()]
    while lines and AFTER_TRACER.match(lines[-1]):
        lines.pop()
    return bool(lines) and bool(TRACER.match(lines[-1]))


def main():
    report, what = sys.argv[1], sys.argv[2]
    ended = endings(sys.argv[3] if len(sys.argv) > 3 else None)
    tracer, other = [], []
    for name, out, ran in failed(report):
        alone = ran and ended.get(name) in TRACER_ENDINGS and ends_in_tracer(out) and not OWN_FAILURE.search(out)
        (tracer if alone else other).append(name)
    if what == "tracer":
        # Run again only when nothing but the tracer's crash went wrong anywhere in the run.
        # CMake's regular expressions take a backslash before each character they treat apart.
        if tracer and not other:
            print("^(" + "|".join(re.sub(r"([][().*+?^$|\\])", r"\\\1", n) for n in tracer) + ")$")
    else:
        for name in other:
            print(name)


if __name__ == "__main__":
    main()
