#!/usr/bin/env python3
"""The test run's own scripts: what they let through cannot depend on luck.

    strict_checks_test.py SOURCE_FOLDER
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "../.."))
TRACER = "Tracer caught signal 11: addr=0x0 pc=0x0 sp=0x0\n"


def report(outputs):
    """A CTest JUnit report of failed tests, one per (name, output)."""
    from xml.sax.saxutils import escape
    cases = "".join(f'<testcase name="{escape(name)}" status="fail"><system-out>{escape(out)}</system-out>'
                    f'</testcase>' for name, out in outputs)
    return f'<?xml version="1.0"?><testsuite tests="{len(outputs)}">{cases}</testsuite>'


def console(timed_out):
    """CTest's console output of a run in which the named tests were stopped at their time
    limit (its JUnit report says nothing of it): the line each ends with, and the summary."""
    lines = [f"{i + 1}/{len(timed_out)} Test #{i + 1}: {name} ......***Timeout 600.01 sec"
             for i, name in enumerate(timed_out)]
    lines += ["", "The following tests FAILED:"] + [f"\t{i + 1:3} - {name} (Timeout)" for i, name in enumerate(timed_out)]
    return "\n".join(lines) + "\n"


class FailedTests(unittest.TestCase):
    # A group goes to the second run only when the tracer's crash is all that is wrong with it.
    def test_only_the_tracers_crash_alone_is_run_again(self):
        # (name, output, where it goes, whether the console names it stopped at its time)
        cases = [
            ("tracer alone", TRACER, "tracer", False),
            ("a leak beside it", "==12==ERROR: LeakSanitizer: detected memory leaks\n" + TRACER, "other", False),
            ("a failed case beside it", "[  FAILED  ] A.B\n" + TRACER, "other", False),
            ("an address error beside it", "==12==ERROR: AddressSanitizer: heap-use-after-free\n" + TRACER, "other",
             False),
            # A child process met the tracer's crash, and the group then ran out of time.
            ("Group.Timed(2/5)", TRACER, "other", True),
            ("Sequences/Group.Alone(1/3)", TRACER, "tracer", False),
        ]
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "report.xml")
            with open(path, "w") as file:
                file.write(report([(name, out) for name, out, _, _ in cases]))
            log = os.path.join(folder, "ctest.log")
            with open(log, "w") as file:
                file.write(console([name for name, _, _, timed in cases if timed]))
            named = {}
            for what in ("tracer", "other"):
                named[what] = subprocess.run([sys.executable, os.path.join(SOURCE, "scripts/failed_tests.py"), path,
                                              what, log], check=True, capture_output=True, text=True).stdout
        # The tracer's list is a CTest regular expression: the names as they stand in it.
        named["tracer"] = named["tracer"].replace("\\", "")
        for name, _, where, _ in cases:
            with self.subTest(name):
                self.assertIn(name, named[where])
                self.assertNotIn(name, named["other" if where == "tracer" else "tracer"])


class CiRun(unittest.TestCase):
    # The CI entry sets the strict mode itself, whatever the runner's environment says.
    def test_the_ci_entry_runs_the_tests_strictly(self):
        with tempfile.TemporaryDirectory() as folder:
            os.makedirs(os.path.join(folder, ".ci"))
            os.makedirs(os.path.join(folder, "scripts"))
            shutil.copy(os.path.join(SOURCE, ".ci/run"), os.path.join(folder, ".ci/run"))
            test = os.path.join(folder, "scripts/test")
            with open(test, "w") as file:
                file.write('#!/usr/bin/env bash\necho "CI=${CI:-unset}"\n')
            os.chmod(test, 0o755)
            for runner in ({}, {"CI": "false"}, {"CI": "true"}):
                with self.subTest(runner=runner):
                    env = {k: v for k, v in os.environ.items() if k != "CI"}
                    env.update(runner)
                    out = subprocess.run(["bash", os.path.join(folder, ".ci/run")], env=env, check=True,
                                         capture_output=True, text=True).stdout
                    self.assertEqual(out.strip(), "CI=true")


if __name__ == "__main__":
    unittest.main()
